#include "javatools/vdjavac.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "foundation/ststrl.h"
#include "foundation/stutils.h"
#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "model/mainaccessors.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/vdoptions.h"
#include "platform/rtl/stringlist.h"

namespace {

// The elements of a String[] as the program's text.
void AppendTexts(JNIEnv* env, jobjectArray array, TStringList* messages)
{
    const jsize count = env->GetArrayLength(array);
    for (jsize i = 0; i < count; ++i) {
        const auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (ClearJavaException(env))
            return;
        if (messages)
            messages->Add(JStringToText(env, element));
        env->DeleteLocalRef(element);
    }
}

jobject StaticPrintStream(JNIEnv* env, jclass system, const char* name)
{
    jfieldID field = env->GetStaticFieldID(system, name, "Ljava/io/PrintStream;");
    if (!field) {
        ClearJavaException(env);
        return nullptr;
    }
    return env->GetStaticObjectField(system, field);
}

std::vector<std::string> CommandWords(const std::string& commandLine)
{
    std::vector<std::string> words;
    const unsigned count = WordCountL(commandLine, " ");
    for (unsigned n = 1; n <= count; ++n)
        words.push_back(ExtractWordL(n, commandLine, " "));
    return words;
}

} // namespace

TCompilerSwitches TCompilerSwitches::FromOptions()
{
    TCompilerSwitches switches;
    const VDOptions* options = GetOptions();
    if (!options)
        return switches;
    switches.UseDebugger = options->UseDebugger;
    switches.ShowCompilerWarnings = options->ShowCompilerWarnings;
    switches.OptimizationOn = options->OptimizationOn;
    switches.TargetDir = options->TargetDir;
    return switches;
}

std::string ClassOutputFolder(const std::string& targetDir, const std::string& projectFolder)
{
    if (targetDir.empty())
        return AddBackSlashL(projectFolder);
    if (targetDir.front() == '/' || projectFolder.empty())
        return targetDir;
    return AddBackSlashL(projectFolder) + targetDir;
}

std::string ClassOutputFolder(const std::string& projectFolder)
{
    return ClassOutputFolder(TCompilerSwitches::FromOptions().TargetDir, projectFolder);
}

std::vector<std::string> CompilerArgumentList(const TCompilerSwitches& switches, const std::string& vmClassPath,
                                              const std::string& projectFolder,
                                              const std::string& classPathAddition,
                                              const std::vector<std::string>& sourceFiles)
{
    std::vector<std::string> arguments{"-classpath", vmClassPath + classPathAddition};
    arguments.push_back(switches.UseDebugger ? "-g" : "-g:none");
    if (!switches.ShowCompilerWarnings)
        arguments.push_back("-nowarn");
    if (switches.OptimizationOn)
        arguments.push_back("-O");
    arguments.push_back("-d");
    arguments.push_back(ClassOutputFolder(switches.TargetDir, projectFolder));
    arguments.insert(arguments.end(), sourceFiles.begin(), sourceFiles.end());
    return arguments;
}

std::vector<std::string> CompilerArgumentList(const TCompilerSwitches& switches, const std::string& vmClassPath,
                                              const std::string& projectFolder,
                                              const std::string& classPathAddition,
                                              const std::string& sourceFile)
{
    return CompilerArgumentList(switches, vmClassPath, projectFolder, classPathAddition,
                                std::vector<std::string>{sourceFile});
}

// One folder however its path is spelled (a link, "x/..", a trailing
// slash); by its text only where it is not there to look at.
bool SameFolder(const std::string& one, const std::string& other)
{
    int missing = 0;
    if (SameFile(one, other, missing))
        return true;
    if (missing == 0)
        return false;
    const auto bare = [](std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    };
    return bare(one) == bare(other);
}

std::string ClassPathWithout(const std::string& classPath, const std::vector<std::string>& folders)
{
    std::string result;
    std::size_t start = 0;
    while (start < classPath.size()) {
        const std::size_t end = std::min(classPath.find(':', start), classPath.size());
        const std::string entry = classPath.substr(start, end - start);
        const bool left = std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
            return !folder.empty() && !entry.empty() && SameFolder(entry, folder);
        });
        // An empty entry would be the machine's "user.dir", which is not
        // the current directory that the IDE changes.
        if (!entry.empty() && !left)
            result += (result.empty() ? "" : ":") + entry;
        start = end + 1;
    }
    return result;
}

std::vector<std::string> ProjectJavaFiles(const TMosApplication& project, const std::string& sourceFile)
{
    std::vector<std::string> files{sourceFile};
    const std::string folder = AddBackSlashL(project.GetProjectFolder());
    const std::unique_ptr<TStringList> units = project.GetUnitNames();
    std::error_code error;
    for (int i = 0; i < units->GetCount(); ++i) {
        const std::string file = folder + SanitizeIdentifier(units->Get(i)) + ".java";
        if (file != sourceFile && std::filesystem::is_regular_file(file, error))
            files.push_back(file);
    }
    return files;
}

