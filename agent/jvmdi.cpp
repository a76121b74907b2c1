#include "agent/jvmdi.h"

#include <cstring>
#include <memory>
#include <jvmti.h>

namespace {

JVMDI_Interface* TheInterface = nullptr;
jvmtiEnv* TheEnv = nullptr;
JVMDI_EventHook TheHook = nullptr;

jint ToJvmti(jint kind)
{
    switch (kind) {
    case JVMDI_EVENT_SINGLE_STEP: return JVMTI_EVENT_SINGLE_STEP;
    case JVMDI_EVENT_BREAKPOINT: return JVMTI_EVENT_BREAKPOINT;
    case JVMDI_EVENT_FRAME_POP: return JVMTI_EVENT_FRAME_POP;
    case JVMDI_EVENT_THREAD_START: return JVMTI_EVENT_THREAD_START;
    case JVMDI_EVENT_METHOD_ENTRY: return JVMTI_EVENT_METHOD_ENTRY;
    case JVMDI_EVENT_VM_INIT: return JVMTI_EVENT_VM_INIT;
    default: return 0;
    }
}

jclass DeclaringClass(jmethodID method)
{
    jclass clazz = nullptr;
    TheEnv->GetMethodDeclaringClass(method, &clazz);
    return clazz;
}

void Deliver(JNIEnv* jni, JVMDI_Event& event)
{
    if (TheHook)
        TheHook(jni, &event);
}

void JNICALL OnVMInit(jvmtiEnv*, JNIEnv* jni, jthread thread)
{
    JVMDI_Event event{};
    event.kind = JVMDI_EVENT_VM_INIT;
    event.u.thread_change.thread = thread;
    Deliver(jni, event);
    // JVMTI sends no thread start for the thread that started the machine
    // ("main"), which the agent holds as soon as it starts.
    JVMDI_Event start{};
    start.kind = JVMDI_EVENT_THREAD_START;
    start.u.thread_change.thread = thread;
    Deliver(jni, start);
}

void JNICALL OnThreadStart(jvmtiEnv*, JNIEnv* jni, jthread thread)
{
    JVMDI_Event event{};
    event.kind = JVMDI_EVENT_THREAD_START;
    event.u.thread_change.thread = thread;
    Deliver(jni, event);
}

void DeliverLocation(JNIEnv* jni, jint kind, jthread thread, jmethodID method, jlocation location)
{
    JVMDI_Event event{};
    event.kind = kind;
    event.u.single_step = {thread, DeclaringClass(method), method, location};
    Deliver(jni, event);
}

void JNICALL OnSingleStep(jvmtiEnv*, JNIEnv* jni, jthread thread, jmethodID method, jlocation location)
{
    DeliverLocation(jni, JVMDI_EVENT_SINGLE_STEP, thread, method, location);
}

void JNICALL OnBreakpoint(jvmtiEnv*, JNIEnv* jni, jthread thread, jmethodID method, jlocation location)
{
    DeliverLocation(jni, JVMDI_EVENT_BREAKPOINT, thread, method, location);
}

void DeliverFrame(JNIEnv* jni, jint kind, jthread thread, jmethodID method)
{
    JVMDI_Event event{};
    event.kind = kind;
    event.u.frame = {thread, DeclaringClass(method), method, jframeID{thread, 0}};
    Deliver(jni, event);
}

void JNICALL OnFramePop(jvmtiEnv*, JNIEnv* jni, jthread thread, jmethodID method, jboolean)
{
    DeliverFrame(jni, JVMDI_EVENT_FRAME_POP, thread, method);
}

void JNICALL OnMethodEntry(jvmtiEnv*, JNIEnv* jni, jthread thread, jmethodID method)
{
    DeliverFrame(jni, JVMDI_EVENT_METHOD_ENTRY, thread, method);
}

struct DebugThreadStart {
    JVMDI_StartFunction Proc;
    void* Arg;
};

void JNICALL RunDebugThreadProc(jvmtiEnv*, JNIEnv*, void* arg)
{
    const std::unique_ptr<DebugThreadStart> start(static_cast<DebugThreadStart*>(arg));
    start->Proc(start->Arg);
}

char* CopyInto(char*& next, const char* text)
{
    char* copy = next;
    const size_t size = text ? std::strlen(text) + 1 : 1;
    std::memcpy(copy, text ? text : "", size);
    next += size;
    return copy;
}

} // namespace

