#pragma once
// Real loopback links and a recording protocol for the wire tests.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "javatools/wire/debugprotocol.h"
#include "javatools/wire/socketconnection.h"
#include "tests/waitfor.h"

// Two connected TCP sockets on 127.0.0.1, closed at the end.
struct LoopbackLink {
    LoopbackLink();
    ~LoopbackLink();
    LoopbackLink(const LoopbackLink&) = delete;
    LoopbackLink& operator=(const LoopbackLink&) = delete;
    void CloseWriter();
    void WriteRaw(const std::string& bytes) const;
    std::string ReadRaw(size_t count) const; // bounded by a 5 s wait
    int Writer = -1;
    int Reader = -1;
};

// Every handler call as one line of text.
class RecordingProtocol : public VDDebugProtocol {
public:
    void OnContinue() override { Add("Continue"); }
    void OnStepInto() override { Add("StepInto"); }
    void OnStepOver() override { Add("StepOver"); }
    void OnSetBreakpoint(const char* c, const char* m, const char* s, int l) override;
    void OnClearBreakpoint(const char* c, const char* m, const char* s, int l) override;
    void OnResume() override { Add("Resume"); }
    void OnStep() override { Add("Step"); }
    void OnGetValue() override { Add("GetValue"); }
    void OnPushField(const char* n, const char* s) override { Add(std::string("PushField ") + n + "|" + s); }
    void OnPushLocal(const char* n) override { Add(std::string("PushLocal ") + n); }
    void OnBeginEval() override { Add("BeginEval"); }
    void OnPushInt(int v) override { Add("PushInt " + std::to_string(v)); }
    void OnIndexArray() override { Add("IndexArray"); }
    void OnClassLocated(const char* n) override { Add(std::string("ClassLocated ") + n); }
    void OnLineReached(int l) override { Add("LineReached " + std::to_string(l)); }
    void OnStopped() override { Add("Stopped"); }
    void OnValue(const char* t) override { Add(std::string("Value ") + t); }

    // Waits up to 5 s for at least count calls.
    std::vector<std::string> WaitFor(size_t count);
    std::vector<std::string> Calls();

private:
    void Add(std::string call);
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<std::string> Recorded;
};

// A protocol object that sends through a connection, as both peers do.
class SendingProtocol : public VDDebugProtocol {
public:
    explicit SendingProtocol(VDSocketConnection& connection) : Connection(connection) {}
    int Send(int length) override { return Connection.Send(length); }
    char* GetBuffer() override { return Connection.GetBuffer(); }
    std::unique_lock<std::mutex> LockSend() override { return Connection.LockSend(); }

private:
    VDSocketConnection& Connection;
};

// Runs a connection's frame loop on its own thread; stops and joins at the end.
class LoopThread {
public:
    explicit LoopThread(VDSocketConnection& connection);
    ~LoopThread();
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;
    // True when the loop ended within the wait.
    bool WaitEnded(std::chrono::milliseconds wait = EventWaitLimit());

private:
    VDSocketConnection& Connection;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Ended = false;
    std::thread Thread;
};

std::string Frame(const std::string& payload);
