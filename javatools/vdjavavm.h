#pragma once
// The Java virtual machine inside the IDE's own process, made once on the
// main thread from the installation's JRE, and the handle on
// java/lang/System. Every JNI call of the program runs on that thread
// through the environment kept here.
#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>

enum : std::int32_t {
    VM_ERROR_NO_LIBRARY = 1, // the runtime library was not found or did not load
    VM_ERROR_NO_ENTRY = 2,   // it has no JNI_CreateJavaVM
    VM_ERROR_NO_VM = 3,      // JNI_CreateJavaVM gave no machine
};

// The help archives named by "help/version-doc.txt": each line's first word
// is the key ("jdk:", "Korvex:", "jdk.Korvex:", compared exactly), the
// second its value; the later line of a key wins. An unreadable file names
// none.
class JavaHelpLocation {
public:
    explicit JavaHelpLocation(const std::string& helpFile);

    std::string JdkDocArchive;         // the property "Korvex.jdk.doc"
    std::string ProductHelpArchive;    // on the class path
    std::string JdkProductHelpArchive; // on the class path
};

// The class path the machine starts with, each entry followed by ':': the
// classes folder's "*.jar" files, then its "*.zip" files (extension exactly
// in lower case, by name), the same of the user's own classes folder
// (UserClassesFolder), then the two product help archives of the help
// folder, then "." (so it always ends in ".:").
std::string BuildJavaClassPath(const std::string& exeFolder, const JavaHelpLocation& help);

class VDJavaVM {
public:
    // The classes and help folders lie below the installation directory,
    // the JRE below the options' "Installation Path". Never raises; the
    // error code is the only trace of a failure.
    VDJavaVM();
    VDJavaVM(const std::string& exeFolder, const std::string& installationPath);
    // Forgets the machine without destroying it: it lives to the end of the
    // process.
    ~VDJavaVM();
    VDJavaVM(const VDJavaVM&) = delete;
    VDJavaVM& operator=(const VDJavaVM&) = delete;

    // Null when the machine did not start.
    JNIEnv* GetEnv() const { return ErrorCode == 0 ? Env : nullptr; }
    JavaVM* GetVM() const { return ErrorCode == 0 ? VM : nullptr; }
    std::int32_t GetErrorCode() const { return ErrorCode; }
    const JavaHelpLocation& GetHelpLocations() const { return *HelpLocations; }

    // Both write their value to the debug log at each call.
    std::string GetClassPathOption();
    std::string GetRuntimeLib();
    const std::string& GetJreFolder() const { return JreFolder; }
    // "java.version" of the machine; empty when it cannot be asked.
    std::string GetJavaVersion();

    // The value goes to Java unchanged; nothing happens without the machine
    // or without System.setProperty.
    void SetProperty(const std::string& name, const std::string& value);
    // "Korvex.jdk.doc" = "jar:file:" + the help folder's archive; raises
    // Exception "Unable to load ..." when System or setProperty is missing.
    void SetJdkDocProperty(const std::string& archiveName);
    // The class path built again from the folders, published as
    // "java.class.path" (the machine's loaders stay as they are).
    void UpdateClassPath();

private:
    void Start();

    JNIEnv* Env = nullptr;
    JavaVM* VM = nullptr;
    std::string ExeFolder;
    std::string RuntimeLib;
    std::string ClassPath;
    std::string JreFolder;
    std::string JavaVersion;
    std::unique_ptr<JavaHelpLocation> HelpLocations;
    std::int32_t ErrorCode = 0;
};

// The program's machine. The main routine makes it after the options and
// before anything uses Java (CreateJavaVM), and lets it go after the main
// window and before the options are saved (DestroyJavaVM). GetJavaVM makes
// it on first use when the main routine has not.
VDJavaVM* GetJavaVM();
void CreateJavaVM();
void DestroyJavaVM();

// java/lang/System of the machine, kept for the life of the process.
class VDSystem {
public:
    // Raises Exception "Error! Class file missing from current JVM. ..." when
    // the machine runs but has no java/lang/System. Without a machine it
    // holds nothing and does nothing.
    VDSystem();
    ~VDSystem();
    VDSystem(const VDSystem&) = delete;
    VDSystem& operator=(const VDSystem&) = delete;

    // Every '\' of the value becomes '/'.
    void SetProperty(const std::string& name, const std::string& value);

private:
    JNIEnv* Env = nullptr;
    JavaVM* VM = nullptr;
    jclass System = nullptr; // a global reference
};

// Made by the main routine right after the machine (CreateSystem, which may
// raise), else on first use; DestroySystem at shut-down.
VDSystem* GetSystem();
void CreateSystem();
void DestroySystem();

// String 8 of the program's string table.
extern const char* const SClassFileMissing;
