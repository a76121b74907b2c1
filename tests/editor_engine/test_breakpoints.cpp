#include "editor/engine/breakpoints.h"

#include <gtest/gtest.h>

#include "editor/engine/textstore.h"

namespace {

struct TPaintCounter : TTextStoreEditor {
    int Paints = 0;
    void PaintEditor() override { ++Paints; }
};

struct BreakpointsTest : ::testing::Test {
    std::vector<std::uint8_t> Reasons;
    std::vector<TSM_BreakpointData*> Freed;
    TPaintCounter Editor;
    TTextStore Store;
    TSM_Breakpoints* List = nullptr;

    void SetUp() override
    {
        Store.InsertText(0, "line0\rline1\rline2\rline3\r");
        List = &Store.GetBreakpoints();
        List->SetEditControl(&Editor);
        Store.GetCodeBreak().SetEditControl(&Editor);
        List->OnStateChange = [this](TObject* sender, TSM_BreakpointData*) {
            EXPECT_EQ(sender, List);
            Reasons.push_back(List->ChangeReasons);
        };
        List->OnFree = [this](TObject*, TSM_BreakpointData* b) { Freed.push_back(b); };
    }
    void TearDown() override
    {
        List->OnFree = nullptr;
        List->OnStateChange = nullptr;
    }
    // An edit as the editor makes it: the text, then the notification.
    void Insert(std::int32_t pos, const char* text)
    {
        const std::int32_t n = Store.InsertText(pos, text);
        Store.TextChanged(pos, n);
    }
    void Delete(std::int32_t start, std::int32_t end)
    {
        Store.DeleteText(start, end);
        Store.TextChanged(start, start - end);
    }
    bool At(std::int32_t line)
    {
        TSM_BreakpointData* b = nullptr;
        return List->BreakpointExistsAtLine(line, b);
    }
};

} // namespace

TEST_F(BreakpointsTest, EnableCreatesOrEnablesWithOneNotification)
{
    TSM_BreakpointData* b = List->EnableBreakpointAtLine(2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->CharOffset, 12);
    EXPECT_EQ(b->GetCurrentLine(), 2);
    EXPECT_EQ(Reasons, (std::vector<std::uint8_t>{bpci_CREATE}));
    b->SetEnabled(false);
    Reasons.clear();
    EXPECT_EQ(List->EnableBreakpointAtLine(2), b);
    EXPECT_EQ(Reasons, (std::vector<std::uint8_t>{bpci_ENABLE}));
    EXPECT_EQ(List->ChangeReasons, 0);
    EXPECT_EQ(List->GetItems().size(), 1u);
}

TEST_F(BreakpointsTest, AddingOnAnOccupiedLineFreesTheOldOne)
{
    List->EnableBreakpointAtLine(1);
    TSM_BreakpointData* fresh = List->AddBreakpoint(std::make_unique<TSM_BreakpointData>(1, false, "why", 7));
    EXPECT_EQ(Freed.size(), 1u);
    ASSERT_EQ(List->GetItems().size(), 1u);
    EXPECT_EQ(List->GetItems()[0], fresh);
    EXPECT_EQ(fresh->UserTextData, "why");
    List->RemoveBreakpointAtLine(1);
    EXPECT_EQ(Freed.size(), 2u);
    EXPECT_TRUE(List->GetItems().empty());
}

TEST_F(BreakpointsTest, PrepareLineDrawGivesGlyphAndColours)
{
    List->EnableBreakpointAtLine(3);
    std::int32_t glyph = -1;
    std::int32_t line = -1;
    std::int32_t text = -1;
    EXPECT_FALSE(List->PrepareLineDraw(0, glyph, line, text));
    EXPECT_EQ(glyph, -1);
    ASSERT_TRUE(List->PrepareLineDraw(18, glyph, line, text));
    EXPECT_EQ(glyph, 11);
    EXPECT_EQ(text, 16777215);
    EXPECT_EQ(line, 255);
    List->DisableBreakpointAtLine(3);
    ASSERT_TRUE(List->PrepareLineDraw(18, glyph, line, text));
    EXPECT_EQ(glyph, 12);
    EXPECT_EQ(text, 65535);
    EXPECT_EQ(line, 32768);
    const int paints = Editor.Paints;
    List->SetEnabledBreakpointGlyphIndex(11); // unchanged: no repaint
    EXPECT_EQ(Editor.Paints, paints);
    List->SetEnabledBreakpointGlyphIndex(4);
    EXPECT_EQ(Editor.Paints, paints + 1);
}

