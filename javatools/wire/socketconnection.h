#pragma once
// The framed TCP connection of the debug wire protocol: a frame is a 2-byte
// little-endian payload length and the payload. Also the IDE's connect side.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class VDDebugProtocol;

class VDSocketConnection {
public:
    // The connection does not own the socket; -1 gives a loop that ends at once.
    explicit VDSocketConnection(int socket);
    virtual ~VDSocketConnection() = default;
    VDSocketConnection(const VDSocketConnection&) = delete;
    VDSocketConnection& operator=(const VDSocketConnection&) = delete;

    virtual void OnMessage(const char* /*payload*/, int /*length*/) {}

    // The frame loop on the calling thread; returns when the link ends or
    // Stop was called (noticed within about a second).
    void Run();
    void Stop() { Running = false; }
    bool IsRunning() const { return Running; }

    // The payload area of the send frame (DBG_MAX_PAYLOAD bytes). Whoever
    // writes it holds LockSend until Send has returned.
    char* GetBuffer() { return SendFrame + 2; }
    std::unique_lock<std::mutex> LockSend() { return std::unique_lock<std::mutex>(SendMutex); }
    // Sends the frame of the payload written into GetBuffer(): the result of
    // the last send call (-1 when it failed, which drops the rest).
    int Send(int length);
    // Sends frames laid out whole (length bytes and payload each) in one go;
    // the caller holds LockSend. The result as for Send.
    int SendBytes(const char* data, size_t size);

    int Socket() const { return Handle; }

protected:
    // The next bytes of the link, at most size of them: their count, or 0 or
    // less when the link has ended. The frame loop reads only through here.
    virtual int ReceiveSome(unsigned char* buffer, int size);

private:
    bool ReadByte(unsigned char& byte);
    bool WaitReadable();

    int Handle;
    unsigned char Receive[1024];
    int ReadPos = 0;
    int EndPos = 0;
    char Frame[1024];
    char SendFrame[1024];
    int LastReceive = 0;
    std::atomic<bool> Running{true};
    std::mutex SendMutex;
};

// Hands every frame to its protocol object's dispatcher.
class VDDebugConnection : public VDSocketConnection {
public:
    explicit VDDebugConnection(int socket) : VDSocketConnection(socket) {}
    void SetProtocol(VDDebugProtocol* protocol) { Protocol = protocol; }
    void OnMessage(const char* payload, int length) override;

private:
    VDDebugProtocol* Protocol = nullptr; // not owned
};


// Sockets need no start-up here; kept for the callers, always true.
bool InitWinsock();
// A connected TCP socket (TCP_NODELAY set) or -1. Up to 10 attempts with a
// short pause between them, so that an agent that is still starting is
// reached; a failure is written to the debug log.
int ConnectTo(const char* host, uint16_t port);
int ConnectLocal(uint16_t port);
// A TCP port of 127.0.0.1 that nothing uses at the moment of the call, or 0.
uint16_t FreeLocalPort();
// Sets TCP_NODELAY: a stop report costs Nagle's delay otherwise.
void SetNoDelay(int socket);
