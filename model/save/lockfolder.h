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
// lives. Whether a holder lives is judged as lockowner.h says; how the
// folder is made, claimed, moved aside and removed, as lockrecords.h says;
// what is left aside by the killed is cleared as lockasides.h says.
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

#include "model/save/lockowner.h"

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
    using TOwner = TLockOwner;

    TLockFolder() = default;
    ~TLockFolder();
    TLockFolder(const TLockFolder&) = delete;
    TLockFolder& operator=(const TLockFolder&) = delete;

    // The lock folder of a project folder.
    static std::string PathIn(const std::string& folder);
    // As LockOwners gives them.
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
