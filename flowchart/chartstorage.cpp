// The chart blob inside a procedure record: format 1025 written and read,
// format 1024 read.
#include <algorithm>
#include <limits>

#include "flowchart/flowchartloader.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/flownodemodel.h"
#include "javatools/debuglog/debuglog.h"
#include "language/procedurepeer.h"
#include "model/identifiers.h"
#include "model/loaddeferral.h"
#include "model/mosprocedure.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace {

constexpr std::int64_t NoChartSize = 6;
constexpr std::int32_t NodeSectionHeaderSize = 28;

void Log(const std::string& text) { TheDebugLog().Log(text); }

} // namespace

// ------------------------------------------------------------ writing

std::int32_t VDProcFlowChartModel::WriteNodes(TStream& stream) const
{
    for (const VDFlowNodeModel* node : Nodes)
        node->WriteRecord(stream);
    return static_cast<std::int32_t>(Nodes.size());
}

void VDProcFlowChartModel::SaveToStream(TMemoryStream& stream)
{
    const TMosProcedure* procedure = GetProcedure();
    if (!procedure || procedure->GetCode().GetSize() == 0)
        return;
    const auto& code = procedure->GetCode().Bytes();
    stream.WriteInt32(0);
    stream.WriteBuffer(code.data(), static_cast<std::int64_t>(code.size()));
    stream.WriteInt32(0);
    const std::int64_t nodeSection = stream.GetPosition();
    stream.WriteInt32(0);
    stream.WriteInt32(ChartFormat1025);
    stream.WriteInt32(0);
    const std::uint8_t reserved[16] = {};
    stream.WriteBuffer(reserved, sizeof reserved);
    const std::int32_t count = WriteNodes(stream);
    const std::int64_t peerSection = stream.GetPosition();
    stream.SetPosition(nodeSection);
    stream.WriteInt32(count);
    stream.SetPosition(0);
    stream.WriteInt32(static_cast<std::int32_t>(nodeSection));
    stream.SetPosition(nodeSection - 4);
    stream.WriteInt32(static_cast<std::int32_t>(peerSection));
    stream.SetPosition(peerSection);
    ProcedurePeer->SaveElementPeers(stream);
}

// ------------------------------------------------------------ reading

void VDProcFlowChartModel::RaiseDamaged(const std::string& reason) const
{
    throw Exception("The flowchart of " + GetFullName() + " is damaged: " + reason);
}

void VDProcFlowChartModel::LoadFromStream(TMemoryStream& stream)
{
    TMosProcedure* procedure = GetProcedure();
    if (!procedure)
        return;
    procedure->GetCode().Clear();
    const std::int64_t size = stream.GetSize();
    if (size <= NoChartSize)
        return;
    stream.SetPosition(0);
    const std::int32_t nodeSection = stream.ReadInt32();
    std::int32_t version = 0;
    // A section offset outside the blob leaves no version to read.
    if (nodeSection >= 4 && nodeSection <= size - 8) {
        stream.SetPosition(nodeSection + 4);
        version = stream.ReadInt32();
    }
    std::unique_ptr<VDFlowChartLoader> loader;
    std::int32_t codeLength = 0;
    if (version == ChartFormat1024) {
        loader = std::make_unique<VDFlowChartLoader1024>(this);
        codeLength = nodeSection - 4;
    } else if (version == ChartFormat1025) {
        loader = std::make_unique<VDFlowChartLoader1025>(this);
        codeLength = nodeSection - 8;
    }
    if (!loader || codeLength <= 0) {
        ShowLoadMessage("Unable to load flowchart " + GetFullName() + ".");
        return;
    }
    try {
        TMemoryStream& code = procedure->GetCode();
        code.WriteBuffer(stream.Bytes().data() + 4, codeLength);
        code.SetPosition(0);
        stream.SetPosition(nodeSection);
        const std::int32_t count = stream.ReadInt32();
        stream.SetPosition(nodeSection + NodeSectionHeaderSize);
        Clear();
        // Old elements name their anchors by the ids their replay hands out.
        MaxID = 0;
        loader->Load(stream, count);
        loader.reset();
        RecomputeMaxID();
        if (version == ChartFormat1025) {
            CheckLoadedChart();
            ProcedurePeer->LoadElementPeers(stream);
        } else {
            SetModified(true);
        }
    } catch (const Exception& e) {
        // Nothing of a chart that could not be read stays.
        Clear();
        procedure->GetCode().Clear();
        if (e.GetMessage().rfind("The flowchart of ", 0) == 0)
            throw;
        throw Exception("The flowchart of " + GetFullName() + " cannot be read: " + e.GetMessage());
    }
}

