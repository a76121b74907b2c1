#include "model/save/savejournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/fileutilpaths.h"
#include "model/save/savefiles.h"
#include "model/save/saverecord.h"
#include "model/save/savesteps.h"
#include "model/save/savetexts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tempfile.h"

namespace SaveStaging {

namespace fs = std::filesystem;

void Step(const char* step) { SaveSteps::Pass(SaveSteps::TKind::Save, step); }

// Writes and syncs fd; 0, or the errno of the failure.
int WriteSynced(int fd, const std::string& contents)
{
    return WriteWholeTo(fd, contents.data(), contents.size()) && ::fsync(fd) == 0 ? 0 : errno;
}

[[noreturn]] void RaiseWriteError(const std::string& shown, int error)
{
    throw EWriteError("Stream write error in file \"" + shown + "\". " + std::strerror(error));
}

// The save's record (or its token) not made: a disk without room for it is
// said of the project file, whose save it is, since the record is no file
// the user keeps; anything else names the record, which may be what is in
// the way.
[[noreturn]] void RaiseRecordError(const std::string& record, const std::string& projectPath, int error,
                                   bool made)
{
    if (error == ENOSPC || error == EDQUOT)
        throw EWriteError("There is no room on the disk to save \"" + projectPath + "\". " + std::strerror(error));
    if (made)
        RaiseWriteError(record, error);
    SaveFiles::RaiseCannotCreate(record, error);
}

// A new file made exclusively, written and made durable; 0, or the errno of
// the failure, with made telling whether it was made. The step, when
// given, is passed once it is made and before it holds anything.
int MakeNewFile(const std::string& path, const std::string& contents, bool* made, const char* step = nullptr)
{
    *made = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    *made = true;
    if (step)
        Step(step);
    int error = WriteSynced(fd, contents);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(path.c_str());
    return error;
}

// A part of the save's record (journal, token) made as a new file.
void WriteRecordFile(const std::string& path, const std::string& contents, const std::string& record,
                     const std::string& projectPath, const char* step = nullptr)
{
    bool made = false;
    if (const int error = MakeNewFile(path, contents, &made, step); error != 0)
        RaiseRecordError(record, projectPath, error, made);
}

// The token appears at its name whole or not at all: a kill while it is
// made leaves it under the name that holds it, which proves the folder the
// save's as well.
void WriteToken(const std::string& folder, const std::string& token, const std::string& journal,
                const std::string& projectPath)
{
    const std::string making = folder + "/" + SaveFiles::TokenMakingName(token);
    WriteRecordFile(making, token, journal, projectPath, "token");
    if (::rename(making.c_str(), (folder + "/" + SaveFiles::TokenName).c_str()) != 0)
        RaiseRecordError(journal, projectPath, errno, false);
}

// The first record of a save appears whole or not at all: written into an
// unnamed file, then linked in at its name. A kill while it is written
// leaves no empty or half journal in the way of every later save. Where
// the file system has no unnamed files, it is written in place.
void WriteJournalWhole(const std::string& path, const std::string& contents, const std::string& projectPath)
{
    const std::string folder = SaveFiles::FolderOf(path).empty() ? "." : SaveFiles::FolderOf(path);
    TFileDescriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd.Valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        return WriteRecordFile(path, contents, path, projectPath);
    if (!fd.Valid())
        RaiseRecordError(path, projectPath, errno, false);
    const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
    const int writeError = WriteSynced(fd.Get(), contents);
    const bool linked =
        writeError == 0 && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    const int linkError = writeError == 0 && !linked ? errno : 0;
    fd.Close();
    if (writeError != 0)
        RaiseRecordError(path, projectPath, writeError, true);
    if (linked)
        return;
    if (linkError == ENOENT && SaveFiles::IsFolder(folder))
        return WriteRecordFile(path, contents, path, projectPath); // no /proc to link from
    RaiseRecordError(path, projectPath, linkError, false);
}

} // namespace SaveStaging

void TSaveStage::WriteNewFile(const std::string& path, const std::string& contents, const std::string& shown)
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    bool made = false;
    const int error = MakeNewFile(path, contents, &made);
    if (error != 0 && made)
        RaiseWriteError(shown, error);
    if (error != 0)
        RaiseCannotCreate(shown, error);
}

