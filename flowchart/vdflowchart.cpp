#include "flowchart/vdflowchart.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "flowchart/assignfrm.h"
#include "flowchart/charthooks.h"
#include "flowchart/flowchartmodel.h"
#include "foundation/flagguard.h"
#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

const char* const SGeneralException = "General Exception! Contact Vardane if this occurs please.";
const char* const SDeleteBlock = "Delete this Block of elements?";

constexpr int MaxLayoutDepth = 2000;
constexpr std::uint32_t RestBeforeScroll = 100;
constexpr std::uint32_t RestBeforeHint = 500;
constexpr int ScrollPixels = 20;
// Room kept around an element scrolled into view.
constexpr int ScrollMargin = 20;
constexpr int PressTimerInterval = 25;

TChartTickSource& TickSource()
{
    static TChartTickSource source;
    return source;
}

bool AtOrAfter(std::int32_t index, const VDFlowNode* node)
{
    return node && node->OrderIndex >= 0 && index >= node->OrderIndex;
}

bool AtOrBefore(std::int32_t index, const VDFlowNode* node)
{
    return node && node->OrderIndex >= 0 && index <= node->OrderIndex;
}

// Restores the class-wide paint flag however the change ends.
class TPaintSuspension {
public:
    TPaintSuspension() { VDFlowChart::IsPaintAllowed = false; }
    ~TPaintSuspension() { VDFlowChart::IsPaintAllowed = true; }
    TPaintSuspension(const TPaintSuspension&) = delete;
    TPaintSuspension& operator=(const TPaintSuspension&) = delete;
};

class TControlAccess : public TChartControlAccess {
public:
    VDFlowNode* GetElementByID(VDFlowChart* chart, std::int32_t id) override
    {
        return chart ? chart->GetElementByID(id) : nullptr;
    }
    void RedrawNode(VDFlowNode* node) override
    {
        if (node)
            node->Redraw(VDFlowChart::IsPaintAllowed);
    }
    void ShowNode(VDFlowNode* node) override
    {
        if (node)
            node->GetChart()->ScrollIntoView(node);
    }
};

} // namespace

void SetChartTickSource(TChartTickSource source) { TickSource() = std::move(source); }

