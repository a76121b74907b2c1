#pragma once
// An exclusive lock on a directory, held across processes: writers that
// replace files in it take turns.
#include <functional>
#include <string>

class TDirectoryLock {
public:
    // Waits for the lock; Held() is false when the directory cannot be opened.
    explicit TDirectoryLock(const std::string& directory);
    ~TDirectoryLock();
    TDirectoryLock(const TDirectoryLock&) = delete;
    TDirectoryLock& operator=(const TDirectoryLock&) = delete;
    bool Held() const { return Fd >= 0; }

private:
    int Fd = -1;
};

// Every directory lock goes through this call (flock by default); a test
// answers as a folder shared with writers its locks do not reach does:
// each lock taken, none keeping another out.
using TDirectoryLockCall = std::function<int(int fd, int operation)>;
void SetDirectoryLockCall(TDirectoryLockCall call);
