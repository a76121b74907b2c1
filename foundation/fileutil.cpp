#include "foundation/fileutil.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/dateutil.h"
#include "foundation/fileoperator.h"
#include "foundation/fileutilpaths.h"
#include "foundation/progresslist.h"
#include "foundation/vclutils.h"
#include "platform/rtl/filedescriptor.h"
#include "platform/rtl/tempfile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/findfile.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/qtstring.h"
#include "platform/win/fixedpath.h"

namespace FileUtil {

namespace {

constexpr std::size_t BufferSize = 8192;

TWriteCall& WriteCall()
{
    static TWriteCall call;
    return call;
}

ssize_t WriteSome(int fd, const void* data, std::size_t count)
{
    if (const auto& call = WriteCall())
        return call(fd, data, count);
    return ::write(fd, data, count);
}

// Progress values are ints: a larger file counts in larger steps.
int ProgressShift(std::int64_t size)
{
    int shift = 0;
    while ((size >> shift) > INT_MAX)
        ++shift;
    return shift;
}

class TProgressReset {
public:
    explicit TProgressReset(QObject* control) : Control(control) {}
    ~TProgressReset()
    {
        if (Control)
            SetProgressValue(Control, 0);
    }
    TProgressReset(const TProgressReset&) = delete;
    TProgressReset& operator=(const TProgressReset&) = delete;

private:
    QObject* Control;
};

ssize_t ReadSome(int fd, void* data, std::size_t count)
{
    ssize_t got = 0;
    do
        got = ::read(fd, data, count);
    while (got < 0 && errno == EINTR);
    return got;
}

bool WriteAll(int fd, const char* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t done = WriteSome(fd, data, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

// The stream's wording, with the file and why; a transfer that moved nothing
// without a system error ran out of room or data.
std::string CopyErrorText(const char* text, const std::string& fileName, int error)
{
    const std::string reason = error != 0 ? std::strerror(error) : "Unexpected end of file";
    return std::string(text) + " in file \"" + fileName + "\". " + reason;
}

[[noreturn]] void CannotCreate(const std::string& target)
{
    throw EFCreateError(Format("Cannot create file %s", {target}));
}

// The file the data goes to: a symbolic link to a file is written through
// (the link stays), as opening it for writing would.
std::string ResolvedTarget(const std::string& target)
{
    struct stat lst {};
    if (::lstat(target.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode))
        return target;
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(target, ec);
    if (ec)
        CannotCreate(target);
    return resolved.string();
}

// The mode of the file that replaces or creates the target.
mode_t TargetMode(const struct stat* existing, const struct stat& source, const TCopyOptions& options)
{
    if (existing)
        return (existing->st_mode & 07777) | (options.OverwriteReadOnly ? S_IWUSR : 0);
    return options.KeepMode ? (source.st_mode & 07777) : 0666;
}

void CopyData(int in, int out, std::int64_t size, const TCopyOptions& options, const std::string& sourceName,
              const std::string& targetName)
{
    std::vector<char> buffer(BufferSize);
    std::int64_t total = 0;
    for (;;) {
        errno = 0;
        const ssize_t got = ReadSome(in, buffer.data(), buffer.size());
        if (got < 0)
            throw EReadError(CopyErrorText("Stream read error", sourceName, errno));
        total += got;
        errno = 0;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got)))
            throw EWriteError(CopyErrorText("Stream write error", targetName, errno));
        if (options.OnBlock && !options.OnBlock(total, size))
            Abort();
        if (static_cast<std::size_t>(got) < buffer.size())
            break;
    }
}

} // namespace

// ------------------------------------------------------------ paths

std::string NormalDir(const std::string& dirName)
{
    if (dirName.empty() || IsSep(dirName.back()) || IsDriveText(dirName))
        return Slashes(dirName);
    return Slashes(dirName) + "/";
}

std::string RemoveBackSlash(const std::string& dirName)
{
    if (dirName.size() <= 1 || IsDriveRoot(dirName) || !IsSep(dirName.back()))
        return Slashes(dirName);
    return Slashes(dirName.substr(0, dirName.size() - 1));
}

