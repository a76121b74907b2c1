#pragma once
// An exclusive lock on a directory, held across processes: writers that
// replace files in it take turns.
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