std::uint32_t ChartTickCount()
{
    if (TickSource())
        return TickSource()();
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TChartControlAccess& FlowChartControlAccess()
{
    static TControlAccess access;
    return access;
}

bool VDFlowChart::IsPaintAllowed = true;

// ------------------------------------------------------------ life

VDFlowChart::VDFlowChart(QWidget* owner, VDProcFlowChartModel* model) : TCustomControl(owner), Model(model)
{
    IsPaintAllowed = false;
    TPaintSuspension suspension;
    if (Model) {
        Model->SetFlowChart(this);
        if (!Model->GetNodes().empty()) {
            for (VDFlowNodeModel* node : TFlowNodeList(Model->GetNodes()))
                CreateNode(node);
        } else {
            // A procedure without a chart loads as an empty one and is shown
            // with the same Start and End again: drawing them changes nothing.
            TMosProcedure* procedure = Model->GetProcedure();
            TMosUnit* unit = procedure ? procedure->GetUnit() : nullptr;
            TMosApplication* project = unit ? unit->GetProject() : nullptr;
            const bool chartWas = Model->IsModified();
            const bool procedureWas = procedure && procedure->IsModified();
            const bool unitWas = unit && unit->IsModified();
            const bool projectWas = project && project->HasModifiedFlag();
            Model->CreateStartAndEnd(std::string());
            // Only what was clean is put back: setting a flag again would
            // count as a new change of the project.
            if (!chartWas)
                Model->SetModified(false);
            if (procedure && !procedureWas)
                procedure->SetModified(false);
            if (unit && !unitWas)
                unit->SetModified(false);
            if (project)
                project->RestoreModifiedFlag(projectWas);
        }
    }
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    OnDblClick = [this](TObject*) { Guarded([this] { MouseDblClick(); }); };
    CreatePopupMenu();
    PressTimer.setInterval(PressTimerInterval);
    QObject::connect(&PressTimer, &QTimer::timeout, this, [this] { Guarded([this] { AutoScrollStep(); }); });
    HintTimer.setSingleShot(true);
    QObject::connect(&HintTimer, &QTimer::timeout, this, [this] {
        if (LastMoveTick != HintRetryTick)
            return;
        QHelpEvent help(QEvent::ToolTip, QPoint(MousePoint.X, MousePoint.Y), mapToGlobal(QPoint(MousePoint.X, MousePoint.Y)));
        QCoreApplication::sendEvent(this, &help);
    });
    setSelected(getFirstNode());
}

VDFlowChart::~VDFlowChart()
{
    PressTimer.stop();
    HintTimer.stop();
    DeleteAllNodes();
    if (Model)
        Model->SetFlowChart(nullptr);
}

VDFlowNode* VDFlowChart::CreateNode(VDFlowNodeModel* model)
{
    // A node the control did not add itself waits for a full layout.
    if (OwnEdit)
        ++Created;
    else
        LayoutWhole = false;
    auto node = std::make_unique<VDFlowNode>(this, model);
    VDFlowNode* made = node.get();
    OwnedNodes[made] = std::move(node);
    return made;
}

void VDFlowChart::DeleteNode(VDFlowNodeModel* model)
{
    const auto found = NodesMap.find(model->ID);
    if (found == NodesMap.end() || found->second->GetModel() != model)
        return;
    OwnedNodes.erase(found->second);
}

void VDFlowChart::DeleteAllNodes()
{
    // Each node unregisters itself as it goes; with all of them going, one
    // by one would cost the square of the chart.
    Clearing = true;
    OwnedNodes.clear();
    Clearing = false;
    FlowNodes.clear();
    NodesMap.clear();
    Ordered.clear();
    ByRow.clear();
    RowStarts.clear();
    DirtyNodes.clear();
    ShownButtons.clear();
    RowsStale = true;
    LayoutWhole = false;
    for (VDFlowNode** held : {&Selected, &IntervalStart, &IntervalEnd, &HintNode, &PopupNode})
        *held = nullptr;
}

void VDFlowChart::ModelDestroyed()
{
    DeleteAllNodes();
    Model = nullptr;
    QWidget::update();
}

void VDFlowChart::addNode(VDFlowNode* node)
{
    FlowNodes.push_back(node);
    NodesMap[node->GetID()] = node;
}

void VDFlowChart::removeNode(VDFlowNode* node)
{
    if (Clearing)
        return;
    if (OwnEdit)
        ++Removed;
    else
        LayoutWhole = false;
    const auto found = NodesMap.find(node->GetID());
    if (found != NodesMap.end() && found->second == node)
        NodesMap.erase(found);
    FlowNodes.erase(std::remove(FlowNodes.begin(), FlowNodes.end(), node), FlowNodes.end());
    // No pointer of the control outlives the node.
    for (VDFlowNode** held : {&Selected, &IntervalStart, &IntervalEnd, &HintNode, &PopupNode})
        if (*held == node)
            *held = nullptr;
    if (!IntervalStart || !IntervalEnd)
        IntervalStart = IntervalEnd = nullptr;
    for (VDFlowNode* other : FlowNodes) {
        if (other->BlockStart == node)
            other->BlockStart = nullptr;
        if (other->BlockEnd == node)
            other->BlockEnd = nullptr;
        if (other->Parent == node)
            other->Parent = nullptr;
    }
    // Its place in the layout stays empty until the next layout.
    if (node->OrderIndex >= 0 && static_cast<size_t>(node->OrderIndex) < Ordered.size() &&
        Ordered[static_cast<size_t>(node->OrderIndex)] == node)
        Ordered[static_cast<size_t>(node->OrderIndex)] = nullptr;
    RowsStale = true;
    DirtyNodes.erase(std::remove(DirtyNodes.begin(), DirtyNodes.end(), node), DirtyNodes.end());
    ShownButtons.erase(std::remove(ShownButtons.begin(), ShownButtons.end(), node), ShownButtons.end());
}

// ------------------------------------------------------------ chart access

TMosProcedure* VDFlowChart::getProcedure() const { return Model ? Model->GetProcedure() : nullptr; }

TMosUnit* VDFlowChart::getUnit() const { return Model ? Model->GetUnit() : nullptr; }

TMosApplication* VDFlowChart::getApp() const
{
    const TMosUnit* unit = getUnit();
    return unit ? unit->GetProject() : nullptr;
}

TMosProcedurePeer* VDFlowChart::getProcPeer() const { return Model ? Model->GetProcedurePeer() : nullptr; }

VDFlowChartPeer* VDFlowChart::getPeer() const
{
    const TMosProcedurePeer* peer = getProcPeer();
    return peer ? peer->GetChartPeer() : nullptr;
}

TSymbolTable* VDFlowChart::getLocals() const { return Model ? Model->GetLocals() : nullptr; }

TSymbolTable* VDFlowChart::getGlobals() const { return Model ? Model->GetGlobals() : nullptr; }

std::uint32_t VDFlowChart::getProperties() const { return Model ? Model->GetProperties() : 0; }

void VDFlowChart::setProperties(std::uint32_t properties)
{
    if (Model)
        Model->SetProperties(properties);
}

VDFlowNode* VDFlowChart::getFirstNode() const
{
    const VDFlowNodeModel* first = Model ? Model->GetFirstNode() : nullptr;
    return first ? GetElementByID(first->ID) : nullptr;
}

VDFlowNode* VDFlowChart::GetElementByID(std::int32_t id) const
{
    const auto found = NodesMap.find(id);
    return found == NodesMap.end() ? nullptr : found->second;
}

TMosProcedure* VDFlowChart::getCurrentProc() const { return GetCurrentProc(); }

TMosUnit* VDFlowChart::getCurrentUnit() const { return GetCurrentUnit(); }

VDFlowChart* VDFlowChart::getCurrentChart() const { return GetCurrentChart(); }

TSymbolTable* VDFlowChart::getCurrentLocals() const { return GetCurrentLocals(); }

TSymbolTable* VDFlowChart::getCurrentGlobals() const { return GetCurrentGlobals(); }

TClassRegistry* VDFlowChart::getClassRegistry() const { return GetClassRegistry(); }

void VDFlowChart::updateAllInsertionEnabled() { UpdateAllInsertionEnabled(); }

void VDFlowChart::Close() { CloseChart(this); }

// ------------------------------------------------------------ selection

void VDFlowChart::setSelected(VDFlowNode* node)
{
    VDFlowNode* previous = Selected;
    Selected = node;
    if (previous && previous != node && previous->OrderIndex >= 0)
        previous->Redraw(IsPaintAllowed);
    if (node && node->OrderIndex >= 0)
        node->Redraw(IsPaintAllowed);
    if (getCurrentChart() == this)
        updateAllInsertionEnabled();
}

void VDFlowChart::setSelectedInterval(std::int32_t first, std::int32_t last)
{
    if (last < first || first < 0) {
        clearSelectedInterval();
        return;
    }
    setSelectedInterval(first, last, getFirstNode());
}

void VDFlowChart::clearSelectedInterval() { IntervalStart = IntervalEnd = nullptr; }

void VDFlowChart::SetInterval(VDFlowNode* first, VDFlowNode* last)
{
    if (!first || !last || first->OrderIndex < 0 || last->OrderIndex < first->OrderIndex) {
        clearSelectedInterval();
        return;
    }
    IntervalStart = first;
    IntervalEnd = last;
}

std::int32_t VDFlowChart::getStartSelectedInterval() const { return IntervalStart ? IntervalStart->OrderIndex : -1; }

std::int32_t VDFlowChart::getEndSelectedInterval() const { return IntervalEnd ? IntervalEnd->OrderIndex : -1; }

std::int32_t VDFlowChart::IndexOf(const VDFlowNode* node) const { return node ? node->OrderIndex : -1; }

// Whole steps of one body: descend while the range lies inside one block.
void VDFlowChart::setSelectedInterval(std::int32_t a, std::int32_t b, VDFlowNode* node)
{
    const size_t bound = FlowNodes.size() + 2;
    for (size_t descent = 0; node && descent < bound; ++descent) {
        bool inside = false;
        if (node->IsBlockStart()) {
            VDFlowNode* branch = node->GetBranch();
            VDFlowNode* branchEnd = branch ? branch->BlockEnd : nullptr;
            if (branch && AtOrAfter(a, branch->GetNext()) && branchEnd && AtOrBefore(b, branchEnd->GetPrev())) {
                inside = true;
                node = branch;
            } else {
                inside = AtOrAfter(a, node->GetNext()) && node->BlockEnd && AtOrBefore(b, node->BlockEnd->GetPrev());
            }
        }
        if (!inside) {
            SetInterval(node, node->GetStepEnd());
            return;
        }
        // The steps that hold a and b, found up the layout's block links;
        // along the body when those do not lead there.
        const VDFlowNode* const body = node;
        node = StepHolding(a, body);
        if (!node) {
            node = body->GetNext();
            for (size_t i = 0; node && i < bound && AtOrAfter(a, node->GetAfterStep()); ++i)
                node = node->GetAfterStep();
        }
        if (!node)
            break;
        if (a >= node->OrderIndex && AtOrBefore(b, node->GetStepEnd()))
            continue;
        VDFlowNode* last = StepHolding(b, body);
        if (!last) {
            last = node;
            for (size_t i = 0; i < bound && AtOrAfter(b, last->GetAfterStep()); ++i)
                last = last->GetAfterStep();
        }
        SetInterval(node, last->GetStepEnd());
        return;
    }
    clearSelectedInterval();
}

VDFlowNode* VDFlowChart::NodeAt(std::int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Ordered.size())
        return nullptr;
    return Ordered[static_cast<size_t>(index)];
}

VDFlowNode* VDFlowChart::StepHolding(std::int32_t index, const VDFlowNode* body) const
{
    VDFlowNode* node = NodeAt(index);
    for (size_t i = 0; node && i <= FlowNodes.size(); ++i) {
        if (node->Parent == body)
            return node;
        node = node->Parent;
    }
    return nullptr;
}

// ------------------------------------------------------------ editing

