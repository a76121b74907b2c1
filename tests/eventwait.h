#pragma once
// Waiting for an event (tests/waitfor.h) while the thread's events
// (posted window-table messages among them) are handled.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <utility>

#include "tests/waitfor.h"

// Handles the events that come for about milliseconds, sleeping while none
// come; for a settle time or for something that must not happen.
inline void HandleEventsFor(int milliseconds)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The event is seen by condition, checked between turns of the event loop.
template <class Condition>
::testing::AssertionResult WaitForEvent(std::string_view what, Condition&& condition)
{
    return WaitUntil(what, condition, [] { HandleEventsFor(10); });
}

// Runs the application's loop as the program does, with the action queued
// for its first turn; false when the loop was still running after the wait
// (or ended with another code than 0).
template <class Action>
bool ApplicationLoopEndsAfter(Action&& action)
{
    QTimer::singleShot(0, std::forward<Action>(action));
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(EventWaitMilliseconds());
    return QCoreApplication::exec() == 0;
}
