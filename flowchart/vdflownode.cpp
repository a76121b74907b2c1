#include "flowchart/vdflownode.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "flowchart/chartpictures.h"
#include "flowchart/charthooks.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/nodeedit.h"
#include "flowchart/vdflowchart.h"
#include "language/displaytext.h"
#include "language/flowchartpeer.h"
#include "language/pstatement.h"
#include "language/ptoken.h"
#include "model/classregistry.h"
#include "model/iconlist.h"
#include "model/inlinecode.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/application.h"
#include "platform/ui/canvas.h"

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Yellow = 0x00FFFF;

int Scaled(float zoom, int value) { return static_cast<int>(value * zoom); }

// A text much longer than any text area is clipped without measuring it all.
constexpr size_t MeasuredLength = 2000;

bool IsWiderThan(const TCanvas& canvas, const std::string& text, int width)
{
    if (text.size() > MeasuredLength)
        return true;
    return canvas.TextWidth(text) > width;
}

// The text as far as it fits the width, a cut one ending with "...", so
// that a cut text never reads as a whole one.
std::string FittedText(const TCanvas& canvas, const std::string& text, int width)
{
    if (!IsWiderThan(canvas, text, width))
        return text;
    static const std::string dots = "...";
    std::size_t fits = 0;
    std::size_t over = std::min(text.size(), MeasuredLength);
    while (fits + 1 < over) {
        const std::size_t middle = (fits + over) / 2;
        if (canvas.TextWidth(text.substr(0, middle) + dots) <= width)
            fits = middle;
        else
            over = middle;
    }
    return text.substr(0, fits) + dots;
}

void SetFont(TCanvas& canvas, int pixels, bool bold)
{
    QFont font = canvas.Font.GetQFont();
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    font.setItalic(false);
    canvas.Font.SetQFont(font);
}

} // namespace

// ------------------------------------------------------------ the element

VDFlowElement::VDFlowElement(VDFlowChart* chart, VDFlowNodeModel* model) : Chart(chart), Model(model) {}

VDFlowElement::~VDFlowElement() { delete BodyButton.data(); }

void VDFlowElement::CreateBodyButton()
{
    const std::uint8_t kind = GetKind();
    if (kind != veCase && kind != veProcedureCall && kind != veInlineCode)
        return;
    // The control owns the button through Qt; the element frees it first.
    auto* button = new QPushButton(Chart);
    button->setIcon(QIcon(QPixmap::fromImage(ChartPicture(BodyButtonPicture))));
    button->setIconSize(QSize(26, 18));
    button->setToolTip("Click to see procedure body");
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(0, 0, 32, 32);
    button->hide();
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        try {
            ShowBody();
        } catch (...) {
            HandleException();
        }
    });
    BodyButton = button;
}

void VDFlowElement::ShowBody()
{
    TMosUnit* unit = Chart->getUnit();
    if (!unit)
        return;
    switch (GetKind()) {
    case veCase:
    case veProcedureCall:
        if (TMosProcedure* procedure = unit->FindProcedure(GetBodyID()))
            OpenProcedurePage(procedure);
        break;
    case veInlineCode:
        if (VDInlineCode* code = unit->FindInlineCode(GetBodyID()))
            OpenInlineCodePage(code);
        break;
    default:
        break;
    }
}

void VDFlowElement::SetDescription(const std::string& text)
{
    Model->Description = text;
    if (VDProcFlowChartModel* chart = Chart->GetModel())
        chart->SetModified(true);
}

void VDFlowElement::SetByteCode(const std::string& text)
{
    VDProcFlowChartModel* chart = Chart->GetModel();
    if (chart)
        RemoveNodeReferences(chart, Model);
    Model->ByteCode = text;
    if (chart) {
        AddNodeReferences(chart, Model);
        chart->SetModified(true);
    }
}

// ------------------------------------------------------------ the drawn node

VDFlowNode::VDFlowNode(VDFlowChart* chart, VDFlowNodeModel* model) : VDFlowElement(chart, model)
{
    CreateBodyButton();
    Chart->addNode(this);
}

