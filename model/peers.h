#pragma once
// The companions the expression language and the flowchart editor attach to
// procedures and units. The model holds them through these bases; the
// subsystems above install factories for their own peers at start-up.
// Until then a procedure's peer keeps its stored chart bytes unchanged and
// a unit gets no peer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/stream.h"

class TMosProcedure;
class TMosUnit;
// Chart control and chart model of the flowchart editor, only passed on.
class VDFlowChart;
class VDFlowNodeModel;
class VDProcFlowChartModel;

// An element of a chart as the model reads it for uses: its node (for the
// object manager's scan) and its token text ("#id" names a symbol).
struct TChartElement {
    VDFlowNodeModel* Node = nullptr;
    std::string ByteCode;
};

class TMosProcedurePeerBase {
public:
    virtual ~TMosProcedurePeerBase() = default;

    // The procedure's chart data, which the procedure record stores whole.
    virtual void SaveFlowChart(TMemoryStream& stream) = 0;
    // An empty stream is an empty chart; unreadable data raises, which ends
    // the unit's load.
    virtual void LoadFlowChart(TMemoryStream& stream) = 0;
    // After a whole unit was read: case branches share their parent's
    // locals again (TMosProcedure::ShareLocals), inline-code nodes get their
    // records (TMosUnit::AddInlineCode).
    virtual void AttachNodeObjects() {}
    virtual VDFlowChart* GetFlowChart() { return nullptr; }
    virtual VDProcFlowChartModel* GetChartModel() { return nullptr; }
    // None while the procedure has no chart model.
    virtual std::vector<TChartElement> GetChartElements() { return {}; }
    // The chart changed since its token stream was compiled.
    virtual bool IsChartModified() { return false; }
    // Rebuilds the procedure's token stream from the chart.
    virtual void CompileByteCode() {}
    // Deletes every node (before the procedure is removed).
    virtual void ClearChart() {}
};

// The peer a procedure has while no chart model is installed: the stored
// chart data, kept byte for byte.
class TStoredChartPeer : public TMosProcedurePeerBase {
public:
    void SaveFlowChart(TMemoryStream& stream) override;
    void LoadFlowChart(TMemoryStream& stream) override;
    void ClearChart() override { Chart.clear(); }
    const std::vector<std::uint8_t>& GetChartBytes() const { return Chart; }

private:
    std::vector<std::uint8_t> Chart;
};

class TMosUnitPeerBase {
public:
    virtual ~TMosUnitPeerBase() = default;
};

using TProcedurePeerFactory = std::function<std::unique_ptr<TMosProcedurePeerBase>(TMosProcedure* procedure)>;
using TUnitPeerFactory = std::function<std::unique_ptr<TMosUnitPeerBase>(TMosUnit* unit)>;

// An empty factory restores the default.
void SetProcedurePeerFactory(TProcedurePeerFactory factory);
void SetUnitPeerFactory(TUnitPeerFactory factory);
std::unique_ptr<TMosProcedurePeerBase> CreateProcedurePeer(TMosProcedure* procedure);
// Null while no factory is installed.
std::unique_ptr<TMosUnitPeerBase> CreateUnitPeer(TMosUnit* unit);
