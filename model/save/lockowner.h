#pragma once
// Who made a lock folder, a claim or an open's mark, as its owner file
// records it, and whether that owner is alive or gone.
//
// Whether an owner lives: its owner file locked, as seen by a process whose
// locks work, proves it alive. A holder is of this computer only by proof:
// its machine id this computer's, or (where either has none) its boot this
// computer's running one; a host name proves nothing. One of another
// computer, or that cannot be told from one, is never proven gone here. One
// of this computer is gone when its recorded lock is free, when it ran in an
// earlier boot, or (in this process-number space) when its number is free, a
// zombie's, or a process's that started at another time; a process-number
// space is one only where both record it and /proc shows this one's
// numbers (containers on one kernel share its boot). Every other holder
// cannot be proven gone: a save waits for it, then is refused naming the
// folder, its owner as recorded, since when, and when it is safe to remove
// it.
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/rtl/filedescriptor.h"

// What an owner file says of its holder.
struct TLockOwner {
    std::string Text; // whole, as read
    int Error = 0; // why it could not be read (ENOENT: there is none)
    std::string Host;
    long Pid = 0;
    std::string Token;
    unsigned long long Started = 0; // the process's start, in clock ticks since boot
    std::string Boot;
    std::string Machine; // its computer's machine id; empty in owner files of the earlier form
    std::string PidSpace; // its process-number space as "pid:[<inode>]"; beside a machine id only
    std::string Space; // its process-number space as "<device>:<inode>"; empty in earlier owner files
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

namespace LockOwners {

// The owner file's name inside the folder it proves.
inline const char* const LockOwnerName = "owner";

enum class TLockLife { Alive, Gone, Unknown };

std::string LockHostName();
// This computer's machine id as owners are judged (SetLockMachineId).
const std::string& LockMachineId();
// This process's process-number space ("<device>:<inode>"); empty where
// /proc cannot prove that the numbers it shows are of this space.
const std::string& OwnPidSpace();
enum class TPidSpaceMatch { Same, Other, Unknown };
// Whether owner's process number is one of this process's space.
TPidSpaceMatch PidSpaceOf(const TLockOwner& owner);
// A token no other owner file holds.
std::string NewLockToken();

// What an owner file would record of process pid of this computer, as far
// as it can be seen from here (a new token, no work, since now).
TLockOwner OwnerOf(pid_t pid);
// The owner file's text that records owner.
std::string RecordOf(const TLockOwner& owner);
// The project's identity in owner files: its folder's device and inode
// and its file's name; empty where its folder cannot be seen.
std::string ProjectIdOf(const std::string& projectPath);

// What the owner file of the folder held open as dirFd (or its file name
// there) says of its holder; fd, when given, keeps that file open.
TLockOwner ReadOwnerAt(int dirFd, TFileDescriptor* fd = nullptr, const std::string& name = LockOwnerName);
// Only by proof: the machine ids where both are known, else the running
// boot (a boot id is this kernel's alone); a host name is anyone's.
bool IsThisComputer(const TLockOwner& owner);
// Whether the holder lives, by what this process can tell of it: its lock
// seen; of this computer, its recorded lock free, an earlier boot, then (in
// this process-number space) its number free, a zombie's or a process's
// that started at another time.
TLockLife LifeOf(const TLockOwner& owner, const TFileDescriptor& ownerFd);
// Judges the folder held open as dirFd by its owner file.
TLockLife LifeOfFolder(int dirFd, TLockOwner& owner);
// Whether the file name in dirFd is an owner file this protocol wrote, of
// a process proven gone.
bool IsRecordOfTheGone(int dirFd, const std::string& name);

} // namespace LockOwners

// The machine id owner files are made and judged with (this computer's,
// from /etc/machine-id, by default); a test stands for a computer that has
// none with an empty one, and gives back the default with none. Gives the
// one given before.
std::optional<std::string> SetLockMachineId(std::optional<std::string> id);
