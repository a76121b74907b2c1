#pragma once
// Byte-range locks of the open file description, as the project's lock,
// the lock folder's owner files and a running save's token take them. Every
// one goes through one call, so that a test can answer as a file system
// without locks does.
#include <fcntl.h>
#include <functional>

// One byte of a project's lock file, for locks of the open file
// description: byte 0 is a save's (also of a running save's token), byte 1
// a window's that has the project open, byte 2 an open's that waits for a
// save (the next save lets it in first).
struct flock LockFileByte(short type, off_t at);

// Every byte-range lock a save or an open asks for goes through this call
// (fcntl by default); a test answers as a file system without locks does.
using TByteLockCall = std::function<int(int fd, int command, struct flock* range)>;
void SetByteLockCall(TByteLockCall call);

namespace ByteLocks {
// Every byte-range lock goes through the call SetByteLockCall installs.
int CallByteLock(int fd, int command, struct flock* range);
// A byte-range lock of the open file description on [0,1) of fd.
int LockFirstByte(int fd, short type, int command);
// Whether another open file description holds a lock on byte at of fd;
// false also where that cannot be asked. asked, when given, tells whether
// it could.
bool IsByteLockedElsewhere(int fd, off_t at, bool* asked = nullptr);
} // namespace ByteLocks
