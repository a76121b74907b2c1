#include "model/savejournal.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "foundation/fileutilpaths.h"
#include "foundation/ststrl.h"
#include "model/folderprojects.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/tempfile.h"

const char* const SProjectBusy = "another Korvex is saving this project";
const char* const SSaveCompleted =
    "The last save of this project was interrupted after all its files were written; the save has been completed.";
const char* const SSaveJournalIgnored =
    "A record of an interrupted save was found beside this project, but it was ignored and no file was moved or "
    "removed:";
const char* const SSaveJournalForeign = "A file that is no record of a save has the name of one beside this project:";
const char* const SSaveJournalCutShort =
    "The last save of this project was interrupted after all its files were written, but its record is cut short:";
const char* const SSaveNotCompleted =
    "The last save of this project was interrupted after all its files were written, but it could not be "
    "completed with the files it left:";
const char* const SSaveUndone =
    "The last save of this project was interrupted before it was complete; the project is loaded as it was before "
    "that save.";

namespace {

namespace fs = std::filesystem;

// Journals of earlier saves: pairs of temporary and final paths beside each
// other (1); paths into the save's own folder (2); bare names without the
// size and checksum of each new file nor the folder's token (3); without
// the replaced files kept in the save's folder (4). All are still
// completed, with new files that load.
const std::string JournalMark("KorvexSaveJournal");
const std::string EarlierMagic("KorvexSaveJournal1\n");
const std::string PathMagic("KorvexSaveJournal2\n");
const std::string BareMagic("KorvexSaveJournal3\n");
const std::string SizedMagic("KorvexSaveJournal4\n");
const std::string Magic("KorvexSaveJournal5\n");
constexpr std::int64_t MaxJournalSize = std::int64_t{4} << 20;
constexpr std::int64_t MaxProjectFileSize = std::int64_t{16} << 20;
const std::string StagePrefix(".korvex-save-");
const char* const CommitName = ".commit";
// Holds the token the save's journal names: a folder without it is not
// that save's, whatever its name.
const char* const TokenName = ".token";
// A file the save replaces is kept in its folder as ".kept-<n>" until the
// save is done, so that a save that cannot go forward can go back.
const std::string KeptPrefix(".kept-");
constexpr std::size_t ShownNameLimit = 160;

int PlainByteLock(int fd, int command, struct flock* range) { return ::fcntl(fd, command, range); }

TByteLockCall& ByteLockCall()
{
    static TByteLockCall call = PlainByteLock;
    return call;
}

std::atomic<long long> PatienceMs{3000};

std::function<void(const char*)>& StepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void Step(const char* step)
{
    if (StepHook())
        StepHook()(step);
}

// The renames made durable, so that a power cut after the journal is gone
// cannot bring the old files back.
void SyncFolder(const std::string& folder)
{
    const TFileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid())
        ::fsync(fd.Get());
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
    // Seeded again in a forked process, or parent and child would make the
    // same names and tokens.
    static std::mt19937_64 random;
    static pid_t seededFor = 0;
    if (seededFor != ::getpid()) {
        std::random_device device;
        random.seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
        seededFor = ::getpid();
    }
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

// A name of an entry of one folder, leading nowhere else.
bool IsBareName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

[[noreturn]] void RaiseCannotCreate(const std::string& shown, int error)
{
    throw EFCreateError("Cannot create file \"" + shown + "\". " + std::strerror(error));
}

// A name as a message shows it: a record may hold names of any length.
std::string Cut(const std::string& name)
{
    if (name.size() <= ShownNameLimit)
        return name;
    return name.substr(0, ShownNameLimit) + "... (" + std::to_string(name.size()) + " characters)";
}

// A note names so many files at most, then says how many more there are:
// a save may have thousands.
constexpr std::size_t ListedNameLimit = 20;

std::string Listed(const std::vector<std::string>& files)
{
    std::string text;
    for (std::size_t i = 0; i < files.size() && i < ListedNameLimit; ++i)
        text += (text.empty() ? "" : ", ") + Cut(files[i]);
    if (files.size() > ListedNameLimit)
        text += " and " + std::to_string(files.size() - ListedNameLimit) + " more";
    return text;
}

// A size as a record writes it; -1 for anything else.
std::int64_t ParsedSize(const std::string& text)
{
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(text);
}

// ------------------------------------------------------------ folders held open

// A folder held open; its entries are reached by bare names from it, so no
// link and no ".." on the way leads anywhere else.
class TFolder {
public:
    TFolder() = default;
    TFolder(int fd, std::string shown) : Fd(fd), Shown(std::move(shown)) {}
    explicit operator bool() const { return Fd.Valid(); }
    int Get() const { return Fd.Get(); }
    // The entry's path as the user knows it.
    std::string Show(const std::string& name) const { return Cut((fs::path(Shown) / name).string()); }
    std::string Path() const { return Cut(Shown); }

private:
    TFileDescriptor Fd;
    std::string Shown;
};

TFolder OpenFolder(const std::string& path)
{
    const fs::path shown = fs::path(path).lexically_normal();
    return TFolder(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), shown.string());
}

TFolder OpenSubfolder(const TFolder& folder, const std::string& name)
{
    if (!folder)
        return {};
    return TFolder(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                   folder.Show(name));
}

enum class TKind { Missing, Plain, Other };

TKind KindAt(const TFolder& folder, const std::string& name)
{
    if (!folder)
        return TKind::Missing;
    struct stat st {};
    if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TKind::Missing : TKind::Other;
    return S_ISREG(st.st_mode) ? TKind::Plain : TKind::Other;
}

