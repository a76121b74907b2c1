#include "model/save/foldersaveturn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "model/save/savetexts.h"
#include "platform/rtl/exception.h"

TFolderSaveTurn::TFolderSaveTurn(const std::string& folder, std::chrono::steady_clock::time_point deadline)
    : Fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (!Fd.Valid())
        return; // a folder that cannot be read fails the save for its own reason
    while (::flock(Fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            Fd.Close(); // a folder that takes no such lock: the lock folder alone
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            throw Exception(SaveTexts::SaveBusyText("another Korvex", "a project of the folder " + folder));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string lockFolder = TLockFolder::PathIn(folder);
    switch (LockFolder.Take(lockFolder, "saving a project of the folder " + folder, deadline)) {
    case TLockFolder::lfTaken:
        return;
    case TLockFolder::lfBusy:
    case TLockFolder::lfStranded:
        throw Exception(LockFolder.SaveRefusal({}));
    case TLockFolder::lfInTheWay:
        if (!Fd.Valid())
            throw Exception(SaveTexts::InTheWayWithoutByteLocks(folder, LockFolder.InTheWayText()));
        return;
    case TLockFolder::lfRefused:
        break;
    }
    if (!Fd.Valid())
        throw Exception(SaveTexts::NoLockFolderText("the folder " + folder, lockFolder, errno));
}
