#pragma once
// Locks a save takes besides the project's own.
//
// TLockFolder: a folder at a fixed name in the project folder,
// ".korvex-lock", that every save (and every open while it reads) holds,
// whatever byte-range locks its process can take, so that a process whose
// locks work and one whose locks fail (a network mount whose lock service
// one computer lacks) still keep out of each other. It is made aside with
// its "owner" file inside, then renamed into place, which succeeds for one
// alone (an empty folder at the name, which no lock folder is, it
// replaces). The owner file records the holder's host, process, a random token,
// the process's start time and boot (so a process number used again is no
// holder), since when it is held and what for; where the holder's locks
// work it also holds a byte-range lock on that file while it lives.
//
// Whether a holder lives: its owner file locked, as seen by a process whose
// locks work, proves it alive; a holder of this host is gone when its
// process is, or when the process of that number started at another time
// or in another boot. Every other holder (another host's, or an owner file
// missing, unreadable or not ours) cannot be proven gone: a save waits for
// it, then is refused naming the folder, its owner as recorded, since when,
// and when it is safe to remove it; an open reads with care instead.
//
// Taken over, released: only the folder judged is moved aside (to a unique
// name beside it), then removed when its owner text is the one judged, or
// ours; anything else is put back whole. A process holds it once for each
// thread as often as it asks (the project's lock and the folder's both take
// it).
//
// TFolderSaveLock: one save at a time among the projects of a folder, held
// from the check of what other project files list until the save is in
// place, so that two projects never both take a new unit file of one name.
// An exclusive lock of the folder itself, and the lock folder.
#include <chrono>
#include <ctime>
#include <string>
#include <sys/types.h>

#include "platform/rtl/filedescriptor.h"

// The refusal of a save while who (another Korvex, with what is known of
// it) saves what (the project, or a project of the folder).
std::string SaveBusyText(const std::string& who, const std::string& what);
// The refusal of a save where the folder takes no byte-range locks and its
// lock folder cannot be made either: no save runs unlocked.
std::string NoLockFolderText(const std::string& folder, const std::string& lockFolder, int error);

class TLockFolder {
public:
    enum TResult {
        lfTaken,
        lfBusy, // a holder that lives
        lfStranded, // a holder that cannot be proven gone
        lfRefused, // the folder cannot be made; errno tells why
    };
    // What an owner file says of its holder.
    struct TOwner {
        std::string Text; // whole, as read
        int Error = 0; // why it could not be read (ENOENT: there is none)
        std::string Host;
        long Pid = 0;
        std::string Token;
        unsigned long long Started = 0; // the process's start, in clock ticks since boot
        std::string Boot;
        std::time_t Since = 0; // recorded, else the folder's time
        std::string Work; // "saving <project file>", "opening <project file>"
        bool Locked = false; // it held a byte-range lock on its owner file
        dev_t Dev = 0; // the lock folder's
        ino_t Ino = 0;
        bool Named() const { return Host.size() && Pid > 0 && Token.size(); }
    };

    TLockFolder() = default;
    ~TLockFolder();
    TLockFolder(const TLockFolder&) = delete;
    TLockFolder& operator=(const TLockFolder&) = delete;

    // The lock folder of a project folder.
    static std::string PathIn(const std::string& folder);
    // Waits until the deadline while its holder lives or cannot be proven
    // gone. work tells others what this process holds it for.
    TResult Take(const std::string& path, const std::string& work, std::chrono::steady_clock::time_point deadline);
    // After lfBusy or lfStranded: its holder as its owner file says.
    const TOwner& GetHolder() const { return Holder; }
    // After lfBusy or lfStranded: the refusal of a save of projectPath (of
    // some project of the folder when empty), in words: who holds the lock
    // folder, since when, and what to do.
    std::string SaveRefusal(const std::string& projectPath) const;
    // After lfStranded: the note of an open that read projectPath without it.
    std::string OpenNote(const std::string& projectPath) const;
    // After lfBusy or lfStranded: "the lock folder <path>, held since <when>
    // by <its owner as recorded>".
    std::string HeldText() const;
    // Whether a lock folder stands at path that this process does not hold:
    // a save whose token is not locked may still be that holder's.
    static bool IsHeldElsewhere(const std::string& path);

private:
    std::string HolderShown() const;
    std::string WhenSafe() const;

    std::string Path;
    TResult Result = lfRefused; // held when lfTaken
    TOwner Holder;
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