VDFlowNode::~VDFlowNode() { Chart->removeNode(this); }

VDFlowNode* VDFlowNode::GetPrev() const { return Model->PrevID ? Chart->GetElementByID(Model->PrevID) : nullptr; }

VDFlowNode* VDFlowNode::GetNext() const { return Model->NextID ? Chart->GetElementByID(Model->NextID) : nullptr; }

VDFlowNode* VDFlowNode::GetBranch() const
{
    return Model->BranchID ? Chart->GetElementByID(Model->BranchID) : nullptr;
}

void VDFlowNode::SetPrev(const VDFlowNode* node) { Model->PrevID = node ? node->GetID() : 0; }

void VDFlowNode::SetNext(const VDFlowNode* node) { Model->NextID = node ? node->GetID() : 0; }

VDFlowNode* VDFlowNode::GetBlockEnd() const { return BlockStart ? BlockStart->BlockEnd : nullptr; }

VDFlowNode* VDFlowNode::GetStepEnd() const
{
    if (IsBlockStart() && BlockEnd)
        return BlockEnd;
    return const_cast<VDFlowNode*>(this);
}

VDFlowNode* VDFlowNode::GetAfterStep() const { return GetStepEnd()->GetNext(); }

VDFlowElementPeer* VDFlowNode::GetElementPeer() const
{
    VDFlowChartPeer* peer = Chart->getPeer();
    return peer ? peer->GetElementPeer(GetID()) : nullptr;
}

void VDFlowNode::ResetLayout()
{
    X = Y = RightX = Column = Row = 0;
    BlockStart = BlockEnd = Parent = nullptr;
    OrderIndex = -1;
}

void VDFlowNode::PlaceBodyButton()
{
    if (!BodyButton)
        return;
    if (OrderIndex < 0) {
        BodyButton->hide();
        return;
    }
    const float zoom = Chart->Zoom;
    const QRect place(static_cast<int>(X) + Scaled(zoom, 10), static_cast<int>(Y) + Scaled(zoom, 10),
                      Scaled(zoom, 32), Scaled(zoom, 32));
    if (BodyButton->geometry() != place)
        BodyButton->setGeometry(place);
}

int VDFlowNode::BoxLeft() const
{
    return static_cast<int>(X) + (Chart->ScreenMode ? Scaled(Chart->Zoom, 52) : 0);
}

int VDFlowNode::BoxTop() const { return static_cast<int>(Y) + Scaled(Chart->Zoom, 10); }

TRect VDFlowNode::GetBoxRect() const
{
    return Bounds(BoxLeft(), BoxTop(), Scaled(Chart->Zoom, 222), Scaled(Chart->Zoom, 34));
}

bool VDFlowNode::InPrintBand() const
{
    const TRect& band = Chart->PrintBand;
    return Column >= band.Left && Column < band.Right && Row >= band.Top && Row < band.Bottom;
}

