#pragma once
// A project's lock: the byte-range lock on "<project file>.lock" and the
// folder's lock folder (model/save/lockfolder.h). savejournal.h tells the
// protocol it keeps.
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>

#include "model/save/bytelocks.h"
#include "model/save/lockfolder.h"
#include "model/save/openmark.h"
#include "platform/rtl/filedescriptor.h"

class TProjectLock {
public:
    enum TUse { luSave, luOpen };
    // Holds the project's lock: exclusive for a save, shared for an open
    // (exclusive when a journal waits to be recovered). Raises, saying that
    // another Korvex is saving the project, when it stays held. Either makes
    // the lock file (an open only beside a project file that is there); an
    // open that cannot goes on without it, a save whose lock file cannot be
    // made in a folder that takes no file goes on to fail with the folder's
    // reason, and one with something else at the lock's name is refused.
    TProjectLock(const std::string& projectPath, TUse use);
    ~TProjectLock();
    TProjectLock(const TProjectLock&) = delete;
    TProjectLock& operator=(const TProjectLock&) = delete;

    static std::string PathFor(const std::string& projectPath) { return projectPath + ".lock"; }
    // How long a save or an open waits for the lock; gives the previous.
    static std::chrono::milliseconds SetPatience(std::chrono::milliseconds patience);
    // Told once when an open starts to wait for a save of its project, what
    // it waits for, so that the user sees why (the main window's status
    // line); none by default.
    static void SetWaitNotice(std::function<void(const std::string& text)> notice);

    // Taken, with the lock folder (where the folder takes no byte-range
    // locks, the lock folder alone; where it takes no lock folder, the
    // byte-range lock alone): no save runs meanwhile. An open takes the lock
    // folder only to recover a save; otherwise, or where it could not take
    // it, it reads only with care (no save under way before or after, the
    // project file the same), as it does in a place it cannot write.
    bool IsHeld() const { return Held; }
    // An open that took no lock folder, as it recovers nothing: a save of a
    // process whose locks fail may begin meanwhile, so its read is checked.
    bool IsReadChecked() const { return ReadChecked; }
    // Not held for an open: the lock folder's owner cannot be proven gone,
    // so no save can run there until it is removed.
    bool IsStranded() const { return Stranded; }
    // Said once for each project in a process: its folder takes no
    // byte-range locks, and the lock folder holds alone. For an open, that
    // the lock folder's owner cannot be proven gone, and when it is safe to
    // remove it.
    const std::string& GetNote() const { return Note; }
    // When the lock was taken, for a save that holds it from then on.
    std::chrono::steady_clock::time_point GetDeadline() const { return Deadline; }

private:
    enum TTake { tkTaken, tkBusy, tkNoLocks, tkRefused };
    TTake Take(bool exclusive, std::chrono::steady_clock::time_point deadline);
    void TakeFolder(const std::string& projectPath, TUse use, bool byteLockHeld);
    TLockFolder::TResult TakeFolderForSave(const std::string& lockFolder, const std::string& projectPath);
    void WaitForSaveOf(const std::string& lockFolder, const std::string& projectPath);
    void SayWaiting();

    TFileDescriptor Fd;
    TLockFolder Folder;
    std::optional<TOpenMark> Mark; // an open's that reads checked, let go first
    bool Held = false;
    bool Stranded = false;
    std::string Note;
    std::string WaitingFor; // told once the open waits
    bool ForSave = false;
    bool ReadChecked = false;
    std::chrono::steady_clock::time_point Deadline;
};

extern const char* const SProjectBusy;
