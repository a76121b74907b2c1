#include <QImage>
#include <QPainter>

#include "controls/rxdrawgrid.h"
#include "controlstest.h"
#include "foundation/vclgraphics.h"
#include "platform/ui/qtstring.h"

namespace {

class TDrawGridTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Grid = new TRxDrawGrid(Host.get());
        Grid->setGeometry(0, 0, 360, 200);
        Grid->OnGetEditText = [this](TObject*, int col, int row, std::string& value) { value = Cells[{col, row}]; };
        Grid->OnSetEditText = [this](TObject*, int col, int row, const std::string& value) {
            Cells[{col, row}] = value;
            ++Sets;
        };
        Grid->OnEditChange = [this](TObject*) { ++EditChanges; };
        Grid->OnCancelEdit = [this](TObject*) { ++Cancels; };
        Grid->SetOptions(Grid->GetOptions() | goEditing);
        Cells[{1, 1}] = "old";
        ShowHost();
        Grid->setFocus();
    }
    TRxInplaceEdit* Editor() const { return static_cast<TRxInplaceEdit*>(Grid->InplaceEditor()); }
    QPoint CellCentre(int col, int row) const
    {
        const TRect r = Grid->CellRect(col, row);
        return QPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    }

    TRxDrawGrid* Grid = nullptr;
    std::map<std::pair<int, int>, std::string> Cells;
    int Sets = 0;
    int EditChanges = 0;
    int Cancels = 0;
};

TEST_F(TDrawGridTest, DefaultsOfTheGrid)
{
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 18);
    EXPECT_EQ(Grid->GetOptions() & ~goEditing, 175u);
    EXPECT_EQ(Grid->GetColCount(), 5);
    EXPECT_EQ(Grid->GetFixedRows(), 1);
}

TEST_F(TDrawGridTest, EditorWritesTheTextBackWhenItCloses)
{
    QTest::keyClick(Grid, Qt::Key_Return);
    ASSERT_NE(Editor(), nullptr);
    ASSERT_TRUE(Editor()->isVisible());
    EXPECT_EQ(FromQString(Editor()->text()), "old");
    EXPECT_EQ(EditChanges, 0); // loading fires no change
    QTest::keyClicks(Editor(), "new");
    EXPECT_EQ(EditChanges, 3);
    EXPECT_EQ(Sets, 0); // not while typing
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(Cells[std::make_pair(1, 1)], "new");
    EXPECT_EQ(Sets, 1);
}

TEST_F(TDrawGridTest, TypingStartsAnEditAndArrowsMoveOn)
{
    QTest::keyClick(Grid, Qt::Key_X);
    ASSERT_TRUE(Editor() && Editor()->isVisible());
    EXPECT_EQ(FromQString(Editor()->text()), "x");
    QTest::keyClick(Editor(), Qt::Key_Down);
    EXPECT_EQ(Grid->GetRow(), 2);
    EXPECT_EQ(Cells[std::make_pair(1, 1)], "x");
}

TEST_F(TDrawGridTest, EscapeCancelsTheEditWithoutWritingBack)
{
    QTest::keyClick(Grid, Qt::Key_F2);
    ASSERT_TRUE(Editor() && Editor()->isVisible());
    QTest::keyClicks(Editor(), "zzz");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(Cancels, 1);
    EXPECT_EQ(Sets, 0);
    EXPECT_EQ(Cells[std::make_pair(1, 1)], "old");
}

TEST_F(TDrawGridTest, EscapeWithTheEditorAlwaysShownGoesToTheGrid)
{
    Grid->SetOptions(Grid->GetOptions() | goAlwaysShowEditor);
    ASSERT_TRUE(Editor() && Editor()->isVisible());
    QTest::keyClicks(Editor(), "zzz");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_EQ(Cancels, 0);
    EXPECT_TRUE(Editor()->isVisible());
    // With the editor always shown the grid keeps each change at once.
    EXPECT_EQ(Sets, 3);
    EXPECT_EQ(Cells[std::make_pair(1, 1)], "zzz");
}

