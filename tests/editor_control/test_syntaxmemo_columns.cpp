// Offsets, display columns and pixels within a line of the editor control.
#include "memohelp.h"

#include <algorithm>

namespace {

class TMemoColumns : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        SetClientSize(400, 300);
    }
    const TLine* Line(int number) const { return Memo->GetTextBuffer()->LineFromIndex(number); }
    int Cell() const { return Memo->GetCharWidth(); }
    int Left() const { return Memo->LeftRefPoint(); }
};

} // namespace

TEST_F(TMemoColumns, NextTabStopTakesExplicitStopsThenTheDefaultWidth)
{
    Memo->SetTabColumns("5 9");
    Memo->SetDefTabStop(4);
    for (const auto& [column, stop] : std::vector<std::pair<int, int>>{{0, 4}, {4, 8}, {8, 12}, {10, 12}, {3, 4}})
        EXPECT_EQ(Memo->NextTabStop(column), stop) << column;
}

TEST_F(TMemoColumns, DamagedDefaultTabWidthCountsAsOne)
{
    for (const int width : {0, -3}) {
        Memo->GetSettings().DefaultTab = width;
        EXPECT_EQ(Memo->NextTabStop(0), 1);
        EXPECT_EQ(Memo->NextTabStop(7), 8);
    }
}

TEST_F(TMemoColumns, OffsetsAndColumnsOfATabbedLine)
{
    Memo->SetDefTabStop(4);
    SetText("a\tb\rabc\rlast");
    const TLine* tabbed = Line(0);
    const std::vector<std::pair<int, int>> offsets = {{0, 0}, {1, 1}, {2, 4}, {3, 5}};
    for (const auto& [offset, column] : offsets)
        EXPECT_EQ(Memo->CharOffsetToColumn(offset, tabbed), column) << offset;
    const std::vector<std::pair<int, int>> columns = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {100, 3}};
    for (const auto& [column, offset] : columns)
        EXPECT_EQ(Memo->ColumnToCharOffset(column, tabbed), offset) << column;
}

TEST_F(TMemoColumns, PastTheEndIsBeforeTheBreakOrAfterTheLastCharacter)
{
    SetText("abc\rabc");
    EXPECT_EQ(Memo->ColumnToCharOffset(100, Line(0)), 3);
    EXPECT_EQ(Memo->ColumnToCharOffset(100, Line(1)), 3);
    EXPECT_EQ(Memo->CharOffsetToColumn(100, Line(0)), 3);
    EXPECT_EQ(Memo->CharOffsetToColumn(100, Line(1)), 3);
    EXPECT_EQ(Memo->ColumnToCharOffset(-4, Line(1)), 0);
    EXPECT_EQ(Memo->ColumnToCharOffset(5, nullptr), 0);
    EXPECT_EQ(Memo->CharOffsetToColumn(5, nullptr), 0);
}

TEST_F(TMemoColumns, ATabbedLastLineEndsAfterItsLastCharacter)
{
    Memo->SetDefTabStop(4);
    SetText("x\ra\tb");
    EXPECT_EQ(Memo->ColumnToCharOffset(100, Line(1)), 3);
    SetText("a\tb\r");
    EXPECT_EQ(Memo->ColumnToCharOffset(100, Line(0)), 3);
}

TEST_F(TMemoColumns, ViewColumnsAreOneBased)
{
    Memo->SetDefTabStop(4);
    SetText("x\ra\tb");
    EXPECT_EQ(Memo->CurrentViewColumnToCharOffset(5, 2), 2);
    EXPECT_EQ(Memo->CharOffsetToCurrentViewColumn(2, 2), 4);
}

TEST_F(TMemoColumns, ATabbedLineWiderThanTheBuffersExpandsWhole)
{
    Memo->SetDefTabStop(8);
    std::string text(2000, '\t');
    text += "end";
    SetText(text);
    const TSM_ExpandedLine& e = Memo->ExpandTabs(Line(0), TChRange{}, 0);
    EXPECT_EQ(e.Length, 2000 * 8 + 3);
    EXPECT_EQ(e.CharToCol[2000], 16000);
    EXPECT_EQ(e.ColToChar[16001], 2001);
    EXPECT_EQ(e.ColToChar[15999], 1999);
    EXPECT_EQ(std::string(e.Text + 16000, 3), "end");
    EXPECT_EQ(Memo->CharOffsetToColumn(2003, Line(0)), 16003);
}

TEST_F(TMemoColumns, ExpansionMovesTheSelectionColumns)
{
    Memo->SetDefTabStop(4);
    SetText("\tab");
    const TSM_ExpandedLine& e = Memo->ExpandTabs(Line(0), TChRange{1, 2}, 0);
    EXPECT_EQ(e.SelStart, 4);
    EXPECT_EQ(e.SelEnd, 5);
}

TEST_F(TMemoColumns, PixelsOfAFixedPitchLine)
{
    ASSERT_TRUE(Memo->GetFixedPitch());
    SetText("abcdefgh");
    const TLine* line = Line(0);
    for (int column = 0; column <= 8; ++column)
        EXPECT_EQ(Memo->ColumnToXCoord(column, line), Left() + column * Cell()) << column;
    EXPECT_EQ(Memo->ColumnToXCoord(20, line), Left() + 8 * Cell());
    // The column boundary nearest to x.
    EXPECT_EQ(Memo->XCoordToColumn(Left() + 3 * Cell() + 1, line), 3);
    EXPECT_EQ(Memo->XCoordToColumn(Left() + 3 * Cell() + Cell() - 1, line), 4);
    EXPECT_EQ(Memo->XCoordToColumn(Left() - 50, line), 0);
    EXPECT_EQ(Memo->XCoordToColumn(Left() + 500, line), 8);
    EXPECT_EQ(Memo->XCoordToColumn(10, nullptr), 0);
    EXPECT_EQ(Memo->ColumnToXCoord(0, nullptr), Left());
}

TEST_F(TMemoColumns, PixelsCountFromTheLeftScrollPosition)
{
    SetText(std::string(100, 'x'));
    Memo->Perform(SMM_LEFTCOLUMN, SMM_SET, 10);
    const TLine* line = Line(0);
    EXPECT_EQ(Memo->ColumnToXCoord(9, line), -1);
    EXPECT_EQ(Memo->ColumnToXCoord(10, line), Left());
    EXPECT_EQ(Memo->ColumnToXCoord(12, line), Left() + 2 * Cell());
    EXPECT_EQ(Memo->XCoordToColumn(Left() + 2 * Cell(), line), 12);
}

TEST_F(TMemoColumns, StyledRunsMeasureLikePlainText)
{
    SetText("int x;");
    std::vector<std::uint8_t> styles = {1, 1, 1, 0, 2, 2};
    Memo->Perform(SMM_SETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(styles.data()));
    const TLine* line = Line(0);
    ASSERT_TRUE(line->Format);
    for (int column = 0; column <= 6; ++column) {
        const int x = Memo->ColumnToXCoord(column, line);
        EXPECT_EQ(x, Left() + column * Cell());
        EXPECT_EQ(Memo->XCoordToColumn(x, line), column);
    }
}

TEST_F(TMemoColumns, LeftReferencePointAddsTheGutterWhenShown)
{
    Memo->SetOptions(Memo->GetOptions() | smoShowGutter);
    EXPECT_EQ(Memo->LeftRefPoint(), Memo->GetMargin() + Memo->GetEdGutter());
    Memo->SetOptions(Memo->GetOptions() & ~std::uint32_t{smoShowGutter});
    EXPECT_EQ(Memo->LeftRefPoint(), Memo->GetMargin());
}
