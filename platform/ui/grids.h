#pragma once
// The class library's grid over a Qt scroll area: fixed and scrolling rows
// and columns, cells drawn by DrawCell on a TCanvas, a current cell and a
// selection, column sizing, and an in-place editor over the current cell.
// Scrolling is by whole cells, as the class library's grid scrolls.
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TDrawCellEvent =
    std::function<void(TObject* sender, int col, int row, const TRect& rect, TGridDrawState state)>;
using TSelectCellEvent = std::function<void(TObject* sender, int col, int row, bool& canSelect)>;
using TGetEditEvent = std::function<void(TObject* sender, int col, int row, std::string& value)>;
using TSetEditEvent = std::function<void(TObject* sender, int col, int row, const std::string& value)>;

class TCustomGrid;

class TInplaceEdit : public TControl<QLineEdit> {
public:
    explicit TInplaceEdit(TCustomGrid& grid);
    TCustomGrid& Grid() const { return GridRef; }
    // Loads the grid's current cell (its edit text and limit).
    virtual void UpdateContents();
    // Places the editor over the rectangle (in the grid's client coordinates).
    void Move(const TRect& rect);
    // The text changed by the user: the editor's own change handling.
    virtual void Change();
    // The grid's double-click: the editor covers the cell a user double-clicks.
    void DblClick() override;

    TNotifyEvent OnChange;

protected:
    virtual void BoundsChanged() {}
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;

private:
    friend class TCustomGrid;
    void TextEdited();
    TCustomGrid& GridRef;
    bool Loading = false;
};

class TCustomGrid : public TControl<QAbstractScrollArea> {
public:
    explicit TCustomGrid(QWidget* owner);
    ~TCustomGrid() override;

    int GetColCount() const { return static_cast<int>(ColWidthList.size()); }
    void SetColCount(int count);
    int GetRowCount() const { return static_cast<int>(RowHeightList.size()); }
    void SetRowCount(int count);
    int GetFixedCols() const { return FixedColCount; }
    void SetFixedCols(int count);
    int GetFixedRows() const { return FixedRowCount; }
    void SetFixedRows(int count);
    int GetDefaultColWidth() const { return DefColWidth; }
    void SetDefaultColWidth(int width);
    int GetDefaultRowHeight() const { return DefRowHeight; }
    void SetDefaultRowHeight(int height);
    int GetColWidths(int col) const;
    void SetColWidths(int col, int width);
    int GetRowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int GetGridLineWidth() const { return LineWidth; }
    void SetGridLineWidth(int width);
    TGridOptions GetOptions() const { return GridOptions; }
    void SetOptions(TGridOptions options);
    int GetCol() const { return Current.X; }
    void SetCol(int col) { FocusCell(col, Current.Y); }
    int GetRow() const { return Current.Y; }
    void SetRow(int row) { FocusCell(Current.X, row); }
    TGridRect GetSelection() const { return Sel; }
    int GetTopRow() const { return TopLeft.Y; }
    void SetTopRow(int row);
    int GetLeftCol() const { return TopLeft.X; }
    void SetLeftCol(int col);
    int GetVisibleColCount() const;
    int GetVisibleRowCount() const;
    // The last top row: the one that shows the last row whole (or the
    // first scrolling row when even that one does not fit).
    int MaxTopRow() const;
    TColor GetColor() const { return Color; }
    void SetColor(TColor color);
    TColor GetFixedColor() const { return FixedColor; }
    void SetFixedColor(TColor color);
    bool GetDefaultDrawing() const { return DefaultDrawing; }
    void SetDefaultDrawing(bool value) { DefaultDrawing = value; }
    bool GetCtl3D() const { return Ctl3D; }
    void SetCtl3D(bool value);
    // Which scroll bars may show (as needed); ssNone hides both.
    TScrollStyle GetScrollBars() const { return ScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool GetEditorMode() const { return EditorMode; }
    void SetEditorMode(bool value);
    TInplaceEdit* InplaceEditor() const { return Editor; }
    TGridState GetGridState() const { return State; }

    // Cell geometry in client coordinates; an empty rectangle for a cell
    // that is not shown.
    TRect CellRect(int col, int row) const;
    TGridCoord MouseCoord(int x, int y) const; // -1 parts outside cells
    TCanvas& Canvas() { return GridCanvas; }

    void InvalidateCell(int col, int row);
    void InvalidateCol(int col);
    void InvalidateRow(int row);
    void InvalidateGrid();
    void ShowEditor();
    void HideEditor();

    // The editor tells its grid of a keystroke it does not handle, of a
    // change of its text and of a new text to keep.
    virtual void EditorKeyDown(std::uint16_t& key, TShiftState shift);
    virtual void EditorKeyPress(char& key);
    virtual void EditorChangeNotify();

    // Overridable steps of the grid.
    virtual std::string GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const std::string& value);
    virtual int GetEditLimit() { return 0; }
    virtual bool CanEditAcceptKey(char& key);
    virtual bool CanEditModify() { return true; }
    virtual bool CanEditShow();

    TNotifyEvent OnTopLeftChanged;

protected:
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) = 0;
    virtual bool SelectCell(int col, int row);
    virtual TInplaceEdit* CreateEditor();
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    // Paints every visible cell through DrawCell, then the lines.
    virtual void Paint();
    virtual void HideEdit();
    void UpdateText();
    void UpdateEdit();
    void MoveCurrent(int col, int row);
    bool IsActiveControl() const;
    // The column border the point lies on while sizing is allowed, else -1.
    int SizingColumnAt(int x, int y) const;

    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    bool EditorMode = false;
    bool DefaultDrawing = true;
    TGridState State = gsNormal;

private:
    void FocusCell(int col, int row);
    void ClampTopLeft();
    void UpdateScrollBars();
    void MoveEditorToCurrent();
    int MaxLeftCol() const;
    int ColumnX(int col) const; // left edge, or -1 when scrolled away
    int RowY(int row) const;
    void DrawLines(QPainter& painter);

    std::vector<int> ColWidthList;
    std::vector<int> RowHeightList;
    int FixedColCount = 1;
    int FixedRowCount = 1;
    int DefColWidth = 64;
    int DefRowHeight = 24;
    int LineWidth = 1;
    TGridOptions GridOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TGridCoord Current{1, 1};
    TGridCoord Anchor{1, 1};
    TGridRect Sel{1, 1, 1, 1};
    TGridCoord TopLeft{1, 1};
    TColor Color = clWindow;
    TColor FixedColor = clBtnFace;
    bool Ctl3D = true;
    TScrollStyle ScrollBars = ssBoth;
    int SizingIndex = -1;
    int SizingOrigin = 0;
    TInplaceEdit* Editor = nullptr;
    TCanvas GridCanvas;
    bool SyncingScrollBars = false;
    bool FocusFromEditor = false;
};

class TDrawGrid : public TCustomGrid {
public:
    explicit TDrawGrid(QWidget* owner) : TCustomGrid(owner) {}
    std::string ClassName() const override { return "TDrawGrid"; }

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;

    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
};
