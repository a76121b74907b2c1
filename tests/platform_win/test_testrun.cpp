#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/win/processmark.h"
#include "tests/buildtree.h"
#include "tests/testdir.h"

// A test program under ctest works in a folder of its own below the build
// tree's testtmp (tests/testrun.cpp), and so does every other test ctest
// runs (a fuzz replay, a bench's smoke run, a Java check through
// korvex_test_folder): these tests run them again with a build tree of
// their own.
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

// The runs of others in a build tree's testtmp (a gone one's, a live one's,
// one of another process-number space, one without a record); what a run
// beside them must leave.
std::vector<std::string> PlantOtherRuns(const std::string& runs)
{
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
    std::vector<std::string> kept = {"loose",          "run-live",      "run-live.owner", "run-other-space",
                                     "run-other-space.owner", "run-unrecorded"};
    std::sort(kept.begin(), kept.end());
    return kept;
}

void ExpectTheOthersRunsKept(const std::string& runs, const std::vector<std::string>& kept)
{
    EXPECT_EQ(Names(runs), kept) << "the gone run's folder went, the program's own went at its end";
    for (const char* live : {"run-live", "run-other-space", "run-unrecorded"})
        EXPECT_EQ(FileText(runs + "/" + live + "/file"), "its test's file") << live;
}

// The words of a JSON array of texts.
std::vector<std::string> Words(const QJsonValue& value)
{
    std::vector<std::string> words;
    for (const QJsonValue& word : value.toArray())
        words.push_back(word.toString().toStdString());
    return words;
}

struct TListedTest {
    std::string Name;
    std::vector<std::string> Command;
    std::vector<std::string> Environment;     // NAME=value
    std::vector<std::string> Modifications;   // NAME=op:value
    std::vector<std::string> FixturesRequired;
    std::string WorkingDirectory;
};

// The tests of the build tree, as ctest lists them.
std::vector<TListedTest> ListedTests(const std::string& build)
{
    const auto [listing, status] = RunCommand("cd '" + build + "' && ctest --show-only=json-v1 2>/dev/null");
    if (status != 0)
        return {};
    std::vector<TListedTest> tests;
    for (const QJsonValue& each : QJsonDocument::fromJson(QByteArray::fromStdString(listing))["tests"].toArray()) {
        TListedTest test;
        test.Name = each["name"].toString().toStdString();
        test.Command = Words(each["command"]);
        for (const QJsonValue& property : each["properties"].toArray()) {
            const QString name = property["name"].toString();
            if (name == "ENVIRONMENT")
                test.Environment = Words(property["value"]);
            else if (name == "ENVIRONMENT_MODIFICATION")
                test.Modifications = Words(property["value"]);
            else if (name == "FIXTURES_REQUIRED")
                test.FixturesRequired = Words(property["value"]);
            else if (name == "WORKING_DIRECTORY")
                test.WorkingDirectory = property["value"].toString().toStdString();
        }
        tests.push_back(std::move(test));
    }
    return tests;
}

