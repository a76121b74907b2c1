// The compiler's command line for each setting of the compiler switches.
#include <gtest/gtest.h>

#include "javatools/vdjavac.h"

namespace {

using TArgs = std::vector<std::string>;

struct TArgsCase {
    const char* Name;
    TCompilerSwitches Switches;
    TArgs Expected;
};

void PrintTo(const TArgsCase& arguments, std::ostream* out) { *out << arguments.Name; }

class CompilerArgumentsTest : public ::testing::TestWithParam<TArgsCase> {};

TEST_P(CompilerArgumentsTest, FollowsTheSwitches)
{
    EXPECT_EQ(CompilerArgumentList(GetParam().Switches, "/k/classes/a.jar:.:", "/work/demo", "/work/demo/",
                                   "/work/demo/Demo.java"),
              GetParam().Expected);
}

const std::string Cp = "/k/classes/a.jar:.:/work/demo/";

INSTANTIATE_TEST_SUITE_P(
    Switches, CompilerArgumentsTest,
    ::testing::Values(
        TArgsCase{"Defaults", {}, {"-classpath", Cp, "-g", "-nowarn", "-d", "/work/demo/", "/work/demo/Demo.java"}},
        TArgsCase{"NoDebuggerWarningsShown",
                  {false, true, false, ""},
                  {"-classpath", Cp, "-g:none", "-d", "/work/demo/", "/work/demo/Demo.java"}},
        TArgsCase{"OptimizingRightBeforeTarget",
                  {true, false, true, ""},
                  {"-classpath", Cp, "-g", "-nowarn", "-O", "-d", "/work/demo/", "/work/demo/Demo.java"}},
        TArgsCase{"TargetFolderReplacesProjectFolder",
                  {true, true, true, "/out/classes"},
                  {"-classpath", Cp, "-g", "-O", "-d", "/out/classes", "/work/demo/Demo.java"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CompilerArgumentsTest, AFolderWithBlanksStaysOneArgument)
{
    const auto arguments =
        CompilerArgumentList({}, ".:", "/my work", "/my work/", "/my work/My Demo.java");
    EXPECT_EQ(arguments, (TArgs{"-classpath", ".:/my work/", "-g", "-nowarn", "-d", "/my work/", "/my work/My Demo.java"}));
}

// The compiler writes and the program loads the classes there: the project
// folder, or the settings' folder; a relative one lies in the project
// folder (without a project, as typed).
TEST(CompilerArgumentsTest, TheClassOutputFolderFollowsTheTargetFolder)
{
    const struct {
        const char* Target;
        const char* Project;
        const char* Expected;
    } cases[] = {
        {"", "/work/demo", "/work/demo/"},
        {"/out/classes", "/work/demo/", "/out/classes"},
        {"classes", "/work/demo", "/work/demo/classes"},
        {"../built classes", "/work/demo/", "/work/demo/../built classes"},
        {"classes", "", "classes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassOutputFolder(c.Target, c.Project), c.Expected) << '"' << c.Target << "\" in \"" << c.Project << '"';
    TCompilerSwitches relative;
    relative.TargetDir = "classes";
    EXPECT_EQ(CompilerArgumentList(relative, ".:", "/work/demo", "/work/demo/", "/work/demo/Demo.java")[5],
              "/work/demo/classes");
}

TEST(CompilerArgumentsTest, RelativeClassPathEntriesFollowTheCurrentFolder)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/k/classes/a.jar:.:", "/k/classes/a.jar:/work/demo:"},
        {".", "/work/demo"},
        {"lib/b.jar:/abs/c.jar", "/work/demo/lib/b.jar:/abs/c.jar"},
        {"::.", "::/work/demo"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(AbsoluteClassPath(path, "/work/demo"), expected) << '"' << path << '"';
    EXPECT_EQ(AbsoluteClassPath("./x.jar", "/work/demo/"), "/work/demo/./x.jar");
}

} // namespace

// The project's own folders leave a compile's class path, however they are
// spelled, and so do empty entries, which Java would read as a folder.
TEST(CompilerArgumentsTest, TheProjectsFoldersLeaveTheClassPath)
{
    const struct {
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"/k/a.jar:/work/demo:/k/b.jar:", "/k/a.jar:/k/b.jar"},
        {"/work/demo/:/k/a.jar::/work/demo/classes", "/k/a.jar"},
        {"/work/demo2:/work/demo/x.jar", "/work/demo2:/work/demo/x.jar"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassPathWithout(c.Path, {"/work/demo/", "/work/demo/classes/"}), c.Expected) << c.Path;
}
