#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "foundation/rxtimer.h"
#include "platform/rtl/exception.h"
#include "tests/waitfor.h"
#include "uisettingstest.h"

namespace {

// Serves the event loop until the condition holds (what names it).
template <class F>
::testing::AssertionResult WaitFor(std::string_view what, F condition)
{
    return WaitUntil(what, condition, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

void Serve(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class TRxTimerTest : public TUiSettingsTest {
protected:
    void SetUp() override
    {
        TUiSettingsTest::SetUp();
        Timer = std::make_unique<TRxTimer>(nullptr);
        Timer->SetInterval(1);
    }
    void TearDown() override
    {
        // A tick still running compares its sender with Timer: let it finish
        // before the pointer goes (setting the handler waits for it).
        Timer->SetOnTimer({});
        Timer.reset();
        TUiSettingsTest::TearDown();
    }

    // Counts ticks and whether any ran off the main thread.
    void Count()
    {
        Timer->SetOnTimer([this](TObject* sender) {
            EXPECT_EQ(sender, Timer.get());
            if (std::this_thread::get_id() == MainThread)
                ++MainTicks;
            else
                ++ThreadTicks;
        });
    }
    // No tick comes any more once the timer stopped (one already queued may).
    void ExpectSilent()
    {
        Serve(std::chrono::milliseconds(20));
        const int before = MainTicks + ThreadTicks;
        Serve(std::chrono::milliseconds(50));
        EXPECT_EQ(MainTicks + ThreadTicks, before);
    }

    std::unique_ptr<TRxTimer> Timer;
    const std::thread::id MainThread = std::this_thread::get_id();
    std::atomic<int> MainTicks{0};
    std::atomic<int> ThreadTicks{0};
};

TEST_F(TRxTimerTest, SyncEventChoosesTheThreadOfTheTicks)
{
    Count();
    ASSERT_TRUE(WaitFor("three ticks on the main thread", [this] { return MainTicks >= 3; }));
    EXPECT_EQ(ThreadTicks, 0);

    Timer->SetSyncEvent(false);
    Serve(std::chrono::milliseconds(10));
    const int main = MainTicks;
    ASSERT_TRUE(WaitFor("three ticks on the timer's thread", [this] { return ThreadTicks >= 3; }));
    EXPECT_LE(MainTicks, main + 1); // at most the one already handed over
}

TEST_F(TRxTimerTest, IntervalZeroStopsBothModes)
{
    for (const bool threaded : {true, false}) {
        SCOPED_TRACE(threaded);
        MainTicks = 0;
        Timer->SetThreaded(threaded);
        Timer->SetInterval(1);
        Count();
        ASSERT_TRUE(WaitFor("two ticks on the main thread", [this] { return MainTicks >= 2; }));
        EXPECT_NO_THROW(Timer->SetInterval(0));
        EXPECT_FALSE(Timer->ThreadRunning());
        EXPECT_FALSE(Timer->WindowTimerActive());
        ExpectSilent();
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TRxTimerTest, AHandlerOnADisabledTimerStartsNothingUntilEnabled)
{
    Timer->SetEnabled(false);
    Count();
    EXPECT_FALSE(Timer->ThreadRunning());
    ExpectSilent();
    EXPECT_EQ(MainTicks, 0);

    Timer->SetEnabled(true);
    EXPECT_TRUE(Timer->ThreadRunning());
    EXPECT_TRUE(WaitFor("two ticks on the main thread", [this] { return MainTicks >= 2; }));
}

TEST_F(TRxTimerTest, SwitchingThreadedMovesTheTicksAndIdlesTheThread)
{
    Timer->SetSyncEvent(false);
    Count();
    ASSERT_TRUE(WaitFor("two ticks on the timer's thread", [this] { return ThreadTicks >= 2; }));

    Timer->SetThreaded(false);
    EXPECT_FALSE(Timer->ThreadRunning());
    EXPECT_TRUE(Timer->WindowTimerActive());
    Serve(std::chrono::milliseconds(10));
    const int onThread = ThreadTicks;
    ASSERT_TRUE(WaitFor("three ticks on the main thread", [this] { return MainTicks >= 3; }));
    EXPECT_EQ(ThreadTicks, onThread);

    Timer->SetThreaded(true);
    EXPECT_FALSE(Timer->WindowTimerActive());
    EXPECT_TRUE(Timer->ThreadRunning());
    EXPECT_TRUE(WaitFor("two more ticks on the timer's thread", [&] { return ThreadTicks >= onThread + 2; }));
}

TEST_F(TRxTimerTest, RaisingHandlersReachOnExceptionAndTheTimerGoesOn)
{
    struct TCase {
        bool Threaded;
        bool SyncEvent;
    };
    for (const TCase c : {TCase{false, true}, TCase{true, true}, TCase{true, false}}) {
        SCOPED_TRACE(testing::Message() << c.Threaded << c.SyncEvent);
        Errors.clear();
        std::atomic<int> ticks{0};
        Timer->SetThreaded(c.Threaded);
        Timer->SetSyncEvent(c.SyncEvent);
        Timer->SetOnTimer([&](TObject*) {
            if (++ticks % 2 == 0)
                Abort(); // silent everywhere
            throw Exception("Tick failed");
        });
        ASSERT_TRUE(WaitFor("three errors", [&] { return Errors.size() >= 3; }));
        EXPECT_EQ(Errors[0], "Tick failed");
        Timer->SetOnTimer(nullptr);
        Serve(std::chrono::milliseconds(20));
        EXPECT_LE(Errors.size(), static_cast<size_t>(ticks + 1) / 2);
    }
}

TEST_F(TRxTimerTest, HandlerReplacedWhileTheThreadRuns)
{
    Timer->SetSyncEvent(false);
    std::atomic<int> a{0};
    std::atomic<int> b{0};
    for (int i = 0; i < 300; ++i) {
        Timer->SetOnTimer([&](TObject*) { ++a; });
        Timer->SetOnTimer([&](TObject*) { ++b; });
        if (i % 3 == 0)
            Timer->SetOnTimer(nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    Timer->SetOnTimer([&](TObject*) { ++b; });
    EXPECT_TRUE(WaitFor("a tick of the new handler", [&] { return b > 0; }));
}

// The destruction scenarios: once the timer is gone, no handler runs.
TEST_F(TRxTimerTest, DestroyedTimersNeverFireAfterwards)
{
    enum TScenario { Sleeping, TickOnThread, TickWaitingForMain, HandlerDestroysTimer, WindowHandlerDestroysTimer };
    std::atomic<bool> gone{false};
    std::atomic<int> late{0};
    for (int round = 0; round < 40; ++round)
        for (const TScenario s : {Sleeping, TickOnThread, TickWaitingForMain, HandlerDestroysTimer,
                                  WindowHandlerDestroysTimer}) {
            gone = false;
            std::atomic<bool> inside{false};
            auto timer = std::make_unique<TRxTimer>(nullptr);
            timer->SetInterval(s == Sleeping ? 100000 : 1);
            timer->SetSyncEvent(s != TickOnThread);
            timer->SetThreaded(s != WindowHandlerDestroysTimer);
            timer->SetOnTimer([&](TObject*) {
                if (gone)
                    ++late;
                inside = true;
                if (s == HandlerDestroysTimer || s == WindowHandlerDestroysTimer) {
                    if (timer)
                        timer.reset();
                    gone = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            });
            switch (s) {
            case Sleeping:
                break;
            case TickOnThread:
                while (!inside)
                    std::this_thread::yield();
                break;
            case TickWaitingForMain:
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the tick is queued, the main thread busy
                break;
            case HandlerDestroysTimer:
            case WindowHandlerDestroysTimer:
                ASSERT_TRUE(WaitFor("the timer gone", [&] { return gone.load(); }));
                break;
            }
            timer.reset();
            gone = true;
            Serve(std::chrono::milliseconds(2));
        }
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TRxTimerTest, SynchronizeRunsOnTheMainThreadAndReturnsItsError)
{
    Timer->SetSyncEvent(false);
    // A tick may still be running when the test ends and the fixture lets
    // the timer go: the handler reaches only the timer itself, which waits
    // for it, and state it shares the ownership of.
    struct TSeen {
        std::atomic<bool> RanOnMain{false};
        std::atomic<bool> ErrorBack{false};
    };
    const auto seen = std::make_shared<TSeen>();
    TRxTimer* const timer = Timer.get();
    const std::thread::id mainThread = MainThread;
    Timer->SetOnTimer([seen, timer, mainThread](TObject*) {
        timer->Synchronize([&] { seen->RanOnMain = std::this_thread::get_id() == mainThread; });
        try {
            timer->Synchronize([] { throw Exception("Step failed"); });
        } catch (const Exception& e) {
            seen->ErrorBack = std::string(e.what()) == "Step failed";
        }
    });
    ASSERT_TRUE(WaitFor("the error back on the main thread", [&] { return seen->ErrorBack.load(); }));
    EXPECT_TRUE(seen->RanOnMain);
    Timer->SetOnTimer(nullptr);

    bool direct = false;
    Timer->Synchronize([&] { direct = true; }); // not on the timer thread: at once
    EXPECT_TRUE(direct);
}

TEST_F(TRxTimerTest, ThreadPriorityBecomesTheThreadsNiceValue)
{
    Timer->SetSyncEvent(false);
    // The handler runs on the timer thread until it is replaced: what it
    // writes outlives every replacement, and the last one returns only
    // once no tick of it runs.
    std::atomic<int> nice{1000};
    for (const TThreadPriority p : {tpIdle, tpLower, tpHigher}) {
        SCOPED_TRACE(p);
        Timer->SetOnTimer(nullptr);
        nice = 1000;
        Timer->SetThreadPriority(p);
        Timer->SetOnTimer([&](TObject*) {
            nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        });
        ASSERT_TRUE(WaitFor("the timer thread's priority", [&] { return nice != 1000; }));
        // Raising a priority may be refused; the thread then stays at normal.
        if (ThreadPriorityNice(p) < 0 && nice == 0)
            continue;
        EXPECT_EQ(nice, ThreadPriorityNice(p));
    }
    Timer->SetOnTimer(nullptr);
}

// Replacing the handler waits for a tick of the old one that is running on
// the timer thread: what the old one uses may go as soon as it returns.
TEST_F(TRxTimerTest, SetOnTimerReturnsOnlyAfterTheRunningTickOfTheOldHandler)
{
    Timer->SetSyncEvent(false);
    Timer->SetInterval(1);
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    Timer->SetOnTimer([&](TObject*) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    ASSERT_TRUE(WaitFor("the handler running", [&] { return inside.load(); }));
    Timer->SetOnTimer(nullptr);
    EXPECT_TRUE(finished);
}

} // namespace
