#include "flowchart/flowchartmodel.h"
#include "flowchart/vdflowchart.h"

#include <algorithm>

#include "language/procedurepeer.h"
#include "model/inlinecode.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "platform/ui/dialogs.h"

namespace {

const char* const SOnlyCaseHere = "You can only insert a Case Element here!";
const char* const SNoCaseHere = "You can not insert a Case Element here!";
const char* const SInlineCodeDescription = "User inserted inline source code";

struct TBlockLook {
    std::uint8_t EndKind;
    std::int32_t StartIcon;
    std::int32_t EndIcon;
};

bool BlockLook(std::uint8_t kind, TBlockLook& look)
{
    switch (kind) {
    case veDecision:
    case veRepeatForCount:
    case veRepeatWhile:
    case veRepeatUntil:
    case veFindMatch: {
        const std::uint8_t end = BlockEndKind(kind);
        look = {end, ElementIcon(kind), ElementIcon(end)};
        return true;
    }
    default: return false;
    }
}

} // namespace

std::int32_t ElementIcon(std::uint8_t kind)
{
    switch (kind) {
    case veDecision: return 14;
    case veEndDecision:
    case veEndNoDecision: return 13;
    case veNoDecision: return 15;
    case veRepeatForCount:
    case veRepeatWhile:
    case veRepeatUntil: return 17;
    case veEndRepeatForCount:
    case veEndRepeatWhile:
    case veEndRepeatUntil: return 18;
    case veFindMatch:
    case veCase: return 21;
    case veEndOfMatch: return 22;
    case veAssignment: return 19;
    case veMethodCall:
    case veProcedureCall:
    case veInlineCode: return 10;
    default: return 0;
    }
}

std::uint8_t BlockEndKind(std::uint8_t startKind)
{
    switch (startKind) {
    case veStart: return veEnd;
    case veDecision: return veEndDecision;
    case veNoDecision: return veEndNoDecision;
    case veRepeatForCount: return veEndRepeatForCount;
    case veRepeatWhile: return veEndRepeatWhile;
    case veRepeatUntil: return veEndRepeatUntil;
    case veFindMatch: return veEndOfMatch;
    default: return veNoKind;
    }
}

std::string BlockTitle(std::uint8_t kind)
{
    switch (kind) {
    case veStart: return "Start";
    case veEnd: return "End";
    case veDecision: return "Make Decision";
    case veEndDecision: return "End Decision.";
    case veNoDecision: return "No Decision";
    case veEndNoDecision: return "End No Decision";
    case veRepeatForCount: return "Repeat For Count...";
    case veEndRepeatForCount: return "End Repeat For Count.";
    case veRepeatWhile: return "Repeat While...";
    case veEndRepeatWhile: return "End Repeat While.";
    case veRepeatUntil: return "Repeat Until...";
    case veEndRepeatUntil: return "End Repeat Until.";
    case veFindMatch: return "Find A Match For...";
    case veCase: return "Case ";
    case veEndOfMatch: return "End Of Match";
    case veInlineCode: return "Inline Code";
    default: return {};
    }
}

// ------------------------------------------------------------ the plain chart

VDFlowChartModel::~VDFlowChartModel() { ClearNodes(); }

VDFlowNodeModel* VDFlowChartModel::AddNode(std::unique_ptr<VDFlowNodeModel> node)
{
    const auto existing = NodeMap.find(node->ID);
    if (existing != NodeMap.end())
        RemoveNode(existing->second.get());
    VDFlowNodeModel* added = node.get();
    NodeMap[added->ID] = std::move(node);
    return added;
}

void VDFlowChartModel::RemoveNode(VDFlowNodeModel* node)
{
    if (FirstNode == node)
        FirstNode = nullptr;
    const auto found = NodeMap.find(node->ID);
    if (found != NodeMap.end() && found->second.get() == node)
        NodeMap.erase(found);
}

void VDFlowChartModel::Clear()
{
    FirstNode = nullptr;
    while (!NodeMap.empty())
        RemoveNode(NodeMap.begin()->second.get());
}

void VDFlowChartModel::ClearNodes()
{
    FirstNode = nullptr;
    NodeMap.clear();
}

VDFlowNodeModel* VDFlowChartModel::FindNode(std::int32_t id) const
{
    const auto found = NodeMap.find(id);
    return found == NodeMap.end() ? nullptr : found->second.get();
}

