#pragma once
// A debugged java process with the agent, and a test client on the shared
// protocol code that plays the IDE's part.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <sys/types.h>

#include "javatools/wire/debugprotocol.h"
#include "javatools/wire/socketconnection.h"
#include "tests/waitfor.h"

namespace fs = std::filesystem;

// The build tree: KORVEX_TEST_BUILD_DIR, else the parent of the test's tests/.
fs::path BuildDirectory();
fs::path JdkBin(const std::string& tool);

// A child process started with an argument array; killed and reaped at the end.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 const fs::path& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // The exit status, or nothing when it has not ended within the wait.
    std::optional<int> WaitExit(std::chrono::milliseconds wait = EventWaitLimit());
    pid_t Pid() const { return Id; }
    long ResidentKilobytes() const;

private:
    pid_t Id = -1;
    bool Reaped = false;
};

// One message the agent sent, as text: "class Main", "line 12", "stopped", "value 42".
class IdeClient : public VDDebugProtocol {
public:
    // Connects to the agent on 127.0.0.1 at the port, opens with the run's
    // secret (none when empty) and starts the receive loop.
    explicit IdeClient(std::uint16_t port, const std::string& secret = {});
    ~IdeClient() override;
    bool Connected() const { return Socket >= 0; }

    void OnClassLocated(const char* name) override { Add(std::string("class ") + name); }
    void OnLineReached(int line) override { Add("line " + std::to_string(line)); }
    void OnStopped() override { Add("stopped"); }
    void OnValue(const char* text) override { Add(std::string("value ") + text); }
    int Send(int length) override { return Connection->Send(length); }
    char* GetBuffer() override { return Connection->GetBuffer(); }
    std::unique_lock<std::mutex> LockSend() override { return Connection->LockSend(); }

    struct Stop {
        std::string ClassName;
        std::vector<int> Lines;
    };
    // The next complete stop report, or nothing after the wait.
    std::optional<Stop> NextStop(std::chrono::milliseconds wait = EventWaitLimit());
    // The next DBG_VALUE text, or nothing after the wait.
    std::optional<std::string> NextValue(std::chrono::milliseconds wait = EventWaitLimit());
    // True when the agent closed the connection within the wait.
    bool WaitClosed(std::chrono::milliseconds wait = EventWaitLimit());
    void Close();
    void SendRaw(const std::string& bytes);

private:
    void Add(std::string message);
    std::optional<std::string> Next(std::chrono::milliseconds wait);

    int Socket = -1;
    std::unique_ptr<VDDebugConnection> Connection;
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<std::string> Messages;
    size_t Read = 0;
    bool Closed = false;
    std::thread Receiver;
};