void VDFlowNode::Draw(TCanvas& canvas)
{
    const float zoom = Chart->Zoom;
    const bool screen = Chart->ScreenMode;
    if (!screen && !InPrintBand())
        return;
    QPainter* painter = canvas.Painter();
    if (!painter)
        return;
    const bool red = screen && Chart->getSelected() == this;
    canvas.Pen.Color = red ? Red : clBlack;
    canvas.Pen.Width = std::max(1, Scaled(zoom, 1));
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsClear;

    const TRect box = GetBoxRect();
    const int inset = red ? 2 : 1;
    const TRect inside = box.Inflated(-inset, -inset);
    int textWidth = 0;
    const int textHeight = Scaled(zoom, 18) - 2;
    const std::int32_t first = Chart->getStartSelectedInterval();
    const std::int32_t last = Chart->getEndSelectedInterval();
    InInterval = first >= 0 && OrderIndex >= first && OrderIndex <= last;
    const bool yellow = InInterval && screen;

    if (GetShape() == 1) {
        const qreal corner = Scaled(zoom, 20) / 2.0;
        if (yellow) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(255, 255, 0));
            painter->drawRoundedRect(QRectF(inside.Left, inside.Top, inside.Width(), inside.Height()), corner, corner);
            painter->restore();
        }
        painter->save();
        painter->setPen(QPen(QColor(red ? 255 : 0, 0, 0), canvas.Pen.Width <= 1 ? 0 : canvas.Pen.Width));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRect(box.Left, box.Top, box.Width() - 1, box.Height() - 1), corner, corner);
        if (red)
            painter->drawRoundedRect(QRect(box.Left + 1, box.Top + 1, box.Width() - 3, box.Height() - 3), corner,
                                     corner);
        painter->restore();
        textWidth = Scaled(zoom, 160) - 2;
    } else {
        if (yellow) {
            canvas.Brush.Color = Yellow;
            canvas.Brush.Style = bsSolid;
            canvas.FillRect(inside);
            canvas.Brush.Style = bsClear;
        }
        canvas.Rectangle(box);
        if (red)
            canvas.Rectangle(box.Inflated(-1, -1));
        textWidth = Scaled(zoom, 170) - 2;
    }
    DrawIcon(canvas, box.Left, box.Top);
    DrawTexts(canvas, box.Left, box.Top, textWidth, textHeight);
}

void VDFlowNode::DrawIcon(TCanvas& canvas, int boxLeft, int boxTop)
{
    const float zoom = Chart->Zoom;
    QImage picture;
    VDFlowChartPeer* chartPeer = Chart->getPeer();
    VDFlowElementPeer* peer = chartPeer ? chartPeer->FindElementPeer(GetID()) : nullptr;
    if (peer && VDFlowElementPeer::GetCurrent() == peer)
        picture = ChartPicture(CurrentElementPicture);
    else if (peer && peer->HasBreakpoint())
        picture = ChartPicture(BreakpointPicture);
    else if (TIconList* icons = GetIconList())
        if (TBitmap* bitmap = icons->GetImage(GetIcon()))
            picture = bitmap->Image();
    if (picture.isNull())
        return;
    const int left = boxLeft + Scaled(zoom, 10);
    const int top = boxTop + Scaled(zoom, 1);
    const QRect target(left, top, Scaled(zoom, picture.width()), Scaled(zoom, picture.height()));
    canvas.Painter()->drawImage(target, picture);
}

void VDFlowNode::DrawTexts(TCanvas& canvas, int boxLeft, int boxTop, int textWidth, int textHeight)
{
    const float zoom = Chart->Zoom;
    const bool screen = Chart->ScreenMode;
    const int left = boxLeft + Scaled(zoom, 52);
    canvas.Brush.Style = bsClear;
    // A String's text in any script shows as typed.
    const bool escapes = canvas.ShowsEscapes;
    canvas.ShowsEscapes = true;

    SetFont(canvas, Scaled(zoom, 11), true);
    canvas.Font.SetColor(clBlack);
    const int nameTop = boxTop + Scaled(zoom, 3);
    canvas.TextRect(Bounds(left, nameTop, textWidth, textHeight), left, nameTop,
                    FittedText(canvas, GetName(), textWidth));
    bool clipped = IsWiderThan(canvas, GetName(), textWidth);

    canvas.Pen.Color = clBlack;
    SetFont(canvas, Scaled(zoom, 8), false);
    const int descriptionTop = boxTop + Scaled(zoom, 16);
    canvas.TextRect(Bounds(left, descriptionTop, textWidth, textHeight), left, descriptionTop,
                    FittedText(canvas, GetDescription(), textWidth));
    clipped = clipped || IsWiderThan(canvas, GetDescription(), textWidth);
    canvas.ShowsEscapes = escapes;
    if (screen)
        TextClipped = clipped;
}

