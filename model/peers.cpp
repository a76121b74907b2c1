#include "model/peers.h"

namespace {

TProcedurePeerFactory& ProcedurePeerFactory()
{
    static TProcedurePeerFactory factory;
    return factory;
}

TUnitPeerFactory& UnitPeerFactory()
{
    static TUnitPeerFactory factory;
    return factory;
}

} // namespace

void TStoredChartPeer::SaveFlowChart(TMemoryStream& stream)
{
    stream.WriteBuffer(Chart.data(), static_cast<std::int64_t>(Chart.size()));
}

void TStoredChartPeer::LoadFlowChart(TMemoryStream& stream)
{
    Chart = stream.Bytes();
}

void SetProcedurePeerFactory(TProcedurePeerFactory factory) { ProcedurePeerFactory() = std::move(factory); }

void SetUnitPeerFactory(TUnitPeerFactory factory) { UnitPeerFactory() = std::move(factory); }

std::unique_ptr<TMosProcedurePeerBase> CreateProcedurePeer(TMosProcedure* procedure)
{
    if (ProcedurePeerFactory())
        return ProcedurePeerFactory()(procedure);
    return std::make_unique<TStoredChartPeer>();
}

std::unique_ptr<TMosUnitPeerBase> CreateUnitPeer(TMosUnit* unit)
{
    return UnitPeerFactory() ? UnitPeerFactory()(unit) : nullptr;
}
