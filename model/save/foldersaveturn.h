#pragma once
// TFolderSaveTurn: one save at a time among the projects of a folder, held
// from the check of what other project files list until the save is in
// place, so that two projects never both take a new unit file of one name.
// An exclusive lock of the folder itself, and the lock folder.
#include <chrono>
#include <string>

#include "model/save/lockfolder.h"
#include "platform/rtl/filedescriptor.h"

class TFolderSaveTurn {
public:
    // Raises, saying who saves there, when it stays held past the lock's
    // patience, or why it cannot be taken.
    TFolderSaveTurn(const std::string& folder, std::chrono::steady_clock::time_point deadline);
    TFolderSaveTurn(const TFolderSaveTurn&) = delete;
    TFolderSaveTurn& operator=(const TFolderSaveTurn&) = delete;

private:
    TFileDescriptor Fd;
    TLockFolder LockFolder; // the lock folder every save takes
};
