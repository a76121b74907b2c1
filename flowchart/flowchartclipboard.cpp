#include "flowchart/flowchartclipboard.h"

#include <set>

#include "model/mosprocedure.h"
#include "model/objectmanager.h"
#include "model/peers.h"
#include "platform/ui/dialogs.h"

namespace {

// Replays copied nodes into one target chart.
class TChartReplay {
public:
    TChartReplay(VDFlowChartClipBoard& clipboard, VDProcFlowChartModel& target) : Clipboard(clipboard), Target(target)
    {
    }

    void ReplayChart(const VDFlowChartModel& copied, VDFlowNodeModel* anchor)
    {
        const VDFlowNodeModel* x = copied.GetFirstNode();
        for (size_t steps = 0; x && steps <= copied.GetNodeMap().size(); ++steps) {
            ReplayNode(x, anchor);
            x = x ? x->GetNext() : nullptr;
        }
    }

private:
    // May leave the cursor on the end of the block it replayed.
    void ReplayNode(const VDFlowNodeModel*& x, VDFlowNodeModel* anchor)
    {
        switch (x->Kind) {
        case veStart:
        case veDecision:
        case veRepeatForCount:
        case veRepeatWhile:
        case veRepeatUntil:
        case veFindMatch:
            ReplayBlock(x, anchor);
            return;
        case veCase:
        case veUnusedOpcode16:
        case veAssignment:
        case veMethodCall:
        case veProcedureCall:
        case 20:
        case veInlineCode:
            InsertCopy(*x, anchor);
            return;
        default:
            return;
        }
    }

    VDFlowNodeModel* InsertCopy(const VDFlowNodeModel& x, VDFlowNodeModel* anchor)
    {
        switch (x.Kind) {
        case veStart:
            return Target.CreateStartAndEnd(x.Description);
        case veDecision:
            if (x.BranchID != 0)
                return Target.InsertDecision(x.Description, x.ByteCode, anchor);
            return Target.InsertBlock(x.Description, x.ByteCode, anchor, x.AuxID, x.Kind);
        case veRepeatForCount:
        case veRepeatWhile:
        case veFindMatch:
            return Target.InsertBlock(x.Description, x.ByteCode, anchor, x.AuxID, x.Kind);
        case veRepeatUntil:
            return Target.InsertBlock(x.Description, std::string(), anchor, x.AuxID, x.Kind);
        case veCase:
            return InsertCase(x, anchor);
        case veAssignment:
        case veMethodCall:
        case veProcedureCall:
            return Target.InsertElement(x.Name, x.Description, anchor, x.AuxID, x.Kind, x.ByteCode);
        case veInlineCode:
            return Target.InsertInlineCode(x.ByteCode, x.AuxID, anchor);
        default:
            return nullptr;
        }
    }

    VDFlowNodeModel* InsertCase(const VDFlowNodeModel& x, VDFlowNodeModel* anchor)
    {
        TMosProcedure* procedure = Target.GetProcedure();
        TMosProcedure* body = procedure ? procedure->CreateCaseBranch(x.Description) : nullptr;
        if (!body)
            return nullptr;
        VDFlowNodeModel* node = Target.InsertElement(x.Name, x.Description, anchor, body->GetId(), veCase, x.ByteCode);
        if (!node) {
            // Refused: the new body has no case to belong to.
            body->GetUnit()->RemoveProcedure(body);
            return nullptr;
        }
        if (VDProcFlowChartModel* bodyChart = body->GetPeer()->GetChartModel()) {
            TChartReplay inner(Clipboard, *bodyChart);
            inner.ReplayChart(*Clipboard.GetClipboardCaseChart(x.AuxID), nullptr);
        }
        return node;
    }

    void ReplayBlock(const VDFlowNodeModel*& x, VDFlowNodeModel* anchor)
    {
        const std::uint8_t endKind = BlockEndKind(x->Kind);
        const size_t limit = x->GetOwner()->GetNodeMap().size();
        const VDFlowNodeModel* branch = x->Kind == veDecision ? x->GetBranch() : nullptr;
        VDFlowNodeModel* start = InsertCopy(*x, anchor);
        x = x->GetNext();
        if (!start) {
            // Nothing to receive the body: skip it up to the block's end.
            for (size_t steps = 0; x && x->Kind != endKind && steps <= limit; ++steps)
                x = x->GetNext();
            return;
        }
        VDFlowNodeModel* newBranch = start->GetBranch();
        if (branch && newBranch && newBranch->GetNext()) {
            VDFlowNodeModel* branchEnd = newBranch->GetNext();
            const VDFlowNodeModel* y = branch;
            for (size_t steps = 0; y->GetNext() && y->GetNext()->Kind != veEndNoDecision && steps <= limit; ++steps) {
                y = y->GetNext();
                ReplayNode(y, branchEnd);
                if (!y)
                    break;
            }
        }
        VDFlowNodeModel* blockEnd = start->GetNext();
        for (size_t steps = 0; x && x->Kind != endKind && steps <= limit; ++steps) {
            ReplayNode(x, blockEnd);
            x = x ? x->GetNext() : nullptr;
        }
        if (x && x->Kind == veEndRepeatUntil && blockEnd) {
            // The condition comes after the insertion: count what it names.
            RemoveNodeReferences(&Target, blockEnd);
            blockEnd->ByteCode = x->ByteCode;
            AddNodeReferences(&Target, blockEnd);
            Target.SetModified(true);
        }
    }

