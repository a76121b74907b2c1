#include "controls/rxdrawgrid.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include "foundation/apputils.h"
#include "foundation/flagguard.h"
#include "foundation/formplacement.h"
#include "foundation/vclgraphics.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/qtstring.h"

namespace {

std::int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// ---- TPopupListbox

TPopupListbox::TPopupListbox(TRxInplaceEdit& editor)
    : TControl<QListWidget>(&editor), TickCount(SteadyMilliseconds), Editor(editor)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setUniformItemSizes(true);
    hide();
}

void TPopupListbox::keyPressEvent(QKeyEvent* e)
{
    const char key = KeyCharOf(*e);
    if (key == 8 || key == 27) {
        Search.clear();
        e->accept();
        return;
    }
    if (static_cast<unsigned char>(key) < 32) {
        TControl<QListWidget>::keyPressEvent(e);
        return;
    }
    const std::int64_t now = TickCount();
    if (now - LastSearchTick > 4000)
        Search.clear();
    LastSearchTick = now;
    if (Search.size() < 32)
        Search += key;
    for (int i = 0; i < count(); ++i)
        if (AnsiCompareText(FromQString(item(i)->text()).substr(0, Search.size()), Search) == 0) {
            setCurrentRow(i);
            break;
        }
    e->accept();
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* e)
{
    TControl<QListWidget>::mouseReleaseEvent(e);
    const QPoint p = e->position().toPoint();
    Editor.CloseUp(p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height());
}

// ---- TRxInplaceEdit

TRxInplaceEdit::TRxInplaceEdit(TRxDrawGrid& grid) : TInplaceEdit(grid), Grid(grid), BtnWidth(VerticalScrollBarWidth())
{
    setMouseTracking(true);
}

void TRxInplaceEdit::SetAlignment(TAlignment value)
{
    if (value == Alignment)
        return;
    Alignment = value;
    const Qt::Alignment h = value == taRightJustify ? Qt::AlignRight : value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    setAlignment(h | Qt::AlignVCenter);
}

void TRxInplaceEdit::SetEditStyle(TInplaceEditStyle value)
{
    if (value == EditStyle)
        return;
    EditStyle = value;
    if (value == iePickList) {
        if (!PickListBox)
            PickListBox = new TPopupListbox(*this);
        ActiveList = PickListBox;
    } else {
        ActiveList = nullptr;
    }
    BoundsChanged();
    update();
}

void TRxInplaceEdit::UpdateContents()
{
    SetAlignment(Grid.GetEditAlignment(Grid.GetCol(), Grid.GetRow()));
    SetEditStyle(Grid.GetEditStyle(Grid.GetCol(), Grid.GetRow()));
    TInplaceEdit::UpdateContents();
}

void TRxInplaceEdit::BoundsChanged()
{
    setTextMargins(0, 0, EditStyle != ieSimple ? BtnWidth : 0, 0);
}

TRect TRxInplaceEdit::ButtonRect() const
{
    if (EditStyle == ieSimple)
        return {};
    return Rect(width() - BtnWidth, 0, width(), height());
}

bool TRxInplaceEdit::OverButton(const QPoint& p) const { return ButtonRect().Contains({p.x(), p.y()}); }

void TRxInplaceEdit::paintEvent(QPaintEvent* e)
{
    TInplaceEdit::paintEvent(e);
    if (EditStyle == ieSimple)
        return;
    QPainter painter(this);
    const TRect r = ButtonRect();
    if (EditStyle == iePickList) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = ToQRect(r);
        option.state = (ActiveList ? QStyle::State_Enabled : QStyle::State_None) |
                       (Pressed ? QStyle::State_Sunken : QStyle::State_Raised);
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
        QStyleOption arrow = option;
        arrow.rect = ToQRect(r.Inflated(-3, -3)).translated(Pressed ? 1 : 0, Pressed ? 1 : 0);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
        return;
    }
    TCanvas canvas(&painter);
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(r);
    if (!Pressed)
        canvas.DrawEdge(r, BDR_RAISEDINNER | BDR_RAISEDOUTER, BF_RECT);
    const int gap = std::clamp((BtnWidth - 12) / 2, 1, 3);
    const int x = r.Left + (BtnWidth - 6 - 2 * gap) / 2 + (Pressed ? 1 : 0);
    const int y = r.Top + (height() - 2) / 2;
    canvas.Brush.Color = clBlack;
    for (const int dx : {0, gap + 2, 2 * gap + 4})
        canvas.FillRect(Bounds(x + dx, y, 2, 2));
}

