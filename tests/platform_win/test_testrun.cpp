#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/processmark.h"
#include "tests/testdir.h"

// A test program under ctest works in a folder of its own below the build
// tree's testtmp (tests/testrun.cpp): these tests run this program again
// with a build tree of their own.
namespace {

constexpr const char* ShowFolder = "KORVEX_TEST_SHOW_FOLDER";

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

pid_t GoneProcessNumber()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// This program run as ctest runs it for build, showing its folder in shown;
// its exit status.
int RunShowingItsFolder(const std::string& build, const std::string& shown)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("KORVEX_TEST_BUILD_DIR", build.c_str(), 1);
        ::setenv(ShowFolder, shown.c_str(), 1);
        ::unsetenv("KORVEX_TEST_RUN_DIR");
        ::execl("/proc/self/exe", "test_platform_win", "--gtest_filter=TestRun.ShowsItsFolder",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

} // namespace

// Run by the test below only: writes its temporary folder's path, and a
// file there, into the file named by KORVEX_TEST_SHOW_FOLDER.
TEST(TestRun, ShowsItsFolder)
{
    const char* shown = std::getenv(ShowFolder);
    if (!shown)
        GTEST_SKIP() << "run by EachProgramWorksInAFolderOfItsOwnAndRemovesOnlyWhatTheGoneLeft";
    const std::string folder = std::getenv("TMPDIR");
    std::ofstream(folder + "/work") << "a test's file";
    std::ofstream(shown) << folder;
}

// Two runs in one build tree, or a run beside a program started by hand,
// never remove each other's files: a program removes its own folder at its
// end, and at its start only the folders whose record proves their program
// gone; another run's (alive, of another process-number space, or
// unrecorded) stay.
TEST(TestRun, EachProgramWorksInAFolderOfItsOwnAndRemovesOnlyWhatTheGoneLeft)
{
    if (std::getenv(ShowFolder))
        GTEST_SKIP();
    const TTestDir build("korvex-build");
    const std::string runs = build / "testtmp";
    std::filesystem::create_directories(runs);
    const auto plant = [&](const std::string& name, const std::optional<TProcessMark>& owner) {
        std::filesystem::create_directory(runs + "/" + name);
        std::ofstream(runs + "/" + name + "/file") << "its test's file";
        if (owner)
            std::ofstream(runs + "/" + name + ".owner") << ProcessMarks::RecordOf(*owner, "run");
    };
    TProcessMark gone = ProcessMarks::MarkOf(::getpid());
    gone.Pid = GoneProcessNumber();
    TProcessMark otherSpace = gone;
    otherSpace.Space = "0:1";
    otherSpace.PidSpace = "pid:[1]";
    plant("run-gone", gone);
    plant("run-live", ProcessMarks::MarkOf(::getppid()));
    plant("run-other-space", otherSpace);
    plant("run-unrecorded", std::nullopt);
    std::ofstream(runs + "/loose") << "a file of a run of earlier days";
    const std::vector<std::string> kept = {"loose",          "run-live",      "run-live.owner", "run-other-space",
                                           "run-other-space.owner", "run-unrecorded"};

    const std::string shown = build / "shown";
    ASSERT_EQ(RunShowingItsFolder(build.Name(), shown), 0);
    const std::string folder = FileText(shown);
    EXPECT_EQ(std::filesystem::path(folder).parent_path().string(), runs) << folder;
    EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("run-", 0), 0u) << folder;
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the program's folder went at its end";
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(runs), expected);
    for (const char* live : {"run-live", "run-other-space", "run-unrecorded"})
        EXPECT_EQ(FileText(runs + "/" + live + "/file"), "its test's file") << live;
}