TEST_F(TDrawGridTest, ShowEditorHandlerMayRefuse)
{
    Grid->OnShowEditor = [](TObject*, int, int row, bool& allow) { allow = row != 1; };
    QTest::keyClick(Grid, Qt::Key_F2);
    EXPECT_TRUE(!Editor() || !Editor()->isVisible());
    EXPECT_FALSE(Grid->GetEditorMode());
}

class TPickListTest : public TDrawGridTest {
protected:
    void SetUp() override
    {
        TDrawGridTest::SetUp();
        Grid->OnGetEditStyle = [](TObject*, int, int, TInplaceEditStyle& style) { style = iePickList; };
        Grid->OnGetPicklist = [this](TObject*, int, int, TStrings& list) {
            for (const auto& item : Items)
                list.Add(item);
        };
    }
    void Open()
    {
        QTest::keyClick(Grid, Qt::Key_F2);
        ASSERT_TRUE(Editor() && Editor()->isVisible());
        QTest::keyClick(Editor(), Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(Editor()->ListVisible());
    }
    std::vector<std::string> Items{"apple", "abacus", "abbey"};
};

TEST_F(TPickListTest, ListHeightFollowsTheItemCount)
{
    Open();
    TPopupListbox* list = Editor()->PickList();
    const int itemHeight = list->fontMetrics().height();
    EXPECT_EQ(list->height(), 3 * itemHeight + 4);
    EXPECT_EQ(list->width(), Editor()->width());
    EXPECT_EQ(list->pos(), Editor()->mapToGlobal(QPoint(0, Editor()->height())));
    QTest::keyClick(Editor(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(Editor()->ListVisible());

    Items = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    QTest::keyClick(Editor(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(list->height(), 8 * itemHeight + 4);
    EXPECT_EQ(list->width(), Editor()->width() + VerticalScrollBarWidth());
}

TEST_F(TPickListTest, EnterAcceptsTheSelectedItemAndEscapeRejects)
{
    Open();
    TPopupListbox* list = Editor()->PickList();
    list->setCurrentRow(1);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_FALSE(Editor()->ListVisible());
    EXPECT_EQ(FromQString(Editor()->text()), "abacus");

    QTest::keyClick(Editor(), Qt::Key_Down, Qt::AltModifier);
    list->setCurrentRow(2);
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_EQ(FromQString(Editor()->text()), "abacus");
    EXPECT_TRUE(Editor()->isVisible()); // the key closed the list only

    QTest::keyClick(Editor(), Qt::Key_Down, Qt::AltModifier);
    list->setCurrentRow(-1);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(FromQString(Editor()->text()), ""); // nothing selected empties the text
}

TEST_F(TPickListTest, TypingSearchesIncrementally)
{
    Items = {"apple", "abacus", "abbey", "cherry"};
    Open();
    TPopupListbox* list = Editor()->PickList();
    std::int64_t now = 100000;
    list->TickCount = [&now] { return now; };
    QTest::keyClick(Editor(), Qt::Key_A);
    QTest::keyClick(Editor(), Qt::Key_B);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->SearchText(), "ab");
    now += 5000;
    QTest::keyClick(Editor(), Qt::Key_C);
    EXPECT_EQ(list->SearchText(), "c");
    EXPECT_EQ(list->currentRow(), 3);
}

TEST_F(TDrawGridTest, EllipsisButtonAndCtrlEnterClickTheEditButton)
{
    int clicks = 0;
    Grid->OnGetEditStyle = [](TObject*, int, int, TInplaceEditStyle& style) { style = ieEllipsis; };
    Grid->OnEditButtonClick = [&](TObject* sender) {
        EXPECT_EQ(sender, static_cast<TObject*>(Grid));
        ++clicks;
    };
    QTest::keyClick(Grid, Qt::Key_F2);
    ASSERT_TRUE(Editor() && Editor()->isVisible());
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    const TRect button = Editor()->ButtonRect();
    QTest::mouseClick(Editor(), Qt::LeftButton, {}, QPoint(button.Left + 3, button.Top + 3));
    EXPECT_EQ(clicks, 2);
    QTest::mouseClick(Editor(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(clicks, 2);
}

TEST_F(TDrawGridTest, FixedCellClickCountsOnlyOverTheCellWhereItStarted)
{
    std::vector<std::pair<int, int>> clicks;
    Grid->SetFixedButtons(true);
    Grid->OnFixedCellClick = [&](TObject*, int col, int row) { clicks.emplace_back(col, row); };
    QTest::mousePress(Grid->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    EXPECT_TRUE(Grid->CellPressed());
    QTest::mouseMove(Grid->viewport(), CellCentre(3, 2));
    EXPECT_FALSE(Grid->CellPressed());
    QTest::mouseRelease(Grid->viewport(), Qt::LeftButton, {}, CellCentre(3, 2));
    EXPECT_TRUE(clicks.empty());

    QTest::mousePress(Grid->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    QTest::mouseMove(Grid->viewport(), CellCentre(3, 2));
    QTest::mouseMove(Grid->viewport(), CellCentre(2, 0));
    QTest::mouseRelease(Grid->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 0}}));

    Grid->OnCheckButton = [](TObject*, int, int, bool& enabled) { enabled = false; };
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(TDrawGridTest, RightAlignedCellTextEndsThreePixelsBeforeTheEdge)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    QFont font = canvas.Font.GetQFont();
    font.setStyleStrategy(QFont::NoAntialias);
    canvas.Font.SetQFont(font);
    canvas.Font.SetColor(clBlack);
    canvas.Brush.Color = clWhite;
    const std::string text = "IIII";
    const int width = canvas.TextWidth(text);
    DrawCellTextEx(canvas, 0, 0, text, Rect(20, 0, 120, 30), taRightJustify, vaCenter, false);
    painter.end();
    int firstInk = -1;
    for (int x = 0; x < image.width() && firstInk < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (FromQColor(image.pixelColor(x, y)) == clBlack) {
                firstInk = x;
                break;
            }
    const int expected = 20 + 100 - width - 3;
    EXPECT_GE(firstInk, expected);
    EXPECT_LE(firstInk, expected + 2);
}

TEST_F(TDrawGridTest, RowSelectHighlightsTheRowAndFixedCellsAreRaised)
{
    Grid->SetOptions((Grid->GetOptions() & ~goEditing) | goRowSelect);
    Grid->SetRow(2);
    Grid->setFocus();
    QImage image = Grid->viewport()->grab().toImage();
    const TRect a = Grid->CellRect(1, 2);
    const TRect b = Grid->CellRect(3, 2);
    EXPECT_EQ(PixelAt(image, a.Left + 5, a.Top + 5), ColorToRGB(clHighlight));
    EXPECT_EQ(PixelAt(image, b.Left + 5, b.Top + 5), ColorToRGB(clHighlight));
    const TRect other = Grid->CellRect(1, 3);
    EXPECT_EQ(PixelAt(image, other.Left + 5, other.Top + 5), ColorToRGB(Grid->GetColor()));
    const TRect fixed = Grid->CellRect(2, 0);
    EXPECT_EQ(PixelAt(image, fixed.Left, fixed.Top + 5), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelAt(image, fixed.Right - 1, fixed.Top + 5), ColorToRGB(clBtnShadow));

    // Without row select and without focus-selected drawing, the focused
    // cell keeps its colour and gets the focus rectangle.
    Grid->SetOptions(Grid->GetOptions() & ~(goRowSelect | goDrawFocusSelected));
    image = Grid->viewport()->grab().toImage();
    const TRect focused = Grid->CellRect(1, 2);
    EXPECT_EQ(PixelAt(image, focused.Left + 5, focused.Top + 5), ColorToRGB(Grid->GetColor()));
}

} // namespace