void TRxInplaceEdit::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !OverButton(e->position().toPoint())) {
        TInplaceEdit::mousePressEvent(e);
        return;
    }
    if (ListShown) {
        CloseUp(false);
        return;
    }
    Tracking = true;
    Pressed = true;
    update();
    if (ActiveList)
        DropDown();
}

void TRxInplaceEdit::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    setCursor(OverButton(p) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (!Tracking) {
        TInplaceEdit::mouseMoveEvent(e);
        return;
    }
    const bool pressed = OverButton(p);
    if (pressed != Pressed) {
        Pressed = pressed;
        update();
    }
    if (ListShown && ActiveList) {
        const QPoint onList = ActiveList->viewport()->mapFromGlobal(mapToGlobal(p));
        if (ActiveList->viewport()->rect().contains(onList)) {
            StopTracking();
            QMouseEvent press(QEvent::MouseButtonPress, onList, ActiveList->viewport()->mapToGlobal(onList),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(ActiveList->viewport(), &press);
        }
    }
}

void TRxInplaceEdit::mouseReleaseEvent(QMouseEvent* e)
{
    const bool wasPressed = Tracking && Pressed;
    if (!Tracking) {
        TInplaceEdit::mouseReleaseEvent(e);
        return;
    }
    StopTracking();
    if (e->button() == Qt::LeftButton && wasPressed && EditStyle == ieEllipsis)
        Grid.EditButtonClick();
}

void TRxInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (OverButton(e->position().toPoint()))
        return;
    TInplaceEdit::mouseDoubleClickEvent(e);
}

void TRxInplaceEdit::StopTracking()
{
    if (!Tracking)
        return;
    Tracking = false;
    Pressed = false;
    update();
}

void TRxInplaceEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (EditStyle == ieEllipsis && key == VK_RETURN && shift == ssCtrl) {
        Grid.EditButtonClick();
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

void TRxInplaceEdit::keyPressEvent(QKeyEvent* e)
{
    if (EditStyle != iePickList) {
        TInplaceEdit::keyPressEvent(e);
        return;
    }
    const std::uint16_t key = VirtualKeyOf(*e);
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    if (alt && (key == VK_UP || key == VK_DOWN)) {
        if (ListShown)
            CloseUp(true);
        else
            DropDown();
        e->accept();
        return;
    }
    if (!alt && ListShown && (key == VK_RETURN || key == VK_ESCAPE)) {
        CloseUp(key == VK_RETURN);
        e->accept();
        return;
    }
    if (ListShown && ActiveList) {
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
        QApplication::sendEvent(ActiveList, &copy);
        e->accept();
        return;
    }
    TInplaceEdit::keyPressEvent(e);
}

void TRxInplaceEdit::DropDown()
{
    if (ListShown || !ActiveList)
        return;
    TPopupListbox& list = *ActiveList;
    list.setFont(font());
    list.setPalette(palette());
    list.clear();
    TStringList items;
    Grid.GetPicklist(Grid.GetCol(), Grid.GetRow(), items);
    for (int i = 0; i < items.GetCount(); ++i)
        list.addItem(ToQString(items.Get(i)));
    const int itemHeight = list.fontMetrics().height();
    const int visible = std::min(list.count(), 8);
    int clientWidth = width();
    for (int i = 0; i < list.count(); ++i)
        clientWidth = std::max(clientWidth, list.fontMetrics().horizontalAdvance(list.item(i)->text()) + 4);
    if (list.count() > 8)
        clientWidth += VerticalScrollBarWidth();
    // The list's own prefix search for the editor's text.
    const std::string text = FromQString(this->text());
    list.setCurrentRow(-1);
    for (int i = 0; i < list.count(); ++i)
        if (!text.empty() && AnsiCompareText(FromQString(list.item(i)->text()).substr(0, text.size()), text) == 0) {
            list.setCurrentRow(i);
            break;
        }
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setSizeHint(QSize(clientWidth, itemHeight));
    list.resize(clientWidth, visible * itemHeight + 4);
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen(); screen && at.y() + list.height() > screen->geometry().bottom())
        at = mapToGlobal(QPoint(0, -list.height()));
    list.move(at);
    list.show();
    list.raise();
    ListShown = true;
    update();
    setFocus();
}

