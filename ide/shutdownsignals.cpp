#include "ide/shutdownsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <vector>

namespace {

// Written by the handler, read by the main thread; -1 while none is installed.
int SignalPipe[2] = {-1, -1};

// SIGHUP: the session that started the IDE ended (a logout, a closed terminal).
constexpr std::array<int, 3> EndingSignals = {SIGTERM, SIGINT, SIGHUP};

void NoteSignal(int number)
{
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = saved;
}

// A signal ignored when the IDE started (nohup) stays ignored.
bool Ignored(int number)
{
    struct sigaction now {};
    return ::sigaction(number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

std::vector<int> SignalsToHandle()
{
    std::vector<int> numbers;
    for (const int number : EndingSignals)
        if (!Ignored(number))
            numbers.push_back(number);
    return numbers;
}

void SetHandler(const std::vector<int>& numbers, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : numbers)
        ::sigaction(number, &action, nullptr);
}

} // namespace

TShutdownSignals::TShutdownSignals(std::function<void(int)> onSignal) : OnSignal(std::move(onSignal))
{
    if (SignalPipe[0] >= 0 || ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Notifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(Notifier.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        for (ssize_t n; (n = ::read(SignalPipe[0], bytes, sizeof bytes)) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                if (OnSignal)
                    OnSignal(bytes[i]);
    });
    Handled = SignalsToHandle();
    SetHandler(Handled, NoteSignal);
}

TShutdownSignals::~TShutdownSignals()
{
    if (!Notifier)
        return;
    SetHandler(Handled, SIG_DFL);
    Notifier.reset();
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

std::string EndingSignalText(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM: the program was told to end";
    case SIGHUP:
        return "SIGHUP: its terminal or session closed";
    case SIGINT:
        return "SIGINT: it was interrupted";
    default:
        return "signal " + std::to_string(number);
    }
}
