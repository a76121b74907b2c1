#include "javatoolstest.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/vdoptions.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "tests/buildtree.h"

extern char** environ;

namespace {

std::string MakeProcessScratch()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvex-javatools-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder");
    return pattern;
}

// Every process gets its own drive C (the debug log), registry and
// scratch folder, and finds the build tree as the installation.
class TJavaToolsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ScratchRoot();
        ::setenv("KORVEX_DRIVE_C", MakeScratchFolder("drive-c").c_str(), 1);
        ::setenv("KORVEX_REGISTRY_DIR", MakeScratchFolder("registry").c_str(), 1);
        ::setenv("KORVEX_REGISTRY_DIR_HKLM", MakeScratchFolder("registry-hklm").c_str(), 1);
        ::setenv("KORVEX_INSTALL_DIR", BuildInstallation().c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchRoot(), ignored);
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TJavaToolsEnvironment);

} // namespace

const std::string& ScratchRoot()
{
    static const std::string root = MakeProcessScratch();
    return root;
}

std::string MakeScratchFolder(const std::string& name)
{
    static int serial = 0;
    const std::string folder = ScratchRoot() + "/" + std::to_string(++serial) + "-" + name;
    std::filesystem::create_directories(folder);
    return folder;
}

const std::string& BuildInstallation()
{
    static const std::string installation = TestInstallationPath();
    return installation;
}

VDJavaVM& EmbeddedMachine()
{
    TScopedEnv installation("KORVEX_INSTALL_DIR", BuildInstallation());
    CreateOptions();
    CreateJavaVM();
    return *GetJavaVM();
}

JNIEnv* MachineEnv() { return EmbeddedMachine().GetEnv(); }

std::string JavaProperty(const std::string& name)
{
    JNIEnv* env = MachineEnv();
    TJniLocalFrame frame(env);
    jclass system = env->FindClass("java/lang/System");
    jmethodID getProperty = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    const auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, TextToJString(env, name)));
    return value ? JStringToText(env, value) : "<null>";
}

void SetJavaProperty(const std::string& name, const std::string& value)
{
    JNIEnv* env = GetJavaVM()->GetEnv();
    TJniLocalFrame frame(env);
    const jclass system = env->FindClass("java/lang/System");
    const jmethodID set =
        env->GetStaticMethodID(system, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
    env->CallStaticObjectMethod(system, set, TextToJString(env, name), TextToJString(env, value));
}

TProcessResult RunProgram(const std::vector<std::string>& arguments)
{
    TProcessResult result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.Output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TScopedEnv::TScopedEnv(const char* name, const std::string& value) : Name(name)
{
    const char* old = std::getenv(name);
    HadValue = old != nullptr;
    if (old)
        OldValue = old;
    ::setenv(name, value.c_str(), 1);
}

TScopedEnv::~TScopedEnv()
{
    if (HadValue)
        ::setenv(Name.c_str(), OldValue.c_str(), 1);
    else
        ::unsetenv(Name.c_str());
}

void WriteFiles(const std::string& folder, const TFiles& files)
{
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(path.parent_path());
        WriteWholeFile(path.string(), text);
    }
}

std::string JdkTool(const std::string& name) { return BuildInstallation() + "/JRE/bin/" + name; }

std::vector<std::string> JarListing(const std::string& archive)
{
    const TProcessResult listed = RunProgram({JdkTool("jar"), "tf", archive});
    std::vector<std::string> entries;
    std::istringstream lines(listed.Output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            entries.push_back(line);
    std::sort(entries.begin(), entries.end());
    return entries;
}

void EnsureWidgetApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_javatools";
    static char* argv[] = {name, nullptr};
    static TApplication application(argc, argv);
}

// An archive of the files, made by the JDK's jar tool.
void MakeArchive(const std::string& archive, const TFiles& files)
{
    const std::string content = MakeScratchFolder("archive");
    WriteFiles(content, files);
    const TProcessResult made =
        RunProgram({JdkTool("jar"), "--create", "--no-manifest", "--file", archive, "-C", content, "."});
    if (made.ExitCode != 0)
        throw std::runtime_error("jar failed: " + made.Output);
}

// Classes compiled from the sources (by file name) into an archive.
void MakeClassArchive(const std::string& archive, const TFiles& sources)
{
    const std::string folder = MakeScratchFolder("sources");
    WriteFiles(folder, sources);
    std::vector<std::string> command{JdkTool("javac"), "-nowarn", "-d", folder + "/out"};
    for (const auto& [name, text] : sources)
        command.push_back(folder + "/" + name);
    const TProcessResult compiled = RunProgram(command);
    if (compiled.ExitCode != 0)
        throw std::runtime_error("javac failed: " + compiled.Output);
    const TProcessResult made =
        RunProgram({JdkTool("jar"), "--create", "--no-manifest", "--file", archive, "-C", folder + "/out", "."});
    if (made.ExitCode != 0)
        throw std::runtime_error("jar failed: " + made.Output);
}

// An installation with the build's Java runtime and an empty classes folder.
std::string MakeInstallation(bool withRuntime)
{
    const std::string installation = MakeScratchFolder("installation");
    std::filesystem::create_directories(installation + "/classes");
    std::filesystem::create_directories(installation + "/help");
    if (withRuntime)
        std::filesystem::create_directory_symlink(std::filesystem::canonical(BuildInstallation() + "/JRE"),
                                                  installation + "/JRE");
    return installation;
}

// Makes this process's machine from the installation, without a display.
void StartMachineIn(const std::string& installation)
{
    ::setenv("KORVEX_INSTALL_DIR", installation.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    CreateOptions();
    CreateJavaVM();
}

// The text of the Exception the call raised; "" when it raised none.
std::string Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.GetMessage();
    } catch (const std::exception& e) {
        return std::string("<other> ") + e.what();
    }
    return "";
}

TMosProcedure* Procedure(const TMosUnit& unit, const std::string& name, int index)
{
    TProcList found;
    unit.FindProceduresByName(&found, name);
    return index < static_cast<int>(found.size()) ? found[index] : nullptr;
}
