#include "flowchart/vdflowchart.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <limits>

#include "flowchart/assignfrm.h"
#include "flowchart/charthooks.h"
#include "flowchart/flowchartmodel.h"
#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "model/mainaccessors.h"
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
            Model->CreateStartAndEnd(std::string());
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
    BufferCanvas.reset();
    if (Model)
        Model->SetFlowChart(nullptr);
}

VDFlowNode* VDFlowChart::CreateNode(VDFlowNodeModel* model)
{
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
    // Each node unregisters itself as it goes.
    while (!OwnedNodes.empty())
        OwnedNodes.erase(OwnedNodes.begin());
}

void VDFlowChart::ModelDestroyed()
{
    DeleteAllNodes();
    Model = nullptr;
    // The canvas paints on the buffer: it goes first.
    BufferCanvas.reset();
    BackBuffer = QImage();
    QWidget::update();
}

void VDFlowChart::addNode(VDFlowNode* node)
{
    FlowNodes.push_back(node);
    NodesMap[node->GetID()] = node;
}

void VDFlowChart::removeNode(VDFlowNode* node)
{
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
    }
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

TCanvas& VDFlowChart::GetFlowChartCanvas()
{
    if (!BufferCanvas)
        BufferCanvas = std::make_unique<TCanvas>();
    return *BufferCanvas;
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
        node = node->GetNext();
        for (size_t i = 0; node && i < bound && AtOrAfter(a, node->GetAfterStep()); ++i)
            node = node->GetAfterStep();
        if (!node)
            break;
        if (a >= node->OrderIndex && AtOrBefore(b, node->GetStepEnd()))
            continue;
        VDFlowNode* last = node;
        for (size_t i = 0; i < bound && AtOrAfter(b, last->GetAfterStep()); ++i)
            last = last->GetAfterStep();
        SetInterval(node, last->GetStepEnd());
        return;
    }
    clearSelectedInterval();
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
    return LaidOut(Model->InsertElement(name, description, Selected ? Selected->GetModel() : nullptr, auxId, kind,
                                        byteCode));
}

VDFlowNodeModel* VDFlowChart::LaidOut(VDFlowNodeModel* inserted)
{
    if (inserted)
        Invalidate();
    return inserted;
}

VDFlowNodeModel* VDFlowChart::InsertRepeat(const std::string& description, const std::string& byteCode,
                                           std::uint8_t kind, std::int32_t auxId)
{
    if (!Model)
        return nullptr;
    return LaidOut(Model->InsertBlock(description, byteCode, Selected ? Selected->GetModel() : nullptr, auxId, kind));
}

VDFlowNodeModel* VDFlowChart::InsertIfElse(const std::string& description, const std::string& byteCode)
{
    if (!Model)
        return nullptr;
    return LaidOut(Model->InsertDecision(description, byteCode, Selected ? Selected->GetModel() : nullptr));
}