bool VDFlowChartModel::HasNode(const VDFlowNodeModel* node) const
{
    return node && FindNode(node->ID) == node;
}

// ------------------------------------------------------------ the procedure chart

VDProcFlowChartModel::VDProcFlowChartModel(TMosProcedurePeer* procedurePeer) : ProcedurePeer(procedurePeer) {}

VDProcFlowChartModel::~VDProcFlowChartModel()
{
    if (FlowChart)
        FlowChart->ModelDestroyed();
    ProcedurePeer = nullptr;
    Nodes.clear();
}

TSymbolTable* VDProcFlowChartModel::GetLocals()
{
    const TMosProcedure* procedure = GetProcedure();
    return procedure ? procedure->GetLocals() : nullptr;
}

TSymbolTable* VDProcFlowChartModel::GetGlobals()
{
    const TMosUnit* unit = GetUnit();
    return unit ? unit->GetSymbols() : nullptr;
}

VDFlowNodeModel* VDProcFlowChartModel::AddNode(std::unique_ptr<VDFlowNodeModel> node)
{
    Nodes.push_back(node.get());
    VDFlowNodeModel* added = VDFlowChartModel::AddNode(std::move(node));
    if (FlowChart)
        FlowChart->CreateNode(added);
    AddNodeReferences(this, added);
    SetModified(true);
    return added;
}

void VDProcFlowChartModel::RemoveNode(VDFlowNodeModel* node)
{
    RemoveNodeReferences(this, node);
    // The drawn node reads its model while it goes.
    if (FlowChart)
        FlowChart->DeleteNode(node);
    Nodes.erase(std::remove(Nodes.begin(), Nodes.end(), node), Nodes.end());
    VDFlowChartModel::RemoveNode(node);
    SetModified(true);
}

std::vector<TChartElement> VDProcFlowChartModel::GetElements()
{
    std::vector<TChartElement> elements;
    elements.reserve(GetNodes().size());
    for (VDFlowNodeModel* node : GetNodes())
        elements.push_back({node, node->ByteCode});
    return elements;
}

void VDProcFlowChartModel::Clear()
{
    VDFlowChartModel::Clear();
    Nodes.clear();
    SetModified(true);
}

TMosProcedure* VDProcFlowChartModel::GetProcedure() const
{
    return ProcedurePeer ? ProcedurePeer->GetProcedure() : nullptr;
}

TMosUnit* VDProcFlowChartModel::GetUnit() const
{
    const TMosProcedure* procedure = GetProcedure();
    return procedure ? procedure->GetUnit() : nullptr;
}

VDFlowChartPeer* VDProcFlowChartModel::GetChartPeer() const
{
    return ProcedurePeer ? ProcedurePeer->GetChartPeer() : nullptr;
}

std::string VDProcFlowChartModel::GetFullName() const
{
    const TMosUnit* unit = GetUnit();
    const TMosProcedure* procedure = GetProcedure();
    return (unit ? unit->GetName() : std::string()) + "." + (procedure ? procedure->GetName() : std::string());
}

void VDProcFlowChartModel::SetModified(bool modified)
{
    Properties.Assign(cpModified, modified);
    if (!modified)
        return;
    if (TMosProcedure* procedure = GetProcedure())
        procedure->SetModified(true);
}

void VDProcFlowChartModel::RecomputeMaxID()
{
    MaxID = NodeMap.empty() ? 0 : NodeMap.rbegin()->first;
}

// ------------------------------------------------------------ creating and inserting

VDFlowNodeModel* VDProcFlowChartModel::NewNode(const std::string& name, std::int32_t auxId, std::int32_t icon,
                                               std::uint8_t shape, std::uint8_t kind, const std::string& byteCode,
                                               const std::string& description)
{
    return VDFlowNodeModel::Create(this, name, auxId, ++MaxID, icon, shape, kind, std::string(), byteCode,
                                   description);
}

VDFlowNodeModel* VDProcFlowChartModel::CreateStartAndEnd(const std::string& name)
{
    std::string description = name;
    if (description.empty() && GetProcedure())
        description = GetProcedure()->GetName();
    VDFlowNodeModel* start = NewNode("Start", 0, 20, 1, veStart, std::string(), description);
    VDFlowNodeModel* end = NewNode("End", 0, 11, 1, veEnd, std::string(), description);
    start->SetNext(end);
    end->SetPrevious(start);
    FirstNode = start;
    if (FlowChart)
        FlowChart->setSelected(FlowChart->GetElementByID(start->ID));
    return start;
}

