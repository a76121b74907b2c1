#include "javatools/wire/runchannel.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/rtl/filedescriptor.h"
#include "platform/rtl/tempfile.h"

namespace {

const char* const SecretFile = "secret";
const char* const PortFile = "port";
constexpr std::size_t SecretBytes = 32;

std::string RandomHex(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::getrandom(raw.data() + done, bytes - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        done += static_cast<std::size_t>(n);
    }
    std::string hex;
    for (const char c : raw) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
        hex += two;
    }
    return hex;
}

// A file of the channel, written whole under another name and renamed, so
// the reader never sees part of it; only this user may read it.
bool WriteChannelFile(const std::string& path, const std::string& text)
{
    TTemporaryFile file(path, 0600);
    return file.Valid() && file.Write(text.data(), text.size()) && file.Commit();
}

// Read only when it is this user's own file, readable by nobody else.
bool ReadPrivateFile(const std::string& path, std::string& text)
{
    const TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0 || st.st_size > 256)
        return false;
    char buffer[257];
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0)
        return false;
    text.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

bool IsPrivateFolder(const std::string& folder)
{
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool ProcessEnded(pid_t process)
{
    if (process <= 0)
        return false;
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == process;
}

bool ReceiveAll(int socket, char* data, std::size_t size, std::chrono::steady_clock::time_point deadline)
{
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{socket, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::recv(socket, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

TRunChannel::~TRunChannel()
{
    if (Dir.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
}

bool TRunChannel::Open()
{
    Key = RandomHex(SecretBytes);
    if (Key.empty())
        return false;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvex-run-XXXXXX";
    // mkdtemp makes it 0700: nobody else may enter.
    if (!::mkdtemp(pattern.data()))
        return false;
    Dir = pattern;
    return WriteChannelFile(Dir + "/" + SecretFile, Key);
}

std::uint16_t TRunChannel::WaitForPort(pid_t process, int milliseconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        std::string text;
        if (ReadPrivateFile(Dir + "/" + PortFile, text)) {
            char* end = nullptr;
            const unsigned long port = std::strtoul(text.c_str(), &end, 10);
            if (end != text.c_str() && *end == '\0' && port > 0 && port <= 65535)
                return static_cast<std::uint16_t>(port);
        }
        if (ProcessEnded(process) || std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ReadRunSecret(const std::string& folder)
{
    std::string secret;
    if (folder.empty() || !IsPrivateFolder(folder) || !ReadPrivateFile(folder + "/" + SecretFile, secret) ||
        secret.size() != SecretBytes * 2)
        return {};
    return secret;
}

bool PublishRunPort(const std::string& folder, std::uint16_t port)
{
    return WriteChannelFile(folder + "/" + PortFile, std::to_string(port));
}

std::string RunSecretFrame(const std::string& secret)
{
    const std::size_t size = secret.size();
    return std::string{static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF)} + secret;
}

bool ReceiveRunSecret(int socket, const std::string& secret, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    unsigned char header[2];
    if (secret.empty() || !ReceiveAll(socket, reinterpret_cast<char*>(header), 2, deadline))
        return false;
    const std::size_t size = header[0] | (header[1] << 8);
    if (size != secret.size())
        return false;
    std::string got(size, '\0');
    if (!ReceiveAll(socket, got.data(), size, deadline))
        return false;
    // The same time whatever the bytes.
    unsigned char differ = 0;
    for (std::size_t i = 0; i < size; ++i)
        differ |= static_cast<unsigned char>(got[i] ^ secret[i]);
    return differ == 0;
}
