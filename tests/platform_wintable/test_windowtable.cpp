#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "qtapp.h"

namespace {

constexpr UINT WM_PING = WM_USER + 7;

struct TMessage {
    UINT Msg;
    WPARAM W;
    LPARAM L;
    std::thread::id Thread;
};

// A window that records what reaches it and where it ran.
class TRecordingWindow {
public:
    explicit TRecordingWindow(const std::string& className, const std::string& name = "")
        : Registration(className, name, [this](UINT msg, WPARAM w, LPARAM l) { return Receive(msg, w, l); })
    {
    }
    HWND Handle() const { return Registration.Handle(); }
    void Close() { Registration.Reset(); }

    std::vector<TMessage> Received; // touched on the main thread only

private:
    LRESULT Receive(UINT msg, WPARAM w, LPARAM l)
    {
        Received.push_back({msg, w, l, std::this_thread::get_id()});
        return static_cast<LRESULT>(w) + l;
    }

    TWindowRegistration Registration; // last: unregistered before Received goes
};

std::vector<WPARAM> WParams(const std::vector<TMessage>& messages)
{
    std::vector<WPARAM> result;
    for (const auto& m : messages)
        result.push_back(m.W);
    return result;
}

} // namespace

TEST_F(TQtTest, FindWindowByClassAndName)
{
    TRecordingWindow main("TfrmMain", "Korvex");
    TRecordingWindow designer("TPanelHost", "Designer");

    EXPECT_EQ(FindWindow("TfrmMain", nullptr), main.Handle());
    EXPECT_EQ(FindWindow("TFRMMAIN", "korvex"), main.Handle());
    EXPECT_EQ(FindWindow(nullptr, "Designer"), designer.Handle());
    EXPECT_EQ(FindWindow("TfrmMain", "Designer"), nullptr);
    EXPECT_EQ(FindWindow("TfrmMai", nullptr), nullptr);

    {
        TRecordingWindow newer("TfrmMain");
        EXPECT_EQ(FindWindow("TfrmMain", nullptr), newer.Handle());
    }
    EXPECT_EQ(FindWindow("TfrmMain", nullptr), main.Handle());

    SetWindowName(main.Handle(), "Korvex - Project1");
    EXPECT_EQ(FindWindow(nullptr, "Korvex - Project1"), main.Handle());
    EXPECT_EQ(FindWindow(nullptr, "Korvex"), nullptr);
}

TEST_F(TQtTest, SendMessageOnMainThreadCallsDispatcherAtOnce)
{
    TRecordingWindow window("TfrmMain");
    EXPECT_EQ(SendMessage(window.Handle(), WM_PING, 40, 2), 42);
    ASSERT_EQ(window.Received.size(), 1u);
    EXPECT_EQ(window.Received[0].Msg, WM_PING);
    EXPECT_EQ(window.Received[0].L, 2);
    EXPECT_EQ(window.Received[0].Thread, std::this_thread::get_id());
}

TEST_F(TQtTest, SendMessageFromAnotherThreadRunsOnMainThreadAndReturnsResult)
{
    TRecordingWindow window("TfrmMain");
    QEventLoop loop;
    std::atomic<LRESULT> result = -1;
    std::thread worker([&] {
        result = SendMessage(window.Handle(), WM_PING, 40, 2);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    EXPECT_EQ(result, 42);
    ASSERT_EQ(window.Received.size(), 1u);
    EXPECT_EQ(window.Received[0].Thread, std::this_thread::get_id());
}

TEST_F(TQtTest, SendMessageFromAnotherThreadIsServedInsideModalDialog)
{
    QDialog dialog;
    std::atomic<bool> served = false;
    bool modalWhenServed = false;
    TWindowRegistration window("TfrmMain", "", [&](UINT, WPARAM w, LPARAM) {
        modalWhenServed = QApplication::activeModalWidget() == &dialog;
        return static_cast<LRESULT>(w * 2);
    });
    std::atomic<LRESULT> result = -1;
    std::thread worker([&] {
        result = SendMessage(window.Handle(), WM_PING, 21, 0);
        served = true;
    });

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (served)
            dialog.accept();
    });
    poll.start(5);
    QTimer::singleShot(30000, &dialog, &QDialog::reject); // never hang the run
    const int closedBy = dialog.exec();
    worker.join();

    EXPECT_EQ(closedBy, QDialog::Accepted);
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(modalWhenServed);
}