void VDProcFlowChartModel::UpdateProcedureName()
{
    const TMosProcedure* procedure = GetProcedure();
    if (!FirstNode || !procedure)
        return;
    VDFlowNodeModel* last = FirstNode;
    // A chain longer than the chart has nodes runs in a circle.
    for (size_t steps = 0; last->GetNext() && steps < NodeMap.size(); ++steps)
        last = last->GetNext();
    const std::string& name = procedure->GetName();
    // Showing a page names its Start and End again: only a new name is a change.
    if (FirstNode->Description == name && last->Description == name)
        return;
    FirstNode->Description = name;
    last->Description = name;
    SetModified(true);
}

bool VDProcFlowChartModel::MayInsert(const VDFlowNodeModel* anchor, std::uint8_t kind) const
{
    // Everything goes between the anchor and the node before it.
    if (!HasNode(anchor) || !anchor->GetPrevious())
        return false;
    const bool caseAnchor = anchor->Kind == veCase || anchor->Kind == veEndOfMatch;
    if (kind == veCase && !caseAnchor) {
        ShowErrorAbort(SNoCaseHere);
        return false;
    }
    if (kind != veCase && caseAnchor) {
        ShowErrorAbort(SOnlyCaseHere);
        return false;
    }
    return true;
}

void VDProcFlowChartModel::InsertBefore(VDFlowNodeModel* first, VDFlowNodeModel* last, VDFlowNodeModel* anchor)
{
    VDFlowNodeModel* previous = anchor->GetPrevious();
    first->SetPrevious(previous);
    last->SetNext(anchor);
    previous->SetNext(first);
    anchor->SetPrevious(last);
}

VDFlowNodeModel* VDProcFlowChartModel::InsertElement(const std::string& name, const std::string& description,
                                                     VDFlowNodeModel* anchor, std::int32_t auxId, std::uint8_t kind,
                                                     const std::string& byteCode)
{
    switch (kind) {
    case veCase:
    case veAssignment:
    case veMethodCall:
    case veProcedureCall: break;
    default: return nullptr;
    }
    const std::int32_t icon = ElementIcon(kind);
    if (!MayInsert(anchor, kind))
        return nullptr;
    VDFlowNodeModel* node = NewNode(name, auxId, icon, 0, kind, byteCode, description);
    InsertBefore(node, node, anchor);
    return node;
}

VDFlowNodeModel* VDProcFlowChartModel::InsertBlock(const std::string& description, const std::string& byteCode,
                                                   VDFlowNodeModel* anchor, std::int32_t auxId, std::uint8_t kind)
{
    TBlockLook look{};
    if (!BlockLook(kind, look) || !MayInsert(anchor, kind))
        return nullptr;
    const bool conditionAtEnd = kind == veRepeatUntil;
    VDFlowNodeModel* start = NewNode(BlockTitle(kind), auxId, look.StartIcon, 0, kind,
                                     conditionAtEnd ? std::string() : byteCode, description);
    VDFlowNodeModel* end = NewNode(BlockTitle(look.EndKind), auxId, look.EndIcon, 0, look.EndKind,
                                   conditionAtEnd ? byteCode : std::string(), description);
    start->SetNext(end);
    end->SetPrevious(start);
    InsertBefore(start, end, anchor);
    return start;
}

VDFlowNodeModel* VDProcFlowChartModel::InsertDecision(const std::string& description, const std::string& byteCode,
                                                      VDFlowNodeModel* anchor)
{
    if (!MayInsert(anchor, veDecision))
        return nullptr;
    VDFlowNodeModel* decision = NewNode("Make Decision", 0, ElementIcon(veDecision), 0, veDecision, byteCode, description);
    VDFlowNodeModel* endDecision = NewNode("End Make Decision", 0, ElementIcon(veEndDecision), 0, veEndDecision, byteCode, description);
    VDFlowNodeModel* noDecision = NewNode("No Decision", 0, ElementIcon(veNoDecision), 0, veNoDecision, byteCode, description);
    VDFlowNodeModel* endNoDecision = NewNode("End No Decision", 0, ElementIcon(veEndNoDecision), 0, veEndNoDecision, byteCode, description);
    decision->SetNext(endDecision);
    decision->SetBranch(noDecision);
    endDecision->SetPrevious(decision);
    noDecision->SetNext(endNoDecision);
    endNoDecision->SetPrevious(noDecision);
    endNoDecision->SetNext(endDecision);
    InsertBefore(decision, endDecision, anchor);
    return decision;
}

