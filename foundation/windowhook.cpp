#include "foundation/windowhook.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/rtl/filer.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/win/messages.h"

// One per hooked control: replaces the control's window procedure while
// hooks are registered with it.
class TControlHook {
public:
    TControlHook() = default;
    ~TControlHook();
    TControlHook(const TControlHook&) = delete;
    TControlHook& operator=(const TControlHook&) = delete;

    // Null once the control has gone.
    TWinControl* GetControl() const { return Guard ? Control : nullptr; }
    void SetControl(TWinControl* value);
    void AddHook(TRxWindowHook* hook);
    void RemoveHook(TRxWindowHook* hook);
    bool HasHooks() const { return !Hooks.empty(); }
    void HookControl();
    void UnhookControl();
    bool IsDestroying() const { return Destroying; }

private:
    void WindowProc(TMessage& msg);
    void NotifyHooks(bool before, TMessage& msg, bool& handled);
    bool InstalledHere() const;

    TWinControl* Control = nullptr;
    QPointer<QWidget> Guard;
    TWndMethod PrevProc;
    std::vector<TRxWindowHook*> Hooks;
    bool Destroying = false;
};

namespace {

// The process's control hooks and the hidden window that re-hooks and frees
// them on a later turn of the event loop.
class THookList {
public:
    THookList()
        : Window("TRxHookWindow", "", [this](UINT msg, WPARAM, LPARAM lParam) { return WndProc(msg, lParam); })
    {
    }
    ~THookList()
    {
        while (!Hooks.empty()) {
            std::unique_ptr<TControlHook> hook = std::move(Hooks.back());
            Hooks.pop_back();
        }
    }

    HWND Handle() const { return Window.Handle(); }

    TControlHook* Find(TWinControl* control)
    {
        for (const auto& hook : Hooks)
            if (hook->GetControl() == control)
                return hook.get();
        return nullptr;
    }
    TControlHook* FindOrAdd(TWinControl* control)
    {
        if (TControlHook* hook = Find(control))
            return hook;
        Hooks.push_back(std::make_unique<TControlHook>());
        return Hooks.back().get();
    }
    bool Contains(const TControlHook* hook) const
    {
        return std::any_of(Hooks.begin(), Hooks.end(), [hook](const auto& h) { return h.get() == hook; });
    }
    // Leaves the list; the caller frees it.
    std::unique_ptr<TControlHook> Take(const TControlHook* hook)
    {
        const auto it = std::find_if(Hooks.begin(), Hooks.end(), [hook](const auto& h) { return h.get() == hook; });
        if (it == Hooks.end())
            return nullptr;
        std::unique_ptr<TControlHook> taken = std::move(*it);
        Hooks.erase(it);
        return taken;
    }
    void Post(UINT msg, TControlHook* hook)
    {
        PostMessage(Window.Handle(), msg, 0, reinterpret_cast<LPARAM>(hook));
    }

private:
    LRESULT WndProc(UINT msg, LPARAM lParam)
    {
        auto* hook = reinterpret_cast<TControlHook*>(lParam);
        try {
            // A control hook that lost its hooks meanwhile waits for its free.
            if (msg == CM_RECREATEWINDOW && Contains(hook) && hook->HasHooks())
                hook->HookControl();
            else if (msg == CM_DESTROYHOOK && Contains(hook) && !hook->HasHooks())
                Take(hook).reset();
        } catch (...) {
            HandleException();
        }
        return 0;
    }

    std::vector<std::unique_ptr<TControlHook>> Hooks;
    TWindowRegistration Window;
};

std::unique_ptr<THookList>& HookListSlot()
{
    // The window table is made first, so that it outlives the list at exit.
    static const bool tableFirst = IsWindow(nullptr);
    (void)tableFirst;
    static std::unique_ptr<THookList> list;
    return list;
}

THookList* HookList() { return HookListSlot().get(); }

THookList& NeedHookList()
{
    if (!HookListSlot())
        HookListSlot() = std::make_unique<THookList>();
    return *HookListSlot();
}

void PostFreeHook(TControlHook* hook)
{
    if (hook && !hook->HasHooks() && HookList())
        HookList()->Post(CM_DESTROYHOOK, hook);
}

} // namespace

HWND GetHookHandle()
{
    if (!HookList())
        return reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    return HookList()->Handle();
}

// ----------------------------------------------------------- TControlHook

TControlHook::~TControlHook()
{
    Destroying = true;
    if (HookList())
        HookList()->Take(this).release(); // the caller frees it
    while (!Hooks.empty())
        RemoveHook(Hooks.back());
    UnhookControl();
    Control = nullptr;
    Guard = nullptr;
}

void TControlHook::SetControl(TWinControl* value)
{
    if (GetControl() != value) {
        UnhookControl();
        Control = value;
        Guard = value ? &value->WinControlWidget() : nullptr;
    }
    HookControl();
}

void TControlHook::AddHook(TRxWindowHook* hook)
{
    if (std::find(Hooks.begin(), Hooks.end(), hook) == Hooks.end())
        Hooks.push_back(hook);
    hook->ControlHook = this;
    SetControl(hook->Control);
}

void TControlHook::RemoveHook(TRxWindowHook* hook)
{
    hook->ControlHook = nullptr;
    std::erase(Hooks, hook);
    if (Hooks.empty())
        UnhookControl();
}

bool TControlHook::InstalledHere() const
{
    const TWinControl* control = GetControl();
    return control && control->GetWindowProc().Owner == this;
}

