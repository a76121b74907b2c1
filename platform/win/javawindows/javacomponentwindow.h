#pragma once
// The window of the window system a Java component shows in, asked of the
// running machine through its native interface for the toolkit's windows.
#include <jni.h>

// The window Java draws the heavyweight component in; 0 while it shows in
// none, and where the machine's interface is not there.
unsigned long JavaComponentWindow(JNIEnv* env, jobject component);