VDFlowNodeModel* VDFlowChart::InsertMethodCall(const std::string& title, const std::string& description,
                                               const std::string& byteCode, std::uint8_t kind, std::int32_t auxId)
{
    std::string name = title;
    switch (kind) {
    case veCase:
        name = "Case ";
        break;
    case veMethodCall:
        name = "Make A Method Call";
        break;
    case veProcedureCall:
        name = "Make A Procedure Call";
        break;
    case veAssignment:
        name = "Put A Value Into " + title;
        break;
    default:
        break;
    }
    if (!Model)
        return nullptr;
    return Inserted([&](VDFlowNodeModel* anchor) {
        return Model->InsertElement(name, description, anchor, auxId, kind, byteCode);
    });
}

VDFlowNodeModel* VDFlowChart::Inserted(const std::function<VDFlowNodeModel*(VDFlowNodeModel* anchor)>& insert)
{
    VDFlowNode* const anchor = Selected;
    VDFlowNode* const before = anchor ? anchor->GetPrev() : nullptr;
    VDFlowNodeModel* inserted = nullptr;
    Created = 0;
    {
        TFlagGuard edit(OwnEdit);
        inserted = insert(anchor ? anchor->GetModel() : nullptr);
    }
    if (inserted)
        ShowChanged(RelayoutInserted(before, anchor));
    return inserted;
}

// What Invalidate shows, with the layout already brought up to date when
// laidOut.
void VDFlowChart::ShowChanged(bool laidOut)
{
    if (!laidOut) {
        Invalidate();
        return;
    }
    HintNode = nullptr;
    HintNodeFound = false;
    clearSelectedInterval();
    Draw();
}

VDFlowNodeModel* VDFlowChart::InsertRepeat(const std::string& description, const std::string& byteCode,
                                           std::uint8_t kind, std::int32_t auxId)
{
    if (!Model)
        return nullptr;
    return Inserted([&](VDFlowNodeModel* anchor) {
        return Model->InsertBlock(description, byteCode, anchor, auxId, kind);
    });
}

VDFlowNodeModel* VDFlowChart::InsertIfElse(const std::string& description, const std::string& byteCode)
{
    if (!Model)
        return nullptr;
    return Inserted([&](VDFlowNodeModel* anchor) { return Model->InsertDecision(description, byteCode, anchor); });
}

VDFlowNodeModel* VDFlowChart::InsertNativeCode(const std::string& text, std::int32_t pageId)
{
    if (!Model)
        return nullptr;
    return Inserted([&](VDFlowNodeModel* anchor) { return Model->InsertInlineCode(text, pageId, anchor); });
}

VDFlowNodeModel* VDFlowChart::CreateBeginAndEnd(const std::string& name)
{
    return Model ? Model->CreateStartAndEnd(name) : nullptr;
}

TFlowNodeList VDFlowChart::IntervalModels() const
{
    TFlowNodeList models;
    const std::int32_t first = getStartSelectedInterval();
    const std::int32_t last = getEndSelectedInterval();
    if (first < 0)
        return models;
    for (VDFlowNode* node : FlowNodes)
        if (node->OrderIndex >= first && node->OrderIndex <= last)
            models.push_back(node->GetModel());
    return models;
}

// Without an interval the selected node's step stands for it.
bool VDFlowChart::TakeSelectedStep()
{
    if (IntervalStart)
        return true;
    if (!Selected || Selected->OrderIndex < 0)
        return false;
    setSelectedInterval(Selected->OrderIndex, Selected->OrderIndex);
    return IntervalStart != nullptr;
}

