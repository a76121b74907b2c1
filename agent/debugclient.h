#pragma once
// The agent's side of the debug wire protocol: runs the IDE's commands on the
// debug thread, turns the machine's debug events into stop reports and
// evaluates watches on a stack of values.
#include <array>
#include <condition_variable>
#include <jni.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "agent/jvmdi.h"
#include "javatools/wire/debugprotocol.h"

class VDDebugConnection;

// One code location: equal method and location give equal keys.
using breakpoint_set_t = std::set<std::pair<jmethodID, jlocation>>;

class VDDebugClient : public VDDebugProtocol {
public:
    VDDebugClient(VDDebugConnection* connection, JavaVM* vm);

    // Every event of the machine, on the thread it happens on.
    void HandleEvent(JVMDI_Event* event);
    // The debug thread's environment, used by every command.
    void SetCommandEnv(JNIEnv* env) { CommandEnv = env; }

    void OnContinue() override;
    void OnStepInto() override;
    void OnStepOver() override;
    void OnSetBreakpoint(const char* className, const char* method, const char* signature, int line) override;
    void OnClearBreakpoint(const char* className, const char* method, const char* signature, int line) override;
    void OnResume() override;
    void OnStep() override;
    void OnGetValue() override;
    void OnPushField(const char* name, const char* signature) override;
    void OnPushLocal(const char* name) override;
    void OnBeginEval() override;
    void OnPushInt(int value) override;
    void OnIndexArray() override;

    int Send(int length) override;
    char* GetBuffer() override;
    std::unique_lock<std::mutex> LockSend() override;

private:
    class Command;
    static constexpr int StackSize = 1024;

    void OnVMInit(jthread thread);
    void ReportStop(jclass clazz, jmethodID method, jthread thread, jlocation location, bool step);
    bool IsColocatedBreakpoint(JNIEnv* env, jthread thread, jmethodID method, jlocation location);
    void ExpectColocatedBreakpoint();
    void ForgetColocatedBreakpoint(JNIEnv* env);
    void OnThreadStart(jthread thread);
    void OnMethodEntry(jthread thread, jmethodID method, jframeID frame);
    void OnFramePop(jthread thread, jmethodID method);

    void ResumeCurrentThread();
    void StepCurrentThread();
    void HoldHere(std::unique_lock<std::mutex>& lock);
    void LetGo();
    void SetCurrent(JNIEnv* env, jthread thread, jclass clazz, jmethodID method);
    void ReleaseCurrent();
    void SetEvent(jint mode, jint kind, jthread thread);
    void SendClassName(JNIEnv* env, jclass clazz);
    void SendCollected();
    const std::vector<JVMDI_line_number_entry>& LinesOf(jclass clazz, jmethodID method);
    bool IsInsideLine(jclass clazz, jmethodID method, jlocation location);
    bool FindMethod(const char* className, const char* method, const char* signature, jclass& cls, jmethodID& m);
    std::vector<jlocation> LocationsOfLine(jclass clazz, jmethodID method, int line);

    void PushFrame(jmethodID method);
    void PopFrame();
    jmethodID TopFrame() const;
    void ClearFrames() { FrameTop = -1; }

    // Watch evaluation.
    void PushValue(jobject value);
    void PopValue();
    jobject TopValue() const;
    void ClearValues();
    void PushBoxed(const char* wrapper, const char* signature, jvalue value);
    void PushTyped(int typeIndex, jvalue value);
    void LocalValue(const char* name);
    void FieldValue(const char* name, const char* signature);
    jfieldID FindField(jclass clazz, const char* name, const char* signature);
    void IndexArrayValue();
    int TopIntValue();
    bool ValueText(char (&text)[81]);

    VDDebugConnection* connection;
    std::mutex busy;
    // A stopped thread waits in its event for the command that lets it go:
    // the wait ends on the machine's own notice, nothing polls. Letting go
    // releases every hold up to the newest.
    std::condition_variable released;
    unsigned long holds = 0;
    unsigned long releasedHolds = 0;
    jthread currentThread = nullptr; // global references, or null
    jclass currentClass = nullptr;
    jmethodID currentMethod = nullptr;
    jframeID currentFrame{};
    jlocation currentLocation = -1;
    bool currentStopIsStep = false;
    // The machine reports a single step and a breakpoint at one location one
    // after the other; resuming from such a step, the breakpoint's event that
    // follows is the same stop and is not reported again.
    jthread colocatedThread = nullptr; // global reference, or null
    jmethodID colocatedMethod = nullptr;
    jlocation colocatedLocation = -1;
    bool vmInitialised = false;
    breakpoint_set_t breakpoints;
    std::map<jint, bool> globalEvents; // kind: on, as last set for all threads
    bool collecting = false; // frames are gathered for one send
    std::string collected;
    jclass lastClass = nullptr; // global reference, or null
    std::string lastClassName;
    std::map<jmethodID, std::vector<JVMDI_line_number_entry>> lineTables;
    bool stepInto = false;
    std::array<jmethodID, StackSize> frames{};
    int FrameTop = -1;
    bool runRequested = false;
    std::array<jobject, StackSize> values{}; // global references
    int ValueTop = -1;

    JVMDI_Interface* jvmdi = nullptr;
    JNIEnv* CommandEnv = nullptr;
};

// A command's run: the client's lock, and a local frame on the debug thread,
// which never returns to Java and would otherwise keep every reference it made.
class VDDebugClient::Command {
public:
    explicit Command(VDDebugClient& client) : Guard(client.busy), Env(client.CommandEnv)
    {
        if (Env && Env->PushLocalFrame(64) != JNI_OK)
            Env = nullptr;
    }
    ~Command()
    {
        if (!Env)
            return;
        Env->ExceptionClear(); // a failed lookup leaves nothing pending
        Env->PopLocalFrame(nullptr);
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

private:
    std::lock_guard<std::mutex> Guard;
    JNIEnv* Env;
};

// The signature's type code: 0-7 for I B C Z D F J S, 9 for references.
int TypeIndex(const char* signature);
