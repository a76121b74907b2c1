// Installations whose Java runtime cannot give a machine: the error code is
// the only trace, and nothing calls through the missing environment.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <exception>
#include <filesystem>
#include <iostream>

#include "javatools/debuglog/debuglog.h"
#include "javatools/embeddedjavaservices.h"
#include "javatools/jartool.h"
#include "javatools/vdjavac.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "model/vdoptions.h"
#include "platform/rtl/stringlist.h"

namespace {

// A loaded library that has no JNI_CreateJavaVM.
std::string SomeOtherLibrary()
{
    Dl_info info{};
    ::dladdr(reinterpret_cast<void*>(&std::terminate), &info);
    return info.dli_fname ? info.dli_fname : "";
}

struct TBrokenRuntime {
    const char* Name;
    // Makes the installation's JRE as broken as named.
    void (*Make)(const std::string& installation);
    std::int32_t ErrorCode;
};

void PrintTo(const TBrokenRuntime& runtime, std::ostream* out) { *out << runtime.Name; }

void NoRuntime(const std::string&) {}
void DanglingLink(const std::string& installation)
{
    std::filesystem::create_directory_symlink(installation + "/nowhere", installation + "/JRE");
}
void RuntimeWithoutLibrary(const std::string& installation)
{
    std::filesystem::create_directories(installation + "/JRE/lib/server");
}
void LibraryWithoutEntry(const std::string& installation)
{
    std::filesystem::create_directories(installation + "/JRE/lib/server");
    std::filesystem::create_symlink(SomeOtherLibrary(), installation + "/JRE/lib/server/libjvm.so");
}

class StartFailureTest : public ::testing::TestWithParam<TBrokenRuntime> {};

TEST_P(StartFailureTest, GivesItsErrorCodeAndNoEnvironment)
{
    const std::string installation = MakeScratchFolder("broken");
    GetParam().Make(installation);
    VDJavaVM vm(installation, installation);
    EXPECT_EQ(vm.GetErrorCode(), GetParam().ErrorCode);
    EXPECT_EQ(vm.GetEnv(), nullptr);
    EXPECT_EQ(vm.GetVM(), nullptr);
    EXPECT_EQ(vm.GetJreFolder(), installation + "/JRE");
    // Without a machine these do nothing and raise nothing.
    EXPECT_EQ(vm.GetJavaVersion(), "");
    vm.SetProperty("project.path", "/x");
    vm.UpdateClassPath();
    vm.SetJdkDocProperty("");
    EXPECT_THROW(vm.SetJdkDocProperty("docs.jar"), Exception);
}

INSTANTIATE_TEST_SUITE_P(Runtimes, StartFailureTest,
                         ::testing::Values(TBrokenRuntime{"NoJre", NoRuntime, VM_ERROR_NO_LIBRARY},
                                           TBrokenRuntime{"DanglingJreLink", DanglingLink, VM_ERROR_NO_LIBRARY},
                                           TBrokenRuntime{"NoLibrary", RuntimeWithoutLibrary, VM_ERROR_NO_LIBRARY},
                                           TBrokenRuntime{"NoEntry", LibraryWithoutEntry, VM_ERROR_NO_ENTRY}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StartFailureLogTest, LogsTheLibraryAskedForTwiceAndTheEnd)
{
    const std::string installation = MakeScratchFolder("nojre");
    const std::string log = TheDebugLog().FileName();
    const std::size_t before = FileLines(log).size();
    {
        VDJavaVM vm(installation, installation);
        ASSERT_EQ(vm.GetErrorCode(), VM_ERROR_NO_LIBRARY);
    }
    const auto lines = FileLines(log);
    const std::string library = "VDJavaVM::GetRuntimeLib() = " + installation + "/JRE/lib/server/libjvm.so";
    const std::vector<std::string> expected{"CONSTRUCT JAVAVM", library, library, "DESTROY JAVAVM"};
    ASSERT_EQ(lines.size(), before + expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), expected);
}

#define EXPECT_IN_CHILD(condition)                                                                                \
    do {                                                                                                          \
        if (!(condition)) {                                                                                       \
            std::cerr << "failed: " #condition "\n";                                                             \
            failed = true;                                                                                        \
        }                                                                                                         \
    } while (false)

// The program's own machine did not start: every bridge stays off Java.
[[noreturn]] void RunBridgesWithoutMachine()
{
    bool failed = false;
    const std::string installation = MakeScratchFolder("nojre");
    TScopedEnv noRuntime("KORVEX_INSTALL_DIR", installation);
    CreateOptions();
    EXPECT_IN_CHILD(GetJavaVM()->GetErrorCode() == VM_ERROR_NO_LIBRARY);
    EXPECT_IN_CHILD(GetJavaVM()->GetEnv() == nullptr);
    CreateSystem();
    GetSystem()->SetProperty("Korvex.res.file", "c:\\x.res");

    TStringList messages;
    messages.Add("kept");
    EXPECT_IN_CHILD(CompileJava(installation + "/Demo.java", installation + "/", &messages) == 1);
    EXPECT_IN_CHILD(messages.GetCount() == 1);
    EXPECT_IN_CHILD(RunJar("cf " + installation + "/out.jar -C " + installation + " .") == true);
    EXPECT_IN_CHILD(!std::filesystem::exists(installation + "/out.jar"));

    InstallJavaServices();
    EXPECT_IN_CHILD(GetJavaServices().CompileJava(installation + "/Demo.java", "", &messages) == 1);
    GetJavaServices().SetSystemProperty("Korvex.res.file", "c:\\x.res");
    RemoveJavaServices();

    const std::string missing = installation + "/new.jar";
    VDJarTool tool(nullptr);
    try {
        tool.SetJarFile(missing);
        EXPECT_IN_CHILD(false); // the assignment must raise
    } catch (const EFCreateError& e) {
        EXPECT_IN_CHILD(e.GetMessage() == "Unable to create " + missing);
    }
    EXPECT_IN_CHILD(tool.GetJarFile() == missing);
    EXPECT_IN_CHILD(!tool.IsOpen());
    WriteWholeFile(installation + "/old.jar", "x");
    tool.SetJarFile(installation + "/old.jar");
    EXPECT_IN_CHILD(!tool.IsOpen());
    EXPECT_IN_CHILD(tool.GetEntries() == nullptr);

    DestroySystem();
    DestroyJavaVM();
    std::error_code ignored;
    std::filesystem::remove_all(ScratchRoot(), ignored);
    std::exit(failed ? 1 : 0);
}

TEST(NoMachineTest, BridgesDoNothingAndTheProgramGoesOn)
{
    // A fresh process: this one may have made its machine already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunBridgesWithoutMachine(), ::testing::ExitedWithCode(0), "");
}

} // namespace
