#pragma once
// The main window's page history: the page shown now and the pages shown
// before it (a procedure's chart or an inline-code block), so that it can go
// back. A page leaves the history when its procedure or inline code goes.
#include <memory>
#include <vector>

#include "model/inlinecode.h"
#include "model/mosprocedure.h"

class VDDisplayPageStack;

class VDDisplayPage {
public:
    explicit VDDisplayPage(VDDisplayPageStack* stack) : Stack(stack) {}
    virtual ~VDDisplayPage() = default;
    VDDisplayPage(const VDDisplayPage&) = delete;
    VDDisplayPage& operator=(const VDDisplayPage&) = delete;

    // Opens the target in the main window; nothing once the target is gone.
    virtual void Show() = 0;
    virtual bool ShowsProcedure(const TMosProcedure*) const { return false; }
    virtual bool ShowsInlineCode(const VDInlineCode*) const { return false; }
    virtual bool SameAs(const VDDisplayPage& other) const = 0;
    virtual bool HasTarget() const = 0;

protected:
    void RemoveFromHistory();

private:
    VDDisplayPageStack* Stack;
};

class VDProcedurePage : public VDDisplayPage {
public:
    VDProcedurePage(VDDisplayPageStack* stack, TMosProcedure* procedure);
    ~VDProcedurePage() override;

    void Show() override;
    bool ShowsProcedure(const TMosProcedure* procedure) const override;
    bool SameAs(const VDDisplayPage& other) const override { return other.ShowsProcedure(Target); }
    bool HasTarget() const override { return Target != nullptr; }

private:
    TMosProcedure* Target;
    TMosProcedureListener Listener;
};

class VDInlineCodePage : public VDDisplayPage {
public:
    VDInlineCodePage(VDDisplayPageStack* stack, VDInlineCode* code);
    ~VDInlineCodePage() override;

    void Show() override;
    bool ShowsInlineCode(const VDInlineCode* code) const override;
    bool SameAs(const VDDisplayPage& other) const override { return other.ShowsInlineCode(Target); }
    bool HasTarget() const override { return Target != nullptr; }

private:
    VDInlineCode* Target;
    VDInlineCodeListener Listener;
};

class VDDisplayPageStack {
public:
    VDDisplayPageStack();
    ~VDDisplayPageStack();
    VDDisplayPageStack(const VDDisplayPageStack&) = delete;
    VDDisplayPageStack& operator=(const VDDisplayPageStack&) = delete;

    // The main window calls one of these whenever its visible page changes.
    void PushProcedurePage(TMosProcedure* procedure);
    void PushInlineCodePage(VDInlineCode* code);
    void PushEmptyPage();
    void SetCurrentPage(std::unique_ptr<VDDisplayPage> page);

    // Shows the newest history page; the main window's switch to it comes
    // back through SetCurrentPage.
    void GoBack();

    VDDisplayPage* GetCurrent() const { return Current.get(); }
    VDDisplayPage* GetNewest() const { return History.empty() ? nullptr : History.back().get(); }
    const std::vector<std::unique_ptr<VDDisplayPage>>& GetHistory() const { return History; }
    void PushHistory(std::unique_ptr<VDDisplayPage> page);
    void PopHistory();
    // Takes every history entry that is this very page out.
    void RemovePagesOf(VDDisplayPage* page);

private:
    std::unique_ptr<VDDisplayPage> Current;
    std::vector<std::unique_ptr<VDDisplayPage>> History;
    // Pages taken out while a call is still running inside them (a target's
    // listener set, GoBack's Show): freed at the next switch or with the stack.
    std::vector<std::unique_ptr<VDDisplayPage>> Retired;
};