bool JvmdiAttach(JavaVM* vm)
{
    if (TheInterface)
        return true;
    jvmtiEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JVMTI_VERSION_1_2) != JNI_OK || !env)
        return false;
    jvmtiCapabilities wanted{};
    wanted.can_generate_single_step_events = 1;
    wanted.can_generate_breakpoint_events = 1;
    wanted.can_generate_frame_pop_events = 1;
    wanted.can_generate_method_entry_events = 1;
    wanted.can_get_line_numbers = 1;
    wanted.can_access_local_variables = 1;
    if (env->AddCapabilities(&wanted) != JVMTI_ERROR_NONE)
        return false;
    jvmtiEventCallbacks callbacks{};
    callbacks.VMInit = OnVMInit;
    callbacks.ThreadStart = OnThreadStart;
    callbacks.SingleStep = OnSingleStep;
    callbacks.Breakpoint = OnBreakpoint;
    callbacks.FramePop = OnFramePop;
    callbacks.MethodEntry = OnMethodEntry;
    if (env->SetEventCallbacks(&callbacks, sizeof callbacks) != JVMTI_ERROR_NONE)
        return false;
    TheEnv = env;
    static JVMDI_Interface instance(env);
    TheInterface = &instance;
    return true;
}

jint JvmdiGetInterface(JavaVM*, JVMDI_Interface** jvmdi, jint version)
{
    *jvmdi = version == JVMDI_VERSION_1 ? TheInterface : nullptr;
    return *jvmdi ? JNI_OK : JNI_EVERSION;
}

jvmdiError JVMDI_Interface::SetEventHook(JVMDI_EventHook hook)
{
    TheHook = hook;
    // The old interface delivered these unasked.
    const jvmdiError error = Env->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_VM_INIT, nullptr);
    if (error != JVMDI_ERROR_NONE)
        return error;
    return Env->SetEventNotificationMode(JVMTI_ENABLE, JVMTI_EVENT_THREAD_START, nullptr);
}

jvmdiError JVMDI_Interface::SetEventNotificationMode(jint mode, jint eventKind, jthread thread)
{
    const jint kind = ToJvmti(eventKind);
    if (!kind)
        return JVMDI_ERROR_NOT_AVAILABLE;
    return Env->SetEventNotificationMode(mode == JVMDI_ENABLE ? JVMTI_ENABLE : JVMTI_DISABLE,
                                         static_cast<jvmtiEvent>(kind), thread);
}

jvmdiError JVMDI_Interface::GetThreadInfo(jthread thread, JVMDI_thread_info* info)
{
    jvmtiThreadInfo full{};
    const jvmdiError error = Env->GetThreadInfo(thread, &full);
    if (error != JVMDI_ERROR_NONE)
        return error;
    info->name = full.name;
    info->priority = full.priority;
    info->is_daemon = full.is_daemon;
    return JVMDI_ERROR_NONE;
}

jvmdiError JVMDI_Interface::GetCurrentFrame(jthread thread, jframeID* frame)
{
    *frame = jframeID{thread, 0};
    return JVMDI_ERROR_NONE;
}

jvmdiError JVMDI_Interface::NotifyFramePop(jframeID frame) { return Env->NotifyFramePop(frame.thread, frame.depth); }

jvmdiError JVMDI_Interface::RunDebugThread(jthread thread, JVMDI_StartFunction proc, void* arg, int priority)
{
    auto start = std::make_unique<DebugThreadStart>(DebugThreadStart{proc, arg});
    const jvmdiError error = Env->RunAgentThread(thread, RunDebugThreadProc, start.get(), priority);
    if (error == JVMDI_ERROR_NONE)
        start.release(); // the new thread owns it now
    return error;
}

jvmdiError JVMDI_Interface::SetBreakpoint(jclass, jmethodID method, jlocation location)
{
    return Env->SetBreakpoint(method, location);
}

jvmdiError JVMDI_Interface::ClearBreakpoint(jclass, jmethodID method, jlocation location)
{
    return Env->ClearBreakpoint(method, location);
}

