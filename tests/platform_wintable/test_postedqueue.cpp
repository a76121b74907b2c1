#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <utility>
#include <vector>

#include "qtapp.h"

namespace {

constexpr UINT WM_A = WM_USER + 1;
constexpr UINT WM_B = WM_USER + 2;

// A window that records (message, wParam) of what reaches it.
class TLog {
public:
    explicit TLog(const std::string& className)
        : Registration(className, "", [this](UINT msg, WPARAM w, LPARAM) {
              Received.emplace_back(msg, w);
              return 0;
          })
    {
    }
    HWND Handle() const { return Registration.Handle(); }
    std::vector<std::pair<UINT, WPARAM>> Received;

private:
    TWindowRegistration Registration;
};

// Runs the application's loop until it is quit; 99 when nothing quits it
// within the time.
int RunUntilQuit(int timeoutMs = 5000)
{
    QTimer::singleShot(timeoutMs, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

} // namespace

TEST_F(TQtTest, RemovingTakesOnlyTheFirstPendingMessageOfThatNumber)
{
    TLog window("TLog");
    ASSERT_TRUE(PostMessage(window.Handle(), WM_A, 1, 0));
    ASSERT_TRUE(PostMessage(window.Handle(), WM_B, 2, 0));
    ASSERT_TRUE(PostMessage(window.Handle(), WM_A, 3, 0));

    TPostedMessage removed;
    ASSERT_TRUE(RemovePostedMessage(window.Handle(), WM_A, removed));
    EXPECT_EQ(removed.Hwnd, window.Handle());
    EXPECT_EQ(removed.wParam, 1u);

    QCoreApplication::processEvents();
    const std::vector<std::pair<UINT, WPARAM>> expected{{WM_B, 2}, {WM_A, 3}};
    EXPECT_EQ(window.Received, expected);
    EXPECT_FALSE(RemovePostedMessage(window.Handle(), WM_A, removed)); // delivered: no longer pending
}

TEST_F(TQtTest, RemovingForAWindowLeavesOtherWindowsAlone)
{
    TLog first("TFirst");
    TLog second("TSecond");
    PostMessage(second.Handle(), WM_A, 20, 0);
    PostMessage(first.Handle(), WM_A, 10, 0);

    TPostedMessage removed;
    ASSERT_TRUE(RemovePostedMessage(first.Handle(), WM_A, removed));
    EXPECT_EQ(removed.wParam, 10u);
    // Null stands for any window: the earliest posted goes.
    PostMessage(first.Handle(), WM_A, 11, 0);
    ASSERT_TRUE(RemovePostedMessage(nullptr, WM_A, removed));
    EXPECT_EQ(removed.Hwnd, second.Handle());
    EXPECT_EQ(removed.wParam, 20u);

    QCoreApplication::processEvents();
    EXPECT_TRUE(second.Received.empty());
    ASSERT_EQ(first.Received.size(), 1u);
    EXPECT_EQ(first.Received[0].second, 11u);
}

TEST_F(TQtTest, AWindowThatGoesTakesItsPostedMessagesWithIt)
{
    auto window = std::make_unique<TLog>("TGone");
    PostMessage(window->Handle(), WM_A, 1, 0);
    window.reset();
    TPostedMessage removed;
    EXPECT_FALSE(RemovePostedMessage(nullptr, WM_A, removed));
    QCoreApplication::processEvents(); // the queued call finds nothing to run
}

TEST_F(TQtTest, TheQuitMessageEndsTheLoopWithItsCodeInItsTurn)
{
    TLog window("TLog");
    ASSERT_TRUE(PostQuitMessage(7));
    PostMessage(window.Handle(), WM_A, 1, 0);
    EXPECT_EQ(RunUntilQuit(), 7);

    // Taken out, it ends nothing.
    TPostedMessage removed;
    ASSERT_TRUE(PostQuitMessage(3));
    ASSERT_TRUE(RemovePostedMessage(nullptr, WM_QUIT, removed));
    EXPECT_EQ(removed.Hwnd, nullptr);
    EXPECT_EQ(static_cast<int>(removed.wParam), 3);
    EXPECT_EQ(RunUntilQuit(200), 99);
}

TEST_F(TQtTest, PostingNeedsAnApplication)
{
    App.reset();
    EXPECT_FALSE(PostQuitMessage(1));
}

TEST_F(TQtTest, AWindowMayStandForAnObject)
{
    auto object = std::make_unique<QObject>();
    TWindowRegistration window("TfrmObject", "Title", [](UINT, WPARAM, LPARAM) { return 0; }, object.get());
    TWindowRegistration plain("TPlain", "", [](UINT, WPARAM, LPARAM) { return 0; });

    EXPECT_EQ(WindowObject(window.Handle()), object.get());
    EXPECT_EQ(WindowObject(plain.Handle()), nullptr);
    EXPECT_EQ(FindWindowOfObject(object.get()), window.Handle());
    EXPECT_EQ(FindWindowOfObject(nullptr), nullptr);
    EXPECT_EQ(GetWindowClassName(window.Handle()), "TfrmObject");
    EXPECT_EQ(GetWindowName(window.Handle()), "Title");

    object.reset();
    EXPECT_EQ(WindowObject(window.Handle()), nullptr); // gone, never dangling
    window.Reset();
    EXPECT_EQ(GetWindowClassName(window.Handle()), "");
}
