#include "platform/ui/application.h"

#include <QWidget>

#include "platform/rtl/exception.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

std::string& Title()
{
    static std::string title;
    return title;
}

TExceptionEvent& OnException()
{
    static TExceptionEvent handler;
    return handler;
}

// The class library ends a message with a period unless it ends with one
// (or another punctuation mark below it).
std::string BoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void Report(const std::exception& e)
{
    if (const auto& handler = OnException())
        handler(e);
    else
        ShowException(e);
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

std::string ApplicationTitle()
{
    if (!Title().empty() || !QCoreApplication::instance())
        return Title();
    return FromQString(QCoreApplication::applicationName());
}

void SetApplicationTitle(const std::string& title)
{
    Title() = title;
}

void ShowException(const std::exception& e)
{
    ShowMessageBox(BoxText(e.what()), ApplicationTitle(), mtError, mbOK);
}

void HandleException()
{
    const auto current = std::current_exception();
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        Report(e);
    } catch (...) {
        Report(Exception("Unknown exception"));
    }
}

void SetOnException(TExceptionEvent handler)
{
    OnException() = std::move(handler);
}

void ProcessMessagesWithoutInput()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PostApplicationMinimize()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->isWindow() && window->windowType() != Qt::Popup &&
                    window->windowType() != Qt::ToolTip)
                    window->setWindowState(window->windowState() | Qt::WindowMinimized);
        },
        Qt::QueuedConnection);
}
