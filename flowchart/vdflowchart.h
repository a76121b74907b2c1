#pragma once
// VDFlowChart: the control that shows and edits the flowchart of one
// procedure inside its page's scroll area. It keeps one drawn node per node
// model, lays them out in rows and columns, draws the chart into a back
// buffer that paint events copy, and edits the chart model before its
// selected node: insert, delete, cut, copy and paste.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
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
using VDNodesMap = std::map<std::int32_t, VDFlowNode*>;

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

// The largest back buffer the control makes; a larger chart is cut off at
// its right or bottom edge.
constexpr int MaxChartSide = 1 << 20;
constexpr std::int64_t MaxChartPixels = std::int64_t(1) << 26;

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
    TCanvas& GetFlowChartCanvas();
    const QImage& GetBackBuffer() const { return BackBuffer; }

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
    void setSelectedInterval(std::int32_t first, std::int32_t last);
    void clearSelectedInterval();
    std::int32_t getStartSelectedInterval() const;
    std::int32_t getEndSelectedInterval() const;

    // Editing before or on the selected node; an insert lays the chart out
    // again and redraws it.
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
    void Draw(TCanvas& canvas);
    void PaintNodes();
    void UpdateSelected();
    void Invalidate();
    void Resize();
    void GetResize(int& width, int& height) const;
    void ResizeBackBuffer();
    void ClearRectangle();
    void DrawRectangle();
    // Requests the repaint of that rectangle of the back buffer.
    void CopyRectToScreen(const TRect& r);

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

    float Zoom = 1.0f;
    bool ScreenMode = true;
    // Columns and rows of the printed band: Left/Top first, Right/Bottom past the end.
    TRect PrintBand;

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

private:
    VDFlowNodeModel* LaidOut(VDFlowNodeModel* inserted);
    void UpdateNode(VDFlowNode*& node, int col, int& row, float x, int& outCol, float& outRight, int depth);
    void UpdateBlock(VDFlowNode*& node, int col, int& row, float x, std::uint8_t endKind, std::uint8_t branchEndKind,
                     int& outCol, float& outRight, int depth);
    void UpdateSpecial(VDFlowNode*& node, int col, int& row, float x, std::uint8_t endKind, int& outCol,
                       float& outRight, int depth);
    void UpdateSingleton(VDFlowNode* node, int col, int row, float x, int& outCol, float& outRight);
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
    QImage BackBuffer;
    std::unique_ptr<TCanvas> BufferCanvas;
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
};

class TChartControlAccess;
// How the peers reach the chart controls; installed with the chart services.
TChartControlAccess& FlowChartControlAccess();
