#include "language/procedurepeer.h"

#include "language/flowchartpeer.h"
#include "model/mosprocedure.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace {

// Program string 3.
const char* const SGeneralException = "General Exception! Contact Vardane if this occurs please.";

TProcedureChartFactory& ChartFactory()
{
    static TProcedureChartFactory factory;
    return factory;
}

} // namespace

void SetProcedureChartFactory(TProcedureChartFactory factory) { ChartFactory() = std::move(factory); }

TMosProcedurePeer::TMosProcedurePeer(TMosProcedure* procedure)
    : Procedure(procedure), ChartPeer(std::make_unique<VDFlowChartPeer>(this))
{
    if (ChartFactory())
        Chart = ChartFactory()(this);
}

TMosProcedurePeer::~TMosProcedurePeer()
{
    Chart.reset();
    ChartPeer.reset();
}

TMosUnit* TMosProcedurePeer::GetUnit() const { return Procedure ? Procedure->GetUnit() : nullptr; }

void TMosProcedurePeer::MapCodeOffset(std::int32_t offset, VDFlowElementPeer* element)
{
    CodeOffsets[offset] = element;
    element->SetCodeOffset(offset);
    element->ResetLine();
}

VDFlowElementPeer* TMosProcedurePeer::FindByCodeOffset(std::int32_t offset) const
{
    const auto found = CodeOffsets.find(offset);
    return found == CodeOffsets.end() ? nullptr : found->second;
}

void TMosProcedurePeer::UnmapCodeOffset(std::int32_t offset, const VDFlowElementPeer* element)
{
    const auto found = CodeOffsets.find(offset);
    if (found != CodeOffsets.end() && found->second == element)
        CodeOffsets.erase(found);
}

void TMosProcedurePeer::SaveElementPeers(TStream& stream)
{
    for (const auto& [offset, element] : CodeOffsets)
        element->SaveToStream(stream);
}

void TMosProcedurePeer::LoadElementPeers(TStream& stream)
{
    const std::int64_t size = stream.GetSize();
    stream.SetPosition(0);
    const std::int32_t nodeSection = stream.ReadInt32();
    if (nodeSection < 4 || nodeSection > size - 4)
        throw Exception(SGeneralException);
    stream.SetPosition(nodeSection);
    const std::int32_t count = stream.ReadInt32();
    if (count < 0)
        throw Exception(SGeneralException);
    stream.SetPosition(nodeSection - 4);
    const std::int32_t peerSection = stream.ReadInt32();
    if (peerSection < 0 || peerSection > size)
        throw Exception(SGeneralException);
    stream.SetPosition(peerSection);
    for (std::int32_t i = 0; i < count; ++i) {
        // A chart with elements the last compile did not reach stored fewer
        // records than nodes: the section simply ends.
        if (stream.Remaining() == 0)
            break;
        if (stream.Remaining() < VDFlowElementPeer::RecordSize)
            throw Exception(SGeneralException);
        VDFlowElementPeer* element = ChartPeer->ReadElementPeer(stream);
        CodeOffsets[element->GetCodeOffset()] = element;
    }
}

void TMosProcedurePeer::SaveFlowChart(TMemoryStream& stream)
{
    if (Chart)
        Chart->SaveToStream(stream);
}

void TMosProcedurePeer::LoadFlowChart(TMemoryStream& stream)
{
    if (Chart)
        Chart->LoadFromStream(stream);
}

void TMosProcedurePeer::AttachNodeObjects()
{
    if (Chart)
        Chart->ConnectBodies();
}

VDFlowChart* TMosProcedurePeer::GetFlowChart() { return Chart ? Chart->GetFlowChart() : nullptr; }

VDProcFlowChartModel* TMosProcedurePeer::GetChartModel() { return Chart ? Chart->GetModel() : nullptr; }

std::vector<TChartElement> TMosProcedurePeer::GetChartElements()
{
    return Chart ? Chart->GetElements() : std::vector<TChartElement>{};
}

bool TMosProcedurePeer::IsChartModified() { return Chart && Chart->IsModified(); }

void TMosProcedurePeer::CompileByteCode()
{
    if (Chart)
        Chart->CompileByteCode();
}

void TMosProcedurePeer::ClearChart()
{
    if (Chart)
        Chart->Clear();
}