TSaveStage::TSaveStage(const std::string& projectPath, const std::vector<std::string>& targets)
    : ProjectPath(projectPath), ProjectTarget(LinkedFileTarget(projectPath)),
      JournalPath(TSaveJournal::PathFor(projectPath))
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    Step("begun");
    ReplaceLeftJournal();
    // A name taken is tried again; any other trouble with the folder (not
    // there, a file in its place) is for the journal's write to report.
    const fs::path folder = FolderPathOf(projectPath);
    do
        Folder = (folder / (StagePrefix + RandomTag())).string();
    while (Exists(Folder));
    if (FolderPathOf(ProjectTarget) != folder) {
        do
            LinkTargetTemporary = TTemporaryFile::NameFor(ProjectTarget);
        while (Exists(LinkTargetTemporary));
    }
    for (const std::string& target : targets) {
        const std::string final = target == ProjectPath ? ProjectTarget : target;
        if (target != JournalPath && FolderPathOf(final) == folder)
            Files.insert(NameOf(final));
    }
    Token = RandomTag() + RandomTag();
    WriteJournalWhole(JournalPath, RecordText(NameOf(Folder), Token, NameOf(LinkTargetTemporary), Files, nullptr),
                      ProjectPath);
    SyncFolder(FolderOf(JournalPath));
    Step("journal");
    if (::mkdir(Folder.c_str(), 0700) != 0) {
        const int error = errno;
        ::unlink(JournalPath.c_str());
        RaiseCannotCreate(ProjectPath, error);
    }
    try {
        WriteToken(Folder, Token, JournalPath, ProjectPath);
        // Held while the save runs: a recovery that finds its token locked
        // leaves the save alone, also when the project's lock file was
        // replaced under it.
        TokenFd.Reset(::open((Folder + "/" + TokenName).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (TokenFd.Valid())
            ByteLocks::LockFirstByte(TokenFd.Get(), F_WRLCK, F_OFD_SETLK);
    } catch (const Exception&) {
        RemoveFolder();
        ::unlink(JournalPath.c_str());
        throw;
    }
    Step("folder");
}

// A journal of ours that a recovery left (it names files it could not act
// on, and said so) is replaced. The folder it names, when that holds its
// token and more, holds what may be the only copy of a file (a kept one, a
// new unit's): it is handed to the user with the record in it, under a
// name beside the project that says what it is; anything else of that
// name is the user's.
void TSaveStage::ReplaceLeftJournal()
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    struct stat st {};
    if (::lstat(JournalPath.c_str(), &st) != 0)
        return;
    bool ours = false;
    TRecord left;
    if (S_ISREG(st.st_mode) && st.st_size <= MaxJournalSize) {
        const std::string text = SaveFiles::ReadPlain(AT_FDCWD, JournalPath, false);
        try {
            left = Parse(text);
            ours = true;
        } catch (const TNotARecord&) {
        } catch (const TDamaged&) {
            left = Salvage(text);
            ours = true;
        }
    }
    if (!ours)
        throw Exception("Cannot write the project: the file " + JournalPath +
                        " is in the way of the record a save keeps; move or rename it.");
    if (IsStageName(left.Stage)) {
        const TFolder project = OpenFolder(FolderOf(JournalPath));
        const TFolder stage = OpenSubfolder(project, left.Stage);
        if (IsProvenStage(left, stage) && HandOver(project, stage, left.Stage))
            return;
        if (IsProvenStage(left, stage))
            KeepWhatIsNotItsOwn(
                project, left.Stage,
                ClearStageFolder(project, stage, left.Stage, TStagedNames({left.Files.begin(), left.Files.end()}, left.Token)));
    }
    ::unlink(JournalPath.c_str());
}

bool TSaveStage::HandOver(const SaveFiles::TFolder& project, const SaveFiles::TFolder& stage,
                          const std::string& stageName)
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    const std::vector<std::string> entries = EntriesOf(stage);
    const bool holdsFiles = std::any_of(entries.begin(), entries.end(), [](const std::string& name) {
        return !IsTokenName(name) && name != CommitName;
    });
    if (!holdsFiles)
        return false;
    const std::string journal = NameOf(JournalPath);
    const std::string aside = MoveAsideAsInterrupted(project, stageName, NameOf(ProjectPath));
    if (aside.empty())
        RaiseCannotCreate(project.Show(stageName), errno);
    const TFolder kept = OpenSubfolder(project, aside);
    if (!kept || ::renameat(project.Get(), journal.c_str(), kept.Get(), journal.c_str()) != 0)
        RaiseCannotCreate(project.Show(journal), errno);
    ::fsync(project.Get());
    Note = "The interrupted save that could not be completed was not cleared: its record and its files "
           "(among them the files of the project as they were before it, as \"" + KeptPrefix +
           "<n>\") were kept in " + project.Show(aside) + ", which is no longer part of the project.";
    return true;
}

