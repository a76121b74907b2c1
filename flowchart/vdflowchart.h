#pragma once
// VDFlowChart: the control that shows and edits the flowchart of one
// procedure inside its page's scroll area. It keeps one drawn node per node
// model, lays them out in rows and columns, paints the rows that a paint
// event exposes, and edits the chart model before its selected node:
// insert, delete, cut, copy and paste.
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "flowchart/vdflownode.h"
#include "platform/ui/control.h"

class QAction;
class QMenu;
class QScrollArea;
class TClassRegistry;
class TMosApplication;
class TMosProcedure;
class TMosProcedurePeer;
class TMosUnit;
class TSymbolTable;
class VDFlowChartPeer;
class VDProcFlowChartModel;

using VDFlowNodes = std::vector<VDFlowNode*>;
// Looked up by every link the layout follows: hashed.
using VDNodesMap = std::unordered_map<std::int32_t, VDFlowNode*>;

// The millisecond clock of the rest rules (auto-scroll and hints); tests
// replace it. Null restores the monotonic clock.
using TChartTickSource = std::function<std::uint32_t()>;
void SetChartTickSource(TChartTickSource source);
std::uint32_t ChartTickCount();

// What a hint request carries in and out.
struct THintInfo {
    TPoint CursorPos;       // in control pixels
    int ReshowTimeout = 0;  // ms until the hint is asked for again
};

// The largest side of the control: a widget's size limit. At 44 pixels a
// row that is some 380,000 rows.
constexpr int MaxChartSide = (1 << 24) - 1;

class VDFlowChart : public TCustomControl {
public:
    VDFlowChart(QWidget* owner, VDProcFlowChartModel* model);
    ~VDFlowChart() override;

    // Chart access.
    VDProcFlowChartModel* GetModel() const { return Model; }
    TMosProcedure* getProcedure() const;
    TMosUnit* getUnit() const;
    TMosApplication* getApp() const;
    TMosProcedurePeer* getProcPeer() const;
    VDFlowChartPeer* getPeer() const;
    TSymbolTable* getLocals() const;
    TSymbolTable* getGlobals() const;
    std::uint32_t getProperties() const;
    void setProperties(std::uint32_t properties);
    VDFlowNode* getFirstNode() const;
    VDFlowNode* GetElementByID(std::int32_t id) const;
    // The placed nodes in layout order: the node at OrderIndex i is at i
    // (null for a node deleted since the last layout).
    const VDFlowNodes& GetLaidOut() const { return Ordered; }

    // The main window's state.
    TMosProcedure* getCurrentProc() const;
    TMosUnit* getCurrentUnit() const;
    VDFlowChart* getCurrentChart() const;
    TSymbolTable* getCurrentLocals() const;
    TSymbolTable* getCurrentGlobals() const;
    TClassRegistry* getClassRegistry() const;
    void updateAllInsertionEnabled();
    void Close();

    // The drawn nodes register themselves.
    void addNode(VDFlowNode* node);
    void removeNode(VDFlowNode* node);
    // The chart model's calls while this control shows its chart.
    VDFlowNode* CreateNode(VDFlowNodeModel* model);
    void DeleteNode(VDFlowNodeModel* model);
    void DeleteAllNodes();
    // The chart model is going: the control shows nothing from then on.
    void ModelDestroyed();
    const VDFlowNodes& GetFlowNodes() const { return FlowNodes; }

    // Selection.
    VDFlowNode* getSelected() const { return Selected; }
    void setSelected(VDFlowNode* node);
    // Scrolls the chart's box so that the node's box is seen (the element
    // the debugger stands at), now and once a new page is laid out.
    void ScrollIntoView(VDFlowNode* node);
    void setSelectedInterval(std::int32_t first, std::int32_t last);
    void clearSelectedInterval();
    std::int32_t getStartSelectedInterval() const;
    std::int32_t getEndSelectedInterval() const;

    // Editing before or on the selected node; an insert lays out again what
    // it moved and repaints what is visible.
    VDFlowNodeModel* InsertMethodCall(const std::string& title, const std::string& description,
                                      const std::string& byteCode, std::uint8_t kind, std::int32_t auxId);
    VDFlowNodeModel* InsertRepeat(const std::string& description, const std::string& byteCode, std::uint8_t kind,
                                  std::int32_t auxId);
    VDFlowNodeModel* InsertIfElse(const std::string& description, const std::string& byteCode);
    VDFlowNodeModel* InsertNativeCode(const std::string& text, std::int32_t pageId);
    VDFlowNodeModel* CreateBeginAndEnd(const std::string& name);
    void DeleteElement();
    void Cut();
    void Copy();
    void Paste();
    VDFlowNode* GetChartEndNode() const;