    VDFlowChartClipBoard& Clipboard;
    VDProcFlowChartModel& Target;
};

void CopyNodes(VDProcFlowChartModel& source, const TFlowNodeList& nodes, const VDFlowNodeModel* first,
               VDFlowChartModel& target, const VDFlowNodeModel* last, std::set<const TMosProcedure*>& copying)
{
    VDFlowChartClipBoard& clipboard = GetFlowChartClipBoard();
    const TMosUnit* unit = source.GetUnit();
    for (const VDFlowNodeModel* x : nodes) {
        if (x->Kind == veCase && unit) {
            TMosProcedure* body = unit->FindProcedure(x->AuxID);
            VDProcFlowChartModel* chart = body ? body->GetPeer()->GetChartModel() : nullptr;
            // A body that names a case of a chart being copied is copied once.
            if (chart && copying.insert(body).second)
                CopyNodes(*chart, TFlowNodeList(chart->GetNodes()), chart->GetFirstNode(),
                          *clipboard.GetClipboardCaseChart(x->AuxID), nullptr, copying);
        }
        VDFlowNodeModel* clone = x->Clone(&target);
        if (x == first) {
            target.SetFirstNode(clone);
            clone->PrevID = 0;
        }
        if (x == last)
            clone->NextID = 0;
    }
}

} // namespace

// ------------------------------------------------------------ the clipboard

VDFlowChartClipBoard::VDFlowChartClipBoard()
{
    UnitListener.UserData = this;
    UnitListener.Callback = [](void* userData, TMosUnit*, int event, TMosProcedure*) {
        if (event == ueDestroyed)
            static_cast<VDFlowChartClipBoard*>(userData)->SourceUnit = nullptr;
    };
}

VDFlowChartClipBoard::~VDFlowChartClipBoard()
{
    ForgetSourceUnit();
    CaseCharts.clear();
    ClearNodes();
}

void VDFlowChartClipBoard::Clear()
{
    VDFlowChartModel::Clear();
    CaseCharts.clear();
}

void VDFlowChartClipBoard::Reset()
{
    Clear();
    ForgetSourceUnit();
    SourceUnitName.clear();
    Copied = false;
}

VDFlowChartModel* VDFlowChartClipBoard::GetClipboardCaseChart(std::int32_t caseBodyId)
{
    std::unique_ptr<VDFlowChartModel>& chart = CaseCharts[caseBodyId];
    if (!chart)
        chart = std::make_unique<VDFlowChartModel>();
    return chart.get();
}

void VDFlowChartClipBoard::SetSourceUnit(TMosUnit* unit)
{
    ForgetSourceUnit();
    SourceUnit = unit;
    SourceUnitName = unit ? unit->GetName() : std::string();
    Copied = true;
    if (SourceUnit)
        SourceUnit->AddListener(&UnitListener);
}

void VDFlowChartClipBoard::ForgetSourceUnit()
{
    if (SourceUnit)
        SourceUnit->RemoveListener(&UnitListener);
    SourceUnit = nullptr;
}

VDFlowChartClipBoard& GetFlowChartClipBoard()
{
    static VDFlowChartClipBoard clipboard;
    return clipboard;
}

// ------------------------------------------------------------ copy and paste

void VDProcFlowChartModel::CopyToClipboard(const TFlowNodeList& nodes, VDFlowNodeModel* first, VDFlowNodeModel* last)
{
    VDFlowChartClipBoard& clipboard = GetFlowChartClipBoard();
    clipboard.Clear();
    clipboard.SetSourceUnit(GetUnit());
    std::set<const TMosProcedure*> copying{GetProcedure()};
    CopyNodes(*this, nodes, first, clipboard, last, copying);
}

bool VDProcFlowChartModel::PasteFromClipboard(VDFlowNodeModel* anchor)
{
    VDFlowChartClipBoard& clipboard = GetFlowChartClipBoard();
    if (clipboard.GetSourceUnit() && clipboard.GetSourceUnit() == GetUnit()) {
        const bool any = clipboard.GetFirstNode() != nullptr;
        TChartReplay(clipboard, *this).ReplayChart(clipboard, anchor);
        return any;
    }
    if (!clipboard.HasCopied())
        return false;
    const TMosUnit* unit = GetUnit();
    MessageDlg("Attempting to paste from unit " + clipboard.GetSourceUnitName() + " to unit " +
                   (unit ? unit->GetName() : std::string()) + ".\nPasting between different units is not supported.",
               mtWarning, mbOK);
    return false;
}