void VDFlowChart::DeleteElement()
{
    if (!Model)
        return;
    VDFlowNode* const savedStart = IntervalStart;
    VDFlowNode* const savedEnd = IntervalEnd;
    auto restore = [&] {
        IntervalStart = savedStart;
        IntervalEnd = savedEnd;
    };
    if (!TakeSelectedStep()) {
        restore();
        return;
    }
    VDFlowNode* before = IntervalStart->GetPrev();
    if (!before) {
        restore();
        return;
    }
    if (IntervalStart != IntervalEnd && MessageDlg(SDeleteBlock, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes) {
        restore();
        return;
    }
    bool laidOut = false;
    {
        TPaintSuspension suspension;
        VDFlowNode* after = IntervalEnd->GetNext();
        const std::int32_t first = IntervalStart->OrderIndex;
        const std::int32_t last = IntervalEnd->OrderIndex;
        const TExtent removed = StepsExtent(first, last);
        before->SetNext(after);
        if (after)
            after->SetPrev(before);
        setSelected(after ? after : before);
        Removed = 0;
        TFlagGuard edit(OwnEdit);
        Model->DeleteNodes(IntervalModels());
        clearSelectedInterval();
        laidOut = RelayoutDeleted(before, after, first, last, removed);
    }
    ShowChanged(laidOut);
}

void VDFlowChart::Copy()
{
    if (MouseIsDown || !Model)
        return;
    VDFlowNode* const savedStart = IntervalStart;
    VDFlowNode* const savedEnd = IntervalEnd;
    if (TakeSelectedStep() && IntervalStart->GetPrev())
        Model->CopyToClipboard(IntervalModels(), IntervalStart->GetModel(), IntervalEnd->GetModel());
    IntervalStart = savedStart;
    IntervalEnd = savedEnd;
}

void VDFlowChart::Cut()
{
    if (MouseIsDown)
        return;
    Copy();
    DeleteElement();
}

void VDFlowChart::Paste()
{
    if (MouseIsDown || !Model || !Selected || !Selected->GetPrev())
        return;
    Inserted([this](VDFlowNodeModel* anchor) { return Model->PasteFromClipboard(anchor) ? anchor : nullptr; });
}

VDFlowNode* VDFlowChart::GetChartEndNode() const
{
    if (!Selected)
        throw Exception(SGeneralException);
    VDFlowNode* node = Selected;
    for (size_t i = 0; i < FlowNodes.size() && node->GetNext(); ++i)
        node = node->GetNext();
    return node;
}

// ------------------------------------------------------------ layout

void VDFlowChart::DoLayout()
{
    ++FullLayouts;
    BlockCounter = 0;
    OrderCounter = 0;
    LayoutStop = false;
    for (VDFlowNode* node : FlowNodes)
        node->ResetLayout();
    Ordered.clear();
    Placing = &Ordered;
    if (VDFlowNode* start = getFirstNode()) {
        int row = 0;
        int outCol = 0;
        float outRight = 0;
        UpdateNode(start, 0, row, 0.0f, outCol, outRight, 0);
    }
    LayoutWhole = LayoutIsWhole();
    ChartRight = 0;
    ChartBottom = 0;
    for (const VDFlowNode* node : Ordered) {
        ChartRight = std::max(ChartRight, node->RightX);
        ChartBottom = std::max(ChartBottom, node->Y + 44 * Zoom);
    }
    RowsStale = true;
    if (!ScreenMode)
        return;
    for (VDFlowNode* node : FlowNodes)
        node->PlaceBodyButton();
    ShowNearButtons();
}

// Body buttons are widgets: only those near the visible part are shown, so
// that the buttons an edit moves are mostly hidden ones, which move at no
// cost to speak of.
void VDFlowChart::ShowNearButtons()
{
    const TRect visible = VisibleRect();
    const int firstRow = RowAt(visible.Top - visible.Height());
    const int lastRow = RowAt(visible.Bottom + visible.Height());
    VDFlowNodes shown;
    ForRows(firstRow, lastRow, [&](VDFlowNode* node) {
        if (!node->GetBodyButton())
            return;
        node->GetBodyButton()->show();
        shown.push_back(node);
    });
    for (VDFlowNode* node : ShownButtons)
        if (node->GetBodyButton() && std::find(shown.begin(), shown.end(), node) == shown.end())
            node->GetBodyButton()->hide();
    ShownButtons.swap(shown);
}

void VDFlowChart::moveEvent(QMoveEvent* e)
{
    TCustomControl::moveEvent(e);
    if (ScreenMode && Model)
        ShowNearButtons();
}

// The walk reached the End node without stopping: edits may then lay out
// only what they move.
bool VDFlowChart::LayoutIsWhole() const
{
    return !LayoutStop && !Ordered.empty() && Ordered.back()->GetKind() == veEnd && !Ordered.back()->GetNext();
}

void VDFlowChart::UpdateSingleton(VDFlowNode* node, int col, int row, float x, int& outCol, float& outRight)
{
    // A node met twice means its links run in a circle.
    if (node->OrderIndex >= 0) {
        LayoutStop = true;
        return;
    }
    node->Column = static_cast<float>(col);
    node->Row = static_cast<float>(row);
    node->X = x;
    node->Y = row * 44 * Zoom;
    outCol = col + 1;
    outRight = node->RightX = x + 274 * Zoom;
    node->OrderIndex = OrderCounter++;
    Placing->push_back(node);
}

void VDFlowChart::UpdateNode(VDFlowNode*& node, int col, int& row, float x, int& outCol, float& outRight, int depth)
{
    if (LayoutStop)
        return;
    const std::uint8_t kind = node->GetKind();
    switch (kind) {
    case veStart:
        UpdateBlock(node, col, row, x, veEnd, veNoKind, outCol, outRight, depth);
        break;
    case veDecision:
        UpdateBlock(node, col, row, x, veEndDecision, veEndNoDecision, outCol, outRight, depth);
        break;
    case veRepeatForCount:
    case veRepeatWhile:
    case veRepeatUntil:
    case veFindMatch:
        UpdateBlock(node, col, row, x, BlockEndKind(kind), veNoKind, outCol, outRight, depth);
        break;
    case veCase:
    case veUnusedOpcode16:
    case veAssignment:
    case veMethodCall:
    case veProcedureCall:
    case 20:
    case veInlineCode:
        UpdateSingleton(node, col, row, x, outCol, outRight);
        break;
    default:
        break;
    }
}

void VDFlowChart::UpdateBlock(VDFlowNode*& node, int col, int& row, float x, std::uint8_t endKind,
                              std::uint8_t branchEndKind, int& outCol, float& outRight, int depth)
{
    if (depth > MaxLayoutDepth) {
        LayoutStop = true;
        return;
    }
    VDFlowNode* const start = node;
    VDFlowNode* const branch = start->GetBranch();
    int startRow = row;
    start->BlockStart = start;
    start->LayoutDepth = depth;
    UpdateSingleton(start, col, row, x, outCol, outRight);
    int nextCol = 0;
    float nextRight = 0;
    node = start->GetNext();
    ++row;
    while (node && !LayoutStop && node->GetKind() != endKind) {
        node->BlockStart = start;
        node->Parent = start;
        UpdateNode(node, col, row, x, nextCol, nextRight, depth + 1);
        outCol = std::max(outCol, nextCol);
        outRight = std::max(outRight, nextRight);
        if (!node || LayoutStop)
            break;
        node = node->GetNext();
        ++row;
    }
    if (!node || LayoutStop) {
        node = start; // the block has no end: the walk goes no further
        LayoutStop = true;
        return;
    }
    start->BodyExtent = {outCol, outRight};
    if (branch) {
        const int branchCol = outCol;
        const float branchX = outRight;
        VDFlowNode* last = branch;
        branch->Parent = start;
        UpdateSpecial(last, branchCol, startRow, branchX, branchEndKind, nextCol, nextRight, depth + 1);
        outCol = std::max(outCol, nextCol);
        outRight = std::max(outRight, nextRight);
        VDFlowNode* branchEnd = last ? last->GetNext() : nullptr;
        ++startRow;
        row = std::max(row, startRow);
        if (branchEnd && !LayoutStop) {
            branch->BlockEnd = branchEnd;
            branchEnd->BlockStart = branch;
            branchEnd->Parent = branch;
            UpdateSingleton(branchEnd, branchCol, row, branchX, nextCol, nextRight);
            outCol = std::max(outCol, nextCol);
            outRight = std::max(outRight, nextRight);
        }
    } else if (!ScreenMode) {
        start->BlockNumber = BlockCounter++;
    } else if (endKind != veEnd) {
        outRight += 10 * Zoom;
        start->RightX = outRight;
    }
    start->BlockEnd = node;
    node->BlockStart = start;
    node->Parent = start;
    UpdateSingleton(node, col, row, x, nextCol, nextRight);
    outCol = std::max(outCol, nextCol);
    outRight = std::max(outRight, nextRight);
    start->Extent = {outCol, outRight};
}

void VDFlowChart::UpdateSpecial(VDFlowNode*& node, int col, int& row, float x, std::uint8_t endKind, int& outCol,
                                float& outRight, int depth)
{
    VDFlowNode* const branch = node;
    branch->BlockStart = branch;
    branch->LayoutDepth = depth;
    UpdateSingleton(branch, col, row, x, outCol, outRight);
    int nextCol = 0;
    float nextRight = 0;
    for (VDFlowNode* after = node->GetNext(); after && !LayoutStop && after->GetKind() != endKind;
         after = node->GetNext()) {
        node = after;
        ++row;
        node->BlockStart = branch;
        node->Parent = branch;
        UpdateNode(node, col, row, x, nextCol, nextRight, depth + 1);
        outCol = std::max(outCol, nextCol);
        outRight = std::max(outRight, nextRight);
    }
}

// ------------------------------------------------------------ relayout after an edit
//
// Positions are absolute, so the nodes after a change move: their rows and
// layout indices shift by what the change added or took away. Only the
// changed steps are walked again, unless they sit in an if-else (whose two
// parts set each other's rows and columns: the outermost one is walked
// again) or change how wide their body is (the full layout).

TExtent VDFlowChart::StepsExtent(std::int32_t first, std::int32_t last) const
{
    TExtent extent;
    for (std::int32_t i = first; i >= 0 && i <= last;) {
        const VDFlowNode* step = NodeAt(i);
        if (!step)
            return {std::numeric_limits<int>::max(), std::numeric_limits<float>::max()};
        const bool block = step->IsBlockStart() && step->BlockEnd;
        const TExtent own = block ? step->Extent : TExtent{static_cast<int>(step->Column) + 1, step->RightX};
        extent = {std::max(extent.Col, own.Col), std::max(extent.Right, own.Right)};
        const std::int32_t next = (block ? step->BlockEnd->OrderIndex : i) + 1;
        if (next <= i)
            break;
        i = next;
    }
    return extent;
}

// Whether the body of `start` keeps its extent when steps of that extent
// join it (grew) or leave it.
bool VDFlowChart::BodyExtentHolds(const VDFlowNode* start, TExtent changed, bool grew) const
{
    const TExtent body = start->BodyExtent;
    if (grew)
        return changed.Col <= body.Col && changed.Right <= body.Right;
    // What left was narrower than what stays, or no wider than the start.
    const TExtent own{static_cast<int>(start->Column) + 1, start->X + 274 * Zoom};
    return (changed.Col < body.Col || changed.Col <= own.Col) && (changed.Right < body.Right || changed.Right <= own.Right);
}

VDFlowNode* VDFlowChart::OutermostDecision(VDFlowNode* walker) const
{
    VDFlowNode* decision = nullptr;
    for (size_t i = 0; walker && i <= FlowNodes.size(); ++i, walker = walker->Parent)
        if (walker->GetKind() == veDecision)
            decision = walker;
    return decision;
}

void VDFlowChart::ShiftTail(size_t from, int rows, std::int32_t order)
{
    for (size_t i = from; i < Ordered.size(); ++i) {
        VDFlowNode* node = Ordered[i];
        if (!node)
            continue;
        node->OrderIndex += order;
        if (rows == 0)
            continue;
        const int row = static_cast<int>(node->Row) + rows;
        node->Row = static_cast<float>(row);
        node->Y = row * 44 * Zoom;
    }
}

void VDFlowChart::FinishLayout(size_t from)
{
    RowsStale = true;
    if (!Ordered.empty() && Ordered.back())
        ChartBottom = Ordered.back()->Y + 44 * Zoom;
    for (size_t i = from; i < Ordered.size(); ++i)
        if (Ordered[i] && Ordered[i]->GetBodyButton())
            Ordered[i]->PlaceBodyButton();
    ShowNearButtons();
}

bool VDFlowChart::RelayoutInserted(VDFlowNode* before, VDFlowNode* anchor)
{
    if (!LayoutWhole || !ScreenMode || !before || !anchor || before->OrderIndex < 0 || !anchor->Parent ||
        NodeAt(anchor->OrderIndex) != anchor || NodeAt(before->OrderIndex) != before)
        return false;
    // The new nodes run from before's next to the anchor, none placed yet.
    size_t added = 0;
    for (VDFlowNode* node = before->GetNext(); node != anchor; node = node->GetNext())
        if (!node || node->OrderIndex >= 0 || ++added > FlowNodes.size())
            return false;
    if (added == 0)
        return false;
    VDFlowNode* const walker = anchor->Parent;
    if (VDFlowNode* decision = OutermostDecision(walker))
        return RelayoutBlock(decision, Created);
    if (before->OrderIndex + 1 != anchor->OrderIndex)
        return false;
    // A straight body: the new steps take the anchor's place.
    VDFlowNodes segment;
    Placing = &segment;
    LayoutStop = false;
    OrderCounter = anchor->OrderIndex;
    int row = static_cast<int>(anchor->Row);
    const int col = static_cast<int>(walker->Column);
    TExtent grown;
    VDFlowNode* node = before->GetNext();
    while (node && node != anchor && !LayoutStop) {
        node->BlockStart = walker;
        node->Parent = walker;
        int stepCol = 0;
        float stepRight = 0;
        UpdateNode(node, col, row, walker->X, stepCol, stepRight, walker->LayoutDepth + 1);
        grown = {std::max(grown.Col, stepCol), std::max(grown.Right, stepRight)};
        if (!node || LayoutStop)
            break;
        node = node->GetNext();
        ++row;
    }
    Placing = &Ordered;
    // Every node the edit made is placed here (an if-else's no-part too).
    const auto placed = static_cast<std::int32_t>(segment.size());
    if (LayoutStop || node != anchor || placed != Created || !BodyExtentHolds(walker, grown, true))
        return false;
    const size_t at = static_cast<size_t>(anchor->OrderIndex);
    ShiftTail(at, row - static_cast<int>(anchor->Row), placed);
    Ordered.insert(Ordered.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
    FinishLayout(at);
    return true;
}

bool VDFlowChart::RelayoutDeleted(VDFlowNode* before, VDFlowNode* after, std::int32_t first, std::int32_t last,
                                  TExtent removed)
{
    if (!LayoutWhole || !ScreenMode || !before || !after || !after->Parent || first < 1 || last < first ||
        before->OrderIndex != first - 1 || NodeAt(after->OrderIndex) != after || NodeAt(before->OrderIndex) != before)
        return false;
    for (std::int32_t i = first; i <= last; ++i)
        if (NodeAt(i))
            return false; // something of the interval stayed
    if (Removed != last - first + 1)
        return false; // or went beyond it
    VDFlowNode* const walker = after->Parent;
    if (VDFlowNode* decision = OutermostDecision(walker))
        return RelayoutBlock(decision, -Removed);
    if (after->OrderIndex != last + 1 || !BodyExtentHolds(walker, removed, false))
        return false;
    const size_t from = static_cast<size_t>(first);
    const int rows = static_cast<int>(before->Row) + 1 - static_cast<int>(after->Row);
    Ordered.erase(Ordered.begin() + first, Ordered.begin() + last + 1);
    ShiftTail(from, rows, first - last - 1);
    FinishLayout(from);
    return true;
}

// Walks the block of `start` again where it stands; what follows it moves
// by what the block gained or lost, which must be all the edit changed.
bool VDFlowChart::RelayoutBlock(VDFlowNode* start, std::int32_t gained)
{
    VDFlowNode* const end = start->BlockEnd;
    if (!end || end->OrderIndex <= start->OrderIndex || NodeAt(start->OrderIndex) != start ||
        NodeAt(end->OrderIndex) != end)
        return false;
    const auto first = static_cast<size_t>(start->OrderIndex);
    const auto last = static_cast<size_t>(end->OrderIndex);
    const int endRow = static_cast<int>(end->Row);
    const TExtent extent = start->Extent;
    VDFlowNode* const parent = start->Parent;
    const int col = static_cast<int>(start->Column);
    int row = static_cast<int>(start->Row);
    const float x = start->X;
    const int depth = start->LayoutDepth;
    for (size_t i = first; i <= last; ++i)
        if (Ordered[i])
            Ordered[i]->ResetLayout();
    start->Parent = parent;
    VDFlowNodes segment;
    Placing = &segment;
    LayoutStop = false;
    OrderCounter = static_cast<std::int32_t>(first);
    VDFlowNode* node = start;
    int outCol = 0;
    float outRight = 0;
    UpdateNode(node, col, row, x, outCol, outRight, depth);
    Placing = &Ordered;
    const auto order = static_cast<std::int32_t>(segment.size()) - static_cast<std::int32_t>(last - first + 1);
    if (LayoutStop || node != end || !(start->Extent == extent) || order != gained)
        return false;
    ShiftTail(last + 1, static_cast<int>(end->Row) - endRow, order);
    Ordered.erase(Ordered.begin() + static_cast<std::ptrdiff_t>(first),
                  Ordered.begin() + static_cast<std::ptrdiff_t>(last + 1));
    Ordered.insert(Ordered.begin() + static_cast<std::ptrdiff_t>(first), segment.begin(), segment.end());
    FinishLayout(first);
    return true;
}

// ------------------------------------------------------------ rows

void VDFlowChart::BuildRows() const
{
    if (!RowsStale)
        return;
    RowsStale = false;
    int rows = 0;
    for (const VDFlowNode* node : Ordered)
        if (node)
            rows = std::max(rows, static_cast<int>(node->Row) + 1);
    RowStarts.assign(static_cast<size_t>(rows) + 1, 0);
    for (const VDFlowNode* node : Ordered)
        if (node)
            ++RowStarts[static_cast<size_t>(node->Row) + 1];
    for (size_t r = 1; r < RowStarts.size(); ++r)
        RowStarts[r] += RowStarts[r - 1];
    ByRow.assign(static_cast<size_t>(RowStarts.back()), nullptr);
    std::vector<std::int32_t> fill(RowStarts.begin(), RowStarts.end() - 1);
    for (VDFlowNode* node : Ordered)
        if (node)
            ByRow[static_cast<size_t>(fill[static_cast<size_t>(node->Row)]++)] = node;
}

void VDFlowChart::ForRows(int firstRow, int lastRow, const std::function<void(VDFlowNode*)>& visit) const
{
    BuildRows();
    const int rows = static_cast<int>(RowStarts.size()) - 1;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, rows - 1);
    for (int r = firstRow; r <= lastRow; ++r)
        for (std::int32_t i = RowStarts[static_cast<size_t>(r)]; i < RowStarts[static_cast<size_t>(r) + 1]; ++i)
            visit(ByRow[static_cast<size_t>(i)]);
}

int VDFlowChart::RowAt(int y) const
{
    const float rowHeight = 44 * Zoom;
    if (rowHeight <= 0)
        return 0;
    return static_cast<int>(std::floor(static_cast<float>(y) / rowHeight));
}

// ------------------------------------------------------------ drawing

void VDFlowChart::Update()
{
    HintNode = nullptr;
    HintNodeFound = false;
    clearSelectedInterval();
    DoLayout();
    Draw();
}

void VDFlowChart::Invalidate()
{
    Update();
    QWidget::update();
}

void VDFlowChart::ShowEdited()
{
    HintNode = nullptr;
    HintNodeFound = false;
    clearSelectedInterval();
    QWidget::update();
}

void VDFlowChart::GetResize(int& width, int& height) const
{
    width = static_cast<int>(std::min(ChartRight, float(MaxChartSide)));
    height = static_cast<int>(std::min(ChartBottom, float(MaxChartSide)));
    if (const QWidget* parent = parentWidget()) {
        width = std::max(width, parent->width());
        height = std::max(height, parent->height());
    }
    width = std::clamp(width, 1, MaxChartSide);
    height = std::clamp(height, 1, MaxChartSide);
}

void VDFlowChart::Resize()
{
    int width = 0;
    int height = 0;
    GetResize(width, height);
    if (width != QWidget::width() || height != QWidget::height())
        resize(width, height);
    if (ScreenMode && Model)
        ShowNearButtons();
}

// Paint events draw from the layout; drawing the chart is asking for one.
void VDFlowChart::Draw()
{
    Resize();
    QWidget::update();
}

void VDFlowChart::Draw(TCanvas& canvas)
{
    for (VDFlowNode* node : Ordered)
        if (node)
            node->DrawWithConnectors(canvas);
}

void VDFlowChart::DrawArea(TCanvas& canvas, const TRect& area)
{
    // The row above draws the arrows into the first row.
    const int firstRow = RowAt(area.Top) - 1;
    const int lastRow = RowAt(area.Bottom);
    if (++PaintStamp == 0)
        PaintStamp = 1;
    VDFlowNodes drawn;
    auto take = [&](VDFlowNode* node) {
        if (!node || node->OrderIndex < 0 || node->PaintStamp == PaintStamp)
            return false;
        node->PaintStamp = PaintStamp;
        drawn.push_back(node);
        return true;
    };
    ForRows(firstRow, lastRow, take);
    // Lines that cross the first rows come from the blocks holding their
    // nodes: loop lines, and the long arrows of an if-else's shorter part.
    const size_t bound = FlowNodes.size();
    ForRows(firstRow, firstRow + 1, [&](VDFlowNode* node) {
        VDFlowNode* block = node->Parent;
        for (size_t i = 0; block && i <= bound && take(block); ++i, block = block->Parent) {
            if (block->GetKind() != veDecision)
                continue;
            VDFlowNode* branch = block->GetBranch();
            take(branch);
            take(block->BlockEnd ? block->BlockEnd->GetPrev() : nullptr);
            take(branch && branch->BlockEnd ? branch->BlockEnd->GetPrev() : nullptr);
        }
    });
    for (VDFlowNode* node : drawn)
        node->DrawWithConnectors(canvas);
}

void VDFlowChart::Paint(TCanvas& canvas)
{
    if (!IsPaintAllowed || !canvas.Painter())
        return;
    NeedCopy = false;
    DrawArea(canvas, VisibleRect());
}

void VDFlowChart::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    const QRect exposed = e->rect();
    painter.fillRect(exposed, Qt::white);
    if (IsPaintAllowed) {
        NeedCopy = false;
        painter.setClipRegion(e->region());
        TCanvas canvas(&painter);
        DrawArea(canvas, Bounds(exposed.x(), exposed.y(), exposed.width(), exposed.height()));
    }
    if (BandShown) {
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(DrawnRect.Left, DrawnRect.Top, DrawnRect.Width() - 1, DrawnRect.Height() - 1);
    }
}