bool DirExists(const std::string& name)
{
    if (name.empty())
        return false;
    const int attr = FileGetAttr(Slashes(name));
    return attr != -1 && (attr & faDirectory) != 0;
}

void ForceDirectories(const std::string& dir)
{
    if (dir.empty())
        return;
    std::string path = Slashes(dir);
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path == "/" || IsDriveText(path) || DirExists(path))
        return;
    const std::string parent = ParentDir(path);
    if (parent == path)
        return;
    if (!parent.empty())
        ForceDirectories(parent);
    ::mkdir(path.c_str(), 0777);
}

std::string GetTempDir() { return NormalDir(PathFromQString(QDir::tempPath())); }

std::string GetWindowsDir() { return MapFixedLocation("c:\\Windows"); }

std::string GetSystemDir() { return MapFixedLocation("c:\\Windows\\System32"); }

bool ValidFileName(const std::string& fileName)
{
    return !fileName.empty() && fileName.find_first_of("<>\"[]|") == std::string::npos;
}

std::string ShortToLongFileName(const std::string& shortName)
{
    const std::string path = Slashes(shortName);
    struct stat st {};
    if (path.empty() || path.back() == '/' || ::lstat(path.c_str(), &st) != 0)
        return {};
    return LastComponent(path);
}

std::string LongToShortFileName(const std::string& longName) { return ShortToLongFileName(longName); }

namespace {

std::string ConvertPath(const std::string& name, std::string (*convert)(const std::string&))
{
    std::string text = Slashes(name);
    std::string result;
    for (std::size_t sep = text.rfind('/'); sep != std::string::npos; sep = text.rfind('/')) {
        result = "/" + convert(text) + result;
        text.resize(sep);
    }
    return text + result;
}

} // namespace

std::string ShortToLongPath(const std::string& shortName) { return ConvertPath(shortName, ShortToLongFileName); }

std::string LongToShortPath(const std::string& longName) { return ConvertPath(longName, LongToShortFileName); }

// ------------------------------------------------------------ copies

void CopyFileTo(const std::string& sourceName, const std::string& targetName, const TCopyOptions& options)
{
    const std::string source = Slashes(sourceName);
    TFileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat src {};
    if (!in.Valid() || ::fstat(in.Get(), &src) != 0 || S_ISDIR(src.st_mode))
        throw EFOpenError(Format("Cannot open file %s", {sourceName}));

    ForceDirectories(ParentDir(Slashes(targetName)));
    const std::string target = ResolvedTarget(Slashes(targetName));
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        // Checked on the bits, not left to open failing: root may write anyway.
        const bool readOnly = (existing.st_mode & S_IWUSR) == 0;
        const bool sameFile = existing.st_dev == src.st_dev && existing.st_ino == src.st_ino;
        if (S_ISDIR(existing.st_mode) || sameFile || (readOnly && !options.OverwriteReadOnly))
            CannotCreate(targetName);
    }
    TTemporaryFile temp(target, TargetMode(exists ? &existing : nullptr, src, options));
    if (!temp.Valid())
        CannotCreate(targetName);
    if (exists || options.KeepMode)
        ::fchmod(temp.Handle(), TargetMode(exists ? &existing : nullptr, src, options));

    CopyData(in.Get(), temp.Handle(), src.st_size, options, sourceName, targetName);
    const timespec times[2] = {src.st_atim, src.st_mtim};
    errno = 0;
    if (::futimens(temp.Handle(), times) != 0 || !temp.Finish())
        throw EWriteError(CopyErrorText("Stream write error", targetName, errno));
    if (!temp.Commit())
        CannotCreate(targetName);
}

void CopyFile(const std::string& fileName, const std::string& destName, QObject* progressControl)
{
    CopyFileEx(fileName, destName, false, false, progressControl);
}

namespace {

void ShellTransfer(TFileOperation operation, const std::string& fileName, const std::string& destName,
                   bool confirm)
{
    TRxFileOperator op(nullptr);
    op.SetSource(fileName);
    op.SetDestination(destName);
    op.SetOperation(operation);
    TFileOperFlags options = op.GetOptions() & ~flAllowUndo;
    if (!confirm)
        options |= flNoConfirmation;
    op.SetOptions(options);
    if (!op.Execute() || op.GetAborted())
        Abort();
}

} // namespace

