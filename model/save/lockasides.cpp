#include "model/save/lockasides.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/save/lockowner.h"
#include "model/save/lockrecords.h"
#include "model/save/savefiles.h"

namespace LockAsides {

namespace {

// Who moves the folder aside in dirFd: the maker of one made aside, else
// its last claimer (its holder where none claimed it: an earlier form's).
LockOwners::TLockLife LifeOfMover(int dirFd, bool made, TLockOwner& mover)
{
    if (!made) {
        for (int n = LockRecords::MaxLockClaims; n >= 1; --n) {
            const TFileDescriptor claim =
                LockRecords::OpenFolderAt(dirFd, LockRecords::LockClaimPrefix + std::to_string(n));
            if (!claim.Valid())
                continue;
            const LockOwners::TLockLife life = LockOwners::LifeOfFolder(claim.Get(), mover);
            // A claim's owner file goes only as its folder aside is removed:
            // what is left of it is anyone's to remove.
            return mover.Error == ENOENT ? LockOwners::TLockLife::Gone : life;
        }
    }
    return LockOwners::LifeOfFolder(dirFd, mover);
}

} // namespace

// Folders made aside beside path by a process that is gone, proven the
// lock's own by an owner file this protocol wrote: ".new-" (made, never
// renamed into place), an open's mark (".open-", judged the same way),
// ".stale-" and ".gone-" (moved aside, never removed); one killed while it
// was made or removed by the owner file beside it. Anything else at such a
// name is someone else's and stays.
void RemoveAsidesOfTheGone(const std::string& path)
{
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(SaveFiles::FolderOf(path));
    const std::string base = SaveFiles::NameOf(path);
    const auto startsWith = [](const std::string& name, const std::string& start) {
        return name.compare(0, start.size(), start) == 0;
    };
    for (const std::string& name : SaveFiles::EntriesOf(parent)) {
        const bool made = startsWith(name, base + ".new-") || startsWith(name, base + LockRecords::OpenMarkInfix);
        if (!made && !startsWith(name, base + ".stale-") && !startsWith(name, base + ".gone-"))
            continue;
        if (SaveFiles::EndsWith(name, LockRecords::OwnerBesideSuffix)) {
            // Its folder removed, or never made, before it was.
            const std::string folderName = name.substr(0, name.size() - LockRecords::OwnerBesideSuffix.size());
            struct stat st {};
            if (::fstatat(parent.Get(), folderName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
                LockOwners::IsRecordOfTheGone(parent.Get(), name))
                ::unlinkat(parent.Get(), name.c_str(), 0);
            continue;
        }
        TFileDescriptor folder = LockRecords::OpenFolderAt(parent.Get(), name);
        if (!folder.Valid())
            continue;
        const TLockOwner own = LockOwners::ReadOwnerAt(folder.Get());
        TLockOwner mover;
        const bool gone = own.Named() && LifeOfMover(folder.Get(), made, mover) == LockOwners::TLockLife::Gone;
        const bool goneBeside = !own.Named() && own.Error == ENOENT &&
            LockOwners::IsRecordOfTheGone(parent.Get(), name + LockRecords::OwnerBesideSuffix);
        folder.Close();
        if (gone || goneBeside)
            LockRecords::RemoveLockFolderAt(parent.Get(), name, goneBeside);
    }
}


} // namespace LockAsides
