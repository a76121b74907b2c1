#include "model/save/bytelocks.h"

#include <unistd.h>

namespace {

int PlainByteLock(int fd, int command, struct flock* range) { return ::fcntl(fd, command, range); }

TByteLockCall& ByteLockCall()
{
    static TByteLockCall call = PlainByteLock;
    return call;
}

} // namespace

struct flock LockFileByte(short type, off_t at)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    range.l_len = 1;
    return range;
}

void SetByteLockCall(TByteLockCall call)
{
    ByteLockCall() = call ? std::move(call) : PlainByteLock;
}

int ByteLocks::CallByteLock(int fd, int command, struct flock* range) { return ByteLockCall()(fd, command, range); }

int ByteLocks::LockFirstByte(int fd, short type, int command)
{
    struct flock lock = LockFileByte(type, 0);
    return CallByteLock(fd, command, &lock);
}

bool ByteLocks::IsByteLockedElsewhere(int fd, off_t at, bool* asked)
{
    struct flock lock = LockFileByte(F_WRLCK, at);
    const bool answered = fd >= 0 && CallByteLock(fd, F_OFD_GETLK, &lock) == 0;
    if (asked)
        *asked = answered;
    return answered && lock.l_type != F_UNLCK;
}
