#include "foundation/rxtimer.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <exception>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/rtl/exception.h"
#include "platform/ui/application.h"

namespace {

constexpr UINT WmTimer = 0x0113;
// A method the timer thread hands to the main thread; wParam points to a
// TSynchronized, whose error goes back to the timer thread.
constexpr UINT WmSynchronize = WM_USER + 1;

struct TSynchronized {
    const std::function<void()>& Method;
    std::exception_ptr Error;
};

// Reports an exception of the timer thread on the main thread.
void PostToMainThread(std::exception_ptr error)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [error] {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                HandleException();
            }
        },
        Qt::QueuedConnection);
}

} // namespace

int ThreadPriorityNice(TThreadPriority priority)
{
    static constexpr int nice[] = {19, 10, 5, 0, -5, -10, -20};
    return nice[priority];
}

TRxTimer::TRxTimer(TComponent* owner)
    : TComponent(owner),
      Window("TRxTimerWindow", "", [this](UINT msg, WPARAM wParam, LPARAM) { return WndProc(msg, wParam); }),
      WindowHandle(Window.Handle())
{
    Thread = std::thread([this] { ThreadLoop(); });
}

TRxTimer::~TRxTimer()
{
    {
        const std::lock_guard lock(Lock);
        Destroying = true;
        Enabled = false;
        OnTimer = nullptr;
        Terminated = true;
    }
    // Releases a tick waiting for the main thread and drops its queued call.
    Window.Reset();
    Wake.notify_all();
    Thread.join();
    ReleaseWindowTimer();
}

bool TRxTimer::GetEnabled() const
{
    const std::lock_guard lock(Lock);
    return Enabled;
}

void TRxTimer::SetEnabled(bool value)
{
    {
        const std::lock_guard lock(Lock);
        if (value == Enabled)
            return;
        Enabled = value;
    }
    UpdateTimer();
}

std::uint32_t TRxTimer::GetInterval() const
{
    const std::lock_guard lock(Lock);
    return Interval;
}

void TRxTimer::SetInterval(std::uint32_t value)
{
    {
        const std::lock_guard lock(Lock);
        if (value == Interval)
            return;
        Interval = value;
    }
    UpdateTimer();
}

TNotifyEvent TRxTimer::GetOnTimer() const
{
    const std::lock_guard lock(Lock);
    return OnTimer;
}

void TRxTimer::SetOnTimer(TNotifyEvent value)
{
    bool assignmentChanged = false;
    {
        std::unique_lock lock(Lock);
        assignmentChanged = static_cast<bool>(OnTimer) != static_cast<bool>(value);
        OnTimer = std::move(value);
        // What the old handler uses may go once this returns: a tick of it
        // still running on the timer thread ends first. It may be waiting
        // for the main thread (Synchronize): that is served meanwhile.
        if (std::this_thread::get_id() != Thread.get_id()) {
            while (!HandlerDone.wait_for(lock, std::chrono::milliseconds(5), [this] { return ThreadTicks == 0; })) {
                lock.unlock();
                if (QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread())
                    QCoreApplication::processEvents();
                lock.lock();
            }
        }
    }
    if (assignmentChanged)
        UpdateTimer();
}

bool TRxTimer::GetSyncEvent() const
{
    const std::lock_guard lock(Lock);
    return SyncEvent;
}

void TRxTimer::SetSyncEvent(bool value)
{
    const std::lock_guard lock(Lock);
    SyncEvent = value;
}

void TRxTimer::SetThreaded(bool value)
{
    if (value == Threaded)
        return;
    Threaded = value;
    UpdateTimer();
}

void TRxTimer::SetThreadPriority(TThreadPriority value)
{
    if (value == Priority)
        return;
    Priority = value;
    if (Threaded)
        UpdateTimer();
}

bool TRxTimer::ThreadRunning() const
{
    const std::lock_guard lock(Lock);
    return Resumed;
}

bool TRxTimer::WindowTimerActive() const { return WindowTimer && WindowTimer->isActive(); }

bool TRxTimer::CanFireLocked() const { return Interval != 0 && Enabled && OnTimer; }

void TRxTimer::UpdateTimer()
{
    SuspendThread();
    if (Threaded) {
        ReleaseWindowTimer();
        ResumeThread();
        return;
    }
    if (WindowTimer)
        WindowTimer->stop();
    else {
        WindowTimer = std::make_unique<QTimer>();
        QObject::connect(WindowTimer.get(), &QTimer::timeout, [this] { Guarded([this] { Timer(); }); });
    }
    std::uint32_t interval = 0;
    {
        const std::lock_guard lock(Lock);
        if (!CanFireLocked())
            return;
        interval = Interval;
    }
    WindowTimer->start(std::chrono::milliseconds(interval));
    if (!WindowTimer->isActive())
        throw EOutOfResources("Not enough timers available");
}