void TRxInplaceEdit::CloseUp(bool accept)
{
    if (!ListShown || !ActiveList)
        return;
    const QListWidgetItem* selected = ActiveList->currentRow() >= 0 ? ActiveList->currentItem() : nullptr;
    const QString value = selected ? selected->text() : QString();
    ActiveList->hide();
    ListShown = false;
    update();
    if (accept && Grid.CanEditModify())
        setText(value);
}

void TRxInplaceEdit::focusOutEvent(QFocusEvent* e)
{
    TInplaceEdit::focusOutEvent(e);
    CloseUp(false);
}

// ---- TRxDrawGrid

TRxDrawGrid::TRxDrawGrid(QWidget* owner) : TDrawGrid(owner), IniLink(std::make_unique<TIniLink>())
{
    IniLink->BindControl(
        *this, [this](TObject* iniFile, const std::string& section) { InternalSaveGridLayout(*this, iniFile, section); },
        [this](TObject* iniFile, const std::string& section) { InternalRestoreGridLayout(*this, iniFile, section); });
    SetDefaultRowHeight(18);
    SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected | goColSizing);
}

TRxDrawGrid::~TRxDrawGrid()
{
    ComponentState |= csDestroying;
    OnChangeFocus = nullptr;
}

TFormPlacement* TRxDrawGrid::GetIniStorage() const { return IniLink->GetStorage(); }

void TRxDrawGrid::SetIniStorage(TFormPlacement* value) { IniLink->SetStorage(value); }

void TRxDrawGrid::SetFixedButtons(bool value)
{
    if (value == FixedButtons)
        return;
    FixedButtons = value;
    InvalidateGrid();
}

void TRxDrawGrid::DrawStr(const TRect& rect, const std::string& text, TAlignment align)
{
    DrawCellTextEx(Canvas(), 0, 0, text, rect, align, vaCenter, false, layoutDirection() == Qt::RightToLeft);
}

void TRxDrawGrid::DrawMultiline(const TRect& rect, const std::string& text, TAlignment align)
{
    DrawCellTextEx(Canvas(), 0, 0, text, rect, align, vaTopJustify, true, layoutDirection() == Qt::RightToLeft);
}

void TRxDrawGrid::DrawPicture(const TRect& rect, const TGraphic& graphic)
{
    DrawCellBitmap(Canvas(), 0, 0, &graphic, rect);
}

void TRxDrawGrid::DrawMasked(const TRect& rect, const TBitmap& bitmap)
{
    DrawBitmapTransparent(Canvas(), (rect.Left + rect.Right - bitmap.Width()) / 2,
                          (rect.Top + rect.Bottom - bitmap.Height()) / 2, bitmap,
                          bitmap.GetTransparentColor() & ~clPaletteRelative);
}

TInplaceEdit* TRxDrawGrid::CreateEditor()
{
    auto* editor = new TRxInplaceEdit(*this);
    editor->OnChange = [this](TObject*) { EditChanged(); };
    return editor;
}

void TRxDrawGrid::EditChanged()
{
    if (OnEditChange)
        OnEditChange(this);
}

void TRxDrawGrid::EditorChangeNotify()
{
    if (GetOptions() & goAlwaysShowEditor) {
        TDrawGrid::EditorChangeNotify();
        return;
    }
    if (InplaceEditor() && InplaceEditor()->isVisible())
        InplaceEditor()->Change();
}

bool TRxDrawGrid::CanEditAcceptKey(char& key)
{
    if (OnAcceptEditKey)
        return OnAcceptEditKey(this, key);
    return TDrawGrid::CanEditAcceptKey(key);
}

bool TRxDrawGrid::CanEditShow()
{
    if (!TDrawGrid::CanEditShow())
        return false;
    if (!OnShowEditor)
        return true;
    bool allow = true;
    OnShowEditor(this, GetCol(), GetRow(), allow);
    if (!allow)
        EditorMode = false;
    return allow;
}

int TRxDrawGrid::GetEditLimit()
{
    int limit = TDrawGrid::GetEditLimit();
    if (OnGetEditLimit)
        OnGetEditLimit(this, limit);
    return limit;
}

void TRxDrawGrid::SetEditText(int col, int row, const std::string& value)
{
    if (!NoUpdate)
        TDrawGrid::SetEditText(col, row, value);
}

