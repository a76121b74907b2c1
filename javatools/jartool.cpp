#include "javatools/jartool.h"

#include <filesystem>

#include "javatools/vdjavavm.h"
#include "platform/rtl/stringlist.h"

namespace {

jclass FindClassOrRaise(JNIEnv* env, const char* name, const std::string& message)
{
    jclass found = env ? env->FindClass(name) : nullptr;
    if (!found) {
        ClearJavaException(env);
        throw EJavaError(message);
    }
    return found;
}

jmethodID ConstructorOrRaise(JNIEnv* env, jclass cls, const char* signature, const std::string& message)
{
    jmethodID constructor = env->GetMethodID(cls, "<init>", signature);
    if (!constructor) {
        ClearJavaException(env);
        throw EJavaError(message);
    }
    return constructor;
}

} // namespace

VDJarTool::VDJarTool(TComponent* owner)
    : TComponent(owner), VM(GetJavaVM()->GetVM()), Env(GetJavaVM()->GetEnv())
{
}

VDJarTool::VDJarTool(TComponent* owner, const std::string& path) : VDJarTool(owner) { SetJarFile(path); }

VDJarTool::~VDJarTool() { CloseArchive(); }

void VDJarTool::SetJarFile(const std::string& path)
{
    Path = path;
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !CreateEmptyJar()) {
        CloseArchive();
        throw EFCreateError("Unable to create " + path);
    }
    OpenArchive();
}

bool VDJarTool::CreateEmptyJar()
{
    try {
        MakeEmptyJar();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void VDJarTool::MakeEmptyJar()
{
    TJniLocalFrame frame(Env);
    jclass fileClass = FindClassOrRaise(Env, "java/io/FileOutputStream", "java.io.FileOutputStream: class not found!");
    jmethodID fileConstructor =
        ConstructorOrRaise(Env, fileClass, "(Ljava/lang/String;)V",
                           "java.io.FileOutputStream: No constructor found matching java.lang.String");
    jstring path = TextToJString(Env, Path);
    jobject file = path ? Env->NewObject(fileClass, fileConstructor, path) : nullptr;
    if (ClearJavaException(Env) || !file)
        throw EJavaError("java.io.FileOutputStream: Error creating FileOuputStream object");

    jclass jarClass =
        FindClassOrRaise(Env, "java/util/jar/JarOutputStream", "java.util.jar.JarOutputStream: class not found!");
    jmethodID jarConstructor =
        ConstructorOrRaise(Env, jarClass, "(Ljava/io/OutputStream;)V",
                           "java.util.jar.JarOutputStream: No constructor found matching java.io.OuputStream");
    jobject jar = Env->NewObject(jarClass, jarConstructor, file);
    if (ClearJavaException(Env) || !jar)
        throw EJavaError("java.util.jar.JarOutputStream: Error creating new object");

    // Closing writes the empty archive's directory, which JarFile needs to
    // open it, and lets the file go.
    jmethodID close = Env->GetMethodID(jarClass, "close", "()V");
    if (close)
        Env->CallVoidMethod(jar, close);
    ClearJavaException(Env);
}

void VDJarTool::OpenArchive()
{
    CloseArchive();
    if (!Env)
        return;
    TJniLocalFrame frame(Env);
    jclass jarFileClass = Env->FindClass("java/util/jar/JarFile");
    if (!jarFileClass) {
        ClearJavaException(Env);
        return;
    }
    jmethodID constructor = Env->GetMethodID(jarFileClass, "<init>", "(Ljava/lang/String;)V");
    if (!constructor) {
        ClearJavaException(Env);
        return;
    }
    jstring path = TextToJString(Env, Path);
    jobject archive = path ? Env->NewObject(jarFileClass, constructor, path) : nullptr;
    if (ClearJavaException(Env) || !archive)
        return;
    Archive = Env->NewGlobalRef(archive);
    ArchiveClass = static_cast<jclass>(Env->NewGlobalRef(jarFileClass));
    Open = Archive && ArchiveClass;
}

void VDJarTool::CloseArchive()
{
    Open = false;
    if (!Env)
        return;
    if (Archive) {
        TJniLocalFrame frame(Env);
        jmethodID close = ArchiveClass ? Env->GetMethodID(ArchiveClass, "close", "()V") : nullptr;
        if (close)
            Env->CallVoidMethod(Archive, close);
        ClearJavaException(Env);
        Env->DeleteGlobalRef(Archive);
        Archive = nullptr;
    }
    if (ArchiveClass) {
        Env->DeleteGlobalRef(ArchiveClass);
        ArchiveClass = nullptr;
    }
}

std::unique_ptr<TStrings> VDJarTool::GetEntries()
{
    if (!Open)
        return nullptr;
    auto names = std::make_unique<TStringList>();
    TJniLocalFrame frame(Env);
    jmethodID entries = Env->GetMethodID(ArchiveClass, "entries", "()Ljava/util/Enumeration;");
    if (!entries) {
        ClearJavaException(Env);
        return names;
    }
    jobject enumeration = Env->CallObjectMethod(Archive, entries);
    if (ClearJavaException(Env) || !enumeration)
        return names;
    jclass enumerationClass = Env->GetObjectClass(enumeration);
    jmethodID hasMore = Env->GetMethodID(enumerationClass, "hasMoreElements", "()Z");
    jmethodID next = hasMore ? Env->GetMethodID(enumerationClass, "nextElement", "()Ljava/lang/Object;") : nullptr;
    if (!next) {
        ClearJavaException(Env);
        return names;
    }
    for (;;) {
        TJniLocalFrame element(Env);
        const jboolean more = Env->CallBooleanMethod(enumeration, hasMore);
        if (ClearJavaException(Env) || more != 1)
            break;
        jobject entry = Env->CallObjectMethod(enumeration, next);
        if (ClearJavaException(Env) || !entry)
            break;
        jclass entryClass = Env->GetObjectClass(entry);
        jmethodID getName = Env->GetMethodID(entryClass, "getName", "()Ljava/lang/String;");
        if (!getName) {
            ClearJavaException(Env);
            continue;
        }
        const auto name = static_cast<jstring>(Env->CallObjectMethod(entry, getName));
        if (!ClearJavaException(Env))
            names->Add(JStringToText(Env, name));
    }
    return names;
}