void VDFlowChart::CopyRectToScreen(const TRect& r)
{
    if (IsPaintAllowed)
        QWidget::update(r.Left, r.Top, r.Width(), r.Height());
}

void VDFlowChart::NoteDirty(VDFlowNode* node)
{
    if (!node->Dirty)
        DirtyNodes.push_back(node);
    node->Dirty = true;
}

void VDFlowChart::PaintNodes()
{
    NeedCopy = false;
    VDFlowNodes dirty;
    dirty.swap(DirtyNodes);
    for (VDFlowNode* node : dirty)
        if (node->Dirty)
            node->CopyToScreen();
}

// Boxes outside the visible part are drawn from the interval when they are
// scrolled in; only visible ones are redrawn now.
void VDFlowChart::UpdateSelected()
{
    const std::int32_t first = getStartSelectedInterval();
    const std::int32_t last = getEndSelectedInterval();
    const TRect visible = VisibleRect();
    ForRows(RowAt(visible.Top), RowAt(visible.Bottom), [&](VDFlowNode* node) {
        const bool member = first >= 0 && node->OrderIndex >= first && node->OrderIndex <= last;
        if (member == node->InInterval)
            return;
        node->InInterval = member;
        node->Redraw(false);
        ++BoxesRedrawn;
        NeedCopy = true;
    });
}