VDFlowNodeModel* VDProcFlowChartModel::InsertInlineCode(const std::string& byteCode, std::int32_t pageId,
                                                        VDFlowNodeModel* anchor)
{
    if (!MayInsert(anchor, veInlineCode))
        return nullptr;
    VDFlowNodeModel* node = NewNode("Inline Code", pageId, ElementIcon(veInlineCode), 0, veInlineCode, byteCode, SInlineCodeDescription);
    InsertBefore(node, node, anchor);
    return node;
}

// ------------------------------------------------------------ deleting and attaching

VDProcFlowChartModel* VDProcFlowChartModel::CaseBodyChart(const VDFlowNodeModel* caseNode) const
{
    const TMosUnit* unit = GetUnit();
    TMosProcedure* body = unit ? unit->FindProcedure(caseNode->AuxID) : nullptr;
    if (!body || body == GetProcedure())
        return nullptr;
    return body->GetPeer()->GetChartModel();
}

void VDProcFlowChartModel::DeleteNodes(const TFlowNodeList& nodes)
{
    std::set<const TMosProcedure*> deleting{GetProcedure()};
    DeleteNodes(nodes, deleting);
}

void VDProcFlowChartModel::DeleteNodes(const TFlowNodeList& nodes, std::set<const TMosProcedure*>& deleting)
{
    // By address only: a node named twice, or a body's case naming this
    // chart, may already be freed.
    const auto held = [this](const VDFlowNodeModel* node) {
        return std::find(Nodes.begin(), Nodes.end(), node) != Nodes.end();
    };
    for (VDFlowNodeModel* node : nodes) {
        if (!held(node))
            continue; // named twice, or not of this chart
        if (node->Kind == veCase) {
            TMosUnit* unit = GetUnit();
            TMosProcedure* body = unit ? unit->FindProcedure(node->AuxID) : nullptr;
            // A body already being deleted further up names its own case.
            if (body && deleting.insert(body).second) {
                if (VDProcFlowChartModel* chart = body->GetPeer()->GetChartModel())
                    chart->DeleteNodes(TFlowNodeList(chart->Nodes), deleting);
                unit->RemoveProcedure(body);
            }
        }
        if (!held(node))
            continue;
        const bool inlineCode = node->Kind == veInlineCode;
        const std::int32_t page = node->AuxID;
        RemoveNode(node);
        if (inlineCode)
            LetGoOfInlineCode(page);
    }
}

// The code's page closes and leaves the page history with its last
// element: typed there, nothing would reach the program. A pasted copy
// shares the page, and keeps it.
void VDProcFlowChartModel::LetGoOfInlineCode(std::int32_t page)
{
    TMosUnit* unit = GetUnit();
    VDInlineCode* code = unit ? unit->FindInlineCode(page) : nullptr;
    if (!code)
        return;
    for (TMosProcedure* procedure : unit->GetProcedures()) {
        const VDProcFlowChartModel* chart = procedure->GetPeer() ? procedure->GetPeer()->GetChartModel() : nullptr;
        if (!chart)
            continue;
        for (const VDFlowNodeModel* node : chart->Nodes)
            if (node->Kind == veInlineCode && node->AuxID == page)
                return;
    }
    code->NotifyDestroyed();
}

void VDProcFlowChartModel::ConnectBodies()
{
    TMosProcedure* procedure = GetProcedure();
    TMosUnit* unit = GetUnit();
    if (!procedure || !unit)
        return;
    for (VDFlowNodeModel* node : TFlowNodeList(Nodes)) {
        if (node->Kind == veCase) {
            TMosProcedure* body = unit->FindProcedure(node->AuxID);
            if (body && body != procedure)
                body->ShareLocals(procedure);
        } else if (node->Kind == veInlineCode) {
            unit->AddInlineCode(std::make_unique<VDInlineCode>(procedure, unit, node->AuxID));
        }
    }
}