// What the folder of a save holds besides its own files is nobody's to
// remove: the folder, its own files gone, is set aside with it.
void TSaveStage::KeepWhatIsNotItsOwn(const SaveFiles::TFolder& project, const std::string& stageName,
                                     const SaveRecord::TCleared& cleared)
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    if (cleared.Left.empty())
        return;
    const std::string aside = MoveAsideAsInterrupted(project, stageName, NameOf(ProjectPath));
    if (aside.empty())
        return;
    ::fsync(project.Get());
    Note = "The folder of an interrupted save held what is not that save's (" + Listed(cleared.Left) +
           "); it was kept as " + project.Show(aside) + ", which is no longer part of the project.";
}

TSaveStage::~TSaveStage()
{
    if (Committed)
        return;
    RemoveFolder();
    ::unlink(JournalPath.c_str());
}

void TSaveStage::RemoveFolder()
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    // Closed first: a file system in user space keeps a removed file that
    // is open, and with it the folder.
    TokenFd.Close();
    RemoveStageFolder(Folder);
}

std::string TSaveStage::PathFor(const std::string& target)
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    const bool project = target == ProjectPath;
    const std::string final = project ? ProjectTarget : target;
    for (const TMove& move : Moves)
        if (move.Target == final)
            return move.Staged;
    const bool besideLinkTarget = project && !LinkTargetTemporary.empty();
    if (!besideLinkTarget && !Files.count(NameOf(final)))
        throw Exception("Cannot write the project: " + final + " is not among the files its save recorded.");
    const std::string staged = besideLinkTarget ? LinkTargetTemporary : Folder + "/" + NameOf(final);
    Moves.push_back({final, staged});
    return staged;
}

void TSaveStage::Drop(const std::string& target) { Drops.push_back(target); }

void TSaveStage::MarkWritten(const std::string& staged, const SaveFiles::TFileFingerprint& given)
{
    Written[staged] = given;
}

// The file at target, kept in the save's folder under name until the save
// is done: a hard link, else a copy. False when there is none to keep.
bool TSaveStage::Keep(const std::string& target, const std::string& name)
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    if (!IsPlainFile(target))
        return false;
    const std::string kept = Folder + "/" + name;
    if (::link(target.c_str(), kept.c_str()) == 0)
        return true;
    const int error = errno;
    // A refusal names the project's file, never the save's copy of it.
    if (error != EPERM && error != EOPNOTSUPP && error != EXDEV && error != EMLINK)
        RaiseCannotCreate(target, error);
    // A file system without hard links keeps a copy, proven the same.
    if (CopyProven(AT_FDCWD, target, AT_FDCWD, kept, SaveFiles::FingerprintOf(AT_FDCWD, target, false)))
        return true;
    if (errno != EIO)
        RaiseCannotCreate(target, errno);
    throw EFCreateError("Cannot write the project: " + target + " changed while the save kept a copy of it.");
}

void TSaveStage::KeepAs(const std::string& target, std::vector<SaveRecord::TKept>* kept)
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    const std::string name = KeptPrefix + std::to_string(kept->size());
    if (Keep(target, name))
        kept->push_back({NameOf(target), name, SaveFiles::FingerprintOf(AT_FDCWD, Folder + "/" + name, false)});
}

// A file of the save gone from its folder past the commit was moved by
// another Korvex that took this save over (judging it gone); it completed
// the save when every file is where this one would have moved it.
void TSaveStage::RaiseMoveFailed(const SaveRecord::TEntry& failed, const std::vector<SaveRecord::TEntry>& moves,
                                 int error) const
{
    if (error != ENOENT || SaveFiles::IsPlainFile(failed.Staged))
        SaveFiles::RaiseCannotCreate(failed.Target, error);
    const bool completed = std::all_of(moves.begin(), moves.end(), [](const SaveRecord::TEntry& move) {
        return SaveFiles::FingerprintOf(AT_FDCWD, move.Target, false) == move.Print;
    });
    throw EFCreateError(SaveTexts::TakenOver(ProjectPath, completed));
}

