#include "javatools/debuglog/debuglog.h"

#include <fcntl.h>
#include <unistd.h>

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

} // namespace

DebugLog::DebugLog(const std::string& baseName) : Name(MapFixedLocation(baseName + ".log"))
{
    const int created = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (created >= 0)
        ::close(created);
    // Appending: every write lands at the file's end in one step, whoever
    // else writes to it (another process, or a second log in this one).
    Handle = ::open(Name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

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
