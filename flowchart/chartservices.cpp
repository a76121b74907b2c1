#include "flowchart/chartservices.h"

#include "flowchart/flowchartmodel.h"
#include "language/procedurepeer.h"
#include "language/unitpeer.h"
#include "model/peers.h"

void InstallChartServices()
{
    SetProcedureChartFactory([](TMosProcedurePeer* peer) -> std::unique_ptr<TProcedureChart> {
        return std::make_unique<VDProcFlowChartModel>(peer);
    });
    SetProcedurePeerFactory([](TMosProcedure* procedure) -> std::unique_ptr<TMosProcedurePeerBase> {
        return std::make_unique<TMosProcedurePeer>(procedure);
    });
    SetUnitPeerFactory(
        [](TMosUnit* unit) -> std::unique_ptr<TMosUnitPeerBase> { return std::make_unique<TMosUnitPeer>(unit); });
}

void RemoveChartServices()
{
    SetUnitPeerFactory(nullptr);
    SetProcedurePeerFactory(nullptr);
    SetProcedureChartFactory(nullptr);
}
