#include "wirefixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

LoopbackLink::LoopbackLink()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener);
        throw std::runtime_error("no loopback listener");
    }
    Writer = ConnectLocal(ntohs(address.sin_port));
    Reader = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    if (Writer < 0 || Reader < 0)
        throw std::runtime_error("no loopback link");
}

LoopbackLink::~LoopbackLink()
{
    CloseWriter();
    if (Reader >= 0)
        ::close(Reader);
}

void LoopbackLink::CloseWriter()
{
    if (Writer >= 0)
        ::close(Writer);
    Writer = -1;
}

void LoopbackLink::WriteRaw(const std::string& bytes) const
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(Writer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("send failed");
        done += static_cast<size_t>(n);
    }
}

std::string LoopbackLink::ReadRaw(size_t count) const
{
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + EventWaitLimit();
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{Reader, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(Reader, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

void RecordingProtocol::OnSetBreakpoint(const char* c, const char* m, const char* s, int l)
{
    Add(std::string("SetBreakpoint ") + c + "|" + m + "|" + s + "|" + std::to_string(l));
}

void RecordingProtocol::OnClearBreakpoint(const char* c, const char* m, const char* s, int l)
{
    Add(std::string("ClearBreakpoint ") + c + "|" + m + "|" + s + "|" + std::to_string(l));
}

void RecordingProtocol::Add(std::string call)
{
    std::lock_guard<std::mutex> guard(Lock);
    Recorded.push_back(std::move(call));
    Changed.notify_all();
}

std::vector<std::string> RecordingProtocol::WaitFor(size_t count)
{
    std::unique_lock<std::mutex> guard(Lock);
    Changed.wait_for(guard, EventWaitLimit(), [&] { return Recorded.size() >= count; });
    return Recorded;
}

std::vector<std::string> RecordingProtocol::Calls()
{
    std::lock_guard<std::mutex> guard(Lock);
    return Recorded;
}

LoopThread::LoopThread(VDSocketConnection& connection) : Connection(connection)
{
    Thread = std::thread([this] {
        Connection.Run();
        std::lock_guard<std::mutex> guard(Lock);
        Ended = true;
        Changed.notify_all();
    });
}

LoopThread::~LoopThread()
{
    Connection.Stop();
    ::shutdown(Connection.Socket(), SHUT_RD); // wakes the loop's wait at once
    Thread.join();
}

bool LoopThread::WaitEnded(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> guard(Lock);
    return Changed.wait_for(guard, wait, [&] { return Ended; });
}

std::string Frame(const std::string& payload)
{
    std::string frame;
    frame += static_cast<char>(payload.size() & 0xFF);
    frame += static_cast<char>((payload.size() >> 8) & 0xFF);
    return frame + payload;
}
