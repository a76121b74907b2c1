// The procedure's token stream: the chart walked in the order the Java
// builder must see its elements, each node's fragment appended, and every
// visited node's offset given to the procedure peer.
#include "flowchart/flowchartmodel.h"

#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "platform/rtl/stream.h"

void VDProcFlowChartModel::CompileByteCode()
{
    SetModified(false);
    TMosProcedure* procedure = GetProcedure();
    if (!FirstNode || !procedure)
        return;
    ProcedurePeer->ClearCodeOffsets();
    const std::vector<std::uint8_t> stream = BuildByteCode();
    TMemoryStream& code = procedure->GetCode();
    code.Clear();
    code.WriteBuffer(stream.data(), static_cast<std::int64_t>(stream.size()));
    code.SetPosition(0);
}

std::vector<std::uint8_t> VDProcFlowChartModel::BuildByteCode()
{
    std::vector<std::uint8_t> stream;
    if (!FirstNode)
        return stream;
    std::set<std::int32_t> emitted;
    VDFlowNodeModel* cursor = FirstNode;
    EmitBlock(cursor, stream, emitted);
    return stream;
}

void VDProcFlowChartModel::EmitBlock(VDFlowNodeModel*& cursor, std::vector<std::uint8_t>& stream,
                                     std::set<std::int32_t>& emitted)
{
    VDFlowNodeModel* node = cursor;
    switch (node->Kind) {
    case veStart:
    case veDecision:
    case veRepeatForCount:
    case veRepeatWhile:
    case veRepeatUntil:
    case veFindMatch:
        EmitRange(cursor, BlockEndKind(node->Kind), stream, emitted);
        return;
    case veCase: {
        EmitNode(node, stream, emitted);
        // The body has its own stream; keep it current.
        if (VDProcFlowChartModel* body = CaseBodyChart(node); body && body->IsModified())
            body->CompileByteCode();
        return;
    }
    case veUnusedOpcode16:
    case veAssignment:
    case veMethodCall:
    case veProcedureCall:
    case 20:
    case veInlineCode:
        EmitNode(node, stream, emitted);
        return;
    default:
        return; // end nodes are emitted by their blocks
    }
}

// From the block start at the cursor up to its end kind; an if-else then
// goes on with its no-part. The cursor is left on the last end emitted, or
// null when the chain ran out.
void VDProcFlowChartModel::EmitRange(VDFlowNodeModel*& cursor, std::uint8_t endKind,
                                     std::vector<std::uint8_t>& stream, std::set<std::int32_t>& emitted)
{
    VDFlowNodeModel* start = cursor;
    // A chain that leads back into a block already written would write it
    // again, without end.
    if (emitted.count(start->ID) != 0) {
        cursor = nullptr;
        return;
    }
    VDFlowNodeModel* branch = start->GetBranch();
    const std::uint8_t branchEnd = start->Kind == veDecision ? veEndNoDecision : veNoKind;
    std::uint8_t until = endKind;
    EmitNode(start, stream, emitted);
    cursor = start->GetNext();
    for (;;) {
        // Every pass visits a node not visited before, so the chart's size
        // bounds it even when links are damaged.
        // An if-else inside leaves the cursor on its no-part's end, whose
        // next node is the if-else's own end: already written, it does not
        // end this block.
        size_t steps = 0;
        while (cursor && (cursor->Kind != until || emitted.count(cursor->ID) != 0) && steps++ <= NodeMap.size()) {
            EmitBlock(cursor, stream, emitted);
            cursor = cursor ? cursor->GetNext() : nullptr;
        }
        if (!cursor || cursor->Kind != until || emitted.count(cursor->ID) != 0) {
            cursor = nullptr;
            return;
        }
        EmitNode(cursor, stream, emitted);
        if (!branch || branchEnd == veNoKind || emitted.count(branch->ID) != 0)
            return;
        cursor = branch;
        EmitNode(branch, stream, emitted);
        cursor = branch->GetNext();
        branch = nullptr;
        until = branchEnd;
    }
}

void VDProcFlowChartModel::EmitNode(VDFlowNodeModel* node, std::vector<std::uint8_t>& stream,
                                    std::set<std::int32_t>& emitted)
{
    emitted.insert(node->ID);
    VDFlowElementPeer* element = GetChartPeer()->GetElementPeer(node->ID);
    ProcedurePeer->MapCodeOffset(static_cast<std::int32_t>(stream.size()), element);
    const std::vector<std::uint8_t> fragment = node->EmitByteCode();
    stream.insert(stream.end(), fragment.begin(), fragment.end());
}
