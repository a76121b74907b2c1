#pragma once
// The application object and its exception display: an exception that
// escapes an event handler is shown in an error box and the program goes on;
// the silent EAbort shows nothing.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>
#include <utility>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The caption of ShowMessage and of the exception box; until set, the Qt
// application name.
std::string ApplicationTitle();
void SetApplicationTitle(const std::string& title);

// The error box of the application for E's message.
void ShowException(const std::exception& e);
// For the exception being handled (call it inside a catch): nothing for
// EAbort, else the installed handler, else ShowException.
void HandleException();
using TExceptionEvent = std::function<void(const std::exception& e)>;
void SetOnException(TExceptionEvent handler); // an empty one restores ShowException

// Lets the event loop run while the main thread works through a long task:
// paints, timers and work that other threads post, but no user input, which
// could change what the task reads. Does nothing without an application.
void ProcessMessagesWithoutInput();

// The application minimized as a whole, as a system command to its window
// is posted: Linux has no application window, so when the event loop next
// turns every visible top-level window is minimized. Does nothing without
// an application.
void PostApplicationMinimize();

// Runs a step of an event handler where Qt delivers it: what it raises goes
// to HandleException and never unwinds through Qt.
template <class F>
void Guarded(F&& step)
{
    try {
        std::forward<F>(step)();
    } catch (...) {
        HandleException();
    }
}
