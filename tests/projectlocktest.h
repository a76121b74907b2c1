#pragma once
// For tests of a project's lock: its patience while a test runs, and a
// byte-range lock another process holds.
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "model/save/savejournal.h"

// The lock's patience while it lives, put back however the test leaves.
class TLockPatience {
public:
    explicit TLockPatience(std::chrono::milliseconds patience) : Before(TProjectLock::SetPatience(patience)) {}
    ~TLockPatience() { TProjectLock::SetPatience(Before); }
    TLockPatience(const TLockPatience&) = delete;
    TLockPatience& operator=(const TLockPatience&) = delete;

private:
    std::chrono::milliseconds Before;
};

// A child process that keeps what take() took until it is killed; its id
// once take() said it holds it, -1 (the child reaped) when it could not.
inline pid_t HoldInAChild(const std::function<bool()>& take)
{
    int held[2];
    if (::pipe(held) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const char taken = take() ? 1 : 0;
        if (::write(held[1], &taken, 1) != 1 || !taken)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(held[1]);
    char taken = 0;
    const bool told = ::read(held[0], &taken, 1) == 1 && taken == 1;
    ::close(held[0]);
    if (told)
        return child;
    ::waitpid(child, nullptr, 0);
    return -1;
}

// A child process that holds a lock of the open file description (type,
// on the byte at start) of the file until it is killed.
inline pid_t HoldLockInAChild(const std::string& file, short type, off_t start)
{
    return HoldInAChild([&] {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock = LockFileByte(type, start);
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    });
}
