#include <QFontMetrics>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "ide/parametergrid.h"
#include "idetest.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/windowhandle.h"
#include "scrollinput.h"

namespace {

struct TCellCall {
    int Col;
    int Row;
    bool operator==(const TCellCall&) const = default;
};

class TParameterGridTest : public TIdeWidgetTest {
protected:
    void SetUp() override
    {
        TIdeWidgetTest::SetUp();
        Grid = new TParameterGrid(Host.get());
        Grid->move(0, 0);
        Grid->OnCellChanged = [this](TObject* sender, int col, int row) {
            EXPECT_EQ(sender, Grid);
            Changed.push_back({col, row});
        };
        Grid->OnCellEdit = [this](TObject*, int col, int row) { Cancelled.push_back({col, row}); };
        Grid->OnCellDblClick = [this](TObject*, int col, int row) { DoubleClicked.push_back({col, row}); };
        Grid->OnGridButtonPress = [this](TObject*, int col, int row) {
            Pressed.push_back({col, row});
            if (FillPickList && Grid->GetCell(col, row)) {
                Grid->SetCellStyle(col, row, gcsPickList);
                Grid->GetCell(col, row)->PickList->Add("red");
                Grid->GetCell(col, row)->PickList->Add("green");
            }
        };
        for (int row = 0; row < Grid->GetRowCount(); ++row) {
            Grid->SetCellStr(0, row, "name" + std::to_string(row));
            Grid->SetCellStr(1, row, "value" + std::to_string(row));
        }
    }

    static QPoint CellCentre(TRxDrawGrid* grid, int row)
    {
        const TRect r = grid->CellRect(0, row);
        return QPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    }
    void Click(TRxDrawGrid* grid, int row) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row)); }
    TInplaceEdit* ValueEditor() const { return Grid->GetRightGrid()->InplaceEditor(); }
    bool ValueEditorOpen() const { return ValueEditor() && ValueEditor()->isVisible(); }
    // Selects the value cell and waits for its editor.
    void OpenValueEditor(int row)
    {
        Click(Grid->GetRightGrid(), row);
        Settle();
        ASSERT_TRUE(ValueEditorOpen());
    }
    std::string EditorText() const { return FromQString(ValueEditor()->text()); }

    TParameterGrid* Grid = nullptr;
    std::vector<TCellCall> Changed;
    std::vector<TCellCall> Cancelled;
    std::vector<TCellCall> DoubleClicked;
    std::vector<TCellCall> Pressed;
    bool FillPickList = false;
};

TEST_F(TParameterGridTest, StartsWithTenRowsOfOneColumnEach)
{
    EXPECT_EQ(Grid->GetRowCount(), 10);
    EXPECT_EQ(Grid->GetRowHeight(), 18);
    EXPECT_TRUE(Grid->GetCanEdit1());
    EXPECT_TRUE(Grid->GetCanEdit2());
    EXPECT_EQ(Grid->width(), 220);
    EXPECT_EQ(Grid->height(), 300);
    for (TRxDrawGrid* g : {Grid->GetLeftGrid(), Grid->GetRightGrid()}) {
        EXPECT_EQ(g->GetColCount(), 1);
        EXPECT_EQ(g->GetRowCount(), 10);
        EXPECT_EQ(g->GetFixedCols(), 0);
        EXPECT_EQ(g->GetFixedRows(), 0);
        EXPECT_EQ(g->GetDefaultRowHeight(), 18);
        EXPECT_TRUE(g->GetOptions() & goEditing);
    }
    EXPECT_EQ(WindowClassNameOf(Grid->Handle()), "TParameterGrid");
    const TGridCell* cell = Grid->GetCell(1, 9);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Text, "value9");
    EXPECT_EQ(cell->EditStyle, gcsSimple);
    EXPECT_EQ(cell->Alignment, taLeftJustify);
    EXPECT_EQ(cell->PickList, nullptr);
    EXPECT_EQ(cell->Obj, nullptr);
    EXPECT_FALSE(cell->ReadOnly);
}

TEST_F(TParameterGridTest, FirstShowFocusesTheNameGrid)
{
    ShowHost();
    Settle();
    EXPECT_TRUE(Grid->GetLeftGrid()->hasFocus());
}