void VDFlowNode::DrawWithConnectors(TCanvas& canvas)
{
    Draw(canvas);
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = std::max(1, Scaled(Chart->Zoom, 1));
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    switch (GetKind()) {
    case veEnd:
        break;
    case veDecision:
    case veRepeatForCount:
    case veRepeatWhile:
    case veRepeatUntil:
    case veFindMatch:
        DrawConnector(canvas, 3);
        DrawConnector(canvas, 1);
        break;
    case veEndNoDecision:
        DrawConnector(canvas, 2);
        break;
    case veCase:
    case veMethodCall:
    case veProcedureCall:
    case veInlineCode:
        if (BodyButton)
            DrawConnector(canvas, 2);
        DrawConnector(canvas, 1);
        break;
    default:
        DrawConnector(canvas, 1);
        break;
    }
}

void VDFlowNode::DrawConnector(TCanvas& canvas, int mode)
{
    if (!canvas.Painter())
        return;
    switch (mode) {
    case 1:
        DrawDown(canvas);
        break;
    case 2:
        DrawSide(canvas);
        break;
    case 3:
        DrawBlock(canvas);
        break;
    default:
        break;
    }
}

namespace {

// Arrowheads of half size `half`: tip at (x, y), pointing down, left or right.
void ArrowDown(TCanvas& canvas, int x, int top, int half)
{
    for (int i = 0; i <= half; ++i) {
        canvas.MoveTo(x - i, top - i);
        canvas.LineTo(x + i, top - i);
    }
}

void ArrowLeft(TCanvas& canvas, int tip, int mid, int half)
{
    for (int i = 0; i <= half; ++i) {
        canvas.MoveTo(tip + i, mid - i);
        canvas.LineTo(tip + i, mid + i);
    }
}

void ArrowRight(TCanvas& canvas, int tip, int mid, int half)
{
    for (int i = 0; i <= half; ++i) {
        canvas.MoveTo(tip - i, mid - i);
        canvas.LineTo(tip - i, mid + i);
    }
}

} // namespace

void VDFlowNode::DrawDown(TCanvas& canvas)
{
    const VDFlowNode* next = GetNext();
    if (!next || next->OrderIndex < 0)
        return;
    if (!Chart->ScreenMode && !InPrintBand() && !next->InPrintBand())
        return;
    const float zoom = Chart->Zoom;
    const int x = BoxLeft() + Scaled(zoom, 111);
    const int top = next->BoxTop();
    canvas.MoveTo(x, static_cast<int>(Y) + Scaled(zoom, 44));
    canvas.LineTo(x, top);
    ArrowDown(canvas, x, top, Scaled(zoom, 5));
}

void VDFlowNode::DrawSide(TCanvas& canvas)
{
    const float zoom = Chart->Zoom;
    const int mid = BoxTop() + Scaled(zoom, 17);
    const int half = Scaled(zoom, 5);
    if (BodyButton) {
        if (!Chart->ScreenMode)
            return;
        const int end = BoxLeft() - Scaled(zoom, 10);
        canvas.MoveTo(BoxLeft(), mid);
        canvas.LineTo(end, mid);
        ArrowLeft(canvas, end, mid, half);
        return;
    }
    const VDFlowNode* next = GetNext();
    if (!next || next->OrderIndex < 0)
        return;
    if (!Chart->ScreenMode && !InPrintBand() && !next->InPrintBand())
        return;
    const int end = next->GetBoxRect().Right;
    canvas.MoveTo(BoxLeft(), mid);
    canvas.LineTo(end, mid);
    ArrowLeft(canvas, end, mid, half);
}

