#pragma once
// The list-box family: a list box with its own strings object, owner
// drawing, horizontal auto-scrolling and grayed selection; the check list
// box with a three-valued check (box, radio button or mark) and an enabled
// flag per item; and the plain text list box.
#include <QListWidget>
#include <QStyledItemDelegate>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TCheckKind { ckCheckBoxes, ckRadioButtons, ckCheckMarks };
enum TOwnerDrawStateFlag : unsigned { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16 };
using TOwnerDrawState = unsigned;

class TFormPlacement;
class TIniFile;
class TIniLink;
class TRegIniFile;
class TRxCustomListBox;

using TDrawItemEvent =
    std::function<void(TObject* sender, int index, const TRect& rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TObject* sender, int index, int& height)>;
using TGetItemWidthEvent = std::function<void(TObject* sender, int index, int& width)>;

// The items of a list box: every operation goes to the list itself.
class TRxListBoxStrings : public TStrings {
public:
    explicit TRxListBoxStrings(TRxCustomListBox& listBox) : ListBox(listBox) {}
    const TRxCustomListBox& ListBoxOf() const { return ListBox; }
    int GetCount() const override;
    std::string Get(int index) const override; // "List index out of bounds (%d)"
    void Put(int index, const std::string& s) override;
    void* GetObject(int index) const override;
    void PutObject(int index, void* object) override;
    int Add(const std::string& s) override; // EOutOfResources "Unable to insert a line"
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void BeginUpdate() override;
    void EndUpdate() override;
    // Whole items move, with everything the list keeps for them.
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);

private:
    TRxCustomListBox& ListBox;
    int UpdateCount = 0;
};

class TRxCustomListBox : public TControl<QListWidget> {
public:
    explicit TRxCustomListBox(QWidget* owner);
    ~TRxCustomListBox() override;
    std::string ClassName() const override { return "TRxCustomListBox"; }

    TRxListBoxStrings& Items() { return *ItemList; }
    const TRxListBoxStrings& Items() const { return *ItemList; }
    virtual void SetItems(const TStrings& items);

    TBorderStyle GetBorderStyle() const { return BorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    int GetColumns() const { return Columns; }
    void SetColumns(int value);
    int GetItemHeight() const { return ItemHeight; }
    void SetItemHeight(int value);
    TListBoxStyle GetStyle() const { return Style; }
    void SetStyle(TListBoxStyle value);
    bool GetIntegralHeight() const { return IntegralHeight; }
    void SetIntegralHeight(bool value) { IntegralHeight = value; }
    bool GetMultiSelect() const { return MultiSelect; }
    void SetMultiSelect(bool value);
    bool GetExtendedSelect() const { return ExtendedSelect; }
    void SetExtendedSelect(bool value);
    bool GetSorted() const { return Sorted; }
    void SetSorted(bool value);
    int GetTabWidth() const { return TabWidth; }
    void SetTabWidth(int value);
    bool GetAutoScroll() const { return AutoScrollFlag && Columns == 0; }
    void SetAutoScroll(bool value);
    bool GetGraySelection() const { return GraySelection; }
    void SetGraySelection(bool value);
    TColor GetColor() const { return Color; }
    void SetColor(TColor value);
    int GetItemIndex() const { return currentRow(); }
    void SetItemIndex(int index);
    int GetTopIndex() const;
    void SetTopIndex(int index);
    int GetSelCount() const;
    bool GetSelected(int index) const;
    void SetSelected(int index, bool value);
    void Clear() { ItemList->Clear(); }
    int ItemAtPos(TPoint pos, bool existing) const;
    TRect ItemRect(int index) const;

    void SetOnDrawItem(TDrawItemEvent handler);
    void SetOnGetItemWidth(TGetItemWidthEvent handler);
    TMeasureItemEvent OnMeasureItem;

    // Window-level item operations (dispatched, so the check list box keeps
    // its per-item records in them).
    virtual void* GetItemData(int index) const;
    virtual void SetItemData(int index, void* data);
    virtual void ResetContent();
    virtual void DeleteString(int index);
    // At its sorted place when Sorted, else at the end; returns the index.
    virtual int AddString(const std::string& s);
    // At the index (-1: the end); EOutOfResources "Unable to insert a line"
    // beyond the count.
    virtual void InsertString(int index, const std::string& s);
    virtual int GetItemWidth(int index);
    virtual int ItemHeightOf(int index);

    // The delegate's drawing of one item.
    void DrawItemMessage(QPainter& painter, int index, TRect rect, bool selected, bool focused);

protected:
    friend class TRxListBoxStrings;
    virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);
    // The part of the item rectangle the base fills and highlights.
    virtual TRect TextRectOf(const TRect& rect) const { return rect; }
    void* RawData(int index) const;
    void SetRawData(int index, void* data);
    void CheckIndex(int index) const;
    TCanvas& Canvas() { return ItemCanvas; }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void FontChanged() override;
    void resizeEvent(QResizeEvent* e) override;

