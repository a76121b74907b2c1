#include "agent/debugclient.h"

#include <cstring>
#include <memory>

#include "agent/agent.h"
#include "javatools/wire/socketconnection.h"

namespace {

// The class's name with dots between the package parts, or empty. Read from
// its signature ("Lpkg/Name;"), not by calling getName: a stopped thread
// still has its stepping events on, and Java run on it inside its own event
// would come back to the client as events of that thread.
std::string ClassNameOf(JVMDI_Interface* jvmdi, jclass clazz)
{
    char* signature = nullptr;
    if (!clazz || jvmdi->GetClassSignature(clazz, &signature) != JVMDI_ERROR_NONE || !signature)
        return "";
    std::string name = signature;
    jvmdi->Deallocate(signature);
    if (name.size() >= 2 && name.front() == 'L' && name.back() == ';')
        name = name.substr(1, name.size() - 2);
    for (char& c : name)
        if (c == '/')
            c = '.';
    return name;
}

JNIEnv* ThreadEnv()
{
    JNIEnv* env = nullptr;
    AgentJavaVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2);
    return env;
}

} // namespace

VDDebugClient::VDDebugClient(VDDebugConnection* connection, JavaVM* vm) : connection(connection)
{
    AgentJavaVM = vm;
    JvmdiGetInterface(vm, &jvmdi, JVMDI_VERSION_1);
}

int VDDebugClient::Send(int length)
{
    if (!collecting)
        return connection->Send(length);
    const char* payload = connection->GetBuffer();
    collected += static_cast<char>(length & 0xFF);
    collected += static_cast<char>((length >> 8) & 0xFF);
    collected.append(payload, static_cast<size_t>(length));
    return length + 2;
}

void VDDebugClient::SendCollected()
{
    collecting = false;
    const auto lock = connection->LockSend();
    connection->SendBytes(collected.data(), collected.size());
    collected.clear();
}

char* VDDebugClient::GetBuffer()
{
    return connection->GetBuffer();
}

std::unique_lock<std::mutex> VDDebugClient::LockSend()
{
    return connection->LockSend();
}

void VDDebugClient::SetEvent(jint mode, jint kind, jthread thread)
{
    // Events of all threads are switched only when they change: each switch
    // makes the machine look at every thread.
    if (!thread) {
        const bool on = mode == JVMDI_ENABLE;
        const auto known = globalEvents.find(kind);
        if (known != globalEvents.end() && known->second == on)
            return;
        globalEvents[kind] = on;
    }
    jvmdi->SetEventNotificationMode(mode, kind, thread);
}

void VDDebugClient::HandleEvent(JVMDI_Event* event)
{
    // What the client itself runs on an event's thread is no part of the
    // program: its events would take the client's lock a second time.
    thread_local bool handling = false;
    if (handling)
        return;
    handling = true;
    const std::unique_ptr<bool, void (*)(bool*)> done(&handling, [](bool* flag) { *flag = false; });
    if (!vmInitialised) {
        if (event->kind == JVMDI_EVENT_VM_INIT)
            OnVMInit(event->u.thread_change.thread);
        return;
    }
    switch (event->kind) {
    case JVMDI_EVENT_SINGLE_STEP: {
        const auto& e = event->u.single_step;
        ReportStop(e.clazz, e.method, e.thread, e.location, true);
        break;
    }
    case JVMDI_EVENT_BREAKPOINT: {
        const auto& e = event->u.breakpoint;
        {
            std::lock_guard<std::mutex> guard(busy);
            if (IsColocatedBreakpoint(ThreadEnv(), e.thread, e.method, e.location))
                break;
            ClearFrames();
        }
        ReportStop(e.clazz, e.method, e.thread, e.location, false);
        break;
    }
    case JVMDI_EVENT_FRAME_POP: OnFramePop(event->u.frame.thread, event->u.frame.method); break;
    case JVMDI_EVENT_THREAD_START: OnThreadStart(event->u.thread_change.thread); break;
    case JVMDI_EVENT_METHOD_ENTRY:
        OnMethodEntry(event->u.frame.thread, event->u.frame.method, event->u.frame.frame);
        break;
    default: break;
    }
}