VDFlowNodeModel* VDFlowChart::InsertNativeCode(const std::string& text, std::int32_t pageId)
{
    if (!Model)
        return nullptr;
    return LaidOut(Model->InsertInlineCode(text, pageId, Selected ? Selected->GetModel() : nullptr));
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
    {
        TPaintSuspension suspension;
        VDFlowNode* after = IntervalEnd->GetNext();
        before->SetNext(after);
        if (after)
            after->SetPrev(before);
        setSelected(after ? after : before);
        Model->DeleteNodes(IntervalModels());
        clearSelectedInterval();
    }
    Invalidate();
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
    if (Model->PasteFromClipboard(Selected->GetModel()))
        Invalidate();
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
    BlockCounter = 0;
    OrderCounter = 0;
    LayoutStop = false;
    for (VDFlowNode* node : FlowNodes)
        node->ResetLayout();
    VDFlowNode* start = getFirstNode();
    if (!start)
        return;
    int row = 0;
    int outCol = 0;
    float outRight = 0;
    UpdateNode(start, 0, row, 0.0f, outCol, outRight, 0);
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
    UpdateSingleton(start, col, row, x, outCol, outRight);
    int nextCol = 0;
    float nextRight = 0;
    node = start->GetNext();
    ++row;
    while (node && !LayoutStop && node->GetKind() != endKind) {
        node->BlockStart = start;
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
    if (branch) {
        const int branchCol = outCol;
        const float branchX = outRight;
        VDFlowNode* last = branch;
        UpdateSpecial(last, branchCol, startRow, branchX, branchEndKind, nextCol, nextRight, depth + 1);
        outCol = std::max(outCol, nextCol);
        outRight = std::max(outRight, nextRight);
        VDFlowNode* branchEnd = last ? last->GetNext() : nullptr;
        ++startRow;
        row = std::max(row, startRow);
        if (branchEnd && !LayoutStop) {
            branch->BlockEnd = branchEnd;
            branchEnd->BlockStart = branch;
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
    UpdateSingleton(node, col, row, x, nextCol, nextRight);
    outCol = std::max(outCol, nextCol);
    outRight = std::max(outRight, nextRight);
}

void VDFlowChart::UpdateSpecial(VDFlowNode*& node, int col, int& row, float x, std::uint8_t endKind, int& outCol,
                                float& outRight, int depth)
{
    VDFlowNode* const branch = node;
    branch->BlockStart = branch;
    UpdateSingleton(branch, col, row, x, outCol, outRight);
    int nextCol = 0;
    float nextRight = 0;
    for (VDFlowNode* after = node->GetNext(); after && !LayoutStop && after->GetKind() != endKind;
         after = node->GetNext()) {
        node = after;
        ++row;
        node->BlockStart = branch;
        UpdateNode(node, col, row, x, nextCol, nextRight, depth + 1);
        outCol = std::max(outCol, nextCol);
        outRight = std::max(outRight, nextRight);
    }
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

void VDFlowChart::GetResize(int& width, int& height) const
{
    width = 0;
    height = 0;
    for (const VDFlowNode* node : FlowNodes) {
        if (node->OrderIndex < 0)
            continue;
        width = std::max(width, static_cast<int>(std::min(node->RightX, float(MaxChartSide))));
        height = std::max(height, static_cast<int>(std::min(node->Y + 44 * Zoom, float(MaxChartSide))));
    }
    if (const QWidget* parent = parentWidget()) {
        width = std::max(width, parent->width());
        height = std::max(height, parent->height());
    }
    width = std::clamp(width, 1, MaxChartSide);
    height = std::clamp(height, 1, MaxChartSide);
    if (std::int64_t(width) * height > MaxChartPixels)
        height = static_cast<int>(std::max<std::int64_t>(1, MaxChartPixels / width));
}

void VDFlowChart::Resize()
{
    int width = 0;
    int height = 0;
    GetResize(width, height);
    if (width != QWidget::width() || height != QWidget::height())
        resize(width, height);
}

void VDFlowChart::ResizeBackBuffer()
{
    BufferCanvas.reset();
    BackBuffer = QImage(QWidget::width(), QWidget::height(), QImage::Format_RGB32);
    if (BackBuffer.isNull())
        return;
    BackBuffer.fill(Qt::white);
    BufferCanvas = std::make_unique<TCanvas>(&BackBuffer);
}

void VDFlowChart::Draw()
{
    Resize();
    ResizeBackBuffer();
    if (BufferCanvas)
        Draw(*BufferCanvas);
}

void VDFlowChart::Draw(TCanvas& canvas)
{
    for (VDFlowNode* node : FlowNodes) {
        if (node->OrderIndex >= 0)
            node->DrawWithConnectors(canvas);
        else if (node->GetBodyButton())
            node->GetBodyButton()->hide(); // not placed: its button shows nowhere
    }
}

void VDFlowChart::Paint(TCanvas& canvas)
{
    if (!IsPaintAllowed || !canvas.Painter())
        return;
    NeedCopy = false;
    canvas.Painter()->drawImage(0, 0, BackBuffer);
}

void VDFlowChart::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    const QRect exposed = e->rect();
    if (IsPaintAllowed && !BackBuffer.isNull()) {
        NeedCopy = false;
        painter.fillRect(exposed, Qt::white);
        painter.drawImage(exposed, BackBuffer, exposed);
    } else {
        painter.fillRect(exposed, Qt::white);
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

void VDFlowChart::PaintNodes()
{
    NeedCopy = false;
    for (VDFlowNode* node : FlowNodes)
        if (node->Dirty)
            node->CopyToScreen();
}

void VDFlowChart::UpdateSelected()
{
    const std::int32_t first = getStartSelectedInterval();
    const std::int32_t last = getEndSelectedInterval();
    for (VDFlowNode* node : FlowNodes) {
        if (node->OrderIndex < 0)
            continue;
        const bool member = first >= 0 && node->OrderIndex >= first && node->OrderIndex <= last;
        if (member == node->InInterval)
            continue;
        node->Redraw(false);
        ++BoxesRedrawn;
        NeedCopy = true;
    }
}

QWidget* VDFlowChart::ParentArea() const { return parentWidget(); }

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

void VDFlowChart::DrawRectangle()
{
    ComputeRubberRect();
    const TRect visible = VisibleRect();
    auto clampX = [&](int v) { return std::clamp(v, visible.Left, std::max(visible.Left, visible.Right - 1)); };
    auto clampY = [&](int v) { return std::clamp(v, visible.Top, std::max(visible.Top, visible.Bottom - 1)); };
    DrawnRect = Rect(clampX(RubberRect.Left), clampY(RubberRect.Top), clampX(RubberRect.Right),
                     clampY(RubberRect.Bottom));
    BandShown = true;
    const TRect dirty = DrawnRect.Inflated(1, 1);
    QWidget::update(dirty.Left, dirty.Top, dirty.Width(), dirty.Height());
}

void VDFlowChart::ClearRectangle()
{
    BandShown = false;
    const TRect dirty = DrawnRect.Inflated(1, 1);
    QWidget::update(dirty.Left, dirty.Top, dirty.Width(), dirty.Height());
}

// ------------------------------------------------------------ input

VDFlowNode* VDFlowChart::GetNodeFromPoint(TPoint point) const
{
    for (VDFlowNode* node : FlowNodes)
        if (node->OrderIndex >= 0 && node->GetBoxRect().Contains(point))
            return node;
    return nullptr;
}

VDFlowNode* VDFlowChart::GetNodeFromClick() const { return GetNodeFromPoint(AnchorPoint); }

void VDFlowChart::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    setFocus(Qt::MouseFocusReason);
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || MouseIsDown)
        return;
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
    for (const VDFlowNode* node : FlowNodes) {
        if (node->OrderIndex < 0)
            continue;
        const TRect box = node->GetBoxRect();
        const TRect common = IntersectRect(box, RubberRect);
        if (common.IsEmpty())
            continue;
        first = std::min(first, node->OrderIndex);
        last = std::max(last, node->OrderIndex);
    }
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
    if (button == mbLeft)
        DblClick();
    // An editor opened by the double click kept the button's release: a
    // press begun now would never end.
    if (button == mbLeft && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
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
    if (VDFlowNode* node = GetNodeFromClick())
        node->OpenEditor();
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
    const VDFlowElementPeer* peer = PopupNode->GetElementPeer();
    if (peer && peer->IsBreakpointSettable()) {
        RemoveBreakpointItem->setEnabled(peer->HasBreakpoint());
        SetBreakpointItem->setEnabled(!peer->HasBreakpoint());
    }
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
