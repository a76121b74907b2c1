#pragma once
// SIGTERM, SIGINT and SIGHUP end the IDE from its main thread: the handler only
// writes a byte to a pipe that the main thread's event loop watches, and the
// main thread then closes the program as File > Exit does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

// How the list of kept copies names the signal's end.
std::string EndingSignalText(int number);

class TShutdownSignals {
public:
    // onSignal runs on the main thread, once per signal received, with its
    // number.
    explicit TShutdownSignals(std::function<void(int)> onSignal);
    explicit TShutdownSignals(std::function<void()> onSignal)
        : TShutdownSignals(std::function<void(int)>([onSignal = std::move(onSignal)](int) { onSignal(); }))
    {
    }
    // The default handlers come back (an ignored signal was left ignored).
    ~TShutdownSignals();
    TShutdownSignals(const TShutdownSignals&) = delete;
    TShutdownSignals& operator=(const TShutdownSignals&) = delete;

private:
    std::function<void(int)> OnSignal;
    std::unique_ptr<QSocketNotifier> Notifier;
    std::vector<int> Handled;
};
