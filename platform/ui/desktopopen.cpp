#include "platform/ui/desktopopen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ui/dialogs.h"

extern char** environ;

namespace {

const char* const Opener = "xdg-open";

// How long an opener that ends in failure is listened for: it fails at
// once when it finds no viewer, and a viewer it runs itself may keep it
// running for as long as the document is open.
constexpr int ListenMs = 15000;
constexpr int StillRunning = -1;

// The opener's exit status as its reaper saw it; shared, so that neither
// side outlives what it reads.
struct TOpenerEnd {
    std::atomic<int> Status{StillRunning};
};

// The opener ends soon (it hands the target on): nobody waits for it but
// this thread, so it leaves no zombie behind.
void Reap(pid_t pid, std::shared_ptr<TOpenerEnd> end)
{
    std::thread([pid, end] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                end->Status = 0;
                return;
            }
        }
        end->Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }).detach();
}

// A failed end is reported on the main thread, in an error box naming the
// target.
void ReportFailedEnd(const std::string& target, std::shared_ptr<TOpenerEnd> end)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto* timer = new QTimer(app); // deletes itself once the opener ended
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, end, target] {
        const int status = end->Status;
        if (status == StillRunning && clock->elapsed() < ListenMs)
            return;
        timer->stop();
        timer->deleteLater();
        if (status != StillRunning && status != 0)
            ShowError(DesktopOpenError(target, DesktopOpenerFailure(status)));
    });
    timer->start(100);
}

// The opener started, with the end its reaper will record; null, with the
// reason, when it could not be started.
std::shared_ptr<TOpenerEnd> Spawn(const std::string& target, std::string& reason)
{
    std::string program = Opener;
    std::string argument = target;
    std::vector<char*> argv = {program.data(), argument.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, Opener, nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        reason = Opener;
        reason.append(" could not be started (").append(std::strerror(error)).append(")");
        return nullptr;
    }
    auto end = std::make_shared<TOpenerEnd>();
    Reap(pid, end);
    return end;
}

} // namespace

std::string DesktopOpenError(const std::string& target, const std::string& reason)
{
    return "Unable to open " + target + ": " + reason;
}

std::string DesktopOpenerFailure(int status)
{
    std::string ended = Opener;
    ended.append(" ended with status ").append(std::to_string(status));
    switch (status) {
    case 2:
        return "the file does not exist (" + ended + ")";
    case 3:
        return "no program to show it is registered on this desktop; install a viewer for this kind of file (" +
               ended + ")";
    case 4:
        return "the program registered to show it failed (" + ended + ")";
    default:
        return ended;
    }
}

bool StartDesktopOpener(const std::string& target, std::string& reason)
{
    return Spawn(target, reason) != nullptr;
}

bool OpenWithDesktop(const std::string& target)
{
    std::string reason;
    const std::shared_ptr<TOpenerEnd> end = Spawn(target, reason);
    if (!end) {
        ShowError(DesktopOpenError(target, reason));
        return false;
    }
    ReportFailedEnd(target, end);
    return true;
}
