#include "ide/parametergrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

const char* const SCellOutOfRange = "Error: TParameterGrid::GetCell Row or Col out of range!";

TInplaceEditStyle EditStyleOf(std::uint8_t style)
{
    switch (style) {
    case gcsEllipsis: return ieEllipsis;
    case gcsPickList: return iePickList;
    default: return ieSimple;
    }
}

// Sets a flag for the scope, also when it is left by an exception.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : Flag(flag), Old(flag) { Flag = true; }
    ~TFlagScope() { Flag = Old; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& Flag;
    bool Old;
};

} // namespace

// ---- TGridSplitter

TGridSplitter::TGridSplitter(QWidget* owner) : TCustomControl(owner)
{
    setCursor(Qt::SplitHCursor);
    resize(2, height());
}

void TGridSplitter::Paint(TCanvas& canvas)
{
    TRect r = ClientRect();
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(r);
    canvas.Frame3D(r, clBtnHighlight, clBtnShadow, 1);
}

void TGridSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Control)
        return;
    Dragging = true;
    DownX = mapToGlobal(QPoint(x, y)).x();
    DownWidth = Control->width();
}

void TGridSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (!Dragging || !Control)
        return;
    // The bar moves with the control, so the distance is taken on the screen.
    const int moved = mapToGlobal(QPoint(x, y)).x() - DownX;
    const int room = parentWidget() ? parentWidget()->contentsRect().width() - width() : DownWidth;
    const int newWidth = std::max(std::min(DownWidth - moved, room - MinSize), MinSize);
    if (newWidth == Control->width())
        return;
    Control->resize(newWidth, Control->height());
    if (OnMoved)
        OnMoved(this);
}

void TGridSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft)
        Dragging = false;
}

// ---- TParameterGrid

TParameterGrid::TParameterGrid(QWidget* owner)
    : TCustomControl(owner),
      Registration("TParameterGrid", "",
                   [this](UINT msg, WPARAM wParam, LPARAM lParam) { return Dispatch(msg, wParam, lParam); }, this)
{
    resize(220, 300);
    // The lowered outer and inner bevels.
    setContentsMargins(2, 2, 2, 2);
    BuildParts();
    InitializeCells();
    UpdateScrollBar();
}

TParameterGrid::~TParameterGrid()
{
    // The parts go first, while the cells their events reach still exist.
    Registration.Reset();
    delete std::exchange(Header, nullptr);
    delete std::exchange(Splitter, nullptr);
    delete std::exchange(RightGrid, nullptr);
    delete std::exchange(LeftGrid, nullptr);
    delete std::exchange(ScrollBar, nullptr);
    delete std::exchange(InnerPanel, nullptr);
    DestroyCells();
}

void TParameterGrid::BuildParts()
{
    const TAlignSuspension suspension(*this);
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    ScrollBar->setObjectName("ScrollBar");
    ScrollBar->setGeometry(width() - VerticalScrollBarWidth(), 0, VerticalScrollBarWidth(), height());
    ScrollBar->setSingleStep(1);
    ::SetAlign(*ScrollBar, alRight);
    QObject::connect(ScrollBar, &QScrollBar::valueChanged, this, [this](int value) { ScrollBarChange(value); });

    InnerPanel = new QWidget(this);
    InnerPanel->setObjectName("InnerPanel");
    ::SetAlign(*InnerPanel, alClient);

    InnerPanel->setGeometry(contentsRect().adjusted(0, 0, -ScrollBar->width(), 0));
    const TAlignSuspension innerSuspension(*InnerPanel);
    const int half = (width() - ScrollBar->width()) / 2;
    RightGrid = new TRxDrawGrid(InnerPanel);
    RightGrid->SetName("RightGrid");
    RightGrid->setGeometry(InnerPanel->width() - half, 0, half, InnerPanel->height());
    ::SetAlign(*RightGrid, alRight);

    Splitter = new TGridSplitter(InnerPanel);
    Splitter->SetName("Splitter");
    // Left of the grid, so that the grid keeps the edge.
    Splitter->setGeometry(RightGrid->x() - 2, 0, 2, InnerPanel->height());
    ::SetAlign(*Splitter, alRight);
    Splitter->SetControl(RightGrid);
    Splitter->OnMoved = [this](TObject*) {
        NamesSharedByUser = true;
        RightGrid->SetColWidths(0, RightGrid->width());
        if (InnerPanel->width() > 0)
            ValueShare = static_cast<double>(RightGrid->width()) / InnerPanel->width();
    };
    InnerPanel->installEventFilter(this);

    LeftGrid = new TRxDrawGrid(InnerPanel);
    LeftGrid->SetName("LeftGrid");
    ::SetAlign(*LeftGrid, alClient);

    SetupGrid(*LeftGrid, 0);
    SetupGrid(*RightGrid, 1);
}