void VDFlowNode::DrawBlock(TCanvas& canvas)
{
    const float zoom = Chart->Zoom;
    const int half = Scaled(zoom, 5);
    const TRect box = GetBoxRect();
    const int mid = box.Top + Scaled(zoom, 17);
    if (const VDFlowNode* branch = GetBranch()) {
        if (branch->OrderIndex < 0)
            return;
        if (!Chart->ScreenMode && !InPrintBand() && !branch->InPrintBand())
            return;
        const int tip = branch->GetBoxRect().Left;
        canvas.MoveTo(box.Right, mid);
        canvas.LineTo(tip, mid);
        ArrowRight(canvas, tip, mid, half);
        return;
    }
    const VDFlowNode* end = BlockEnd;
    if (!end || end->OrderIndex < 0)
        return;
    const TRect endBox = end->GetBoxRect();
    const int endMid = endBox.Top + Scaled(zoom, 17);
    if (Chart->ScreenMode) {
        const int right = static_cast<int>(RightX) - 1;
        canvas.MoveTo(box.Right, mid);
        canvas.LineTo(right, mid);
        canvas.LineTo(right, endMid);
        canvas.LineTo(endBox.Right, endMid);
        if (GetKind() == veRepeatUntil)
            ArrowLeft(canvas, box.Right, mid, half);
        else
            ArrowLeft(canvas, endBox.Right, endMid, half);
        return;
    }
    // In print the line could cross pages: numbered stubs at both ends.
    auto number = [&](int left, const TRect& at) {
        SetFont(canvas, Scaled(zoom, 8), true);
        canvas.Brush.Color = clWhite;
        canvas.Brush.Style = bsSolid;
        const std::string text = std::to_string(BlockNumber);
        canvas.TextOut(left, at.Top + (at.Height() - canvas.TextHeight(text)) / 2, text);
    };
    if (InPrintBand()) {
        for (int i = 0; i <= half; ++i) {
            canvas.MoveTo(box.Right + half - i, mid - i);
            canvas.LineTo(box.Right + half - i, mid + i);
        }
        number(box.Right + Scaled(zoom, 10), box);
    }
    if (end->InPrintBand()) {
        ArrowLeft(canvas, endBox.Right, endMid, half);
        number(endBox.Right + Scaled(zoom, 10), endBox);
    }
}

// Paint events draw the box from the layout: redrawing it is asking for
// that, at once or at the control's next PaintNodes.
void VDFlowNode::Redraw(bool toScreen)
{
    if (toScreen)
        CopyToScreen();
    else
        Chart->NoteDirty(this);
}

void VDFlowNode::CopyToScreen()
{
    Dirty = false;
    Chart->CopyRectToScreen(GetBoxRect());
}

bool VDFlowNode::OpenEditor()
{
    switch (GetKind()) {
    case veDecision:
        EditDecision(this);
        return true;
    case veEndDecision:
        EditDecision(BlockStart);
        return true;
    case veNoDecision: {
        const VDFlowNode* after = BlockEnd ? BlockEnd->GetNext() : nullptr;
        EditDecision(after ? after->BlockStart : nullptr);
        return true;
    }
    case veEndNoDecision: {
        const VDFlowNode* next = GetNext();
        EditDecision(next ? next->BlockStart : nullptr);
        return true;
    }
    case veRepeatForCount:
        EditFor(this);
        return true;
    case veEndRepeatForCount:
        EditFor(BlockStart);
        return true;
    case veRepeatWhile:
        EditWhile(this);
        return true;
    case veEndRepeatWhile:
        EditWhile(BlockStart);
        return true;
    case veRepeatUntil:
        EditUntil(BlockEnd);
        return true;
    case veEndRepeatUntil:
        EditUntil(this);
        return true;
    case veCase:
        EditCase(this);
        return true;
    case veAssignment:
        EditAssignment(this);
        return true;
    case veMethodCall:
    case veProcedureCall:
        EditCall(this);
        return true;
    default:
        return false;
    }
}

namespace {

bool IsKind(const VDFlowNode* node, std::uint8_t kind) { return node && node->GetKind() == kind; }

// An accepted edit: the code to the node that holds it, the caption to
// every node of the construct that shows it, then a repaint (texts move
// nothing).
void WriteBack(VDFlowChart* chart, VDFlowNode* holder, const std::string& code, const std::string& caption,
               std::initializer_list<VDFlowNode*> captioned)
{
    holder->SetByteCode(code);
    for (VDFlowNode* node : captioned)
        if (node)
            node->SetDescription(caption);
    chart->ShowEdited();
}

} // namespace

