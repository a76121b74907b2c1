#pragma once
// SIGTERM, SIGINT and SIGHUP end the IDE from its main thread: the handler only
// writes a byte to a pipe that the main thread's event loop watches, and the
// main thread then closes the program as File > Exit does.
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

class TShutdownSignals {
public:
    // onSignal runs on the main thread, once per signal received.
    explicit TShutdownSignals(std::function<void()> onSignal);
    // The default handlers come back (an ignored signal was left ignored).
    ~TShutdownSignals();
    TShutdownSignals(const TShutdownSignals&) = delete;
    TShutdownSignals& operator=(const TShutdownSignals&) = delete;

private:
    std::function<void()> OnSignal;
    std::unique_ptr<QSocketNotifier> Notifier;
    std::vector<int> Handled;
};