    // Drawing.
    void Update();
    void DoLayout();
    void Draw();
    // Every placed node: the whole chart, for print.
    void Draw(TCanvas& canvas);
    // What a repaint of that rectangle needs: the nodes of its rows and the
    // blocks whose lines cross them.
    void DrawArea(TCanvas& canvas, const TRect& area);
    void PaintNodes();
    void UpdateSelected();
    void Invalidate();
    // After an edit that changed texts only: the layout stands.
    void ShowEdited();
    void Resize();
    void GetResize(int& width, int& height) const;
    void ClearRectangle();
    void DrawRectangle();
    // Requests the repaint of that rectangle of the back buffer.
    void CopyRectToScreen(const TRect& r);
    // The node redrawn off screen waits for PaintNodes.
    void NoteDirty(VDFlowNode* node);

    // Input.
    void MouseClick();
    void MouseDblClick();
    void FlowChartKeyDown(std::uint16_t& key, TShiftState shift);
    VDFlowNode* GetNodeFromPoint(TPoint point) const;
    VDFlowNode* GetNodeFromClick() const;
    void ShowHintEvent(std::string& hintText, bool& canShow, THintInfo& info);

    // The debugger menu.
    void MenuPopup();
    void OnSetBreakPoint();
    void OnClearBreakPoint();
    void OnEvaluate();
    void OnDisplayWatch();
    QMenu* GetPopupMenu() const { return PopupMenu.get(); }
    QAction* GetSetBreakpointItem() const { return SetBreakpointItem; }
    QAction* GetRemoveBreakpointItem() const { return RemoveBreakpointItem; }
    QAction* GetEvaluateItem() const { return EvaluateItem; }
    QAction* GetDisplayWatchItem() const { return DisplayWatchItem; }
    VDFlowNode* GetPopupNode() const { return PopupNode; }

    // One auto-scroll step of a press (the press's timer runs it).
    void AutoScrollStep();
    bool IsMouseDown() const { return MouseIsDown; }
    bool IsDragShown() const { return DragShown; }
    TRect GetRubberRect() const { return RubberRect; }
    TRect GetDrawnRect() const { return DrawnRect; }

    static bool IsPaintAllowed;

    // Printing (chartprint.cpp). The chart is cut into bands of columns and
    // rows; bands without a node are skipped. BeginPrint measures the
    // printer's page and must run before the band operations.
    void BeginPrint();
    bool firstPrintRect();
    bool nextPrintRect();
    bool canPrint() const;
    bool canPrintBelow() const;
    bool canPrintToRight() const;
    // Draws the current band, scaled, centred across a page of that size.
    void PrintPage(TCanvas& canvas, float scale, int pageWidth, int pageHeight);
    // The same with the page number in the bottom right corner.
    void PrintPage(TCanvas& canvas, float scale, int pageWidth, int pageHeight, int pageNumber);
    // Pages first to last, counted from 0, as one printer job titled
    // "Flowchart": collated, the range comes out copies times; otherwise
    // each page copies times in a row. EPrinter when the job cannot start;
    // the screen layout stands either way.
    void Print(int firstPage, int lastPage, int copies, bool collate);

