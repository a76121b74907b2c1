#pragma once
// The Java compiler and the JDK's jar tool, run inside the embedded machine
// on the main thread instead of as processes.
#include <jni.h>

#include <string>
#include <vector>

class TMosApplication;
class TStringList;

// The compiler options of the settings ("Compiler" key) with their defaults.
struct TCompilerSwitches {
    bool UseDebugger = true;
    bool ShowCompilerWarnings = false;
    bool OptimizationOn = false;
    std::string TargetDir;

    // The program's settings, or the defaults before they exist.
    static TCompilerSwitches FromOptions();
};

// Where the compiler writes the classes and the program loads them from:
// the target folder of the settings (a relative one taken inside the
// project folder, where Build and Run stand; the machine itself would take
// it in the folder the IDE started in), else the project folder.
std::string ClassOutputFolder(const std::string& targetDir, const std::string& projectFolder);
// The same with the program's settings.
std::string ClassOutputFolder(const std::string& projectFolder);

// The compiler's command line: -classpath, the machine's class path directly
// followed by the addition, -g or -g:none, -nowarn unless warnings are
// shown, -O when optimising, -d, the class output folder, the source
// file.
std::vector<std::string> CompilerArgumentList(const TCompilerSwitches& switches, const std::string& vmClassPath,
                                              const std::string& projectFolder,
                                              const std::string& classPathAddition,
                                              const std::string& sourceFile);

// The same for several source files.
std::vector<std::string> CompilerArgumentList(const TCompilerSwitches& switches, const std::string& vmClassPath,
                                              const std::string& projectFolder,
                                              const std::string& classPathAddition,
                                              const std::vector<std::string>& sourceFiles);

// The class path without its empty entries and those naming one of the
// folders (with or without a closing '/'), joined by ':' with none at the
// end (an empty entry is a folder to Java).
std::string ClassPathWithout(const std::string& classPath, const std::vector<std::string>& folders);

// The source file first, then the Java file of every other unit the
// project holds that lies in the project folder.
std::vector<std::string> ProjectJavaFiles(const TMosApplication& project, const std::string& sourceFile);

// The class path with its relative entries made absolute against the
// folder: the machine's "user.dir" stays where the program started while
// the IDE changes its current directory, so the compiler would look for "."
// in one folder and read from the other. Empty entries stay as they are.
std::string AbsoluteClassPath(const std::string& classPath, const std::string& currentFolder);

// That list for the program's settings and machine as a Java String[];
// null when Java could not make it.
jobjectArray BuildCompilerArguments(JNIEnv* env, const std::string& classPathAddition,
                                    const std::string& sourceFile);

// One compilation with vardane/tools/JavaCompiler.
class VDJavaC {
public:
    VDJavaC();

    // 0 when the compiler ran, its message lines appended to messages; 1
    // when there is no machine, no compiler class, constructor or method
    // "compile", or no answer (a Java exception inside it).
    int Compile(const std::string& sourceFile, const std::string& classPathAddition, TStringList* messages);

private:
    JNIEnv* Env;
};

int CompileJava(const std::string& sourceFile, const std::string& classPathAddition, TStringList* messages);

// One run of the JDK's jar tool (sun/tools/jar/Main) with the command line's
// blank-separated words, or with the words as given (paths with blanks);
// its output goes to the machine's standard streams. Nothing happens
// without the machine or the tool.
class VDJar {
public:
    explicit VDJar(const std::string& commandLine);
    explicit VDJar(const std::vector<std::string>& words);
};

// True whenever the bridge could be made, whatever the tool did.
bool RunJar(const std::string& commandLine);
bool RunJar(const std::vector<std::string>& words);
