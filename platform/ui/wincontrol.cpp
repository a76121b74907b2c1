#include "platform/ui/wincontrol.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/win/messages.h"

// Watches the widget's native window: Qt drops it on a new parent or new
// window flags and makes another, which is our window being re-created.
class TWinControl::TNativeWindowWatch : public QObject {
public:
    TNativeWindowWatch(TWinControl& control) : Control(control), Widget(&control.Self)
    {
        HadNative = control.Self.internalWinId() != 0;
        control.Self.installEventFilter(this);
    }
    ~TNativeWindowWatch() override
    {
        if (Widget)
            Widget->removeEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object != Widget || event->type() != QEvent::WinIdChange)
            return false;
        const bool present = Widget->internalWinId() != 0;
        if (present != HadNative) {
            HadNative = present;
            Control.NativeWindowChanged(present);
        }
        return false;
    }

private:
    TWinControl& Control;
    QPointer<QWidget> Widget;
    bool HadNative = false;
};

TWinControl::TWinControl(QWidget& self) : Self(self), WindowProc(DefaultWindowProc())
{
    Watch = std::make_unique<TNativeWindowWatch>(*this);
}

TWinControl::~TWinControl() = default;

void TWinControl::SetWindowProc(TWndMethod proc)
{
    WindowProc = proc ? std::move(proc) : DefaultWindowProc();
    WindowProcChanged();
}

TWndMethod TWinControl::DefaultWindowProc()
{
    return {[this](TMessage& message) { WndProc(message); }, nullptr};
}

LRESULT TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    // A procedure may replace itself while it runs.
    const TWndMethod proc = WindowProc;
    proc(message);
    return message.Result;
}

void TWinControl::HandleNeeded()
{
    if (!Destroying)
        Allocated = true;
}

void TWinControl::RecreateWnd()
{
    if (!Allocated)
        return;
    DestroyHandle();
    HandleNeeded();
}

void TWinControl::FreeNotification(const void* client, TFreeNotify notify)
{
    RemoveFreeNotification(client);
    FreeNotifies.emplace_back(client, std::move(notify));
}

void TWinControl::RemoveFreeNotification(const void* client)
{
    std::erase_if(FreeNotifies, [client](const auto& entry) { return entry.first == client; });
}

void TWinControl::WndProc(TMessage& message) { message.Result = 0; }

void TWinControl::DestroyHandle()
{
    if (!Allocated)
        return;
    DestroyingWindow = true;
    try {
        Perform(WM_DESTROY, 0, 0);
    } catch (...) {
        HandleException();
    }
    DestroyingWindow = false;
    Allocated = false;
}

void TWinControl::DestroyWinControl()
{
    if (Destroying)
        return;
    Destroying = true;
    Watch.reset();
    DestroyHandle();
    // A client told may remove others; each is told once.
    while (!FreeNotifies.empty()) {
        auto entry = std::move(FreeNotifies.back());
        FreeNotifies.pop_back();
        try {
            entry.second(this);
        } catch (...) {
            HandleException();
        }
    }
}

void TWinControl::NativeWindowChanged(bool present)
{
    if (present)
        HandleNeeded();
    else
        DestroyHandle();
}