TEST_F(TParameterGridTest, NewRowCountDropsEveryContent)
{
    int data = 0;
    Grid->SetCellStyle(1, 0, gcsPickList);
    Grid->GetCell(1, 0)->PickList->Add("left over");
    Grid->SetCellObj(1, 0, &data);
    Grid->SetCellAlign(1, 0, taRightJustify);
    Grid->GetCell(1, 0)->ReadOnly = true;
    Grid->SetRowCount(1);
    EXPECT_EQ(Grid->GetRowCount(), 1);
    EXPECT_EQ(Grid->GetLeftGrid()->GetRowCount(), 1);
    EXPECT_EQ(Grid->GetRightGrid()->GetRowCount(), 1);
    for (int col : {0, 1}) {
        const TGridCell* cell = Grid->GetCell(col, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Text, "");
        EXPECT_EQ(cell->PickList, nullptr);
        EXPECT_EQ(cell->Obj, nullptr);
        EXPECT_EQ(cell->EditStyle, gcsSimple);
        EXPECT_EQ(cell->Alignment, taLeftJustify);
        EXPECT_FALSE(cell->ReadOnly);
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Grid->GetCell(1, 5), nullptr); // a row that went
    EXPECT_EQ(Boxes.size(), 1u);
}

// The rows have 296 pixels inside the bevels, 19 a row with its line: 15
// fit whole.
TEST_F(TParameterGridTest, ScrollBarShowsOnlyWhenTheRowsDoNotFit)
{
    ShowHost();
    const struct {
        int Rows;
        bool Shown;
        int Maximum;
    } cases[] = {{10, false, 0}, {15, false, 0}, {16, true, 1}, {17, true, 2}, {20, true, 5}, {0, false, 0}};
    const int inner = Grid->contentsRect().width();
    for (const auto& c : cases) {
        Grid->SetRowCount(c.Rows);
        QScrollBar* bar = Grid->GetScrollBar();
        EXPECT_EQ(bar->isVisible(), c.Shown) << c.Rows;
        EXPECT_EQ(bar->maximum(), c.Maximum) << c.Rows;
        // The inner panel takes the width the bar leaves.
        const QWidget* panel = Grid->GetLeftGrid()->parentWidget();
        EXPECT_EQ(panel->width(), c.Shown ? inner - bar->width() : inner) << c.Rows;
    }
}

TEST_F(TParameterGridTest, EditOfANormalCellIsKeptAndTold)
{
    ShowHost();
    OpenValueEditor(2);
    EXPECT_EQ(EditorText(), "value2");
    QTest::keyClicks(ValueEditor(), "abc");
    EXPECT_TRUE(Changed.empty()); // not while typing
    QTest::keyClick(ValueEditor(), Qt::Key_Return);
    EXPECT_FALSE(ValueEditorOpen());
    EXPECT_EQ(Grid->GetCellStr(1, 2), "abc");
    EXPECT_EQ(Changed, (std::vector<TCellCall>{{1, 2}}));
}

TEST_F(TParameterGridTest, OwnerMayRewriteTheCellItIsToldAbout)
{
    ShowHost();
    Grid->OnCellChanged = [this](TObject*, int col, int row) {
        Changed.push_back({col, row});
        Grid->SetCellStr(col, row, "[" + Grid->GetCellStr(col, row) + "]");
    };
    OpenValueEditor(2);
    QTest::keyClicks(ValueEditor(), "abc");
    QTest::keyClick(ValueEditor(), Qt::Key_Return);
    EXPECT_FALSE(ValueEditorOpen());
    EXPECT_EQ(Grid->GetCellStr(1, 2), "[abc]");
    EXPECT_EQ(Changed, (std::vector<TCellCall>{{1, 2}}));
}

TEST_F(TParameterGridTest, GridThatGoesTakesItsPendingEditorMessageAlong)
{
    ShowHost();
    const HWND handle = Grid->Handle();
    Click(Grid->GetRightGrid(), 3); // posts the message that opens the editor
    TPostedMessage pending;
    ASSERT_TRUE(RemovePostedMessage(handle, TParameterGrid::WM_OPENVALUEEDITOR, pending));
    ASSERT_TRUE(PostMessage(handle, TParameterGrid::WM_OPENVALUEEDITOR, 0, 0));
    delete Grid;
    Grid = nullptr;
    // The message went with its window: nothing is left to open an editor.
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(RemovePostedMessage(handle, TParameterGrid::WM_OPENVALUEEDITOR, pending));
    Settle();
    EXPECT_TRUE(Host->findChildren<TInplaceEdit*>().isEmpty());
}