std::string AbsoluteClassPath(const std::string& classPath, const std::string& currentFolder)
{
    std::string result;
    std::size_t start = 0;
    while (start <= classPath.size()) {
        const std::size_t end = std::min(classPath.find(':', start), classPath.size());
        const std::string entry = classPath.substr(start, end - start);
        if (entry.empty() || entry.front() == '/')
            result += entry;
        else if (entry == ".")
            result += currentFolder;
        else
            result += AddBackSlashL(currentFolder) + entry;
        if (end == classPath.size())
            break;
        result += ':';
        start = end + 1;
    }
    return result;
}

jobjectArray BuildCompilerArguments(JNIEnv* env, const std::string& classPathAddition, const std::string& sourceFile)
{
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    const std::string machine = GetJavaVM()->GetClassPathOption();
    std::string classPath = (error ? machine : AbsoluteClassPath(machine, current)) + classPathAddition;
    std::vector<std::string> sources{sourceFile};
    const TMosApplication* project = GetCurrentApp();
    const std::string folder = project ? project->GetProjectFolder() : std::string();
    // A unit of the project is compiled with every other unit the project
    // holds, named one by one, and nothing is read from the project's
    // folders: the files a unit no longer in the project left there must
    // not make a program build (and run) that uses that unit.
    if (!folder.empty() && SameFolder(JustPathnameL(sourceFile), folder)) {
        sources = ProjectJavaFiles(*project, sourceFile);
        classPath = ClassPathWithout(classPath, {folder, ClassOutputFolder(folder)});
    }
    const auto arguments =
        CompilerArgumentList(TCompilerSwitches::FromOptions(), classPath, folder, "", sources);
    // Every argument is a path or an ASCII switch.
    return PathsToJStringArray(env, arguments);
}

VDJavaC::VDJavaC() : Env(GetJavaVM()->GetEnv()) {}

int VDJavaC::Compile(const std::string& sourceFile, const std::string& classPathAddition, TStringList* messages)
{
    if (!Env)
        return 1;
    TJniLocalFrame frame(Env);
    jclass compilerClass = Env->FindClass("vardane/tools/JavaCompiler");
    if (!compilerClass) {
        ClearJavaException(Env);
        return 1;
    }
    jmethodID constructor = Env->GetMethodID(compilerClass, "<init>", "()V");
    if (!constructor) {
        ClearJavaException(Env);
        return 1;
    }
    jobject compiler = Env->NewObject(compilerClass, constructor);
    if (ClearJavaException(Env) || !compiler)
        return 1;
    jobjectArray arguments = BuildCompilerArguments(Env, classPathAddition, sourceFile);
    if (!arguments)
        return 1;
    jmethodID compile = Env->GetMethodID(compilerClass, "compile", "([Ljava/lang/String;)[Ljava/lang/String;");
    if (!compile) {
        ClearJavaException(Env);
        return 1;
    }
    const auto result = static_cast<jobjectArray>(Env->CallObjectMethod(compiler, compile, arguments));
    if (ClearJavaException(Env) || !result)
        return 1;
    AppendTexts(Env, result, messages);
    return 0;
}

int CompileJava(const std::string& sourceFile, const std::string& classPathAddition, TStringList* messages)
{
    VDJavaC compiler;
    return compiler.Compile(sourceFile, classPathAddition, messages);
}

VDJar::VDJar(const std::string& commandLine) : VDJar(CommandWords(commandLine)) {}

VDJar::VDJar(const std::vector<std::string>& words)
{
    JNIEnv* env = GetJavaVM()->GetEnv();
    if (!env)
        return;
    TJniLocalFrame frame(env);
    jclass jarClass = env->FindClass("sun/tools/jar/Main");
    if (!jarClass) {
        ClearJavaException(env);
        return;
    }
    jmethodID constructor =
        env->GetMethodID(jarClass, "<init>", "(Ljava/io/PrintStream;Ljava/io/PrintStream;Ljava/lang/String;)V");
    if (!constructor) {
        ClearJavaException(env);
        return;
    }
    jclass system = env->FindClass("java/lang/System");
    if (!system) {
        ClearJavaException(env);
        return;
    }
    jobject out = StaticPrintStream(env, system, "out");
    jobject err = StaticPrintStream(env, system, "err");
    jstring program = TextToJString(env, "jar");
    jobject tool = program ? env->NewObject(jarClass, constructor, out, err, program) : nullptr;
    if (ClearJavaException(env) || !tool)
        return;
    jmethodID run = env->GetMethodID(jarClass, "run", "([Ljava/lang/String;)Z");
    if (!run) {
        ClearJavaException(env);
        return;
    }
    jobjectArray arguments = TextsToJStringArray(env, words);
    if (!arguments)
        return;
    env->CallBooleanMethod(tool, run, arguments);
    ClearJavaException(env);
}

bool RunJar(const std::string& commandLine)
{
    VDJar jar(commandLine);
    return true;
}

bool RunJar(const std::vector<std::string>& words)
{
    VDJar jar(words);
    return true;
}
