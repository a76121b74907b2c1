#include "language/flowchartpeer.h"

#include <algorithm>
#include <mutex>

#include "language/codedebug.h"
#include "language/procedurepeer.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace {

TChartControlAccess*& ControlAccess()
{
    static TChartControlAccess* access = nullptr;
    return access;
}

std::vector<VDFlowChartPeer*>& AllChartPeers()
{
    static std::vector<VDFlowChartPeer*> peers;
    return peers;
}

// Units, and with them chart peers, are made on several threads at once.
std::mutex& ChartPeersGuard()
{
    static std::mutex guard;
    return guard;
}

std::vector<VDFlowChartPeer*> ChartPeersNow()
{
    const std::lock_guard lock(ChartPeersGuard());
    return AllChartPeers();
}

} // namespace

void SetChartControlAccess(TChartControlAccess* access) { ControlAccess() = access; }

// ------------------------------------------------------------ element peers

VDFlowElementPeer* VDFlowElementPeer::CurrentElement = nullptr;

VDFlowElementPeer::VDFlowElementPeer(std::int32_t elementId, VDFlowChartPeer* owner)
    : ElementID(elementId), Owner(owner)
{
    Owner->RegisterElementPeer(this);
}

VDFlowElementPeer::VDFlowElementPeer(TStream& stream, VDFlowChartPeer* owner) : Owner(owner)
{
    LoadFromStream(stream);
    Owner->RegisterElementPeer(this);
}

VDFlowElementPeer::~VDFlowElementPeer()
{
    Self.reset();
    if (CurrentElement == this)
        CurrentElement = nullptr;
    if (CodeOffset != -1)
        Owner->GetProcedurePeer()->UnmapCodeOffset(CodeOffset, this);
    Owner->UnregisterElementPeer(this);
}

void VDFlowElementPeer::SaveToStream(TStream& stream) const
{
    stream.WriteInt32(ElementID);
    stream.WriteInt32(CodeOffset);
    stream.WriteInt32(JavaLine);
    stream.WriteUInt8(Breakpoint);
}

void VDFlowElementPeer::LoadFromStream(TStream& stream)
{
    ElementID = stream.ReadInt32();
    CodeOffset = stream.ReadInt32();
    JavaLine = stream.ReadInt32();
    Breakpoint = stream.ReadUInt8();
}

void VDFlowElementPeer::SetLine(std::int32_t line)
{
    JavaLine = line;
    if (!IsBreakpointSettable())
        throw Exception("Assertion failed: IsBreakpointSettable(), file FlowChart\\VDFlowElementPeer, line 134");
}

// The mark is the user's at any time; the debugger hears of it only once a
// build has given the element its Java line, and every run start sends the
// marks again.
void VDFlowElementPeer::SetBreakpoint()
{
    if (Breakpoint != 0)
        return;
    if (VDCodeDebug* debug = GetCodeDebug(GetApplication()); debug && IsBreakpointSettable())
        debug->SetBreakpoint(this);
    Breakpoint = 1;
}

void VDFlowElementPeer::ClearBreakpoint()
{
    if (Breakpoint != 1)
        return;
    if (VDCodeDebug* debug = GetCodeDebug(GetApplication()); debug && IsBreakpointSettable())
        debug->ClearBreakpoint(this);
    Breakpoint = 0;
}

void VDFlowElementPeer::ApplyBreakpoint()
{
    if (Breakpoint != 1 || !IsBreakpointSettable())
        return;
    if (VDCodeDebug* debug = GetCodeDebug(GetApplication()))
        debug->SetBreakpoint(this);
}

void VDFlowElementPeer::SetCurrent()
{
    ClearCurrent();
    CurrentElement = this;
    if (VDFlowNode* node = GetFlowNode(); node && ControlAccess())
        ControlAccess()->RedrawNode(node);
    ShowProcedure(GetProcedure());
    // The page may be new: its drawn node comes with it.
    if (VDFlowNode* shown = GetFlowNode(); shown && ControlAccess())
        ControlAccess()->ShowNode(shown);
}

void VDFlowElementPeer::ClearCurrent()
{
    if (!CurrentElement)
        return;
    VDFlowNode* node = CurrentElement->GetFlowNode();
    CurrentElement = nullptr;
    if (node && ControlAccess())
        ControlAccess()->RedrawNode(node);
}

TMosApplication* VDFlowElementPeer::GetApplication() const { return Owner->GetApplication(); }

TMosUnit* VDFlowElementPeer::GetUnit() const { return Owner->GetUnit(); }

TMosProcedure* VDFlowElementPeer::GetProcedure() const { return Owner->GetProcedure(); }

TMosProcedurePeer* VDFlowElementPeer::GetProcedurePeer() const { return Owner->GetProcedurePeer(); }