TEST_F(TParameterGridTest, EditOfAReadOnlyCellIsDiscardedSilently)
{
    ShowHost();
    Grid->GetCell(1, 3)->ReadOnly = true;
    OpenValueEditor(3);
    QTest::keyClicks(ValueEditor(), "xyz");
    QTest::keyClick(ValueEditor(), Qt::Key_Return);
    EXPECT_EQ(Grid->GetCellStr(1, 3), "value3");
    EXPECT_TRUE(Changed.empty());
}

TEST_F(TParameterGridTest, NameEditIsToldWithColumnZero)
{
    ShowHost();
    Click(Grid->GetLeftGrid(), 4);
    Settle();
    Grid->GetLeftGrid()->setFocus();
    QTest::keyClick(Grid->GetLeftGrid(), Qt::Key_F2);
    TInplaceEdit* editor = Grid->GetLeftGrid()->InplaceEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    QTest::keyClicks(editor, "renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Grid->GetCellStr(0, 4), "renamed");
    EXPECT_EQ(Changed, (std::vector<TCellCall>{{0, 4}}));
}

TEST_F(TParameterGridTest, ValueColumnStaysReadOnlyAfterSwitchingEditingOffTwice)
{
    ShowHost();
    Grid->SetCanEdit2(false);
    Grid->SetCanEdit2(false);
    EXPECT_FALSE(Grid->GetCanEdit2());
    Click(Grid->GetRightGrid(), 1);
    Settle();
    EXPECT_FALSE(ValueEditorOpen());
    QTest::keyClick(Grid->GetRightGrid(), Qt::Key_F2);
    QTest::keyClicks(Grid->GetRightGrid(), "q");
    EXPECT_FALSE(ValueEditorOpen());
    EXPECT_EQ(Grid->GetCellStr(1, 1), "value1");
    EXPECT_TRUE(Changed.empty());
    Grid->SetCanEdit2(true);
    OpenValueEditor(2);
}

TEST_F(TParameterGridTest, SelectingARowInEitherColumnSelectsItInTheOther)
{
    ShowHost();
    Click(Grid->GetLeftGrid(), 4);
    EXPECT_EQ(Grid->GetRightGrid()->GetRow(), 4);
    Settle();
    Click(Grid->GetRightGrid(), 6);
    Settle();
    EXPECT_EQ(Grid->GetRow(), 6);
    EXPECT_EQ(Grid->GetLeftGrid()->GetRow(), 6);
    Grid->SetRow(2);
    EXPECT_EQ(Grid->GetRightGrid()->GetRow(), 2);
}

TEST_F(TParameterGridTest, ValueEditorOpensOnlyAfterTheSelectionChange)
{
    ShowHost();
    Click(Grid->GetRightGrid(), 5);
    EXPECT_EQ(Grid->GetRightGrid()->GetRow(), 5);
    EXPECT_FALSE(ValueEditorOpen());
    Settle();
    ASSERT_TRUE(ValueEditorOpen());
    EXPECT_TRUE(ValueEditor()->hasFocus());
    EXPECT_EQ(EditorText(), "value5");
}

TEST_F(TParameterGridTest, PickListIsFilledByTheOwnerWhenItDropsDown)
{
    ShowHost();
    FillPickList = true;
    Grid->SetCellStyle(1, 2, gcsPickList);
    OpenValueEditor(2);
    auto* editor = static_cast<TRxInplaceEdit*>(ValueEditor());
    EXPECT_EQ(editor->GetEditStyle(), iePickList);
    for (int pass = 0; pass < 2; ++pass) {
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(editor->ListVisible());
        QListWidget* list = editor->PickList();
        ASSERT_EQ(list->count(), 2) << pass; // cleared before each fill
        EXPECT_EQ(FromQString(list->item(0)->text()), "red");
        EXPECT_EQ(FromQString(list->item(1)->text()), "green");
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    EXPECT_EQ(Pressed, (std::vector<TCellCall>{{1, 2}, {1, 2}}));
}

TEST_F(TParameterGridTest, EllipsisButtonOfAValueCellAsksTheOwner)
{
    ShowHost();
    Grid->SetCellStyle(1, 4, gcsEllipsis);
    OpenValueEditor(4);
    QTest::keyClick(ValueEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Pressed, (std::vector<TCellCall>{{1, 4}}));
}

TEST_F(TParameterGridTest, CancelledValueEditShowsTheStoredTextAgain)
{
    ShowHost();
    OpenValueEditor(1);
    QTest::keyClicks(ValueEditor(), "typed");
    QTest::keyClick(ValueEditor(), Qt::Key_Escape);
    EXPECT_FALSE(ValueEditorOpen());
    EXPECT_EQ(EditorText(), "value1");
    EXPECT_EQ(Grid->GetCellStr(1, 1), "value1");
    EXPECT_TRUE(Changed.empty());
    EXPECT_EQ(Cancelled, (std::vector<TCellCall>{{1, 1}}));
}

TEST_F(TParameterGridTest, DoubleClickTellsColumnAndRow)
{
    ShowHost();
    Click(Grid->GetLeftGrid(), 3);
    Settle();
    QTest::mouseDClick(Grid->GetLeftGrid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid->GetLeftGrid(), 3));
    Settle();
    QTest::mouseDClick(Grid->GetRightGrid()->viewport(), Qt::LeftButton, {}, CellCentre(Grid->GetRightGrid(), 3));
    ASSERT_EQ(DoubleClicked.size(), 2u);
    EXPECT_EQ(DoubleClicked[0], (TCellCall{0, 3}));
    EXPECT_EQ(DoubleClicked[1], (TCellCall{1, 3}));
}

// A user's double-click on a value lands on the editor its first click opened.
TEST_F(TParameterGridTest, DoubleClickOnTheOpenValueEditorTellsTheValueCell)
{
    ShowHost();
    OpenValueEditor(3);
    QTest::mouseDClick(ValueEditor(), Qt::LeftButton, {}, ValueEditor()->rect().center());
    Settle();
    EXPECT_EQ(DoubleClicked, (std::vector<TCellCall>{{1, 3}}));
}

TEST_F(TParameterGridTest, MovingTheSplitterSizesTheValueColumn)
{
    ShowHost();
    TGridSplitter* splitter = Grid->GetSplitter();
    TRxDrawGrid* values = Grid->GetRightGrid();
    const int before = values->width();
    EXPECT_EQ(splitter->width(), 2);
    EXPECT_EQ(splitter->geometry().right() + 1, values->x());
    const QPoint at(1, 10);
    QTest::mousePress(splitter, Qt::LeftButton, {}, at);
    QTest::mouseMove(splitter, at - QPoint(20, 0));
    // Live: the grid follows before the button is released.
    EXPECT_EQ(values->width(), before + 20);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, splitter->mapFromGlobal(values->mapToGlobal(QPoint(-1, 10))));
    EXPECT_EQ(values->width(), before + 20);
    EXPECT_EQ(values->GetColWidths(0), values->width());
    EXPECT_EQ(splitter->geometry().right() + 1, values->x());
    EXPECT_EQ(Grid->GetLeftGrid()->GetColWidths(0), Grid->GetLeftGrid()->width());
}