void TParameterGrid::SetupGrid(TRxDrawGrid& grid, int col)
{
    grid.SetColCount(1);
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    grid.SetRowCount(RowCount);
    grid.SetDefaultRowHeight(RowHeight);
    grid.SetRow(0);
    grid.SetColWidths(0, grid.width());
    grid.SetColor(clBtnFace);
    grid.setFrameShape(QFrame::NoFrame);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.SetOptions(grid.GetOptions() | goEditing);
    grid.installEventFilter(this);
    grid.viewport()->installEventFilter(this);

    grid.OnDrawCell = [this, col](TObject*, int, int row, const TRect& rect, TGridDrawState) {
        DrawCell(col, row, rect);
    };
    grid.OnGetEditText = [this, col](TObject*, int, int row, std::string& value) { value = GetCellStr(col, row); };
    grid.OnSetEditText = [this](TObject* sender, int, int row, const std::string& value) {
        SetEditText(sender, row, value);
    };
    grid.OnGetEditStyle = [this, col](TObject*, int, int row, TInplaceEditStyle& style) {
        const TGridCell* cell = CellAt(col, row);
        style = cell ? EditStyleOf(cell->EditStyle) : ieSimple;
    };
    grid.OnAcceptEditKey = [](TObject*, char&) { return true; };
    grid.OnGetPicklist = [this](TObject* sender, int, int row, TStrings& pickList) {
        GetPicklist(sender, row, pickList);
    };
    grid.OnCancelEdit = [this](TObject* sender) { CancelEdit(sender); };
    // A grid that scrolls itself, as to follow the current row, takes the
    // bar and the other grid along.
    grid.OnTopLeftChanged = [this, &grid](TObject*) { ScrollBar->setValue(grid.GetTopRow()); };
    grid.OnDblClick = [this, col](TObject*) {
        if (OnCellDblClick)
            OnCellDblClick(this, col, GetRow());
    };
    if (col == 0) {
        grid.OnSelectCell = [this](TObject*, int, int row, bool& canSelect) {
            canSelect = true;
            SelectLeftCell(row);
        };
        return;
    }
    grid.OnSelectCell = [this](TObject*, int, int, bool& canSelect) {
        canSelect = true;
        PostMessage(Handle(), WM_OPENVALUEEDITOR, Filling, 0);
    };
    grid.OnEditButtonClick = [this](TObject*) {
        if (OnGridButtonPress)
            OnGridButtonPress(this, 1, RightGrid->GetRow());
    };
}

// ---- cells

void TParameterGrid::InitializeCells()
{
    for (auto& column : Cells)
        column.resize(static_cast<size_t>(RowCount));
}

void TParameterGrid::DestroyCells()
{
    for (auto& column : Cells)
        column.clear();
}

bool TParameterGrid::InRange(int col, int row) const { return (col == 0 || col == 1) && row >= 0 && row < RowCount; }

TGridCell* TParameterGrid::CellAt(int col, int row)
{
    return const_cast<TGridCell*>(std::as_const(*this).CellAt(col, row));
}

