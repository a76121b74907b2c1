#pragma once
// The old virtual-machine debugger interface the agent is written against,
// served over JVMTI: the names, structures and events the agent uses, and
// nothing else. Frames are a thread and a depth (0 = the top Java frame).
#include <jni.h>

using jthread = jobject;
using jlocation = jlong;
using jvmdiError = jint;

constexpr jint JVMDI_VERSION_1 = 0x20010000;

enum : jint {
    JVMDI_ERROR_NONE = 0,
    JVMDI_ERROR_NOT_AVAILABLE = 98,
    JVMDI_ERROR_NULL_POINTER = 100,
};

enum : jint { JVMDI_DISABLE = 0, JVMDI_ENABLE = 1 };

enum : jint {
    JVMDI_EVENT_SINGLE_STEP = 1,
    JVMDI_EVENT_BREAKPOINT = 2,
    JVMDI_EVENT_FRAME_POP = 3,
    JVMDI_EVENT_THREAD_START = 6,
    JVMDI_EVENT_METHOD_ENTRY = 40,
    JVMDI_EVENT_VM_INIT = 90,
};

enum : jint { JVMDI_THREAD_NORM_PRIORITY = 5 };
enum : jint { JVMDI_ACC_STATIC = 0x0008 };

struct jframeID {
    jthread thread;
    jint depth;
};

struct JVMDI_line_number_entry {
    jlocation start_location;
    jint line_number;
};

// Name and signature live in the table's own block: Deallocate(table) frees all.
struct JVMDI_local_variable_entry {
    jlocation start_location;
    jint length;
    char* name;
    char* signature;
    jint slot;
};

struct JVMDI_thread_info {
    char* name; // release with Deallocate
    jint priority;
    jboolean is_daemon;
};

struct JVMDI_location_event_data {
    jthread thread;
    jclass clazz;
    jmethodID method;
    jlocation location;
};

struct JVMDI_frame_event_data {
    jthread thread;
    jclass clazz;
    jmethodID method;
    jframeID frame;
};

struct JVMDI_thread_change_event_data {
    jthread thread;
};

struct JVMDI_Event {
    jint kind;
    union {
        JVMDI_location_event_data single_step;
        JVMDI_location_event_data breakpoint;
        JVMDI_frame_event_data frame;
        JVMDI_thread_change_event_data thread_change;
    } u;
};

using JVMDI_EventHook = void (*)(JNIEnv* env, JVMDI_Event* event);
using JVMDI_StartFunction = void (*)(void* arg);

struct _jvmtiEnv;

class JVMDI_Interface {
public:
    explicit JVMDI_Interface(_jvmtiEnv* env) : Env(env) {}

    // Every later event goes to the hook; VM_INIT and THREAD_START are on from here.
    jvmdiError SetEventHook(JVMDI_EventHook hook);
    jvmdiError SetEventNotificationMode(jint mode, jint eventKind, jthread thread);

    jvmdiError GetThreadInfo(jthread thread, JVMDI_thread_info* info);
    jvmdiError GetCurrentFrame(jthread thread, jframeID* frame);
    jvmdiError NotifyFramePop(jframeID frame);
    jvmdiError RunDebugThread(jthread thread, JVMDI_StartFunction proc, void* arg, int priority);

    jvmdiError SetBreakpoint(jclass clazz, jmethodID method, jlocation location);
    jvmdiError ClearBreakpoint(jclass clazz, jmethodID method, jlocation location);
    jvmdiError GetLineNumberTable(jclass clazz, jmethodID method, jint* count, JVMDI_line_number_entry** table);
    jvmdiError GetLocalVariableTable(jclass clazz, jmethodID method, jint* count,
                                     JVMDI_local_variable_entry** table);

    jvmdiError GetLocalInt(jframeID frame, jint slot, jint* value);
    jvmdiError GetLocalLong(jframeID frame, jint slot, jlong* value);
    jvmdiError GetLocalFloat(jframeID frame, jint slot, jfloat* value);
    jvmdiError GetLocalDouble(jframeID frame, jint slot, jdouble* value);
    jvmdiError GetLocalObject(jframeID frame, jint slot, jobject* value);

    jvmdiError GetClassFields(jclass clazz, jint* count, jfieldID** fields);
    jvmdiError GetFieldName(jclass clazz, jfieldID field, char** name, char** signature);
    jvmdiError GetFieldModifiers(jclass clazz, jfieldID field, jint* modifiers);
    jvmdiError GetClassSignature(jclass clazz, char** signature);

    jvmdiError Deallocate(void* memory);

private:
    _jvmtiEnv* Env;
};

// At load: asks the machine for a JVMTI environment with the abilities the
// agent needs. False when the machine offers none.
bool JvmdiAttach(JavaVM* vm);
// What GetEnv(&jvmdi, JVMDI_VERSION_1) gave: the one interface, null before JvmdiAttach.
jint JvmdiGetInterface(JavaVM* vm, JVMDI_Interface** jvmdi, jint version);
