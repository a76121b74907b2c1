#pragma once
// A component that sees every message of a control's window procedure
// before and after the control's own handling, without the control's
// cooperation. All hooks of one control share one control hook, which
// replaces the control's procedure once and keeps the one it found; when
// the control's window goes (WM_DESTROY) it puts that back and subclasses
// the new window on a later turn of the event loop, through a message
// posted to the hook list's hidden window.
#include <functional>
#include <string>

#include "platform/rtl/component.h"
#include "platform/ui/wincontrol.h"
#include "platform/wintable/windowtable.h"

class TReader;
class TWriter;
class TControlHook;

// Private messages of the hook list's window (LParam: the control hook).
constexpr UINT CM_RECREATEWINDOW = 0xB052;
constexpr UINT CM_DESTROYHOOK = 0xB053;

using THookMessageEvent = std::function<void(TObject* sender, TMessage& msg, bool& handled)>;

class TRxWindowHook : public TComponent {
public:
    explicit TRxWindowHook(TComponent* owner);
    ~TRxWindowHook() override;

    std::string ClassName() const override { return "TRxWindowHook"; }

    bool GetActive() const { return Active; }
    void SetActive(bool value);
    // The control of the control hook registered with, else the one set.
    TWinControl* GetWinControl() const;
    void SetWinControl(TWinControl* value);
    void HookControl();
    void UnhookControl();

    // The hooked control is the owner form.
    bool IsForm() const;
    // A control is hooked and it is no form: WinControl is stored.
    bool NotIsForm() const;
    // The form data "IsForm", written when IsForm differs from the
    // ancestor's (without one: when it is true).
    bool IsFormStored(const TRxWindowHook* ancestor) const;
    void ReadForm(TReader& reader);
    void WriteForm(TWriter& writer) const;

    THookMessageEvent BeforeMessage;
    THookMessageEvent AfterMessage;

protected:
    virtual void DoAfterMessage(TMessage& msg, bool& handled);
    virtual void DoBeforeMessage(TMessage& msg, bool& handled);
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TControlHook;
    TControlHook* DoUnhookControl();
    void ControlFreed(TWinControl* control);

    bool Active = true;
    TControlHook* ControlHook = nullptr;
    TWinControl* Control = nullptr;
};

// The hook list's hidden window; -1 when no hook list exists.
HWND GetHookHandle();
