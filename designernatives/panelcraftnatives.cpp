#include "designernatives/panelcraftnatives.h"

#include <string>

#include "foundation/ststrl.h"
#include "ide/messages/korvexmessages.h"
#include "javatools/debuglog/debuglog.h"
#include "platform/win/registry.h"

namespace {

// The characters of a Java string for the life of this object; null for a
// null string (or when the machine could not give them).
class TUtfChars {
public:
    TUtfChars(JNIEnv* env, jstring text) : Env(env), Text(text)
    {
        if (Text)
            Chars = Env->GetStringUTFChars(Text, nullptr);
    }
    ~TUtfChars()
    {
        if (Chars)
            Env->ReleaseStringUTFChars(Text, Chars);
    }
    TUtfChars(const TUtfChars&) = delete;
    TUtfChars& operator=(const TUtfChars&) = delete;

    const char* Get() const { return Chars; }
    LPARAM Param() const { return reinterpret_cast<LPARAM>(Chars); }

private:
    JNIEnv* Env;
    jstring Text;
    const char* Chars = nullptr;
};

HWND MainWindow()
{
    return FindWindow("TfrmMain", nullptr);
}

LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(MainWindow(), msg, wParam, lParam);
}

bool Post(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(MainWindow(), msg, wParam, lParam);
}

void Log(const std::string& text)
{
    TheDebugLog().Log("Panelcraft Log: " + text);
}

// A Java exception raised by a call the native made is its own failure: it
// must not reach the designer.
bool Failed(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

jstring CallNameOf(JNIEnv* env, jobject object)
{
    const jclass cls = env->GetObjectClass(object);
    if (!cls)
        return nullptr;
    const jmethodID getName = env->GetMethodID(cls, "getName", "()Ljava/lang/String;");
    env->DeleteLocalRef(cls);
    if (Failed(env) || !getName)
        return nullptr;
    const auto name = static_cast<jstring>(env->CallObjectMethod(object, getName));
    return Failed(env) ? nullptr : name;
}

jstring ClassNameOf(JNIEnv* env, jobject object)
{
    const jclass cls = env->GetObjectClass(object);
    if (!cls)
        return nullptr;
    const jstring name = CallNameOf(env, cls);
    env->DeleteLocalRef(cls);
    return name;
}

std::string InstallationPath()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vardane\\Korvex", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::string value;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(key, "Installation Path", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        value.resize(size);
        if (RegQueryValueEx(key, "Installation Path", nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                            &size) != ERROR_SUCCESS)
            size = 0;
        value.resize(size);
        while (!value.empty() && value.back() == '\0')
            value.pop_back();
    }
    RegCloseKey(key);
    return AddBackSlashL(value);
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*)
{
    TheDebugLog(); // empties the shared log as the library loads, unless the IDE's is open
    return JNI_VERSION_1_2;
}

KORVEX_PANELCRAFT_NATIVE(jboolean, SetCurrentControl)(JNIEnv*, jobject, jstring)
{
    // The IDE reads neither parameter and the post outlives the call: the
    // name's characters are not handed over at all.
    try {
        return Post(MsgSetCurrentControl, 0, 0) ? JNI_TRUE : JNI_FALSE;
    } catch (...) {
        return JNI_FALSE;
    }
}

KORVEX_PANELCRAFT_NATIVE(void, NativeDebugOut)(JNIEnv* env, jobject, jstring text, jint)
{
    try {
        const TUtfChars chars(env, text);
        Log(chars.Get() ? chars.Get() : "");
    } catch (...) {
    }
}

KORVEX_PANELCRAFT_NATIVE(jboolean, TriggerDefaultEventHandler)(JNIEnv*, jobject)
{
    try {
        return Post(MsgTriggerDefaultEventHandler, 0, 0) ? JNI_TRUE : JNI_FALSE;
    } catch (...) {
        return JNI_FALSE;
    }
}

KORVEX_PANELCRAFT_NATIVE(jboolean, TriggerDefaultPropertyEditor)(JNIEnv*, jobject)
{
    try {
        return Post(MsgTriggerDefaultPropertyEditor, 0, 0) ? JNI_TRUE : JNI_FALSE;
    } catch (...) {
        return JNI_FALSE;
    }
}

KORVEX_PANELCRAFT_NATIVE(jstring, GetKorvexPath)(JNIEnv* env, jobject)
{
    std::string path;
    try {
        path = InstallationPath();
    } catch (...) {
        path.clear(); // a damaged registry reads as no installation
    }
    const jstring result = env->NewStringUTF(path.c_str());
    return Failed(env) ? nullptr : result;
}

KORVEX_PANELCRAFT_NATIVE(void, AddNewControl)(JNIEnv* env, jobject self, jobject control, jstring name,
                                              jstring type)
{
    if (!control || !name || !type)
        return;
    try {
        const TUtfChars nameChars(env, name);
        const TUtfChars typeChars(env, type);
        if (!nameChars.Get() || !typeChars.Get())
            return;
        TNamePair pair{nameChars.Get(), typeChars.Get()};
        Send(MsgNewControl, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&pair));
    } catch (...) {
    }
}