void VDFlowNode::EditDecision(VDFlowNode* decision)
{
    if (!IsKind(decision, veDecision))
        return;
    std::string code = decision->GetByteCode();
    std::string caption;
    if (!::EditCondition(Chart, code, caption, Chart->getGlobals(), Chart->getLocals()) || code.empty())
        return;
    VDFlowNode* branch = decision->GetBranch();
    WriteBack(Chart, decision, code, caption,
              {decision, decision->BlockEnd, branch, branch ? branch->BlockEnd : nullptr});
}

void VDFlowNode::EditWhile(VDFlowNode* start)
{
    if (!IsKind(start, veRepeatWhile))
        return;
    std::string code = start->GetByteCode();
    std::string caption;
    if (!::EditCondition(Chart, code, caption, Chart->getGlobals(), Chart->getLocals()) || code.empty())
        return;
    WriteBack(Chart, start, code, caption, {start, start->BlockEnd});
}

void VDFlowNode::EditUntil(VDFlowNode* end)
{
    if (!IsKind(end, veEndRepeatUntil))
        return;
    std::string code = end->GetByteCode();
    std::string caption;
    if (!::EditCondition(Chart, code, caption, Chart->getGlobals(), Chart->getLocals()) || code.empty())
        return;
    WriteBack(Chart, end, code, caption, {end, end->BlockStart});
}

void VDFlowNode::EditFor(VDFlowNode* start)
{
    if (!IsKind(start, veRepeatForCount))
        return;
    std::string code = start->GetByteCode();
    std::string caption;
    if (!::EditForLoop(Chart, code, caption, Chart->getGlobals(), Chart->getLocals()) || code.empty())
        return;
    WriteBack(Chart, start, code, caption, {start, start->BlockEnd});
}

void VDFlowNode::EditAssignment(VDFlowNode* node)
{
    std::string code = node->GetByteCode();
    std::string caption;
    if (!::EditAssignment(Chart, code, caption, Chart->getGlobals(), Chart->getLocals()) || code.empty())
        return;
    WriteBack(Chart, node, code, caption, {node});
}

void VDFlowNode::EditCall(VDFlowNode* node)
{
    std::string code = node->GetByteCode();
    std::string caption;
    const bool recognised = ::EditProcedureCall(Chart, code, caption, Chart->getUnit(), Chart->getLocals()) ||
                            ::EditMethodCall(Chart, code, caption, Chart->getGlobals(), Chart->getLocals());
    if (!recognised || code.empty())
        return;
    WriteBack(Chart, node, code, caption, {node});
}

void VDFlowNode::EditCase(VDFlowNode* node)
{
    const VDFlowNode* match = node->BlockStart;
    if (!IsKind(match, veFindMatch))
        return;
    const std::unique_ptr<P_SwitchStatement> subject = P_SwitchStatement::Parse(match->GetByteCode());
    const TSymbol* symbol =
        subject ? ResolveSymbol(subject->GetSubject(), Chart->getLocals(), Chart->getGlobals()) : nullptr;
    if (!symbol)
        return;
    const TMosType type = symbol->GetType();
    std::string code = node->GetByteCode();
    std::string caption;
    if (!::EditCaseValue(Chart, code, caption, type.TypeCode, type.ClassName, type.IsArray, Chart->getGlobals(),
                         Chart->getLocals()) ||
        code.empty())
        return;
    node->SetByteCode(code);
    node->SetDescription(caption);
    // A body that is gone leaves nothing to rename; the value still counts.
    const TMosUnit* unit = Chart->getUnit();
    if (TMosProcedure* body = unit ? unit->FindProcedure(node->GetBodyID()) : nullptr) {
        body->SetName("Case " + caption);
        body->SetCaption(body->GetName());
    }
    Chart->ShowEdited();
}

