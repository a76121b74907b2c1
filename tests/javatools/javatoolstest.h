#pragma once
// What the Java tools' tests share: a private drive C, registry and
// scratch folder per process, the build tree's installation, and the one
// embedded machine a process may make.
#include <jni.h>

#include <string>
#include <vector>

class VDJavaVM;

// This process's scratch folder (removed when the tests end).
const std::string& ScratchRoot();
// A new empty folder below it.
std::string MakeScratchFolder(const std::string& name);
// The build tree's installation (KORVEX_INSTALL_DIR).
const std::string& BuildInstallation();

// The program's machine, made on first use from the build tree's
// installation, with the settings made before it.
VDJavaVM& EmbeddedMachine();
JNIEnv* MachineEnv();

// System.getProperty of the machine; "<null>" when unset.
std::string JavaProperty(const std::string& name);

// Runs a program with an argument array; its standard output and exit code.
struct TProcessResult {
    int ExitCode = -1;
    std::string Output;
};
TProcessResult RunProgram(const std::vector<std::string>& arguments);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);
std::vector<std::string> FileLines(const std::string& path);

// Sets an environment variable for one scope.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const std::string& value);
    ~TScopedEnv();
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    std::string Name;
    bool HadValue;
    std::string OldValue;
};
