#include "model/save/lockfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/ststrl.h"
#include "model/save/lockasides.h"
#include "model/save/lockrecords.h"
#include "model/save/savefiles.h"
#include "model/save/savesteps.h"
#include "model/save/savetexts.h"

namespace {

// A lock folder this process holds: by one thread, as often as it asked.
struct TLockFolderHold {
    std::thread::id Thread;
    pid_t Pid = 0; // a forked child holds nothing of its parent's
    int Count = 0;
    TFileDescriptor Folder; // the folder itself, wherever it is moved
    TFileDescriptor OwnerFd; // its byte-range lock, where locks work
};

std::map<std::string, TLockFolderHold>& LockFoldersHeldHere()
{
    static std::map<std::string, TLockFolderHold> held;
    return held;
}

std::mutex& LockFoldersHeldHereLock()
{
    static std::mutex lock;
    return lock;
}

// What stands at path when it is no folder ("a plain file", "a link", ...);
// empty for a folder or nothing.
std::string NoFolderAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    if (S_ISREG(st.st_mode))
        return "a plain file";
    if (S_ISLNK(st.st_mode))
        return "a link";
    if (S_ISFIFO(st.st_mode))
        return "a named pipe";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    return "a device";
}

// The key of a lock folder this process holds: its folder by device and
// inode, so that every spelling of the folder's path names one.
std::string HeldKeyOf(const std::string& path)
{
    const std::string folder = SaveFiles::FolderOf(path);
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return path;
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + SaveFiles::NameOf(path);
}

} // namespace

std::string TLockFolder::PathIn(const std::string& folder)
{
    return AddBackSlashL(folder.empty() ? "." : folder) + ".korvex-lock";
}

TLockOwner TLockFolder::OwnerOf(pid_t pid) { return LockOwners::OwnerOf(pid); }

std::string TLockFolder::RecordOf(const TOwner& owner) { return LockOwners::RecordOf(owner); }

std::string TLockFolder::ProjectIdOf(const std::string& projectPath) { return LockOwners::ProjectIdOf(projectPath); }

// A lock folder (held open as folderFd) whose holder is proven gone, taken
// over and removed.
static void RemoveLockFolderOfTheGone(const std::string& path, int folderFd)
{
    TLockOwner me = TLockFolder::OwnerOf(::getpid());
    me.Work = "removing " + path;
    LockRecords::TLockRecordFolder claim;
    LockRecords::TLockBlock block;
    TFileDescriptor none;
    if (LockRecords::ClaimLockFolder(
            folderFd, TLockFolder::RecordOf(me), LockRecords::LockFolderMode(SaveFiles::FolderOf(path)), claim, block))
        LockRecords::MoveAsideClaimed(path, folderFd, ".stale-", claim, none);
}

