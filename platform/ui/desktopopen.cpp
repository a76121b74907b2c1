#include "platform/ui/desktopopen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/ui/dialogs.h"

extern char** environ;

namespace {

const char* const Opener = "xdg-open";

// The opener ends soon (it hands the target on): nobody waits for it but
// this thread, so it leaves no zombie behind.
void Reap(pid_t pid)
{
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

std::string DesktopOpenError(const std::string& target, const std::string& reason)
{
    return "Unable to open " + target + ": " + reason;
}

bool StartDesktopOpener(const std::string& target, std::string& reason)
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
        reason = std::string(Opener) + " could not be started (" + std::strerror(error) + ")";
        return false;
    }
    Reap(pid);
    return true;
}

bool OpenWithDesktop(const std::string& target)
{
    std::string reason;
    if (StartDesktopOpener(target, reason))
        return true;
    ShowError(DesktopOpenError(target, reason));
    return false;
}
