#pragma once
// The folders the lock protocol makes: the lock folder, the claims inside
// it and an open's mark, each made aside with its owner file and renamed
// to its name, claimed, moved aside and removed.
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
#include <string>
#include <sys/types.h>

#include "model/save/lockowner.h"
#include "platform/rtl/filedescriptor.h"

namespace LockRecords {

// Beside a folder being made or removed, its owner file: the proof of it
// while the folder holds none.
inline const std::string OwnerBesideSuffix(".owner");
inline const std::string LockClaimPrefix("claim-");
constexpr int MaxLockClaims = 64;
// Beside a lock folder: an open's mark, judged by its own owner file.
inline const char* const OpenMarkInfix = ".open-";

// Passes a step of a take, release, take-over or mark to the lock folder's
// step hook (SetLockFolderStepHook).
void PassLockFolderStep(const char* step);
TFileDescriptor OpenFolderAt(int dirFd, const std::string& name);

// A lock folder or a claim, made and held.
struct TLockRecordFolder {
    std::string Name;
    TFileDescriptor Folder;
    TFileDescriptor OwnerFd; // its byte-range lock, where locks work
    std::string Text; // what its owner file says
};

// Who holds a folder made at its name: this process (it made it), or
// another that made it first.
enum class TLockMade { HeldHere, HeldElsewhere, InTheWay, Refused };

// Why a claim could not be made: its claimer, judged, or the error.
struct TLockBlock {
    TLockOwner Claimer;
    LockOwners::TLockLife Life = LockOwners::TLockLife::Gone;
    int Error = 0;
};

// Only what a lock folder holds: its claims (each a folder with its owner
// file, or that file moved out beside it), then its owner file, moved out
// beside it so that a kill before the folder is gone leaves the proof of
// it, then the folder once that leaves it empty, then that file; the file
// there already (ownerBeside) goes with it too. Every descriptor of it is
// closed first: a file system in user space keeps an open file that is
// removed under a hidden name.
void RemoveLockFolderAt(int dirFd, const std::string& name, bool ownerBeside = false);
// Makes name in the folder dirFd: aside as "<name>.new-<token>", its owner
// file (record) written beside it first and moved in, both of mode, then
// renamed to name, which succeeds for one alone.
TLockMade MakeRecordFolder(int dirFd, const std::string& name, const std::string& record, mode_t mode,
                           TLockRecordFolder& made, int& error);
// The mode of a lock folder in folder: the project folder's own, so that
// whoever may write there may enter it and remove what is in it.
mode_t LockFolderMode(const std::string& folder);
// Claims the folder held open as folderFd, so that this process alone may
// move it: "claim-<n>" made in it, n+1 only once claim n's claimer is
// proven gone.
bool ClaimLockFolder(int folderFd, const std::string& record, mode_t mode, TLockRecordFolder& claim,
                     TLockBlock& block);
// Moves the claimed folder (folderFd) aside from path, once it is proven
// there, then removes it, every lock of it let go once it is aside.
// Anything else is left where it is, without the claim.
bool MoveAsideClaimed(const std::string& path, int folderFd, const char* why, TLockRecordFolder& claim,
                      TFileDescriptor& ownerFd);

} // namespace LockRecords