void TControlHook::HookControl()
{
    TWinControl* control = GetControl();
    if (!control || Destroying || control->IsWinControlDesigning() || control->IsWinControlDestroying())
        return;
    control->HandleNeeded();
    if (InstalledHere())
        return;
    PrevProc = control->GetWindowProc();
    control->SetWindowProc({[this](TMessage& msg) { WindowProc(msg); }, this});
}

void TControlHook::UnhookControl()
{
    TWinControl* control = GetControl();
    if (control && PrevProc && control->HandleAllocated() && InstalledHere())
        control->SetWindowProc(PrevProc);
    PrevProc = {};
}

void TControlHook::WindowProc(TMessage& msg)
{
    TWinControl* control = GetControl();
    if (!control)
        return;
    bool handled = false;
    if (msg.Msg != WM_QUIT)
        NotifyHooks(true, msg, handled);
    const bool destroy = msg.Msg == WM_DESTROY;
    struct TAfter {
        TControlHook& Hook;
        TMessage& Msg;
        ~TAfter()
        {
            bool afterHandled = false;
            Hook.NotifyHooks(false, Msg, afterHandled);
        }
    };
    {
        TAfter after{*this, msg};
        if (!handled || destroy) {
            // The kept procedure may be replaced while it runs.
            const TWndMethod proc = PrevProc ? PrevProc : control->DefaultWindowProc();
            proc(msg);
        }
    }
    if (!destroy)
        return;
    UnhookControl();
    // The control is about to get a new window.
    if (HookList() && !Destroying && GetControl() && !GetControl()->IsWinControlDestroying())
        HookList()->Post(CM_RECREATEWINDOW, this);
}

void TControlHook::NotifyHooks(bool before, TMessage& msg, bool& handled)
{
    const TWinControl* control = GetControl();
    if (Hooks.empty() || !control || Destroying || control->IsWinControlDestroying())
        return;
    const std::vector<TRxWindowHook*> hooks = Hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend() && !handled; ++it) {
        // A handler may unregister hooks.
        if (std::find(Hooks.begin(), Hooks.end(), *it) == Hooks.end())
            continue;
        try {
            if (before)
                (*it)->DoBeforeMessage(msg, handled);
            else
                (*it)->DoAfterMessage(msg, handled);
        } catch (...) {
            HandleException();
        }
    }
}

// ---------------------------------------------------------- TRxWindowHook

TRxWindowHook::TRxWindowHook(TComponent* owner) : TComponent(owner) {}

TRxWindowHook::~TRxWindowHook()
{
    ComponentState |= csDestroying;
    SetActive(false);
    SetWinControl(nullptr);
}

void TRxWindowHook::SetActive(bool value)
{
    if (Active == value)
        return;
    if (value)
        HookControl();
    else
        UnhookControl();
}

TWinControl* TRxWindowHook::GetWinControl() const { return ControlHook ? ControlHook->GetControl() : Control; }

void TRxWindowHook::SetWinControl(TWinControl* value)
{
    if (value == GetWinControl())
        return;
    const bool wasActive = Active;
    if (Control)
        Control->RemoveFreeNotification(this);
    TControlHook* old = DoUnhookControl();
    Control = value;
    if (Control)
        Control->FreeNotification(this, [this](TWinControl* control) { ControlFreed(control); });
    // The free comes later, out of the present message.
    PostFreeHook(old);
    if (wasActive)
        HookControl();
}

void TRxWindowHook::HookControl()
{
    if (Control && !IsDestroying())
        NeedHookList().FindOrAdd(Control)->AddHook(this);
    Active = true;
}

TControlHook* TRxWindowHook::DoUnhookControl()
{
    TControlHook* hook = ControlHook;
    if (hook)
        hook->RemoveHook(this);
    Active = false;
    return hook;
}

void TRxWindowHook::UnhookControl() { PostFreeHook(DoUnhookControl()); }

void TRxWindowHook::ControlFreed(TWinControl* control)
{
    if (control == Control)
        SetWinControl(nullptr);
}

void TRxWindowHook::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == GetOwner() || !GetOwner() || dynamic_cast<TWinControl*>(component) == GetWinControl())
        SetWinControl(nullptr);
}

bool TRxWindowHook::IsForm() const
{
    auto* form = dynamic_cast<TCustomForm*>(GetOwner());
    return form && GetWinControl() == form;
}

bool TRxWindowHook::NotIsForm() const
{
    TWinControl* control = GetWinControl();
    return control && !dynamic_cast<TCustomForm*>(control);
}

bool TRxWindowHook::IsFormStored(const TRxWindowHook* ancestor) const
{
    return ancestor ? IsForm() != ancestor->IsForm() : IsForm();
}

void TRxWindowHook::ReadForm(TReader& reader)
{
    if (!reader.ReadBoolean())
        return;
    if (auto* form = dynamic_cast<TCustomForm*>(GetOwner()))
        SetWinControl(form);
}

void TRxWindowHook::WriteForm(TWriter& writer) const { writer.WriteBoolean(IsForm()); }

void TRxWindowHook::DoAfterMessage(TMessage& msg, bool& handled)
{
    if (AfterMessage)
        AfterMessage(this, msg, handled);
}

void TRxWindowHook::DoBeforeMessage(TMessage& msg, bool& handled)
{
    if (BeforeMessage)
        BeforeMessage(this, msg, handled);
}