void VDDebugClient::SetCurrent(JNIEnv* env, jthread thread, jclass clazz, jmethodID method)
{
    ReleaseCurrent();
    currentThread = static_cast<jthread>(env->NewGlobalRef(thread));
    currentClass = clazz ? static_cast<jclass>(env->NewGlobalRef(clazz)) : nullptr;
    currentMethod = method;
    jvmdi->GetCurrentFrame(currentThread, &currentFrame);
}

void VDDebugClient::ReleaseCurrent()
{
    JNIEnv* env = ThreadEnv();
    if (env && currentThread)
        env->DeleteGlobalRef(currentThread);
    if (env && currentClass)
        env->DeleteGlobalRef(currentClass);
    currentThread = nullptr;
    currentClass = nullptr;
    currentMethod = nullptr;
    currentFrame = {};
    currentLocation = -1;
    currentStopIsStep = false;
}

bool VDDebugClient::IsColocatedBreakpoint(JNIEnv* env, jthread thread, jmethodID method, jlocation location)
{
    if (!env || !colocatedThread)
        return false;
    const bool same = method == colocatedMethod && location == colocatedLocation &&
                      env->IsSameObject(thread, colocatedThread);
    if (same)
        ForgetColocatedBreakpoint(env);
    return same;
}

void VDDebugClient::ExpectColocatedBreakpoint()
{
    JNIEnv* env = ThreadEnv();
    ForgetColocatedBreakpoint(env);
    if (!env || !currentStopIsStep || !breakpoints.count({currentMethod, currentLocation}))
        return;
    colocatedThread = static_cast<jthread>(env->NewGlobalRef(currentThread));
    colocatedMethod = currentMethod;
    colocatedLocation = currentLocation;
}

void VDDebugClient::ForgetColocatedBreakpoint(JNIEnv* env)
{
    if (env && colocatedThread)
        env->DeleteGlobalRef(colocatedThread);
    colocatedThread = nullptr;
}

void VDDebugClient::ReportStop(jclass clazz, jmethodID method, jthread thread, jlocation location, bool step)
{
    JNIEnv* env = ThreadEnv();
    if (!env)
        return;
    std::unique_lock<std::mutex> lock(busy);
    if (step && IsInsideLine(clazz, method, location))
        return; // the thread steps on by itself
    ForgetColocatedBreakpoint(env);
    SetCurrent(env, thread, clazz, method);
    currentLocation = location;
    currentStopIsStep = step;
    // The thread's stepping events stay as they are while it is held (it makes
    // no events then): the command that lets it go sets them. Switching them
    // off and on again at every step would take the thread out of and back
    // into the machine's interpreter-only mode each time.
    // The report's frames go out in one send: one segment and one wake-up of
    // the IDE per stop, which stepping makes at every bytecode.
    collecting = true;
    SendClassName(env, clazz);
    for (const JVMDI_line_number_entry& entry : LinesOf(clazz, method))
        if (entry.start_location == location)
            SendLineReached(entry.line_number);
    SendStopped();
    SendCollected();
    HoldHere(lock);
}

void VDDebugClient::HoldHere(std::unique_lock<std::mutex>& lock)
{
    const unsigned long hold = ++holds;
    released.wait(lock, [&] { return releasedHolds >= hold; });
}

void VDDebugClient::LetGo()
{
    releasedHolds = holds;
    released.notify_all();
}

void VDDebugClient::SendClassName(JNIEnv* env, jclass clazz)
{
    // Stepping reports stop after stop, nearly always in the class of the
    // last report: its name is asked of Java once per class.
    if (!clazz || !lastClass || !env->IsSameObject(clazz, lastClass)) {
        if (lastClass)
            env->DeleteGlobalRef(lastClass);
        lastClass = clazz ? static_cast<jclass>(env->NewGlobalRef(clazz)) : nullptr;
        lastClassName = ClassNameOf(jvmdi, clazz);
    }
    // A report always names a class, so that the IDE can read it as a stop.
    SendClassLocated(lastClassName.empty() ? "?" : lastClassName.c_str());
}

