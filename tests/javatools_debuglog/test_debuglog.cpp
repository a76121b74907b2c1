#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "javatools/debuglog/debuglog.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drive = fs::temp_directory_path() / ("korvex_log_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Drive);
        ::setenv("KORVEX_DRIVE_C", Drive.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(Drive); }
    fs::path Drive;
};

TEST_F(DebugLogTest, EntriesAreLinesAndTheLastOneIsTheClosingLine)
{
    std::string name;
    {
        DebugLog log("c:\\DebugLog");
        name = log.FileName();
        log.Log("CONSTRUCT JAVAVM");
        log.Log("");
        log.Log("two\nlines");
    }
    EXPECT_EQ(name, (Drive / "DebugLog.log").string());
    EXPECT_EQ(ReadAll(name), "CONSTRUCT JAVAVM\n\ntwo\nlines\nDebugLog: Deleting File Handle!\n");
}

TEST_F(DebugLogTest, CreatingTheLogEmptiesOldContent)
{
    fs::create_directories(Drive);
    std::ofstream(Drive / "DebugLog.log") << "old run\n";
    {
        DebugLog log("c:\\DebugLog");
        log.Log("new run");
    }
    EXPECT_EQ(ReadAll((Drive / "DebugLog.log").string()), "new run\nDebugLog: Deleting File Handle!\n");
}

TEST_F(DebugLogTest, TwoWritersInterleaveLineByLine)
{
    DebugLog first("c:\\DebugLog");
    first.Log("ide 1");
    const pid_t child = ::fork();
    if (child == 0) {
        // The other deliverable appends without emptying what it finds.
        const int h = ::open(first.FileName().c_str(), O_RDWR);
        ::lseek(h, 0, SEEK_END);
        ::write(h, "agent 1\n", 8);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    first.Log("ide 2");
    EXPECT_EQ(ReadAll(first.FileName()), "ide 1\nagent 1\nide 2\n");
}

// The IDE and the window designer's library each hold a log on the one file
// in one process; entries written at the same moment all arrive whole.
// A library's own log made while the IDE's is open (the designer's natives
// load into the IDE's machine) keeps what the IDE wrote; only the first log
// of a process empties the file.
TEST_F(DebugLogTest, ASecondLogInTheSameProcessKeepsWhatTheFirstWrote)
{
    fs::create_directories(Drive);
    std::ofstream(Drive / "DebugLog.log") << "old run\n";
    DebugLog ide("c:\\DebugLog");
    ide.Log("VDInterfaceList: Cronstructor!");
    {
        DebugLog designer("c:\\DebugLog");
        designer.Log("designer");
    }
    ide.Log("ide 2");
    EXPECT_EQ(ReadAll(ide.FileName()),
              "VDInterfaceList: Cronstructor!\ndesigner\nDebugLog: Deleting File Handle!\nide 2\n");
}

TEST_F(DebugLogTest, TwoLogsInOneProcessWritingAtOnceLoseNoEntry)
{
    DebugLog ide("c:\\DebugLog");
    DebugLog designer("c:\\DebugLog");
    constexpr int PerWriter = 3000;
    const std::string ideLine(40, 'i');
    const std::string designerLine(70, 'd');
    auto write = [](DebugLog& log, const std::string& text) {
        for (int n = 0; n < PerWriter; ++n)
            log.Log(text);
    };
    std::thread first(write, std::ref(ide), ideLine);
    std::thread second(write, std::ref(designer), designerLine);
    first.join();
    second.join();
    std::istringstream lines(ReadAll(ide.FileName()));
    int ideCount = 0;
    int designerCount = 0;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(line == ideLine || line == designerLine) << "a broken entry: " << line;
        ++(line == ideLine ? ideCount : designerCount);
    }
    EXPECT_EQ(ideCount, PerWriter);
    EXPECT_EQ(designerCount, PerWriter);
}

// Whatever is planted at the log's name, a file outside keeps its bytes and
// the log becomes a file of its own.
TEST_F(DebugLogTest, ALinkOrFifoAtTheLogsNameIsReplacedNeverWrittenThrough)
{
    const fs::path outside = Drive.string() + "_outside";
    fs::create_directories(outside);
    const fs::path victim = outside / "victim.txt";
    const std::string bytes = "the victim's own bytes\n";
    const struct {
        const char* What;
        void (*Plant)(const fs::path& victim, const fs::path& at);
    } cases[] = {
        {"symbolic link", [](const fs::path& v, const fs::path& at) { fs::create_symlink(v, at); }},
        {"hard link", [](const fs::path& v, const fs::path& at) { fs::create_hard_link(v, at); }},
        {"FIFO", [](const fs::path&, const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(Drive);
        fs::create_directories(Drive);
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << bytes;
        const fs::path at = Drive / "DebugLog.log";
        c.Plant(victim, at);
        {
            DebugLog log("c:\\DebugLog");
            log.Log("new run");
        }
        EXPECT_EQ(ReadAll(victim.string()), bytes) << c.What;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << c.What;
        EXPECT_EQ(ReadAll(at.string()), "new run\nDebugLog: Deleting File Handle!\n") << c.What;
    }
    fs::remove_all(outside);
}

TEST_F(DebugLogTest, UnwritableLocationDropsEntriesQuietly)
{
    fs::create_directories(Drive);
    fs::create_directories(Drive / "DebugLog.log"); // a directory where the file should be
    DebugLog log("c:\\DebugLog");
    log.Log("dropped");
    SUCCEED();
}

} // namespace
