#include "model/save/openmark.h"

#include <unistd.h>

#include "foundation/ststrl.h"
#include "model/save/lockrecords.h"
#include "model/save/savefiles.h"
#include "model/save/savetexts.h"

namespace {

// The longest an open waits and reads, for which a save gives way to its
// mark.
constexpr std::time_t OpenMarkBound = 60;

} // namespace

TOpenMark::TOpenMark(const std::string& lockFolder, const std::string& projectPath)
    : Folder(SaveFiles::FolderOf(lockFolder))
{
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(Folder);
    if (!parent)
        return;
    TLockOwner me = LockOwners::OwnerOf(::getpid());
    me.Work = "opening " + projectPath;
    me.Project = LockOwners::ProjectIdOf(projectPath);
    const std::string name = SaveFiles::NameOf(lockFolder) + LockRecords::OpenMarkInfix + LockOwners::NewLockToken();
    LockRecords::TLockRecordFolder made;
    int error = 0;
    if (LockRecords::MakeRecordFolder(parent.Get(), name, LockOwners::RecordOf(me), LockRecords::LockFolderMode(Folder),
            made, error) != LockRecords::TLockMade::HeldHere)
        return;
    Name = name;
    FolderFd = std::move(made.Folder);
    OwnerFd = std::move(made.OwnerFd);
}

TOpenMark::~TOpenMark()
{
    if (Name.empty())
        return;
    FolderFd.Close();
    OwnerFd.Close();
    if (const SaveFiles::TFolder parent = SaveFiles::OpenFolder(Folder))
        LockRecords::RemoveLockFolderAt(parent.Get(), Name);
}

std::optional<TOpenMark::TSeen> TOpenMark::MarkOf(const std::string& lockFolder, const std::string& projectPath)
{
    const std::string folder = SaveFiles::FolderOf(lockFolder);
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(folder);
    const std::string start = SaveFiles::NameOf(lockFolder) + LockRecords::OpenMarkInfix;
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : SaveFiles::EntriesOf(parent)) {
        if (name.compare(0, start.size(), start) != 0)
            continue;
        const TFileDescriptor mark = LockRecords::OpenFolderAt(parent.Get(), name);
        TLockOwner maker;
        if (!mark.Valid() || LockOwners::LifeOfFolder(mark.Get(), maker) != LockOwners::TLockLife::Alive ||
            !maker.Does("opening", projectPath))
            continue;
        // Its time by this computer's clock: a "since" ahead of it proves
        // nothing, and no open takes longer than the bound.
        if (maker.Since <= now && now - maker.Since < OpenMarkBound)
            return TSeen{AddBackSlashL(folder.empty() ? "." : folder) + name, maker};
    }
    return std::nullopt;
}

std::string TOpenMark::GaveWayText(const std::string& projectPath, const TSeen& seen)
{
    return SaveTexts::OpenMarkGaveWay(projectPath, seen.Path, seen.Maker, seen.Maker.Since + OpenMarkBound);
}
