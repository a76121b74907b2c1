#include "platform/win/dirlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TDirectoryLock::TDirectoryLock(const std::string& directory)
    : Fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (Fd < 0)
        return;
    int r = 0;
    while ((r = ::flock(Fd, LOCK_EX)) != 0 && errno == EINTR) {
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
