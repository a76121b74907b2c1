#include "debugnatives/vdjavanativedebug.h"

#include <string>

#include "ide/messages/korvexmessages.h"
#include "platform/wintable/windowtable.h"

namespace {

void Send(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (HWND main = FindWindow("TfrmMain", nullptr))
        SendMessage(main, msg, wParam, lParam);
}

// The class name as the program's 8-bit text; characters beyond Latin-1
// cannot name a project unit and become '?'.
std::string ClassNameText(JNIEnv* env, jstring name)
{
    if (!name)
        return {};
    const jsize length = env->GetStringLength(name);
    const jchar* units = env->GetStringChars(name, nullptr);
    if (!units) {
        env->ExceptionClear();
        return {};
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(length));
    for (jsize i = 0; i < length; ++i)
        text += units[i] < 0x100 ? static_cast<char>(units[i]) : '?';
    env->ReleaseStringChars(name, units);
    return text;
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_2; }

KORVEX_VDTTY_NATIVE(void, sendStarted)(JNIEnv*, jclass)
{
    try {
        Send(MsgDebugStarted, 0, 0);
    } catch (...) {
    }
}

KORVEX_VDTTY_NATIVE(void, sendStopped)(JNIEnv* env, jclass, jstring className, jint line)
{
    try {
        const std::string name = ClassNameText(env, className);
        Send(MsgDebugBreakpoint, reinterpret_cast<WPARAM>(name.c_str()), static_cast<LPARAM>(line));
    } catch (...) {
    }
}

KORVEX_VDTTY_NATIVE(void, sendEnded)(JNIEnv*, jclass)
{
    try {
        Send(MsgDebugTerminated, 0, 0);
    } catch (...) {
    }
}

} // extern "C"
