#pragma once
// Handles events (posted window-table messages among them) until the
// condition holds or the time is up.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

inline bool WaitForCondition(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