void VDFlowNode::ShowCallHelp()
{
    const auto& help = ChartHooks().ShowHelpOnMethod;
    TClassRegistry* registry = Chart->getClassRegistry();
    if (const auto call = P_ProcedureCall::Parse(GetByteCode())) {
        const TMosUnit* unit = Chart->getUnit();
        if (!unit)
            return;
        const TMosType type = unit->GetClassType();
        TMethodInfo* method = registry ? registry->FindMethodById(type.ClassName, call->GetId()) : nullptr;
        if (help)
            help(method, type);
        return;
    }
    const auto call = P_MethodCall::Parse(GetByteCode());
    if (!call)
        return;
    TSymbol* symbol = ResolveSymbol(call->GetTarget(), Chart->getLocals(), Chart->getGlobals());
    if (!symbol)
        return;
    const TMosType type = symbol->GetType();
    TMethodInfo* method = registry ? registry->FindMethodById(type.ClassName, call->GetCall()->GetId()) : nullptr;
    if (help)
        help(method, type);
}

std::string ElementHelpPage(std::uint8_t kind)
{
    switch (kind) {
    case veDecision:
    case veEndDecision:
    case veNoDecision:
    case veEndNoDecision: return "drawing#if";
    case veRepeatForCount:
    case veEndRepeatForCount: return "drawing#for";
    case veRepeatWhile:
    case veEndRepeatWhile:
    case veRepeatUntil:
    case veEndRepeatUntil: return "drawing#repeat";
    case veFindMatch:
    case veCase:
    case veEndOfMatch: return "drawing#case";
    case veAssignment: return "drawing#put";
    case veMethodCall:
    case veProcedureCall: return "drawing#calls";
    case veInlineCode: return "drawing#inline";
    default: return "drawing";
    }
}

void VDFlowNode::ShowElementHelp()
{
    if (const auto& help = ChartHooks().ShowHelpOnElement)
        help(ElementHelpPage(GetKind()));
}

// ------------------------------------------------------------ element pictures

