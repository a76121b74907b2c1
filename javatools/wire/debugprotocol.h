#pragma once
// The debug wire protocol between the IDE and the agent: command codes, the
// dispatcher that turns a received payload into a handler call, and the
// senders of both directions.
#include <mutex>

enum : unsigned char {
    DBG_CONTINUE = 1,
    DBG_STEP_INTO = 2,
    DBG_STEP_OVER = 3,
    DBG_SET_BREAKPOINT = 6,
    DBG_CLEAR_BREAKPOINT = 7,
    DBG_RESUME = 9,
    DBG_STEP = 10,
    DBG_GET_VALUE = 11,
    DBG_PUSH_FIELD = 12,
    DBG_PUSH_LOCAL = 13,
    DBG_BEGIN_EVAL = 14,
    DBG_PUSH_INT = 15,
    DBG_INDEX_ARRAY = 16,
    DBG_CLASS_LOCATED = 17,
    DBG_LINE_REACHED = 18,
    DBG_STOPPED = 19,
    DBG_VALUE = 20,
};

// Longest payload: the send frame is 1024 bytes, two of them the length.
constexpr int DBG_MAX_PAYLOAD = 1022;

class VDDebugProtocol {
public:
    virtual ~VDDebugProtocol() = default;

    // IDE to agent.
    virtual void OnContinue() {}
    virtual void OnStepInto() {}
    virtual void OnStepOver() {}
    virtual void OnSetBreakpoint(const char* /*className*/, const char* /*method*/, const char* /*signature*/,
                                 int /*line*/) {}
    virtual void OnClearBreakpoint(const char* /*className*/, const char* /*method*/, const char* /*signature*/,
                                   int /*line*/) {}
    virtual void OnResume() {}
    virtual void OnStep() {}
    virtual void OnGetValue() {}
    virtual void OnPushField(const char* /*name*/, const char* /*signature*/) {}
    virtual void OnPushLocal(const char* /*name*/) {}
    virtual void OnBeginEval() {}
    virtual void OnPushInt(int /*value*/) {}
    virtual void OnIndexArray() {}
    // Agent to IDE.
    virtual void OnClassLocated(const char* /*name*/) {}
    virtual void OnLineReached(int /*line*/) {}
    virtual void OnStopped() {}
    virtual void OnValue(const char* /*text*/) {}

    // Sends the payload of length n written into GetBuffer(); a protocol
    // object that sends overrides both (and LockSend, when several threads send).
    virtual int Send(int /*length*/) { return -1; }
    virtual char* GetBuffer() { return nullptr; }
    // Held from formatting a frame until it is sent.
    virtual std::unique_lock<std::mutex> LockSend() { return {}; }

    // Calls the handler of the payload's code; nothing past length is read.
    // A field cut by the payload's end ends there; a missing field is empty
    // (an integer 0). Unknown codes, fields longer than the field buffer and
    // integers that are not decimal numbers make the frame ignored.
    void Dispatch(const char* payload, int length);

    // Each sender answers false, sending nothing, when a field holds a line
    // feed or the payload would not fit.
    bool SendContinue();
    bool SendStepInto();
    bool SendStepOver();
    bool SendSetBreakpoint(const char* className, const char* method, const char* signature, int line);
    bool SendClearBreakpoint(const char* className, const char* method, const char* signature, int line);
    bool SendResume();
    bool SendStep();
    bool SendGetValue();
    bool SendPushField(const char* name, const char* signature);
    bool SendPushLocal(const char* name);
    bool SendBeginEval();
    bool SendPushInt(int value);
    bool SendIndexArray();

    bool SendClassLocated(const char* name);
    bool SendLineReached(int line);
    bool SendStopped();
    bool SendValue(const char* text);

private:
    bool SendFrame(unsigned char code, const char* const* texts, int textCount, const int* number);
};
