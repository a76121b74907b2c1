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

// A journal moves files only within the project: each into the project's
// folder (or onto the project file a link names), and only from a temporary
// file of its own name beside it.
bool IsOurs(const TSaveJournal::TEntry& entry, const std::string& projectPath)
{
    std::error_code error;
    const fs::path target(entry.Target);
    const fs::path staged(entry.Staged);
    const fs::path projectFolder = fs::path(projectPath).has_parent_path() ? fs::path(projectPath).parent_path() : ".";
    const fs::path targetFolder = target.has_parent_path() ? target.parent_path() : ".";
    const bool inProject = fs::equivalent(targetFolder, projectFolder, error) ||
                           fs::weakly_canonical(target, error) == fs::weakly_canonical(projectPath, error);
    return inProject && staged.parent_path() == target.parent_path() &&
           TTemporaryFile::IsTemporaryOf(staged.filename().string(), target.filename().string());
}

// The temporary files a killed save left in the folder, of processes that
// are gone.
std::vector<std::string> LeftoverTemporaries(const std::string& folder)
{
    std::vector<std::string> found;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return found;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const std::size_t at = name.rfind(".tmp");
        long pid = 0;
        if (at == std::string::npos || at == 0 || !TTemporaryFile::IsTemporaryOf(name, name.substr(0, at), &pid))
            continue;
        if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            found.push_back((fs::path(folder) / name).string());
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

std::string TSaveJournal::Recover(const std::string& projectPath)
{
    const std::string journalPath = PathFor(projectPath);
    struct stat st {};
    if (::lstat(journalPath.c_str(), &st) == 0) {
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
        if (ours) {
            Complete(journalPath, entries);
            return SSaveCompleted;
        }
        // Not a journal this system wrote: it moves nothing.
        ::unlink(journalPath.c_str());
    }
    const std::vector<std::string> leftovers = LeftoverTemporaries(FolderOf(projectPath));
    for (const std::string& file : leftovers)
        ::unlink(file.c_str());
    return leftovers.empty() ? std::string() : SSaveUndone;
}
