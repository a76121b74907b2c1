#pragma once
// The window table: windows that other code (or the window-designer natives
// in the same process) reach by class name, with Win32-shaped messages
// delivered on the main thread.
//
// Threads: the table may be used from any thread. Dispatchers always run on
// the main thread (the thread of the QCoreApplication; without one, the
// process's initial thread). Without a QCoreApplication nothing can be
// queued: SendMessage from another thread and every PostMessage give 0/false.
// Threads that send messages must end before the QCoreApplication does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;

using UINT = std::uint32_t; // the same type as platform/win's
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A window's handle is an id, never a pointer to the window: a handle whose
// window has gone is simply not found.
struct HWND__;
using HWND = HWND__*;

constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 1024;

using TWindowProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

// Enters a window; the newest window of a class is the one FindWindow finds.
HWND RegisterWindow(const std::string& className, const std::string& windowName, TWindowProc proc);
// The same for a window that stands for an object (a widget): WindowObject
// answers it while it lives.
HWND RegisterWindow(const std::string& className, const std::string& windowName, TWindowProc proc,
                    QObject* object);
// Takes the window out: queued messages to it are dropped, senders waiting
// on it get 0. Called on another thread than the main one, it returns only
// after a dispatch of this window that is running has ended.
void UnregisterWindow(HWND hwnd);
void SetWindowName(HWND hwnd, const std::string& windowName);
bool IsWindow(HWND hwnd);
// Empty when the window is not there.
std::string GetWindowClassName(HWND hwnd);
std::string GetWindowName(HWND hwnd);
// Main thread only: the object a window stands for (null when none or gone),
// and the newest window that stands for an object (null when none).
QObject* WindowObject(HWND hwnd);
HWND FindWindowOfObject(const QObject* object);

// A null name matches every window; names compare ignoring ASCII case.
HWND FindWindow(const char* className, const char* windowName);
// Runs the dispatcher on the main thread and gives its result; 0 when the
// window is gone (or goes before its turn comes).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message on the main thread's event loop; false when the window
// is not there or there is no event loop to queue on.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Posted messages wait in a queue of their own until their turn comes on the
// event loop, so that one of them can be taken out again.
struct TPostedMessage {
    HWND Hwnd = nullptr; // null: a message to the thread (the quit message)
    UINT Msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
// Queues WM_QUIT for the main thread: when its turn comes, the application's
// event loops end with the exit code. False without an application.
bool PostQuitMessage(int exitCode);
// Takes the first pending posted message Msg for the window (null: for any
// window or the thread) out of the queue; false when there is none.
bool RemovePostedMessage(HWND hwnd, UINT msg, TPostedMessage& removed);

// A window's place in the table for the lifetime of this object.
class TWindowRegistration {
public:
    TWindowRegistration() = default;
    TWindowRegistration(const std::string& className, const std::string& windowName, TWindowProc proc)
        : Hwnd(RegisterWindow(className, windowName, std::move(proc)))
    {
    }
    TWindowRegistration(const std::string& className, const std::string& windowName, TWindowProc proc,
                        QObject* object)
        : Hwnd(RegisterWindow(className, windowName, std::move(proc), object))
    {
    }
    ~TWindowRegistration() { Reset(); }
    TWindowRegistration(const TWindowRegistration&) = delete;
    TWindowRegistration& operator=(const TWindowRegistration&) = delete;
    TWindowRegistration(TWindowRegistration&& other) noexcept : Hwnd(other.Hwnd) { other.Hwnd = nullptr; }
    TWindowRegistration& operator=(TWindowRegistration&& other) noexcept
    {
        if (this != &other) {
            Reset();
            Hwnd = other.Hwnd;
            other.Hwnd = nullptr;
        }
        return *this;
    }

    HWND Handle() const { return Hwnd; }
    void Reset()
    {
        if (Hwnd)
            UnregisterWindow(Hwnd);
        Hwnd = nullptr;
    }

private:
    HWND Hwnd = nullptr;
};
