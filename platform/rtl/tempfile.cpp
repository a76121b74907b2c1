#include "platform/rtl/tempfile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Not guessable: a planted file of the next name would only make the
// exclusive creation fail, but a guess costs an attacker nothing.
std::string NextTag()
{
    static std::atomic<std::uint64_t> counter{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }()};
    const std::uint64_t value = counter.fetch_add(0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(::getpid());
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The name a temporary file starts with: the target's, cut so that the
// whole stays within the longest file name.
std::string TemporaryBase(const std::string& targetName)
{
    return targetName.substr(0, 200);
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string TTemporaryFile::NameFor(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + TemporaryBase(name) + ".tmp" + std::to_string(::getpid()) + "." + NextTag();
}

TTemporaryFile::TTemporaryFile(std::string target, mode_t mode) : TargetPath(std::move(target))
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        TempPath = NameFor(TargetPath);
        Fd = ::open(TempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (Fd >= 0 || errno != EEXIST)
            break;
    }
    Err = Fd >= 0 ? 0 : errno;
}

TTemporaryFile::~TTemporaryFile()
{
    if (Fd >= 0)
        ::close(Fd);
    if (!Kept && Err == 0)
        ::unlink(TempPath.c_str());
}

bool WriteWholeTo(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TTemporaryFile::Write(const void* data, std::size_t size)
{
    if (!WriteWholeTo(Fd, data, size))
        return false;
    Written += static_cast<std::int64_t>(size);
    return true;
}

bool TTemporaryFile::Finish()
{
    if (Fd < 0)
        return Err == 0;
    const bool synced = ::fsync(Fd) == 0;
    const int error = errno;
    const int fd = Fd;
    Fd = -1;
    const bool closed = ::close(fd) == 0;
    if (!synced)
        errno = error;
    return synced && closed;
}

bool TTemporaryFile::Commit()
{
    if (!Finish())
        return false;
    if (::rename(TempPath.c_str(), TargetPath.c_str()) != 0)
        return false;
    Kept = true;
    return true;
}

bool TTemporaryFile::Release()
{
    if (!Finish())
        return false;
    Kept = true;
    return true;
}

int TTemporaryFile::TakeHandle()
{
    const int fd = Fd;
    Fd = -1;
    Kept = true;
    return fd;
}

namespace {

// "<name>.tmp<pid>.<16 lowercase hex digits>", as NameFor makes them.
bool MatchesMadeFor(const std::string& name, const std::string& targetName, long* pid)
{
    const std::string prefix = TemporaryBase(targetName) + ".tmp";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::string rest = name.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos)
        return false;
    const std::string tag = rest.substr(dot + 1);
    const auto isTagDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    if (tag.size() != 16 || !std::all_of(tag.begin(), tag.end(), isTagDigit))
        return false;
    rest.resize(dot);
    if (!AllDigits(rest))
        return false;
    if (pid)
        *pid = std::stol(rest);
    return true;
}

} // namespace

bool TTemporaryFile::IsMadeFor(const std::string& name, const std::string& targetName, long* pid)
{
    return MatchesMadeFor(name, targetName, pid);
}

int CreateReplacingFile(const std::string& path, mode_t mode)
{
    TTemporaryFile temp(path, mode);
    if (!temp.Valid()) {
        errno = temp.Error();
        return -1;
    }
    struct stat old {};
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(temp.Handle(), old.st_mode & 0777);
    // No fsync: the caller writes the contents afterwards, as it would into
    // a truncated file.
    if (::rename(temp.Path().c_str(), path.c_str()) != 0)
        return -1;
    return temp.TakeHandle();
}

namespace {

bool CopyInto(int source, TTemporaryFile& out)
{
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(source, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!out.Write(block, static_cast<std::size_t>(n)))
            return false;
    }
}

} // namespace

bool PlaceCopy(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        errno = EINVAL;
        return false;
    }
    // The same bytes without a copy; a file that only hard links to it is
    // still never written in place, since every save replaces its files.
    const std::string linked = TTemporaryFile::NameFor(target);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (::rename(linked.c_str(), target.c_str()) == 0) {
            // Onto a name of the same file a rename does nothing and leaves
            // the temporary name behind.
            ::unlink(linked.c_str());
            ::close(in);
            return true;
        }
        ::unlink(linked.c_str());
    }
    TTemporaryFile out(target, st.st_mode & 0777);
    bool done = out.Valid() && CopyInto(in, out);
    const int error = errno;
    ::close(in);
    if (done) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.Handle(), times);
        done = out.Commit();
    }
    if (!done)
        errno = out.Valid() ? error : out.Error();
    return done;
}
