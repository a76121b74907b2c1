#include "editor/control/caretcontrol.h"

#include <gtest/gtest.h>

#include "editor/engine/textstore.h"

namespace {

// An editor stand-in over a store: the selection, the top line and tabs
// every 4 columns.
struct TStoreSite : TSM_CaretSite {
    TTextStore Store;
    TChRange Selection;
    std::int32_t TopLineNo = 0;
    std::int32_t LeftColumn = 0;
    bool BeyondEOL = false;
    std::int32_t VirtualCol = 0;
    bool AfterEOLAllowed = true;
    int Paints = 0;

    const TTextStore& GetStore() const override { return Store; }
    TChRange GetSelection() const override { return Selection; }
    void SetSelection(const TChRange& range) override { Selection = range; }
    std::int32_t GetTopLineNo() const override { return TopLineNo; }
    void SetTopLineNo(std::int32_t line) override { TopLineNo = std::min(line, Store.GetNumLines() - 1); }
    std::int32_t GetLeftColumn() const override { return LeftColumn; }
    void SetLeftColumn(std::int32_t column) override { LeftColumn = column; }
    bool GetCaretBeyondEOL() const override { return BeyondEOL; }
    void SetCaretBeyondEOL(bool value) override { BeyondEOL = value; }
    std::int32_t GetCaretVirtualCol() const override { return VirtualCol; }
    void SetCaretVirtualCol(std::int32_t column) override { VirtualCol = column; }
    bool CanProcessCaretAfterEOL() const override { return AfterEOLAllowed; }
    std::int32_t ColumnOfOffset(const TLine* line, std::int32_t offset) const override
    {
        std::int32_t col = 0;
        for (std::int32_t i = 0; i < offset && i < line->Len; ++i)
            col = line->Text[i] == '\t' ? (col / 4 + 1) * 4 : col + 1;
        return col + std::max(0, offset - line->Len);
    }
    std::int32_t OffsetOfColumn(const TLine* line, std::int32_t column) const override
    {
        std::int32_t i = 0;
        while (i < line->Len && ColumnOfOffset(line, i + 1) <= column)
            ++i;
        return i;
    }
    void Invalidate() override { ++Paints; }
};

struct CaretTest : ::testing::Test {
    TStoreSite Site;
    TSM_CaretControl Caret{&Site};
    void Text(const char* text) { Site.Store.InsertText(0, text); }
    void At(std::int32_t index) { Site.Selection = {index, index}; }
};

} // namespace

TEST_F(CaretTest, ReadsRowsAndColumnsFromOne)
{
    Text("first\r\tsecond\rthird");
    At(8); // "se|cond" after a TAB
    EXPECT_EQ(Caret.GetVisibleRow(), 2);
    EXPECT_EQ(Caret.GetOffsetColumn(), 3);
    EXPECT_EQ(Caret.GetVisibleColumn(), 6);
    EXPECT_EQ(Caret.GetOffsetLocation(), (TPoint{3, 2}));
    At(19); // the end of a text without a final break
    EXPECT_EQ(Caret.GetVisibleRow(), 3);
    EXPECT_EQ(Caret.GetOffsetColumn(), 6);
    Site.BeyondEOL = true;
    Site.VirtualCol = 9;
    EXPECT_EQ(Caret.GetVisibleColumn(), 10);
}

TEST_F(CaretTest, SetVisibleRowKeepsTheColumnAsFarAsTheRowAllows)
{
    Text("0123456789\rab\r0123456789\rlast\r");
    At(4); // visible column 5 of row 1
    Caret.SetVisibleRow(3);
    EXPECT_EQ(Site.Selection, (TChRange{18, 18}));
    EXPECT_EQ(Caret.GetVisibleColumn(), 5);
    EXPECT_EQ(Caret.GetVisibleRow(), 3);
    Caret.SetVisibleRow(2); // shorter: its last character (before the break)
    EXPECT_EQ(Site.Selection, (TChRange{13, 13}));
    At(0);
    Caret.SetVisibleRow(1);
    EXPECT_EQ(Site.Selection, (TChRange{0, 0}));
    Caret.SetVisibleRow(99); // after the final line break
    EXPECT_EQ(Site.Selection.End, Site.Store.GetNumChars());
    EXPECT_EQ(Caret.GetVisibleRow(), 5);
    EXPECT_EQ(Caret.GetOffsetColumn(), 1);
}

TEST_F(CaretTest, BeyondTheEndWithoutFinalBreakGoesToTheLastLineStart)
{
    Text("ab\rcd");
    At(0);
    Caret.SetVisibleRow(7);
    EXPECT_EQ(Site.Selection, (TChRange{3, 3}));
}

TEST_F(CaretTest, SetColumnsAndLocations)
{
    Text("ab\r\tcdef\rxyz");
    At(4);
    Caret.SetOffsetColumn(3);
    EXPECT_EQ(Site.Selection.End, 5); // row 2, offset 2
    Caret.SetVisibleColumn(6);
    EXPECT_EQ(Site.Selection.End, 5); // TAB to column 4, then c, d: column 6 is 'd'
    Caret.SetOffsetLocation({2, 3});
    EXPECT_EQ(Site.Selection.End, 10);
    Caret.SetOffsetLocation({0, 0});
    EXPECT_EQ(Site.Selection.End, 0);
    Caret.SetOffsetLocation({50, 1}); // at most the row's last character
    EXPECT_EQ(Site.Selection.End, 2);
    Caret.SetVisibleLocation({9, 1});
    EXPECT_TRUE(Caret.GetCaretAfterEOL());
    EXPECT_EQ(Caret.GetVisibleColumn(), 9);
    EXPECT_EQ(Site.Paints, 1);
    Caret.SetVisibleLocation({2, 2});
    EXPECT_FALSE(Caret.GetCaretAfterEOL());
}

TEST_F(CaretTest, EmptyDocumentAndTopLine)
{
    At(0);
    Caret.SetVisibleRow(3);
    EXPECT_EQ(Site.Selection, (TChRange{0, 0}));
    EXPECT_EQ(Caret.GetVisibleRow(), 1);
    EXPECT_EQ(Caret.GetOffsetColumn(), 1);
    Text("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12\r");
    Caret.SetTopLine(10);
    EXPECT_EQ(Caret.GetTopLine(), 10);
    Caret.SetTopLine(0);
    EXPECT_EQ(Caret.GetTopLine(), 1);
    Caret.SetLeftIndent(4);
    EXPECT_EQ(Caret.GetLeftIndent(), 4);
}

TEST_F(CaretTest, ByteDistancesCountLineBreaksAsTwo)
{
    Text("abc\rde\rfgh");
    EXPECT_EQ(Caret.CharDistanceFromByteDistance(1, 2), 2);
    EXPECT_EQ(Caret.CharDistanceFromByteDistance(1, 5), 4); // "bc" CR LF "d"
    EXPECT_EQ(Caret.CharDistanceFromByteDistance(0, 100), 10);
    EXPECT_EQ(Caret.CharDistanceFromByteDistance(99, 3), 0);
    EXPECT_EQ(Caret.GetByteOffsetFromCharOffset(7), 7);
}

TEST_F(CaretTest, IsLineWrappedReadsTheContinuationMark)
{
    const std::string longLine(3000, 'x');
    Site.Store.InsertText(0, (longLine + "\rshort").c_str());
    EXPECT_FALSE(Caret.IsLineWrapped(1));
    EXPECT_TRUE(Caret.IsLineWrapped(2));
    EXPECT_FALSE(Caret.IsLineWrapped(3));
}
