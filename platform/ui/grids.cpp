#include "platform/ui/grids.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

// ---- TInplaceEdit

TInplaceEdit::TInplaceEdit(TCustomGrid& grid) : TControl<QLineEdit>(grid.viewport()), GridRef(grid)
{
    setFrame(false);
    hide();
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { TextEdited(); });
}

void TInplaceEdit::UpdateContents()
{
    Loading = true;
    setMaxLength(GridRef.GetEditLimit() > 0 ? GridRef.GetEditLimit() : 32767);
    setText(ToQString(GridRef.GetEditText(GridRef.GetCol(), GridRef.GetRow())));
    setModified(false);
    Loading = false;
}

void TInplaceEdit::Move(const TRect& rect)
{
    setGeometry(ToQRect(rect));
    BoundsChanged();
}

void TInplaceEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TInplaceEdit::DblClick()
{
    TControl<QLineEdit>::DblClick();
    GridRef.DblClick();
}

void TInplaceEdit::TextEdited()
{
    if (!Loading)
        GridRef.EditorChangeNotify();
}

void TInplaceEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TControl<QLineEdit>::KeyDown(key, shift);
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
    case VK_TAB:
        GridRef.EditorKeyDown(key, shift);
        break;
    case VK_DELETE:
        if (!GridRef.CanEditModify())
            key = 0;
        break;
    default:
        break;
    }
}

void TInplaceEdit::KeyPress(char& key)
{
    GridRef.EditorKeyPress(key);
    if (static_cast<unsigned char>(key) >= 32 && !GridRef.CanEditAcceptKey(key)) {
        key = 0;
        Beep();
    }
    if (key == 9 || key == 27 || key == 13) {
        key = 0;
        return;
    }
    if ((key == 8 || static_cast<unsigned char>(key) >= 32) && !GridRef.CanEditModify())
        key = 0;
    if (key != 0)
        TControl<QLineEdit>::KeyPress(key);
}

// ---- TCustomGrid

TCustomGrid::TCustomGrid(QWidget* owner) : TControl<QAbstractScrollArea>(owner)
{
    ColWidthList.assign(5, DefColWidth);
    RowHeightList.assign(5, DefRowHeight);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    resize(320, 120);
    UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() { ComponentState |= csDestroying; }

void TCustomGrid::SetColCount(int count)
{
    count = std::max(count, 0);
    if (count == GetColCount())
        return;
    ColWidthList.resize(static_cast<size_t>(count), DefColWidth);
    FixedColCount = std::min(FixedColCount, std::max(count - 1, 0));
    ClampTopLeft();
    if (Current.X >= count)
        FocusCell(std::max(count - 1, FixedColCount), Current.Y);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetRowCount(int count)
{
    count = std::max(count, 0);
    if (count == GetRowCount())
        return;
    RowHeightList.resize(static_cast<size_t>(count), DefRowHeight);
    FixedRowCount = std::min(FixedRowCount, std::max(count - 1, 0));
    ClampTopLeft();
    if (Current.Y >= count)
        FocusCell(Current.X, std::max(count - 1, FixedRowCount));
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetFixedCols(int count)
{
    count = std::clamp(count, 0, std::max(GetColCount() - 1, 0));
    if (count == FixedColCount)
        return;
    FixedColCount = count;
    ClampTopLeft();
    if (Current.X < count)
        FocusCell(count, Current.Y);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int count)
{
    count = std::clamp(count, 0, std::max(GetRowCount() - 1, 0));
    if (count == FixedRowCount)
        return;
    FixedRowCount = count;
    ClampTopLeft();
    if (Current.Y < count)
        FocusCell(Current.X, count);
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    if (width < 0 || width == DefColWidth)
        return;
    DefColWidth = width;
    std::fill(ColWidthList.begin(), ColWidthList.end(), width);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    if (height < 0 || height == DefRowHeight)
        return;
    DefRowHeight = height;
    std::fill(RowHeightList.begin(), RowHeightList.end(), height);
    RowHeightsChanged();
}

int TCustomGrid::GetColWidths(int col) const
{
    return col >= 0 && col < GetColCount() ? ColWidthList[static_cast<size_t>(col)] : DefColWidth;
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= GetColCount() || width < 0 || ColWidthList[static_cast<size_t>(col)] == width)
        return;
    ColWidthList[static_cast<size_t>(col)] = width;
    ColWidthsChanged();
}

int TCustomGrid::GetRowHeights(int row) const
{
    return row >= 0 && row < GetRowCount() ? RowHeightList[static_cast<size_t>(row)] : DefRowHeight;
}

void TCustomGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= GetRowCount() || height < 0 || RowHeightList[static_cast<size_t>(row)] == height)
        return;
    RowHeightList[static_cast<size_t>(row)] = height;
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int width)
{
    if (width < 0 || width == LineWidth)
        return;
    LineWidth = width;
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions options)
{
    if (options == GridOptions)
        return;
    GridOptions = options;
    if (!(options & goEditing))
        HideEditor();
    if (options & goRowSelect)
        Sel = {FixedColCount, Current.Y, GetColCount() - 1, Current.Y};
    if ((options & goAlwaysShowEditor) && (options & goEditing))
        ShowEditor();
    InvalidateGrid();
}