const std::vector<JVMDI_line_number_entry>& VDDebugClient::LinesOf(jclass clazz, jmethodID method)
{
    // A method's line table never changes: it is read once.
    auto known = lineTables.find(method);
    if (known != lineTables.end())
        return known->second;
    std::vector<JVMDI_line_number_entry>& lines = lineTables[method];
    jint count = 0;
    JVMDI_line_number_entry* table = nullptr;
    if (jvmdi->GetLineNumberTable(clazz, method, &count, &table) == JVMDI_ERROR_NONE) {
        lines.assign(table, table + count);
        jvmdi->Deallocate(table);
    }
    return lines;
}

void VDDebugClient::OnThreadStart(jthread thread)
{
    JVMDI_thread_info info{};
    if (jvmdi->GetThreadInfo(thread, &info) != JVMDI_ERROR_NONE)
        return;
    const bool isMain = info.name && std::strcmp(info.name, "main") == 0;
    jvmdi->Deallocate(info.name);
    if (!isMain)
        return;
    JNIEnv* env = ThreadEnv();
    std::unique_lock<std::mutex> lock(busy);
    if (runRequested || !env)
        return;
    SetCurrent(env, thread, nullptr, nullptr);
    HoldHere(lock);
}

void VDDebugClient::OnMethodEntry(jthread thread, jmethodID method, jframeID frame)
{
    std::lock_guard<std::mutex> guard(busy);
    // A native callee has no frame pop to wait for: the step goes on after it.
    if (jvmdi->NotifyFramePop(frame) != JVMDI_ERROR_NONE)
        return;
    SetEvent(stepInto ? JVMDI_ENABLE : JVMDI_DISABLE, JVMDI_EVENT_SINGLE_STEP, thread);
    SetEvent(JVMDI_ENABLE, JVMDI_EVENT_BREAKPOINT, nullptr);
    SetEvent(JVMDI_ENABLE, JVMDI_EVENT_FRAME_POP, nullptr);
    PushFrame(method);
    SetEvent(JVMDI_DISABLE, JVMDI_EVENT_METHOD_ENTRY, thread);
}

void VDDebugClient::OnFramePop(jthread thread, jmethodID method)
{
    std::lock_guard<std::mutex> guard(busy);
    if (FrameTop < 0 || TopFrame() != method)
        return;
    PopFrame();
    SetEvent(JVMDI_ENABLE, JVMDI_EVENT_SINGLE_STEP, thread);
    SetEvent(JVMDI_ENABLE, JVMDI_EVENT_BREAKPOINT, nullptr);
    SetEvent(JVMDI_ENABLE, JVMDI_EVENT_METHOD_ENTRY, thread);
}

void VDDebugClient::ResumeCurrentThread()
{
    runRequested = true;
    if (!currentThread)
        return;
    SetEvent(JVMDI_DISABLE, JVMDI_EVENT_SINGLE_STEP, currentThread);
    SetEvent(JVMDI_DISABLE, JVMDI_EVENT_METHOD_ENTRY, currentThread);
    const bool wanted = !breakpoints.empty() || FrameTop >= 0;
    SetEvent(wanted ? JVMDI_ENABLE : JVMDI_DISABLE, JVMDI_EVENT_BREAKPOINT, nullptr);
    ExpectColocatedBreakpoint();
    LetGo();
    ReleaseCurrent();
}

void VDDebugClient::StepCurrentThread()
{
    if (!currentThread)
        return;
    SetEvent(JVMDI_ENABLE, JVMDI_EVENT_METHOD_ENTRY, currentThread);
    SetEvent(JVMDI_ENABLE, JVMDI_EVENT_SINGLE_STEP, currentThread);
    SetEvent(JVMDI_ENABLE, JVMDI_EVENT_BREAKPOINT, nullptr);
    ExpectColocatedBreakpoint();
    LetGo();
    ReleaseCurrent();
}