VDFlowNode* VDFlowElementPeer::GetFlowNode() const
{
    VDFlowChart* chart = Owner->GetFlowChart();
    if (!chart || !ControlAccess())
        return nullptr;
    return ControlAccess()->GetElementByID(chart, ElementID);
}

std::string VDFlowElementPeer::GetJavaClassName() const { return Owner->GetJavaClassName(); }

void VDFlowElementPeer::ShowProcedure(TMosProcedure* procedure) const
{
    if (procedure)
        OpenProcedurePage(procedure);
}

// ------------------------------------------------------------ chart peers

VDFlowChartPeer::VDFlowChartPeer(TMosProcedurePeer* procedurePeer) : ProcedurePeer(procedurePeer)
{
    const std::lock_guard lock(ChartPeersGuard());
    AllChartPeers().push_back(this);
}

VDFlowChartPeer::~VDFlowChartPeer()
{
    {
        const std::lock_guard lock(ChartPeersGuard());
        auto& all = AllChartPeers();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    // Each element leaves the id map and its procedure peer's offsets itself.
    while (!Owned.empty())
        Owned.pop_back();
}

VDFlowElementPeer* VDFlowChartPeer::Adopt(std::unique_ptr<VDFlowElementPeer> element)
{
    Owned.push_back(std::move(element));
    return Owned.back().get();
}

VDFlowElementPeer* VDFlowChartPeer::GetElementPeer(std::int32_t elementId)
{
    if (VDFlowElementPeer* found = FindElementPeer(elementId))
        return found;
    return Adopt(std::make_unique<VDFlowElementPeer>(elementId, this));
}

VDFlowElementPeer* VDFlowChartPeer::FindElementPeer(std::int32_t elementId) const
{
    const auto found = ElementPeers.find(elementId);
    return found == ElementPeers.end() ? nullptr : found->second;
}

VDFlowElementPeer* VDFlowChartPeer::ReadElementPeer(TStream& stream)
{
    return Adopt(std::make_unique<VDFlowElementPeer>(stream, this));
}

void VDFlowChartPeer::RegisterElementPeer(VDFlowElementPeer* element) { ElementPeers[element->GetElementID()] = element; }

void VDFlowChartPeer::UnregisterElementPeer(VDFlowElementPeer* element)
{
    const auto found = ElementPeers.find(element->GetElementID());
    if (found != ElementPeers.end() && found->second == element)
        ElementPeers.erase(found);
}

void VDFlowChartPeer::ForEachElementPeer(const std::function<void(VDFlowElementPeer*)>& operation)
{
    for (VDFlowChartPeer* chart : ChartPeersNow()) {
        for (const auto& [id, element] : FlowElementIDToPeerMap(chart->ElementPeers))
            operation(element);
    }
}

void VDFlowChartPeer::ForEachChartPeer(const std::function<void(VDFlowChartPeer*)>& operation)
{
    for (VDFlowChartPeer* chart : ChartPeersNow())
        operation(chart);
}

const std::vector<VDFlowChartPeer*>& VDFlowChartPeer::GetAllChartPeers() { return AllChartPeers(); }

void VDFlowChartPeer::SetMethodBreakpoint()
{
    if (!ProcedurePeer->IsGenerated())
        return;
    if (VDCodeDebug* debug = GetCodeDebug(GetApplication()))
        debug->SetProcedureBreakpoint(this);
}

void VDFlowChartPeer::ClearMethodBreakpoint()
{
    if (!ProcedurePeer->IsGenerated())
        return;
    if (VDCodeDebug* debug = GetCodeDebug(GetApplication()))
        debug->ClearProcedureBreakpoint(this);
}

std::string VDFlowChartPeer::GetJavaClassName() const
{
    const TMosUnit* unit = GetUnit();
    return unit ? SanitizeIdentifier(unit->GetName()) : std::string();
}

std::string VDFlowChartPeer::GetMethodName() const
{
    const TMosProcedure* procedure = GetProcedure();
    return procedure ? SanitizeIdentifier(procedure->GetName()) : std::string();
}

std::string VDFlowChartPeer::GetParameterTypes() const
{
    const TMosProcedure* procedure = GetProcedure();
    return procedure ? procedure->GetParameterTypes() : std::string();
}

TMosProcedure* VDFlowChartPeer::GetProcedure() const { return ProcedurePeer->GetProcedure(); }

TMosUnit* VDFlowChartPeer::GetUnit() const { return ProcedurePeer->GetUnit(); }

TMosApplication* VDFlowChartPeer::GetApplication() const
{
    const TMosUnit* unit = GetUnit();
    return unit ? unit->GetProject() : nullptr;
}

VDProcFlowChartModel* VDFlowChartPeer::GetChartModel() const { return ProcedurePeer->GetChartModel(); }

VDFlowChart* VDFlowChartPeer::GetFlowChart() const { return ProcedurePeer->GetFlowChart(); }