void CopyFileEx(const std::string& fileName, const std::string& destName, bool overwriteReadOnly, bool shellDialog,
                QObject* progressControl)
{
    if (shellDialog) {
        ShellTransfer(foCopy, fileName, destName, !overwriteReadOnly);
        return;
    }
    std::string target = destName;
    if (DirExists(destName))
        target = NormalDir(destName) + LastComponent(Slashes(fileName));

    const std::int64_t size = GetFileSize(fileName);
    const int shift = ProgressShift(size);
    TProgressReset reset(progressControl);
    if (progressControl) {
        SetProgressMax(progressControl, static_cast<int>(std::max<std::int64_t>(size, 0) >> shift));
        SetProgressMin(progressControl, 0);
        SetProgressValue(progressControl, 0);
    }
    TCopyOptions options;
    options.OverwriteReadOnly = overwriteReadOnly;
    if (progressControl)
        options.OnBlock = [progressControl, shift](std::int64_t copied, std::int64_t) {
            SetProgressValue(progressControl, static_cast<int>(copied >> shift));
            return true;
        };
    CopyFileTo(fileName, target, options);
}

// ------------------------------------------------------------ moves

void MoveFile(const std::string& fileName, const std::string& destName)
{
    const std::string source = Slashes(fileName);
    const std::string target = ExpandPath(destName);
    if (RenameNoReplace(source, target) == 0)
        return;
    struct stat src {};
    if (::lstat(source.c_str(), &src) != 0)
        return;
    struct stat dst {};
    if (::lstat(target.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
        // Already there: one name of the file, or two hard links to it.
        if (ExpandPath(source) != target)
            ::unlink(source.c_str());
        return;
    }
    // Unlinking needs no write permission on the file itself, so its
    // read-only state is left as it is.
    TCopyOptions options;
    options.KeepMode = true;
    CopyFileTo(source, DirExists(target) ? NormalDir(target) + LastComponent(source) : target, options);
    if (::unlink(source.c_str()) != 0)
        RaiseWin32Error(static_cast<DWORD>(errno));
}

void MoveFileEx(const std::string& fileName, const std::string& destName, bool shellDialog)
{
    if (!shellDialog) {
        MoveFile(fileName, destName);
        return;
    }
    const bool sameDir = AnsiSameText(DirPart(ExpandPath(fileName)), DirPart(ExpandPath(destName)));
    ShellTransfer(sameDir ? foRename : foMove, fileName, destName, false);
}

// ------------------------------------------------------------ queries

std::int64_t GetFileSize(const std::string& fileName)
{
    struct stat st {};
    if (fileName.empty() || ::stat(Slashes(fileName).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

TDateTime FileDateTime(const std::string& fileName)
{
    struct stat st {};
    if (fileName.empty() || ::stat(Slashes(fileName).c_str(), &st) != 0)
        return NullDate;
    tm local{};
    localtime_r(&st.st_mtime, &local);
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint16_t>(local.tm_mon + 1),
                       static_cast<std::uint16_t>(local.tm_mday), date) ||
        !TryEncodeTime(static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
                       static_cast<std::uint16_t>(std::min(local.tm_sec, 59)), 0, time))
        return NullDate;
    return date + time;
}

bool HasAttr(const std::string& fileName, int attr)
{
    const int found = fileName.empty() ? -1 : FileGetAttr(Slashes(fileName));
    return found != -1 && (found & attr) == attr;
}

// ------------------------------------------------------------ deletions

bool DeleteFiles(const std::string& fileMask)
{
    const std::string mask = ExpandPath(fileMask);
    const std::string dir = DirPart(mask);
    const std::string pattern = LastComponent(mask);
    std::vector<std::string> names;
    // A readable directory always holds "." and "..", which a mask like
    // "*.*" finds (and which are never deleted).
    bool found = ListDirectory(dir, names) && MatchesMask(".", pattern);
    for (const std::string& name : names) {
        if (!MatchesMask(name, pattern))
            continue;
        found = true;
        if (name[0] == '.')
            continue;
        struct stat st {};
        const std::string path = dir + name;
        if (::lstat(path.c_str(), &st) != 0)
            return false;
        if (S_ISDIR(st.st_mode))
            continue;
        // A link is removed as a link.
        if (::unlink(path.c_str()) != 0)
            return false;
    }
    return found;
}

bool DeleteFilesEx(const std::vector<std::string>& fileMasks)
{
    for (const std::string& mask : fileMasks)
        if (!DeleteFiles(mask))
            return false;
    return true;
}

bool ClearDir(const std::string& path, bool deleteDir)
{
    const std::string dir = Slashes(path);
    struct stat st {};
    // A link to a directory leads out of the tree the caller named.
    if (dir.empty() || ::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Windows deletes in read-only folders; here the folder needs write access.
    if ((st.st_mode & S_IWUSR) == 0)
        ::chmod(dir.c_str(), (st.st_mode & 07777) | S_IWUSR);
    const std::string base = NormalDir(dir);
    std::vector<std::string> names;
    // An unreadable folder is not cleared: no success to report.
    const bool listed = ListDirectory(base, names);
    bool result = listed;
    for (const std::string& name : names) {
        if (name[0] == '.')
            continue;
        const std::string entry = base + name;
        struct stat est {};
        if (::lstat(entry.c_str(), &est) != 0) {
            result = false;
            continue;
        }
        if (S_ISDIR(est.st_mode))
            result = ClearDir(entry, deleteDir) && result;
        else
            result = ::unlink(entry.c_str()) == 0 && result;
    }
    if (deleteDir && result && RemoveBackSlash(dir) != "/" && !IsDriveText(RemoveBackSlash(dir)))
        result = ::rmdir(dir.c_str()) == 0;
    return result;
}

// ------------------------------------------------------------ locks

namespace {

int OfdLock(int handle, std::int64_t offset, std::int64_t lockSize, bool unlock)
{
    if (offset < 0 || lockSize < 0)
        return EINVAL;
    if (lockSize == 0) // Linux would take 0 as "to the end of the file"
        return 0;
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0)
        return errno;
    struct flock lock {};
    // A descriptor open for reading only can hold only a shared lock.
    lock.l_type = unlock ? F_UNLCK : ((flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK);
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(lockSize);
    lock.l_pid = 0;
    return ::fcntl(handle, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

} // namespace

int FileLock(int handle, std::int64_t offset, std::int64_t lockSize) { return OfdLock(handle, offset, lockSize, false); }

int FileUnlock(int handle, std::int64_t offset, std::int64_t lockSize)
{
    return OfdLock(handle, offset, lockSize, true);
}

// ------------------------------------------------------------ shortcuts

std::string FileLinkFolder(int folder)
{
    switch (folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return PathFromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    case CSIDL_PROGRAMS:
        return PathFromQString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + "/applications";
    case CSIDL_STARTUP:
        return PathFromQString(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + "/autostart";
    default:
        RaiseWin32Error(EINVAL);
        return {};
    }
}

namespace {

std::string LinkPath(const std::string& displayName, int folder)
{
    return NormalDir(FileLinkFolder(folder)) + displayName + ".desktop";
}

} // namespace

void CreateFileLink(const std::string& fileName, const std::string& displayName, int folder)
{
    const std::string path = LinkPath(displayName, folder);
    ForceDirectories(DirPart(path));
    // Desktops start only entries marked executable from the desktop folder.
    const bool desktop = folder == CSIDL_DESKTOP || folder == CSIDL_DESKTOPDIRECTORY;
    const std::string text = DesktopEntryText(ExpandPath(fileName), displayName);
    errno = 0;
    TTemporaryFile temp(path, desktop ? 0755 : 0644);
    const bool written = temp.Valid() && WriteAll(temp.Handle(), text.data(), text.size()) && temp.Commit();
    if (!temp.Valid())
        errno = temp.Error();
    if (!written)
        RaiseWin32Error(static_cast<DWORD>(errno ? errno : EIO));
}

void DeleteFileLink(const std::string& displayName, int folder) { ::unlink(LinkPath(displayName, folder).c_str()); }

// ------------------------------------------------------------ test seam

void SetWriteCall(TWriteCall call) { WriteCall() = std::move(call); }

} // namespace FileUtil
