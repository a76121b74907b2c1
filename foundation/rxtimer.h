#pragma once
// A non-visual timer that fires OnTimer every Interval milliseconds, from a
// thread of its own (Threaded, the default) or from a Qt timer on the main
// thread. In threaded mode SyncEvent hands each tick to the main thread
// (also inside modal loops); without it the handler runs on the timer
// thread, which then must be safe there.
//
// Threads: the fields the timer thread reads are under one lock; the thread
// calls a copy of the handler outside it. A tick on the timer thread that
// came due before a change of the settings is dropped, so that a handler
// runs only once the thread has the priority set before it. Destruction
// drops a tick handed to the main thread that has not started, then stops
// and joins the thread, so no OnTimer runs once it has begun (a tick
// already running on the timer thread ends first).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/rtl/component.h"
#include "platform/ui/control.h"
#include "platform/wintable/windowtable.h"

class QTimer;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The nice value of a priority (tpNormal 0).
int ThreadPriorityNice(TThreadPriority priority);

class TRxTimer : public TComponent {
public:
    explicit TRxTimer(TComponent* owner);
    ~TRxTimer() override;

    std::string ClassName() const override { return "TRxTimer"; }

    bool GetEnabled() const;
    void SetEnabled(bool value);
    std::uint32_t GetInterval() const;
    void SetInterval(std::uint32_t value);
    TNotifyEvent GetOnTimer() const;
    // Returns once no tick of the handler it replaces runs on the timer
    // thread (unless called from that tick).
    void SetOnTimer(TNotifyEvent value);
    bool GetSyncEvent() const;
    void SetSyncEvent(bool value);
    bool GetThreaded() const { return Threaded; }
    void SetThreaded(bool value);
    TThreadPriority GetThreadPriority() const { return Priority; }
    void SetThreadPriority(TThreadPriority value);

    // Called on the timer thread while it runs: runs method on the main
    // thread and waits for it (nothing when the timer goes meanwhile).
    // Anywhere else: calls it directly.
    void Synchronize(const std::function<void()>& method);

    // Whether the timer thread is waiting for ticks to be due (not
    // suspended), and whether the main-thread timer runs.
    bool ThreadRunning() const;
    bool WindowTimerActive() const;

protected:
    // Fires OnTimer when enabled, assigned and not being destroyed.
    virtual void Timer();

private:
    void UpdateTimer();
    void ReleaseWindowTimer();
    void SuspendThread();
    void ResumeThread();
    void ThreadLoop();
    void TickOnThread();
    void ApplyPriority(TThreadPriority wanted);
    std::intptr_t WndProc(UINT msg, WPARAM wParam);
    bool CanFireLocked() const;

    mutable std::mutex Lock;
    std::condition_variable Wake;
    // Under Lock.
    bool Enabled = true;
    std::uint32_t Interval = 1000;
    TNotifyEvent OnTimer;
    bool SyncEvent = true;
    bool Destroying = false;
    bool Terminated = false;
    bool Resumed = false;
    std::uint32_t ThreadInterval = 1000;
    TThreadPriority ThreadPriorityWanted = tpNormal;
    std::uint64_t Generation = 0;     // a change that restarts the sleep
    std::uint64_t TickGeneration = 0; // when the timer thread's tick came due
    int ThreadTicks = 0;              // handlers running on the timer thread
    std::condition_variable HandlerDone;
    // Main thread only.
    bool Threaded = true;
    TThreadPriority Priority = tpNormal;
    std::unique_ptr<QTimer> WindowTimer;
    TWindowRegistration Window;
    const HWND WindowHandle; // read by the timer thread; gone with Window
    std::thread Thread;
};
