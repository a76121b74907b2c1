#include "model/save/lockrecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/save/bytelocks.h"
#include "model/save/savefiles.h"
#include "model/save/savesteps.h"

namespace LockRecords {

namespace {

// The owner file of the folder folderFd moved out to outer in dirFd, never
// over anything there.
bool MoveOwnerOut(int folderFd, int dirFd, const std::string& outer)
{
    if (::renameat2(folderFd, LockOwners::LockOwnerName, dirFd, outer.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {}; // a file system without that flag: only onto nothing
    if (::fstatat(dirFd, outer.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return false;
    return ::renameat(folderFd, LockOwners::LockOwnerName, dirFd, outer.c_str()) == 0;
}

// The owner file of a folder about to be made as aside in dirFd: beside
// it, "<aside>.owner", with record (locked where locks work), of mode;
// invalid, errno telling why, where it cannot be written whole.
TFileDescriptor WriteOwnerBeside(int dirFd, const std::string& aside, const std::string& record, mode_t mode,
                                 std::string& text)
{
    const std::string outer = aside + OwnerBesideSuffix;
    TFileDescriptor ownerFd(::openat(dirFd, outer.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!ownerFd.Valid())
        return ownerFd;
    ::fchmod(ownerFd.Get(), (mode & 0644) | 0600);
    // Where this process's locks fail, its start time tells instead.
    const bool locked = ByteLocks::LockFirstByte(ownerFd.Get(), F_WRLCK, F_OFD_SETLK) == 0;
    text = record + (locked ? "locked\n" : "");
    if (::write(ownerFd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()))
        return ownerFd;
    const int error = errno == 0 ? ENOSPC : errno;
    ownerFd.Close();
    ::unlinkat(dirFd, outer.c_str(), 0);
    errno = error;
    return ownerFd;
}

} // namespace

void PassLockFolderStep(const char* step) { SaveSteps::Pass(SaveSteps::TKind::LockFolder, step); }

TFileDescriptor OpenFolderAt(int dirFd, const std::string& name)
{
    return TFileDescriptor(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Only what a lock folder holds: its claims (each a folder with its owner
// file, or that file moved out beside it), then its owner file, moved out
// beside it so that a kill before the folder is gone leaves the proof of
// it, then the folder once that leaves it empty, then that file; the file
// there already (ownerBeside) goes with it too. Every descriptor of it is
// closed first: a file system in user space keeps an open file that is
// removed under a hidden name.
void RemoveLockFolderAt(int dirFd, const std::string& name, bool ownerBeside)
{
    const std::string outer = name + OwnerBesideSuffix;
    bool moved = false;
    {
        const SaveFiles::TFolder folder(OpenFolderAt(dirFd, name).Release(), name);
        if (!folder)
            return;
        for (const std::string& entry : SaveFiles::EntriesOf(folder)) {
            if (entry.compare(0, LockClaimPrefix.size(), LockClaimPrefix) != 0)
                continue;
            struct stat st {};
            if (::fstatat(folder.Get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                RemoveLockFolderAt(folder.Get(), entry);
            else if (S_ISREG(st.st_mode) && SaveFiles::EndsWith(entry, OwnerBesideSuffix))
                ::unlinkat(folder.Get(), entry.c_str(), 0);
        }
        moved = MoveOwnerOut(folder.Get(), dirFd, outer);
        if (moved || ::unlinkat(folder.Get(), LockOwners::LockOwnerName, 0) == 0)
            PassLockFolderStep("owner removed");
    }
    if (SaveFiles::RemoveEmptyFolder(dirFd, name) && (moved || ownerBeside))
        ::unlinkat(dirFd, outer.c_str(), 0);
}

// Makes name in the folder dirFd: aside as "<name>.new-<token>", its owner
// file (record) written beside it first and moved in, both of mode, then
// renamed to name, which succeeds for one alone.
TLockMade MakeRecordFolder(int dirFd, const std::string& name, const std::string& record, mode_t mode,
                           TLockRecordFolder& made, int& error)
{
    const std::string aside = name + ".new-" + LockOwners::NewLockToken();
    const std::string outer = aside + OwnerBesideSuffix;
    std::string text;
    errno = 0;
    TFileDescriptor ownerFd = WriteOwnerBeside(dirFd, aside, record, mode, text);
    if (!ownerFd.Valid()) {
        error = errno;
        return TLockMade::Refused;
    }
    TFileDescriptor folder;
    if (::mkdirat(dirFd, aside.c_str(), 0700) == 0)
        folder = OpenFolderAt(dirFd, aside);
    // Its maker's umask aside: whoever may write the project folder may
    // judge and remove it.
    if (folder.Valid())
        ::fchmod(folder.Get(), mode);
    if (!folder.Valid() || ::renameat(dirFd, outer.c_str(), folder.Get(), LockOwners::LockOwnerName) != 0) {
        error = errno;
        ownerFd.Close();
        folder.Close();
        SaveFiles::RemoveEmptyFolder(dirFd, aside);
        ::unlinkat(dirFd, outer.c_str(), 0);
        return TLockMade::Refused;
    }
    PassLockFolderStep("made aside");
    if (::renameat(dirFd, aside.c_str(), dirFd, name.c_str()) == 0) {
        made = TLockRecordFolder{name, std::move(folder), std::move(ownerFd), text};
        return TLockMade::HeldHere;
    }
    error = errno;
    ownerFd.Close();
    folder.Close();
    // Renamed as a release's is before it is emptied: one emptied by a
    // process killed midway is then no folder still being made.
    const std::string dropped = name + ".gone-" + LockOwners::NewLockToken();
    RemoveLockFolderAt(dirFd, ::renameat(dirFd, aside.c_str(), dirFd, dropped.c_str()) == 0 ? dropped : aside);
    if (error == EEXIST || error == ENOTEMPTY)
        return TLockMade::HeldElsewhere;
    return error == ENOTDIR ? TLockMade::InTheWay : TLockMade::Refused;
}

// The mode of a lock folder in folder: the project folder's own, so that
// whoever may write there may enter it and remove what is in it.
mode_t LockFolderMode(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return 0755;
    return (st.st_mode & 0777) | 0700;
}

// Claims the folder held open as folderFd, so that this process alone may
// move it: "claim-<n>" made in it, n+1 only once claim n's claimer is
// proven gone.
bool ClaimLockFolder(int folderFd, const std::string& record, mode_t mode, TLockRecordFolder& claim,
                     TLockBlock& block)
{
    for (int n = 1; n <= MaxLockClaims; ++n) {
        const std::string name = LockClaimPrefix + std::to_string(n);
        switch (MakeRecordFolder(folderFd, name, record, mode, claim, block.Error)) {
        case TLockMade::HeldHere:
            return true;
        case TLockMade::HeldElsewhere:
            break;
        default:
            return false;
        }
        const TFileDescriptor claimed = OpenFolderAt(folderFd, name);
        if (!claimed.Valid()) {
            block.Error = errno;
            return false;
        }
        block.Life = LockOwners::LifeOfFolder(claimed.Get(), block.Claimer);
        if (block.Life != LockOwners::TLockLife::Gone)
            return false;
    }
    block.Error = EMLINK;
    return false;
}

// Moves the claimed folder (folderFd) aside from path, once it is proven
// there, then removes it, every lock of it let go once it is aside.
// Anything else is left where it is, without the claim.
bool MoveAsideClaimed(const std::string& path, int folderFd, const char* why, TLockRecordFolder& claim,
                      TFileDescriptor& ownerFd)
{
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(SaveFiles::FolderOf(path));
    const std::string name = SaveFiles::NameOf(path);
    struct stat held {}, named {};
    const bool there = parent && ::fstat(folderFd, &held) == 0 &&
                       ::fstatat(parent.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    PassLockFolderStep("claimed");
    const std::string aside = name + why + LockOwners::NewLockToken();
    if (!there || ::renameat(parent.Get(), name.c_str(), parent.Get(), aside.c_str()) != 0) {
        claim.OwnerFd.Close();
        claim.Folder.Close();
        if (!claim.Name.empty())
            RemoveLockFolderAt(folderFd, claim.Name);
        return false;
    }
    PassLockFolderStep("aside");
    ownerFd.Close();
    claim.OwnerFd.Close();
    claim.Folder.Close();
    RemoveLockFolderAt(parent.Get(), aside);
    return true;
}

} // namespace LockRecords
