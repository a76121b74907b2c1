// The wire-frame reader and dispatcher, fed from the input instead of a
// socket: the first byte sets the size of the reads, as a socket's varying
// chunks would. Every command received is answered through the senders, so
// each field read is also written again.
#include "fuzztarget.h"

#include <algorithm>
#include <cstring>

#include "javatools/wire/debugprotocol.h"
#include "javatools/wire/socketconnection.h"

namespace {

class TEchoProtocol : public VDDebugProtocol {
public:
    int Send(int length) override { return length >= 0 && length <= DBG_MAX_PAYLOAD ? length : -1; }
    char* GetBuffer() override { return Buffer; }

    void OnContinue() override { SendContinue(); }
    void OnStepInto() override { SendStepInto(); }
    void OnStepOver() override { SendStepOver(); }
    void OnSetBreakpoint(const char* c, const char* m, const char* s, int line) override
    {
        SendSetBreakpoint(c, m, s, line);
    }
    void OnClearBreakpoint(const char* c, const char* m, const char* s, int line) override
    {
        SendClearBreakpoint(c, m, s, line);
    }
    void OnResume() override { SendResume(); }
    void OnStep() override { SendStep(); }
    void OnGetValue() override { SendGetValue(); }
    void OnPushField(const char* name, const char* signature) override { SendPushField(name, signature); }
    void OnPushLocal(const char* name) override { SendPushLocal(name); }
    void OnBeginEval() override { SendBeginEval(); }
    void OnPushInt(int value) override { SendPushInt(value); }
    void OnIndexArray() override { SendIndexArray(); }
    void OnClassLocated(const char* name) override { SendClassLocated(name); }
    void OnLineReached(int line) override { SendLineReached(line); }
    void OnStopped() override { SendStopped(); }
    void OnValue(const char* text) override { SendValue(text); }

private:
    char Buffer[DBG_MAX_PAYLOAD];
};

class TInputConnection : public VDDebugConnection {
public:
    TInputConnection(const std::uint8_t* data, std::size_t size, int chunk)
        : VDDebugConnection(-1), Data(data), Size(size), Chunk(chunk)
    {
    }

protected:
    int ReceiveSome(unsigned char* buffer, int size) override
    {
        const std::size_t count = std::min({Size - Pos, static_cast<std::size_t>(size), static_cast<std::size_t>(Chunk)});
        if (count == 0)
            return 0;
        std::memcpy(buffer, Data + Pos, count);
        Pos += count;
        return static_cast<int>(count);
    }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Pos = 0;
    int Chunk;
};

} // namespace

KORVEX_FUZZ_TARGET(wireframe)
{
    if (size == 0)
        return 0;
    const int chunk = 1 + data[0] * 4; // 1 to 1021 bytes a read
    TEchoProtocol protocol;
    TInputConnection connection(data + 1, size - 1, chunk);
    connection.SetProtocol(&protocol);
    FuzzGuard([&] { connection.Run(); });
    return 0;
}