const TGridCell* TParameterGrid::CellAt(int col, int row) const
{
    if (col < 0 || col > 1 || row < 0)
        return nullptr;
    const auto& column = Cells[static_cast<size_t>(col)];
    return static_cast<size_t>(row) < column.size() ? &column[static_cast<size_t>(row)] : nullptr;
}

TGridCell* TParameterGrid::GetCell(int col, int row)
{
    if (!InRange(col, row)) {
        ShowInformation(SCellOutOfRange);
        return nullptr;
    }
    TGridCell* cell = CellAt(col, row);
    if (cell)
        GridOf(col)->InvalidateCell(0, row);
    return cell;
}

void TParameterGrid::SetCellStr(int col, int row, const std::string& text)
{
    if (!InRange(col, row)) {
        ShowInformation(SCellOutOfRange);
        return;
    }
    TGridCell* cell = CellAt(col, row);
    if (!cell)
        return;
    cell->Text = text;
    TRxDrawGrid* grid = GridOf(col);
    grid->InvalidateCell(0, row);
    TInplaceEdit* editor = grid->InplaceEditor();
    if (!editor)
        return;
    // The editor may stand on another row: closing it must not write this
    // text there.
    const TFlagScope discarding(DiscardingEdit);
    editor->setText(ToQString(text));
    grid->HideEditor();
}

std::string TParameterGrid::GetCellStr(int col, int row) const
{
    const TGridCell* cell = CellAt(col, row);
    return cell ? cell->Text : std::string();
}

void TParameterGrid::SetCellAlign(int col, int row, TAlignment alignment)
{
    if (TGridCell* cell = CellAt(col, row)) {
        cell->Alignment = alignment;
        GridOf(col)->InvalidateCell(0, row);
    }
}

void TParameterGrid::SetCellStyle(int col, int row, std::uint8_t style)
{
    TGridCell* cell = CellAt(col, row);
    if (!cell)
        return;
    cell->EditStyle = style;
    if (style == gcsPickList)
        cell->PickList = std::make_unique<TStringList>();
}

void TParameterGrid::SetCellObj(int col, int row, void* object)
{
    if (TGridCell* cell = CellAt(col, row))
        cell->Obj = object;
}

void* TParameterGrid::GetCellObj(int col, int row) const
{
    const TGridCell* cell = CellAt(col, row);
    return cell ? cell->Obj : nullptr;
}

void TParameterGrid::Clear()
{
    CloseEditors();
    DestroyCells();
    ++Filling;
}

// ---- properties

void TParameterGrid::SetRowCount(int count)
{
    count = std::max(count, 0);
    // Every content goes, also what an open editor holds.
    CloseEditors();
    DestroyCells();
    LeftGrid->SetRowCount(count);
    RightGrid->SetRowCount(count);
    RowCount = count;
    InitializeCells();
    UpdateScrollBar();
    // A selection the new rows moved, or a click on a row of the old ones,
    // opens no editor on what the owner fills in now.
    ++Filling;
}

void TParameterGrid::SetRowHeight(int height)
{
    LeftGrid->SetDefaultRowHeight(height);
    RightGrid->SetDefaultRowHeight(height);
    RowHeight = height;
}

void TParameterGrid::SetCanEdit1(bool value)
{
    CanEdit1 = value;
    const TGridOptions options = LeftGrid->GetOptions();
    LeftGrid->SetOptions(value ? options | goEditing : options & ~goEditing);
}

void TParameterGrid::SetCanEdit2(bool value)
{
    CanEdit2 = value;
    const TGridOptions options = RightGrid->GetOptions();
    RightGrid->SetOptions(value ? options | goEditing : options & ~goEditing);
}

