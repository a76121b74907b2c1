#pragma once
// The element and chart peers: what ties a flowchart element to its token
// in the procedure's stream, to the Java line generated for it and to the
// breakpoint the user set on it; and the chart's set of them with the Java
// class and method of its procedure. Every chart peer stands in one
// program-wide list, so that a debugger reaches every breakpoint.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TMosApplication;
class TMosProcedure;
class TMosProcedurePeer;
class TMosUnit;
class TStream;
class VDFlowChart;
class VDFlowChartPeer;
class VDFlowNode;
class VDProcFlowChartModel;

// The chart control as the peers reach it: the drawn node of an element and
// its redraw. The flowchart editor installs it; until then no chart is
// shown and nothing is drawn.
class TChartControlAccess {
public:
    virtual ~TChartControlAccess() = default;
    virtual VDFlowNode* GetElementByID(VDFlowChart* chart, std::int32_t id) = 0;
    virtual void RedrawNode(VDFlowNode* node) = 0;
    // Scrolls the node's chart to it.
    virtual void ShowNode(VDFlowNode*) {}
};
// Null removes it.
void SetChartControlAccess(TChartControlAccess* access);

class VDFlowElementPeer {
public:
    static constexpr int RecordSize = 13;

    VDFlowElementPeer(std::int32_t elementId, VDFlowChartPeer* owner);
    // Reads the stored record.
    VDFlowElementPeer(TStream& stream, VDFlowChartPeer* owner);
    ~VDFlowElementPeer();
    VDFlowElementPeer(const VDFlowElementPeer&) = delete;
    VDFlowElementPeer& operator=(const VDFlowElementPeer&) = delete;

    std::int32_t GetElementID() const { return ElementID; }
    std::int32_t GetCodeOffset() const { return CodeOffset; }
    void SetCodeOffset(std::int32_t offset) { CodeOffset = offset; }
    bool HasBreakpoint() const { return Breakpoint != 0; }
    VDFlowChartPeer* GetOwner() const { return Owner; }

    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TStream& stream);

    bool IsBreakpointSettable() const { return JavaLine >= 0; }
    std::int32_t GetLine() const { return JavaLine; }
    void ResetLine() { JavaLine = -1; }
    // A line below 0 is a program error.
    void SetLine(std::int32_t line);

    void SetBreakpoint();
    void ClearBreakpoint();
    void ApplyBreakpoint();

    // The element the debugged program stands at, or null.
    static VDFlowElementPeer* GetCurrent() { return CurrentElement; }
    void SetCurrent();
    static void ClearCurrent();
    // Forgets the current element without drawing anything.
    static void ForgetCurrent() { CurrentElement = nullptr; }

    // A reference that empties when this peer is destroyed: what outlives a
    // chart's peers (the line map, the debugger's current element) holds it.
    std::weak_ptr<VDFlowElementPeer> GetReference() const { return Self; }

    TMosApplication* GetApplication() const;
    TMosUnit* GetUnit() const;
    TMosProcedure* GetProcedure() const;
    TMosProcedurePeer* GetProcedurePeer() const;
    VDFlowNode* GetFlowNode() const;
    std::string GetJavaClassName() const;
    void ShowProcedure(TMosProcedure* procedure) const;

private:
    std::int32_t ElementID = 0;
    std::int32_t JavaLine = -1;
    VDFlowChartPeer* Owner;
    std::int32_t CodeOffset = -1;
    std::uint8_t Breakpoint = 0;
    // Owns nothing: it only gives the references their lifetime.
    std::shared_ptr<VDFlowElementPeer> Self{this, [](VDFlowElementPeer*) {}};

    static VDFlowElementPeer* CurrentElement;
};

using FlowElementIDToPeerMap = std::map<std::int32_t, VDFlowElementPeer*>;

class VDFlowChartPeer {
public:
    explicit VDFlowChartPeer(TMosProcedurePeer* procedurePeer);
    ~VDFlowChartPeer();
    VDFlowChartPeer(const VDFlowChartPeer&) = delete;
    VDFlowChartPeer& operator=(const VDFlowChartPeer&) = delete;

    // The peer of that element, made when missing.
    VDFlowElementPeer* GetElementPeer(std::int32_t elementId);
    // The registered peer of that element, or null.
    VDFlowElementPeer* FindElementPeer(std::int32_t elementId) const;
    // Reads one stored record into a new peer of this chart.
    VDFlowElementPeer* ReadElementPeer(TStream& stream);
    const FlowElementIDToPeerMap& GetElementPeers() const { return ElementPeers; }

    // A peer already registered under the same id stays alive but is no
    // longer found by id.
    void RegisterElementPeer(VDFlowElementPeer* element);
    void UnregisterElementPeer(VDFlowElementPeer* element);

    static void ForEachElementPeer(const std::function<void(VDFlowElementPeer*)>& operation);
    static void ForEachChartPeer(const std::function<void(VDFlowChartPeer*)>& operation);
    static const std::vector<VDFlowChartPeer*>& GetAllChartPeers();

    void SetMethodBreakpoint();
    void ClearMethodBreakpoint();

    std::string GetJavaClassName() const;
    std::string GetMethodName() const;
    std::string GetParameterTypes() const;
    TMosProcedurePeer* GetProcedurePeer() const { return ProcedurePeer; }
    TMosProcedure* GetProcedure() const;
    TMosUnit* GetUnit() const;
    TMosApplication* GetApplication() const;
    VDProcFlowChartModel* GetChartModel() const;
    VDFlowChart* GetFlowChart() const;

private:
    VDFlowElementPeer* Adopt(std::unique_ptr<VDFlowElementPeer> element);

    FlowElementIDToPeerMap ElementPeers;
    // Every element peer of the chart, also those replaced under their id.
    std::vector<std::unique_ptr<VDFlowElementPeer>> Owned;
    TMosProcedurePeer* ProcedurePeer;
};