jvmdiError JVMDI_Interface::GetLineNumberTable(jclass, jmethodID method, jint* count,
                                               JVMDI_line_number_entry** table)
{
    jint n = 0;
    jvmtiLineNumberEntry* source = nullptr;
    jvmdiError error = Env->GetLineNumberTable(method, &n, &source);
    if (error != JVMDI_ERROR_NONE)
        return error;
    unsigned char* block = nullptr;
    error = Env->Allocate(static_cast<jlong>(sizeof(JVMDI_line_number_entry)) * (n > 0 ? n : 1), &block);
    if (error == JVMDI_ERROR_NONE) {
        auto* entries = reinterpret_cast<JVMDI_line_number_entry*>(block);
        for (jint i = 0; i < n; ++i)
            entries[i] = {source[i].start_location, source[i].line_number};
        *count = n;
        *table = entries;
    }
    Env->Deallocate(reinterpret_cast<unsigned char*>(source));
    return error;
}

jvmdiError JVMDI_Interface::GetLocalVariableTable(jclass, jmethodID method, jint* count,
                                                  JVMDI_local_variable_entry** table)
{
    jint n = 0;
    jvmtiLocalVariableEntry* source = nullptr;
    jvmdiError error = Env->GetLocalVariableTable(method, &n, &source);
    if (error != JVMDI_ERROR_NONE)
        return error;
    size_t textSize = 0;
    for (jint i = 0; i < n; ++i)
        textSize += std::strlen(source[i].name) + std::strlen(source[i].signature) + 2;
    const size_t entrySize = sizeof(JVMDI_local_variable_entry) * static_cast<size_t>(n);
    unsigned char* block = nullptr;
    error = Env->Allocate(static_cast<jlong>(entrySize + textSize + 1), &block);
    if (error == JVMDI_ERROR_NONE) {
        auto* entries = reinterpret_cast<JVMDI_local_variable_entry*>(block);
        char* text = reinterpret_cast<char*>(block + entrySize);
        for (jint i = 0; i < n; ++i) {
            entries[i].start_location = source[i].start_location;
            entries[i].length = source[i].length;
            entries[i].name = CopyInto(text, source[i].name);
            entries[i].signature = CopyInto(text, source[i].signature);
            entries[i].slot = source[i].slot;
        }
        *count = n;
        *table = entries;
    }
    for (jint i = 0; i < n; ++i) {
        Env->Deallocate(reinterpret_cast<unsigned char*>(source[i].name));
        Env->Deallocate(reinterpret_cast<unsigned char*>(source[i].signature));
        Env->Deallocate(reinterpret_cast<unsigned char*>(source[i].generic_signature));
    }
    Env->Deallocate(reinterpret_cast<unsigned char*>(source));
    return error;
}

jvmdiError JVMDI_Interface::GetLocalInt(jframeID frame, jint slot, jint* value)
{
    return Env->GetLocalInt(frame.thread, frame.depth, slot, value);
}

jvmdiError JVMDI_Interface::GetLocalLong(jframeID frame, jint slot, jlong* value)
{
    return Env->GetLocalLong(frame.thread, frame.depth, slot, value);
}

jvmdiError JVMDI_Interface::GetLocalFloat(jframeID frame, jint slot, jfloat* value)
{
    return Env->GetLocalFloat(frame.thread, frame.depth, slot, value);
}

jvmdiError JVMDI_Interface::GetLocalDouble(jframeID frame, jint slot, jdouble* value)
{
    return Env->GetLocalDouble(frame.thread, frame.depth, slot, value);
}

jvmdiError JVMDI_Interface::GetLocalObject(jframeID frame, jint slot, jobject* value)
{
    return Env->GetLocalObject(frame.thread, frame.depth, slot, value);
}

jvmdiError JVMDI_Interface::GetClassFields(jclass clazz, jint* count, jfieldID** fields)
{
    return Env->GetClassFields(clazz, count, fields);
}

jvmdiError JVMDI_Interface::GetFieldName(jclass clazz, jfieldID field, char** name, char** signature)
{
    return Env->GetFieldName(clazz, field, name, signature, nullptr);
}

jvmdiError JVMDI_Interface::GetFieldModifiers(jclass clazz, jfieldID field, jint* modifiers)
{
    return Env->GetFieldModifiers(clazz, field, modifiers);
}

jvmdiError JVMDI_Interface::GetClassSignature(jclass clazz, char** signature)
{
    return Env->GetClassSignature(clazz, signature, nullptr);
}

jvmdiError JVMDI_Interface::Deallocate(void* memory)
{
    return Env->Deallocate(static_cast<unsigned char*>(memory));
}