QWidget* VDFlowChart::ParentArea() const { return parentWidget(); }

void VDFlowChart::ScrollIntoView(VDFlowNode* node)
{
    const std::int32_t id = node->GetID();
    const auto scroll = [this, id] {
        QScrollArea* area = ScrollArea();
        const VDFlowNode* shown = GetElementByID(id);
        if (!area || !shown)
            return;
        const TRect box = shown->GetBoxRect();
        const QPoint centre = mapTo(area->widget(), QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
        area->ensureVisible(centre.x(), centre.y(), box.Width() / 2 + ScrollMargin, box.Height() / 2 + ScrollMargin);
    };
    scroll();
    QTimer::singleShot(0, this, scroll);
}

QScrollArea* VDFlowChart::ScrollArea() const
{
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

TRect VDFlowChart::VisibleRect() const
{
    const QWidget* parent = ParentArea();
    if (!parent)
        return ClientRect();
    const QPoint origin = mapFromGlobal(parent->mapToGlobal(QPoint(0, 0)));
    return Bounds(origin.x(), origin.y(), parent->width(), parent->height());
}

void VDFlowChart::ComputeRubberRect()
{
    const TPoint m = MousePoint;
    const TPoint a = AnchorPoint;
    if (Quadrants[0].Contains(m))
        RubberRect = Rect(m.X, m.Y, a.X, a.Y);
    else if (Quadrants[1].Contains(m))
        RubberRect = Rect(a.X, m.Y, m.X, a.Y);
    else if (Quadrants[2].Contains(m))
        RubberRect = Rect(a.X, a.Y, m.X, m.Y);
    else if (Quadrants[3].Contains(m))
        RubberRect = Rect(m.X, a.Y, a.X, m.Y);
}

// The band's frame only: what lies inside it does not change.
void VDFlowChart::UpdateFrame(const TRect& r)
{
    const TRect o = r.Inflated(1, 1);
    QWidget::update(o.Left, o.Top, o.Width(), 3);
    QWidget::update(o.Left, o.Bottom - 3, o.Width(), 3);
    QWidget::update(o.Left, o.Top, 3, o.Height());
    QWidget::update(o.Right - 3, o.Top, 3, o.Height());
}

void VDFlowChart::DrawRectangle()
{
    ComputeRubberRect();
    const TRect visible = VisibleRect();
    auto clampX = [&](int v) { return std::clamp(v, visible.Left, std::max(visible.Left, visible.Right - 1)); };
    auto clampY = [&](int v) { return std::clamp(v, visible.Top, std::max(visible.Top, visible.Bottom - 1)); };
    DrawnRect = Rect(clampX(RubberRect.Left), clampY(RubberRect.Top), clampX(RubberRect.Right),
                     clampY(RubberRect.Bottom));
    BandShown = true;
    UpdateFrame(DrawnRect);
}

void VDFlowChart::ClearRectangle()
{
    BandShown = false;
    UpdateFrame(DrawnRect);
}

// ------------------------------------------------------------ input

VDFlowNode* VDFlowChart::GetNodeFromPoint(TPoint point) const
{
    // Boxes lie inside their rows; the neighbours cover rounding at a zoom.
    VDFlowNode* found = nullptr;
    const int row = RowAt(point.Y);
    ForRows(row - 1, row + 1, [&](VDFlowNode* node) {
        if (!found && node->GetBoxRect().Contains(point))
            found = node;
    });
    return found;
}

VDFlowNode* VDFlowChart::GetNodeFromClick() const { return GetNodeFromPoint(AnchorPoint); }

void VDFlowChart::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    setFocus(Qt::MouseFocusReason);
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // A press still running lost its release to a window opened meanwhile:
    // this press begins anew where it is.
    if (MouseIsDown)
        EndPress();
    MouseIsDown = true;
    AnchorPoint = {x, y};
    const int w = QWidget::width();
    const int h = QWidget::height();
    Quadrants = {Rect(0, 0, x, y), Rect(x, 0, w, y), Rect(x, y, w, h), Rect(0, y, x, h)};
    MousePoint = AnchorPoint;
    clearSelectedInterval();
    UpdateSelected();
    if (NeedCopy)
        PaintNodes();
    PressTimer.start();
}

void VDFlowChart::AutoScrollStep()
{
    if (!MouseIsDown) {
        PressTimer.stop();
        return;
    }
    ScrollStep = {0, 0};
    const QWidget* parent = ParentArea();
    if (parent && ChartTickCount() - LastMoveTick >= RestBeforeScroll) {
        const QPoint cursor = QCursor::pos();
        const QRect area(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        ScrollStep.X = cursor.x() < area.left() ? -1 : (cursor.x() >= area.left() + area.width() ? 1 : 0);
        ScrollStep.Y = cursor.y() < area.top() ? -1 : (cursor.y() >= area.top() + area.height() ? 1 : 0);
    }
    QScrollArea* scroll = ScrollArea();
    if ((ScrollStep.X == 0 && ScrollStep.Y == 0) || !scroll)
        return;
    Scrolling = true;
    QScrollBar* horizontal = scroll->horizontalScrollBar();
    QScrollBar* vertical = scroll->verticalScrollBar();
    const int oldX = horizontal->value();
    const int oldY = vertical->value();
    horizontal->setValue(oldX + ScrollPixels * ScrollStep.X);
    vertical->setValue(oldY + ScrollPixels * ScrollStep.Y);
    Scrolling = false;
    if (!DragShown)
        return;
    const bool moved = horizontal->value() != oldX || vertical->value() != oldY;
    if (moved)
        ClearRectangle();
    PaintNodes();
    if (moved)
        DrawRectangle();
}

void VDFlowChart::SelectByBand()
{
    std::int32_t first = std::numeric_limits<std::int32_t>::max();
    std::int32_t last = -1;
    ForRows(RowAt(RubberRect.Top) - 1, RowAt(RubberRect.Bottom) + 1, [&](const VDFlowNode* node) {
        if (IntersectRect(node->GetBoxRect(), RubberRect).IsEmpty())
            return;
        first = std::min(first, node->OrderIndex);
        last = std::max(last, node->OrderIndex);
    });
    if (last < 0)
        clearSelectedInterval();
    else
        setSelectedInterval(first, last);
}

void VDFlowChart::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    const TPoint point{x, y};
    if (point == MousePoint)
        return;
    LastMoveTick = ChartTickCount();
    HintNode = nullptr;
    HintNodeFound = false;
    QToolTip::hideText();
    MousePoint = point;
    if (!(shift & ssLeft) || !MouseIsDown)
        return;
    const bool wasShown = DragShown;
    DragShown = true;
    ComputeRubberRect();
    SelectByBand();
    UpdateSelected();
    if (Scrolling)
        return;
    if (wasShown)
        ClearRectangle();
    if (NeedCopy)
        PaintNodes();
    DrawRectangle();
}

void VDFlowChart::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft) {
        MouseIsDown = false;
        return;
    }
    if (button != mbRight)
        return;
    PopupNode = GetNodeFromPoint({x, y});
    if (PopupNode)
        PopupMenu->popup(mapToGlobal(QPoint(x, y)));
}

