#pragma once
// A JAR archive opened through java.util.jar of the embedded machine, to
// list the names of its entries.
#include <jni.h>

#include <memory>
#include <string>

#include "javatools/jniframe.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exception.h"

class TStrings;

KORVEX_EXCEPTION_CLASS(EJavaError, Exception)

class VDJarTool : public TComponent {
public:
    explicit VDJarTool(TComponent* owner);
    // Assigns JarFile, so it raises as SetJarFile does.
    VDJarTool(TComponent* owner, const std::string& path);
    // Closes the archive it opened; a tool that never opened one makes no
    // Java call.
    ~VDJarTool() override;

    std::string ClassName() const override { return "VDJarTool"; }

    // Stores the path, makes an empty archive there when no file exists
    // (EFCreateError "Unable to create <path>" when it cannot), then opens
    // it. An archive Java cannot open leaves the tool not open.
    void SetJarFile(const std::string& path);
    const std::string& GetJarFile() const { return Path; }
    bool IsOpen() const { return Open; }

    // A new list of the entry names in stored order ("/" between folders,
    // folder entries too); null when no archive is open.
    std::unique_ptr<TStrings> GetEntries();

private:
    bool CreateEmptyJar();
    void MakeEmptyJar();
    void OpenArchive();
    void CloseArchive();

    JavaVM* VM;
    JNIEnv* Env;
    jobject Archive = nullptr;     // global reference to the java.util.jar.JarFile
    jclass ArchiveClass = nullptr; // global reference
    bool Open = false;
    std::string Path;
};