void TParameterGrid::ShowHeader(const std::string& nameTitle, const std::string& valueTitle)
{
    if (!Header) {
        Header = new QHeaderView(Qt::Horizontal, InnerPanel); // owned by the panel
        Header->setObjectName("Header");
        auto* titles = new QStandardItemModel(0, 2, Header); // owned by the header
        Header->setModel(titles);
        Header->setSectionsClickable(false);
        Header->setSectionsMovable(false);
        Header->setStretchLastSection(true);
        Header->setSectionResizeMode(0, QHeaderView::Interactive);
        Header->setMinimumSectionSize(Splitter->GetMinSize());
        Header->setGeometry(0, 0, InnerPanel->width(), Header->sizeHint().height());
        ::SetAlign(*Header, alTop);
        QObject::connect(Header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section == 0 && !FollowingHeader)
                HeaderMoved(size);
        });
        Header->show();
    }
    auto* titles = static_cast<QStandardItemModel*>(Header->model());
    titles->setHorizontalHeaderLabels({ToQString(nameTitle), ToQString(valueTitle)});
    FollowWithHeader();
}

void TParameterGrid::HeaderMoved(int namesWidth)
{
    const int room = InnerPanel->width() - Splitter->width();
    const int minimum = Splitter->GetMinSize();
    if (room <= 2 * minimum)
        return;
    NamesSharedByUser = true;
    // The names' section reaches to the values: it holds the bar.
    const int values = std::clamp(InnerPanel->width() - namesWidth, minimum, room - minimum);
    RightGrid->resize(values, RightGrid->height());
    ValueShare = static_cast<double>(values) / InnerPanel->width();
}

// The values' part of a panel so wide: their share, less what the longest
// name needs while the values keep a third.
int TParameterGrid::ValuesWidthFor(int width) const
{
    const int values = static_cast<int>(ValueShare * width + 0.5);
    if (NamesSharedByUser || NamesWanted <= 0)
        return values;
    const int room = width - Splitter->width() - NamesWanted;
    return room >= values ? values : std::max(room, width / 3);
}

void TParameterGrid::FitNames()
{
    const QFontMetrics metrics(LeftGrid->font());
    int widest = 0;
    for (const TGridCell& cell : Cells[0])
        widest = std::max(widest, metrics.horizontalAdvance(ToQString(cell.Text)));
    // The cell's text starts 2 pixels in; a grid line and a little air after it.
    NamesWanted = widest > 0 ? widest + 8 : 0;
    if (InnerPanel->width() > 0)
        RightGrid->resize(ValuesWidthFor(InnerPanel->width()), RightGrid->height());
}

// The header's line stays over the bar between the grids.
void TParameterGrid::FollowWithHeader()
{
    if (!Header || !RightGrid || !InnerPanel || InnerPanel->width() <= 0)
        return;
    const TFlagScope following(FollowingHeader);
    Header->resizeSection(0, InnerPanel->width() - RightGrid->width());
}

int TParameterGrid::GetRow() const { return LeftGrid->GetRow(); }

void TParameterGrid::SetRow(int row) { LeftGrid->SetRow(row); }

// The range is what the grids can scroll: rows with their grid lines in
// the grids' own height, which the panel's bevels make smaller than its
// height, so that the end of the range shows the last row whole.
void TParameterGrid::UpdateScrollBar()
{
    const int last = LeftGrid->MaxTopRow();
    // Hidden, it leaves its width to the inner panel.
    ScrollBar->setVisible(last > 0);
    ScrollBar->setRange(0, last);
    const int pitch = RowHeight + LeftGrid->GetGridLineWidth();
    ScrollBar->setPageStep(std::max(pitch > 0 ? LeftGrid->viewport()->height() / pitch : 1, 1));
}

void TParameterGrid::CloseEditors()
{
    const TFlagScope discarding(DiscardingEdit);
    LeftGrid->HideEditor();
    RightGrid->HideEditor();
}

// ---- messages

LRESULT TParameterGrid::Dispatch(UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_OPENVALUEEDITOR:
        if (wParam == Filling)
            OpenValueEditor();
        break;
    case WM_CREATE:
        LeftGrid->setFocus();
        UpdateScrollBar();
        break;
    default:
        break;
    }
    return 0;
}

