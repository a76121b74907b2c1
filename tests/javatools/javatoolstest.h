#pragma once
// What the Java tools' tests share: a private drive C, registry and
// scratch folder per process, the build tree's installation, and the one
// embedded machine a process may make.
#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/childchecks.h"

class TMosProcedure;
class TMosUnit;
class VDJavaVM;

// The class a form unit's class extends.
inline constexpr const char* FormClass = "vardaneBlackboxes.windowsAndDialogBoxes.Form";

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
// System.setProperty of the process's machine.
void SetJavaProperty(const std::string& name, const std::string& value);

// Runs a program with an argument array; its standard output and exit code.
struct TProcessResult {
    int ExitCode = -1;
    std::string Output;
};
TProcessResult RunProgram(const std::vector<std::string>& arguments);

// The index-th procedure of the unit named so; null when there is none.
TMosProcedure* Procedure(const TMosUnit& unit, const std::string& name, int index = 0);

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

// File name (relative) to its text.
using TFiles = std::map<std::string, std::string>;
void WriteFiles(const std::string& folder, const TFiles& files);
// A tool of the build's JDK.
std::string JdkTool(const std::string& name);
// The entry names the JDK's jar tool lists for the archive, sorted.
std::vector<std::string> JarListing(const std::string& archive);
// The widget application of the process, made on first use.
void EnsureWidgetApplication();
// An archive of the files, made by the JDK's jar tool.
void MakeArchive(const std::string& archive, const TFiles& files);
// Classes compiled from the sources (by file name) into an archive.
void MakeClassArchive(const std::string& archive, const TFiles& sources);
// An installation with the build's Java runtime and an empty classes folder.
std::string MakeInstallation(bool withRuntime = true);
// Makes this process's machine from the installation, without a display.
void StartMachineIn(const std::string& installation);
// The text of the Exception the call raised; "" when it raised none.
std::string Raised(const std::function<void()>& call);

// Child checks that also remove the process's scratch folder at the end.
class TChildChecks : public TChildFailures {
public:
    [[noreturn]] void Exit()
    {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchRoot(), ignored);
        TChildFailures::Exit();
    }
};