void TCustomGrid::SetColor(TColor color)
{
    if (color == Color)
        return;
    Color = color;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor color)
{
    if (color == FixedColor)
        return;
    FixedColor = color;
    InvalidateGrid();
}

void TCustomGrid::SetCtl3D(bool value)
{
    if (value == Ctl3D)
        return;
    Ctl3D = value;
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle value)
{
    if (value == ScrollBars)
        return;
    ScrollBars = value;
    const bool vertical = value == ssVertical || value == ssBoth;
    const bool horizontal = value == ssHorizontal || value == ssBoth;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TCustomGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

int TCustomGrid::MaxTopRow() const
{
    int room = viewport()->height();
    for (int r = 0; r < FixedRowCount; ++r)
        room -= GetRowHeights(r) + LineWidth;
    int top = GetRowCount() - 1;
    if (top < FixedRowCount)
        return FixedRowCount;
    int used = GetRowHeights(top) + LineWidth;
    while (top > FixedRowCount && used + GetRowHeights(top - 1) + LineWidth <= room) {
        --top;
        used += GetRowHeights(top) + LineWidth;
    }
    return top;
}

int TCustomGrid::MaxLeftCol() const
{
    int room = viewport()->width();
    for (int c = 0; c < FixedColCount; ++c)
        room -= GetColWidths(c) + LineWidth;
    int left = GetColCount() - 1;
    if (left < FixedColCount)
        return FixedColCount;
    int used = GetColWidths(left) + LineWidth;
    while (left > FixedColCount && used + GetColWidths(left - 1) + LineWidth <= room) {
        --left;
        used += GetColWidths(left) + LineWidth;
    }
    return left;
}

void TCustomGrid::ClampTopLeft()
{
    TopLeft.X = std::clamp(TopLeft.X, FixedColCount, MaxLeftCol());
    TopLeft.Y = std::clamp(TopLeft.Y, FixedRowCount, MaxTopRow());
}

void TCustomGrid::UpdateScrollBars()
{
    SyncingScrollBars = true;
    verticalScrollBar()->setRange(FixedRowCount, MaxTopRow());
    verticalScrollBar()->setPageStep(std::max(GetVisibleRowCount(), 1));
    verticalScrollBar()->setValue(TopLeft.Y);
    horizontalScrollBar()->setRange(FixedColCount, MaxLeftCol());
    horizontalScrollBar()->setPageStep(std::max(GetVisibleColCount(), 1));
    horizontalScrollBar()->setValue(TopLeft.X);
    SyncingScrollBars = false;
}

void TCustomGrid::SetTopRow(int row)
{
    row = std::clamp(row, FixedRowCount, MaxTopRow());
    if (row == TopLeft.Y)
        return;
    TopLeft.Y = row;
    UpdateScrollBars();
    MoveEditorToCurrent();
    InvalidateGrid();
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int col)
{
    col = std::clamp(col, FixedColCount, MaxLeftCol());
    if (col == TopLeft.X)
        return;
    TopLeft.X = col;
    UpdateScrollBars();
    MoveEditorToCurrent();
    InvalidateGrid();
    TopLeftChanged();
}

void TCustomGrid::scrollContentsBy(int, int)
{
    if (SyncingScrollBars)
        return;
    SetTopRow(verticalScrollBar()->value());
    SetLeftCol(horizontalScrollBar()->value());
}

int TCustomGrid::GetVisibleColCount() const
{
    int count = 0;
    for (int c = TopLeft.X; c < GetColCount(); ++c) {
        const int x = ColumnX(c);
        if (x < 0 || x + GetColWidths(c) > viewport()->width())
            break;
        ++count;
    }
    return count;
}

int TCustomGrid::GetVisibleRowCount() const
{
    int count = 0;
    for (int r = TopLeft.Y; r < GetRowCount(); ++r) {
        const int y = RowY(r);
        if (y < 0 || y + GetRowHeights(r) > viewport()->height())
            break;
        ++count;
    }
    return count;
}

int TCustomGrid::ColumnX(int col) const
{
    if (col < 0 || col >= GetColCount())
        return -1;
    int x = 0;
    if (col < FixedColCount) {
        for (int c = 0; c < col; ++c)
            x += GetColWidths(c) + LineWidth;
        return x;
    }
    if (col < TopLeft.X)
        return -1;
    for (int c = 0; c < FixedColCount; ++c)
        x += GetColWidths(c) + LineWidth;
    for (int c = TopLeft.X; c < col; ++c)
        x += GetColWidths(c) + LineWidth;
    return x;
}

int TCustomGrid::RowY(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return -1;
    int y = 0;
    if (row < FixedRowCount) {
        for (int r = 0; r < row; ++r)
            y += GetRowHeights(r) + LineWidth;
        return y;
    }
    if (row < TopLeft.Y)
        return -1;
    for (int r = 0; r < FixedRowCount; ++r)
        y += GetRowHeights(r) + LineWidth;
    for (int r = TopLeft.Y; r < row; ++r)
        y += GetRowHeights(r) + LineWidth;
    return y;
}

TRect TCustomGrid::CellRect(int col, int row) const
{
    const int x = ColumnX(col);
    const int y = RowY(row);
    if (x < 0 || y < 0)
        return {};
    return Bounds(x, y, GetColWidths(col), GetRowHeights(row));
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    TGridCoord cell{-1, -1};
    for (int c = 0; c < GetColCount(); ++c) {
        const int left = ColumnX(c);
        if (left >= 0 && x >= left && x < left + GetColWidths(c) + LineWidth) {
            cell.X = c;
            break;
        }
    }
    for (int r = 0; r < GetRowCount(); ++r) {
        const int top = RowY(r);
        if (top >= 0 && y >= top && y < top + GetRowHeights(r) + LineWidth) {
            cell.Y = r;
            break;
        }
    }
    if (cell.X < 0 || cell.Y < 0)
        return {-1, -1};
    return cell;
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    const TRect r = CellRect(col, row);
    if (!r.IsEmpty())
        viewport()->update(ToQRect(r.Inflated(LineWidth, LineWidth)));
}

void TCustomGrid::InvalidateCol(int col)
{
    for (int r = 0; r < GetRowCount(); ++r)
        InvalidateCell(col, r);
}

void TCustomGrid::InvalidateRow(int row)
{
    for (int c = 0; c < GetColCount(); ++c)
        InvalidateCell(c, row);
}

void TCustomGrid::InvalidateGrid() { viewport()->update(); }

bool TCustomGrid::SelectCell(int, int) { return true; }

std::string TCustomGrid::GetEditText(int, int) { return {}; }

void TCustomGrid::SetEditText(int, int, const std::string&) {}

bool TCustomGrid::CanEditAcceptKey(char&) { return true; }

bool TCustomGrid::CanEditShow()
{
    return (GridOptions & (goRowSelect | goEditing)) == goEditing && EditorMode && !IsDesigning() &&
           ((GridOptions & goAlwaysShowEditor) || IsActiveControl());
}

bool TCustomGrid::IsActiveControl() const
{
    return hasFocus() || viewport()->hasFocus() || (Editor && Editor->hasFocus());
}

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(*this); }

void TCustomGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TCustomGrid::ColWidthsChanged()
{
    ClampTopLeft();
    UpdateScrollBars();
    MoveEditorToCurrent();
    InvalidateGrid();
}

void TCustomGrid::RowHeightsChanged()
{
    ClampTopLeft();
    UpdateScrollBars();
    MoveEditorToCurrent();
    InvalidateGrid();
}

void TCustomGrid::ShowEditor()
{
    if (!(GridOptions & goEditing) || (GridOptions & goRowSelect))
        return;
    EditorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor()
{
    EditorMode = false;
    HideEdit();
}

void TCustomGrid::HideEdit()
{
    if (!Editor || !Editor->isVisible())
        return;
    UpdateText();
    const bool hadFocus = Editor->hasFocus();
    Editor->hide();
    if (hadFocus) {
        FocusFromEditor = true;
        setFocus();
        FocusFromEditor = false;
    }
}

void TCustomGrid::UpdateText()
{
    if (!Editor || !Editor->isVisible())
        return;
    // A cell holds the program's 8-bit text: what goes beyond it is refused
    // as it is typed, and the cell keeps what it had.
    if (const std::string refusal = BeyondLatin1Refusal(Editor->text(), "text"); !refusal.empty()) {
        const QSignalBlocker quiet(Editor);
        Editor->setText(ToQString(GetEditText(Current.X, Current.Y)));
        ShowError(refusal);
        return;
    }
    SetEditText(Current.X, Current.Y, FromQString(Editor->text()));
}

void TCustomGrid::UpdateEdit()
{
    if (!CanEditShow())
        return;
    if (!Editor)
        Editor = CreateEditor();
    if (!Editor->isVisible())
        Editor->UpdateContents();
    MoveEditorToCurrent();
    Editor->show();
    Editor->selectAll();
    Editor->setFocus();
}

void TCustomGrid::MoveEditorToCurrent()
{
    if (!Editor)
        return;
    const TRect r = CellRect(Current.X, Current.Y);
    if (r.IsEmpty()) {
        Editor->move(-Editor->width() - 10, 0);
        return;
    }
    Editor->Move(r);
}

void TCustomGrid::EditorChangeNotify()
{
    UpdateText();
    if (Editor)
        Editor->Change();
}

void TCustomGrid::EditorKeyDown(std::uint16_t& key, TShiftState shift)
{
    KeyDown(key, shift);
    if (key == VK_ESCAPE)
        key = 0;
}

void TCustomGrid::EditorKeyPress(char& key) { KeyPress(key); }

void TCustomGrid::FocusCell(int col, int row)
{
    MoveCurrent(col, row);
    Anchor = Current;
}

void TCustomGrid::MoveCurrent(int col, int row)
{
    if (GetColCount() == 0 || GetRowCount() == 0)
        return;
    col = std::clamp(col, FixedColCount, GetColCount() - 1);
    row = std::clamp(row, FixedRowCount, GetRowCount() - 1);
    if (TGridCoord{col, row} == Current)
        return;
    if (!SelectCell(col, row))
        return;
    const bool editing = EditorMode;
    HideEdit();
    InvalidateRow(Current.Y);
    Current = {col, row};
    Sel = (GridOptions & goRowSelect) ? TGridRect{FixedColCount, row, GetColCount() - 1, row}
                                      : TGridRect{col, row, col, row};
    // Scroll the new cell into view.
    if (row < TopLeft.Y)
        SetTopRow(row);
    else
        while (TopLeft.Y < MaxTopRow() && RowY(row) + GetRowHeights(row) > viewport()->height())
            SetTopRow(TopLeft.Y + 1);
    if (col < TopLeft.X)
        SetLeftCol(col);
    else
        while (TopLeft.X < MaxLeftCol() && ColumnX(col) + GetColWidths(col) > viewport()->width())
            SetLeftCol(TopLeft.X + 1);
    InvalidateGrid();
    EditorMode = editing || (GridOptions & goAlwaysShowEditor);
    if (EditorMode)
        UpdateEdit();
}

void TCustomGrid::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TControl<QAbstractScrollArea>::KeyDown(key, shift);
    const int page = std::max(GetVisibleRowCount(), 1);
    const bool ctrl = (shift & ssCtrl) != 0;
    int col = Current.X;
    int row = Current.Y;
    switch (key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_LEFT:
        if (EditorMode && Editor && Editor->isVisible())
            return;
        --col;
        break;
    case VK_RIGHT:
        if (EditorMode && Editor && Editor->isVisible())
            return;
        ++col;
        break;
    case VK_PRIOR: row -= page; break;
    case VK_NEXT: row += page; break;
    case VK_HOME:
        if (ctrl)
            row = FixedRowCount;
        col = FixedColCount;
        break;
    case VK_END:
        if (ctrl)
            row = GetRowCount() - 1;
        col = GetColCount() - 1;
        break;
    case VK_TAB:
        if (!(GridOptions & goTabs))
            return;
        col += (shift & ssShift) ? -1 : 1;
        break;
    case VK_F2:
        if (GridOptions & goEditing)
            ShowEditor();
        key = 0;
        return;
    case VK_ESCAPE:
        if (Editor && Editor->isVisible()) {
            Editor->UpdateContents();
            if (!(GridOptions & goAlwaysShowEditor))
                HideEditor();
        }
        return;
    default:
        return;
    }
    key = 0;
    FocusCell(col, row);
}