void TParameterGrid::OpenValueEditor()
{
    try {
        RightGrid->setFocus();
        RightGrid->SetEditorMode(true);
        LeftGrid->SetTopRow(RightGrid->GetTopRow());
        ScrollBar->setValue(RightGrid->GetTopRow());
        LeftGrid->SetRow(RightGrid->GetRow());
    } catch (...) {
        // An owner's handler that fails here costs only the editor.
    }
}

void TParameterGrid::showEvent(QShowEvent* e)
{
    TCustomControl::showEvent(e);
    if (Created)
        return;
    Created = true;
    Dispatch(WM_CREATE, 0, 0);
}

bool TParameterGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The values keep their share of a wider or narrower grid, so that a
    // wider panel shows more of them.
    if (watched == InnerPanel && event->type() == QEvent::Resize && RightGrid) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            RightGrid->resize(ValuesWidthFor(resize->size().width()), RightGrid->height());
        return false;
    }
    for (TRxDrawGrid* grid : {LeftGrid, RightGrid}) {
        if (!grid)
            continue;
        // One column as wide as its grid.
        if (watched == grid && event->type() == QEvent::Resize) {
            grid->SetColWidths(0, static_cast<QResizeEvent*>(event)->size().width());
            FollowWithHeader();
            return false;
        }
        // A new height of the rows' room is a new range.
        if (watched == grid->viewport() && grid == LeftGrid && event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size().height() != resize->oldSize().height())
                UpdateScrollBar();
            return false;
        }
        // The grids have no scroll bars of their own: the wheel turns the
        // shared one, so that both stay in step.
        if (watched == grid->viewport() && event->type() == QEvent::Wheel) {
            QCoreApplication::sendEvent(ScrollBar, event);
            return true;
        }
    }
    return TCustomControl::eventFilter(watched, event);
}

void TParameterGrid::Paint(TCanvas& canvas)
{
    TRect r = ClientRect();
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(r);
    canvas.Frame3D(r, clBtnShadow, clBtnHighlight, 1);
    canvas.Frame3D(r, clBtnShadow, clBtnHighlight, 1);
}

// ---- grid events

void TParameterGrid::DrawCell(int col, int row, const TRect& rect)
{
    const TGridCell* cell = row < RowCount ? CellAt(col, row) : nullptr;
    if (!cell || cell->Text.empty())
        return;
    GridOf(col)->DrawStr(rect, cell->Text, cell->Alignment);
}

void TParameterGrid::SetEditText(TObject* sender, int row, const std::string& value)
{
    if (DiscardingEdit)
        return;
    const int col = ColumnOf(sender);
    TGridCell* cell = CellAt(col, row);
    if (!cell || cell->ReadOnly)
        return;
    cell->Text = value;
    if (OnCellChanged)
        OnCellChanged(this, col, row);
}

void TParameterGrid::GetPicklist(TObject* sender, int row, TStrings& pickList)
{
    const int col = ColumnOf(sender);
    pickList.Clear();
    // The owner fills the cell's list now.
    if (OnGridButtonPress)
        OnGridButtonPress(this, col, RightGrid->GetRow());
    if (const TGridCell* cell = CellAt(col, row); cell && cell->PickList)
        pickList.AddStrings(*cell->PickList);
}

void TParameterGrid::CancelEdit(TObject* sender)
{
    const int col = ColumnOf(sender);
    if (OnCellEdit)
        OnCellEdit(this, col, GetRow());
    if (col != 1)
        return;
    const int row = RightGrid->GetRow();
    if (const TGridCell* cell = CellAt(1, row)) {
        const std::string stored = cell->Text;
        SetCellStr(1, row, stored);
    }
    RightGrid->InvalidateRow(row);
}

void TParameterGrid::SelectLeftCell(int row) { RightGrid->SetRow(row); }

void TParameterGrid::ScrollBarChange(int position)
{
    LeftGrid->SetTopRow(position);
    RightGrid->SetTopRow(position);
}