// The listed test's command run as ctest runs it, but for the build tree
// build, its output to the file output; its exit status.
int RunAsCtestFor(const TListedTest& test, const std::string& build, const std::string& output = "/dev/null")
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            ::_exit(126);
        // This program's own folder is no parent's for it, and ctest's
        // environment names no build tree.
        ::unsetenv("KORVEX_TEST_RUN_DIR");
        ::unsetenv("KORVEX_TEST_BUILD_DIR");
        for (const std::string& each : test.Environment)
            ::putenv(::strdup(each.c_str()));
        for (const std::string& each : test.Modifications) {
            const std::size_t equals = each.find('=');
            const std::size_t colon = each.find(':', equals);
            const std::string name = each.substr(0, equals);
            const std::string op = each.substr(equals + 1, colon - equals - 1);
            if (op == "unset")
                ::unsetenv(name.c_str());
            else if (op == "set")
                ::setenv(name.c_str(), name == "KORVEX_TEST_BUILD_DIR" ? build.c_str() : each.c_str() + colon + 1, 1);
            else
                ::_exit(126);
        }
        if (!test.WorkingDirectory.empty() && ::chdir(test.WorkingDirectory.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv;
        for (const std::string& word : test.Command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// A command run through korvex_test_folder as ctest runs it for build:
// writes its temporary folder's path into shown, and a file there.
int RunCommandShowingItsFolder(const std::string& build, const std::string& shown)
{
    TListedTest command;
    command.Command = {KORVEX_TEST_FOLDER_PROGRAM, "sh", "-c",
                       "printf %s \"$TMPDIR\" > \"$0\" && echo \"a test's file\" > \"$TMPDIR/work\"", shown};
    command.Modifications = {"KORVEX_TEST_BUILD_DIR=set:"};
    return RunAsCtestFor(command, build);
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
// unrecorded) stay. A test that runs no program of ours does the same
// through korvex_test_folder.
TEST(TestRun, EachProgramWorksInAFolderOfItsOwnAndRemovesOnlyWhatTheGoneLeft)
{
    if (std::getenv(ShowFolder))
        GTEST_SKIP();
    const struct {
        const char* What;
        std::function<int(const std::string& build, const std::string& shown)> Run;
    } rows[] = {
        {"a test program", RunShowingItsFolder},
        {"a command through korvex_test_folder", RunCommandShowingItsFolder},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        const TTestDir build("korvex-build");
        const std::string runs = build / "testtmp";
        const std::vector<std::string> kept = PlantOtherRuns(runs);

        const std::string shown = build / "shown";
        ASSERT_EQ(row.Run(build.Name(), shown), 0);
        const std::string folder = FileText(shown);
        EXPECT_EQ(std::filesystem::path(folder).parent_path().string(), runs) << folder;
        EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("run-", 0), 0u) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder)) << "the program's folder went at its end";
        ExpectTheOthersRunsKept(runs, kept);
    }
}

// Every test of this build tree that makes temporary files (the ones that
// need testtmp) gets a folder of its own there, none the shared folder
// itself: each kind of test that is no test program (a fuzz replay, a
// bench's smoke run, a Java check) run as ctest runs it, beside the runs
// of others.
TEST(TestRun, EveryTestOfTheBuildTreeWorksInAFolderOfItsOwn)
{
    if (std::getenv(ShowFolder))
        GTEST_SKIP();
    const char* real = std::getenv("KORVEX_TEST_BUILD_DIR");
    if (!real || !*real)
        GTEST_SKIP() << "run by ctest: lists the tests of its build tree";
    const std::string shared = std::string(real) + "/testtmp";
    const std::vector<TListedTest> tests = ListedTests(real);
    ASSERT_FALSE(tests.empty()) << "ctest --show-only listed no test in " << real;
    const auto names = [](const std::vector<std::string>& words, const std::string& text) {
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& word) { return word.find(text) != std::string::npos; });
    };
    // The first test of each kind.
    std::map<std::string, const TListedTest*> kinds;
    for (const TListedTest& test : tests) {
        const bool usesTemporaryFiles = std::find(test.FixturesRequired.begin(), test.FixturesRequired.end(),
                                                  "korvex_testtmp") != test.FixturesRequired.end();
        if (!usesTemporaryFiles)
            continue;
        EXPECT_TRUE(names(test.Modifications, "KORVEX_TEST_BUILD_DIR=set:")) << test.Name;
        EXPECT_FALSE(names(test.Command, shared) || names(test.Environment, shared)) << test.Name << " names " << shared;
        for (const char* kind : {"fuzz_corpus_", "bench_textstore_smoke", "designernatives_java_headless"})
            if (test.Name.rfind(kind, 0) == 0)
                kinds.emplace(kind, &test);
    }
    for (const auto& [kind, test] : kinds) {
        SCOPED_TRACE(test->Name);
        const TTestDir build("korvex-build");
        const std::string runs = build / "testtmp";
        const std::vector<std::string> kept = PlantOtherRuns(runs);
        const std::string output = build / "output";
        ASSERT_EQ(RunAsCtestFor(*test, build.Name(), output), 0) << FileText(output);
        ExpectTheOthersRunsKept(runs, kept);
    }
}
