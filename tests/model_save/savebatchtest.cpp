// The files of one save written side by side: every file that can be written
// is, the outcome of each is reported in the order added, and the first
// failure is raised.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/save/savebatch.h"
#include "tests/testdir.h"
#include "platform/rtl/exception.h"

namespace {

TEST(SaveBatchTest, WritesEveryFileItCanAndRaisesTheFirstFailure)
{
    TTestDir dir("korvex-save");
    // Two files that cannot be replaced: a folder and a file without write permission.
    std::filesystem::create_directories(dir / "f3");
    WriteText(dir / "f7", "old");
    std::filesystem::permissions(dir / "f7", std::filesystem::perms::owner_read);
    std::vector<std::string> outcome;
    {
        TSaveBatch batch;
        EXPECT_EQ(TSaveBatch::Current(), &batch);
        for (int i = 0; i < 20; ++i) {
            const std::string name = "f" + std::to_string(i);
            batch.Add(
                dir / name, "contents of " + name, [&outcome, name] { outcome.push_back(name + " written"); },
                [&outcome, name] { outcome.push_back(name + " failed"); });
        }
        try {
            batch.Run();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(dir / "f3"), std::string::npos) << e.GetMessage();
        }
    }
    EXPECT_EQ(TSaveBatch::Current(), nullptr);
    ASSERT_EQ(outcome.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        const std::string name = "f" + std::to_string(i);
        const bool fails = i == 3 || i == 7;
        EXPECT_EQ(outcome[i], name + (fails ? " failed" : " written"));
        if (!fails) {
            EXPECT_EQ(FileText(dir / name), "contents of " + name);
        }
    }
    EXPECT_EQ(FileText(dir / "f7"), "old");
    // No temporary file is left beside them.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Name()))
        ++files;
    EXPECT_EQ(files, 20);
}

TEST(SaveBatchTest, ABatchClosedWithoutRunWritesNothingAndReportsEveryFileFailed)
{
    TTestDir dir("korvex-save");
    std::vector<std::string> outcome;
    {
        TSaveBatch outer;
        {
            TSaveBatch inner;
            EXPECT_EQ(TSaveBatch::Current(), &inner);
            inner.Add(dir / "a", "a", [&] { outcome.push_back("a written"); }, [&] { outcome.push_back("a failed"); });
        }
        EXPECT_EQ(TSaveBatch::Current(), &outer);
        outer.Run(); // nothing added: nothing happens
    }
    EXPECT_EQ(outcome, std::vector<std::string>{"a failed"});
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

} // namespace
