#include "platform/win/dirlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int PlainDirectoryLock(int fd, int operation) { return ::flock(fd, operation); }

TDirectoryLockCall& DirectoryLockCall()
{
    static TDirectoryLockCall call = PlainDirectoryLock;
    return call;
}

} // namespace

void SetDirectoryLockCall(TDirectoryLockCall call)
{
    DirectoryLockCall() = call ? std::move(call) : PlainDirectoryLock;
}

TDirectoryLock::TDirectoryLock(const std::string& directory)
    : Fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (Fd < 0)
        return;
    int r = 0;
    while ((r = DirectoryLockCall()(Fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        ::close(Fd);
        Fd = -1;
    }
}

TDirectoryLock::~TDirectoryLock()
{
    if (Fd >= 0)
        ::close(Fd);
}
