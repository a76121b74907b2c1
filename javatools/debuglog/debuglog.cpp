#include "javatools/debuglog/debuglog.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/tempfile.h"
#include "platform/win/fixedpath.h"

namespace {

void WriteAll(int handle, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(handle, data, size);
        if (n <= 0)
            return; // write errors are not reported
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Whether another handle of this process is open on the file: a second log
// here (a library's own, as the designer's natives load into the IDE's
// machine) joins the file instead of emptying what the first has written.
bool OpenElsewhereInThisProcess(int handle)
{
    struct stat own {};
    if (::fstat(handle, &own) != 0)
        return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int other = -1;
        const std::string name = entry.path().filename().string();
        const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), other);
        if (failed != std::errc() || end != name.data() + name.size() || other == handle)
            continue;
        struct stat st {};
        if (::fstat(other, &st) == 0 && st.st_dev == own.st_dev && st.st_ino == own.st_ino)
            return true;
    }
    return false;
}

// The log file itself, emptied unless this process already logs to it, for
// appending. The deliverables share the one file, so a plain log file is
// kept and emptied in place; anything else at the name (a link, a file
// linked elsewhere too, a FIFO) is replaced by a new file, never written
// through.
int OpenEmptied(const std::string& name)
{
    int handle = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st {};
    if (handle >= 0 && (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
        ::close(handle);
        handle = -1;
        errno = ELOOP;
    }
    if (handle < 0 && (errno == ELOOP || errno == ENXIO))
        handle = CreateReplacingFile(name);
    if (handle < 0)
        return -1;
    // Appending: every write lands at the file's end in one step, whoever
    // else writes to it (another process, or a second log in this one).
    const bool joining = OpenElsewhereInThisProcess(handle);
    if ((!joining && ::ftruncate(handle, 0) != 0) || ::fcntl(handle, F_SETFL, O_APPEND) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

} // namespace

DebugLog::DebugLog(const std::string& baseName) : Name(MapFixedLocation(baseName + ".log")), Handle(OpenEmptied(Name)) {}

DebugLog::~DebugLog()
{
    Log("DebugLog: Deleting File Handle!");
    if (Handle >= 0)
        ::close(Handle);
}

void DebugLog::Log(const std::string& text)
{
    if (Handle < 0)
        return;
    // One write per entry: appended whole, never split by another writer's.
    std::string line = text;
    line += '\n';
    WriteAll(Handle, line.data(), line.size());
}

DebugLog& TheDebugLog()
{
    static DebugLog log("c:\\DebugLog");
    return log;
}