void VDFlowChart::EndPress()
{
    PressTimer.stop();
    MouseIsDown = false;
    if (DragShown) {
        DragShown = false;
        ClearRectangle();
    }
}

void VDFlowChart::DblClickMessage(TMouseButton button, TShiftState shift, int x, int y)
{
    EditorOpened = false;
    if (button == mbLeft)
        DblClick();
    // An editor opened by the double click took the button's release, which
    // the button state may not show: the click's press would never end.
    if (EditorOpened) {
        EndPress();
        return;
    }
    // Qt's double click is a press too, which may have begun already.
    if (MouseIsDown || (button == mbLeft && !(QGuiApplication::mouseButtons() & Qt::LeftButton)))
        return;
    MouseDown(button, shift | ssDouble, x, y);
}

void VDFlowChart::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    const TMouseButton button = MouseButtonOf(e->button());
    const QPoint point = e->position().toPoint();
    Guarded([&] {
        if (button == mbLeft && rect().contains(point))
            MouseClick();
        MouseUp(button, ShiftStateFromQt(e->modifiers(), e->buttons()), point.x(), point.y());
    });
    if (button == mbLeft)
        EndPress();
}

void VDFlowChart::MouseLeave()
{
    TCustomControl::MouseLeave();
    HintTimer.stop();
}