// A wider grid (the panel made wider) widens the values as much as the
// names, in the share the splitter gave them.
TEST_F(TParameterGridTest, AWiderGridKeepsTheValuesShare)
{
    ShowHost();
    TRxDrawGrid* names = Grid->GetLeftGrid();
    TRxDrawGrid* values = Grid->GetRightGrid();
    const auto share = [&] { return double(values->width()) / (names->width() + values->width() + 2); };
    const double first = share();
    EXPECT_NEAR(first, 0.5, 0.02);
    Grid->resize(440, Grid->height());
    Settle();
    EXPECT_NEAR(share(), first, 0.02) << values->width() << " of " << Grid->width();
    EXPECT_EQ(values->GetColWidths(0), values->width());

    TGridSplitter* splitter = Grid->GetSplitter();
    const QPoint at(1, 10);
    QTest::mousePress(splitter, Qt::LeftButton, {}, at);
    QTest::mouseMove(splitter, at - QPoint(60, 0));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, splitter->mapFromGlobal(values->mapToGlobal(QPoint(-1, 10))));
    const double moved = share();
    EXPECT_GT(moved, first + 0.1);
    Grid->resize(300, Grid->height());
    Settle();
    EXPECT_NEAR(share(), moved, 0.02) << values->width() << " of " << Grid->width();
    EXPECT_EQ(splitter->geometry().right() + 1, values->x());
}

