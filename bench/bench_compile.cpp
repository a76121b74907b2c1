// Compiles of a generated main unit in the embedded machine against a cold
// javac process on the same file: the process's first compile (what a user
// meets first), then warm compiles and javac processes alternating, the
// same number of each, medians compared. Every compile must succeed without
// messages and leave its class file.
//   bench_compile [--smoke] [runs]   (default 7; --smoke: 1)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchfair.h"
#include "foundation/ststrl.h"
#include "javatools/vdjavac.h"
#include "javatools/vdjavavm.h"
#include "model/vdoptions.h"
#include "platform/rtl/stringlist.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// A main unit with the shape the Java generation gives: members, a main
// routine and a few dozen small methods.
std::string GeneratedUnit()
{
    std::string text = "import java.io.*;\n\npublic class Demo\n{\n  public static int total;\n\n"
                       "  public static void main(String[] args)\n  {\n    Demo app = new Demo();\n";
    for (int i = 0; i < 40; ++i)
        text += "    app.Step" + std::to_string(i) + "(" + std::to_string(i) + ");\n";
    text += "    System.out.println(total);\n  }\n";
    for (int i = 0; i < 40; ++i)
        text += "\n  public void Step" + std::to_string(i) +
                "(int n)\n  {\n    int i;\n    for (i = 0; i < n; i = i + 1)\n    {\n"
                "      if ((i % 2) == 0)\n      {\n        total = total + i;\n      }\n"
                "      else\n      {\n        total = total - 1;\n      }\n    }\n  }\n";
    return text + "}\n";
}

int RunProcess(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void DefaultEnv(const char* name, const std::string& value)
{
    if (!std::getenv(name))
        ::setenv(name, value.c_str(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int runs = smoke ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string scratch = (std::filesystem::temp_directory_path() / "korvex-bench-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    DefaultEnv("KORVEX_INSTALL_DIR", KORVEX_BENCH_INSTALLATION);
    DefaultEnv("KORVEX_DRIVE_C", scratch + "/c");
    DefaultEnv("KORVEX_REGISTRY_DIR", scratch + "/registry");
    DefaultEnv("KORVEX_REGISTRY_DIR_HKLM", scratch + "/registry");

    const std::string source = scratch + "/Demo.java";
    std::ofstream(source) << GeneratedUnit();
    CreateOptions();
    GetOptions()->TargetDir = scratch + "/classes";

    const auto startVM = TClock::now();
    CreateJavaVM();
    const double vmMs = MillisecondsSince(startVM);
    if (GetJavaVM()->GetErrorCode() != 0) {
        std::fprintf(stderr, "no embedded machine (error %d)\n", GetJavaVM()->GetErrorCode());
        return 1;
    }

    const std::string javac = KORVEX_BENCH_INSTALLATION "/JRE/bin/javac";
    bench::TChecks checks;
    const auto classFile = [&](const std::string& folder) { return folder + "/Demo.class"; };
    const auto embedded = [&]() -> double {
        std::filesystem::remove(classFile(scratch + "/classes"));
        TStringList messages;
        const auto start = TClock::now();
        const int result = CompileJava(source, AddBackSlashL(scratch), &messages);
        const double ms = MillisecondsSince(start);
        if (!checks.Check(result == 0 && messages.GetCount() == 0,
                          "the embedded compile failed (" + std::to_string(result) + "): " + messages.GetText()) ||
            !checks.Check(std::filesystem::exists(classFile(scratch + "/classes")), "the embedded compile left no class file"))
            return -1;
        return ms;
    };
    const auto cold = [&]() -> double {
        std::filesystem::remove(classFile(scratch + "/javac"));
        const auto start = TClock::now();
        const int code = RunProcess({javac, "-classpath", GetJavaVM()->GetClassPathOption() + scratch + "/", "-g",
                                     "-nowarn", "-d", scratch + "/javac", source});
        const double ms = MillisecondsSince(start);
        if (!checks.Check(code == 0, "javac failed (" + std::to_string(code) + ")") ||
            !checks.Check(std::filesystem::exists(classFile(scratch + "/javac")), "javac left no class file"))
            return -1;
        return ms;
    };

    bench::TPairs first;
    bench::TPairs warm;
    const bool ran = first.Alternate(1, embedded, cold) && warm.Alternate(runs, embedded, cold);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    if (!ran)
        return checks.ExitCode();
    bench::PrintMachine(runs);
    std::printf("embedded machine start          %8.1f ms\n", vmMs);
    std::printf("first compile of the process    %8.1f ms, cold javac beside it %8.1f ms: %.2fx javac\n",
                first.OursMedian(), first.AnchorMedian(), first.OursMedian() / first.AnchorMedian());
    std::printf("warm compile (embedded)         %8.1f ms, cold javac %8.1f ms (medians of %d)\n", warm.OursMedian(),
                warm.AnchorMedian(), runs);
    std::printf("javac process / warm embedded: %s\n", bench::Format(warm.Speedup()).c_str());
    return checks.ExitCode();
}
