#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win/fixedpath.h"
#include "platform/win/resource.h"
#include "tests/testdir.h"

namespace {

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value) : Name(name)
    {
        if (const char* old = std::getenv(name))
            Old = old, HadOld = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable()
    {
        if (HadOld)
            ::setenv(Name, Old.c_str(), 1);
        else
            ::unsetenv(Name);
    }

private:
    const char* Name;
    std::string Old;
    bool HadOld = false;
};

TEST(FixedPath, DriveRootsMapUnderTheirDirectories)
{
    TTestDir dir;
    EnvironmentVariable drive("KORVEX_DRIVE_C", dir / "c");
    EnvironmentVariable data("XDG_DATA_HOME", dir / "data");
    struct Case {
        std::string windows;
        std::string linux;
    };
    const Case cases[] = {
        {"c:\\DebugLog.log", dir / "c/DebugLog.log"},
        {"C:\\meta-inf", dir / "c/meta-inf"},
        {"c:/a\\b", dir / "c/a/b"},
        {"c:rel", dir / "c/rel"},
        {"d:\\x", dir / "data/korvex/d/x"},
        {"plain\\relative", "plain/relative"},
        {"/already/linux", "/already/linux"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapFixedLocation(c.windows), c.linux) << c.windows;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "c")); // made on first use
}

TEST(FixedPath, DriveCDefaultsUnderTheDataHome)
{
    TTestDir dir;
    ::unsetenv("KORVEX_DRIVE_C");
    EnvironmentVariable data("XDG_DATA_HOME", dir.Name());
    EXPECT_EQ(MapFixedLocation("c:\\DebugLog.log"), dir / "korvex/c/DebugLog.log");
}

TEST(FixedPath, InstallationDirectoryIsTheParentOfBin)
{
    ::unsetenv("KORVEX_INSTALL_DIR");
    EXPECT_EQ(std::filesystem::path(InstallationDirectory()),
              std::filesystem::path(ProgramDirectory()).parent_path());
    EnvironmentVariable install("KORVEX_INSTALL_DIR", "/opt/korvex");
    EXPECT_EQ(InstallationDirectory(), "/opt/korvex");
}

TEST(Resource, LookupIgnoresCaseAndModulesAreSeparate)
{
    static const char otherModule = 0;
    RegisterResource(HInstance(), RT_RCDATA, "Test_Table", {1, 2, 3});
    const auto* found = FindResourceData(HInstance(), "TEST_TABLE", "#10");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(FindResourceData(&otherModule, "TEST_TABLE", RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceData(HInstance(), "TEST_TABLE", RT_BITMAP), nullptr);
    RegisterResource(HInstance(), RT_RCDATA, "test_table", {9});
    EXPECT_EQ(*found, (std::vector<std::uint8_t>{9})); // replaced in place
}

} // namespace
