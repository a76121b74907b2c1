#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/module.h"
#include "platform/win/namemap.h"
#include "tests/testdir.h"

namespace {

using AnswerProc = int (*)();

// An installation directory of its own whose lib/ holds the test module
// under the given file name.
class Modules : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(Dir / "lib");
        ::setenv("KORVEX_INSTALL_DIR", Dir.Name().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("KORVEX_INSTALL_DIR"); }

    void Install(const std::string& fileName, const std::string& dir = "lib")
    {
        std::filesystem::create_directories(Dir / dir);
        std::filesystem::copy_file(KORVEX_TEST_MODULE, Dir / (dir + "/" + fileName));
    }

    TTestDir Dir;
};

TEST(ModuleNames, WindowsNamesMapToSharedLibraries)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"ZIPDLL.DLL", {"libZIPDLL.so", "libzipdll.so"}},
        {"zipdll.dll", {"libzipdll.so"}},
        {"Rookwatch", {"libRookwatch.so", "librookwatch.so"}},
        {"C:\\Engines\\UNZDLL.DLL", {"C:/Engines/libUNZDLL.so", "C:/Engines/libunzdll.so"}},
        {"/opt/x/libfoo.so", {"/opt/x/libfoo.so"}},
        {"libjvm.so.1", {"libjvm.so.1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleFileNames(c.name), c.files) << c.name;
}

TEST_F(Modules, JavaRuntimeNamesMapBelowTheInstallation)
{
    struct Case {
        std::string windows;
        std::string linux;
    };
    const Case cases[] = {
        {"JRE\\bin\\java.exe", Dir / "JRE/bin/java"},
        {"JRE\\BIN\\Classic\\JVM.DLL", Dir / "JRE/lib/server/libjvm.so"},
        {"/opt/korvex/JRE\\bin\\java.exe", "/opt/korvex/JRE/bin/java"},
        {"classes\\EmptyZip.jar", Dir / "classes/EmptyZip.jar"},
        {"notjava.exe", Dir / "notjava.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapInstallationPath(c.windows), c.linux) << c.windows;
}

TEST_F(Modules, UpperCaseDllNameLoadsTheLowerCaseLibrary)
{
    Install("libkorvextestmod.so");
    EXPECT_EQ(FindModuleFile("KORVEXTESTMOD.DLL"), Dir / "lib/libkorvextestmod.so");
    TModule module("KORVEXTESTMOD.DLL");
    ASSERT_TRUE(module.Loaded()) << ModuleErrorText();
    const auto answer = module.Proc<AnswerProc>("KorvexTestModAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 507);
    EXPECT_EQ(GetModuleHandle("korvextestmod.dll"), module.GetHandle());

    EXPECT_EQ(module.Proc<AnswerProc>("NoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_NE(ModuleErrorText().find("NoSuchEntry"), std::string::npos);
}

TEST_F(Modules, NameAsSpelledComesFirstAndADirectoryIsSearchedAlone)
{
    Install("libKorvexTestMod.so", "engines");
    TModule inDirectory((Dir / "engines") + "\\KorvexTestMod.dll");
    ASSERT_TRUE(inDirectory.Loaded()) << ModuleErrorText();
    EXPECT_NE(inDirectory.Proc<AnswerProc>("KorvexTestModAnswer"), nullptr);
    // Not in lib/ and not on the search path.
    EXPECT_EQ(FindModuleFile("KorvexTestMod.dll"), "");
}

TEST_F(Modules, MissingOrBrokenModulesReportWhy)
{
    ::SetLastError(0);
    EXPECT_EQ(LoadLibrary("KORVEXNOSUCHMOD.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_NE(ModuleErrorText().find("KORVEXNOSUCHMOD.DLL"), std::string::npos) << ModuleErrorText();
    EXPECT_NE(ModuleErrorText().find("libkorvexnosuchmod.so"), std::string::npos) << ModuleErrorText();

    WriteText(Dir / "lib/libbroken.so", "not a shared object");
    TModule broken("BROKEN.DLL");
    EXPECT_FALSE(broken.Loaded());
    // The loader's complaint about the file that is there, not a search miss.
    EXPECT_NE(ModuleErrorText().find(Dir / "lib/libbroken.so"), std::string::npos) << ModuleErrorText();

    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetModuleHandle("KORVEXNOSUCHMOD.DLL"), nullptr);
}

TEST_F(Modules, TheOwnerFreesTheModule)
{
    Install("libkorvextestmod.so");
    {
        TModule first("KORVEXTESTMOD.DLL");
        ASSERT_TRUE(first.Loaded());
        TModule moved = std::move(first);
        EXPECT_FALSE(first.Loaded());
        EXPECT_NE(GetModuleHandle("KORVEXTESTMOD.DLL"), nullptr);
    }
    EXPECT_EQ(GetModuleHandle("KORVEXTESTMOD.DLL"), nullptr);
}

} // namespace
