#include "flowchart/displaypages.h"

#include <algorithm>

#include "model/mainaccessors.h"

void VDDisplayPage::RemoveFromHistory() { Stack->RemovePagesOf(this); }

// ------------------------------------------------------------ procedure page

VDProcedurePage::VDProcedurePage(VDDisplayPageStack* stack, TMosProcedure* procedure)
    : VDDisplayPage(stack), Target(procedure)
{
    Listener.UserData = this;
    Listener.Callback = [](void* userData, TMosProcedure*, int event) {
        if (event != peDestroyed)
            return;
        auto* page = static_cast<VDProcedurePage*>(userData);
        page->Target = nullptr;
        page->RemoveFromHistory();
    };
    if (Target)
        Target->AddListener(&Listener);
}

VDProcedurePage::~VDProcedurePage()
{
    if (Target)
        Target->RemoveListener(&Listener);
}

void VDProcedurePage::Show()
{
    if (Target)
        OpenProcedurePage(Target);
}

bool VDProcedurePage::ShowsProcedure(const TMosProcedure* procedure) const
{
    return procedure && procedure == Target;
}

// ------------------------------------------------------------ inline-code page

VDInlineCodePage::VDInlineCodePage(VDDisplayPageStack* stack, VDInlineCode* code) : VDDisplayPage(stack), Target(code)
{
    Listener.UserData = this;
    // The code may outlive its last element: the page lets go of it.
    Listener.Callback = [](void* userData, VDInlineCode* code, VDInlineCodeListener* listener) {
        code->RemoveListener(listener);
        auto* page = static_cast<VDInlineCodePage*>(userData);
        page->Target = nullptr;
        page->RemoveFromHistory();
    };
    if (Target)
        Target->AddListener(&Listener);
}

VDInlineCodePage::~VDInlineCodePage()
{
    if (Target)
        Target->RemoveListener(&Listener);
}

void VDInlineCodePage::Show()
{
    if (Target)
        OpenInlineCodePage(Target);
}

bool VDInlineCodePage::ShowsInlineCode(const VDInlineCode* code) const { return code && code == Target; }

// ------------------------------------------------------------ the stack

VDDisplayPageStack::VDDisplayPageStack() = default;
VDDisplayPageStack::~VDDisplayPageStack() = default;

void VDDisplayPageStack::PushProcedurePage(TMosProcedure* procedure)
{
    SetCurrentPage(std::make_unique<VDProcedurePage>(this, procedure));
}

void VDDisplayPageStack::PushInlineCodePage(VDInlineCode* code)
{
    SetCurrentPage(std::make_unique<VDInlineCodePage>(this, code));
}

void VDDisplayPageStack::PushEmptyPage() { SetCurrentPage(nullptr); }

void VDDisplayPageStack::SetCurrentPage(std::unique_ptr<VDDisplayPage> page)
{
    Retired.clear();
    if (Current && page && Current->SameAs(*page))
        return; // the page already shown
    VDDisplayPage* newest = GetNewest();
    if (newest && page && newest->SameAs(*page)) {
        // Back to the page shown before: going back consumes history.
        PopHistory();
        Current = std::move(page);
        return;
    }
    // A page whose target is gone could never be shown again.
    if (Current && Current->HasTarget())
        History.push_back(std::move(Current));
    Current = std::move(page);
}

void VDDisplayPageStack::GoBack()
{
    if (VDDisplayPage* newest = GetNewest())
        newest->Show();
}

void VDDisplayPageStack::PushHistory(std::unique_ptr<VDDisplayPage> page)
{
    if (page)
        History.push_back(std::move(page));
}

void VDDisplayPageStack::PopHistory()
{
    if (History.empty())
        return;
    // GoBack's page may still be inside its Show when the switch pops it.
    Retired.push_back(std::move(History.back()));
    History.pop_back();
}

void VDDisplayPageStack::RemovePagesOf(VDDisplayPage* page)
{
    for (auto entry = History.end(); entry != History.begin();) {
        --entry;
        if (entry->get() != page)
            continue;
        Retired.push_back(std::move(*entry));
        entry = History.erase(entry);
    }
}
