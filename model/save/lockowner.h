#pragma once
// Who made a lock folder, a claim or an open's mark, as its owner file
// records it, and whether that owner is alive or gone.
//
// Whether an owner lives: its owner file locked, as seen by a process whose
// locks work, proves it alive. Of this computer, its recorded lock free
// proves it gone; else its process is judged as processmark.h says. Every
// other holder cannot be proven gone: a save waits for it, then is refused
// naming the folder, its owner as recorded, since when, and when it is safe
// to remove it.
#include <ctime>
#include <string>
#include <sys/types.h>

#include "platform/rtl/filedescriptor.h"
#include "platform/win/processmark.h"

// What an owner file says of its holder, its process's mark included
// (empty fields in owner files of earlier forms).
struct TLockOwner : TProcessMark {
    std::string Text; // whole, as read
    int Error = 0; // why it could not be read (ENOENT: there is none)
    std::string Host;
    std::string Token;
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