void TRxTimer::ReleaseWindowTimer()
{
    if (!WindowTimer)
        return;
    // Its tick may be what releases it: Qt frees it once the tick is over.
    WindowTimer->stop();
    QObject::disconnect(WindowTimer.get(), nullptr, nullptr, nullptr);
    WindowTimer.release()->deleteLater();
}

void TRxTimer::SuspendThread()
{
    {
        const std::lock_guard lock(Lock);
        Resumed = false;
        ++Generation;
    }
    Wake.notify_all();
}

void TRxTimer::ResumeThread()
{
    {
        const std::lock_guard lock(Lock);
        ThreadInterval = Interval;
        if (!CanFireLocked())
            return;
        ThreadPriorityWanted = Priority;
        Resumed = true;
    }
    Wake.notify_all();
}

void TRxTimer::ThreadLoop()
{
    TThreadPriority applied = tpNormal;
    std::unique_lock lock(Lock);
    while (!Terminated) {
        if (!Resumed) {
            Wake.wait(lock, [this] { return Terminated || Resumed; });
            continue;
        }
        if (ThreadPriorityWanted != applied) {
            applied = ThreadPriorityWanted;
            ApplyPriority(applied);
        }
        // A change of the settings or the destruction ends the sleep early.
        const std::uint64_t generation = Generation;
        if (Wake.wait_for(lock, std::chrono::milliseconds(ThreadInterval),
                          [&] { return Terminated || Generation != generation; }))
            continue;
        if (!Enabled)
            continue;
        TickGeneration = generation;
        const bool sync = SyncEvent;
        lock.unlock();
        if (sync)
            SendMessage(WindowHandle, WmTimer, 0, 0);
        else
            TickOnThread();
        lock.lock();
    }
}

void TRxTimer::TickOnThread()
{
    try {
        Timer();
    } catch (const EAbort&) {
    } catch (...) {
        // The timer thread never shows a window.
        PostToMainThread(std::current_exception());
    }
}

void TRxTimer::ApplyPriority(TThreadPriority wanted)
{
    const auto self = static_cast<id_t>(gettid());
    if (setpriority(PRIO_PROCESS, self, ThreadPriorityNice(wanted)) != 0)
        setpriority(PRIO_PROCESS, self, ThreadPriorityNice(tpNormal));
}

std::intptr_t TRxTimer::WndProc(UINT msg, WPARAM wParam)
{
    if (msg == WmTimer) {
        // The dispatch may destroy this timer: nothing of it is used after.
        Guarded([this] { Timer(); });
        return 0;
    }
    if (msg != WmSynchronize)
        return 0;
    auto& call = *reinterpret_cast<TSynchronized*>(wParam);
    try {
        call.Method();
    } catch (...) {
        call.Error = std::current_exception();
    }
    return 0;
}

void TRxTimer::Timer()
{
    TNotifyEvent handler;
    const bool onThread = std::this_thread::get_id() == Thread.get_id();
    {
        const std::lock_guard lock(Lock);
        if (!Enabled || Destroying || !OnTimer)
            return;
        // The handler may have been set after the tick came due, with a
        // priority the thread takes only before its next tick.
        if (onThread && Generation != TickGeneration)
            return;
        handler = OnTimer;
        if (onThread)
            ++ThreadTicks;
    }
    struct TTickEnd {
        TRxTimer* Timer;
        bool Counted;
        ~TTickEnd()
        {
            if (!Counted)
                return;
            {
                const std::lock_guard lock(Timer->Lock);
                --Timer->ThreadTicks;
            }
            Timer->HandlerDone.notify_all();
        }
    } end{this, onThread};
    handler(this);
    // The copy goes before the tick counts as ended.
    handler = nullptr;
}

void TRxTimer::Synchronize(const std::function<void()>& method)
{
    bool onThread = std::this_thread::get_id() == Thread.get_id();
    if (onThread) {
        const std::lock_guard lock(Lock);
        onThread = !Terminated;
    }
    if (!onThread) {
        method();
        return;
    }
    TSynchronized call{method, nullptr};
    SendMessage(WindowHandle, WmSynchronize, reinterpret_cast<WPARAM>(&call), 0);
    if (call.Error)
        std::rethrow_exception(call.Error);
}
