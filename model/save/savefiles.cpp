#include "model/save/savefiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/fileutilpaths.h"
#include "model/save/savejournal.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tempfile.h"

namespace SaveFiles {

namespace fs = std::filesystem;

constexpr std::size_t ShownNameLimit = 160;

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
    static std::mutex guard;
    static std::mt19937_64 random;
    static pid_t seededFor = 0;
    const std::lock_guard lock(guard);
    if (seededFor != ::getpid()) {
        std::random_device device;
        random.seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
        seededFor = ::getpid();
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    return text;
}

// prefix followed by digits lower-case hex digits, as RandomTag gives them.
bool IsTagged(const std::string& name, const std::string& prefix, std::size_t digits)
{
    if (name.size() != prefix.size() + digits || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool IsStageName(const std::string& name) { return IsTagged(name, StagePrefix, 16); }

std::string TokenMakingName(const std::string& token) { return std::string(TokenName) + "." + token; }

bool IsTokenName(const std::string& name)
{
    return name == TokenName || IsTagged(name, std::string(TokenName) + ".", 32);
}

void RemoveTokenLast(const std::vector<std::string>& entries, const std::function<void(const std::string&)>& remove)
{
    for (const bool token : {false, true})
        for (const std::string& name : entries)
            if (IsTokenName(name) == token)
                remove(name);
}

bool HoldsToken(const TFolder& stage, const std::string& token)
{
    return stage && !token.empty() &&
           (ReadPlain(stage.Get(), TokenName, false) == token ||
            KindAt(stage, TokenMakingName(token)) == TKind::Plain);
}

bool IsBareName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

[[noreturn]] void RaiseCannotCreate(const std::string& shown, int error)
{
    throw EFCreateError("Cannot create file \"" + shown + "\". " + std::strerror(error));
}

std::string ShortenedForDisplay(const std::string& name)
{
    if (name.size() <= ShownNameLimit)
        return name;
    return name.substr(0, ShownNameLimit) + "... (" + std::to_string(name.size()) + " characters)";
}

// A save may have thousands.
constexpr std::size_t ListedNameLimit = 20;

std::string Listed(const std::vector<std::string>& files)
{
    std::string text;
    for (std::size_t i = 0; i < files.size() && i < ListedNameLimit; ++i)
        text += (text.empty() ? "" : ", ") + ShortenedForDisplay(files[i]);
    if (files.size() > ListedNameLimit)
        text += " and " + std::to_string(files.size() - ListedNameLimit) + " more";
    return text;
}

std::int64_t ParsedSize(const std::string& text)
{
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoll(text);
}

std::string TFolder::Show(const std::string& name) const
{
    return ShortenedForDisplay((fs::path(Shown) / name).string());
}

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

TKind KindAt(const TFolder& folder, const std::string& name)
{
    if (!folder)
        return TKind::Missing;
    struct stat st {};
    if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? TKind::Missing : TKind::Other;
    return S_ISREG(st.st_mode) ? TKind::Plain : TKind::Other;
}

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

std::vector<std::string> RemoveStageFolder(const std::string& folder)
{
    std::vector<std::string> removed;
    const TFolder stage(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), folder);
    const auto remove = [&](const std::string& name) {
        if (KindAt(stage, name) == TKind::Plain && ::unlinkat(stage.Get(), name.c_str(), 0) == 0)
            removed.push_back(stage.Show(name));
    };
    RemoveTokenLast(EntriesOf(stage), remove);
    RemoveEmptyFolder(AT_FDCWD, folder);
    return removed;
}

// A file system in user space keeps a file removed while it is open under
// a hidden name until its last close has reached it, a moment after the
// close.
bool HoldsOnlyLingering(int dirFd, const std::string& name)
{
    const TFolder folder(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), name);
    const std::vector<std::string> entries = EntriesOf(folder);
    return !entries.empty() && std::all_of(entries.begin(), entries.end(), [](const std::string& entry) {
        return entry.rfind(".fuse_hidden", 0) == 0;
    });
}

bool RemoveEmptyFolder(int dirFd, const std::string& name)
{
    for (int attempt = 0;; ++attempt) {
        if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0)
            return true;
        if ((errno != ENOTEMPTY && errno != EEXIST) || attempt == 200 || !HoldsOnlyLingering(dirFd, name))
            return false;
        ::usleep(5000);
    }
}

std::string InterruptedSaveName(const std::string& file, int n)
{
    return file + " (interrupted save" + (n == 1 ? std::string() : " " + std::to_string(n)) + ")";
}

std::string MoveAsideAsInterrupted(const TFolder& project, const std::string& name, const std::string& projectFile)
{
    // However often a save of it is cut short, each gets a name.
    for (int n = 1; n <= 100000; ++n) {
        const std::string aside = InterruptedSaveName(projectFile, n);
        if (::renameat2(project.Get(), name.c_str(), project.Get(), aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return {};
        // A file system without that flag: only onto nothing.
        if (KindAt(project, aside) != TKind::Missing)
            continue;
        if (::renameat(project.Get(), name.c_str(), project.Get(), aside.c_str()) == 0)
            return aside;
        return {};
    }
    errno = EEXIST;
    return {};
}

bool CopyProven(int fromDir, const std::string& name, int toDir, const std::string& copyName,
                const TFileFingerprint& print)
{
    const TFileDescriptor from(::openat(fromDir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!from.Valid() || ::fstat(from.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    TFileDescriptor to(
        ::openat(toDir, copyName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777));
    if (!to.Valid())
        return false;
    bool written = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = n == 0;
            break;
        }
        if (!WriteWholeTo(to.Get(), buffer, static_cast<std::size_t>(n))) {
            written = false;
            break;
        }
    }
    written = written && ::fsync(to.Get()) == 0;
    const int error = errno;
    to.Close();
    if (written && FingerprintOf(toDir, copyName, false) == print)
        return true;
    ::unlinkat(toDir, copyName.c_str(), 0);
    errno = written ? EIO : error;
    return false;
}


std::string ReadPlain(int dirFd, const std::string& name, bool followLink)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const TFileDescriptor fd(::openat(dirFd, name.c_str(), flags));
    if (!fd.Valid())
        return {};
    std::string bytes;
    struct stat st {};
    if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= SaveFiles::MaxProjectFileSize) {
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

} // namespace SaveFiles
