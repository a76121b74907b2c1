#include "flowchart/chartservices.h"

#include "flowchart/flowchartmodel.h"
#include "flowchart/vdflowchart.h"
#include "language/flowchartpeer.h"
#include "language/displaytext.h"
#include "language/procedurepeer.h"
#include "language/ptoken.h"
#include "language/unitpeer.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/peers.h"

namespace {

// What a node's code names, resolved in its procedure and unit.
TNodeReferences CollectNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node)
{
    TNodeReferences references;
    P_References found;
    const std::unique_ptr<P_Node> tree = node->CollectReferences(found);
    if (!tree)
        return references;
    TSymbolTable* locals = chart->GetLocals();
    TSymbolTable* globals = chart->GetGlobals();
    const TMosUnit* unit = chart->GetUnit();
    for (const P_CompoundVariable* variable : found.Variables)
        references.Variables.push_back(ResolveSymbol(variable, locals, globals));
    for (const P_MethodCall* call : found.MethodCalls)
        references.MethodCalls.push_back(FindCalledMethod(call, locals, globals));
    // A procedure call names a procedure of the node's own unit.
    for (const P_ProcedureCall* call : found.ProcedureCalls)
        references.ProcedureCalls.push_back(unit ? unit->FindProcedure(call->GetId()) : nullptr);
    return references;
}

} // namespace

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
    SetNodeReferenceCollector(CollectNodeReferences);
    SetChartControlAccess(&FlowChartControlAccess());
}

void RemoveChartServices()
{
    SetChartControlAccess(nullptr);
    SetNodeReferenceCollector(nullptr);
    SetUnitPeerFactory(nullptr);
    SetProcedurePeerFactory(nullptr);
    SetProcedureChartFactory(nullptr);
}
