// A started program's error output read in whole lines while it runs, its
// last unended line once it has ended, and no wait for a child of it that
// still holds the pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "javatools/erroroutput.h"
#include "tests/childprocess.h"
#include "tests/testdir.h"
#include "tests/waitfor.h"

extern char** environ;

namespace {

// Runs a shell command with its error output into the reader's pipe.
pid_t SpawnInto(const TErrorOutputReader& reader, const std::string& command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, reader.WriteEnd(), STDERR_FILENO);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int status = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? pid : -1;
}

TEST(ErrorOutputReaderTest, LinesComeWhileTheProgramRunsAndTheLastUnendedOneAtItsEnd)
{
    TErrorOutputReader reader;
    ASSERT_TRUE(reader.Open());
    const TTestDir dir("erroroutput");
    const std::string go = dir / "go";
    TChildProcess program(
        SpawnInto(reader, "printf 'Exception in main\\r\\n\\tat Greeter.run\\n' >&2; "
                          "while [ ! -e '" + go + "' ]; do sleep 0.01; done; printf 'no line end' >&2"));
    ASSERT_GT(program.Get(), 0);
    std::atomic<int> arrivals{0};
    reader.Start([&] { ++arrivals; });
    EXPECT_EQ(reader.WriteEnd(), -1);

    std::vector<std::string> lines;
    ASSERT_TRUE(WaitUntil("the first lines while the program runs", [&] {
        for (std::string& line : reader.Take())
            lines.push_back(std::move(line));
        return lines.size() >= 2;
    }));
    EXPECT_EQ(lines, (std::vector<std::string>{"Exception in main", "\tat Greeter.run"}));
    EXPECT_GT(arrivals.load(), 0);

    std::ofstream(go).put('x');
    program.Reap();
    reader.Finish();
    EXPECT_EQ(reader.Take(), (std::vector<std::string>{"no line end"}));
}

TEST(ErrorOutputReaderTest, FinishDoesNotWaitForAChildThatHoldsThePipe)
{
    TErrorOutputReader reader;
    ASSERT_TRUE(reader.Open());
    const TTestDir dir("erroroutput");
    const std::string pidFile = dir / "child";
    // The sleeper outlives every wait of the test unless it is ended.
    TChildProcess program(SpawnInto(reader, "sleep 100000 & echo $! > '" + pidFile + "'; printf 'last\\n' >&2"));
    ASSERT_GT(program.Get(), 0);
    reader.Start({});
    program.Reap();

    std::atomic<bool> finished{false};
    std::thread finishing([&] {
        reader.Finish();
        finished = true;
    });
    const testing::AssertionResult ended = WaitUntil("Finish beside a child that holds the pipe", [&] { return finished.load(); });
    pid_t child = 0;
    std::ifstream(pidFile) >> child;
    if (child > 0)
        ::kill(child, SIGKILL);
    finishing.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(reader.Take(), (std::vector<std::string>{"last"}));
}

} // namespace
