#pragma once
// The owner-drawn grid that paints its own cell background, selection and
// 3-D fixed cells around OnDrawCell, can turn fixed cells into push buttons,
// and lets its owner choose per cell a plain in-place editor, one with an
// ellipsis button or one with a drop-down pick list.
#include <QListWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/stringlist.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/grids.h"

enum TInplaceEditStyle { ieSimple, ieEllipsis, iePickList };

using TAcceptKeyEvent = std::function<bool(TObject* sender, char& key)>;
using TEditLimitEvent = std::function<void(TObject* sender, int& maxLength)>;
using TEditShowEvent = std::function<void(TObject* sender, int col, int row, bool& allowEdit)>;
using TFixedCellClickEvent = std::function<void(TObject* sender, int col, int row)>;
using TFixedCellCheckEvent = std::function<void(TObject* sender, int col, int row, bool& enabled)>;
using TEditAlignEvent = std::function<void(TObject* sender, int col, int row, TAlignment& alignment)>;
using TEditStyleEvent = std::function<void(TObject* sender, int col, int row, TInplaceEditStyle& style)>;
using TPicklistEvent = std::function<void(TObject* sender, int col, int row, TStrings& pickList)>;

class TFormPlacement;
class TIniLink;
class TRxInplaceEdit;
class TRxDrawGrid;

// The pick list: a borderless list on top of everything, searched by typing.
class TPopupListbox : public TControl<QListWidget> {
public:
    explicit TPopupListbox(TRxInplaceEdit& editor);
    std::string ClassName() const override { return "TPopupListbox"; }
    const std::string& SearchText() const { return Search; }
    // Milliseconds of a steady clock; tests may replace it.
    std::function<std::int64_t()> TickCount;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TRxInplaceEdit& Editor;
    std::string Search;
    std::int64_t LastSearchTick = 0;
};

class TRxInplaceEdit : public TInplaceEdit {
public:
    explicit TRxInplaceEdit(TRxDrawGrid& grid);
    std::string ClassName() const override { return "TRxInplaceEdit"; }

    TInplaceEditStyle GetEditStyle() const { return EditStyle; }
    void SetEditStyle(TInplaceEditStyle value);
    TAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TAlignment value);
    int ButtonWidth() const { return BtnWidth; }
    TRect ButtonRect() const;
    TPopupListbox* PickList() const { return PickListBox; }
    bool ListVisible() const { return ListShown; }
    void DropDown();
    void CloseUp(bool accept);
    void UpdateContents() override;

protected:
    void BoundsChanged() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool OverButton(const QPoint& p) const;
    void StopTracking();
    TRxDrawGrid& Grid;
    TAlignment Alignment = taLeftJustify;
    int BtnWidth;
    TPopupListbox* PickListBox = nullptr;
    TPopupListbox* ActiveList = nullptr;
    TInplaceEditStyle EditStyle = ieSimple;
    bool ListShown = false;
    bool Tracking = false;
    bool Pressed = false;
};

class TRxDrawGrid : public TDrawGrid {
public:
    explicit TRxDrawGrid(QWidget* owner);
    ~TRxDrawGrid() override;
    std::string ClassName() const override { return "TRxDrawGrid"; }

    bool GetFixedButtons() const { return FixedButtons; }
    void SetFixedButtons(bool value);
    // The form storage that saves and restores the column widths, under its
    // section followed by the grid's default section; only a named grid.
    TFormPlacement* GetIniStorage() const;
    void SetIniStorage(TFormPlacement* value);
    TGridCoord PressedCell() const { return Pressed; }
    bool CellPressed() const { return PressedFlag; }

    void DrawStr(const TRect& rect, const std::string& text, TAlignment align);
    void DrawMultiline(const TRect& rect, const std::string& text, TAlignment align);
    void DrawPicture(const TRect& rect, const TGraphic& graphic);
    void DrawMasked(const TRect& rect, const TBitmap& bitmap);

    bool CanEditAcceptKey(char& key) override;
    bool CanEditShow() override;
    int GetEditLimit() override;
    void SetEditText(int col, int row, const std::string& value) override;
    void EditorChangeNotify() override;
    virtual void EditChanged();
    virtual TAlignment GetEditAlignment(int col, int row);
    virtual TInplaceEditStyle GetEditStyle(int col, int row);
    virtual void GetPicklist(int col, int row, TStrings& pickList);
    virtual void EditButtonClick();

    TNotifyEvent OnColumnSized;
    TNotifyEvent OnRowSized;
    TAcceptKeyEvent OnAcceptEditKey;
    TEditLimitEvent OnGetEditLimit;
    TNotifyEvent OnEditChange;
    TEditShowEvent OnShowEditor;
    TNotifyEvent OnCancelEdit;
    TFixedCellClickEvent OnFixedCellClick;
    TFixedCellCheckEvent OnCheckButton;
    TNotifyEvent OnChangeFocus;
    TEditAlignEvent OnGetEditAlign;
    TNotifyEvent OnEditButtonClick;
    TPicklistEvent OnGetPicklist;
    TEditStyleEvent OnGetEditStyle;

protected:
    virtual void DoDrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    virtual void DoFixedCellClick(int col, int row);
    virtual void CheckFixedCellButton(int col, int row, bool& enabled);
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void Paint() override;
    TInplaceEdit* CreateEditor() override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClickMessage(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void DoExit() override;

private:
    bool IsFixedCell(TGridCoord cell) const;
    bool OverPressedCell(int x, int y) const;
    void StopTracking();

    bool NoUpdate = false;
    bool FixedButtons = false;
    TGridCoord Pressed{-1, -1};
    bool PressedFlag = false;
    bool Tracking = false;
    bool SavedDefaultDrawing = true;
    std::unique_ptr<TIniLink> IniLink;
};
