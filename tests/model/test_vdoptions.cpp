#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/stbase.h"
#include "foundation/stregini.h"
#include "model/vdoptions.h"
#include "platform/win/registry.h"
#include "platform/win/regkey.h"
#include "tests/foundation/settingstest.h"

namespace {

const std::string MainKey = "SOFTWARE\\Vardane\\Korvex";

class VDOptionsTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        Install = Path("install");
        std::filesystem::create_directories(Install + "/classes");
        std::filesystem::create_directories(Install + "/Projects");
        std::filesystem::create_directories(Install + "/JRE");
        SetEnv("KORVEX_INSTALL_DIR", Install);
        Home = Path("home");
        std::filesystem::create_directories(Home);
        SetEnv("HOME", Home);
        SetEnv("XDG_CONFIG_HOME", Home + "/.config");
        SetEnv("XDG_DOCUMENTS_DIR", "");
    }
    void TearDown() override
    {
        try {
            DestroyOptions();
        } catch (...) {
        }
        TSettingsTest::TearDown();
    }

    // A raw value below the main key (or its sub key) of a root.
    static void PutRaw(const char* root, const std::string& subKey, const std::string& name, DWORD type,
                       const std::vector<BYTE>& data)
    {
        TStRegIni reg(root, false);
        reg.SetCurSubKey(MainKey + subKey);
        ASSERT_EQ(reg.WriteRegData(nullptr, name, data.data(), static_cast<DWORD>(data.size()), type), ERROR_SUCCESS);
    }
    static std::vector<BYTE> Text(const std::string& s)
    {
        std::vector<BYTE> v(s.begin(), s.end());
        v.push_back(0);
        return v;
    }
    static std::vector<BYTE> Dword(std::uint32_t v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

    // The names of the values a root holds below the main key and its sub
    // keys, as "sub\name".
    static std::vector<std::string> StoredNames(HKEY root)
    {
        std::vector<std::string> names;
        for (const std::string sub : {"", "\\Panelcraft", "\\Compiler"}) {
            HKEY key = nullptr;
            if (RegOpenKeyEx(root, (MainKey + sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
                continue;
            char name[256];
            for (DWORD i = 0;; ++i) {
                DWORD size = sizeof name;
                if (RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                    break;
                names.push_back(sub + "\\" + name);
            }
            RegCloseKey(key);
        }
        return names;
    }

    static void ChangeEverything(VDOptions& o)
    {
        o.ShowLayoutManagerProperty = true;
        o.LookAndFeel = 2;
        o.ClassPath = "/work/blackboxes";
        o.UseDebugger = false;
        o.DefaultProjectPath = "/work/projects";
        o.IconPath = "/work/icons/";
        o.InstallationPath = "/opt/korvex";
        o.ShowStartupScreen = false;
        o.OptimizationOn = true;
        o.TargetDir = "/work/out";
        o.ShowCompilerWarnings = true;
    }
    static bool HasEverythingChanged(const VDOptions& o)
    {
        return o.ShowLayoutManagerProperty && o.LookAndFeel == 2 && o.ClassPath == "/work/blackboxes" &&
               !o.UseDebugger && o.DefaultProjectPath == "/work/projects" && o.IconPath == "/work/icons/" &&
               o.InstallationPath == "/opt/korvex" && !o.ShowStartupScreen && o.OptimizationOn &&
               o.TargetDir == "/work/out" && o.ShowCompilerWarnings;
    }

    std::string Install;
    std::string Home;
};

TEST_F(VDOptionsTest, FirstRunTakesTheDefaultsAndDestroyingWritesAllEleven)
{
    ASSERT_EQ(GetOptions(), nullptr);
    CreateOptions();
    const VDOptions* o = GetOptions();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->InstallationPath, Install);
    EXPECT_EQ(o->ClassPath, Install + "/classes"); // "Classes" found whatever its case
    EXPECT_EQ(o->DefaultProjectPath, Home + "/Korvex Projects");
    EXPECT_EQ(o->IconPath, "Icons\\");
    EXPECT_TRUE(o->ShowStartupScreen);
    EXPECT_FALSE(o->ShowLayoutManagerProperty);
    EXPECT_EQ(o->LookAndFeel, 0);
    EXPECT_TRUE(o->UseDebugger);
    EXPECT_FALSE(o->OptimizationOn);
    EXPECT_EQ(o->TargetDir, "");
    EXPECT_FALSE(o->ShowCompilerWarnings);
    EXPECT_EQ(o->GetJREPath(), Install + "/JRE");

    // The key is made under HKEY_LOCAL_MACHINE at start-up, still empty.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, MainKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(StoredNames(HKEY_LOCAL_MACHINE).empty());

    ChangeEverything(*GetOptions());
    DestroyOptions();
    EXPECT_EQ(GetOptions(), nullptr);
    const std::vector<std::string> expected = {
        "\\Class Path",          "\\Default Project Path",
        "\\Icon Path",           "\\Installation Path",
        "\\ShowStartupScreen",   "\\Panelcraft\\Show LayoutManager Property",
        "\\Panelcraft\\Look And Feel", "\\Compiler\\UseDebugger",
        "\\Compiler\\OptimizationOn",  "\\Compiler\\TargetDir",
        "\\Compiler\\ShowCompilerWarnings"};
    EXPECT_EQ(StoredNames(HKEY_LOCAL_MACHINE), expected);
    EXPECT_FALSE(std::filesystem::exists(Path("reg/HKEY_CURRENT_USER.hive")));

    // A later run, a process of its own, reads them back.
    EXPECT_TRUE(InNewProcess([] {
        CreateOptions();
        return HasEverythingChanged(*GetOptions());
    }));
}

TEST_F(VDOptionsTest, DefaultsAreWrittenEvenWhenNothingChanged)
{
    CreateOptions();
    DestroyOptions();
    TStRegIni reg("MACHINE", false);
    reg.SetCurSubKey(MainKey + "\\Compiler");
    DWORD size = 0, type = 0;
    ASSERT_EQ(reg.GetDataInfo(nullptr, "UseDebugger", size, type), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_TRUE(reg.ReadBoolean("UseDebugger", false));
    reg.SetCurSubKey(MainKey);
    EXPECT_EQ(reg.ReadString("Class Path", ""), Install + "/classes");
}

TEST_F(VDOptionsTest, CreatingTwiceKeepsTheOneObject)
{
    CreateOptions();
    VDOptions* first = GetOptions();
    first->TargetDir = "kept";
    CreateOptions();
    EXPECT_EQ(GetOptions(), first);
    EXPECT_EQ(GetOptions()->TargetDir, "kept");
}

TEST_F(VDOptionsTest, AStoredInstallationPathMovesTheDefaults)
{
    const std::string other = Path("elsewhere");
    std::filesystem::create_directories(other + "/CLASSES");
    PutRaw("MACHINE", "", "Installation Path", REG_SZ, Text(other));
    CreateOptions();
    EXPECT_EQ(GetOptions()->InstallationPath, other);
    EXPECT_EQ(GetOptions()->ClassPath, other + "/CLASSES");
    EXPECT_EQ(GetOptions()->DefaultProjectPath, Home + "/Korvex Projects"); // the user's, not the installation's
    EXPECT_EQ(GetOptions()->GetJREPath(), other + "/JRE");
}

TEST_F(VDOptionsTest, AWindowsInstallationPathGetsOneSeparator)
{
    PutRaw("MACHINE", "", "Installation Path", REG_SZ, Text("C:\\Korvex\\"));
    CreateOptions();
    EXPECT_EQ(GetOptions()->InstallationPath, "C:\\Korvex\\");
    EXPECT_EQ(GetOptions()->ClassPath, "C:/Korvex/Classes");
    EXPECT_EQ(GetOptions()->DefaultProjectPath, Home + "/Korvex Projects");
}

TEST_F(VDOptionsTest, StoredValuesTheStoreCannotReadGiveTheDefaults)
{
    constexpr DWORD MultiSz = 7; // REG_MULTI_SZ: no conversion to anything
    PutRaw("MACHINE", "", "Class Path", MultiSz, Text("/x"));
    PutRaw("MACHINE", "", "Icon Path", REG_BINARY, std::vector<BYTE>(200, 0x41)); // too long as text
    PutRaw("MACHINE", "", "ShowStartupScreen", MultiSz, Text("FALSE"));
    PutRaw("MACHINE", "\\Panelcraft", "Look And Feel", REG_SZ, Text("Motif"));
    PutRaw("MACHINE", "\\Compiler", "UseDebugger", MultiSz, Text("FALSE"));
    PutRaw("MACHINE", "\\Compiler", "TargetDir", MultiSz, Text("/y"));
    CreateOptions();
    const VDOptions& o = *GetOptions();
    EXPECT_EQ(o.ClassPath, Install + "/classes");
    EXPECT_EQ(o.IconPath, "Icons\\");
    EXPECT_TRUE(o.ShowStartupScreen);
    EXPECT_EQ(o.LookAndFeel, 0);
    EXPECT_TRUE(o.UseDebugger);
    EXPECT_EQ(o.TargetDir, "");
}

TEST_F(VDOptionsTest, ValuesOfAnotherKindAreConvertedByTheStore)
{
    PutRaw("MACHINE", "\\Panelcraft", "Look And Feel", REG_SZ, Text("2"));
    PutRaw("MACHINE", "\\Compiler", "OptimizationOn", REG_SZ, Text("TRUE"));
    PutRaw("MACHINE", "\\Compiler", "TargetDir", REG_DWORD, Dword(7));
    CreateOptions();
    EXPECT_EQ(GetOptions()->LookAndFeel, 2);
    EXPECT_TRUE(GetOptions()->OptimizationOn);
    EXPECT_EQ(GetOptions()->TargetDir, "7");
}

TEST_F(VDOptionsTest, ALookAndFeelOutsideTheThreeIsTheDefault)
{
    for (const std::int32_t stored : {-1, 3, 1000}) {
        PutRaw("MACHINE", "\\Panelcraft", "Look And Feel", REG_DWORD, Dword(static_cast<std::uint32_t>(stored)));
        CreateOptions();
        EXPECT_EQ(GetOptions()->LookAndFeel, 0) << stored;
        DestroyOptions();
    }
    PutRaw("MACHINE", "\\Panelcraft", "Look And Feel", REG_DWORD, Dword(1));
    CreateOptions();
    EXPECT_EQ(GetOptions()->LookAndFeel, 1);
}

TEST_F(VDOptionsTest, TheUsersRootServesWhenTheMachineRefuses)
{
    // Root may write anywhere: a plain file where the machine hive's folder
    // would be refuses everyone.
    WriteText(Path("blocked"), "a file");
    SetEnv("KORVEX_REGISTRY_DIR_HKLM", Path("blocked/hklm"));
    EXPECT_EQ(OptionsRootKey(), HKEY_CURRENT_USER);
    PutRaw("C_USERS", "\\Compiler", "TargetDir", REG_SZ, Text("/from/user"));
    CreateOptions();
    EXPECT_EQ(GetOptions()->TargetDir, "/from/user");
    GetOptions()->IconPath = "/user/icons";
    DestroyOptions();
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey(MainKey);
    EXPECT_EQ(reg.ReadString("Icon Path", ""), "/user/icons");
    EXPECT_EQ(StoredNames(HKEY_CURRENT_USER).size(), 11u);
}

TEST_F(VDOptionsTest, ADamagedMachineHiveIsLeftAloneAndTheUsersRootServes)
{
    std::filesystem::create_directories(Path("hklm"));
    const std::string hive = Path("hklm/HKEY_LOCAL_MACHINE.hive");
    WriteText(hive, "not a hive");
    EXPECT_EQ(OptionsRootKey(), HKEY_CURRENT_USER);
    CreateOptions();
    DestroyOptions();
    EXPECT_EQ(FileText(hive), "not a hive");
    EXPECT_EQ(StoredNames(HKEY_CURRENT_USER).size(), 11u);
}

// A machine hive that cannot be read (root reads any file: a folder in its
// place) stays the store, unknown rather than the user's root read as
// empty; the defaults read in its stead are never written over it, also
// when it reads again by the program's end.
TEST_F(VDOptionsTest, AMachineHiveThatCannotBeReadIsNeverWrittenWithTheDefaults)
{
    CreateOptions();
    GetOptions()->TargetDir = "/before";
    DestroyOptions();
    const std::string hive = Path("hklm/HKEY_LOCAL_MACHINE.hive");
    std::filesystem::rename(hive, Path("hklm/kept"));
    std::filesystem::create_directories(hive + "/inside");
    EXPECT_EQ(OptionsRootKey(), HKEY_LOCAL_MACHINE);
    CreateOptions();
    EXPECT_EQ(GetOptions()->TargetDir, "");
    try {
        DestroyOptions();
        ADD_FAILURE() << "written";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + hive + "\". Is a directory"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(hive + "/inside"));
    EXPECT_TRUE(StoredNames(HKEY_CURRENT_USER).empty());

    CreateOptions();
    std::filesystem::remove_all(hive);
    std::filesystem::rename(Path("hklm/kept"), hive);
    EXPECT_THROW(DestroyOptions(), ERegistryError);
    CreateOptions();
    EXPECT_EQ(GetOptions()->TargetDir, "/before");
}

TEST_F(VDOptionsTest, AHiveThatCannotBeWrittenAtExitRaisesAndKeepsTheOldSettings)
{
    CreateOptions();
    GetOptions()->TargetDir = "/before";
    DestroyOptions();

    CreateOptions();
    GetOptions()->TargetDir = "/lost";
    {
        TBlockedDirectory blocked(Path("hklm"));
        EXPECT_THROW(DestroyOptions(), EStRegIniError);
    }
    EXPECT_EQ(GetOptions(), nullptr);
    CreateOptions();
    EXPECT_EQ(GetOptions()->TargetDir, "/before");
}

TEST_F(VDOptionsTest, TheCompilerTargetsJava13)
{
    EXPECT_EQ(GetVMTargetVersion(), "1.3");
}

} // namespace

namespace {

// Where a new user's projects go: the desktop's documents folder when it
// names one that exists, else the home folder.
struct TProjectsFolderCase {
    const char* Name;
    const char* UserDirsLine; // of user-dirs.dirs; null: no file
    const char* Environment;  // XDG_DOCUMENTS_DIR; null: unset
    bool MakeDocuments;
    const char* Expected; // below the home folder
};

class ProjectsFolderTest : public VDOptionsTest, public ::testing::WithParamInterface<TProjectsFolderCase> {};

TEST_P(ProjectsFolderTest, DefaultProjectPathFollowsTheDesktopsDocumentsFolder)
{
    const TProjectsFolderCase& c = GetParam();
    if (c.MakeDocuments)
        std::filesystem::create_directories(Home + "/Dokumente");
    if (c.UserDirsLine) {
        std::filesystem::create_directories(Home + "/.config");
        WriteText(Home + "/.config/user-dirs.dirs", std::string("# written by xdg-user-dirs-update\n") +
                                                        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + c.UserDirsLine + "\n");
    }
    if (c.Environment)
        SetEnv("XDG_DOCUMENTS_DIR", std::string(c.Environment) == "home" ? Home : Home + "/" + c.Environment);
    else
        ::unsetenv("XDG_DOCUMENTS_DIR");
    CreateOptions();
    EXPECT_EQ(GetOptions()->DefaultProjectPath, Home + "/" + c.Expected);
    EXPECT_FALSE(std::filesystem::exists(GetOptions()->DefaultProjectPath)) << "made on first use only";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ProjectsFolderTest,
    ::testing::Values(
        TProjectsFolderCase{"NoUserDirs", nullptr, nullptr, false, "Korvex Projects"},
        TProjectsFolderCase{"UserDirsDocuments", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", nullptr, true,
                            "Dokumente/Korvex Projects"},
        TProjectsFolderCase{"DocumentsNotThere", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", nullptr, false,
                            "Korvex Projects"},
        TProjectsFolderCase{"DocumentsAreHome", "XDG_DOCUMENTS_DIR=\"$HOME/\"", nullptr, false, "Korvex Projects"},
        TProjectsFolderCase{"EnvironmentFirst", "XDG_DOCUMENTS_DIR=\"$HOME/Other\"", "Dokumente", true,
                            "Dokumente/Korvex Projects"},
        TProjectsFolderCase{"EnvironmentIsHome", nullptr, "home", false, "Korvex Projects"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
