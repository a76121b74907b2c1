#include "javatools/vdjavavm.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "model/userfolders.h"

#include "foundation/ststrl.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/jniframe.h"
#include "model/vdoptions.h"
#include "platform/rtl/exception.h"
#include "platform/win/fixedpath.h"
#include "platform/win/module.h"
#include "platform/win/namemap.h"
#include "platform/win/pathcase.h"

const char* const SClassFileMissing =
    "Error! Class file missing from current JVM.  If this error occurs please contact Vardane tech support.";

namespace {

using TCreateJavaVM = jint (*)(JavaVM**, void**, void*);

const char ClassPathSeparator = ':';
const char* const SetPropertySignature = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";

// A folder of the installation, found whatever the case of its name.
std::string InstallationFolder(const std::string& installation, const std::string& name)
{
    std::string folder = FindPathIgnoringCase(AddBackSlashL(installation) + name);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string HelpFolder(const std::string& exeFolder) { return InstallationFolder(exeFolder, "help"); }

// The machine is never destroyed, so its threads (its window toolkit's
// among them) go on running while exit() runs destructors and the
// libraries' finalisers; the X library's frees its locks under a toolkit
// thread that still takes them. Once the machine runs, the process ends
// here instead, with its status and its flushed output, before those.
void EndProcessBeforeFinalisers(int status, void*)
{
    std::fflush(nullptr);
    ::_exit(status);
}

void EndProcessBeforeFinalisersOnce()
{
    static const bool registered = ::on_exit(EndProcessBeforeFinalisers, nullptr) == 0;
    (void)registered;
}

// The regular files of the folder whose extension is exactly the given one,
// by name.
std::vector<std::string> ArchivesOf(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (JustExtensionL(name) != extension)
            continue;
        std::error_code kindError;
        if (it->is_regular_file(kindError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string StripCarriageReturn(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void Log(const std::string& text) { TheDebugLog().Log(text); }

// The debug log is made before the machine so that it outlives it.
std::unique_ptr<VDJavaVM>& TheJavaVM()
{
    TheDebugLog();
    static std::unique_ptr<VDJavaVM> vm;
    return vm;
}

std::unique_ptr<VDSystem>& TheSystem()
{
    static std::unique_ptr<VDSystem> system;
    return system;
}

} // namespace

JavaHelpLocation::JavaHelpLocation(const std::string& helpFile)
{
    std::ifstream in(helpFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        line = StripCarriageReturn(line);
        const std::string key = ExtractWordL(1, line, " ");
        const std::string value = ExtractWordL(2, line, " ");
        if (key == "jdk:")
            JdkDocArchive = value;
        else if (key == "Korvex:")
            ProductHelpArchive = value;
        else if (key == "jdk.Korvex:")
            JdkProductHelpArchive = value;
    }
}

std::string BuildJavaClassPath(const std::string& exeFolder, const JavaHelpLocation& help)
{
    // The user's own packages (added through the wizards) after the
    // installation's.
    std::string classPath;
    for (const std::string& classes : {InstallationFolder(exeFolder, "classes"), UserClassesFolder()})
        for (const char* extension : {"jar", "zip"})
            for (const auto& name : ArchivesOf(classes, extension))
                classPath += AddBackSlashL(classes) + name + ClassPathSeparator;
    const std::string helpFolder = AddBackSlashL(HelpFolder(exeFolder));
    if (!help.ProductHelpArchive.empty())
        classPath += helpFolder + help.ProductHelpArchive + ClassPathSeparator;
    if (!help.JdkProductHelpArchive.empty())
        classPath += helpFolder + help.JdkProductHelpArchive + ClassPathSeparator;
    classPath += '.';
    classPath += ClassPathSeparator;
    return classPath;
}

VDJavaVM::VDJavaVM() : ExeFolder(InstallationDirectory())
{
    // The options come first at start-up; their default installation path
    // stands in should a caller come earlier.
    const VDOptions* options = GetOptions();
    JreFolder = InstallationFolder(options ? options->InstallationPath : ExeFolder, "JRE");
    Start();
}

VDJavaVM::VDJavaVM(const std::string& exeFolder, const std::string& installationPath)
    : ExeFolder(exeFolder), JreFolder(InstallationFolder(installationPath, "JRE"))
{
    Start();
}

VDJavaVM::~VDJavaVM()
{
    Env = nullptr;
    VM = nullptr;
    HelpLocations.reset();
    Log("DESTROY JAVAVM");
}

void VDJavaVM::Start()
{
    Log("CONSTRUCT JAVAVM");
    HelpLocations = std::make_unique<JavaHelpLocation>(
        FindPathIgnoringCase(AddBackSlashL(HelpFolder(ExeFolder)) + "version-doc.txt"));
    RuntimeLib = MapInstallationPath(AddBackSlashL(JreFolder) + "bin\\classic\\jvm.dll");
    ClassPath = BuildJavaClassPath(ExeFolder, *HelpLocations);

    HMODULE module = GetModuleHandle(GetRuntimeLib());
    if (!module)
        module = LoadLibrary(GetRuntimeLib());
    if (!module) {
        ErrorCode = VM_ERROR_NO_LIBRARY;
        return;
    }
    std::string classPathOption = "-Djava.class.path=" + GetClassPathOption();
    // The IDE ends itself on SIGTERM and SIGINT from its main thread; the
    // machine's own handlers would exit from one of its threads instead.
    std::string reduceSignals = "-Xrs";
    std::array<JavaVMOption, 2> options{};
    options[0].optionString = classPathOption.data();
    options[1].optionString = reduceSignals.data();
    JavaVMInitArgs arguments{};
    arguments.version = JNI_VERSION_1_2;
    arguments.nOptions = static_cast<jint>(options.size());
    arguments.options = options.data();
    arguments.ignoreUnrecognized = JNI_TRUE;

    const auto create = reinterpret_cast<TCreateJavaVM>(GetProcAddress(module, "JNI_CreateJavaVM"));
    if (!create) {
        ErrorCode = VM_ERROR_NO_ENTRY;
        return;
    }
    VM = nullptr;
    Env = nullptr;
    create(&VM, reinterpret_cast<void**>(&Env), &arguments);
    if (!VM || !Env) {
        VM = nullptr;
        Env = nullptr;
        ErrorCode = VM_ERROR_NO_VM;
        return;
    }
    EndProcessBeforeFinalisersOnce();
    try {
        SetJdkDocProperty(HelpLocations->JdkDocArchive);
    } catch (const Exception&) {
        // The help's archive is not worth a failed start.
    }
}

std::string VDJavaVM::GetClassPathOption()
{
    Log("VDJavaVM::GetClassPathOption() = " + ClassPath);
    return ClassPath;
}

std::string VDJavaVM::GetRuntimeLib()
{
    Log("VDJavaVM::GetRuntimeLib() = " + RuntimeLib);
    return RuntimeLib;
}

std::string VDJavaVM::GetJavaVersion()
{
    JavaVersion.clear();
    JNIEnv* env = GetEnv();
    if (!env)
        return JavaVersion;
    TJniLocalFrame frame(env);
    jclass system = env->FindClass("java/lang/System");
    if (!system) {
        ClearJavaException(env);
        return JavaVersion;
    }
    jmethodID getProperty = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    if (!getProperty) {
        ClearJavaException(env);
        return JavaVersion;
    }
    jstring key = TextToJString(env, "java.version");
    if (!key)
        return JavaVersion;
    const auto result = static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, key));
    ClearJavaException(env);
    JavaVersion = JStringToText(env, result);
    return JavaVersion;
}

void VDJavaVM::SetProperty(const std::string& name, const std::string& value)
{
    JNIEnv* env = GetEnv();
    if (!env)
        return;
    TJniLocalFrame frame(env);
    jclass system = env->FindClass("java/lang/System");
    if (!system) {
        ClearJavaException(env);
        return;
    }
    jmethodID setProperty = env->GetStaticMethodID(system, "setProperty", SetPropertySignature);
    if (!setProperty) {
        ClearJavaException(env);
        return;
    }
    jstring javaName = TextToJString(env, name);
    jstring javaValue = TextToJString(env, value);
    if (javaName && javaValue) {
        env->CallStaticObjectMethod(system, setProperty, javaName, javaValue);
        ClearJavaException(env);
    }
    Log("Setting property: " + name + " to " + value);
}

void VDJavaVM::SetJdkDocProperty(const std::string& archiveName)
{
    if (archiveName.empty())
        return;
    // "jar:file:/" and the absolute path without its leading '/'.
    const std::string value = "jar:file:" + AddBackSlashL(HelpFolder(ExeFolder)) + archiveName;
    JNIEnv* env = GetEnv();
    if (!env)
        throw Exception("Unable to load java.lang.System");
    TJniLocalFrame frame(env);
    jclass system = env->FindClass("java/lang/System");
    if (!system) {
        ClearJavaException(env);
        throw Exception("Unable to load java.lang.System");
    }
    jmethodID setProperty = env->GetStaticMethodID(system, "setProperty", SetPropertySignature);
    if (!setProperty) {
        ClearJavaException(env);
        throw Exception("Unable to load java.lang.System.setProperty(String, String)");
    }
    jstring javaName = TextToJString(env, "Korvex.jdk.doc");
    jstring javaValue = TextToJString(env, value);
    if (!javaName || !javaValue)
        return;
    env->CallStaticObjectMethod(system, setProperty, javaName, javaValue);
    ClearJavaException(env);
}

void VDJavaVM::UpdateClassPath()
{
    ClassPath = BuildJavaClassPath(ExeFolder, *HelpLocations);
    SetProperty("java.class.path", ClassPath);
}

VDJavaVM* GetJavaVM()
{
    if (!TheJavaVM())
        CreateJavaVM();
    return TheJavaVM().get();
}

void CreateJavaVM()
{
    auto& vm = TheJavaVM();
    if (!vm)
        vm = std::make_unique<VDJavaVM>();
}

void DestroyJavaVM() { TheJavaVM().reset(); }

VDSystem::VDSystem()
{
    VDJavaVM* vm = GetJavaVM();
    Env = vm->GetEnv();
    VM = vm->GetVM();
    if (!Env)
        return;
    jclass system = Env->FindClass("java/lang/System");
    if (!system) {
        ClearJavaException(Env);
        throw Exception(SClassFileMissing);
    }
    // Kept across calls that each pop their local frame.
    System = static_cast<jclass>(Env->NewGlobalRef(system));
    Env->DeleteLocalRef(system);
}

// The machine outlives the program's objects: nothing is given back.
VDSystem::~VDSystem() = default;

void VDSystem::SetProperty(const std::string& name, const std::string& value)
{
    if (!Env || !System)
        return;
    TJniLocalFrame frame(Env);
    jmethodID setProperty = Env->GetStaticMethodID(System, "setProperty", SetPropertySignature);
    if (!setProperty) {
        ClearJavaException(Env);
        return;
    }
    jstring javaName = TextToJString(Env, name);
    jstring javaValue = TextToJString(Env, SubstituteL(value, "\\", "/"));
    if (!javaName || !javaValue)
        return;
    Env->CallStaticObjectMethod(System, setProperty, javaName, javaValue);
    ClearJavaException(Env);
}

VDSystem* GetSystem()
{
    if (!TheSystem())
        CreateSystem();
    return TheSystem().get();
}

void CreateSystem()
{
    auto& system = TheSystem();
    if (!system)
        system = std::make_unique<VDSystem>();
}

void DestroySystem() { TheSystem().reset(); }
