// Tools > Database Designer on the real main window: one table editor over
// the build tree's machine until it closes, and the Messages line when it
// cannot be made.
#include <QAction>
#include <QPointer>

#include <algorithm>

#include "javatools/tableeditor.h"
#include "mainformtest.h"
#include "tests/childchecks.h"

namespace {

class TMainTableEditorTest : public TMainFormTest {
protected:
    void Choose() { Window->Item("DatabaseDesigner1")->trigger(); }
    bool Wrote(const std::string& line) const
    {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(TMainTableEditorTest, OneEditorUntilItClosesThenANewOne)
{
    StartBuildTreeMachine();
    Make();
    Settle();
    ASSERT_TRUE(Window->Item("DatabaseDesigner1")->isEnabled());
    Choose();
    QPointer<QWidget> first = Window->GetTableEditor();
    ASSERT_NE(dynamic_cast<TfrmTableEditorMain*>(first.data()), nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->parent(), Window.get());
    Choose();
    EXPECT_EQ(Window->GetTableEditor(), first.data());

    // Closing tells the main window at once and deletes the editor later.
    first->close();
    EXPECT_EQ(Window->GetTableEditor(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    Choose();
    QPointer<QWidget> second = Window->GetTableEditor();
    ASSERT_NE(dynamic_cast<TfrmTableEditorMain*>(second.data()), nullptr);
    EXPECT_TRUE(second->isVisible());
    for (const std::string& line : Lines())
        EXPECT_EQ(line.find("Database Designer"), std::string::npos) << line;

    // An open editor goes with the main window.
    Window.reset();
    EXPECT_TRUE(second.isNull());
}

// The installation of this test has no Java runtime: the machine of a
// fresh process cannot start, so the editor cannot be made.
TEST_F(TMainTableEditorTest, ACreationErrorGoesToTheMessagesPage)
{
    Make();
    Settle();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TChildFailures check;
            Choose();
            check.True(Wrote("Database Designer creation error: Unable to load JVM"), "the Messages line");
            check.True(Window->GetTableEditor() == nullptr, "no editor");
            check.Exit();
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