TEST_F(BreakpointsTest, FollowInsertionsAboveAndAtTheLine)
{
    List->EnableBreakpointAtLine(2);
    Insert(0, "x");
    EXPECT_TRUE(At(2));
    Insert(13, "\r"); // a line break at the very start of the line
    EXPECT_TRUE(At(3));
    EXPECT_FALSE(At(2));
    Insert(14, "  "); // indenting the line keeps the breakpoint on it
    EXPECT_TRUE(At(3));
    EXPECT_EQ(List->GetItems()[0]->GetCurrentLine(), 3);
}

TEST_F(BreakpointsTest, DeletingTheWholeLineFreesItUnlessTheNextLineIsLonger)
{
    List->EnableBreakpointAtLine(1);
    Delete(6, 12); // "line1\r"; the next line is as long
    EXPECT_EQ(Freed.size(), 1u);
    EXPECT_TRUE(List->GetItems().empty());

    Store.InsertText(12, "longer line\r");
    // "line0\rline2\rlonger line\rline3\r"
    List->EnableBreakpointAtLine(1);
    Delete(6, 12); // the line taking its place is longer: it stays there
    EXPECT_EQ(Freed.size(), 1u);
    EXPECT_TRUE(At(1));
}

TEST_F(BreakpointsTest, DeletionsAboveMoveItAndAMergedLineTakesItIn)
{
    List->EnableBreakpointAtLine(3);
    Delete(0, 6);
    EXPECT_TRUE(At(2));
    EXPECT_EQ(List->GetItems()[0]->CharOffset, 12);

    // "line1\rline2\rline3\r": deleting from inside line 0 to inside line 1
    // merges what is left of line 1 into line 0; a long line 2 keeps the
    // breakpoint alive, and it goes to the merged line, never before it.
    Store.InsertText(12, "a much longer line\r");
    Store.TextChanged(12, 19);
    EXPECT_TRUE(At(3)); // typed at its line start, ending in a break: moved down
    List->RemoveBreakpointAtLine(3);
    List->EnableBreakpointAtLine(1);
    Delete(0, 8);
    ASSERT_EQ(List->GetItems().size(), 1u);
    EXPECT_EQ(List->GetItems()[0]->CharOffset, 0);
    EXPECT_TRUE(At(0));
}

TEST_F(BreakpointsTest, TheExecutionPointFollowsAndIsDisabledInsteadOfFreed)
{
    TSM_CodeBreak& cb = Store.GetCodeBreak();
    EXPECT_FALSE(cb.GetEnabled());
    cb.MoveCodeBreakLineTo(2);
    EXPECT_TRUE(cb.GetEnabled());
    EXPECT_EQ(cb.GetLineNumber(), 2);
    std::int32_t glyph = 0;
    std::int32_t line = 0;
    std::int32_t text = 0;
    ASSERT_TRUE(cb.PrepareLineDraw(12, glyph, line, text));
    EXPECT_EQ(glyph, 12);
    EXPECT_EQ(line, 8388608);
    EXPECT_EQ(text, 16777215);
    Insert(0, "new\r");
    EXPECT_EQ(cb.GetLineNumber(), 3);
    Delete(16, 22); // its whole line
    EXPECT_FALSE(cb.GetEnabled());
    EXPECT_FALSE(cb.PrepareLineDraw(16, glyph, line, text));
    cb.MoveCodeBreakLineTo(0);
    cb.ClearLastCodeBreakLine();
    EXPECT_FALSE(cb.GetEnabled());
    EXPECT_TRUE(Reasons.empty()); // the marker tells nobody
}

TEST(Breakpoints, WithoutAnEditorNothingIsLookedUp)
{
    TTextStore store;
    store.InsertText(0, "a\rb\r");
    TSM_Breakpoints& list = store.GetBreakpoints();
    TSM_BreakpointData* b = nullptr;
    EXPECT_FALSE(list.BreakpointExistsAtLine(1, b));
    EXPECT_EQ(b, nullptr);
    TSM_BreakpointData* made = list.EnableBreakpointAtLine(1);
    EXPECT_EQ(made->CharOffset, 0);
    EXPECT_EQ(made->GetCurrentLine(), 0);
    list.EnableBreakpointAtLine(1); // same line: replaces it
    EXPECT_EQ(list.GetItems().size(), 1u);
    delete list.GetItems()[0]; // freeing one takes it out of its list
    EXPECT_TRUE(list.GetItems().empty());
}
