#include "ide/shutdownsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace {

// Written by the handler, read by the main thread; -1 while none is installed.
int SignalPipe[2] = {-1, -1};

constexpr std::array<int, 2> EndingSignals = {SIGTERM, SIGINT};

void NoteSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = saved;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : EndingSignals)
        ::sigaction(number, &action, nullptr);
}

} // namespace

TShutdownSignals::TShutdownSignals(std::function<void()> onSignal) : OnSignal(std::move(onSignal))
{
    if (SignalPipe[0] >= 0 || ::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Notifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(Notifier.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (::read(SignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (OnSignal)
            OnSignal();
    });
    SetHandler(NoteSignal);
}

TShutdownSignals::~TShutdownSignals()
{
    if (!Notifier)
        return;
    SetHandler(SIG_DFL);
    Notifier.reset();
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}