// Names longer than half the grid (an event's) are shown whole as far as
// the values keep a third of the width; shorter names give the values
// their share back, and a share the user dragged stays.
TEST_F(TParameterGridTest, FittedNamesShowWholeAndTheValuesKeepAThird)
{
    ShowHost();
    Grid->resize(290, Grid->height());
    Settle();
    TRxDrawGrid* names = Grid->GetLeftGrid();
    TRxDrawGrid* values = Grid->GetRightGrid();
    const QFontMetrics metrics(names->font());
    const auto fill = [&](const std::string& name) {
        Grid->SetRowCount(3);
        Grid->SetCellStr(0, 0, "text");
        Grid->SetCellStr(0, 1, name);
        Grid->SetCellStr(0, 2, "x");
        Grid->FitNames();
        Settle();
    };
    const int half = values->width();
    const std::string longName = "inputMethodTextChanged";
    ASSERT_GT(metrics.horizontalAdvance(QString::fromStdString(longName)) + 2, names->width())
        << "the name does not fit half of the grid";
    fill(longName);
    EXPECT_GE(names->GetColWidths(0), metrics.horizontalAdvance(QString::fromStdString(longName)) + 4);
    EXPECT_EQ(names->GetColWidths(0), names->width());
    EXPECT_EQ(values->GetColWidths(0), values->width());
    EXPECT_GE(values->width(), (names->width() + values->width()) / 3 - 1);

    const std::string tooLong(80, 'w');
    fill(tooLong);
    EXPECT_NEAR(values->width(), (names->width() + values->width() + 2) / 3, 2) << "the values keep a third";
    fill("short");
    EXPECT_EQ(values->width(), half) << "short names leave the values their share";

    TGridSplitter* splitter = Grid->GetSplitter();
    const QPoint at(1, 10);
    QTest::mousePress(splitter, Qt::LeftButton, {}, at);
    QTest::mouseMove(splitter, at - QPoint(20, 0));
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, splitter->mapFromGlobal(values->mapToGlobal(QPoint(-1, 10))));
    const int dragged = values->width();
    fill(longName);
    EXPECT_EQ(values->width(), dragged) << "the user's share stays";
}

TEST_F(TParameterGridTest, ScrollBarAndWheelMoveBothGrids)
{
    ShowHost();
    Grid->SetRowCount(40);
    Grid->GetScrollBar()->setValue(7);
    EXPECT_EQ(Grid->GetLeftGrid()->GetTopRow(), 7);
    EXPECT_EQ(Grid->GetRightGrid()->GetTopRow(), 7);
    QWidget* viewport = Grid->GetLeftGrid()->viewport();
    const QPoint at(10, 10);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    const int top = Grid->GetScrollBar()->value();
    EXPECT_GT(top, 7);
    EXPECT_EQ(Grid->GetLeftGrid()->GetTopRow(), top);
    EXPECT_EQ(Grid->GetRightGrid()->GetTopRow(), top);
}

// The end of the range shows the last row whole, reached by the wheel or
// by the bar's down arrow, also after the grid got another height; keys
// that scroll the grids take the bar along.
TEST_F(TParameterGridTest, TheLastRowIsReachedByTheWheelAndTheArrow)
{
    ShowHost();
    TRxDrawGrid* names = Grid->GetLeftGrid();
    QScrollBar* bar = Grid->GetScrollBar();
    const auto lastRowWhole = [&](int rows) {
        const TRect r = names->CellRect(0, rows - 1);
        return r.Bottom > r.Top && r.Bottom <= names->viewport()->height();
    };
    for (const int height : {300, 150}) {
        Grid->SetHeight(height);
        for (const int rows : {16, 20, 40}) {
            const std::string at = std::to_string(rows) + " rows in " + std::to_string(height);
            Grid->SetRowCount(rows);
            for (const bool byWheel : {true, false}) {
                bar->setValue(0);
                for (int i = 0; i < rows; ++i)
                    byWheel ? WheelDown(*names->viewport()) : ClickDownArrow(*bar);
                EXPECT_EQ(bar->value(), bar->maximum()) << at;
                EXPECT_EQ(names->GetTopRow(), bar->value()) << at;
                EXPECT_EQ(Grid->GetRightGrid()->GetTopRow(), bar->value()) << at;
                EXPECT_TRUE(lastRowWhole(rows)) << at << (byWheel ? " by the wheel" : " by the arrow");
            }
            bar->setValue(0);
            names->setFocus();
            names->SetRow(0);
            for (int i = 0; i < rows; ++i)
                QTest::keyClick(names, Qt::Key_Down);
            EXPECT_EQ(names->GetRow(), rows - 1) << at;
            EXPECT_EQ(bar->value(), names->GetTopRow()) << at << ": the bar follows the keys";
            EXPECT_TRUE(lastRowWhole(rows)) << at;
        }
    }
}