TAlignment TRxDrawGrid::GetEditAlignment(int col, int row)
{
    TAlignment alignment = taLeftJustify;
    if (OnGetEditAlign)
        OnGetEditAlign(this, col, row, alignment);
    return alignment;
}

TInplaceEditStyle TRxDrawGrid::GetEditStyle(int col, int row)
{
    TInplaceEditStyle style = ieSimple;
    if (OnGetEditStyle)
        OnGetEditStyle(this, col, row, style);
    return style;
}

void TRxDrawGrid::GetPicklist(int col, int row, TStrings& pickList)
{
    if (OnGetPicklist)
        OnGetPicklist(this, col, row, pickList);
}

void TRxDrawGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

void TRxDrawGrid::DoFixedCellClick(int col, int row)
{
    if (OnFixedCellClick)
        OnFixedCellClick(this, col, row);
}

void TRxDrawGrid::CheckFixedCellButton(int col, int row, bool& enabled)
{
    if (col >= 0 && row >= 0 && (col < GetFixedCols() || row < GetFixedRows())) {
        if (OnCheckButton)
            OnCheckButton(this, col, row, enabled);
        return;
    }
    enabled = false;
}

void TRxDrawGrid::DoDrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    TDrawGrid::DrawCell(col, row, rect, state);
}

void TRxDrawGrid::Paint()
{
    SavedDefaultDrawing = DefaultDrawing;
    DefaultDrawing = false;
    try {
        TDrawGrid::Paint();
    } catch (...) {
        DefaultDrawing = SavedDefaultDrawing;
        throw;
    }
    DefaultDrawing = SavedDefaultDrawing;
    const TGridOptions options = GetOptions();
    if (IsDesigning() || !DefaultDrawing || !IsActiveControl() || !(options & goRowSelect) ||
        (options & goRangeSelect) || GetRow() < GetFixedRows())
        return;
    TCanvas& canvas = Canvas();
    canvas.Font.SetQFont(font());
    canvas.Font.SetColor(clWindowText);
    canvas.Brush.Color = GetColor();
    TRect band;
    for (int c = GetFixedCols(); c < GetColCount(); ++c)
        band = UnionRect(band, CellRect(c, GetRow()));
    if (!(options & goHorzLine))
        band.Bottom += GetGridLineWidth();
    canvas.DrawFocusRect(band);
}

void TRxDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    const bool defaultDrawing = SavedDefaultDrawing;
    const TGridOptions options = GetOptions();
    const bool fixed = (state & gdFixed) != 0;
    const int line = GetGridLineWidth();
    TRect r = rect;
    TCanvas& canvas = Canvas();
    if (defaultDrawing || IsDesigning()) {
        canvas.Font.SetQFont(font());
        canvas.Font.SetColor(clWindowText);
        if (!fixed && (options & goRowSelect)) {
            if (!(options & goVertLine))
                r.Right += line;
            if (!(options & goHorzLine))
                r.Bottom += line;
        }
        canvas.Brush.Style = bsSolid;
        if ((state & gdSelected) && (!(state & gdFocused) || (options & (goDrawFocusSelected | goRowSelect)))) {
            canvas.Brush.Color = clHighlight;
            canvas.Font.SetColor(clHighlightText);
        } else {
            canvas.Brush.Color = fixed ? GetFixedColor() : GetColor();
        }
        canvas.FillRect(r);
    }
    const bool down = FixedButtons && fixed && GetCtl3D() && !IsLoading() && PressedFlag && defaultDrawing &&
                      Pressed == TGridCoord{col, row};
    TRect handlerRect = r;
    if (down) {
        handlerRect.Left += line;
        handlerRect.Top += line;
    }
    DefaultDrawing = SavedDefaultDrawing;
    try {
        DoDrawCell(col, row, handlerRect, state);
    } catch (...) {
        DefaultDrawing = false;
        throw;
    }
    DefaultDrawing = false;
    if (defaultDrawing && fixed && GetCtl3D()) {
        unsigned sides = 0;
        if (options & goFixedVertLine)
            sides |= BF_RIGHT | BF_LEFT;
        if (options & goFixedHorzLine)
            sides |= BF_BOTTOM | BF_TOP;
        if (sides != 0) {
            TRect edge = r;
            if ((options & (goFixedVertLine | goFixedHorzLine)) == goFixedVertLine)
                edge.Bottom += line;
            canvas.DrawEdge(edge, down ? BDR_SUNKENINNER : BDR_RAISEDINNER, sides);
        }
    }
    if (defaultDrawing && !IsDesigning() && (state & gdFocused) &&
        (options & (goEditing | goAlwaysShowEditor)) != (goEditing | goAlwaysShowEditor) && !(options & goRowSelect))
        canvas.DrawFocusRect(r);
}