void TSaveStage::Commit()
{
    using namespace SaveStaging;
    using namespace SaveFiles;
    using namespace SaveRecord;
    Step("written");
    std::vector<TEntry> moves;
    TCommitted record;
    for (const TMove& move : Moves) {
        const auto written = Written.find(move.Staged);
        if (!IsPlainFile(move.Staged)) {
            if (written != Written.end())
                throw EFCreateError("Cannot write the project: the new " + move.Target + ", written as " +
                                    move.Staged + ", is gone from the save's folder; no file of the project was "
                                    "replaced.");
            continue; // its writer had nothing to write
        }
        // The new file takes the old one's owner, then its mode (a change
        // of owner may clear the set-id bits).
        struct stat old {};
        if (::lstat(move.Target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            const TFileDescriptor fd(::open(move.Staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.Valid()) {
                if (::fchown(fd.Get(), old.st_uid, old.st_gid) != 0) {
                    // Not ours to give away; the file stays the saver's.
                }
                ::fchmod(fd.Get(), old.st_mode & 07777);
            }
        }
        // What the file must be for a recovery to move it; a file that is
        // not what its writer gave (cut short) is never moved into place.
        const SaveFiles::TFileFingerprint print = SaveFiles::FingerprintOf(AT_FDCWD, move.Staged, false);
        if (!print.Known())
            RaiseCannotCreate(move.Target, errno);
        if (written != Written.end() && written->second.Known() && written->second != print)
            throw EFCreateError("Cannot write the project: the new " + move.Target + ", written as " + move.Staged +
                                ", holds " + std::to_string(print.Size) + " bytes that are not the " +
                                std::to_string(written->second.Size) +
                                " bytes its writer gave; no file of the project was replaced.");
        // The file it replaces stays until the save is done; the one
        // beside the link's target is known by its size and checksum.
        if (move.Staged == LinkTargetTemporary)
            record.LinkTargetPrior = SaveFiles::FingerprintOf(AT_FDCWD, move.Target, false);
        else
            KeepAs(move.Target, &record.Kept);
        moves.push_back({move.Staged, move.Target, print});
        record.Moves.push_back({NameOf(move.Staged), NameOf(move.Target), print});
    }
    // So is each file it drops: recovery removes or puts back only a file
    // it can prove.
    for (const std::string& drop : Drops) {
        KeepAs(drop, &record.Kept);
        record.Drops.push_back(NameOf(drop));
    }
    // The commit point: the journal naming every move replaces the one
    // naming the folder alone, whole.
    const std::string commit = Folder + "/" + CommitName;
    WriteRecordFile(commit, RecordText(NameOf(Folder), Token, NameOf(LinkTargetTemporary), Files, &record),
                    JournalPath, ProjectPath);
    if (::rename(commit.c_str(), JournalPath.c_str()) != 0)
        RaiseCannotCreate(JournalPath, errno);
    SyncFolder(FolderOf(JournalPath));
    Committed = true;
    Step("committed");
    // Every file written is moved now: one that is gone fails the save.
    for (const TEntry& move : moves) {
        if (::rename(move.Staged.c_str(), move.Target.c_str()) != 0)
            RaiseMoveFailed(move, moves, errno);
        Step("moved");
    }
    for (const std::string& drop : Drops) {
        if (IsPlainFile(drop))
            ::unlink(drop.c_str());
        Step("dropped");
    }
    std::set<std::string> folders = {FolderOf(JournalPath)};
    for (const TEntry& move : moves)
        folders.insert(FolderOf(move.Target));
    for (const std::string& folder : folders)
        SyncFolder(folder);
    RemoveFolder();
    Step("cleared");
    ::unlink(JournalPath.c_str());
    SyncFolder(FolderOf(JournalPath));
    Step("done");
}

void SetSaveStepHook(std::function<void(const char* step)> hook)
{
    SaveSteps::SetHook(SaveSteps::TKind::Save, std::move(hook));
}