void TCustomGrid::KeyPress(char& key)
{
    TControl<QAbstractScrollArea>::KeyPress(key);
    if (!(GridOptions & goEditing))
        return;
    if (key == 13) {
        if (!(GridOptions & goAlwaysShowEditor)) {
            if (EditorMode && Editor && Editor->isVisible())
                HideEditor();
            else
                ShowEditor();
        }
        key = 0;
        return;
    }
    if (static_cast<unsigned char>(key) < 32 || (Editor && Editor->isVisible()))
        return;
    ShowEditor();
    if (!Editor || !Editor->isVisible())
        return;
    // The keystroke that started the edit is the editor's first.
    char typed = key;
    key = 0;
    if (!CanEditAcceptKey(typed) || !CanEditModify()) {
        Beep();
        return;
    }
    Editor->insert(QString(QChar(static_cast<unsigned char>(typed))));
}

int TCustomGrid::SizingColumnAt(int x, int y) const
{
    if (!(GridOptions & goColSizing))
        return -1;
    int fixedHeight = 0;
    for (int r = 0; r < FixedRowCount; ++r)
        fixedHeight += GetRowHeights(r) + LineWidth;
    if (y >= fixedHeight)
        return -1;
    for (int c = 0; c < GetColCount(); ++c) {
        const int left = ColumnX(c);
        if (left < 0)
            continue;
        const int border = left + GetColWidths(c);
        if (x >= border - 2 && x <= border + LineWidth + 1)
            return c;
    }
    return -1;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!hasFocus() && !IsDesigning() && focusPolicy() != Qt::NoFocus)
        setFocus();
    if (button == mbLeft && !(shift & ssDouble)) {
        const int sizing = SizingColumnAt(x, y);
        if (sizing >= 0) {
            State = gsColSizing;
            SizingIndex = sizing;
            SizingOrigin = x - GetColWidths(sizing);
        } else {
            const TGridCoord cell = MouseCoord(x, y);
            if (cell.X >= FixedColCount && cell.Y >= FixedRowCount) {
                if (cell == Current && (GridOptions & goEditing)) {
                    ShowEditor();
                } else {
                    if ((shift & ssShift) && (GridOptions & goRangeSelect)) {
                        Sel = {std::min(Anchor.X, cell.X), std::min(Anchor.Y, cell.Y), std::max(Anchor.X, cell.X),
                               std::max(Anchor.Y, cell.Y)};
                        InvalidateGrid();
                    } else {
                        FocusCell(cell.X, cell.Y);
                        State = gsSelecting;
                    }
                }
            }
        }
    }
    TControl<QAbstractScrollArea>::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (State == gsColSizing && SizingIndex >= 0) {
        const int width = std::max(x - SizingOrigin, 0);
        ColWidthList[static_cast<size_t>(SizingIndex)] = width;
        InvalidateGrid();
    } else if (State == gsSelecting && (GridOptions & goRangeSelect) && !(GridOptions & goRowSelect)) {
        const TGridCoord cell = MouseCoord(x, y);
        if (cell.X >= FixedColCount && cell.Y >= FixedRowCount) {
            const TGridRect sel{std::min(Anchor.X, cell.X), std::min(Anchor.Y, cell.Y),
                                std::max(Anchor.X, cell.X), std::max(Anchor.Y, cell.Y)};
            if (!(sel == Sel)) {
                Sel = sel;
                InvalidateGrid();
            }
        }
    } else {
        viewport()->setCursor(SizingColumnAt(x, y) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
    TControl<QAbstractScrollArea>::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const TGridState ended = State;
    State = gsNormal;
    if (ended == gsColSizing) {
        SizingIndex = -1;
        ColWidthsChanged();
    }
    TControl<QAbstractScrollArea>::MouseUp(button, shift, x, y);
}

void TCustomGrid::Paint()
{
    const int width = viewport()->width();
    const int height = viewport()->height();
    const bool focused = IsActiveControl();
    auto drawRow = [&](int row) {
        const int y = RowY(row);
        if (y < 0 || y >= height)
            return y >= height;
        for (int col = 0; col < GetColCount(); ++col) {
            const int x = ColumnX(col);
            if (x < 0)
                continue;
            if (x >= width)
                break;
            const TRect r = CellRect(col, row);
            TGridDrawState state = 0;
            const bool fixed = col < FixedColCount || row < FixedRowCount;
            if (fixed)
                state |= gdFixed;
            if (!fixed && col >= Sel.Left && col <= Sel.Right && row >= Sel.Top && row <= Sel.Bottom)
                state |= gdSelected;
            if (focused && TGridCoord{col, row} == Current)
                state |= gdFocused;
            if (DefaultDrawing) {
                GridCanvas.Font.SetQFont(font());
                const bool highlight = (state & gdSelected) &&
                                       (!(state & gdFocused) || (GridOptions & (goDrawFocusSelected | goRowSelect)));
                GridCanvas.Brush.Style = bsSolid;
                GridCanvas.Brush.Color = fixed ? FixedColor : highlight ? clHighlight : Color;
                GridCanvas.Font.SetColor(highlight ? clHighlightText : clWindowText);
                GridCanvas.FillRect(r);
            }
            DrawCell(col, row, r, state);
            if (DefaultDrawing && fixed && Ctl3D)
                GridCanvas.DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
            if (DefaultDrawing && (state & gdFocused) && !(GridOptions & goRowSelect) &&
                (GridOptions & (goEditing | goAlwaysShowEditor)) != (goEditing | goAlwaysShowEditor))
                GridCanvas.DrawFocusRect(r);
        }
        return false;
    };
    for (int row = 0; row < FixedRowCount; ++row)
        drawRow(row);
    for (int row = TopLeft.Y; row < GetRowCount(); ++row)
        if (drawRow(row))
            break;
}

void TCustomGrid::DrawLines(QPainter& painter)
{
    if (LineWidth <= 0)
        return;
    const int width = viewport()->width();
    const int height = viewport()->height();
    int lastX = 0;
    int lastY = 0;
    for (int c = 0; c < GetColCount(); ++c)
        if (const int x = ColumnX(c); x >= 0)
            lastX = std::max(lastX, x + GetColWidths(c) + LineWidth);
    for (int r = 0; r < GetRowCount(); ++r)
        if (const int y = RowY(r); y >= 0)
            lastY = std::max(lastY, y + GetRowHeights(r) + LineWidth);
    lastX = std::min(lastX, width);
    lastY = std::min(lastY, height);
    int fixedBottom = 0;
    for (int r = 0; r < FixedRowCount; ++r)
        fixedBottom += GetRowHeights(r) + LineWidth;
    int fixedRight = 0;
    for (int c = 0; c < FixedColCount; ++c)
        fixedRight += GetColWidths(c) + LineWidth;
    const QColor fixedLine = ToQColor(clBlack);
    const QColor line = ToQColor(clSilver);
    for (int c = 0; c < GetColCount(); ++c) {
        const int x = ColumnX(c);
        if (x < 0 || x >= width)
            continue;
        const int at = x + GetColWidths(c);
        const bool fixedCol = c < FixedColCount;
        if ((GridOptions & goFixedVertLine))
            painter.fillRect(at, 0, LineWidth, fixedCol ? lastY : std::min(fixedBottom, lastY), fixedLine);
        if (!fixedCol && (GridOptions & goVertLine))
            painter.fillRect(at, fixedBottom, LineWidth, lastY - fixedBottom, line);
        if (fixedCol && (GridOptions & goFixedVertLine))
            continue;
    }
    for (int r = 0; r < GetRowCount(); ++r) {
        const int y = RowY(r);
        if (y < 0 || y >= height)
            continue;
        const int at = y + GetRowHeights(r);
        const bool fixedRow = r < FixedRowCount;
        if (GridOptions & goFixedHorzLine)
            painter.fillRect(0, at, fixedRow ? lastX : std::min(fixedRight, lastX), LineWidth, fixedLine);
        if (!fixedRow && (GridOptions & goHorzLine))
            painter.fillRect(fixedRight, at, lastX - fixedRight, LineWidth, line);
    }
}

void TCustomGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), ToQColor(Color));
    GridCanvas.SetPainter(&painter);
    try {
        Paint();
    } catch (...) {
        GridCanvas.SetPainter(nullptr);
        throw;
    }
    GridCanvas.SetPainter(nullptr);
    DrawLines(painter);
}

void TCustomGrid::resizeEvent(QResizeEvent* e)
{
    TControl<QAbstractScrollArea>::resizeEvent(e);
    ClampTopLeft();
    UpdateScrollBars();
    MoveEditorToCurrent();
}

void TCustomGrid::focusInEvent(QFocusEvent* e)
{
    TControl<QAbstractScrollArea>::focusInEvent(e);
    InvalidateCell(Current.X, Current.Y);
    if (!FocusFromEditor && (GridOptions & goAlwaysShowEditor) && (GridOptions & goEditing))
        ShowEditor();
}

void TCustomGrid::focusOutEvent(QFocusEvent* e)
{
    TControl<QAbstractScrollArea>::focusOutEvent(e);
    InvalidateCell(Current.X, Current.Y);
}

// ---- TDrawGrid

void TDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

bool TDrawGrid::SelectCell(int col, int row)
{
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

std::string TDrawGrid::GetEditText(int col, int row)
{
    std::string value;
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TDrawGrid::SetEditText(int col, int row, const std::string& value)
{
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}
