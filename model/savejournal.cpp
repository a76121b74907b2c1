#include "model/savejournal.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/tempfile.h"

const char* const SSaveCompleted =
    "The last save of this project was interrupted after all its files were written; the save has been completed.";
const char* const SSaveJournalIgnored =
    "A record of an interrupted save was found beside this project, but it names files outside the project folder or "
    "reached through a link; it was ignored and no file was moved.";
const char* const SSaveUndone =
    "The last save of this project was interrupted before it was complete; the project is loaded as it was before "
    "that save.";

namespace {

namespace fs = std::filesystem;

// Journals of earlier saves name pairs of temporary and final names beside
// each other; they are still completed.
const std::string JournalMark("KorvexSaveJournal");
const std::string EarlierMagic("KorvexSaveJournal1\n");
const std::string Magic("KorvexSaveJournal2\n");
constexpr std::int64_t MaxJournalSize = std::int64_t{4} << 20;
const std::string StagePrefix(".korvex-save-");
const char* const CommitName = ".commit";

struct TEntry {
    std::string Staged;
    std::string Target;
};

// The renames made durable, so that a power cut after the journal is gone
// cannot bring the old files back.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string FolderOf(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

fs::path FolderPathOf(const std::string& path)
{
    return fs::path(path).parent_path().lexically_normal();
}

std::string NameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

// A regular file, not a link to one.
bool IsPlainFile(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsMissing(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string RandomTag()
{
    static std::mt19937_64 random{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

bool IsStageName(const std::string& name)
{
    if (name.size() != StagePrefix.size() + 16 || name.compare(0, StagePrefix.size(), StagePrefix) != 0)
        return false;
    for (std::size_t i = StagePrefix.size(); i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

[[noreturn]] void RaiseCannotCreate(const std::string& shown, int error)
{
    throw EFCreateError("Cannot create file \"" + shown + "\". " + std::strerror(error));
}

// The plain files directly in a save's folder, removed, then the folder
// when that leaves it empty; never through a link. The names removed.
std::vector<std::string> RemoveStageFolder(const std::string& folder)
{
    std::vector<std::string> removed;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return removed;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return removed;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        names.emplace_back(e->d_name);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            removed.push_back((fs::path(folder) / name).string());
    }
    ::closedir(d);
    ::rmdir(folder.c_str());
    return removed;
}

// ------------------------------------------------------------ the record

struct TRecord {
    int Version = 0;
    bool Whole = false; // ends with its end mark
    std::string Stage;
    std::string Outside;
    bool Committed = false;
    std::vector<TEntry> Moves;
    std::vector<std::string> Drops;
};

std::vector<std::string> Fields(const std::string& text, std::size_t start, bool* whole)
{
    std::vector<std::string> fields;
    *whole = true;
    while (start < text.size()) {
        const std::size_t end = text.find('\0', start);
        if (end == std::string::npos) {
            *whole = false;
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

TRecord ParseEarlier(const std::string& text)
{
    bool whole = false;
    const std::vector<std::string> fields = Fields(text, EarlierMagic.size(), &whole);
    if (!whole || fields.size() % 2 != 0)
        throw Exception("the journal ends early");
    TRecord record;
    record.Version = 1;
    record.Whole = true;
    record.Committed = true;
    for (std::size_t i = 0; i < fields.size(); i += 2)
        record.Moves.push_back({fields[i], fields[i + 1]});
    return record;
}

TRecord Parse(const std::string& text)
{
    if (text.compare(0, EarlierMagic.size(), EarlierMagic) == 0)
        return ParseEarlier(text);
    if (text.compare(0, Magic.size(), Magic) != 0)
        throw Exception("not a save journal");
    TRecord record;
    record.Version = 2;
    bool whole = false;
    const std::vector<std::string> fields = Fields(text, Magic.size(), &whole);
    std::size_t i = 0;
    const auto next = [&]() -> const std::string* { return i < fields.size() ? &fields[i++] : nullptr; };
    while (const std::string* word = next()) {
        if (*word == "end") {
            record.Whole = whole && i == fields.size();
            if (!record.Whole)
                throw Exception("the journal goes on after its end");
            return record;
        }
        const std::string* a = next();
        if (!a)
            break;
        if (*word == "stage") {
            record.Stage = *a;
        } else if (*word == "outside") {
            record.Outside = *a;
        } else if (*word == "commit") {
            record.Committed = true;
            --i; // a mark without a value
        } else if (*word == "drop") {
            record.Drops.push_back(*a);
        } else if (*word == "move") {
            const std::string* b = next();
            if (!b)
                break;
            record.Moves.push_back({*a, *b});
        } else {
            throw Exception("an unknown entry");
        }
    }
    return record; // cut short while being written: not whole
}

TRecord ReadRecord(const std::string& journalPath)
{
    TMemoryStream data;
    data.LoadFromFile(journalPath, {MaxJournalSize, JournalMark});
    const auto& bytes = data.Bytes();
    return Parse(std::string(bytes.begin(), bytes.end()));
}

std::string Field(const std::string& text) { return text + '\0'; }

std::string RecordText(const std::string& stage, const std::string& outside, const std::vector<TEntry>* moves,
                       const std::vector<std::string>* drops)
{
    std::string text = Magic + Field("stage") + Field(stage);
    if (!outside.empty())
        text += Field("outside") + Field(outside);
    if (moves) {
        text += Field("commit");
        for (const TEntry& move : *moves)
            text += Field("move") + Field(move.Staged) + Field(move.Target);
        for (const std::string& drop : *drops)
            text += Field("drop") + Field(drop);
    }
    return text + Field("end");
}

// ------------------------------------------------------------ recovery

// The files a save of this project writes: its project file (or the file
// its link names in the same folder) and the files of its units and title.
bool IsSavedName(const std::string& name, const std::string& projectPath)
{
    if (name == NameOf(projectPath))
        return true;
    const std::string linked = LinkedFileTarget(projectPath);
    if (FolderPathOf(linked) == FolderPathOf(projectPath) && name == NameOf(linked))
        return true;
    for (const char* extension : {".kxc", ".kxm", ".ilc", ".java", ".res"})
        if (EndsWith(name, extension))
            return true;
    return false;
}

bool IsTargetInFolder(const std::string& target, const std::string& projectPath)
{
    return FolderPathOf(target) == FolderPathOf(projectPath) && IsSavedName(NameOf(target), projectPath) &&
           (IsPlainFile(target) || IsMissing(target));
}

// An earlier save's entry: a temporary file in the save's naming onto the
// project file or a unit file beside it.
bool IsEarlierMove(const TEntry& entry, const std::string& projectPath)
{
    const fs::path folder = FolderPathOf(projectPath);
    if (FolderPathOf(entry.Target) != folder || FolderPathOf(entry.Staged) != folder)
        return false;
    const std::string targetName = NameOf(entry.Target);
    if (targetName != NameOf(projectPath) && !EndsWith(targetName, ".kxc"))
        return false;
    if (!TTemporaryFile::IsMadeFor(NameOf(entry.Staged), targetName))
        return false;
    const bool stagedFits = IsPlainFile(entry.Staged) || IsMissing(entry.Staged);
    return stagedFits && (IsPlainFile(entry.Target) || IsMissing(entry.Target));
}

// A move out of the save's own folder onto a file of the project's in its
// folder.
bool IsStagedMove(const TEntry& entry, const std::string& stageFolder, const std::string& projectPath)
{
    if (fs::path(entry.Staged).lexically_normal() != fs::path(stageFolder) / NameOf(entry.Staged))
        return false;
    if (!IsPlainFile(entry.Staged) && !IsMissing(entry.Staged))
        return false;
    return IsTargetInFolder(entry.Target, projectPath);
}

// The project file's move when it is a link into another folder: from the
// save's temporary file beside the link's target onto that target.
bool IsLinkedProjectMove(const TEntry& entry, const std::string& outside, const std::string& projectPath)
{
    const std::string target = LinkedFileTarget(projectPath);
    if (outside.empty() || entry.Staged != outside || entry.Target != target)
        return false;
    if (FolderPathOf(outside) != FolderPathOf(target) || !TTemporaryFile::IsMadeFor(NameOf(outside), NameOf(target)))
        return false;
    return (IsPlainFile(outside) || IsMissing(outside)) && (IsPlainFile(target) || IsMissing(target));
}

bool IsOurs(const TRecord& record, const std::string& projectPath, const std::string& stageFolder)
{
    if (record.Version == 1) {
        for (const TEntry& move : record.Moves)
            if (!IsEarlierMove(move, projectPath))
                return false;
        return true;
    }
    if (!IsStageName(record.Stage) || !(IsFolder(stageFolder) || IsMissing(stageFolder)))
        return false;
    for (const TEntry& move : record.Moves)
        if (!IsStagedMove(move, stageFolder, projectPath) && !IsLinkedProjectMove(move, record.Outside, projectPath))
            return false;
    for (const std::string& drop : record.Drops)
        if (!IsTargetInFolder(drop, projectPath))
            return false;
    return true;
}

// Renames every staged file still there into place; a rename that fails
// raises EFCreateError naming the file.
void MoveIntoPlace(const std::vector<TEntry>& moves)
{
    for (const TEntry& move : moves) {
        if (!IsPlainFile(move.Staged))
            continue; // moved already, by the save that was cut short
        if (::rename(move.Staged.c_str(), move.Target.c_str()) != 0)
            RaiseCannotCreate(move.Target, errno);
    }
}

std::string Listed(const std::vector<std::string>& files)
{
    std::string text;
    for (const std::string& file : files)
        text += (text.empty() ? "" : ", ") + file;
    return text;
}

std::string WithRemoved(std::string note, const std::vector<std::string>& removed)
{
    if (!removed.empty())
        note += " The files that save had made were removed: " + Listed(removed) + ".";
    return note;
}

std::string Undo(const TRecord& record, const std::string& journalPath, const std::string& stageFolder)
{
    const std::vector<std::string> removed = RemoveStageFolder(stageFolder);
    std::string note = WithRemoved(SSaveUndone, removed);
    if (IsFolder(stageFolder))
        note += " Its folder " + stageFolder + " holds other files and was left as it is.";
    if (!record.Outside.empty() && !IsMissing(record.Outside))
        note += " Its copy of the project file, " + record.Outside +
                ", is beside the file the project file links to and was left as it is.";
    ::unlink(journalPath.c_str());
    SyncFolder(FolderOf(journalPath));
    return note;
}

std::string Complete(const TRecord& record, const std::string& journalPath, const std::string& stageFolder)
{
    MoveIntoPlace(record.Moves);
    for (const std::string& drop : record.Drops)
        if (IsPlainFile(drop))
            ::unlink(drop.c_str());
    SyncFolder(FolderOf(journalPath));
    const std::vector<std::string> removed =
        record.Version == 2 ? RemoveStageFolder(stageFolder) : std::vector<std::string>();
    ::unlink(journalPath.c_str());
    SyncFolder(FolderOf(journalPath));
    return WithRemoved(SSaveCompleted, removed);
}

} // namespace

// ------------------------------------------------------------ the stage

namespace {

// Writes and syncs fd; 0, or the errno of the failure.
int WriteSynced(int fd, const std::string& contents)
{
    return WriteWholeTo(fd, contents.data(), contents.size()) && ::fsync(fd) == 0 ? 0 : errno;
}

[[noreturn]] void RaiseWriteError(const std::string& shown, int error)
{
    throw EWriteError("Stream write error in file \"" + shown + "\". " + std::strerror(error));
}

// The first record of a save appears whole or not at all: written into an
// unnamed file, then linked in at its name. A kill while it is written
// leaves no empty or half journal in the way of every later save. Where
// the file system has no unnamed files, it is written in place.
void WriteJournalWhole(const std::string& path, const std::string& contents)
{
    const std::string folder = FolderOf(path).empty() ? "." : FolderOf(path);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        return TSaveStage::WriteNewFile(path, contents, path);
    if (fd < 0)
        RaiseCannotCreate(path, errno);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int writeError = WriteSynced(fd, contents);
    const bool linked =
        writeError == 0 && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    const int linkError = writeError == 0 && !linked ? errno : 0;
    ::close(fd);
    if (writeError != 0)
        RaiseWriteError(path, writeError);
    if (linked)
        return;
    if (linkError == ENOENT && IsFolder(folder))
        return TSaveStage::WriteNewFile(path, contents, path); // no /proc to link from
    RaiseCannotCreate(path, linkError);
}

} // namespace

void TSaveStage::WriteNewFile(const std::string& path, const std::string& contents, const std::string& shown)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        RaiseCannotCreate(shown, errno);
    int error = WriteSynced(fd, contents);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        RaiseWriteError(shown, error);
    }
}

TSaveStage::TSaveStage(const std::string& projectPath)
    : ProjectPath(projectPath), ProjectTarget(LinkedFileTarget(projectPath)),
      JournalPath(TSaveJournal::PathFor(projectPath))
{
    // A journal of ours that a load left (it named files it could not
    // move) is replaced; anything else of that name is the user's.
    struct stat st {};
    if (::lstat(JournalPath.c_str(), &st) == 0) {
        bool ours = false;
        TRecord left;
        try {
            if (S_ISREG(st.st_mode)) {
                left = ReadRecord(JournalPath);
                ours = true;
            }
        } catch (const Exception&) {
        }
        if (!ours)
            throw Exception("Cannot write the project: the file " + JournalPath +
                            " is in the way of the record a save keeps; move or rename it.");
        // What this save writes replaces what that one left; a record the
        // load ignored names nothing to remove.
        const std::string leftFolder = (FolderPathOf(projectPath) / left.Stage).string();
        if (left.Version == 2 && IsOurs(left, projectPath, leftFolder))
            RemoveStageFolder(leftFolder);
        ::unlink(JournalPath.c_str());
    }
    // A name taken is tried again; any other trouble with the folder (not
    // there, a file in its place) is for the journal's write to report.
    const fs::path folder = FolderPathOf(projectPath);
    do
        Folder = (folder / (StagePrefix + RandomTag())).string();
    while (Exists(Folder));
    if (FolderPathOf(ProjectTarget) != folder) {
        do
            Outside = TTemporaryFile::NameFor(ProjectTarget);
        while (Exists(Outside));
    }
    WriteJournalWhole(JournalPath, RecordText(NameOf(Folder), Outside, nullptr, nullptr));
    SyncFolder(FolderOf(JournalPath));
    if (::mkdir(Folder.c_str(), 0700) != 0) {
        const int error = errno;
        ::unlink(JournalPath.c_str());
        RaiseCannotCreate(Folder, error);
    }
}

TSaveStage::~TSaveStage()
{
    if (Committed)
        return;
    RemoveFolder();
    ::unlink(JournalPath.c_str());
}

void TSaveStage::RemoveFolder() { RemoveStageFolder(Folder); }

std::string TSaveStage::PathFor(const std::string& target)
{
    const bool project = target == ProjectPath;
    const std::string final = project ? ProjectTarget : target;
    for (const TMove& move : Moves)
        if (move.Target == final)
            return move.Staged;
    const std::string staged = project && !Outside.empty() ? Outside : Folder + "/" + NameOf(final);
    Moves.push_back({final, staged});
    return staged;
}

void TSaveStage::Drop(const std::string& target) { Drops.push_back(target); }

void TSaveStage::Commit()
{
    std::vector<TEntry> moves;
    for (const TMove& move : Moves) {
        if (!IsPlainFile(move.Staged))
            continue; // its writer had nothing to write
        // The new file takes the old one's owner, then its mode (a change
        // of owner may clear the set-id bits).
        struct stat old {};
        if (::lstat(move.Target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            const int fd = ::open(move.Staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
                    // Not ours to give away; the file stays the saver's.
                }
                ::fchmod(fd, old.st_mode & 07777);
                ::close(fd);
            }
        }
        moves.push_back({move.Staged, move.Target});
    }
    // The commit point: the journal naming every move replaces the one
    // naming the folder alone, whole.
    const std::string commit = Folder + "/" + CommitName;
    WriteNewFile(commit, RecordText(NameOf(Folder), Outside, &moves, &Drops), JournalPath);
    if (::rename(commit.c_str(), JournalPath.c_str()) != 0)
        RaiseCannotCreate(JournalPath, errno);
    SyncFolder(FolderOf(JournalPath));
    Committed = true;
    MoveIntoPlace(moves);
    for (const std::string& drop : Drops)
        if (IsPlainFile(drop))
            ::unlink(drop.c_str());
    std::set<std::string> folders = {FolderOf(JournalPath)};
    for (const TEntry& move : moves)
        folders.insert(FolderOf(move.Target));
    for (const std::string& folder : folders)
        SyncFolder(folder);
    RemoveFolder();
    ::unlink(JournalPath.c_str());
    SyncFolder(FolderOf(JournalPath));
}

// ------------------------------------------------------------ recovery

std::string TSaveJournal::Recover(const std::string& projectPath, bool* journalFound)
{
    const std::string journalPath = PathFor(projectPath);
    struct stat st {};
    const bool found = ::lstat(journalPath.c_str(), &st) == 0;
    if (journalFound)
        *journalFound = found;
    if (!found)
        return {};
    if (!S_ISREG(st.st_mode))
        return SSaveJournalIgnored;
    TRecord record;
    try {
        record = ReadRecord(journalPath);
    } catch (const Exception&) {
        return SSaveJournalIgnored;
    }
    if (!record.Whole) {
        // Cut short while the save wrote it, before it made anything.
        ::unlink(journalPath.c_str());
        return SSaveUndone;
    }
    const std::string stageFolder = (FolderPathOf(projectPath) / record.Stage).string();
    if (!IsOurs(record, projectPath, stageFolder))
        return SSaveJournalIgnored;
    if (!record.Committed)
        return Undo(record, journalPath, stageFolder);
    return Complete(record, journalPath, stageFolder);
}