// Whether path is folder itself, with every link on the way followed as the
// system follows it.
bool IsSameFolder(const std::string& path, const TFolder& folder)
{
    struct stat a {}, b {};
    return folder && ::stat(path.empty() ? "." : path.c_str(), &a) == 0 && ::fstat(folder.Get(), &b) == 0 &&
           S_ISDIR(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::vector<std::string> EntriesOf(const TFolder& folder)
{
    std::vector<std::string> names;
    if (folder)
        FileUtil::ListDirectoryAt(folder.Get(), names);
    return names;
}

// The plain files directly in a save's folder, removed, then the folder
// when that leaves it empty; never through a link. The names removed.
std::vector<std::string> RemoveStageFolder(const std::string& folder)
{
    std::vector<std::string> removed;
    const TFolder stage(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), folder);
    for (const std::string& name : EntriesOf(stage))
        if (KindAt(stage, name) == TKind::Plain && ::unlinkat(stage.Get(), name.c_str(), 0) == 0)
            removed.push_back(stage.Show(name));
    ::rmdir(folder.c_str());
    return removed;
}

// ------------------------------------------------------------ the record

struct TEntry {
    std::string Staged;
    std::string Target;
    TFileFingerprint Print;
};

// The file a move replaces, kept in the save's folder under Name.
struct TKept {
    std::string Target;
    std::string Name;
    TFileFingerprint Print;
};

bool IsKeptName(const std::string& name)
{
    return name.size() > KeptPrefix.size() && name.size() <= KeptPrefix.size() + 9 &&
           name.compare(0, KeptPrefix.size(), KeptPrefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(KeptPrefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A journal's entries as written: bare names (3), or paths (1 and 2).
struct TRecord {
    int Version = 0;
    bool Whole = false; // ends with its end mark
    std::string Stage;
    std::string Token;
    std::string Outside;
    bool Committed = false;
    std::vector<std::string> Files;
    std::vector<TEntry> Moves;
    std::vector<TKept> Kept;
    std::vector<std::string> Drops;
};

// Not one of our records at all, or one we cannot read.
struct TNotARecord {
    std::string Why;
};
struct TDamaged {
    std::string Why;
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
        throw TDamaged{"it ends in the middle of an entry"};
    TRecord record;
    record.Version = 1;
    record.Whole = true;
    record.Committed = true;
    for (std::size_t i = 0; i < fields.size(); i += 2)
        record.Moves.push_back({fields[i], fields[i + 1], {}});
    return record;
}

TRecord Parse(const std::string& text)
{
    if (text.compare(0, EarlierMagic.size(), EarlierMagic) == 0)
        return ParseEarlier(text);
    TRecord record;
    if (text.compare(0, Magic.size(), Magic) == 0)
        record.Version = 5;
    else if (text.compare(0, SizedMagic.size(), SizedMagic) == 0)
        record.Version = 4;
    else if (text.compare(0, BareMagic.size(), BareMagic) == 0)
        record.Version = 3;
    else if (text.compare(0, PathMagic.size(), PathMagic) == 0)
        record.Version = 2;
    else if (text.compare(0, JournalMark.size(), JournalMark) == 0)
        throw TDamaged{"it is of a kind this version does not know"};
    else
        throw TNotARecord{"it is not a record of a save"};
    bool whole = false;
    const std::vector<std::string> fields = Fields(text, Magic.size(), &whole);
    std::size_t i = 0;
    const auto next = [&]() -> const std::string* { return i < fields.size() ? &fields[i++] : nullptr; };
    const auto print = [&](const std::string* size, const std::string* sum) {
        const TFileFingerprint read{ParsedSize(*size), *sum};
        if (!read.Known())
            throw TDamaged{"it holds a size \"" + Cut(*size) + "\" no save writes"};
        return read;
    };
    while (const std::string* word = next()) {
        if (*word == "end") {
            if (!whole || i != fields.size())
                throw TDamaged{"it goes on after its end"};
            record.Whole = true;
            return record;
        }
        if (*word == "commit") {
            record.Committed = true;
            continue;
        }
        const std::string* a = next();
        if (!a)
            break;
        if (*word == "stage") {
            record.Stage = *a;
        } else if (*word == "outside") {
            record.Outside = *a;
        } else if (*word == "token" && record.Version >= 4) {
            record.Token = *a;
        } else if (*word == "file" && record.Version >= 3) {
            record.Files.push_back(*a);
        } else if (*word == "drop") {
            record.Drops.push_back(*a);
        } else if (*word == "move") {
            const std::string* b = next();
            if (!b)
                break;
            TEntry entry{*a, *b, {}};
            if (record.Version >= 4) {
                const std::string* size = next();
                const std::string* sum = next();
                if (!sum)
                    break;
                entry.Print = print(size, sum);
            }
            record.Moves.push_back(entry);
        } else if (*word == "kept" && record.Version >= 5) {
            const std::string* b = next();
            const std::string* size = b ? next() : nullptr;
            const std::string* sum = size ? next() : nullptr;
            if (!sum)
                break;
            record.Kept.push_back({*a, *b, print(size, sum)});
        } else {
            throw TDamaged{"it holds an entry \"" + Cut(*word) + "\" no save writes"};
        }
    }
    return record; // cut short: not whole
}

std::string Field(const std::string& text) { return text + '\0'; }

std::string RecordText(const std::string& stage, const std::string& token, const std::string& outside,
                       const std::set<std::string>& files, const std::vector<TEntry>* moves,
                       const std::vector<TKept>* kept, const std::vector<std::string>* drops)
{
    std::string text = Magic + Field("stage") + Field(stage) + Field("token") + Field(token);
    if (!outside.empty())
        text += Field("outside") + Field(outside);
    for (const std::string& file : files)
        text += Field("file") + Field(file);
    if (moves) {
        text += Field("commit");
        for (const TEntry& move : *moves)
            text += Field("move") + Field(move.Staged) + Field(move.Target) +
                    Field(std::to_string(move.Print.Size)) + Field(move.Print.Sum);
        for (const TKept& old : *kept)
            text += Field("kept") + Field(old.Target) + Field(old.Name) + Field(std::to_string(old.Print.Size)) +
                    Field(old.Print.Sum);
        for (const std::string& drop : *drops)
            text += Field("drop") + Field(drop);
    }
    return text + Field("end");
}

// ------------------------------------------------------------ recovery

// Where a journal acts: the project folder, its save's folder, and the
// folder of the file the project file's link names when that is elsewhere;
// each held open, entered by bare names only.
struct TPlaces {
    TFolder Project;
    TFolder Stage;
    TFolder Linked;
    std::string ProjectName; // the project file's in its folder; empty when its link leads elsewhere
    std::string LinkedName; // the file the link names, when elsewhere
    std::string JournalName;
};

// Where a move goes: from the save's folder into the project folder, within
// the project folder (the earliest journals), or beside the link's target.
enum class TRoute { FromStage, WithinProject, BesideLinkTarget };

struct TMove {
    TRoute Route = TRoute::FromStage;
    std::string Staged;
    std::string Target;
    TFileFingerprint Print;
};

// A record in bare names, each to be taken in the folder its route names.
struct TPlan {
    int Version = 0;
    bool Whole = false;
    bool Committed = false;
    std::string Stage;
    std::string Token;
    bool StageProven = false; // its folder holds its token
    std::string Outside;
    std::vector<std::string> Files;
    std::vector<TMove> Moves;
    std::vector<TKept> Kept; // the replaced files a record of 5 keeps in the save's folder
    std::vector<std::string> Drops;
};

TPlaces PlacesOf(const std::string& projectPath)
{
    TPlaces places;
    places.Project = OpenFolder(FolderOf(projectPath));
    places.JournalName = NameOf(TSaveJournal::PathFor(projectPath));
    const std::string target = LinkedFileTarget(projectPath);
    if (FolderPathOf(target) == FolderPathOf(projectPath)) {
        places.ProjectName = NameOf(target);
    } else {
        places.Linked = OpenFolder(FolderOf(target));
        places.LinkedName = NameOf(target);
    }
    return places;
}

// A path of an earlier journal as a bare name in folder, when the folder
// it names (its links followed) is that one.
bool BareNameIn(const std::string& path, const TFolder& folder, std::string* name)
{
    *name = NameOf(path);
    return IsBareName(*name) && IsSameFolder(FolderOf(path), folder);
}

// A staged path of a journal with paths: a bare name in the save's folder,
// which is in the project folder.
bool BareStagedName(const std::string& path, const std::string& stage, const TFolder& project, std::string* name)
{
    *name = NameOf(path);
    const std::string folder = FolderOf(path);
    return IsBareName(*name) && NameOf(folder) == stage && IsSameFolder(FolderOf(folder), project);
}

std::string NotInFolder(const std::string& path, const std::string& where)
{
    return "it names " + Cut(path) + ", which is not a file name in " + where;
}

// The record's entries as bare names in their folders, or why it names
// something elsewhere.
std::string Resolve(const TRecord& record, const TPlaces& places, TPlan* plan)
{
    plan->Version = record.Version;
    plan->Whole = record.Whole;
    plan->Committed = record.Committed;
    plan->Stage = record.Stage;
    plan->Token = record.Token;
    const std::string project = "the project folder " + places.Project.Path();
    if (!record.Stage.empty() && !IsBareName(record.Stage))
        return NotInFolder(record.Stage, project);
    if (record.Version >= 3) {
        plan->Outside = record.Outside;
        plan->Files = record.Files;
        plan->Drops = record.Drops;
        plan->Kept = record.Kept;
        for (const TKept& kept : record.Kept)
            if (!IsKeptName(kept.Name) || !IsBareName(kept.Target))
                return NotInFolder(IsBareName(kept.Target) ? kept.Name : kept.Target, "its save's folder");
        for (const std::string& name : record.Files)
            if (!IsBareName(name))
                return NotInFolder(name, "its save's folder");
        for (const std::string& name : record.Drops)
            if (!IsBareName(name))
                return NotInFolder(name, project);
        if (!record.Outside.empty() && !IsBareName(record.Outside))
            return NotInFolder(record.Outside, "the folder of the file the project file links to");
        for (const TEntry& entry : record.Moves) {
            if (!IsBareName(entry.Staged) || !IsBareName(entry.Target))
                return NotInFolder(IsBareName(entry.Staged) ? entry.Target : entry.Staged, project);
            const bool linked = !record.Outside.empty() && entry.Staged == record.Outside;
            plan->Moves.push_back(
                {linked ? TRoute::BesideLinkTarget : TRoute::FromStage, entry.Staged, entry.Target, entry.Print});
        }
        return {};
    }
    const std::string linkFolder = "the folder of the file the project file links to";
    if (!record.Outside.empty() && !BareNameIn(record.Outside, places.Linked, &plan->Outside))
        return NotInFolder(record.Outside, linkFolder);
    for (const std::string& drop : record.Drops) {
        std::string name;
        if (!BareNameIn(drop, places.Project, &name))
            return NotInFolder(drop, project);
        plan->Drops.push_back(name);
    }
    for (const TEntry& entry : record.Moves) {
        TMove move;
        bool staged = false, target = false;
        if (record.Version == 1) {
            move.Route = TRoute::WithinProject;
            staged = BareNameIn(entry.Staged, places.Project, &move.Staged);
            target = BareNameIn(entry.Target, places.Project, &move.Target);
        } else if (!record.Outside.empty() && entry.Staged == record.Outside) {
            move.Route = TRoute::BesideLinkTarget;
            staged = BareNameIn(entry.Staged, places.Linked, &move.Staged);
            target = BareNameIn(entry.Target, places.Linked, &move.Target);
        } else {
            staged = BareStagedName(entry.Staged, record.Stage, places.Project, &move.Staged);
            target = BareNameIn(entry.Target, places.Project, &move.Target);
        }
        if (!staged)
            return NotInFolder(entry.Staged, record.Version == 1 ? project : "its save's folder");
        if (!target)
            return NotInFolder(entry.Target, project);
        plan->Moves.push_back(move);
    }
    return {};
}

// The files of the project's own units and title, as its project file and
// the save's new copy of it name them.
struct TOwnFiles {
    std::set<std::string> Units;
    std::set<std::string> Titles;

    void Add(const TProjectNames& names)
    {
        for (const std::string& unit : names.Units)
            for (const char* extension : UnitFileExtensions)
                Units.insert(unit + extension);
        if (!names.Title.empty())
            Titles.insert(ForceExtensionL(names.Title, "res")); // as the save names it
    }
};

// A new copy of the project file names the project's units only when the
// journal moves it onto the project file: a copy merely lying in a folder
// named like a save's is anybody's.
TOwnFiles OwnFilesOf(const std::string& projectPath, const TPlan& plan, const TPlaces& places,
                     const TProjectNamesReader& namesOf)
{
    TOwnFiles own;
    own.Add(namesOf(ReadPlain(AT_FDCWD, projectPath, true)));
    for (const TMove& move : plan.Moves) {
        switch (move.Route) {
        case TRoute::FromStage:
            if (places.Stage && !places.ProjectName.empty() && move.Target == places.ProjectName &&
                move.Staged == places.ProjectName)
                own.Add(namesOf(ReadPlain(places.Stage.Get(), move.Staged, false)));
            break;
        case TRoute::WithinProject:
            if (!places.ProjectName.empty() && move.Target == places.ProjectName)
                own.Add(namesOf(ReadPlain(places.Project.Get(), move.Staged, false)));
            break;
        case TRoute::BesideLinkTarget:
            if (places.Linked && move.Target == places.LinkedName && move.Staged == plan.Outside)
                own.Add(namesOf(ReadPlain(places.Linked.Get(), move.Staged, false)));
            break;
        }
    }
    return own;
}

bool IsPlainOrMissing(const TFolder& folder, const std::string& name)
{
    return KindAt(folder, name) != TKind::Other;
}

const TFolder& FromFolder(const TMove& move, const TPlaces& places)
{
    switch (move.Route) {
    case TRoute::FromStage:
        return places.Stage;
    case TRoute::WithinProject:
        return places.Project;
    case TRoute::BesideLinkTarget:
        break;
    }
    return places.Linked;
}

const TFolder& ToFolder(const TMove& move, const TPlaces& places)
{
    return move.Route == TRoute::BesideLinkTarget ? places.Linked : places.Project;
}

// Why a move is none a save of this project makes; empty when it is one.
std::string MoveProblem(const TMove& move, const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
{
    const TFolder& to = ToFolder(move, places);
    const std::string target = to.Show(move.Target);
    if (move.Route == TRoute::BesideLinkTarget) {
        if (!places.Linked || move.Target != places.LinkedName || move.Staged != plan.Outside ||
            !TTemporaryFile::IsMadeFor(move.Staged, move.Target))
            return "it moves a file onto " + target + ", which is not the file the project file links to";
    } else if (move.Route == TRoute::WithinProject) {
        const bool ours = move.Target == places.ProjectName ||
                          (EndsWith(move.Target, ".kxc") && own.Units.count(move.Target) > 0);
        if (!ours)
            return "it moves a file onto " + target + ", which is not a file of this project's units";
        if (!TTemporaryFile::IsMadeFor(move.Staged, move.Target))
            return "it moves " + places.Project.Show(move.Staged) + ", which a save does not make, onto " + target;
    } else {
        const bool ours = move.Target == places.ProjectName || own.Units.count(move.Target) > 0 ||
                          own.Titles.count(move.Target) > 0;
        if (!ours)
            return "it moves a file onto " + target + ", which is not a file of this project's units";
        if (move.Staged != move.Target)
            return "it moves " + places.Stage.Show(move.Staged) + " onto " + target + ", another name";
    }
    if (!IsPlainOrMissing(FromFolder(move, places), move.Staged))
        return "it moves " + FromFolder(move, places).Show(move.Staged) + ", which is a link or no plain file";
    if (!IsPlainOrMissing(to, move.Target))
        return "it moves a file onto " + target + ", which is a link or no plain file";
    return {};
}

// Why the plan is none a save of this project makes; empty when it is one.
std::string PlanProblem(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, const TFolderClaims& others)
{
    // A new copy of the project file may name any file its own: none that
    // another project file in the folder lists is replaced or dropped.
    const auto claimed = [&](const std::string& name) -> std::string {
        const auto other = others.find(name);
        if (other == others.end())
            return {};
        return places.Project.Show(name) + ", which the project file " + places.Project.Show(other->second) +
               " lists";
    };
    for (const TMove& move : plan.Moves)
        if (move.Route != TRoute::BesideLinkTarget)
            if (const std::string whose = claimed(move.Target); !whose.empty())
                return "it moves a file onto " + whose;
    for (const std::string& drop : plan.Drops)
        if (const std::string whose = claimed(drop); !whose.empty())
            return "it drops " + whose;
    if (plan.Version >= 2 && !plan.Stage.empty()) {
        if (!IsStageName(plan.Stage))
            return "it names " + places.Project.Show(plan.Stage) + " as its save's folder, which a save never makes";
        if (!places.Stage && KindAt(places.Project, plan.Stage) != TKind::Missing)
            return "its save's folder " + places.Project.Show(plan.Stage) + " is a link or no folder";
    }
    // The new units' files are named by no project file yet.
    const auto isUnitsOrTitles = [](const std::string& name) {
        return EndsWith(name, ".res") || std::any_of(std::begin(UnitFileExtensions), std::end(UnitFileExtensions),
                                                     [&](const char* extension) { return EndsWith(name, extension); });
    };
    for (const std::string& name : plan.Files)
        if (name != places.ProjectName && !isUnitsOrTitles(name))
            return "it names " + Cut(name) + " among its save's files, which a save never makes";
    for (const TMove& move : plan.Moves) {
        const std::string problem = MoveProblem(move, plan, places, own);
        if (!problem.empty())
            return problem;
    }
    for (const TKept& kept : plan.Kept) {
        const bool moved = std::any_of(plan.Moves.begin(), plan.Moves.end(), [&](const TMove& move) {
            return move.Route == TRoute::FromStage && move.Target == kept.Target;
        });
        if (!moved)
            return "it keeps " + places.Project.Show(kept.Target) + ", which it moves no file onto";
    }
    // A save drops a unit's inline code only as it moves that unit's new
    // file into place.
    std::set<std::string> movedHere;
    for (const TMove& move : plan.Moves)
        if (move.Route != TRoute::BesideLinkTarget)
            movedHere.insert(move.Target);
    const auto movesUnitOf = [&](const std::string& inlineCode) {
        return movedHere.count(inlineCode.substr(0, inlineCode.size() - 4) + ".kxc") > 0;
    };
    for (const std::string& drop : plan.Drops) {
        if (!EndsWith(drop, ".ilc") || !own.Units.count(drop) || !movesUnitOf(drop))
            return "it drops " + places.Project.Show(drop) +
                   ", which is not a file a save drops (the inline code of one of this project's units whose "
                   "unit file it moves into place)";
        if (!IsPlainOrMissing(places.Project, drop))
            return "it drops " + places.Project.Show(drop) + ", which is a link or no plain file";
    }
    return {};
}

bool MovesProjectFile(const TMove& move, const TPlaces& places)
{
    if (move.Route == TRoute::BesideLinkTarget)
        return move.Target == places.LinkedName;
    return !places.ProjectName.empty() && move.Target == places.ProjectName;
}

// Where a move stands: its new file still to move, in place (the file at
// its target is the one the record describes), or neither.
enum class TState { Pending, Moved, Wanting };

struct TSurvey {
    std::vector<TState> States; // one per move
    std::string Problem; // why the save cannot go forward; empty when it can
};

// A staged file as the user knows it, also when its folder is gone.
std::string StagedShown(const TMove& move, const TPlan& plan, const TPlaces& places)
{
    if (move.Route == TRoute::FromStage && !places.Stage)
        return Cut((fs::path(places.Project.Path()) / plan.Stage / move.Staged).string());
    return FromFolder(move, places).Show(move.Staged);
}

// Whether the file at the move's target is the one the record describes.
bool InPlace(const TMove& move, const TPlaces& places)
{
    const TFolder& to = ToFolder(move, places);
    return move.Print.Known() && to && FingerprintOf(to.Get(), move.Target, false) == move.Print;
}

// Why a new file the committed save left cannot be moved into place; empty
// when it is what that save wrote (a record without sizes and checksums:
// a project file that loads), in a folder that proves its own.
std::string PendingProblem(const TMove& move, const TPlan& plan, const TPlaces& places,
                           const TProjectNamesReader& namesOf)
{
    const TFolder& from = FromFolder(move, places);
    if (plan.Version < 4) {
        if (!MovesProjectFile(move, places))
            return {};
        const TProjectNames names = namesOf(ReadPlain(from.Get(), move.Staged, false));
        if (names.Units.empty() && names.Title.empty())
            return "its new project file " + from.Show(move.Staged) + " is not a project file";
        return {};
    }
    if (move.Route == TRoute::FromStage && !plan.StageProven)
        return "its save's folder " + places.Project.Show(plan.Stage) +
               " does not hold that save's token, so it is not that save's folder";
    const TFileFingerprint found = FingerprintOf(from.Get(), move.Staged, false);
    if (found.Size != move.Print.Size)
        return "its new file " + from.Show(move.Staged) + " holds " + std::to_string(found.Size) +
               " bytes where that save wrote " + std::to_string(move.Print.Size);
    if (found.Sum != move.Print.Sum)
        return "its new file " + from.Show(move.Staged) + " does not hold the bytes that save wrote";
    return {};
}

// Each move of a committed save: a new file gone from its folder counts as
// moved only when the file at its target proves to be it (records of
// earlier forms, without sizes and checksums, cannot prove it and count
// it moved as they always did).
TSurvey Survey(const TPlan& plan, const TPlaces& places, const TProjectNamesReader& namesOf)
{
    TSurvey survey;
    for (const TMove& move : plan.Moves) {
        std::string problem;
        TState state = TState::Pending;
        if (KindAt(FromFolder(move, places), move.Staged) != TKind::Plain) {
            state = plan.Version < 4 || InPlace(move, places) ? TState::Moved : TState::Wanting;
            if (state == TState::Wanting)
                problem = "its new file " + StagedShown(move, plan, places) + " is missing, and " +
                          ToFolder(move, places).Show(move.Target) + " is not that file";
        } else {
            problem = PendingProblem(move, plan, places, namesOf);
            if (!problem.empty())
                state = TState::Wanting;
        }
        survey.States.push_back(state);
        if (survey.Problem.empty())
            survey.Problem = problem;
    }
    return survey;
}

// The kept file of a move's target; null when the save replaced none.
const TKept* KeptFor(const TMove& move, const TPlan& plan)
{
    for (const TKept& kept : plan.Kept)
        if (kept.Target == move.Target)
            return &kept;
    return nullptr;
}

// Whether a move changes its target: a file the save wrote again as it
// was is of both saves.
bool Changes(const TMove& move, const TPlan& plan)
{
    const TKept* kept = KeptFor(move, plan);
    return !kept || kept->Print != move.Print;
}

// The files a committed save has put in place, as the record describes
// them, that differ from the save before: with any of them, the project is
// not the save before it.
std::vector<std::string> FilesInPlace(const TPlan& plan, const TPlaces& places)
{
    std::vector<std::string> shown;
    for (const TMove& move : plan.Moves)
        if (KindAt(FromFolder(move, places), move.Staged) != TKind::Plain && InPlace(move, places) &&
            Changes(move, plan))
            shown.push_back(ToFolder(move, places).Show(move.Target));
    return shown;
}

// What a save that moved some of its files and no more leaves: the truth
// about which save the project is.
std::string Mixed(const std::vector<std::string>& inPlace)
{
    return " The project is not whole: it holds files of that save (" + Listed(inPlace) +
           ") beside files of the save before it.";
}

// The files the journal names in the save's folder (or a temporary of one
// in the exact naming a save makes): only these are removed from it.
// Journals with paths name none; theirs are the files of the project's own
// units and title, and the project file. Built once: a folder may hold
// thousands of entries, a record hundreds of thousands.
class TStagedNames {
public:
    TStagedNames(const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
        : Named(plan.Files.begin(), plan.Files.end())
    {
        if (plan.Version < 3) {
            Named = own.Units;
            Named.insert(own.Titles.begin(), own.Titles.end());
            if (!places.ProjectName.empty())
                Named.insert(places.ProjectName);
        }
    }

    bool Holds(const std::string& name) const
    {
        if (name == CommitName || name == TokenName || IsKeptName(name) || Named.count(name))
            return true;
        // A temporary's name begins with its target's (a long one's
        // beginning), which is all of the target the naming depends on:
        // the first named file that begins so decides.
        const std::size_t at = name.rfind(".tmp");
        if (at == std::string::npos)
            return false;
        const std::string base = name.substr(0, at);
        const auto file = Named.lower_bound(base);
        return file != Named.end() && file->compare(0, base.size(), base) == 0 && TTemporaryFile::IsMadeFor(name, *file);
    }

private:
    std::set<std::string> Named;
};

struct TDone {
    std::vector<std::string> Moved;
    std::vector<std::string> Dropped;
    std::vector<std::string> Removed;
    std::vector<std::string> Left; // what the save's folder still holds
    bool Unproven = false; // the folder did not hold the save's token
};

// The files of the save it names removed from its folder, then the folder
// when that leaves it empty.
void ClearStage(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, TDone* done)
{
    if (!places.Stage)
        return;
    const TStagedNames staged(plan, places, own);
    for (const std::string& name : EntriesOf(places.Stage))
        if (plan.StageProven && staged.Holds(name) && KindAt(places.Stage, name) == TKind::Plain &&
            ::unlinkat(places.Stage.Get(), name.c_str(), 0) == 0 && !IsKeptName(name))
            done->Removed.push_back(places.Stage.Show(name));
    if (::unlinkat(places.Project.Get(), plan.Stage.c_str(), AT_REMOVEDIR) != 0) {
        done->Unproven = !plan.StageProven;
        for (const std::string& name : EntriesOf(places.Stage))
            done->Left.push_back(name);
    }
}

void RemoveJournal(const TPlaces& places)
{
    ::unlinkat(places.Project.Get(), places.JournalName.c_str(), 0);
    ::fsync(places.Project.Get());
}

std::string Described(std::string note, const TDone& done, const TPlan& plan, const TPlaces& places)
{
    if (!done.Moved.empty())
        note += " Moved into place: " + Listed(done.Moved) + ".";
    if (!done.Dropped.empty())
        note += " Removed, as that save no longer had them: " + Listed(done.Dropped) + ".";
    if (!done.Removed.empty())
        note += " The files that save had made were removed: " + Listed(done.Removed) + ".";
    if (places.Stage && done.Unproven)
        note += " Its folder " + places.Stage.Path() +
                " does not hold that save's token, so it may be no save's folder, and was left as it is.";
    else if (places.Stage && !done.Left.empty())
        note += " Its folder " + places.Stage.Path() + " holds other files (" + Listed(done.Left) +
                ") and was left as it is.";
    if (!plan.Committed && !plan.Outside.empty() && places.Linked &&
        KindAt(places.Linked, plan.Outside) != TKind::Missing)
        note += " Its copy of the project file, " + places.Linked.Show(plan.Outside) +
                ", is beside the file the project file links to and was left as it is.";
    return note;
}

std::string NotCompleted(const std::string& journalShown, const std::string& problem,
                         const std::vector<std::string>& inPlace)
{
    const std::string note =
        std::string(SSaveNotCompleted) + " " + journalShown + ": " + problem + ". No file was moved or removed";
    if (inPlace.empty())
        return note + "; the project is as it was before that save.";
    return note + "." + Mixed(inPlace);
}

// Why the moves made cannot be taken back; empty when they can: every
// file moved goes back to the save's folder, and every file it replaced
// is kept there as the record describes it.
std::string BackProblem(const TPlan& plan, const TPlaces& places, const TSurvey& survey)
{
    if (plan.Version < 5)
        return "its record, of an earlier form, keeps none of the files the save replaced";
    if (!plan.StageProven)
        return "its save's folder " + places.Project.Show(plan.Stage) + " is gone or not that save's";
    for (std::size_t i = 0; i < plan.Moves.size(); ++i) {
        const TMove& move = plan.Moves[i];
        const bool moved = survey.States[i] == TState::Moved;
        if (moved && move.Route != TRoute::FromStage)
            return "it cannot take back " + ToFolder(move, places).Show(move.Target);
        if (moved && KindAt(places.Stage, move.Staged) != TKind::Missing)
            return "its folder holds another file at " + places.Stage.Show(move.Staged);
        // Needed for a file moved, or one whose place a going back cut
        // short left empty.
        const TKept* kept = KeptFor(move, plan);
        const bool needed = kept && (moved || KindAt(places.Project, move.Target) == TKind::Missing);
        if (needed && FingerprintOf(places.Stage.Get(), kept->Name, false) != kept->Print)
            return "the file it replaced at " + places.Project.Show(move.Target) + " is not kept in " +
                   places.Stage.Show(kept->Name) + " as its record describes it";
    }
    return {};
}

// A committed save that cannot go forward goes back: each file it moved
// returns to its folder and the file it replaced comes back, so the
// project is the save before it, whole. The record and the folder stay, as
// they stand right after the commit.
std::string GoBack(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const std::string& journalShown)
{
    std::vector<std::string> put;
    for (std::size_t i = plan.Moves.size(); i-- > 0;) {
        const TMove& move = plan.Moves[i];
        if (survey.States[i] == TState::Moved) {
            if (::renameat(places.Project.Get(), move.Target.c_str(), places.Stage.Get(), move.Staged.c_str()) != 0)
                RaiseCannotCreate(places.Project.Show(move.Target), errno);
            put.push_back(places.Project.Show(move.Target));
        }
        const TKept* kept = KeptFor(move, plan);
        if (kept && KindAt(places.Project, move.Target) == TKind::Missing &&
            ::linkat(places.Stage.Get(), kept->Name.c_str(), places.Project.Get(), move.Target.c_str(), 0) != 0)
            RaiseCannotCreate(places.Project.Show(move.Target), errno);
    }
    ::fsync(places.Project.Get());
    ::fsync(places.Stage.Get());
    std::string note = std::string(SSaveNotCompleted) + " " + journalShown + ": " + survey.Problem + ".";
    if (!put.empty())
        note += " The files it had moved into place were put back as they were before it: " + Listed(put) + ".";
    return note + " The project is as it was before that save.";
}

// A committed save whose new files do not all prove good.
std::string CannotGoForward(const TPlan& plan, const TPlaces& places, const TSurvey& survey,
                            const std::string& journalShown)
{
    bool anyMoved = false;
    for (std::size_t i = 0; i < plan.Moves.size(); ++i)
        anyMoved = anyMoved || (survey.States[i] == TState::Moved && Changes(plan.Moves[i], plan));
    const std::string problem = BackProblem(plan, places, survey);
    if (problem.empty() && plan.Version >= 5 && plan.StageProven)
        return GoBack(plan, places, survey, journalShown);
    if (!anyMoved)
        return NotCompleted(journalShown, survey.Problem, {});
    return NotCompleted(journalShown, survey.Problem + "; the files it moved cannot be put back: " + problem,
                        FilesInPlace(plan, places));
}

std::string Undo(const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
{
    TDone done;
    ClearStage(plan, places, own, &done);
    RemoveJournal(places);
    return Described(SSaveUndone, done, plan, places);
}

std::string Complete(const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
{
    TDone done;
    for (const TMove& move : plan.Moves) {
        const TFolder& from = FromFolder(move, places);
        const TFolder& to = ToFolder(move, places);
        if (KindAt(from, move.Staged) != TKind::Plain)
            continue; // moved already, by the save that was cut short
        if (::renameat(from.Get(), move.Staged.c_str(), to.Get(), move.Target.c_str()) != 0) {
            // A folder this process may only read: the project is read as
            // it is, and the save is completed by one who may write there.
            if (done.Moved.empty())
                return NotCompleted(places.Project.Show(places.JournalName),
                                    "moving " + from.Show(move.Staged) + " onto " + to.Show(move.Target) +
                                        " failed (" + std::strerror(errno) + ")",
                                    FilesInPlace(plan, places));
            RaiseCannotCreate(to.Show(move.Target), errno);
        }
        done.Moved.push_back(to.Show(move.Target));
    }
    for (const std::string& drop : plan.Drops)
        if (KindAt(places.Project, drop) == TKind::Plain && ::unlinkat(places.Project.Get(), drop.c_str(), 0) == 0)
            done.Dropped.push_back(places.Project.Show(drop));
    if (places.Linked)
        ::fsync(places.Linked.Get());
    ::fsync(places.Project.Get());
    if (plan.Version >= 2)
        ClearStage(plan, places, own, &done);
    RemoveJournal(places);
    return Described(SSaveCompleted, done, plan, places);
}

std::string Ignored(const std::string& journalPath, const std::string& why)
{
    return std::string(SSaveJournalIgnored) + " " + Cut(journalPath) + ": " + why + ".";
}

// A record cut short after its commit names only some moves: nothing is
// moved, and what its save left is named.
std::string CutShort(const std::string& journalPath, const TPlan& plan, const TPlaces& places)
{
    std::string note = std::string(SSaveJournalCutShort) + " " + journalPath +
                       " was left as it is and no file was moved or removed, so the project may hold files of both "
                       "that save and the one before.";
    const std::vector<std::string> left = EntriesOf(places.Stage);
    if (!left.empty())
        note += " That save's files are still in its folder " + places.Stage.Path() + ": " + Listed(left) + ".";
    else if (!plan.Stage.empty())
        note += " Its folder " + places.Project.Show(plan.Stage) + " holds none of them.";
    if (const std::vector<std::string> inPlace = FilesInPlace(plan, places); !inPlace.empty())
        note += " Of the files its record still names, these are of that save: " + Listed(inPlace) + ".";
    return note;
}

// Whether a live save holds the token in its folder.
bool IsSaveRunning(const TFolder& stage)
{
    const TFileDescriptor fd(::openat(stage.Get(), TokenName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct flock lock = LockFileByte(F_WRLCK, 0);
    return fd.Valid() && ByteLockCall()(fd.Get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

std::string KindOfEntry(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a link";
    return "no plain file";
}

} // namespace

std::string ReadPlain(int dirFd, const std::string& name, bool followLink)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const TFileDescriptor fd(::openat(dirFd, name.c_str(), flags));
    if (!fd.Valid())
        return {};
    std::string bytes;
    struct stat st {};
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxProjectFileSize) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    return bytes;
}

struct flock LockFileByte(short type, off_t at)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    range.l_len = 1;
    return range;
}

namespace {

// The checksum: FNV-1a, 64 bits.
class TChecksum {
public:
    void Add(const char* bytes, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            Hash = (Hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ULL;
        Size += static_cast<std::int64_t>(n);
    }
    TFileFingerprint Print() const
    {
        char sum[17];
        std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(Hash));
        return {Size, sum};
    }

private:
    std::uint64_t Hash = 0xcbf29ce484222325ULL;
    std::int64_t Size = 0;
};

} // namespace

TFileFingerprint FingerprintOf(int dirFd, const std::string& name, bool followLink)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const TFileDescriptor fd(::openat(dirFd, name.c_str(), flags));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    TChecksum sum;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        sum.Add(buffer, static_cast<std::size_t>(n));
    }
    return sum.Print();
}

TFileFingerprint FingerprintOfBytes(const std::string& bytes)
{
    TChecksum sum;
    sum.Add(bytes.data(), bytes.size());
    return sum.Print();
}

// ------------------------------------------------------------ the lock

namespace {

// The projects whose folder was said to take no byte-range locks.
std::set<std::string>& NoLocksSaid()
{
    static std::set<std::string> said;
    return said;
}

// A byte-range lock of the open file description on [0,1) of fd.
int LockFirstByte(int fd, short type, int command)
{
    struct flock lock = LockFileByte(type, 0);
    return ByteLockCall()(fd, command, &lock);
}

// Whether fd is still the file at path: a lock file removed and made again
// meanwhile is no lock of anyone else's.
bool IsFileAt(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The lock file opened for writing, as a file system that enforces locks
// on the server wants it for an exclusive one; for reading where only that
// is allowed (a shared lock needs no more). As readable and writable as the
// project file, so that whoever may read or save the project may lock it.
int OpenLockFile(const std::string& path, const std::string& projectPath, int create)
{
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | create;
    int fd = ::open(path.c_str(), O_RDWR | flags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | (flags & ~O_CREAT), 0666);
    struct stat lock {}, project {};
    if (fd >= 0 && ::fstat(fd, &lock) == 0 && lock.st_uid == ::geteuid() && ::stat(projectPath.c_str(), &project) == 0 &&
        (lock.st_mode & project.st_mode & 0666) != (project.st_mode & 0666))
        ::fchmod(fd, (lock.st_mode | project.st_mode) & 0666);
    return fd;
}

std::string UserName(uid_t uid)
{
    const struct passwd* user = ::getpwuid(uid);
    return user ? std::string(user->pw_name) : "the user " + std::to_string(uid);
}

// "rw-r--r--"
std::string ModeText(mode_t mode)
{
    std::string text;
    for (const int shift : {6, 3, 0}) {
        text += (mode >> shift) & 4 ? 'r' : '-';
        text += (mode >> shift) & 2 ? 'w' : '-';
        text += (mode >> shift) & 1 ? 'x' : '-';
    }
    return text;
}

// Why this user cannot lock the lock file, in words; empty when nothing
// about it is known.
std::string LockFileAccess(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    const bool readable = ::access(path.c_str(), R_OK) == 0;
    const std::string whose = st.st_uid == ::geteuid() ? "this user" : UserName(st.st_uid);
    return "its lock file " + path + " belongs to " + whose + " and has the mode " + mode + " (" +
           ModeText(st.st_mode) + "), so this user " + (readable ? "may only read it" : "may neither read nor write it");
}

const char* const LockFileRemedy = " Nothing was written; ask the lock file's owner to let this user write it, or "
                                   "save the project with Save As into another folder.";

} // namespace

TProjectLock::TProjectLock(const std::string& projectPath, TUse use)
{
    const std::string path = PathFor(projectPath);
    // An open makes the lock too, or a save begun while it reads would not
    // wait for it; but none beside a project file that is not there.
    const int create = use == luSave || Exists(projectPath) ? O_CREAT : 0;
    const auto journalWaits = [&] { return Exists(TSaveJournal::PathFor(projectPath)); };
    Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PatienceMs.load());
    TTake taken = tkBusy;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) {
            taken = tkBusy; // its lock file replaced again and again
            break;
        }
        Fd.Reset(OpenLockFile(path, projectPath, create));
        struct stat st {};
        if (Fd.Valid() && (::fstat(Fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)))
            Fd.Close();
        if (!Fd.Valid()) {
            // A folder that takes no file: an open reads unlocked, a save
            // fails for the folder's reason.
            if (use == luOpen || !Exists(path))
                return;
            if (const std::string access = LockFileAccess(path); !access.empty())
                throw Exception("The project " + projectPath + " cannot be saved: " + access + "." + LockFileRemedy);
            throw Exception("Cannot write the project: the file " + path +
                            " is in the way of the lock a save holds; move or rename it.");
        }
        const bool exclusive = use == luSave || journalWaits();
        taken = Take(exclusive, Deadline);
        // An open whose descriptor may only read holds the lock shared;
        // a recovery then fails for the folder's own reason, if at all.
        if (taken == tkRefused && use == luOpen && exclusive)
            taken = Take(false, Deadline);
        // A save that died after the lock was taken shared leaves a journal.
        if (taken == tkTaken && use == luOpen && !exclusive && journalWaits()) {
            const TTake again = Take(true, Deadline);
            if (again != tkRefused)
                taken = again;
        }
        if (taken != tkTaken || IsFileAt(Fd.Get(), path))
            break;
    }
    if (taken == tkTaken) {
        Held = true;
        return;
    }
    if (taken == tkNoLocks) {
        TakeFallback(projectPath, use);
        return;
    }
    const int error = errno;
    Fd.Close();
    if (taken == tkRefused && use == luOpen)
        return; // read with care, see Held
    if (taken == tkRefused) {
        const std::string access = error == EBADF ? LockFileAccess(path) : std::string();
        throw Exception("The project " + projectPath + " cannot be saved: " +
                        (access.empty() ? "its lock " + path + " cannot be taken (" + std::strerror(error) + ")"
                                        : access) +
                        "." + LockFileRemedy);
    }
    if (use == luSave)
        throw Exception("The project cannot be saved now: " + std::string(SProjectBusy) + " (" + projectPath +
                        "). Nothing was written; try again when that save has finished.");
    throw Exception("The project " + projectPath + " cannot be opened now: " + SProjectBusy +
                    ". Try again when that save has finished.");
}

// The folder takes no byte-range locks: its lock folder holds instead,
// never nothing for a save.
void TProjectLock::TakeFallback(const std::string& projectPath, TUse use)
{
    Fd.Close();
    const std::string folder = std::filesystem::path(projectPath).parent_path().string();
    const std::string lockFolder = TLockFolder::PathIn(folder);
    switch (Fallback.Take(lockFolder, Deadline)) {
    case TLockFolder::lfTaken:
        Held = true;
        if (NoLocksSaid().insert(projectPath).second)
            Note = "The folder of " + projectPath + " takes no byte-range locks, so Korvex keeps saves there apart "
                   "with the lock folder " + lockFolder + " (one left by a Korvex of another computer that died "
                   "stays: remove it when no Korvex saves there).";
        return;
    case TLockFolder::lfBusy:
        if (use == luSave)
            throw Exception("The project cannot be saved now: " + std::string(SProjectBusy) + " (" + projectPath +
                            "; " + Fallback.GetHolder() +
                            " holds " + lockFolder + "). Nothing was written; try again when that save has finished.");
        throw Exception("The project " + projectPath + " cannot be opened now: " + SProjectBusy + " (" +
                        Fallback.GetHolder() + " holds " + lockFolder + "). Try again when that save has finished.");
    case TLockFolder::lfRefused:
        break;
    }
    if (use == luOpen)
        return; // read with care, see Held
    throw Exception("The project cannot be saved: the folder of " + projectPath +
                    " takes no byte-range locks, and Korvex cannot make its lock folder " + lockFolder + " there (" +
                    std::strerror(errno) +
                    "), so it cannot keep two saves from running at once. Nothing was written; save the project "
                    "with Save As into a folder on this computer.");
}

TProjectLock::~TProjectLock() = default;

// Waits for the lock until the deadline. A file system that takes no
// locks says so; any other failure (a descriptor that may not take it) is
// no lock taken, errno telling why.
TProjectLock::TTake TProjectLock::Take(bool exclusive, std::chrono::steady_clock::time_point deadline)
{
    while (LockFirstByte(Fd.Get(), exclusive ? F_WRLCK : F_RDLCK, F_OFD_SETLK) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == ENOLCK || errno == ENOSYS || errno == EOPNOTSUPP)
            return tkNoLocks;
        if (errno != EAGAIN && errno != EACCES)
            return tkRefused;
        if (std::chrono::steady_clock::now() >= deadline)
            return tkBusy;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return tkTaken;
}

void SetByteLockCall(TByteLockCall call)
{
    ByteLockCall() = call ? std::move(call) : PlainByteLock;
}

std::chrono::milliseconds TProjectLock::SetPatience(std::chrono::milliseconds patience)
{
    return std::chrono::milliseconds(PatienceMs.exchange(patience.count()));
}

void SetSaveStepHook(std::function<void(const char* step)> hook) { StepHook() = std::move(hook); }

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
    TFileDescriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd.Valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        return TSaveStage::WriteNewFile(path, contents, path);
    if (!fd.Valid())
        RaiseCannotCreate(path, errno);
    const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
    const int writeError = WriteSynced(fd.Get(), contents);
    const bool linked =
        writeError == 0 && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    const int linkError = writeError == 0 && !linked ? errno : 0;
    fd.Close();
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

TSaveStage::TSaveStage(const std::string& projectPath, const std::vector<std::string>& targets)
    : ProjectPath(projectPath), ProjectTarget(LinkedFileTarget(projectPath)),
      JournalPath(TSaveJournal::PathFor(projectPath))
{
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
            Outside = TTemporaryFile::NameFor(ProjectTarget);
        while (Exists(Outside));
    }
    for (const std::string& target : targets) {
        const std::string final = target == ProjectPath ? ProjectTarget : target;
        if (target != JournalPath && FolderPathOf(final) == folder)
            Files.insert(NameOf(final));
    }
    Token = RandomTag() + RandomTag();
    WriteJournalWhole(JournalPath,
                      RecordText(NameOf(Folder), Token, NameOf(Outside), Files, nullptr, nullptr, nullptr));
    SyncFolder(FolderOf(JournalPath));
    Step("journal");
    if (::mkdir(Folder.c_str(), 0700) != 0) {
        const int error = errno;
        ::unlink(JournalPath.c_str());
        RaiseCannotCreate(Folder, error);
    }
    try {
        WriteNewFile(Folder + "/" + TokenName, Token, JournalPath);
        // Held while the save runs: a recovery that finds its token locked
        // leaves the save alone, also when the project's lock file was
        // replaced under it.
        TokenFd.Reset(::open((Folder + "/" + TokenName).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (TokenFd.Valid())
            LockFirstByte(TokenFd.Get(), F_WRLCK, F_OFD_SETLK);
    } catch (const Exception&) {
        RemoveFolder();
        ::unlink(JournalPath.c_str());
        throw;
    }
    Step("folder");
}

// A journal of ours that a recovery left (it names files it could not act
// on, and said so) is replaced; anything else of that name is the user's.
void TSaveStage::ReplaceLeftJournal()
{
    struct stat st {};
    if (::lstat(JournalPath.c_str(), &st) != 0)
        return;
    bool ours = false;
    if (S_ISREG(st.st_mode) && st.st_size <= MaxJournalSize) {
        try {
            Parse(ReadPlain(AT_FDCWD, JournalPath, false));
            ours = true;
        } catch (const TNotARecord&) {
        } catch (const TDamaged&) {
            ours = true;
        }
    }
    if (!ours)
        throw Exception("Cannot write the project: the file " + JournalPath +
                        " is in the way of the record a save keeps; move or rename it.");
    ::unlink(JournalPath.c_str());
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
    const bool outside = project && !Outside.empty();
    if (!outside && !Files.count(NameOf(final)))
        throw Exception("Cannot write the project: " + final + " is not among the files its save recorded.");
    const std::string staged = outside ? Outside : Folder + "/" + NameOf(final);
    Moves.push_back({final, staged});
    return staged;
}

void TSaveStage::Drop(const std::string& target) { Drops.push_back(target); }

void TSaveStage::MarkWritten(const std::string& staged, const TFileFingerprint& given)
{
    Written[staged] = given;
}

// The file at target, kept in the save's folder under name until the save
// is done: a hard link, else a copy. False when there is none to keep.
bool TSaveStage::Keep(const std::string& target, const std::string& name)
{
    if (!IsPlainFile(target))
        return false;
    const std::string kept = Folder + "/" + name;
    if (::link(target.c_str(), kept.c_str()) == 0)
        return true;
    const int error = errno;
    if (error != EPERM && error != EOPNOTSUPP && error != EXDEV && error != EMLINK)
        RaiseCannotCreate(kept, error);
    // A file system without hard links keeps a copy, proven the same.
    TMemoryStream bytes;
    bytes.LoadFromFile(target);
    const auto& data = bytes.Bytes();
    WriteNewFile(kept, std::string(data.begin(), data.end()), kept);
    if (FingerprintOf(AT_FDCWD, kept, false) != FingerprintOf(AT_FDCWD, target, false))
        throw EFCreateError("Cannot write the project: " + target + " changed while the save kept a copy of it.");
    return true;
}

void TSaveStage::Commit()
{
    Step("written");
    std::vector<TEntry> moves;
    std::vector<TEntry> named;
    std::vector<TKept> kept;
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
        const TFileFingerprint print = FingerprintOf(AT_FDCWD, move.Staged, false);
        if (!print.Known())
            RaiseCannotCreate(move.Target, errno);
        if (written != Written.end() && written->second.Known() && written->second != print)
            throw EFCreateError("Cannot write the project: the new " + move.Target + ", written as " + move.Staged +
                                ", holds " + std::to_string(print.Size) + " bytes that are not the " +
                                std::to_string(written->second.Size) +
                                " bytes its writer gave; no file of the project was replaced.");
        // The file it replaces stays until the save is done.
        const std::string keptName = KeptPrefix + std::to_string(kept.size());
        if (move.Staged != Outside && Keep(move.Target, keptName))
            kept.push_back({NameOf(move.Target), keptName, FingerprintOf(AT_FDCWD, Folder + "/" + keptName, false)});
        moves.push_back({move.Staged, move.Target, print});
        named.push_back({NameOf(move.Staged), NameOf(move.Target), print});
    }
    std::vector<std::string> drops;
    for (const std::string& drop : Drops)
        drops.push_back(NameOf(drop));
    // The commit point: the journal naming every move replaces the one
    // naming the folder alone, whole.
    const std::string commit = Folder + "/" + CommitName;
    WriteNewFile(commit, RecordText(NameOf(Folder), Token, NameOf(Outside), Files, &named, &kept, &drops),
                 JournalPath);
    if (::rename(commit.c_str(), JournalPath.c_str()) != 0)
        RaiseCannotCreate(JournalPath, errno);
    SyncFolder(FolderOf(JournalPath));
    Committed = true;
    Step("committed");
    // Every file written is moved now: one that is gone fails the save.
    for (const TEntry& move : moves) {
        if (::rename(move.Staged.c_str(), move.Target.c_str()) != 0)
            RaiseCannotCreate(move.Target, errno);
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

// ------------------------------------------------------------ recovery

std::string TSaveJournal::Recover(const std::string& projectPath, const TProjectNamesReader& namesOf,
                                  bool* journalFound)
{
    const std::string journalPath = PathFor(projectPath);
    TPlaces places = PlacesOf(projectPath);
    struct stat st {};
    const bool found =
        places.Project && ::fstatat(places.Project.Get(), places.JournalName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (journalFound)
        *journalFound = found;
    if (!found)
        return {};
    const std::string leftAlone = "; it was left as it is, and no file was moved or removed.";
    if (!S_ISREG(st.st_mode))
        return std::string(SSaveJournalForeign) + " " + journalPath + ", " + KindOfEntry(st.st_mode) + leftAlone;
    if (st.st_size > MaxJournalSize)
        return Ignored(journalPath, "it is damaged: larger than any record a save writes");
    TRecord record;
    try {
        record = Parse(ReadPlain(places.Project.Get(), places.JournalName, false));
    } catch (const TNotARecord& e) {
        return std::string(SSaveJournalForeign) + " " + journalPath + " (" + e.Why + ")" + leftAlone;
    } catch (const TDamaged& e) {
        return Ignored(journalPath, "it is damaged: " + e.Why);
    }
    TPlan plan;
    std::string problem = Resolve(record, places, &plan);
    if (!problem.empty())
        return Ignored(journalPath, problem);
    if (IsStageName(plan.Stage)) {
        places.Stage = OpenSubfolder(places.Project, plan.Stage);
        const int error = errno;
        struct stat stage {};
        // A folder of another user's save that this one may not enter.
        if (!places.Stage && ::fstatat(places.Project.Get(), plan.Stage.c_str(), &stage, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(stage.st_mode)) {
            const std::string why = "its save's folder " + places.Project.Show(plan.Stage) + " cannot be opened (" +
                                    std::strerror(error) + ")";
            return plan.Committed ? NotCompleted(Cut(journalPath), why, FilesInPlace(plan, places))
                                  : Ignored(journalPath, why);
        }
    }
    plan.StageProven = plan.Version >= 4 && places.Stage && !plan.Token.empty() &&
                       ReadPlain(places.Stage.Get(), TokenName, false) == plan.Token;
    if (plan.StageProven && IsSaveRunning(places.Stage))
        throw Exception("The project " + projectPath + " cannot be used now: " + SProjectBusy +
                        " (its lock file was replaced while that save held it). Nothing was changed; try again when "
                        "that save has finished.");
    if (!plan.Whole && plan.Committed)
        return CutShort(journalPath, plan, places);
    const TOwnFiles own = OwnFilesOf(projectPath, plan, places, namesOf);
    problem = PlanProblem(plan, places, own, OtherProjectsClaims(FolderOf(projectPath), projectPath, namesOf));
    if (!problem.empty()) {
        const std::vector<std::string> inPlace = plan.Committed ? FilesInPlace(plan, places) : std::vector<std::string>{};
        return Ignored(journalPath, problem) + (inPlace.empty() ? "" : Mixed(inPlace));
    }
    if (plan.Committed) {
        const TSurvey survey = Survey(plan, places, namesOf);
        if (!survey.Problem.empty())
            return CannotGoForward(plan, places, survey, Cut(journalPath));
    }
    return plan.Committed ? Complete(plan, places, own) : Undo(plan, places, own);
}