TEST_F(TParameterGridTest, OutOfRangeCellShowsTheMessageAndChangesNothing)
{
    const std::pair<int, int> bad[] = {{2, 0}, {-1, 0}, {0, -1}, {1, 10}};
    for (const auto& [col, row] : bad) {
        Boxes.clear();
        Grid->SetCellStr(col, row, "text");
        EXPECT_EQ(Grid->GetCell(col, row), nullptr);
        ASSERT_EQ(Boxes.size(), 2u) << col << "," << row;
        for (const TDialogRequest& box : Boxes) {
            EXPECT_EQ(box.Text, "Error: TParameterGrid::GetCell Row or Col out of range!");
            EXPECT_EQ(box.Type, mtInformation);
            EXPECT_EQ(box.Buttons, static_cast<TMsgDlgButtons>(mbOK));
        }
    }
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(Grid->GetCellStr(0, row), "name" + std::to_string(row));
        EXPECT_EQ(Grid->GetCellStr(1, row), "value" + std::to_string(row));
    }
}

TEST_F(TParameterGridTest, OtherCellOperationsIgnoreIndexesOutsideTheCells)
{
    int data = 0;
    Boxes.clear();
    Grid->SetCellAlign(3, 0, taCenter);
    Grid->SetCellStyle(0, 10, gcsPickList);
    Grid->SetCellObj(-1, 2, &data);
    Grid->SetCellObj(1, 99, &data);
    EXPECT_EQ(Grid->GetCellObj(2, 2), nullptr);
    EXPECT_EQ(Grid->GetCellStr(1, -5), "");
    EXPECT_TRUE(Boxes.empty());
    Grid->SetCellObj(1, 2, &data);
    EXPECT_EQ(Grid->GetCellObj(1, 2), &data);
}

TEST_F(TParameterGridTest, NothingHappensAfterClearUntilTheNextRowCount)
{
    ShowHost();
    Boxes.clear();
    Grid->Clear();
    int data = 0;
    EXPECT_EQ(Grid->GetCell(1, 0), nullptr);
    Grid->SetCellStr(1, 0, "gone");
    Grid->SetCellStyle(1, 0, gcsPickList);
    Grid->SetCellObj(1, 0, &data);
    EXPECT_EQ(Grid->GetCellStr(1, 0), "");
    EXPECT_EQ(Grid->GetCellObj(1, 0), nullptr);
    EXPECT_TRUE(Boxes.empty());
    // Painting and editing find no cells either.
    Grid->grab();
    Click(Grid->GetRightGrid(), 1);
    Settle();
    if (ValueEditorOpen()) {
        QTest::keyClicks(ValueEditor(), "x");
        QTest::keyClick(ValueEditor(), Qt::Key_Return);
    }
    EXPECT_TRUE(Changed.empty());
    Grid->SetRowCount(3);
    Grid->SetCellStr(1, 0, "back");
    EXPECT_EQ(Grid->GetCellStr(1, 0), "back");
}

TEST_F(TParameterGridTest, OwnerSettingAnotherCellDoesNotWriteIntoTheOneBeingEdited)
{
    ShowHost();
    OpenValueEditor(2);
    QTest::keyClicks(ValueEditor(), "half typed");
    Grid->SetCellStr(1, 6, "from owner");
    EXPECT_FALSE(ValueEditorOpen());
    EXPECT_EQ(Grid->GetCellStr(1, 6), "from owner");
    EXPECT_EQ(Grid->GetCellStr(1, 2), "value2");
    EXPECT_TRUE(Changed.empty());
}

