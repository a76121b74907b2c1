#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <string>
#include <vector>

#include "fileutiltest.h"
#include "foundation/fileoperator.h"
#include "foundation/fileutil.h"
#include "platform/rtl/exception.h"
#include "platform/ui/dialogs.h"

namespace {

// Records every question and error box and answers with a chosen button.
class TFileOperatorTest : public TFileUtilTest {
protected:
    void SetUp() override
    {
        TFileUtilTest::SetUp();
        MakeApp();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Requests.push_back(request);
            return Answer;
        });
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        TFileUtilTest::TearDown();
    }

    bool Run(TFileOperation operation, const std::string& source, const std::string& destination,
             TFileOperFlags options)
    {
        Operator.SetOperation(operation);
        Operator.SetSource(source);
        Operator.SetDestination(destination);
        Operator.SetOptions(options);
        Operator.SetProgressTitle("Working");
        return Operator.Execute();
    }

    TRxFileOperator Operator{nullptr};
    std::vector<TDialogRequest> Requests;
    int Answer = mrYes;
};

TEST_F(TFileOperatorTest, Defaults)
{
    TRxFileOperator op(nullptr);
    EXPECT_EQ(op.GetOperation(), foCopy);
    EXPECT_EQ(op.GetOptions(), static_cast<TFileOperFlags>(flAllowUndo | flNoConfirmMkDir));
    EXPECT_FALSE(op.GetAborted());
}

TEST_F(TFileOperatorTest, CopiesWithWildcard)
{
    Write("src/a.txt", "a");
    Write("src/b.txt", "b");
    Write("src/c.log", "c");
    Write("src/.d.txt", "hidden");
    Write("src/sub.txt/inner", "i");
    EXPECT_TRUE(Run(foCopy, Path("src/*.txt"), Path("out"), flNoConfirmMkDir | flFilesOnly));
    EXPECT_EQ(Names(Path("out")), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Read(Path("out/b.txt")), "b");
    EXPECT_TRUE(Requests.empty());
    // A destination ending in a separator is a folder, also for one file.
    EXPECT_TRUE(Run(foCopy, Path("src/a.txt"), Path("one/"), flNoConfirmMkDir));
    EXPECT_EQ(Read(Path("one/a.txt")), "a");
    // Without flFilesOnly a matching folder is copied whole.
    EXPECT_TRUE(Run(foCopy, Path("src/sub*"), Path("out2"), flNoConfirmMkDir));
    EXPECT_EQ(Read(Path("out2/sub.txt/inner")), "i");
}

TEST_F(TFileOperatorTest, AsksBeforeMakingAFolder)
{
    Write("src/a.txt", "a");
    Write("src/b.txt", "b");
    Answer = mrNo;
    EXPECT_FALSE(Run(foCopy, Path("src/a.txt") + ";" + Path("src/b.txt"), Path("out"), 0));
    EXPECT_TRUE(Operator.GetAborted());
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_NE(Requests[0].Text.find(Path("out")), std::string::npos);
    EXPECT_FALSE(Exists(Path("out")));
    Answer = mrYes;
    EXPECT_TRUE(Run(foCopy, Path("src/a.txt") + "|" + Path("src/b.txt"), Path("out"), 0));
    EXPECT_EQ(Names(Path("out")), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(TFileOperatorTest, AsksBeforeOverwriting)
{
    const std::string source = Write("src/a.txt", "new");
    const std::string target = Write("out/a.txt", "old");
    Answer = mrNo;
    EXPECT_TRUE(Run(foCopy, source, Path("out"), 0));
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_NE(Requests[0].Text.find("a.txt"), std::string::npos);
    EXPECT_EQ(Read(target), "old");

    Answer = mrYes;
    ReadOnly(target);
    EXPECT_TRUE(Run(foCopy, source, Path("out"), 0));
    EXPECT_EQ(Read(target), "new");

    Requests.clear();
    Write("src/a.txt", "newer");
    EXPECT_TRUE(Run(foCopy, source, Path("out/a.txt"), flNoConfirmation));
    EXPECT_TRUE(Requests.empty());
    EXPECT_EQ(Read(target), "newer");
}

TEST_F(TFileOperatorTest, RenameOnCollisionTakesAFreeName)
{
    const std::string source = Write("a.txt", "copy");
    Write("out/a.txt", "first");
    Write("out/a (2).txt", "second");
    EXPECT_TRUE(Run(foCopy, source, Path("out"), flRenameOnCollision));
    EXPECT_EQ(Read(Path("out/a (3).txt")), "copy");
    EXPECT_EQ(Read(Path("out/a.txt")), "first");
    // Onto itself, too.
    EXPECT_TRUE(Run(foCopy, source, Dir, flRenameOnCollision));
    EXPECT_EQ(Read(Path("a (2).txt")), "copy");
    EXPECT_TRUE(Requests.empty());
}

TEST_F(TFileOperatorTest, ErrorsShowUnlessNoErrorUI)
{
    const std::string source = Write("a.txt", "x");
    EXPECT_FALSE(Run(foCopy, source, source, flNoConfirmation));
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Type, mtError);
    EXPECT_EQ(Read(source), "x");

    Requests.clear();
    EXPECT_FALSE(Run(foCopy, Path("missing.txt"), Path("out"), flNoErrorUI));
    EXPECT_FALSE(Run(foCopy, Dir, Path("inside"), flNoErrorUI | flNoConfirmMkDir)); // a folder into itself
    EXPECT_TRUE(Requests.empty());
    EXPECT_FALSE(Operator.GetAborted());
}

TEST_F(TFileOperatorTest, EmptyListsDoNothing)
{
    const std::string source = Write("a.txt", "x");
    for (const auto& [src, dst] : std::vector<std::pair<std::string, std::string>>{
             {"", Path("out")}, {";|", Path("out")}, {source, ""}, {Path("*.none"), Path("out")}}) {
        EXPECT_FALSE(Run(foCopy, src, dst, flNoConfirmMkDir)) << src << " -> " << dst;
    }
    EXPECT_FALSE(Run(foDelete, "", "", flNoConfirmation));
    EXPECT_FALSE(Exists(Path("out")));
    EXPECT_TRUE(Requests.empty());
}

TEST_F(TFileOperatorTest, MultiDestGivesOneTargetPerSource)
{
    const std::string a = Write("a.txt", "a");
    const std::string b = Write("b.txt", "b");
    EXPECT_TRUE(Run(foCopy, a + ";" + b, Path("x.txt") + ";" + Path("y/z.txt"), flMultiDest | flNoConfirmMkDir));
    EXPECT_EQ(Read(Path("x.txt")), "a");
    EXPECT_EQ(Read(Path("y/z.txt")), "b");
}

TEST_F(TFileOperatorTest, MovesAndRenames)
{
    const std::string a = Write("a.txt", "a");
    Write("tree/inner/f.txt", "f");
    EXPECT_TRUE(Run(foMove, a + ";" + Path("tree"), Path("dest"), flNoConfirmMkDir));
    EXPECT_EQ(Read(Path("dest/a.txt")), "a");
    EXPECT_EQ(Read(Path("dest/tree/inner/f.txt")), "f");
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(Path("tree")));

    // A name without a folder renames in place; an existing name is refused.
    EXPECT_TRUE(Run(foRename, Path("dest/a.txt"), "b.txt", 0));
    EXPECT_EQ(Read(Path("dest/b.txt")), "a");
    Write("dest/c.txt", "c");
    EXPECT_FALSE(Run(foRename, Path("dest/b.txt"), "c.txt", flNoErrorUI));
    EXPECT_EQ(Read(Path("dest/c.txt")), "c");
    EXPECT_EQ(Read(Path("dest/b.txt")), "a");
}

