#include "javatools/wire/socketconnection.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "javatools/debuglog/debuglog.h"
#include "javatools/wire/debugprotocol.h"
#include "platform/rtl/filedescriptor.h"

namespace {

constexpr int ConnectAttempts = 10;
constexpr auto ConnectPause = std::chrono::milliseconds(500);

bool ResolveHost(const char* host, uint16_t port, sockaddr_storage& address, socklen_t& size)
{
    std::memset(&address, 0, sizeof address);
    if (std::isdigit(static_cast<unsigned char>(host[0]))) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        size = sizeof v4;
        return ::inet_pton(AF_INET, host, &v4.sin_addr) == 1;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    size = found->ai_addrlen;
    ::freeaddrinfo(found);
    if (address.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
    else if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
    else
        return false;
    return true;
}

// A connect to a free port of this machine can pick that very port as its own
// end and meet itself; such a link is no agent.
bool IsConnectedToItself(int socket)
{
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
        return false;
    return localSize == peerSize && std::memcmp(&local, &peer, localSize) == 0;
}

} // namespace

VDSocketConnection::VDSocketConnection(int socket) : Handle(socket)
{
    SetNoDelay(socket);
}

bool VDSocketConnection::WaitReadable()
{
    // No socket: nothing to wait for, and errno says nothing about this call.
    if (Handle < 0) {
        Running = false;
        return false;
    }
    while (Running) {
        pollfd fd{Handle, POLLIN, 0};
        const int ready = ::poll(&fd, 1, 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (ready > 0 && (fd.revents & POLLNVAL))) {
            Running = false;
            return false;
        }
        if (ready > 0)
            return true;
    }
    return false;
}

bool VDSocketConnection::ReadByte(unsigned char& byte)
{
    if (ReadPos < EndPos) {
        byte = Receive[ReadPos++];
        return true;
    }
    LastReceive = ReceiveSome(Receive, static_cast<int>(sizeof Receive));
    if (LastReceive <= 0) {
        Running = false;
        return false;
    }
    ReadPos = 1;
    EndPos = LastReceive;
    byte = Receive[0];
    return true;
}

int VDSocketConnection::ReceiveSome(unsigned char* buffer, int size)
{
    while (WaitReadable()) {
        const ssize_t got = ::recv(Handle, buffer, static_cast<size_t>(size), 0);
        if (got < 0 && errno == EINTR)
            continue;
        return static_cast<int>(got);
    }
    return 0;
}

void VDSocketConnection::Run()
{
    while (Running) {
        unsigned char low = 0;
        unsigned char high = 0;
        if (!ReadByte(low) || !ReadByte(high))
            return;
        const int length = low | (high << 8);
        // An oversized frame is read past and dropped: the stream stays in step.
        const bool fits = length <= DBG_MAX_PAYLOAD;
        for (int i = 0; i < length; ++i) {
            unsigned char byte = 0;
            if (!ReadByte(byte) || !Running)
                return;
            if (fits)
                Frame[i] = static_cast<char>(byte);
        }
        if (fits && length > 0)
            OnMessage(Frame, length);
    }
}

int VDSocketConnection::Send(int length)
{
    if (length < 0 || length > DBG_MAX_PAYLOAD)
        return -1;
    SendFrame[0] = static_cast<char>(length & 0xFF);
    SendFrame[1] = static_cast<char>((length >> 8) & 0xFF);
    return SendBytes(SendFrame, static_cast<size_t>(length) + 2);
}

int VDSocketConnection::SendBytes(const char* data, size_t size)
{
    int result = -1;
    while (size > 0) {
        // MSG_NOSIGNAL: a peer that went away must not kill this process.
        const ssize_t sent = ::send(Handle, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        result = static_cast<int>(sent);
        if (sent <= 0)
            return -1;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return result;
}

void VDDebugConnection::OnMessage(const char* payload, int length)
{
    if (Protocol)
        Protocol->Dispatch(payload, length);
}

bool InitWinsock()
{
    return true;
}

void SetNoDelay(int socket)
{
    if (socket < 0)
        return;
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int ConnectTo(const char* host, uint16_t port)
{
    if (!InitWinsock() || !host || !*host)
        return -1;
    sockaddr_storage address;
    socklen_t size = 0;
    if (!ResolveHost(host, port, address, size)) {
        TheDebugLog().Log(std::string("Debugger: cannot resolve host ") + host);
        return -1;
    }
    int error = 0;
    for (int attempt = 0; attempt < ConnectAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(ConnectPause);
        TFileDescriptor s(::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (s.Get() < 0) {
            error = errno;
            continue;
        }
        if (::connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), size) == 0) {
            if (IsConnectedToItself(s.Get())) {
                error = ECONNREFUSED;
                continue;
            }
            SetNoDelay(s.Get());
            return s.Release();
        }
        error = errno;
    }
    TheDebugLog().Log("Debugger: cannot connect to " + std::string(host) + " port " + std::to_string(port) + ": " +
                      std::strerror(error));
    return -1;
}

int ConnectLocal(uint16_t port)
{
    return ConnectTo("127.0.0.1", port);
}

uint16_t FreeLocalPort()
{
    TFileDescriptor s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.Get() < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system's pick among the free ones
    socklen_t size = sizeof address;
    if (::bind(s.Get(), reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::getsockname(s.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}