TLockFolder::TResult TLockFolder::Take(const std::string& path, const std::string& work,
                                       std::chrono::steady_clock::time_point deadline, const std::string& projectPath)
{
    HeldKey = HeldKeyOf(path);
    {
        const std::lock_guard guard(LockFoldersHeldHereLock());
        const auto held = LockFoldersHeldHere().find(HeldKey);
        if (held != LockFoldersHeldHere().end() && held->second.Pid != ::getpid())
            LockFoldersHeldHere().erase(held); // a forked child's copy of its parent's
        else if (held != LockFoldersHeldHere().end() && held->second.Thread == std::this_thread::get_id()) {
            ++held->second.Count;
            Path = path;
            Result = lfTaken;
            return lfTaken;
        }
    }
    Path = path;
    TOwner me = OwnerOf(::getpid());
    me.Work = work;
    me.Project = projectPath.empty() ? std::string() : ProjectIdOf(projectPath);
    const std::string record = RecordOf(me);
    const mode_t mode = LockRecords::LockFolderMode(SaveFiles::FolderOf(path));
    LockAsides::RemoveAsidesOfTheGone(path);
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(SaveFiles::FolderOf(path));
    if (!parent)
        return Result = lfRefused;
    const std::string name = SaveFiles::NameOf(path);
    for (;;) {
        int error = 0;
        LockRecords::TLockRecordFolder made;
        switch (LockRecords::MakeRecordFolder(parent.Get(), name, record, mode, made, error)) {
        case LockRecords::TLockMade::HeldHere: {
            const std::lock_guard guard(LockFoldersHeldHereLock());
            LockFoldersHeldHere()[HeldKey] = TLockFolderHold{std::this_thread::get_id(), ::getpid(), 1,
                                                          std::move(made.Folder), std::move(made.OwnerFd)};
            return Result = lfTaken;
        }
        case LockRecords::TLockMade::Refused:
            errno = error;
            return Result = lfRefused;
        case LockRecords::TLockMade::InTheWay:
        case LockRecords::TLockMade::HeldElsewhere:
            break;
        }
        InTheWay = NoFolderAt(path);
        if (!InTheWay.empty())
            return Result = lfInTheWay;
        TFileDescriptor folder = LockRecords::OpenFolderAt(parent.Get(), name);
        if (!folder.Valid() && errno == ENOENT)
            continue; // released meanwhile
        TOwner seen;
        seen.Error = errno;
        const LockOwners::TLockLife life =
            folder.Valid() ? LockOwners::LifeOfFolder(folder.Get(), seen) : LockOwners::TLockLife::Unknown;
        RemoveError = 0;
        if (life == LockOwners::TLockLife::Gone) {
            LockRecords::TLockRecordFolder claim;
            LockRecords::TLockBlock block;
            TFileDescriptor none;
            if (LockRecords::ClaimLockFolder(folder.Get(), record, mode, claim, block)) {
                LockRecords::MoveAsideClaimed(path, folder.Get(), ".stale-", claim, none);
                continue;
            }
            RemoveError = block.Claimer.Named() ? 0 : block.Error;
            if (block.Claimer.Named())
                seen = block.Claimer; // another process takes it over
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Holder = seen;
            return Result = life == LockOwners::TLockLife::Alive ? lfBusy : lfStranded;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TLockFolder::TResult TLockFolder::Look(const std::string& path)
{
    Path = path;
    LockAsides::RemoveAsidesOfTheGone(path);
    InTheWay = NoFolderAt(path);
    if (!InTheWay.empty())
        return Result = lfInTheWay;
    const TFileDescriptor folder = LockRecords::OpenFolderAt(AT_FDCWD, path);
    if (!folder.Valid() && errno == ENOENT)
        return Result = lfRefused;
    TOwner seen;
    seen.Error = errno;
    const LockOwners::TLockLife life =
        folder.Valid() ? LockOwners::LifeOfFolder(folder.Get(), seen) : LockOwners::TLockLife::Unknown;
    // An empty folder is no lock folder: the next save replaces it.
    const bool empty =
        seen.Error == ENOENT && SaveFiles::EntriesOf(SaveFiles::TFolder(::dup(folder.Get()), path)).empty();
    if (life == LockOwners::TLockLife::Gone)
        RemoveLockFolderOfTheGone(path, folder.Get());
    if (life == LockOwners::TLockLife::Gone || empty)
        return Result = lfRefused;
    Holder = seen;
    return Result = life == LockOwners::TLockLife::Alive ? lfBusy : lfStranded;
}

void SetLockFolderStepHook(std::function<void(const char* step)> hook)
{
    SaveSteps::SetHook(SaveSteps::TKind::LockFolder, std::move(hook));
}

// The holder claims its own folder, moves it aside proven, and only then
// lets go of its byte-range lock; one not at its name any more (removed
// by hand) is left where it is.
TLockFolder::~TLockFolder() { Release(); }

void TLockFolder::Release()
{
    if (Result != lfTaken)
        return;
    Result = lfRefused;
    const std::lock_guard guard(LockFoldersHeldHereLock());
    const auto held = LockFoldersHeldHere().find(HeldKey);
    if (held == LockFoldersHeldHere().end() || held->second.Pid != ::getpid() || --held->second.Count > 0)
        return;
    TLockFolderHold hold = std::move(held->second);
    LockFoldersHeldHere().erase(held);
    TOwner me = OwnerOf(::getpid());
    me.Work = "releasing " + Path;
    LockRecords::TLockRecordFolder claim;
    LockRecords::TLockBlock block;
    const bool claimed = LockRecords::ClaimLockFolder(
        hold.Folder.Get(), RecordOf(me), LockRecords::LockFolderMode(SaveFiles::FolderOf(Path)), claim, block);
    // A full disk has no room for a claim. While its holder lives and holds
    // it, nobody else may claim or move the folder: the holder moves it
    // unclaimed, still proven at its name.
    if (claimed || block.Error == ENOSPC || block.Error == EDQUOT)
        LockRecords::MoveAsideClaimed(Path, hold.Folder.Get(), ".gone-", claim, hold.OwnerFd);
}

bool TLockFolder::IsHeldElsewhere(const std::string& path)
{
    if (!NoFolderAt(path).empty())
        return false;
    const TFileDescriptor folder = LockRecords::OpenFolderAt(AT_FDCWD, path);
    if (!folder.Valid() && errno == ENOENT)
        return false;
    TOwner seen;
    const LockOwners::TLockLife life =
        folder.Valid() ? LockOwners::LifeOfFolder(folder.Get(), seen) : LockOwners::TLockLife::Unknown;
    const std::lock_guard guard(LockFoldersHeldHereLock());
    const auto held = LockFoldersHeldHere().find(HeldKeyOf(path));
    struct stat ours {};
    const bool mine = held != LockFoldersHeldHere().end() && held->second.Pid == ::getpid() &&
                      ::fstat(held->second.Folder.Get(), &ours) == 0 && ours.st_dev == seen.Dev &&
                      ours.st_ino == seen.Ino;
    return !mine && life != LockOwners::TLockLife::Gone;
}

std::string TLockFolder::HeldText() const { return SaveTexts::LockFolderHeld(Path, Holder); }

std::string TLockFolder::InTheWayText() const { return SaveTexts::LockFolderInTheWay(Path, InTheWay); }

std::string TLockFolder::SaveRefusal(const std::string& projectPath) const
{
    return SaveTexts::LockFolderSaveRefusal(projectPath, Path, Holder, Result == lfBusy, RemoveError);
}

std::string TLockFolder::OpenNote(const std::string& projectPath) const
{
    return SaveTexts::LockFolderOpenNote(projectPath, Path, Holder, RemoveError);
}
