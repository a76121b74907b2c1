#include "platform/win/hivewriters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/filedescriptor.h"
#include "platform/rtl/tempfile.h"
#include "platform/win/dirlock.h"
#include "platform/win/processmark.h"
#include "platform/win/regkey.h"

namespace HiveWriters {

namespace {

constexpr std::string_view RecordSuffix = ".writer";
constexpr std::size_t MaxRecordSize = 4096;

constexpr const char* RecordWord = "writer";

std::string HeadOf(int fd, std::size_t count)
{
    std::string bytes(count, '\0');
    ssize_t n = 0;
    while ((n = ::pread(fd, bytes.data(), count, 0)) < 0 && errno == EINTR) {
    }
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// path opened as a regular file of this user, never through a link.
TFileDescriptor OpenOwnFile(const std::string& path, struct stat& st)
{
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Valid() && (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()))
        file.Close();
    return file;
}

// Removes path where it still names the file opened as st.
void RemoveSameFile(const std::string& path, const struct stat& opened)
{
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(path.c_str());
}

// The writer a record at path names, where it is a record of this protocol
// for process number pid.
std::optional<TProcessMark> WriterOf(const std::string& path, long pid, struct stat& st)
{
    const TFileDescriptor file = OpenOwnFile(path, st);
    if (!file.Valid())
        return std::nullopt;
    std::optional<TProcessMark> mark = ProcessMarks::ReadRecord(HeadOf(file.Get(), MaxRecordSize), RecordWord);
    if (mark && mark->Pid != pid)
        return std::nullopt;
    return mark;
}

// What a hive write leaves when killed: nothing yet, or the start of an image.
bool LooksLikeHiveStart(int fd)
{
    return IsHiveFileStart(HeadOf(fd, HiveHeaderSize));
}

// Whether no temporary file is left at path: it was none, or it was a
// killed write's and went.
bool RemoveTemporary(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return true;
    const TFileDescriptor file = OpenOwnFile(path, st);
    if (!file.Valid() || !LooksLikeHiveStart(file.Get()))
        return false;
    RemoveSameFile(path, st);
    return true;
}

// The temporary file a record's name is beside, where it is one of hiveName's.
std::optional<std::string> TemporaryOf(const std::string& recordName, const std::string& hiveName, long& pid)
{
    if (recordName.size() <= RecordSuffix.size() ||
        std::string_view(recordName).substr(recordName.size() - RecordSuffix.size()) != RecordSuffix)
        return std::nullopt;
    std::string temporary = recordName.substr(0, recordName.size() - RecordSuffix.size());
    if (!TTemporaryFile::IsMadeFor(temporary, hiveName, &pid))
        return std::nullopt;
    return temporary;
}

std::vector<std::string> RecordNamesFor(const std::string& dir, const std::string& hiveName)
{
    std::vector<std::string> names;
    std::error_code error;
    long pid = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (TemporaryOf(name, hiveName, pid))
            names.push_back(name);
    }
    return names;
}

void RemoveIfAbandoned(const std::string& dir, const std::string& recordName, const std::string& hiveName)
{
    long pid = 0;
    const std::optional<std::string> temporary = TemporaryOf(recordName, hiveName, pid);
    struct stat record {};
    const std::string recordPath = dir + "/" + recordName;
    const std::optional<TProcessMark> writer = temporary ? WriterOf(recordPath, pid, record) : std::nullopt;
    if (!writer || ProcessMarks::LifeOf(*writer) != TProcessLife::Gone)
        return;
    if (RemoveTemporary(dir + "/" + *temporary))
        RemoveSameFile(recordPath, record);
}

} // namespace

THiveWriterRecord::~THiveWriterRecord()
{
    if (!Path.empty())
        ::unlink(Path.c_str());
}

void THiveWriterRecord::Make(const std::string& temporary)
{
    const std::string path = RecordNameOf(temporary);
    TFileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.Valid())
        throw Exception("Cannot create file \"" + path + "\". " + std::strerror(errno));
    Path = path;
    const std::string text = ProcessMarks::RecordOf(ProcessMarks::MarkOf(::getpid()), RecordWord);
    if (!WriteWholeTo(file.Get(), text.data(), text.size()) || file.Close() != 0)
        throw Exception("Stream write error in file \"" + path + "\". " + std::strerror(errno));
}

std::string RecordNameOf(const std::string& temporary) { return temporary + std::string(RecordSuffix); }

void RemoveAbandonedWrites(const std::string& dir, const std::string& hiveName)
{
    const std::vector<std::string> names = RecordNamesFor(dir, hiveName);
    if (names.empty())
        return;
    // Every writer of the store writes under this lock; one that shares the
    // folder from where the lock does not reach is kept by its record.
    TDirectoryLock dirLock(dir);
    if (!dirLock.Held())
        return;
    for (const std::string& name : names)
        RemoveIfAbandoned(dir, name, hiveName);
}

} // namespace HiveWriters