namespace {

constexpr int PictureSize = 32;

// What tells the elements apart in the chart is the bold name in their
// boxes: each picture's first box shows its element's word from the
// button's name, as large as fits.
const char* ElementWord(std::uint8_t kind)
{
    switch (kind) {
    case veRepeatForCount: return "For";
    case veRepeatUntil: return "Until";
    case veRepeatWhile: return "While";
    case veDecision: return "If";
    case veFindMatch: return "Match";
    case veCase: return "Case";
    case veAssignment: return "Put";
    case veProcedureCall: return "Proc";
    case veMethodCall: return "Call";
    case veInlineCode: return "Java";
    default: return "";
    }
}

void DrawWord(TCanvas& canvas, const TRect& box, const std::string& word)
{
    canvas.Brush.Style = bsClear;
    canvas.Font.SetColor(clBlack);
    for (int pixels = box.Height() - 2; pixels >= 5; --pixels) {
        SetFont(canvas, pixels, true);
        if (canvas.TextWidth(word) <= box.Width() - 3 || pixels == 5)
            break;
    }
    const int left = box.Left + (box.Width() - canvas.TextWidth(word)) / 2;
    const int top = box.Top + (box.Height() - canvas.TextHeight(word)) / 2;
    canvas.TextOut(left, top, word);
    canvas.Brush.Style = bsSolid;
}

// One box of the chart in small: white inside a black frame, with the
// element's word, or with the kind's icon and a text line when it has none.
void DrawSmallBox(TCanvas& canvas, const TRect& box, std::uint8_t kind, TIconList* icons)
{
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    canvas.Rectangle(box);
    if (const std::string word = ElementWord(kind); !word.empty()) {
        DrawWord(canvas, box, word);
        return;
    }
    const int side = box.Height() - 4;
    const std::int32_t icon = ElementIcon(kind);
    if (icons && icon > 0 && side > 0)
        if (TBitmap* bitmap = icons->GetImage(icon))
            canvas.Painter()->drawImage(QRect(box.Left + 2, box.Top + 2, side, side), bitmap->Image());
    const int textLeft = box.Left + side + 4;
    const int textRight = box.Right - 3;
    if (textRight <= textLeft)
        return;
    const int row = box.Top + box.Height() / 2;
    canvas.MoveTo(textLeft, row);
    canvas.LineTo(textRight, row);
}

void DrawSingle(TCanvas& canvas, std::uint8_t kind, TIconList* icons)
{
    const bool body = kind == veCase || kind == veProcedureCall || kind == veInlineCode;
    const int left = body ? 7 : 2;
    const TRect box = Bounds(left, 2, PictureSize - 2 - left, 18);
    DrawSmallBox(canvas, box, kind, icons);
    const int x = box.Left + box.Width() / 2;
    canvas.MoveTo(x, box.Bottom);
    canvas.LineTo(x, PictureSize - 2);
    ArrowDown(canvas, x, PictureSize - 2, 3);
    if (!body)
        return;
    const int mid = box.Top + box.Height() / 2;
    canvas.MoveTo(box.Left, mid);
    canvas.LineTo(1, mid);
    ArrowLeft(canvas, 1, mid, 3);
}

void DrawSmallBlock(TCanvas& canvas, std::uint8_t kind, TIconList* icons)
{
    const TRect start = Bounds(0, 0, 27, 17);
    const TRect end = Bounds(0, 22, 27, 10);
    DrawSmallBox(canvas, start, kind, icons);
    DrawSmallBox(canvas, end, BlockEndKind(kind), icons);
    const int x = start.Width() / 2;
    canvas.MoveTo(x, start.Bottom);
    canvas.LineTo(x, end.Top);
    ArrowDown(canvas, x, end.Top - 1, 2);
    const int startMid = start.Top + start.Height() / 2;
    const int endMid = end.Top + end.Height() / 2;
    const int right = PictureSize - 2;
    canvas.MoveTo(start.Right, startMid);
    canvas.LineTo(right, startMid);
    canvas.LineTo(right, endMid);
    canvas.LineTo(end.Right, endMid);
    if (kind == veRepeatUntil)
        ArrowLeft(canvas, start.Right, startMid, 2);
    else
        ArrowLeft(canvas, end.Right, endMid, 2);
}

void DrawSmallDecision(TCanvas& canvas, TIconList* icons)
{
    const TRect yes = Bounds(0, 1, 14, 14);
    const TRect no = Bounds(18, 1, 14, 14);
    const TRect endYes = Bounds(0, 21, 14, 10);
    const TRect endNo = Bounds(18, 21, 14, 10);
    DrawSmallBox(canvas, yes, veDecision, icons);
    DrawSmallBox(canvas, no, veNoDecision, icons);
    DrawSmallBox(canvas, endYes, veEndDecision, icons);
    DrawSmallBox(canvas, endNo, veEndNoDecision, icons);
    const int top = yes.Top + yes.Height() / 2;
    canvas.MoveTo(yes.Right, top);
    canvas.LineTo(no.Left, top);
    ArrowRight(canvas, no.Left, top, 2);
    for (const TRect* box : {&yes, &no}) {
        const int x = box->Left + box->Width() / 2;
        canvas.MoveTo(x, box->Bottom);
        canvas.LineTo(x, endYes.Top);
        ArrowDown(canvas, x, endYes.Top - 1, 2);
    }
    const int bottom = endYes.Top + endYes.Height() / 2;
    canvas.MoveTo(endNo.Left, bottom);
    canvas.LineTo(endYes.Right, bottom);
    ArrowLeft(canvas, endYes.Right, bottom, 2);
}

} // namespace

QImage ElementKindPicture(std::uint8_t kind, bool elseBranch, TIconList* icons)
{
    // White, as the chart's background.
    TBitmap picture;
    picture.SetSize(PictureSize, PictureSize);
    TCanvas& canvas = picture.Canvas();
    if (!canvas.Painter())
        return {};
    canvas.Painter()->setRenderHint(QPainter::Antialiasing, false);
    if (kind == veDecision && elseBranch)
        DrawSmallDecision(canvas, icons);
    else if (BlockEndKind(kind) != veNoKind)
        DrawSmallBlock(canvas, kind, icons);
    else
        DrawSingle(canvas, kind, icons);
    return picture.Image().copy();
}