TEST_F(TFileOperatorTest, DeleteMovesToTrashWithAllowUndo)
{
    const std::string file = Write("work/doomed.txt", "bye");
    Write("work/folder/inner.txt", "in");
    EXPECT_TRUE(Run(foDelete, file + ";" + Path("work/folder"), "", flAllowUndo));
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_NE(Requests[0].Text.find("trash"), std::string::npos);
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(Path("work/folder")));
    EXPECT_EQ(Read(Path("home/.local/share/Trash/files/doomed.txt")), "bye");
    EXPECT_EQ(Read(Path("home/.local/share/Trash/files/folder/inner.txt")), "in");
}

TEST_F(TFileOperatorTest, DeleteWithoutUndoRemovesLinksNotTargets)
{
    const std::string outside = Write("outside/keep.txt", "keep");
    Write("work/f.txt", "f");
    ::symlink(Path("outside").c_str(), Path("work/link").c_str());
    Answer = mrNo;
    EXPECT_FALSE(Run(foDelete, Path("work"), "", 0));
    EXPECT_TRUE(Operator.GetAborted());
    EXPECT_TRUE(Exists(Path("work/f.txt")));
    Answer = mrYes;
    EXPECT_TRUE(Run(foDelete, Path("work"), "", 0));
    EXPECT_FALSE(Exists(Path("work")));
    EXPECT_EQ(Read(outside), "keep");
}

TEST_F(TFileOperatorTest, CancelledProgressSetsAborted)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        Write(std::string("src/") + name, name);
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
                EXPECT_EQ(progress->windowTitle(), QStringLiteral("Working"));
                progress->cancel();
                cancelled = true;
            }
    });
    EXPECT_FALSE(Run(foCopy, Path("src/*.txt"), Path("out"), flNoConfirmMkDir));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(Operator.GetAborted());
    EXPECT_LT(Names(Path("out")).size(), 3u);
    // The next run starts afresh.
    EXPECT_TRUE(Run(foCopy, Path("src/*.txt"), Path("out"), flNoConfirmMkDir | flSilent));
    EXPECT_FALSE(Operator.GetAborted());
    EXPECT_EQ(Names(Path("out")).size(), 3u);
}

TEST_F(TFileOperatorTest, ShellCopyAndMoveOfTheFileRoutines)
{
    const std::string source = Write("a.txt", "new");
    const std::string target = Write("b.txt", "old");
    Answer = mrNo;
    // Asked, declined: the target stays.
    FileUtil::CopyFileEx(source, target, false, true);
    EXPECT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Read(target), "old");
    FileUtil::CopyFileEx(source, target, true, true);
    EXPECT_EQ(Read(target), "new");
    FileUtil::MoveFileEx(source, Path("c.txt"), true);
    EXPECT_EQ(Read(Path("c.txt")), "new");
    EXPECT_FALSE(Exists(source));
    EXPECT_THROW(FileUtil::MoveFileEx(Path("missing"), Path("d.txt"), true), EAbort);
}

} // namespace
