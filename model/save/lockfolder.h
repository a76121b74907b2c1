#pragma once
// Locks a save takes besides the project's own.
//
// TLockFolder: a folder at a fixed name in the project folder,
// ".korvex-lock", that every save (and every open that recovers a save)
// holds, whatever byte-range locks its process can take, so that a process
// whose locks work and one whose locks fail (a network mount whose lock
// service one computer lacks) still keep out of each other. It is made aside
// with its "owner" file inside, then renamed into place, which succeeds for
// one alone (an empty folder at the name, which no lock folder is, it
// replaces). Both are made as open to others as the project folder, so that
// whoever may write there may judge and remove them. The owner file records
// the holder's host, process, a random token, the process's start time and
// boot, its computer (machine id) and process-number space, since when it is
// held and what for (with the project's folder by device and inode and
// the file's name, so that every spelling of the project's path names one
// project); where the
// holder's locks work it also holds a byte-range lock on that file while it
// lives.
//
// Whether a holder lives: its owner file locked, as seen by a process whose
// locks work, proves it alive. A holder is of this computer only by proof:
// its machine id this computer's, or (where either has none) its boot this
// computer's running one; a host name proves nothing. One of another
// computer, or that cannot be told from one, is never proven gone here. One of this computer is gone when its recorded lock is free, when it
// ran in an earlier boot, or (in this process-number space) when its number
// is free, a zombie's, or a process's that started at another time. Every
// other holder cannot be proven gone: a save waits for it, then is refused
// naming the folder, its owner as recorded, since when, and when it is safe
// to remove it.
//
// Moved only by a claimer: a folder is moved aside (released, or taken
// over from a holder proven gone) only by the process that made its claim
// inside it, "claim-<n>" (made as the lock folder itself is, with its
// claimer's owner file), through a descriptor of the folder judged; claim
// n+1 only once claim n's claimer is proven gone (claim 0 is the holder).
// Only a claimer moves a folder away from the name, and nothing can be
// renamed onto a folder that is not empty, so the folder at the name is
// the claimed one while its claim lives: it is moved aside (never put back)
// once it is proven at the name, then removed. The holder keeps its
// byte-range lock until its folder is aside. Folders aside whose mover is
// gone are removed by the next take or look; nothing is removed for its
// name alone: a folder aside goes only with an owner file this protocol
// wrote (its own, or moved out beside it as "<name>.owner" while it is made
// or removed, so that a kill in between leaves the proof). A process holds
// it once for each thread as often as it asks, through any spelling of its
// folder (the project's lock and the folder's both take it).
//
// TFolderSaveTurn: one save at a time among the projects of a folder, held
// from the check of what other project files list until the save is in
// place, so that two projects never both take a new unit file of one name.
// An exclusive lock of the folder itself, and the lock folder.
#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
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
        lfInTheWay, // something that is no folder stands at its name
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
        std::string Machine; // its computer's machine id; empty in owner files of the earlier form
        std::string PidSpace; // its process-number space, as /proc/<pid>/ns/pid names it
        std::time_t Since = 0; // recorded, else the folder's time
        std::string Work; // "saving <project file>", "opening <project file>"
        std::string Project; // "<device>:<inode>/<name>": that project's folder, and its file's name
        bool Locked = false; // it held a byte-range lock on its owner file
        dev_t Dev = 0; // the lock folder's
        ino_t Ino = 0;
        bool Named() const { return Host.size() && Pid > 0 && Token.size(); }
        // Whether its work is what (verb: "saving", "opening") of the
        // project at projectPath, however either spelled its path.
        bool Does(const std::string& verb, const std::string& projectPath) const;
    };

    TLockFolder() = default;
    ~TLockFolder();
    TLockFolder(const TLockFolder&) = delete;
    TLockFolder& operator=(const TLockFolder&) = delete;

    // The lock folder of a project folder.
    static std::string PathIn(const std::string& folder);
    // What an owner file would record of process pid of this computer, as
    // far as it can be seen from here (a new token, no work, since now).
    static TOwner OwnerOf(pid_t pid);
    // The owner file's text that records owner.
    static std::string RecordOf(const TOwner& owner);

    // The project's identity in owner files: its folder's device and inode
    // and its file's name; empty where its folder cannot be seen.
    static std::string ProjectIdOf(const std::string& projectPath);

    // Waits until the deadline while its holder lives or cannot be proven
    // gone. work tells others what this process holds it for, of the
    // project at projectPath where it is one project's.
    TResult Take(const std::string& path, const std::string& work, std::chrono::steady_clock::time_point deadline,
                 const std::string& projectPath = {});
    // Lets go of it, as the destructor does, where it was taken.
    void Release();
    // Without waiting or taking it (one whose holder is proven gone is
    // removed): whether a lock folder stands at path whose holder cannot be
    // proven gone (GetHolder, OpenNote and
    // SaveRefusal then tell of it), or something that is no folder
    // (InTheWayText tells of it). Any other result says nothing stands there
    // in the way.
    TResult Look(const std::string& path);
    // After lfBusy or lfStranded: its holder as its owner file says.
    const TOwner& GetHolder() const { return Holder; }
    // After lfBusy or lfStranded: the refusal of a save of projectPath (of
    // some project of the folder when empty), in words: who holds the lock
    // folder, since when, and what to do.
    std::string SaveRefusal(const std::string& projectPath) const;
    // After lfStranded: the note of an open that read projectPath without it.
    std::string OpenNote(const std::string& projectPath) const;
    // After lfInTheWay: what stands at its name, that no Korvex saves there,
    // and that it can be removed.
    std::string InTheWayText() const;
    // After lfBusy or lfStranded: "the lock folder <path>, held since <when>
    // by <its owner as recorded>".
    std::string HeldText() const;
    // Whether a lock folder stands at path that this process does not hold
    // and whose holder is not proven gone: a save whose token is not locked
    // may still be that holder's.
    static bool IsHeldElsewhere(const std::string& path);

