#include "model/savejournal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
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

const std::string JournalMagic("KorvexSaveJournal1\n");
constexpr std::int64_t MaxJournalSize = std::int64_t{4} << 20;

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

void SyncFolders(const std::vector<TSaveJournal::TEntry>& entries)
{
    std::set<std::string> folders;
    for (const TSaveJournal::TEntry& entry : entries)
        folders.insert(FolderOf(entry.Target));
    for (const std::string& folder : folders)
        SyncFolder(folder);
}

std::vector<TSaveJournal::TEntry> ReadJournal(const std::string& journalPath)
{
    TMemoryStream data;
    data.LoadFromFile(journalPath, {MaxJournalSize, JournalMagic});
    const auto& bytes = data.Bytes();
    const std::string text(bytes.begin(), bytes.end());
    if (text.compare(0, JournalMagic.size(), JournalMagic) != 0)
        throw Exception("not a save journal");
    std::vector<std::string> fields;
    std::size_t start = JournalMagic.size();
    while (start < text.size()) {
        const std::size_t end = text.find('\0', start);
        if (end == std::string::npos)
            throw Exception("the journal ends early");
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() % 2 != 0)
        throw Exception("the journal ends early");
    std::vector<TSaveJournal::TEntry> entries;
    for (std::size_t i = 0; i < fields.size(); i += 2)
        entries.push_back({fields[i], fields[i + 1]});
    return entries;
}

fs::path FolderPathOf(const std::string& path)
{
    return fs::path(path).parent_path().lexically_normal();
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

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A save's journal moves files only within the project folder, never
// through a link: each one a temporary file in the save's naming onto the
// project file or a unit file beside it, which is a plain file or missing.
bool IsOurs(const TSaveJournal::TEntry& entry, const std::string& projectPath)
{
    const fs::path folder = FolderPathOf(projectPath);
    if (FolderPathOf(entry.Target) != folder || FolderPathOf(entry.Staged) != folder)
        return false;
    const std::string targetName = fs::path(entry.Target).filename().string();
    if (targetName != fs::path(projectPath).filename().string() && !EndsWith(targetName, ".kxc"))
        return false;
    if (!TTemporaryFile::IsMadeFor(fs::path(entry.Staged).filename().string(), targetName))
        return false;
    const bool stagedFits = IsPlainFile(entry.Staged) || IsMissing(entry.Staged);
    const bool targetFits = IsPlainFile(entry.Target) || IsMissing(entry.Target);
    return stagedFits && targetFits;
}

bool IsGone(long pid)
{
    return pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The temporary files that saves of processes now gone left in the folder
// for one of the named files.
std::vector<std::string> LeftoverTemporaries(const std::string& folder, const std::set<std::string>& ownNames)
{
    std::vector<std::string> found;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return found;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const std::size_t at = name.rfind(".tmp");
        long pid = 0;
        if (at == std::string::npos || at == 0 || ownNames.count(name.substr(0, at)) == 0 ||
            !TTemporaryFile::IsMadeFor(name, name.substr(0, at), &pid) || !IsGone(pid))
            continue;
        const std::string path = (fs::path(folder) / name).string();
        if (IsPlainFile(path))
            found.push_back(path);
    }
    ::closedir(d);
    return found;
}

} // namespace

void TSaveJournal::Write(const std::string& journalPath, const std::vector<TEntry>& entries)
{
    std::string text = JournalMagic;
    for (const TEntry& entry : entries)
        text += entry.Staged + '\0' + entry.Target + '\0';
    SaveFileAtomically(journalPath, text);
    SyncFolder(FolderOf(journalPath));
}

void TSaveJournal::Complete(const std::string& journalPath, const std::vector<TEntry>& entries)
{
    for (const TEntry& entry : entries) {
        struct stat st {};
        if (::lstat(entry.Staged.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue; // renamed already, by a save that was cut short
        if (::rename(entry.Staged.c_str(), entry.Target.c_str()) != 0)
            throw EFCreateError("Cannot create file \"" + entry.Target + "\". " + std::strerror(errno));
    }
    SyncFolders(entries);
    ::unlink(journalPath.c_str());
}

std::string TSaveJournal::Recover(const std::string& projectPath, bool* journalFound)
{
    const std::string journalPath = PathFor(projectPath);
    struct stat st {};
    const bool found = ::lstat(journalPath.c_str(), &st) == 0;
    if (journalFound)
        *journalFound = found;
    if (!found)
        return {};
    std::vector<TEntry> entries;
    bool ours = S_ISREG(st.st_mode);
    try {
        if (ours)
            entries = ReadJournal(journalPath);
    } catch (const Exception&) {
        ours = false;
    }
    for (const TEntry& entry : entries)
        ours = ours && IsOurs(entry, projectPath);
    if (!ours)
        return SSaveJournalIgnored;
    Complete(journalPath, entries);
    return SSaveCompleted;
}

bool TSaveJournal::RemoveUndone(const std::string& projectPath, const std::vector<std::string>& ownNames)
{
    // The temporaries the truncated names of long file names get are left
    // alone: they could be another file's.
    std::set<std::string> names;
    for (const std::string& name : ownNames)
        if (!name.empty() && name.size() <= 200 && name.find('/') == std::string::npos)
            names.insert(name);
    const std::vector<std::string> leftovers = LeftoverTemporaries(FolderOf(projectPath), names);
    for (const std::string& file : leftovers)
        ::unlink(file.c_str());
    return !leftovers.empty();
}