void VDDebugClient::OnContinue()
{
    Command command(*this);
    stepInto = false;
    // Run means run: a step into or over a call that is still open must not
    // stop the thread again when that call returns.
    ClearFrames();
    ResumeCurrentThread();
}

void VDDebugClient::OnResume()
{
    Command command(*this);
    ResumeCurrentThread();
}

void VDDebugClient::OnStepInto()
{
    Command command(*this);
    stepInto = true;
    StepCurrentThread();
}

void VDDebugClient::OnStepOver()
{
    Command command(*this);
    stepInto = false;
    StepCurrentThread();
}

void VDDebugClient::OnStep()
{
    Command command(*this);
    StepCurrentThread();
}

bool VDDebugClient::FindMethod(const char* className, const char* method, const char* signature, jclass& cls,
                               jmethodID& m)
{
    if (!CommandEnv)
        return false;
    cls = CommandEnv->FindClass(className);
    if (!cls)
        return false;
    m = CommandEnv->GetMethodID(cls, method, signature);
    if (m)
        return true;
    // Not an instance method or constructor: it may be a static one.
    CommandEnv->ExceptionClear();
    m = CommandEnv->GetStaticMethodID(cls, method, signature);
    return m != nullptr;
}

bool VDDebugClient::IsInsideLine(jclass clazz, jmethodID method, jlocation location)
{
    // The IDE answers a step that reports no line with one more step: such
    // steps are taken here, without a round trip each. A method without line
    // numbers has every step reported, so that the IDE decides there.
    const std::vector<JVMDI_line_number_entry>& lines = LinesOf(clazz, method);
    if (lines.empty())
        return false;
    for (const JVMDI_line_number_entry& entry : lines)
        if (entry.start_location == location)
            return false;
    return true;
}

std::vector<jlocation> VDDebugClient::LocationsOfLine(jclass clazz, jmethodID method, int line)
{
    std::vector<jlocation> starts;
    for (const JVMDI_line_number_entry& entry : LinesOf(clazz, method))
        if (entry.line_number == line)
            starts.push_back(entry.start_location);
    return starts;
}

// A line can start at several places: a loop head's also after each pass.
// The breakpoint stops at each, as a step does.
void VDDebugClient::OnSetBreakpoint(const char* className, const char* method, const char* signature, int line)
{
    Command command(*this);
    jclass cls = nullptr;
    jmethodID m = nullptr;
    if (!FindMethod(className, method, signature, cls, m))
        return;
    for (const jlocation loc : LocationsOfLine(cls, m, line)) {
        if (breakpoints.count({m, loc}))
            continue;
        SetEvent(JVMDI_ENABLE, JVMDI_EVENT_BREAKPOINT, nullptr);
        jvmdi->SetBreakpoint(cls, m, loc);
        breakpoints.insert({m, loc});
    }
}

void VDDebugClient::OnClearBreakpoint(const char* className, const char* method, const char* signature, int line)
{
    Command command(*this);
    jclass cls = nullptr;
    jmethodID m = nullptr;
    if (!FindMethod(className, method, signature, cls, m))
        return;
    bool cleared = false;
    for (const jlocation loc : LocationsOfLine(cls, m, line)) {
        if (!breakpoints.count({m, loc}))
            continue;
        jvmdi->ClearBreakpoint(cls, m, loc);
        breakpoints.erase({m, loc});
        cleared = true;
    }
    if (cleared && breakpoints.empty())
        SetEvent(JVMDI_DISABLE, JVMDI_EVENT_BREAKPOINT, nullptr);
}

void VDDebugClient::PushFrame(jmethodID method)
{
    if (FrameTop >= StackSize - 1)
        ClearFrames();
    frames[static_cast<size_t>(++FrameTop)] = method;
}

void VDDebugClient::PopFrame()
{
    if (FrameTop >= 0)
        --FrameTop;
}

jmethodID VDDebugClient::TopFrame() const
{
    return FrameTop >= 0 ? frames[static_cast<size_t>(FrameTop)] : nullptr;
}
