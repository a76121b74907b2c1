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
#include "model/symbolutils.h"

namespace {

// A node's scan: the count of variables and their symbol paths, the count
// of method calls and for each whether it has a call, the procedure id and
// the target's path, then the count of procedure calls and their ids. A
// path is 0 (names nothing) or 1, local, id, member count, member ids.
void PutPath(const TSymbolPath& path, TNodeScan& out)
{
    out.push_back(path.Named ? 1 : 0);
    if (!path.Named)
        return;
    out.push_back(path.Local ? 1 : 0);
    out.push_back(path.Id);
    out.push_back(static_cast<std::int32_t>(path.Members.size()));
    out.insert(out.end(), path.Members.begin(), path.Members.end());
}

void ScanNodeCode(VDFlowNodeModel* node, TNodeScan& out)
{
    // Kept by the thread between scans (a load scans tens of thousands of
    // nodes); parsing a node's code never scans another node.
    thread_local P_References found;
    found.Variables.clear();
    found.MethodCalls.clear();
    found.ProcedureCalls.clear();
    const std::unique_ptr<P_Node> tree = node->CollectReferences(found);
    if (!tree)
        return;
    out.push_back(static_cast<std::int32_t>(found.Variables.size()));
    for (const P_CompoundVariable* variable : found.Variables)
        PutPath(SymbolPathOf(variable), out);
    out.push_back(static_cast<std::int32_t>(found.MethodCalls.size()));
    for (const P_MethodCall* call : found.MethodCalls) {
        const bool hasCall = call && call->GetCall();
        out.push_back(hasCall ? 1 : 0);
        out.push_back(hasCall ? call->GetCall()->GetId() : 0);
        PutPath(call ? SymbolPathOf(call->GetTarget()) : TSymbolPath(), out);
    }
    out.push_back(static_cast<std::int32_t>(found.ProcedureCalls.size()));
    for (const P_ProcedureCall* call : found.ProcedureCalls)
        out.push_back(call->GetId());
}

class TScanReader {
public:
    TScanReader(const std::int32_t* scan, std::size_t size) : At(scan), End(scan + size) {}
    bool AtEnd() const { return At == End; }
    std::int32_t Next() { return At < End ? *At++ : 0; }
    TSymbolPath Path()
    {
        TSymbolPath path;
        path.Named = Next() != 0;
        if (!path.Named)
            return path;
        path.Local = Next() != 0;
        path.Id = Next();
        for (std::int32_t members = Next(); members > 0; --members)
            path.Members.push_back(Next());
        return path;
    }

private:
    const std::int32_t* At;
    const std::int32_t* End;
};

// What a node's code names, resolved in its procedure and unit.
void ResolveNodeReferences(VDProcFlowChartModel* chart, const std::int32_t* scan, std::size_t size,
                           TNodeReferences& references)
{
    TScanReader read(scan, size);
    if (read.AtEnd())
        return;
    TSymbolTable* locals = chart->GetLocals();
    TSymbolTable* globals = chart->GetGlobals();
    const TMosUnit* unit = chart->GetUnit();
    for (std::int32_t n = read.Next(); n > 0; --n)
        references.Variables.push_back(ResolveSymbolPath(read.Path(), locals, globals, &references.Members));
    for (std::int32_t n = read.Next(); n > 0; --n) {
        const bool hasCall = read.Next() != 0;
        const std::int32_t id = read.Next();
        const TSymbol* target = ResolveSymbolPath(read.Path(), locals, globals, &references.Members);
        if (target && hasCall)
            references.Calls.push_back({GetSymbolMosType(target).ClassName, id});
        references.MethodCalls.push_back(
            target && hasCall ? FindCalledProcedureById(id, GetSymbolMosType(target).ClassName) : nullptr);
    }
    // A procedure call names a procedure of the node's own unit.
    for (std::int32_t n = read.Next(); n > 0; --n) {
        const std::int32_t id = read.Next();
        references.ProcedureCalls.push_back(unit ? unit->FindProcedure(id) : nullptr);
    }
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
    SetNodeReferenceScanner(ScanNodeCode, ResolveNodeReferences);
    SetChartControlAccess(&FlowChartControlAccess());
}

void RemoveChartServices()
{
    SetChartControlAccess(nullptr);
    SetNodeReferenceScanner(nullptr, nullptr);
    SetUnitPeerFactory(nullptr);
    SetProcedurePeerFactory(nullptr);
    SetProcedureChartFactory(nullptr);
}