private:
    std::string Path;
    std::string HeldKey; // the held folder's, by its folder's device and inode
    TResult Result = lfRefused; // held when lfTaken
    TOwner Holder;
    std::string InTheWay; // after lfInTheWay: "a plain file", "a link", ...
    int RemoveError = 0; // after lfStranded: why a holder proven gone could not be moved aside
};

// Called with each step's name as a take, a release, a take-over or an
// open's mark passes it ("made aside": a lock folder, claim or mark made
// aside, before it is renamed to its name; "claimed": its claim made;
// "aside": the folder moved aside, before it is removed; "owner removed":
// a folder's owner file removed, before the rest of it); none by default.
// Tests stop a process there.
void SetLockFolderStepHook(std::function<void(const char* step)> hook);

// The machine id owner files are made and judged with (this computer's,
// from /etc/machine-id, by default); a test stands for a computer that has
// none with an empty one, and gives back the default with none. Gives the
// one given before.
std::optional<std::string> SetLockMachineId(std::optional<std::string> id);

// TOpenMark: an open's mark beside the lock folder, held while the open
// waits for a save of its project and while it reads: ".korvex-lock.open-
// <token>", made as a lock folder is, with its maker's owner file ("work
// opening <project file>"). A save of that project gives way to it, before
// it takes the lock folder and again once it holds it, as a save gives way
// to an open that waits on the byte-range lock: the open, marked, then
// waits while the lock folder's holder saves the project, so that no save
// of the project begins while it reads, whatever locks either process can
// take. Saves of other projects of the folder never wait for it. A mark is
// a promise that ends: a save gives way only to one whose maker is proven
// alive, made within the time an open takes by this computer's clock (a
// "since" ahead of it proves nothing), and goes on past any other; the
// open's read is checked all the same. The next take or look removes a
// mark whose maker is gone.
class TOpenMark {
public:
    // None where it cannot be made (a folder this user may not write).
    TOpenMark(const std::string& lockFolder, const std::string& projectPath);
    ~TOpenMark();
    TOpenMark(const TOpenMark&) = delete;
    TOpenMark& operator=(const TOpenMark&) = delete;

    // A mark of an open of projectPath beside lockFolder that a save gives
    // way to, and its maker as its owner file says.
    struct TSeen {
        std::string Path;
        TLockFolder::TOwner Maker;
    };
    static std::optional<TSeen> MarkOf(const std::string& lockFolder, const std::string& projectPath);
    // The refusal of a save of projectPath that gave way to the open that
    // made seen for as long as it waits.
    static std::string GaveWayText(const std::string& projectPath, const TSeen& seen);

private:
    std::string Folder;
    std::string Name; // empty: none made
    TFileDescriptor FolderFd;
    TFileDescriptor OwnerFd; // its byte-range lock, where locks work
};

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
