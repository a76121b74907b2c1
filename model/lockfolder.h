#pragma once
// Locks a save takes besides the project's own.
//
// TLockFolder: where the file system answers a byte-range lock with "no
// locks here" (a network mount without a lock service), a folder at a fixed
// name holds instead: made aside with its owner's host, process and a
// random token inside, then renamed into place, which succeeds for one
// alone. One left by a process of this host that is gone is taken over; one
// of another host stays until someone removes it. A process holds it as
// often as it asks (the project's lock and the folder's may both fall back
// to it).
//
// TFolderSaveLock: one save at a time among the projects of a folder, held
// from the check of what other project files list until the save is in
// place, so that two projects never both take a new unit file of one name.
// An exclusive lock of the folder itself; the lock folder where that is not
// to be had.
#include <chrono>
#include <string>

#include "platform/rtl/filedescriptor.h"

// The refusal of a save while who (another Korvex, with what is known of
// it) saves what (the project, or a project of the folder).
std::string SaveBusyText(const std::string& who, const std::string& what);
// The refusal of a save where the folder takes no byte-range locks and its
// lock folder cannot be made either: no save runs unlocked.
std::string NoLockFolderText(const std::string& folder, const std::string& lockFolder, int error);

class TLockFolder {
public:
    enum TResult { lfTaken, lfBusy, lfRefused };
    TLockFolder() = default;
    ~TLockFolder();
    TLockFolder(const TLockFolder&) = delete;
    TLockFolder& operator=(const TLockFolder&) = delete;

    // The lock folder of a project folder.
    static std::string PathIn(const std::string& folder);
    // Waits until the deadline. Refused: the folder cannot be made, errno
    // telling why.
    TResult Take(const std::string& path, std::chrono::steady_clock::time_point deadline);
    // Who holds it, as its folder says ("host, process 123"); after lfBusy.
    const std::string& GetHolder() const { return Holder; }

private:
    std::string Path; // held when not empty
    std::string Holder;
};

class TFolderSaveLock {
public:
    // Raises, saying who saves there, when it stays held past the lock's
    // patience, or why it cannot be taken.
    TFolderSaveLock(const std::string& folder, std::chrono::steady_clock::time_point deadline);
    TFolderSaveLock(const TFolderSaveLock&) = delete;
    TFolderSaveLock& operator=(const TFolderSaveLock&) = delete;

private:
    TFileDescriptor Fd;
    TLockFolder Fallback;
};
