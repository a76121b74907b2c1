#include "javatools/jniframe.h"

#include "platform/ui/qtstring.h"

TJniLocalFrame::TJniLocalFrame(JNIEnv* env, jint capacity) : Env(env), Pushed(false)
{
    if (!Env)
        return;
    Pushed = Env->PushLocalFrame(capacity) == JNI_OK;
    ClearJavaException(Env); // an OutOfMemoryError when the frame was refused
}

TJniLocalFrame::~TJniLocalFrame()
{
    if (!Pushed)
        return;
    ClearJavaException(Env);
    Env->PopLocalFrame(nullptr);
}

bool ClearJavaException(JNIEnv* env)
{
    if (!env || !env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

jstring TextToJString(JNIEnv* env, const std::string& text)
{
    // Latin-1 is the first 256 code points: one UTF-16 unit per byte.
    std::vector<jchar> units(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        units[i] = static_cast<unsigned char>(text[i]);
    jstring result = env->NewString(units.data(), static_cast<jsize>(units.size()));
    ClearJavaException(env);
    return result;
}

std::string JStringToText(JNIEnv* env, jstring string)
{
    if (!env || !string)
        return {};
    const jsize length = env->GetStringLength(string);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env->GetStringRegion(string, 0, length, units.data());
    if (ClearJavaException(env))
        return {};
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const jchar unit = units[i];
        if (unit < 0x100) {
            text += static_cast<char>(unit);
            continue;
        }
        // A pair of surrogates is one character: one '?'.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
            ++i;
        text += '?';
    }
    return text;
}

jstring PathToJString(JNIEnv* env, const std::string& path)
{
    const QString characters = PathToQString(path);
    jstring result = env->NewString(reinterpret_cast<const jchar*>(characters.utf16()),
                                    static_cast<jsize>(characters.size()));
    ClearJavaException(env);
    return result;
}

namespace {

jobjectArray JStringArray(JNIEnv* env, const std::vector<std::string>& texts,
                          jstring (*convert)(JNIEnv*, const std::string&))
{
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) {
        ClearJavaException(env);
        return nullptr;
    }
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!array) {
        ClearJavaException(env);
        return nullptr;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        jstring element = convert(env, texts[i]);
        if (!element) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
        env->SetObjectArrayElement(array, static_cast<jsize>(i), element);
        env->DeleteLocalRef(element);
    }
    return array;
}

} // namespace

jobjectArray TextsToJStringArray(JNIEnv* env, const std::vector<std::string>& texts)
{
    return JStringArray(env, texts, TextToJString);
}

jobjectArray PathsToJStringArray(JNIEnv* env, const std::vector<std::string>& paths)
{
    return JStringArray(env, paths, PathToJString);
}
