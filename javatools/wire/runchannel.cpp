#include "javatools/wire/runchannel.h"

#include <algorithm>
#include <cctype>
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
#include <vector>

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

namespace {

using TClock = std::chrono::steady_clock;

// Enough for the IDE to find a place among strangers that connect at once;
// when full the longest waiting one goes.
constexpr std::size_t MaxWaitingClients = 64;

struct TWaitingClient {
    TFileDescriptor Socket;
    std::string Got;
    TClock::time_point Due;
};

enum class TOpening { Partial, Wrong, Secret };

// The length field is the same for every run and the secret is hex digits,
// so a byte off either is wrong at once. The digits themselves are judged
// together, in the same time whatever they are, so that no client learns
// how much of the secret it guessed.
TOpening JudgeOpening(const std::string& got, const std::string& expected)
{
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (i < 2 ? got[i] != expected[i] : !std::isxdigit(static_cast<unsigned char>(got[i])))
            return TOpening::Wrong;
    }
    if (got.size() < expected.size())
        return TOpening::Partial;
    unsigned char differ = 0;
    for (std::size_t i = 2; i < expected.size(); ++i)
        differ |= static_cast<unsigned char>(got[i] ^ expected[i]);
    return differ == 0 ? TOpening::Secret : TOpening::Wrong;
}

// Reads what the client sent of its opening frame, never past it.
TOpening ReadOpening(TWaitingClient& client, const std::string& expected)
{
    char buffer[256];
    const std::size_t wanted = std::min(sizeof buffer, expected.size() - client.Got.size());
    const ssize_t n = ::recv(client.Socket.Get(), buffer, wanted, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return TOpening::Partial;
    if (n <= 0)
        return TOpening::Wrong;
    client.Got.append(buffer, static_cast<std::size_t>(n));
    return JudgeOpening(client.Got, expected);
}

int MillisecondsUntil(TClock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - TClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left + 1, 0, 1000));
}

} // namespace

int AcceptRunClient(int listener, const std::string& secret, int totalMilliseconds, int clientMilliseconds)
{
    if (secret.empty())
        return -1;
    const std::string expected = RunSecretFrame(secret);
    const auto deadline = TClock::now() + std::chrono::milliseconds(totalMilliseconds);
    std::vector<TWaitingClient> waiting;
    while (TClock::now() < deadline) {
        const auto now = TClock::now();
        std::erase_if(waiting, [&](const TWaitingClient& client) { return client.Due <= now; });
        auto wake = deadline;
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const TWaitingClient& client : waiting) {
            fds.push_back({client.Socket.Get(), POLLIN, 0});
            wake = std::min(wake, client.Due);
        }
        const int ready = ::poll(fds.data(), fds.size(), MillisecondsUntil(wake));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        for (std::size_t i = fds.size() - 1; i > 0; --i) {
            if (fds[i].revents == 0)
                continue;
            TWaitingClient& client = waiting[i - 1];
            const TOpening opening = ReadOpening(client, expected);
            if (opening == TOpening::Secret)
                return client.Socket.Release();
            if (opening == TOpening::Wrong)
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
        if (fds[0].revents & POLLIN) {
            TFileDescriptor client(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.Valid())
                continue;
            if (waiting.size() >= MaxWaitingClients)
                waiting.erase(waiting.begin());
            waiting.push_back({std::move(client), {}, TClock::now() + std::chrono::milliseconds(clientMilliseconds)});
        }
    }
    return -1;
}