    TDrawItemEvent OnDrawItem;
    TGetItemWidthEvent OnGetItemWidth;

private:
    void UpdateSelectionMode();
    void UpdateColumns();
    void RefreshExtent();
    void InsertItemAt(int index, const std::string& s);

    std::unique_ptr<TRxListBoxStrings> ItemList;
    TBorderStyle BorderStyle = bsSingle;
    int Columns = 0;
    int ItemHeight = 16;
    TListBoxStyle Style = lbStandard;
    bool IntegralHeight = false;
    bool MultiSelect = false;
    bool Sorted = false;
    bool ExtendedSelect = true;
    int TabWidth = 0;
    bool GraySelection = false;
    TColor Color = clWindow;
    TCanvas ItemCanvas;

protected:
    bool AutoScrollFlag = false;
};

struct TCheckListBoxItem {
    void* Data = nullptr;
    TCheckBoxState State = cbUnchecked;
    bool Enabled = true;
};

class TRxCheckListBox : public TRxCustomListBox {
public:
    explicit TRxCheckListBox(QWidget* owner);
    ~TRxCheckListBox() override;
    std::string ClassName() const override { return "TRxCheckListBox"; }

    bool GetAllowGrayed() const;
    void SetAllowGrayed(bool value) { AllowGrayed = value; }
    TCheckKind GetCheckKind() const { return CheckKind; }
    void SetCheckKind(TCheckKind value);
    int GetCheckedIndex() const;
    void SetCheckedIndex(int index);
    bool GetChecked(int index) const;
    void SetChecked(int index, bool checked);
    TCheckBoxState GetState(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool GetItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);
    // Every item's state (only the enabled items when asked); not for radio
    // buttons.
    void ApplyState(TCheckBoxState state, bool enabledOnly);
    void UpdateCheckStates();
    void ToggleClickCheck(int index);
    int CheckWidth() const { return CheckW; }
    int CheckHeight() const { return CheckH; }
    int CheckSpace() const { return CheckW + 2; }

    void* GetItemData(int index) const override;
    void SetItemData(int index, void* data) override;
    void ResetContent() override;
    void DeleteString(int index) override;
    int GetItemWidth(int index) override;
    int ItemHeightOf(int index) override;
    void SetItems(const TStrings& items) override;
    void Loaded() override;

    // The item states as "Count" and "Item%d" (0 unchecked, 1 checked, 2
    // grayed) in a section erased first; the control's default section, or
    // under the IniStorage's section followed by it (only a named control).
    // Restoring reads at most as many states as there are items, keeps an
    // item's state when its text is none of the three, and for radio
    // buttons stops at the first checked item.
    void SaveStates(TIniFile& iniFile);
    void RestoreStates(TIniFile& iniFile);
    void SaveStatesReg(TRegIniFile& iniFile);
    void RestoreStatesReg(TRegIniFile& iniFile);
    void InternalSaveStates(TObject* iniFile, const std::string& section);
    void InternalRestoreStates(TObject* iniFile, const std::string& section);
    TFormPlacement* GetIniStorage() const;
    void SetIniStorage(TFormPlacement* value);

    // The form data: "InternalVersion" and "Strings".
    void ReadInternalVersion(TReader& reader) { Version = reader.ReadInteger(); }
    void WriteInternalVersion(TWriter& writer) const { writer.WriteInteger(202); }
    void ReadStrings(TReader& reader);
    void WriteStrings(TWriter& writer) const;
    // Whether "Strings" is written, given the form's ancestor (or none).
    bool IsStringsStored(const TRxCheckListBox* ancestor) const;

    TNotifyEvent OnClickCheck;
    std::function<void(TObject* sender, int index)> OnStateChange;

protected:
    virtual void ClickCheck();
    virtual void ChangeItemState(int index);
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
    TRect TextRectOf(const TRect& rect) const override;
    void DrawCheck(const TRect& rect, TCheckBoxState state, bool enabled);
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TCheckListBoxItem* CheckObject(int index) const; // null without a record
    TCheckListBoxItem& CreateCheckObject(int index);
    void RepaintItem(int index);

    bool AllowGrayed = false;
    TCheckKind CheckKind = ckCheckBoxes;
    TBitmap CellBitmap;
    int CheckW = 16;
    int CheckH = 13;
    int Version = 0;
    bool InUpdate = false;
    std::unique_ptr<TIniLink> IniLink;
};

// A plain list box whose horizontal range follows its widest item.
class TTextListBox : public TRxCustomListBox {
public:
    explicit TTextListBox(QWidget* owner) : TRxCustomListBox(owner) { AutoScrollFlag = true; }
    std::string ClassName() const override { return "TTextListBox"; }
};
