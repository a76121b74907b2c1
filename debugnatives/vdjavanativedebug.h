#pragma once
// The natives of vardane.tools.VDTTY: each reports one event of the debugged
// program to the window of class "TfrmMain", looked up on every call, and
// returns when the IDE has handled it. They run on the debugger's event
// thread, never on the IDE's.
#include <jni.h>

#define KORVEX_VDTTY_NATIVE(ret, name) JNIEXPORT ret JNICALL Java_vardane_tools_VDTTY_##name

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

// 6025: the program is connected and suspended.
KORVEX_VDTTY_NATIVE(void, sendStarted)(JNIEnv* env, jclass cls);
// 6024: wParam the zero-terminated class name, lParam the line.
KORVEX_VDTTY_NATIVE(void, sendStopped)(JNIEnv* env, jclass cls, jstring className, jint line);
// 6026: the program ended.
KORVEX_VDTTY_NATIVE(void, sendEnded)(JNIEnv* env, jclass cls);

} // extern "C"
