// Taking back a step's changes on real files: only what the step left is
// touched, whatever the names hold by then.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/filechanges.h"
#include "tests/testdir.h"

namespace {

namespace fs = std::filesystem;

// What a step does at "dir/sub/name" and what the folder holds afterwards.
struct TStep {
    const char* Name;
    std::function<void(const TTestDir&)> Before; // the user's files
    std::function<void(const TTestDir&)> Step;
    std::function<void(const TTestDir&)> Meanwhile; // after the claim
    std::vector<std::string> Left;                  // of the folder, after TakeBack
};

TEST(FileChanges, TakingBackTouchesOnlyWhatTheStepLeft)
{
    const auto write = [](const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        WriteText(path, text);
    };
    const auto replace = [](const std::string& path, const std::string& text) {
        WriteText(path + ".new", text);
        fs::rename(path + ".new", path);
    };
    const auto none = [](const TTestDir&) {};
    const TStep rows[] = {
        {"made where nothing was", none, [&](const TTestDir& d) { write(d / "dir/sub/name", "ours"); }, none, {}},
        {"a file the user put at the name after the step", none,
         [&](const TTestDir& d) { write(d / "dir/sub/name", "ours"); },
         [&](const TTestDir& d) { replace(d / "dir/sub/name", "the user's"); },
         {"dir/", "dir/sub/", "dir/sub/name: the user's"}},
        {"a folder made that the user put a file into", none,
         [&](const TTestDir& d) { write(d / "dir/sub/name", "ours"); },
         [&](const TTestDir& d) { write(d / "dir/notes", "the user's"); }, {"dir/", "dir/notes: the user's"}},
        {"a file the step replaced",
         [&](const TTestDir& d) { write(d / "dir/sub/name", "the user's"); },
         [&](const TTestDir& d) { replace(d / "dir/sub/name", "ours"); }, none,
         {"dir/", "dir/sub/", "dir/sub/name: the user's"}},
        {"a link the step replaced",
         [&](const TTestDir& d) {
             fs::create_directories(d / "dir/sub");
             fs::create_symlink("elsewhere", d / "dir/sub/name");
         },
         [&](const TTestDir& d) { replace(d / "dir/sub/name", "ours"); }, none,
         {"dir/", "dir/sub/", "dir/sub/name -> elsewhere"}},
        {"a file the step left as it was",
         [&](const TTestDir& d) { write(d / "dir/sub/name", "the user's"); }, none, none,
         {"dir/", "dir/sub/", "dir/sub/name: the user's"}},
    };
    for (const TStep& row : rows) {
        SCOPED_TRACE(row.Name);
        const TTestDir dir("korvex-changes");
        row.Before(dir);
        TFileChanges changes;
        changes.Record(dir / "dir/sub/name", true);
        {
            const TFileChanges::TClaimAtEnd claim(changes);
            row.Step(dir);
        }
        row.Meanwhile(dir);
        EXPECT_TRUE(changes.TakeBack().empty());
        EXPECT_TRUE(changes.Empty());
        EXPECT_EQ(FolderSnapshot(dir.Name()), row.Left);
    }
}

} // namespace
