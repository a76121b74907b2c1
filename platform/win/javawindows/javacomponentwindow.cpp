#include "platform/win/javawindows/javacomponentwindow.h"

#include <jawt.h>
#include <jawt_md.h>

#include <string>

#include "platform/win/module.h"

namespace {

// A pending Java exception cleared; true when there was one.
bool ClearException(JNIEnv* env)
{
    const bool pending = env->ExceptionCheck();
    if (pending)
        env->ExceptionClear();
    return pending;
}

using TGetAwt = jboolean(JNICALL*)(JNIEnv*, JAWT*);

// The running machine's own java.home.
std::string JavaHome(JNIEnv* env)
{
    if (env->PushLocalFrame(8) != 0) {
        ClearException(env);
        return {};
    }
    const jclass system = env->FindClass("java/lang/System");
    const jmethodID property =
        system ? env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;") : nullptr;
    const jstring home = property ? static_cast<jstring>(env->CallStaticObjectMethod(
                                        system, property, env->NewStringUTF("java.home")))
                                  : nullptr;
    std::string text;
    if (!ClearException(env) && home) {
        if (const char* bytes = env->GetStringUTFChars(home, nullptr)) {
            text = bytes;
            env->ReleaseStringUTFChars(home, bytes);
        }
    }
    env->PopLocalFrame(nullptr);
    return text;
}

// The interface beside the machine's runtime, loaded once for the
// process's life (the machine's is one too).
TGetAwt GetAwtEntry(JNIEnv* env)
{
    static const TGetAwt entry = [env]() -> TGetAwt {
        const std::string home = JavaHome(env);
        if (home.empty())
            return nullptr;
        HMODULE library = LoadLibrary(home + "/lib/libjawt.so"); // never freed: the machine outlives every use
        return library ? reinterpret_cast<TGetAwt>(GetProcAddress(library, "JAWT_GetAWT")) : nullptr;
    }();
    return entry;
}

} // namespace

unsigned long JavaComponentWindow(JNIEnv* env, jobject component)
{
    const TGetAwt getAwt = component ? GetAwtEntry(env) : nullptr;
    JAWT awt{};
    awt.version = JAWT_VERSION_9;
    if (!getAwt || !getAwt(env, &awt)) {
        ClearException(env);
        return 0;
    }
    JAWT_DrawingSurface* surface = awt.GetDrawingSurface(env, component);
    if (!surface) {
        ClearException(env);
        return 0;
    }
    unsigned long window = 0;
    if (!(surface->Lock(surface) & JAWT_LOCK_ERROR)) {
        if (JAWT_DrawingSurfaceInfo* info = surface->GetDrawingSurfaceInfo(surface)) {
            window = static_cast<const JAWT_X11DrawingSurfaceInfo*>(info->platformInfo)->drawable;
            surface->FreeDrawingSurfaceInfo(info);
        }
        surface->Unlock(surface);
    }
    awt.FreeDrawingSurface(surface);
    ClearException(env);
    return window;
}
