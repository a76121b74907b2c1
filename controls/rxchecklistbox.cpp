#include "controls/rxchecklistbox.h"

#include <QPainter>
#include <QScrollBar>

#include "foundation/apputils.h"
#include "foundation/formplacement.h"
#include "foundation/inifiles.h"
#include "foundation/vclgraphics.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/qtstring.h"
#include "resources/controlbitmaps.h"

namespace {

[[noreturn]] void IndexError(int index)
{
    throw EStringListError(Format("List index out of bounds (%d)", {index}));
}

const TBitmap& CheckImages()
{
    static TBitmap sheet;
    static bool loaded = false;
    if (!loaded) {
        RegisterControlBitmaps();
        sheet.LoadFromResourceName(HInstance(), "CHECK_IMAGES");
        loaded = true;
    }
    return sheet;
}

class TListBoxDelegate : public QStyledItemDelegate {
public:
    TListBoxDelegate(TRxCustomListBox& listBox) : QStyledItemDelegate(&listBox), ListBox(listBox) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ListBox.DrawItemMessage(*painter, index.row(), FromQRect(option.rect),
                                (option.state & QStyle::State_Selected) != 0,
                                (option.state & QStyle::State_HasFocus) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = ListBox.GetAutoScroll() ? ListBox.GetItemWidth(index.row()) : 1;
        return QSize(width, ListBox.ItemHeightOf(index.row()));
    }

private:
    TRxCustomListBox& ListBox;
};

constexpr int DataRole = Qt::UserRole + 1;

} // namespace

// ---- TRxListBoxStrings

int TRxListBoxStrings::GetCount() const { return ListBox.count(); }

std::string TRxListBoxStrings::Get(int index) const
{
    ListBox.CheckIndex(index);
    return FromQString(ListBox.item(index)->text());
}

void TRxListBoxStrings::Put(int index, const std::string& s)
{
    ListBox.CheckIndex(index);
    ListBox.item(index)->setText(ToQString(s));
}

void* TRxListBoxStrings::GetObject(int index) const
{
    ListBox.CheckIndex(index);
    return ListBox.GetItemData(index);
}

void TRxListBoxStrings::PutObject(int index, void* object) { ListBox.SetItemData(index, object); }

int TRxListBoxStrings::Add(const std::string& s) { return ListBox.AddString(s); }

void TRxListBoxStrings::Insert(int index, const std::string& s) { ListBox.InsertString(index, s); }

void TRxListBoxStrings::Delete(int index) { ListBox.DeleteString(index); }

void TRxListBoxStrings::Clear() { ListBox.ResetContent(); }

void TRxListBoxStrings::BeginUpdate()
{
    if (UpdateCount++ == 0)
        ListBox.setUpdatesEnabled(false);
}

void TRxListBoxStrings::EndUpdate()
{
    if (UpdateCount == 0 || --UpdateCount > 0)
        return;
    ListBox.setUpdatesEnabled(true);
    ListBox.viewport()->update();
}

void TRxListBoxStrings::Exchange(int index1, int index2)
{
    ListBox.CheckIndex(index1);
    ListBox.CheckIndex(index2);
    if (index1 == index2)
        return;
    Move(std::max(index1, index2), std::min(index1, index2));
    Move(std::min(index1, index2) + 1, std::max(index1, index2));
}

void TRxListBoxStrings::Move(int curIndex, int newIndex)
{
    ListBox.CheckIndex(curIndex);
    ListBox.CheckIndex(newIndex);
    if (curIndex == newIndex)
        return;
    QListWidgetItem* item = ListBox.takeItem(curIndex);
    ListBox.insertItem(newIndex, item);
}

// ---- TRxCustomListBox

TRxCustomListBox::TRxCustomListBox(QWidget* owner)
    : TControl<QListWidget>(owner), ItemList(std::make_unique<TRxListBoxStrings>(*this))
{
    setItemDelegate(new TListBoxDelegate(*this));
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    resize(121, 97);
    UpdateSelectionMode();
}

TRxCustomListBox::~TRxCustomListBox() { ComponentState |= csDestroying; }

void TRxCustomListBox::CheckIndex(int index) const
{
    if (index < 0 || index >= count())
        IndexError(index);
}