void TRxDrawGrid::TopLeftChanged()
{
    if ((GetOptions() & goRowSelect) && DefaultDrawing)
        InvalidateRow(GetRow());
    TDrawGrid::TopLeftChanged();
    StopTracking();
}

void TRxDrawGrid::ColWidthsChanged()
{
    TDrawGrid::ColWidthsChanged();
    StopTracking();
    if (OnColumnSized)
        OnColumnSized(this);
}

void TRxDrawGrid::RowHeightsChanged()
{
    TDrawGrid::RowHeightsChanged();
    StopTracking();
    if (OnRowSized)
        OnRowSized(this);
}

void TRxDrawGrid::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (key == VK_ESCAPE && !(shift & ssCtrl) && EditorMode && InplaceEditor() && InplaceEditor()->isVisible() &&
        !(GetOptions() & goAlwaysShowEditor)) {
        {
            const TFlagGuard guard(NoUpdate);
            HideEditor();
        }
        if (OnCancelEdit)
            OnCancelEdit(this);
        key = 0;
        return;
    }
    TDrawGrid::KeyDown(key, shift);
}

bool TRxDrawGrid::IsFixedCell(TGridCoord cell) const
{
    return cell.X >= 0 && cell.Y >= 0 && (cell.X < GetFixedCols() || cell.Y < GetFixedRows());
}

bool TRxDrawGrid::OverPressedCell(int x, int y) const
{
    return viewport()->rect().contains(x, y) && MouseCoord(x, y) == Pressed;
}

void TRxDrawGrid::StopTracking()
{
    if (!Tracking)
        return;
    PressedFlag = OverPressedCell(-1, -1);
    Tracking = false;
    InvalidateCell(Pressed.X, Pressed.Y);
}

void TRxDrawGrid::DblClickMessage(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && FixedButtons && IsFixedCell(MouseCoord(x, y))) {
        MouseDown(button, shift, x, y);
        return;
    }
    MouseDown(button, shift | ssDouble, x, y);
}

void TRxDrawGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    HideEditor();
    if (!IsDesigning() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (!IsDesigning() && !IsActiveControl())
        return;
    const TGridCoord cell = MouseCoord(x, y);
    if (button == mbLeft && (shift & ssDouble)) {
        DblClick();
        return;
    }
    if (SizingColumnAt(x, y) >= 0 || !FixedButtons || !IsFixedCell(cell) || IsDesigning() || button != mbLeft) {
        TDrawGrid::MouseDown(button, shift, x, y);
        return;
    }
    bool enabled = true;
    CheckFixedCellButton(cell.X, cell.Y, enabled);
    if (!enabled) {
        Beep();
        return;
    }
    Tracking = true;
    Pressed = cell;
    PressedFlag = OverPressedCell(x, y);
    InvalidateCell(cell.X, cell.Y);
}

void TRxDrawGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (Tracking) {
        const bool over = OverPressedCell(x, y);
        if (over != PressedFlag) {
            PressedFlag = over;
            const TGridCoord under = MouseCoord(x, y);
            InvalidateCell(under.X, under.Y);
            InvalidateCell(Pressed.X, Pressed.Y);
        }
    }
    TDrawGrid::MouseMove(shift, x, y);
}

void TRxDrawGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (Tracking && Pressed.X >= 0 && Pressed.Y >= 0) {
        const bool click = OverPressedCell(x, y);
        StopTracking();
        if (click && Pressed.X < GetColCount() && Pressed.Y < GetRowCount())
            DoFixedCellClick(Pressed.X, Pressed.Y);
    }
    TDrawGrid::MouseUp(button, shift, x, y);
}

void TRxDrawGrid::DoEnter()
{
    TDrawGrid::DoEnter();
    if (OnChangeFocus)
        OnChangeFocus(this);
}

void TRxDrawGrid::DoExit()
{
    TDrawGrid::DoExit();
    if (OnChangeFocus)
        OnChangeFocus(this);
}
