#pragma once
// The natives of vardaneBlackboxes.panelcraft.Panelcraft. Each one reaches
// the IDE only as a message to the window of class "TfrmMain", looked up on
// every call; they run on the virtual machine's threads, never on the IDE's.
#include <jni.h>

#define KORVEX_PANELCRAFT_NATIVE(ret, name) JNIEXPORT ret JNICALL Java_vardaneBlackboxes_panelcraft_Panelcraft_##name

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

KORVEX_PANELCRAFT_NATIVE(jboolean, SetCurrentControl)(JNIEnv* env, jobject self, jstring name);
KORVEX_PANELCRAFT_NATIVE(void, NativeDebugOut)(JNIEnv* env, jobject self, jstring text, jint ignored);
KORVEX_PANELCRAFT_NATIVE(jboolean, TriggerDefaultEventHandler)(JNIEnv* env, jobject self);
KORVEX_PANELCRAFT_NATIVE(jboolean, TriggerDefaultPropertyEditor)(JNIEnv* env, jobject self);
KORVEX_PANELCRAFT_NATIVE(jstring, GetKorvexPath)(JNIEnv* env, jobject self);
KORVEX_PANELCRAFT_NATIVE(void, AddNewControl)(JNIEnv* env, jobject self, jobject control, jstring name,
                                              jstring type);
KORVEX_PANELCRAFT_NATIVE(jboolean, IsNameUsed)(JNIEnv* env, jobject self, jstring name);
KORVEX_PANELCRAFT_NATIVE(void, DeleteControl)(JNIEnv* env, jobject self, jstring name);
KORVEX_PANELCRAFT_NATIVE(jboolean, IsControlKept)(JNIEnv* env, jobject self, jstring name);
KORVEX_PANELCRAFT_NATIVE(void, RemoveCurrentControl)(JNIEnv* env, jobject self, jobject control);
KORVEX_PANELCRAFT_NATIVE(jlong, SetPropertyEditorResult)(JNIEnv* env, jobject self, jstring property,
                                                         jstring value);
KORVEX_PANELCRAFT_NATIVE(jstring, IsEventHandled)(JNIEnv* env, jobject self, jstring event);
KORVEX_PANELCRAFT_NATIVE(jlong, createNewForm)(JNIEnv* env, jobject self);
KORVEX_PANELCRAFT_NATIVE(void, notifyFormChanged)(JNIEnv* env, jobject self, jstring form);
KORVEX_PANELCRAFT_NATIVE(void, UpdateSymbolNameTable)(JNIEnv* env, jobject self, jobject component);
KORVEX_PANELCRAFT_NATIVE(void, CurrentFormMoved)(JNIEnv* env, jobject self);
KORVEX_PANELCRAFT_NATIVE(jlong, CurrentFormResized)(JNIEnv* env, jobject self);

} // extern "C"