namespace {

// A yes-or-no question about a name, answered by the main window in the
// low byte; no answer, or a name that cannot be read, is no.
jboolean AskAboutName(JNIEnv* env, jstring name, UINT message)
{
    if (!name)
        return JNI_FALSE;
    try {
        const TUtfChars chars(env, name);
        if (!chars.Get())
            return JNI_FALSE;
        return (Send(message, 0, chars.Param()) & 0xFF) != 0 ? JNI_TRUE : JNI_FALSE;
    } catch (...) {
        return JNI_FALSE;
    }
}

} // namespace

KORVEX_PANELCRAFT_NATIVE(jboolean, IsNameUsed)(JNIEnv* env, jobject, jstring name)
{
    return AskAboutName(env, name, MsgNewControl);
}

KORVEX_PANELCRAFT_NATIVE(void, DeleteControl)(JNIEnv* env, jobject, jstring name)
{
    if (!name)
        return;
    try {
        const TUtfChars chars(env, name);
        if (chars.Get())
            Send(MsgDeleteControl, 0, chars.Param());
    } catch (...) {
    }
}

KORVEX_PANELCRAFT_NATIVE(jboolean, IsControlKept)(JNIEnv* env, jobject, jstring name)
{
    return AskAboutName(env, name, MsgIsControlKept);
}

KORVEX_PANELCRAFT_NATIVE(void, RemoveCurrentControl)(JNIEnv* env, jobject, jobject control)
{
    if (!control)
        return;
    // The IDE uses the reference later on its own thread, where a local one
    // is worthless; its handler deletes this global one.
    const jobject global = env->NewGlobalRef(control);
    if (!global)
        return;
    bool posted = false;
    try {
        posted = Post(MsgRemoveCurrentControl, 0, reinterpret_cast<LPARAM>(global));
    } catch (...) {
    }
    if (!posted)
        env->DeleteGlobalRef(global);
}

KORVEX_PANELCRAFT_NATIVE(jlong, SetPropertyEditorResult)(JNIEnv* env, jobject, jstring property, jstring value)
{
    try {
        const TUtfChars propertyChars(env, property);
        const TUtfChars valueChars(env, value);
        if (!propertyChars.Get() || !valueChars.Get())
            return static_cast<jlong>(Send(MsgPropertyEditorResult, 0, 0));
        return static_cast<jlong>(
            Send(MsgPropertyEditorResult, static_cast<WPARAM>(propertyChars.Param()), valueChars.Param()));
    } catch (...) {
        return 0;
    }
}

KORVEX_PANELCRAFT_NATIVE(jstring, IsEventHandled)(JNIEnv* env, jobject, jstring event)
{
    if (!event)
        return nullptr;
    LRESULT result = 0;
    try {
        const TUtfChars chars(env, event);
        if (!chars.Get())
            return nullptr;
        result = Send(MsgIsEventHandled, 0, chars.Param());
    } catch (...) {
        return nullptr;
    }
    if (result == 0)
        return nullptr;
    const jstring answer = env->NewStringUTF(reinterpret_cast<const char*>(result));
    return Failed(env) ? nullptr : answer;
}

KORVEX_PANELCRAFT_NATIVE(jlong, createNewForm)(JNIEnv*, jobject)
{
    try {
        return static_cast<jlong>(Send(MsgCreateNewForm, 0, 0));
    } catch (...) {
        return 0;
    }
}

KORVEX_PANELCRAFT_NATIVE(void, notifyFormChanged)(JNIEnv* env, jobject, jstring form)
{
    try {
        const TUtfChars chars(env, form);
        Log(std::string("Current Form = ") + (chars.Get() ? chars.Get() : ""));
        Send(MsgFormChanged, 0, chars.Param());
    } catch (...) {
    }
}

KORVEX_PANELCRAFT_NATIVE(void, UpdateSymbolNameTable)(JNIEnv* env, jobject, jobject component)
{
    if (!component)
        return;
    try {
        const jstring name = CallNameOf(env, component);
        const jstring className = ClassNameOf(env, component);
        {
            const TUtfChars nameChars(env, name);
            const TUtfChars classChars(env, className);
            if (nameChars.Get() && classChars.Get()) {
                TNamePair pair{nameChars.Get(), classChars.Get()};
                Send(MsgUpdateSymbolNameTable, reinterpret_cast<WPARAM>(component),
                     reinterpret_cast<LPARAM>(&pair));
            }
        }
        if (name)
            env->DeleteLocalRef(name);
        if (className)
            env->DeleteLocalRef(className);
    } catch (...) {
    }
}

// The user moved or sized the form's window: the IDE reads the grids anew,
// as for a new selection.
KORVEX_PANELCRAFT_NATIVE(void, CurrentFormMoved)(JNIEnv*, jobject)
{
    try {
        Post(MsgSetCurrentControl, 0, 0);
    } catch (...) {
    }
}

KORVEX_PANELCRAFT_NATIVE(jlong, CurrentFormResized)(JNIEnv*, jobject)
{
    try {
        return static_cast<jlong>(Send(MsgCurrentFormResized, 0, 0));
    } catch (...) {
        return 0;
    }
}

} // extern "C"
