#pragma once
// The window procedure of a control. Every control (and form) has one
// replaceable procedure, WindowProc, which starts as the control's own
// WndProc; messages sent through Perform or the window table and the Qt
// events turned into messages pass through it. Subclassing is replacing it
// while keeping the old one to call on.
//
// The control's window is made on demand (HandleNeeded, a show) and goes
// with WM_DESTROY through the procedure: when the control is destroyed, when
// RecreateWnd replaces it, and when Qt drops the widget's native window (a
// new parent or new window flags).
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/wintable/windowtable.h"

class QObject;
class QWidget;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// A window procedure and who installed it (null for the control's own).
struct TWndMethod {
    std::function<void(TMessage& message)> Proc;
    const void* Owner = nullptr;

    void operator()(TMessage& message) const
    {
        if (Proc)
            Proc(message);
    }
    explicit operator bool() const { return static_cast<bool>(Proc); }
};

class TWinControl {
public:
    explicit TWinControl(QWidget& self);
    virtual ~TWinControl();
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    QWidget& WinControlWidget() const { return Self; }

    const TWndMethod& GetWindowProc() const { return WindowProc; }
    // An empty procedure puts the control's own back.
    void SetWindowProc(TWndMethod proc);
    // The control's own procedure, WndProc.
    TWndMethod DefaultWindowProc();
    // Passes a message through WindowProc; exceptions reach the caller.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    void Dispatch(TMessage& message) { WindowProc(message); }

    bool HandleAllocated() const { return Allocated; }
    void HandleNeeded();
    // The window goes (WM_DESTROY) and a new one is made.
    void RecreateWnd();

    bool IsWinControlDestroying() const { return Destroying; }
    virtual bool IsWinControlDesigning() const { return false; }

    // Told once, when the control goes (after its WM_DESTROY); a client
    // registers under its own address and may register again to replace.
    using TFreeNotify = std::function<void(TWinControl* control)>;
    void FreeNotification(const void* client, TFreeNotify notify);
    void RemoveFreeNotification(const void* client);

protected:
    // The default handler: answers 0 and leaves records as they are.
    virtual void WndProc(TMessage& message);
    // Told after every change of WindowProc.
    virtual void WindowProcChanged() {}
    // True while WM_DESTROY is being passed through the procedure.
    bool InDestroyMessage() const { return DestroyingWindow; }
    // The window goes: WM_DESTROY through the procedure (an exception goes
    // to the application's handler).
    void DestroyHandle();
    // Called first by the destructor of the class that joins this to its
    // widget, while the widget is whole: WM_DESTROY, then the free
    // notifications.
    void DestroyWinControl();

private:
    class TNativeWindowWatch;
    friend class TNativeWindowWatch;
    void NativeWindowChanged(bool present);

    QWidget& Self;
    TWndMethod WindowProc;
    bool Allocated = false;
    bool Destroying = false;
    bool DestroyingWindow = false;
    std::vector<std::pair<const void*, TFreeNotify>> FreeNotifies;
    std::unique_ptr<QObject> Watch;
};
