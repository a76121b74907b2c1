#pragma once
// The two-column name and value grid behind the property and event grids
// and the class wizard's constants list: two single-column draw grids side
// by side with a splitter between them and one scroll bar that scrolls
// both, so that each cell carries its own editor style, alignment, pick
// list, object and read-only flag.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/rxdrawgrid.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/control.h"
#include "platform/wintable/windowtable.h"

class QHeaderView;
class QScrollBar;

// Column 0 is the names, column 1 the values.
using TCellEvent = std::function<void(TObject* sender, int col, int row)>;

// Editor styles of a cell.
enum : std::uint8_t { gcsSimple = 0, gcsEllipsis = 1, gcsPickList = 2 };

struct TGridCell {
    std::string Text;
    std::uint8_t EditStyle = gcsSimple;
    TAlignment Alignment = taLeftJustify;
    std::unique_ptr<TStringList> PickList; // made when the style becomes the pick list
    void* Obj = nullptr;                   // the owner's data for the row, not owned
    bool ReadOnly = false;                 // an edit keeps the old text and tells nobody
};

// The 2-pixel bar between the grids; dragging it resizes the value grid
// while the mouse moves.
class TGridSplitter : public TCustomControl {
public:
    explicit TGridSplitter(QWidget* owner);
    std::string ClassName() const override { return "TSplitter"; }

    QWidget* GetControl() const { return Control; }
    void SetControl(QWidget* control) { Control = control; }
    int GetMinSize() const { return MinSize; }

    TNotifyEvent OnMoved;

protected:
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    QWidget* Control = nullptr; // the right-aligned control it sizes
    int MinSize = 30;
    int DownX = 0;
    int DownWidth = 0;
    bool Dragging = false;
};

class TParameterGrid : public TCustomControl {
public:
    // Posted to itself, so that the value editor opens after the selection
    // change has finished.
    static constexpr UINT WM_OPENVALUEEDITOR = WM_USER + 8000;
    // Window creation: the grid's first show.
    static constexpr UINT WM_CREATE = 1;

    explicit TParameterGrid(QWidget* owner);
    ~TParameterGrid() override;
    std::string ClassName() const override { return "TParameterGrid"; }

    // Null, after the range message, for a column other than 0 or 1 or a
    // row outside RowCount; null and silent after Clear.
    TGridCell* GetCell(int col, int row);
    void SetCellStr(int col, int row, const std::string& text);
    std::string GetCellStr(int col, int row) const;
    void SetCellAlign(int col, int row, TAlignment alignment);
    void SetCellStyle(int col, int row, std::uint8_t style);
    void SetCellObj(int col, int row, void* object);
    void* GetCellObj(int col, int row) const;

    int GetRowCount() const { return RowCount; }
    void SetRowCount(int count); // every cell's content goes
    int GetRowHeight() const { return RowHeight; }
    void SetRowHeight(int height);
    bool GetCanEdit1() const { return CanEdit1; }
    void SetCanEdit1(bool value);
    bool GetCanEdit2() const { return CanEdit2; }
    void SetCanEdit2(bool value);
    void SetWidth(int width) { resize(width, height()); }
    void SetHeight(int height) { resize(width(), height); }
    // The names grid's current row.
    int GetRow() const;
    void SetRow(int row);
    // Frees the cells; no cell operation does anything until SetRowCount.
    void Clear();
    // The names column widens to show the longest name whole, as far as the
    // values keep a third of the width; unless the user shared the width.
    void FitNames();

    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    HWND Handle() const { return Registration.Handle(); }

    // A header over the two columns, whose line between them the user drags
    // to share the width between names and values (the bar between the
    // grids is two pixels wide, and a press beside it opened an editor).
    void ShowHeader(const std::string& nameTitle, const std::string& valueTitle);
    QHeaderView* GetHeader() const { return Header; }

    TRxDrawGrid* GetLeftGrid() const { return LeftGrid; }
    TRxDrawGrid* GetRightGrid() const { return RightGrid; }
    QScrollBar* GetScrollBar() const { return ScrollBar; }
    TGridSplitter* GetSplitter() const { return Splitter; }

    TCellEvent OnCellChanged;
    TCellEvent OnGridButtonPress;
    TCellEvent OnCellDblClick;
    TCellEvent OnCellEdit;

protected:
    void Paint(TCanvas& canvas) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildParts();
    void SetupGrid(TRxDrawGrid& grid, int col);
    void InitializeCells();
    void DestroyCells();
    void UpdateScrollBar();
    void CloseEditors();
    void OpenValueEditor();
    int ColumnOf(const TObject* grid) const { return grid == LeftGrid ? 0 : 1; }
    TRxDrawGrid* GridOf(int col) const { return col == 0 ? LeftGrid : RightGrid; }
    TGridCell* CellAt(int col, int row);
    const TGridCell* CellAt(int col, int row) const;
    bool InRange(int col, int row) const;

    // Grid events.
    void DrawCell(int col, int row, const TRect& rect);
    void SetEditText(TObject* sender, int row, const std::string& value);
    void GetPicklist(TObject* sender, int row, TStrings& pickList);
    void CancelEdit(TObject* sender);
    void SelectLeftCell(int row);
    void ScrollBarChange(int position);
    void HeaderMoved(int namesWidth);
    void FollowWithHeader();
    int ValuesWidthFor(int width) const;

    TGridSplitter* Splitter = nullptr;
    TRxDrawGrid* RightGrid = nullptr;
    TRxDrawGrid* LeftGrid = nullptr;
    QScrollBar* ScrollBar = nullptr;
    QWidget* InnerPanel = nullptr;
    QHeaderView* Header = nullptr;
    bool FollowingHeader = false;
    // The value column's part of the grids' width, which the splitter sets.
    double ValueShare = 0.5;
    int NamesWanted = 0; // what FitNames found the longest name needs
    bool NamesSharedByUser = false;
    bool CanEdit1 = true;
    bool CanEdit2 = true;
    std::int32_t RowCount = 10;
    std::int32_t RowHeight = 18;
    std::array<std::vector<TGridCell>, 2> Cells;
    bool Created = false;
    bool DiscardingEdit = false; // an editor closed by the grid itself writes nothing back
    WPARAM Filling = 0;          // counts the grid's fillings: a pending editor opens only in its own
    TWindowRegistration Registration;
};