TEST_F(TQtTest, PostMessageRunsLaterOnMainThreadInOrder)
{
    TRecordingWindow window("TfrmMain");
    for (WPARAM w : {1, 2, 3})
        EXPECT_TRUE(PostMessage(window.Handle(), WM_PING, w, 0));
    EXPECT_TRUE(window.Received.empty());

    std::thread worker([&] {
        for (WPARAM w : {4, 5, 6})
            EXPECT_TRUE(PostMessage(window.Handle(), WM_PING, w, 0));
    });
    worker.join();
    QCoreApplication::processEvents();

    EXPECT_EQ(WParams(window.Received), (std::vector<WPARAM>{1, 2, 3, 4, 5, 6}));
    for (const auto& m : window.Received)
        EXPECT_EQ(m.Thread, std::this_thread::get_id());
}

TEST_F(TQtTest, MessagesToAGoneWindowDoNothing)
{
    int calls = 0;
    auto registration = std::make_unique<TWindowRegistration>("TfrmMain", "", [&](UINT, WPARAM, LPARAM) {
        ++calls;
        return LRESULT(1);
    });
    const HWND gone = registration->Handle();
    EXPECT_TRUE(PostMessage(gone, WM_PING, 0, 0)); // queued while the window lives
    registration.reset();

    QCoreApplication::processEvents();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(SendMessage(gone, WM_PING, 0, 0), 0);
    EXPECT_FALSE(PostMessage(gone, WM_PING, 0, 0));
    EXPECT_EQ(SendMessage(nullptr, WM_PING, 0, 0), 0);
    LRESULT fromWorker = -1;
    std::thread([&] { fromWorker = SendMessage(gone, WM_PING, 0, 0); }).join();
    EXPECT_EQ(fromWorker, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

// The main thread closes a window and joins a thread that is sending to it:
// the sender must be let go, or both wait for ever.
TEST_F(TQtTest, UnregisteringReleasesSenderWaitingOnTheWindow)
{
    std::atomic<int> calls = 0;
    auto registration = std::make_unique<TWindowRegistration>("TfrmMain", "", [&](UINT, WPARAM, LPARAM) {
        ++calls;
        return LRESULT(1);
    });
    std::atomic<bool> sending = false;
    std::atomic<LRESULT> result = -1;
    std::thread worker([&, hwnd = registration->Handle()] {
        sending = true;
        result = SendMessage(hwnd, WM_PING, 0, 0);
    });
    while (!sending)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let it queue and wait

    registration.reset();
    worker.join();
    QCoreApplication::processEvents();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(TQtTest, UnregisterFromAnotherThreadWaitsForRunningDispatch)
{
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    TWindowRegistration window("TfrmMain", "", [&](UINT, WPARAM, LPARAM) {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
        return LRESULT(0);
    });
    ASSERT_TRUE(PostMessage(window.Handle(), WM_PING, 0, 0));
    bool finishedWhenUnregistered = false;
    std::thread worker([&] {
        while (!started)
            std::this_thread::yield();
        UnregisterWindow(window.Handle());
        finishedWhenUnregistered = finished;
    });
    QCoreApplication::processEvents();
    worker.join();

    EXPECT_TRUE(finishedWhenUnregistered);
    EXPECT_FALSE(IsWindow(window.Handle()));
}

TEST(WindowTableWithoutApplication, SendsOnlyDirectlyOnMainThread)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    TRecordingWindow window("TfrmMain");

    EXPECT_EQ(SendMessage(window.Handle(), WM_PING, 40, 2), 42);
    LRESULT fromWorker = -1;
    std::thread([&] { fromWorker = SendMessage(window.Handle(), WM_PING, 1, 1); }).join();
    EXPECT_EQ(fromWorker, 0);
    EXPECT_FALSE(PostMessage(window.Handle(), WM_PING, 0, 0));
    EXPECT_EQ(window.Received.size(), 1u);
}