void VDFlowChart::MouseClick()
{
    if (DragShown)
        return;
    if (VDFlowNode* node = GetNodeFromClick())
        setSelected(node);
}

void VDFlowChart::MouseDblClick()
{
    VDFlowNode* node = GetNodeFromClick();
    if (!node)
        return;
    // Marked first: an error box from the editor takes the release as well.
    EditorOpened = true;
    EditorOpened = node->OpenEditor();
}

void VDFlowChart::KeyDown(std::uint16_t& key, TShiftState shift)
{
    Guarded([&] { FlowChartKeyDown(key, shift); });
    TCustomControl::KeyDown(key, shift);
}

void VDFlowChart::FlowChartKeyDown(std::uint16_t& key, TShiftState shift)
{
    const TShiftState modifiers = shift & (ssShift | ssAlt | ssCtrl);
    if (modifiers == 0 && key == VK_DELETE) {
        DeleteElement();
    } else if (modifiers == 0 && key == VK_F1) {
        if (Selected && (Selected->GetKind() == veMethodCall || Selected->GetKind() == veProcedureCall))
            Selected->ShowCallHelp();
        else if (Selected)
            Selected->ShowElementHelp();
    } else if (modifiers == ssCtrl && key == 'C') {
        Copy();
    } else if (modifiers == ssCtrl && key == 'V') {
        Paste();
    } else if (modifiers == ssCtrl && key == 'X') {
        Cut();
    }
}

void VDFlowChart::ShowHintEvent(std::string& hintText, bool& canShow, THintInfo& info)
{
    const std::uint32_t rested = ChartTickCount() - LastMoveTick;
    if (rested < RestBeforeHint) {
        info.ReshowTimeout = static_cast<int>(RestBeforeHint - rested);
        canShow = false;
        return;
    }
    info.ReshowTimeout = static_cast<int>(RestBeforeHint);
    if (!HintNodeFound) {
        HintNode = GetNodeFromPoint(info.CursorPos);
        HintNodeFound = true;
    }
    canShow = HintNode && HintNode->TextClipped;
    if (canShow)
        hintText = HintNode->GetName() + "\n" + HintNode->GetDescription();
}

bool VDFlowChart::event(QEvent* e)
{
    if (e->type() != QEvent::ToolTip)
        return TCustomControl::event(e);
    const auto* help = static_cast<QHelpEvent*>(e);
    std::string text;
    bool canShow = false;
    THintInfo info{{help->pos().x(), help->pos().y()}, 0};
    Guarded([&] { ShowHintEvent(text, canShow, info); });
    if (canShow && !text.empty()) {
        QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        return true;
    }
    QToolTip::hideText();
    if (info.ReshowTimeout > 0 && info.ReshowTimeout < static_cast<int>(RestBeforeHint)) {
        HintRetryTick = LastMoveTick;
        HintTimer.start(info.ReshowTimeout);
    }
    e->ignore();
    return true;
}

// ------------------------------------------------------------ the debugger menu

namespace {

// Why the program can never stop at an element of that kind (it runs no
// statement of its own), or empty when it can.
std::string NoBreakpointReason(std::uint8_t kind)
{
    switch (kind) {
    case veStart:
    case veEnd:
        return "No breakpoint on Start or End: they run no statement of their own.";
    case veCase:
        return "No breakpoint on a case label: it runs no statement. Set one on an element of its branch.";
    case veRepeatUntil:
        return "No breakpoint on the top of a Repeat Until: it stops at its condition, at the loop's end.";
    case veNoDecision:
        return "No breakpoint on the start of a decision's No branch: set one on the decision or in the branch.";
    case veEndDecision:
    case veEndNoDecision:
    case veEndRepeatForCount:
    case veEndRepeatWhile:
    case veEndOfMatch:
        return "No breakpoint on the end of a block: it runs no statement of its own.";
    default:
        return {};
    }
}

} // namespace

void VDFlowChart::CreatePopupMenu()
{
    PopupMenu = std::make_unique<QMenu>();
    SetBreakpointItem = PopupMenu->addAction("Set Breakpoint");
    RemoveBreakpointItem = PopupMenu->addAction("Remove Breakpoint");
    EvaluateItem = PopupMenu->addAction("Evaluate");
    DisplayWatchItem = PopupMenu->addAction("Display Watch");
    QObject::connect(PopupMenu.get(), &QMenu::aboutToShow, this, [this] { Guarded([this] { MenuPopup(); }); });
    QObject::connect(SetBreakpointItem, &QAction::triggered, this, [this] { Guarded([this] { OnSetBreakPoint(); }); });
    QObject::connect(RemoveBreakpointItem, &QAction::triggered, this,
                     [this] { Guarded([this] { OnClearBreakPoint(); }); });
    QObject::connect(EvaluateItem, &QAction::triggered, this, [this] { Guarded([this] { OnEvaluate(); }); });
    QObject::connect(DisplayWatchItem, &QAction::triggered, this, [this] { Guarded([this] { OnDisplayWatch(); }); });
}

void VDFlowChart::MenuPopup()
{
    if (!PopupNode)
        return;
    SetBreakpointItem->setEnabled(false);
    RemoveBreakpointItem->setEnabled(false);
    // Also before the first build: the mark reaches the next run. Where the
    // program can never stop, a mark from an older build can still go.
    const VDFlowElementPeer* peer = PopupNode->GetElementPeer();
    const std::string noStop = NoBreakpointReason(PopupNode->GetKind());
    if (peer) {
        RemoveBreakpointItem->setEnabled(peer->HasBreakpoint());
        SetBreakpointItem->setEnabled(!peer->HasBreakpoint() && noStop.empty());
    }
    if (!noStop.empty() && ChartHooks().ShowStatusLine)
        ChartHooks().ShowStatusLine(noStop);
    EvaluateItem->setEnabled(true);
    DisplayWatchItem->setEnabled(true);
}

void VDFlowChart::OnSetBreakPoint()
{
    if (!PopupNode)
        return;
    if (VDFlowElementPeer* peer = PopupNode->GetElementPeer())
        peer->SetBreakpoint();
    PopupNode->Redraw(IsPaintAllowed);
    PopupNode = nullptr;
}

void VDFlowChart::OnClearBreakPoint()
{
    if (!PopupNode)
        return;
    if (VDFlowElementPeer* peer = PopupNode->GetElementPeer())
        peer->ClearBreakpoint();
    PopupNode->Redraw(IsPaintAllowed);
    PopupNode = nullptr;
}

void VDFlowChart::OnEvaluate()
{
    TAssignFrm form(this, GetCurrentGlobals(), GetCurrentLocals(), amEvaluate, tcNone, "", false);
    ShowModal(form);
}

void VDFlowChart::OnDisplayWatch()
{
    if (ChartHooks().ShowWatchList)
        ChartHooks().ShowWatchList();
}