    float Zoom = 1.0f;
    bool ScreenMode = true;
    // Columns and rows of the printed band: Left/Top first, Right/Bottom past the end.
    TRect PrintBand;
    // Printer page height / width, and the page in chart units (width 652
    // upright, 978 across).
    float PageAspect = 0.0f;
    TPoint PageUnits;
    int FirstPageColumns = 0;
    int FirstPageRows = 0;
    int PageColumns = 0;
    int PageRows = 0;

protected:
    void Paint(TCanvas& canvas) override;
    void paintEvent(QPaintEvent* e) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void MouseLeave() override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void DblClickMessage(TMouseButton button, TShiftState shift, int x, int y) override;
    bool event(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    // Runs a model insertion before the selected node and shows it.
    VDFlowNodeModel* Inserted(const std::function<VDFlowNodeModel*(VDFlowNodeModel* anchor)>& insert);
    void ShowChanged(bool laidOut);
    // Edits lay out again only what they move; false when the full layout
    // must do it.
    bool RelayoutInserted(VDFlowNode* before, VDFlowNode* anchor);
    bool RelayoutDeleted(VDFlowNode* before, VDFlowNode* after, std::int32_t first, std::int32_t last,
                         TExtent removed);
    bool RelayoutBlock(VDFlowNode* start, std::int32_t gained);
    bool BodyExtentHolds(const VDFlowNode* start, TExtent changed, bool grew) const;
    TExtent StepsExtent(std::int32_t first, std::int32_t last) const;
    VDFlowNode* OutermostDecision(VDFlowNode* walker) const;
    void ShiftTail(size_t from, int rows, std::int32_t order);
    void FinishLayout(size_t from);
    void ShowNearButtons();
    void BuildRows() const;
    void ForRows(int firstRow, int lastRow, const std::function<void(VDFlowNode*)>& visit) const;
    int RowAt(int y) const;
    VDFlowNode* StepHolding(std::int32_t index, const VDFlowNode* body) const;
    VDFlowNode* NodeAt(std::int32_t index) const;
    void UpdateFrame(const TRect& r);
    void UpdateNode(VDFlowNode*& node, int col, int& row, float x, int& outCol, float& outRight, int depth);
    void UpdateBlock(VDFlowNode*& node, int col, int& row, float x, std::uint8_t endKind, std::uint8_t branchEndKind,
                     int& outCol, float& outRight, int depth);
    void UpdateSpecial(VDFlowNode*& node, int col, int& row, float x, std::uint8_t endKind, int& outCol,
                       float& outRight, int depth);
    void UpdateSingleton(VDFlowNode* node, int col, int row, float x, int& outCol, float& outRight);
    bool LayoutIsWhole() const;
    void setSelectedInterval(std::int32_t a, std::int32_t b, VDFlowNode* node);
    void SetInterval(VDFlowNode* first, VDFlowNode* last);
    std::int32_t IndexOf(const VDFlowNode* node) const;
    // The interval's nodes in FlowNodes order.
    std::vector<VDFlowNodeModel*> IntervalModels() const;
    bool TakeSelectedStep();
    void EndPress();
    void CreatePopupMenu();
    QScrollArea* ScrollArea() const;
    QWidget* ParentArea() const;
    TRect VisibleRect() const;
    void ComputeRubberRect();
    void SelectByBand();

    VDProcFlowChartModel* Model;
    VDFlowNodes FlowNodes;
    VDNodesMap NodesMap;
    std::map<VDFlowNode*, std::unique_ptr<VDFlowNode>> OwnedNodes;
    VDFlowNode* Selected = nullptr;
    VDFlowNode* IntervalStart = nullptr;
    VDFlowNode* IntervalEnd = nullptr;
    // The layout: nodes in layout order, and by row (built when asked for).
    VDFlowNodes Ordered;
    VDFlowNodes* Placing = &Ordered;
    mutable std::vector<std::int32_t> RowStarts;
    mutable VDFlowNodes ByRow;
    mutable bool RowsStale = true;
    bool Clearing = false;
    // Set while the control edits the model itself: such a change lays out
    // again only what it moved.
    bool OwnEdit = false;
    std::int32_t Created = 0;
    std::int32_t Removed = 0;
    bool LayoutWhole = false;
    float ChartRight = 0;
    float ChartBottom = 0;
    VDFlowNodes DirtyNodes;
    VDFlowNodes ShownButtons;
    std::uint32_t PaintStamp = 0;
    std::int32_t OrderCounter = 0;
    std::int32_t BlockCounter = 0;
    TPoint AnchorPoint;
    TPoint MousePoint;
    std::array<TRect, 4> Quadrants{};
    TRect RubberRect;
    TRect DrawnRect;
    TPoint ScrollStep;
    bool DragShown = false;
    bool Scrolling = false;
    bool NeedCopy = false;
    bool MouseIsDown = false;
    bool EditorOpened = false; // by the double click being handled
    std::uint32_t LastMoveTick = 0;
    VDFlowNode* HintNode = nullptr;
    bool HintNodeFound = false;
    VDFlowNode* PopupNode = nullptr;
    std::unique_ptr<QMenu> PopupMenu;
    QAction* SetBreakpointItem = nullptr;
    QAction* RemoveBreakpointItem = nullptr;
    QAction* EvaluateItem = nullptr;
    QAction* DisplayWatchItem = nullptr;
    QTimer PressTimer;
    QTimer HintTimer;
    std::uint32_t HintRetryTick = 0;
    bool BandShown = false;
    bool LayoutStop = false;

public:
    // Boxes redrawn by selection changes since the control was made.
    std::int64_t BoxesRedrawn = 0;
    // Full layouts since the control was made.
    std::int64_t FullLayouts = 0;
};

class TChartControlAccess;
// How the peers reach the chart controls; installed with the chart services.
TChartControlAccess& FlowChartControlAccess();
