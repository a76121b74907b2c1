#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

#include "platform/rtl/exception.h"
#include "uitest.h"

namespace {

// A widget whose key handler fails, as an event handler of a form may.
class TFailingWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent*) override { throw EConvertError("'x' is not a valid integer value"); }
};

struct TThrowCase {
    const char* Name;
    std::function<void()> Throw;
    std::vector<std::string> Shown;
};

} // namespace

TEST_F(TUiTest, ExceptionFromEventHandlerIsShownAndTheLoopGoesOn)
{
    SetApplicationTitle("Korvex");
    const TThrowCase cases[] = {
        {"message gets its period", [] { throw EReadError("Stream read error"); }, {"Stream read error."}},
        {"ends in a period", [] { throw Exception("Bad value."); }, {"Bad value."}},
        {"ends below a period", [] { throw Exception("Disk full!"); }, {"Disk full!"}},
        {"standard exception", [] { throw std::runtime_error("no memory"); }, {"no memory."}},
        {"silent abort", [] { Abort(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Requests.clear();
        AnswerWith(mrOk);
        QEventLoop loop;
        bool wentOn = false;
        QTimer::singleShot(0, &loop, c.Throw);
        QTimer::singleShot(0, &loop, [&] {
            wentOn = true;
            loop.quit();
        });
        loop.exec();

        EXPECT_TRUE(wentOn);
        std::vector<std::string> shown;
        for (const auto& request : Requests) {
            shown.push_back(request.Text);
            EXPECT_EQ(request.Type, mtError);
            EXPECT_EQ(request.Buttons, mbOK);
            EXPECT_EQ(request.Caption, "Korvex");
        }
        EXPECT_EQ(shown, c.Shown);
    }
}

TEST_F(TUiTest, ExceptionFromWidgetEventHandlerIsShown)
{
    AnswerWith(mrOk);
    TFailingWidget widget;
    widget.show();
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::processEvents();

    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Text, "'x' is not a valid integer value.");
    EXPECT_EQ(Requests[0].Caption, "test_platform_ui"); // no title set: the application's name
}

TEST_F(TUiTest, InstalledExceptionHandlerReplacesTheBox)
{
    AnswerWith(mrOk);
    std::vector<std::string> handled;
    SetOnException([&](const std::exception& e) { handled.push_back(e.what()); });
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] { throw Exception("Line too long"); });
    QTimer::singleShot(0, &loop, [] { Abort(); });
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(handled, std::vector<std::string>{"Line too long"});
    EXPECT_TRUE(Requests.empty());
}

TEST_F(TUiTest, HandleExceptionInsideACatch)
{
    AnswerWith(mrOk);
    try {
        throw EFOpenError("Cannot open file x.cls");
    } catch (...) {
        HandleException();
    }
    try {
        Abort();
    } catch (...) {
        HandleException();
    }
    HandleException(); // no exception being handled: nothing
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Text, "Cannot open file x.cls.");
}