void* TRxCustomListBox::RawData(int index) const
{
    CheckIndex(index);
    return reinterpret_cast<void*>(item(index)->data(DataRole).value<quintptr>());
}

void TRxCustomListBox::SetRawData(int index, void* data)
{
    CheckIndex(index);
    item(index)->setData(DataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void* TRxCustomListBox::GetItemData(int index) const { return RawData(index); }

void TRxCustomListBox::SetItemData(int index, void* data) { SetRawData(index, data); }

void TRxCustomListBox::ResetContent()
{
    QListWidget::clear();
    RefreshExtent();
}

void TRxCustomListBox::DeleteString(int index)
{
    CheckIndex(index);
    delete takeItem(index);
    RefreshExtent();
}

int TRxCustomListBox::AddString(const std::string& s)
{
    int index = count();
    if (Sorted) {
        index = 0;
        while (index < count() && AnsiCompareText(FromQString(item(index)->text()), s) <= 0)
            ++index;
    }
    InsertItemAt(index, s);
    return index;
}

void TRxCustomListBox::InsertString(int index, const std::string& s) { InsertItemAt(index, s); }

void TRxCustomListBox::InsertItemAt(int index, const std::string& s)
{
    if (index == -1)
        index = count();
    if (index < 0 || index > count())
        throw EOutOfResources("Unable to insert a line");
    insertItem(index, ToQString(s));
    RefreshExtent();
}

void TRxCustomListBox::SetItems(const TStrings& items) { ItemList->Assign(items); }

void TRxCustomListBox::SetBorderStyle(TBorderStyle value)
{
    if (value == BorderStyle)
        return;
    BorderStyle = value;
    setFrameShape(value == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TRxCustomListBox::SetColumns(int value)
{
    value = std::max(value, 0);
    if (value == Columns)
        return;
    Columns = value;
    UpdateColumns();
    RefreshExtent();
}

void TRxCustomListBox::UpdateColumns()
{
    if (Columns == 0) {
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setGridSize(QSize());
        return;
    }
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setGridSize(QSize(std::max((width() + Columns - 3) / Columns, 1), ItemHeightOf(0)));
}

void TRxCustomListBox::SetItemHeight(int value)
{
    if (value <= 0 || value == ItemHeight)
        return;
    ItemHeight = value;
    doItemsLayout();
}

void TRxCustomListBox::SetStyle(TListBoxStyle value)
{
    if (value == Style)
        return;
    Style = value;
    doItemsLayout();
    viewport()->update();
}

void TRxCustomListBox::SetMultiSelect(bool value)
{
    if (value == MultiSelect)
        return;
    MultiSelect = value;
    UpdateSelectionMode();
}

void TRxCustomListBox::SetExtendedSelect(bool value)
{
    if (value == ExtendedSelect)
        return;
    ExtendedSelect = value;
    UpdateSelectionMode();
}

void TRxCustomListBox::UpdateSelectionMode()
{
    if (!MultiSelect)
        setSelectionMode(QAbstractItemView::SingleSelection);
    else
        setSelectionMode(ExtendedSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection);
}

void TRxCustomListBox::SetSorted(bool value)
{
    if (value == Sorted)
        return;
    Sorted = value;
    if (!value)
        return;
    // Whole items are put in order, with everything kept for them.
    std::vector<QListWidgetItem*> items;
    const int current = currentRow();
    QListWidgetItem* currentItem = current >= 0 ? item(current) : nullptr;
    while (count() > 0)
        items.push_back(takeItem(0));
    std::stable_sort(items.begin(), items.end(), [](QListWidgetItem* a, QListWidgetItem* b) {
        return AnsiCompareText(FromQString(a->text()), FromQString(b->text())) < 0;
    });
    for (QListWidgetItem* i : items)
        addItem(i);
    if (currentItem)
        setCurrentItem(currentItem);
}

void TRxCustomListBox::SetTabWidth(int value)
{
    value = std::max(value, 0);
    if (value == TabWidth)
        return;
    TabWidth = value;
    RefreshExtent();
}

void TRxCustomListBox::SetAutoScroll(bool value)
{
    if (value == AutoScrollFlag)
        return;
    AutoScrollFlag = value;
    horizontalScrollBar()->setValue(0);
    RefreshExtent();
}

void TRxCustomListBox::SetGraySelection(bool value)
{
    if (value == GraySelection)
        return;
    GraySelection = value;
    if (!hasFocus())
        viewport()->update();
}

void TRxCustomListBox::SetColor(TColor value)
{
    if (value == Color)
        return;
    Color = value;
    viewport()->update();
}

void TRxCustomListBox::SetOnDrawItem(TDrawItemEvent handler)
{
    const bool changed = static_cast<bool>(handler) != static_cast<bool>(OnDrawItem);
    OnDrawItem = std::move(handler);
    if (changed) {
        horizontalScrollBar()->setValue(0);
        RefreshExtent();
    }
}

void TRxCustomListBox::SetOnGetItemWidth(TGetItemWidthEvent handler)
{
    const bool changed = static_cast<bool>(handler) != static_cast<bool>(OnGetItemWidth);
    OnGetItemWidth = std::move(handler);
    if (changed) {
        horizontalScrollBar()->setValue(0);
        RefreshExtent();
    }
}

void TRxCustomListBox::RefreshExtent()
{
    doItemsLayout();
    viewport()->update();
}

void TRxCustomListBox::SetItemIndex(int index)
{
    if (index != currentRow())
        setCurrentRow(index);
}

int TRxCustomListBox::GetTopIndex() const
{
    const QModelIndex index = indexAt(QPoint(1, 1));
    return index.isValid() ? index.row() : 0;
}

void TRxCustomListBox::SetTopIndex(int index)
{
    if (index == GetTopIndex() || index < 0 || index >= count())
        return;
    scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

int TRxCustomListBox::GetSelCount() const
{
    if (!MultiSelect)
        return -1;
    return static_cast<int>(selectedItems().size());
}

bool TRxCustomListBox::GetSelected(int index) const
{
    CheckIndex(index);
    return item(index)->isSelected();
}

void TRxCustomListBox::SetSelected(int index, bool value)
{
    CheckIndex(index);
    if (MultiSelect) {
        item(index)->setSelected(value);
        return;
    }
    if (value)
        setCurrentRow(index);
    else if (currentRow() == index)
        setCurrentRow(-1);
}

int TRxCustomListBox::ItemAtPos(TPoint pos, bool existing) const
{
    if (!viewport()->rect().contains(pos.X, pos.Y))
        return -1;
    const QModelIndex index = indexAt(QPoint(pos.X, pos.Y));
    if (index.isValid())
        return index.row();
    return existing ? -1 : count();
}

TRect TRxCustomListBox::ItemRect(int index) const
{
    if (index >= 0 && index < count())
        return FromQRect(visualItemRect(item(index)));
    if (index == count() && count() > 0) {
        const TRect last = FromQRect(visualItemRect(item(count() - 1)));
        return last.Offset(0, last.Height());
    }
    return {};
}

int TRxCustomListBox::GetItemWidth(int index)
{
    if (Style != lbStandard && OnGetItemWidth && OnDrawItem) {
        int width = 0;
        OnGetItemWidth(this, index, width);
        return width;
    }
    TCanvas canvas;
    canvas.Font.SetQFont(font());
    const std::string text = index >= 0 && index < count() ? FromQString(item(index)->text()) : std::string();
    if (TabWidth == 0)
        return canvas.TextWidth(text + "x");
    TRect r;
    canvas.DrawText(text + "x", r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_SINGLELINE);
    return r.Width();
}

int TRxCustomListBox::ItemHeightOf(int index)
{
    if (Style == lbStandard)
        return fontMetrics().height();
    int height = ItemHeight;
    if (Style == lbOwnerDrawVariable && OnMeasureItem)
        OnMeasureItem(this, index, height);
    return height;
}

void TRxCustomListBox::DrawItemMessage(QPainter& painter, int index, TRect rect, bool selected, bool focused)
{
    TCanvas& canvas = ItemCanvas;
    canvas.SetPainter(&painter);
    canvas.Font.SetQFont(font());
    canvas.Font.SetColor(clWindowText);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color;
    TOwnerDrawState state = 0;
    if (selected && index >= 0) {
        state |= odSelected;
        if (GraySelection && !IsDesigning() && !hasFocus()) {
            canvas.Brush.Color = clBtnFace;
            if (ColorToRGB(canvas.Font.GetColor()) == ColorToRGB(clBtnFace))
                canvas.Font.SetColor(clBtnText);
        } else {
            canvas.Brush.Color = clHighlight;
            canvas.Font.SetColor(clHighlightText);
        }
    }
    if (focused)
        state |= odFocused;
    const TRect textRect = TextRectOf(rect);
    if (index < 0 || index >= count())
        canvas.FillRect(textRect);
    else
        DrawItem(index, textRect, state);
    if (focused)
        canvas.DrawFocusRect(textRect);
    canvas.SetPainter(nullptr);
}

void TRxCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas& canvas = ItemCanvas;
    canvas.FillRect(rect);
    if (index < 0 || index >= count())
        return;
    const std::string text = FromQString(item(index)->text());
    const int top = std::max(rect.Top, (rect.Top + rect.Bottom - canvas.TextHeight("Wy")) / 2);
    const TBrushStyle brush = canvas.Brush.Style;
    canvas.Brush.Style = bsClear;
    if (layoutDirection() == Qt::RightToLeft) {
        canvas.TextOut(rect.Right - 2 - canvas.TextWidth(text), top, text);
    } else if (TabWidth > 0) {
        TRect r = Rect(rect.Left + 2, top, rect.Right, rect.Bottom);
        canvas.DrawText(text, r, DT_EXPANDTABS | DT_NOPREFIX | DT_SINGLELINE);
    } else {
        canvas.TextOut(rect.Left + 2, top, text);
    }
    canvas.Brush.Style = brush;
}

void TRxCustomListBox::focusInEvent(QFocusEvent* e)
{
    TControl<QListWidget>::focusInEvent(e);
    if (GraySelection)
        viewport()->update();
}

void TRxCustomListBox::focusOutEvent(QFocusEvent* e)
{
    TControl<QListWidget>::focusOutEvent(e);
    if (GraySelection)
        viewport()->update();
}

void TRxCustomListBox::FontChanged()
{
    TControl<QListWidget>::FontChanged();
    RefreshExtent();
}

void TRxCustomListBox::resizeEvent(QResizeEvent* e)
{
    TControl<QListWidget>::resizeEvent(e);
    if (Columns > 0)
        UpdateColumns();
}

// ---- TRxCheckListBox

TRxCheckListBox::TRxCheckListBox(QWidget* owner) : TRxCustomListBox(owner), IniLink(std::make_unique<TIniLink>())
{
    AutoScrollFlag = true;
    const TBitmap& sheet = CheckImages();
    CheckW = sheet.Width() / 6;
    CheckH = sheet.Height() / 3;
    CellBitmap.SetSize(CheckW, CheckH);
    IniLink->BindControl(
        *this, [this](TObject* iniFile, const std::string& section) { InternalSaveStates(iniFile, section); },
        [this](TObject* iniFile, const std::string& section) { InternalRestoreStates(iniFile, section); });
}

TRxCheckListBox::~TRxCheckListBox()
{
    for (int i = 0; i < count(); ++i)
        delete CheckObject(i);
}

TCheckListBoxItem* TRxCheckListBox::CheckObject(int index) const
{
    return static_cast<TCheckListBoxItem*>(RawData(index));
}

TCheckListBoxItem& TRxCheckListBox::CreateCheckObject(int index)
{
    TCheckListBoxItem* record = CheckObject(index);
    if (!record) {
        record = new TCheckListBoxItem;
        SetRawData(index, record);
    }
    return *record;
}

bool TRxCheckListBox::GetAllowGrayed() const
{
    return AllowGrayed && (CheckKind == ckCheckBoxes || CheckKind == ckCheckMarks);
}

void TRxCheckListBox::SetCheckKind(TCheckKind value)
{
    if (value == CheckKind)
        return;
    CheckKind = value;
    UpdateCheckStates();
    viewport()->update();
}

int TRxCheckListBox::GetCheckedIndex() const
{
    if (CheckKind != ckRadioButtons)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (GetChecked(i))
            return i;
    return -1;
}

void TRxCheckListBox::SetCheckedIndex(int index)
{
    if (CheckKind == ckRadioButtons && count() > 0)
        SetState(std::max(index, 0), cbChecked);
}

bool TRxCheckListBox::GetChecked(int index) const
{
    const TCheckListBoxItem* record = CheckObject(index);
    return record && record->State == cbChecked;
}

void TRxCheckListBox::SetChecked(int index, bool checked) { SetState(index, checked ? cbChecked : cbUnchecked); }

TCheckBoxState TRxCheckListBox::GetState(int index) const
{
    const TCheckListBoxItem* record = CheckObject(index);
    const TCheckBoxState state = record ? record->State : cbUnchecked;
    if (CheckKind == ckRadioButtons && state != cbChecked)
        return cbUnchecked;
    return state;
}

void TRxCheckListBox::SetState(int index, TCheckBoxState state)
{
    if (state == GetState(index) && !InUpdate)
        return;
    if (CheckKind == ckRadioButtons && state == cbUnchecked && GetChecked(index))
        return;
    CreateCheckObject(index).State = state;
    if (CheckKind == ckRadioButtons && state == cbChecked)
        for (int i = count() - 1; i >= 0; --i)
            if (i != index && GetChecked(i)) {
                CheckObject(i)->State = cbUnchecked;
                RepaintItem(i);
            }
    RepaintItem(index);
    if (!(ComponentState & csReading))
        ChangeItemState(index);
}

void TRxCheckListBox::InternalSaveStates(TObject* iniFile, const std::string& section)
{
    IniEraseSection(iniFile, section);
    IniWriteInteger(iniFile, section, "Count", count());
    for (int i = 0; i < count(); ++i)
        IniWriteInteger(iniFile, section, Format("Item%d", {i}), GetState(i));
}

void TRxCheckListBox::InternalRestoreStates(TObject* iniFile, const std::string& section)
{
    // A damaged count must not run far past the items.
    const int stored = IniReadInteger(iniFile, section, "Count", 0);
    const int n = std::min(std::max(stored, 0), count());
    for (int i = 0; i < n; ++i) {
        int state = 0;
        const std::string text = Trim(IniReadString(iniFile, section, Format("Item%d", {i}), ""));
        if (!TryStrToInt(text, state) || state < cbUnchecked || state > cbGrayed)
            continue;
        SetState(i, static_cast<TCheckBoxState>(state));
        if (CheckKind == ckRadioButtons && state == cbChecked)
            break;
    }
}

void TRxCheckListBox::SaveStates(TIniFile& iniFile) { InternalSaveStates(&iniFile, GetDefaultSection(this)); }

void TRxCheckListBox::RestoreStates(TIniFile& iniFile) { InternalRestoreStates(&iniFile, GetDefaultSection(this)); }

void TRxCheckListBox::SaveStatesReg(TRegIniFile& iniFile) { InternalSaveStates(&iniFile, GetDefaultSection(this)); }

void TRxCheckListBox::RestoreStatesReg(TRegIniFile& iniFile)
{
    InternalRestoreStates(&iniFile, GetDefaultSection(this));
}

TFormPlacement* TRxCheckListBox::GetIniStorage() const { return IniLink->GetStorage(); }

void TRxCheckListBox::SetIniStorage(TFormPlacement* value) { IniLink->SetStorage(value); }

bool TRxCheckListBox::GetItemEnabled(int index) const
{
    const TCheckListBoxItem* record = CheckObject(index);
    return !record || record->Enabled;
}

void TRxCheckListBox::SetItemEnabled(int index, bool enabled)
{
    if (enabled == GetItemEnabled(index))
        return;
    CreateCheckObject(index).Enabled = enabled;
    RepaintItem(index);
}

void TRxCheckListBox::RepaintItem(int index)
{
    viewport()->update(visualItemRect(item(index)));
}

void TRxCheckListBox::ApplyState(TCheckBoxState state, bool enabledOnly)
{
    if (CheckKind == ckRadioButtons)
        return;
    for (int i = 0; i < count(); ++i)
        if (!enabledOnly || GetItemEnabled(i))
            SetState(i, state);
}

void TRxCheckListBox::UpdateCheckStates()
{
    if (CheckKind != ckRadioButtons || count() == 0)
        return;
    InUpdate = true;
    try {
        SetState(std::max(GetCheckedIndex(), 0), cbChecked);
    } catch (...) {
        InUpdate = false;
        throw;
    }
    InUpdate = false;
}

void TRxCheckListBox::ToggleClickCheck(int index)
{
    if (index < 0 || index >= count() || !GetItemEnabled(index))
        return;
    TCheckBoxState state = GetState(index);
    switch (state) {
    case cbUnchecked: state = GetAllowGrayed() ? cbGrayed : cbChecked; break;
    case cbChecked: state = cbUnchecked; break;
    case cbGrayed: state = cbChecked; break;
    }
    SetState(index, state);
    ClickCheck();
}

void TRxCheckListBox::ClickCheck()
{
    if (OnClickCheck)
        OnClickCheck(this);
}

void TRxCheckListBox::ChangeItemState(int index)
{
    if (OnStateChange)
        OnStateChange(this, index);
}

void* TRxCheckListBox::GetItemData(int index) const
{
    const TCheckListBoxItem* record = CheckObject(index);
    return record ? record->Data : nullptr;
}

void TRxCheckListBox::SetItemData(int index, void* data) { CreateCheckObject(index).Data = data; }

void TRxCheckListBox::ResetContent()
{
    for (int i = count() - 1; i >= 0; --i) {
        delete CheckObject(i);
        SetRawData(i, nullptr);
    }
    TRxCustomListBox::ResetContent();
}

void TRxCheckListBox::DeleteString(int index)
{
    delete CheckObject(index);
    SetRawData(index, nullptr);
    TRxCustomListBox::DeleteString(index);
}

int TRxCheckListBox::GetItemWidth(int index) { return TRxCustomListBox::GetItemWidth(index) + CheckSpace(); }

int TRxCheckListBox::ItemHeightOf(int index)
{
    if (GetStyle() == lbStandard || (GetStyle() == lbOwnerDrawFixed && !OnDrawItem)) {
        int height = std::max(fontMetrics().height(), CheckH);
        if (GetStyle() == lbOwnerDrawFixed)
            height = std::max(height, GetItemHeight());
        return height;
    }
    return TRxCustomListBox::ItemHeightOf(index);
}

void TRxCheckListBox::SetItems(const TStrings& items)
{
    Items().BeginUpdate();
    TRxCustomListBox::SetItems(items);
    if (const auto* source = dynamic_cast<const TRxListBoxStrings*>(&items))
        if (const auto* other = dynamic_cast<const TRxCheckListBox*>(&source->ListBoxOf())) {
            const int n = std::min(count(), other->count());
            for (int i = 0; i < n; ++i) {
                TCheckListBoxItem& record = CreateCheckObject(i);
                record.State = other->GetState(i);
                record.Enabled = other->GetItemEnabled(i);
            }
        }
    Items().EndUpdate();
}

void TRxCheckListBox::Loaded()
{
    TRxCustomListBox::Loaded();
    UpdateCheckStates();
}

void TRxCheckListBox::ReadStrings(TReader& reader)
{
    Items().BeginUpdate();
    struct TEnd {
        TRxListBoxStrings& Items;
        ~TEnd() { Items.EndUpdate(); }
    } end{Items()};
    Items().Clear();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const std::string text = reader.ReadString();
        TCheckBoxState state = cbUnchecked;
        bool enabled = true;
        auto toState = [](int value) {
            if (value < cbUnchecked || value > cbGrayed)
                throw EReadError("Invalid property value");
            return static_cast<TCheckBoxState>(value);
        };
        if (Version < 202) {
            state = reader.ReadBoolean() ? cbChecked : cbUnchecked;
            enabled = reader.ReadBoolean();
            if (Version > 0)
                state = toState(reader.ReadInteger());
        } else {
            state = toState(reader.ReadInteger());
            enabled = reader.ReadBoolean();
        }
        const int index = Items().Add(text);
        TCheckListBoxItem& record = CreateCheckObject(index);
        record.State = state;
        record.Enabled = enabled;
    }
    reader.ReadListEnd();
    UpdateCheckStates();
}

void TRxCheckListBox::WriteStrings(TWriter& writer) const
{
    writer.WriteListBegin();
    for (int i = 0; i < count(); ++i) {
        writer.WriteString(FromQString(item(i)->text()));
        writer.WriteInteger(GetState(i));
        writer.WriteBoolean(GetItemEnabled(i));
    }
    writer.WriteListEnd();
}

bool TRxCheckListBox::IsStringsStored(const TRxCheckListBox* ancestor) const
{
    if (count() == 0)
        return false;
    if (!ancestor || ancestor->count() != count())
        return true;
    for (int i = 0; i < count(); ++i)
        if (!SameText(Items().Get(i), ancestor->Items().Get(i)) || GetState(i) != ancestor->GetState(i) ||
            GetItemEnabled(i) != ancestor->GetItemEnabled(i))
            return true;
    return false;
}

TRect TRxCheckListBox::TextRectOf(const TRect& rect) const
{
    TRect r = rect;
    if (layoutDirection() == Qt::RightToLeft)
        r.Right -= CheckSpace();
    else
        r.Left += CheckSpace();
    return r;
}

void TRxCheckListBox::DrawCheck(const TRect& rect, TCheckBoxState state, bool enabled)
{
    TCanvas& canvas = Canvas();
    const int left = rect.Left + (rect.Width() - CheckW) / 2;
    const int top = rect.Top + (rect.Height() - CheckH) / 2;
    const int row = CheckKind == ckCheckBoxes ? 0 : CheckKind == ckRadioButtons ? 1 : 2;
    AssignBitmapCell(&CheckImages(), &CellBitmap, 6, 3, row * 6 + (enabled ? 0 : 3) + state);
    const TColor brush = canvas.Brush.Color;
    const TBrushStyle style = canvas.Brush.Style;
    canvas.Brush.Color = GetColor();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(rect);
    DrawBitmapTransparent(canvas, left, top, CellBitmap, CheckImages().GetTransparentColor() & ~clPaletteRelative);
    canvas.Brush.Color = brush;
    canvas.Brush.Style = style;
}

void TRxCheckListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    if (index >= 0 && index < count()) {
        const TRect check = layoutDirection() == Qt::RightToLeft
                                ? Rect(rect.Right, rect.Top, rect.Right + CheckSpace(), rect.Bottom)
                                : Rect(rect.Left - CheckSpace(), rect.Top, rect.Left, rect.Bottom);
        DrawCheck(check, GetState(index), GetItemEnabled(index));
        if (!GetItemEnabled(index))
            Canvas().Font.SetColor((state & odSelected) ? clInactiveCaptionText : clGrayText);
    }
    if (GetStyle() != lbStandard) {
        TRxCustomListBox::DrawItem(index, rect, state);
        return;
    }
    // Standard items are always drawn by default.
    TDrawItemEvent saved = std::move(OnDrawItem);
    OnDrawItem = nullptr;
    try {
        TRxCustomListBox::DrawItem(index, rect, state);
    } catch (...) {
        OnDrawItem = std::move(saved);
        throw;
    }
    OnDrawItem = std::move(saved);
}

void TRxCheckListBox::KeyPress(char& key)
{
    TRxCustomListBox::KeyPress(key);
    if (key == ' ') {
        ToggleClickCheck(currentRow());
        key = 0;
    } else if ((key == '+' || key == '-') && CheckKind != ckRadioButtons) {
        ApplyState(key == '+' ? cbChecked : cbUnchecked, true);
        ClickCheck();
    }
}

void TRxCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TRxCustomListBox::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    const int index = ItemAtPos({x, y}, true);
    if (index < 0)
        return;
    const TRect r = ItemRect(index);
    const bool inCheck = layoutDirection() == Qt::RightToLeft
                             ? (x + CheckSpace() - r.Right > 0 && x + CheckSpace() - r.Right < CheckSpace())
                             : x - r.Left < CheckSpace();
    if (inCheck)
        ToggleClickCheck(index);
}