TEST_F(TParameterGridTest, NewRowCountDoesNotTakeOverWhatAnOpenEditorHeld)
{
    ShowHost();
    OpenValueEditor(1);
    QTest::keyClicks(ValueEditor(), "stale");
    Grid->SetRowCount(5);
    EXPECT_FALSE(ValueEditorOpen());
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Grid->GetCellStr(1, row), "");
    EXPECT_TRUE(Changed.empty());
}

// The grid filled anew (another control or the form selected) has no
// value editor open, whatever row the user was on or had just clicked.
TEST_F(TParameterGridTest, AGridFilledAnewOpensNoValueEditor)
{
    ShowHost();
    struct TCase {
        int Row;
        int NewCount;
        bool EditorShown; // else the click's editor is still to come
    };
    for (const TCase& c : {TCase{8, 5, true}, TCase{2, 12, true}, TCase{3, 10, false}, TCase{7, 4, false}}) {
        SCOPED_TRACE(std::to_string(c.Row) + " to " + std::to_string(c.NewCount) + " rows");
        Grid->SetRowCount(10);
        Settle();
        if (c.EditorShown) {
            ASSERT_NO_FATAL_FAILURE(OpenValueEditor(c.Row));
        } else {
            Click(Grid->GetRightGrid(), c.Row);
        }
        Grid->SetRowCount(c.NewCount);
        for (int row = 0; row < c.NewCount; ++row)
            Grid->SetCellStr(1, row, "new" + std::to_string(row));
        Settle();
        EXPECT_FALSE(ValueEditorOpen());
    }
    // The next click on a value opens its editor as before.
    OpenValueEditor(1);
    EXPECT_EQ(EditorText(), "new1");
    EXPECT_TRUE(Changed.empty());
}

TEST_F(TParameterGridTest, CellsDrawTheirTextsWithTheirAlignment)
{
    ShowHost();
    Grid->SetCellAlign(1, 1, taRightJustify);
    Grid->SetCellStr(1, 1, "W");
    Grid->SetCellStr(1, 2, "");
    TRxDrawGrid* values = Grid->GetRightGrid();
    const QImage image = values->viewport()->grab().toImage();
    const TRect cell = values->CellRect(0, 1);
    auto darkIn = [&](int left, int right, int top, int bottom) {
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (image.pixelColor(x, y).lightness() < 100)
                    return true;
        return false;
    };
    const int middle = (cell.Left + cell.Right) / 2;
    EXPECT_TRUE(darkIn(middle, cell.Right, cell.Top, cell.Bottom));
    EXPECT_FALSE(darkIn(cell.Left, middle, cell.Top + 2, cell.Bottom - 2));
    const TRect empty = values->CellRect(0, 2);
    EXPECT_FALSE(darkIn(empty.Left + 2, empty.Right - 2, empty.Top + 2, empty.Bottom - 2));
}

} // namespace

// The header's line between its two titles is dragged with the pointer:
// the names get the width it moved by, the values give it up, the line
// stays over the bar between the grids, and no cell editor opens.
TEST_F(TParameterGridTest, DraggingTheHeadersLineSharesTheWidthAndOpensNoEditor)
{
    Grid->ShowHeader("Property", "Value");
    ShowHost();
    Settle();
    QHeaderView* header = Grid->GetHeader();
    ASSERT_NE(header, nullptr);
    TRxDrawGrid* names = Grid->GetLeftGrid();
    TRxDrawGrid* values = Grid->GetRightGrid();
    EXPECT_EQ(header->y() + header->height(), names->y()) << "the header stands over the rows";
    EXPECT_EQ(header->sectionSize(0), values->x()) << "its line is over the bar";
    const int before = names->width();
    const QPoint line(header->sectionSize(0) - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, line);
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(line + QPoint(10 * step, 0)),
                         header->viewport()->mapToGlobal(QPointF(line + QPoint(10 * step, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
    }
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, line + QPoint(40, 0));
    Settle();
    EXPECT_EQ(names->width(), before + 40);
    EXPECT_EQ(values->GetColWidths(0), values->width());
    EXPECT_EQ(names->GetColWidths(0), names->width());
    EXPECT_EQ(header->sectionSize(0), values->x());
    EXPECT_FALSE(ValueEditorOpen());
    EXPECT_TRUE(!names->InplaceEditor() || !names->InplaceEditor()->isVisible());
    EXPECT_TRUE(Changed.empty());
}