// Chains that run in a circle would never end a walk over the chart.
void VDProcFlowChartModel::CheckLoadedChart() const
{
    enum : std::uint8_t { Unseen, OnPath, Done };
    std::map<std::int32_t, std::uint8_t> state;
    for (const auto& [id, node] : NodeMap) {
        std::vector<std::int32_t> path;
        const VDFlowNodeModel* at = node.get();
        while (at && state[at->ID] == Unseen) {
            state[at->ID] = OnPath;
            path.push_back(at->ID);
            at = at->GetNext();
        }
        if (at && state[at->ID] == OnPath)
            RaiseDamaged("the chain of node " + std::to_string(at->ID) + " leads back to itself");
        for (const std::int32_t done : path)
            state[done] = Done;
    }
}

void VDFlowChartLoader1025::Load(TStream& stream, std::int32_t count)
{
    Chart->SetFirstNode(nullptr);
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<VDFlowNodeModel> read = VDFlowNodeModel::ReadUnadded(Chart, stream);
        // A repeated id would silently replace a node.
        if (read->ID < 1 || Chart->FindNode(read->ID))
            throw Exception("The flowchart of " + Chart->GetFullName() + " is damaged: node id " +
                            std::to_string(read->ID) + " is repeated or below 1");
        VDFlowNodeModel* node = Chart->AddNode(std::move(read));
        if (i == 0)
            Chart->SetFirstNode(node);
    }
}

// ------------------------------------------------------------ format 1024

void VDFlowChartLoader1024::ReadElement(TStream& stream, TSaveElement& element)
{
    element.Version = stream.ReadInt32();
    std::int32_t flags = element.Version;
    if (element.Version == ChartFormat1024) {
        element.AuxID = stream.ReadInt32();
        stream.ReadBytes(16);
        flags = stream.ReadInt32();
    }
    element.Flags.SetWord(static_cast<std::uint32_t>(flags));
    element.SelectedID = stream.ReadInt32();
    element.ID = stream.ReadInt32();
    element.Name = ReadNodeRecordString(stream);
    element.Description = ReadNodeRecordString(stream);
    element.ByteCode = ReadNodeRecordString(stream);
    stream.ReadUInt8();
    stream.ReadInt32();
    element.Kind = stream.ReadUInt8();
    stream.ReadUInt8();
}

// An old element names the node it follows by that node's id less one; the
// largest id names none (adding one would overflow).
static VDFlowNodeModel* AnchorOf(VDProcFlowChartModel* chart, std::int32_t selectedId)
{
    if (selectedId == std::numeric_limits<std::int32_t>::max())
        return nullptr;
    return chart->FindNode(selectedId + 1);
}

void VDFlowChartLoader1024::Load(TStream& stream, std::int32_t)
{
    stream.SetPosition(0);
    const std::int32_t elementSection = stream.ReadInt32();
    stream.SetPosition(elementSection);
    const std::int32_t count = stream.ReadInt32();
    Log("VDFlowChartLoader1024: Elements Offeset = " + std::to_string(elementSection));
    Log("VDFlowChartLoader1024: Number Of Elements to Load = " + std::to_string(count));
    for (std::int32_t i = 0; i < count; ++i) {
        Log("VDFlowChartLoader1024: Element " + std::to_string(i));
        auto element = std::make_unique<TSaveElement>();
        ReadElement(stream, *element);
        Log("VDFlowChartLoader1024: Version " + std::to_string(element->Version));
        Log("VDFlowChartLoader1024: SelecteddID " + std::to_string(element->SelectedID));
        Log("VDFlowChartLoader1024: ID " + std::to_string(element->ID));
        Log("VDFlowChartLoader1024: Name " + element->Name);
        Log("VDFlowChartLoader1024: Description " + element->Description);
        Log("VDFlowChartLoader1024: ByteCode " + element->ByteCode);
        if (element->Kind == veStart || AnchorOf(Chart, element->SelectedID)) {
            Replay(*element);
            continue;
        }
        element->Flags.Set(1);
        SetAside.push_back(std::move(element));
    }
}

void VDFlowChartLoader1024::Replay(const TSaveElement& element)
{
    VDFlowNodeModel* anchor = AnchorOf(Chart, element.SelectedID);
    switch (element.Kind) {
    case veStart:
        Chart->CreateStartAndEnd(element.Description);
        return;
    case veEnd:
        return;
    case veDecision:
        if (element.Flags.Test(0))
            Chart->InsertDecision(element.Description, element.ByteCode, anchor);
        else
            Chart->InsertBlock(element.Description, element.ByteCode, anchor, 0, veDecision);
        return;
    case veRepeatForCount:
    case veRepeatWhile:
    case veRepeatUntil:
    case veFindMatch:
        Chart->InsertBlock(element.Description, element.ByteCode, anchor, element.AuxID, element.Kind);
        return;
    case veCase:
        Chart->InsertElement(element.Name, element.Description, anchor, element.AuxID, veCase, element.ByteCode);
        return;
    case veAssignment:
    case veMethodCall:
        Chart->InsertElement(element.Name, element.Description, anchor, 0, element.Kind, element.ByteCode);
        return;
    default:
        Log("VDFlowChartLoader1024:  Unknown Element Type!");
        return;
    }
}
