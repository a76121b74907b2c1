#pragma once
// TMosProcedurePeer: a procedure's companion. It owns the procedure's chart
// model and chart peer, maps every token-stream offset to the element that
// produced it, and stores the element peers at the end of the chart blob.
#include <cstdint>
#include <functional>
#include <memory>

#include "language/sortedintmap.h"
#include "model/peers.h"

class TMemoryStream;
class TMosProcedure;
class TMosProcedurePeer;
class TMosUnit;
class TStream;
class VDFlowChart;
class VDFlowChartPeer;
class VDFlowElementPeer;
class VDProcFlowChartModel;

// Stream offset (or Java line) -> element peer.
using ByteCodeToLineNumberMap = TSortedIntMap<VDFlowElementPeer*>;

// What the peer asks of its chart model. The flowchart editor's model
// implements it and installs the factory; without one a procedure has no
// chart: nothing is stored and stored charts are skipped.
class TProcedureChart {
public:
    virtual ~TProcedureChart() = default;
    virtual VDProcFlowChartModel* GetModel() = 0;
    virtual std::vector<TChartElement> GetElements() = 0;
    virtual VDFlowChart* GetFlowChart() = 0;
    virtual void SaveToStream(TMemoryStream& stream) = 0;
    virtual void LoadFromStream(TMemoryStream& stream) = 0;
    virtual void ConnectBodies() = 0;
    virtual bool IsModified() = 0;
    virtual void CompileByteCode() = 0;
    virtual void Clear() = 0;
};
using TProcedureChartFactory = std::function<std::unique_ptr<TProcedureChart>(TMosProcedurePeer* peer)>;
// An empty factory removes it.
void SetProcedureChartFactory(TProcedureChartFactory factory);

class TMosProcedurePeer : public TMosProcedurePeerBase {
public:
    explicit TMosProcedurePeer(TMosProcedure* procedure);
    ~TMosProcedurePeer() override;
    TMosProcedurePeer(const TMosProcedurePeer&) = delete;
    TMosProcedurePeer& operator=(const TMosProcedurePeer&) = delete;

    TMosProcedure* GetProcedure() const { return Procedure; }
    TMosUnit* GetUnit() const;
    VDFlowChartPeer* GetChartPeer() const { return ChartPeer.get(); }

    void MapCodeOffset(std::int32_t offset, VDFlowElementPeer* element);
    VDFlowElementPeer* FindByCodeOffset(std::int32_t offset) const;
    // Removes the entry only while it is this element's: a peer that lost
    // its offset to a later element leaves the later one mapped.
    void UnmapCodeOffset(std::int32_t offset, const VDFlowElementPeer* element);
    void ClearCodeOffsets() { CodeOffsets.clear(); }
    const ByteCodeToLineNumberMap& GetCodeOffsets() const { return CodeOffsets; }

    bool IsGenerated() const { return Generated != 0; }
    void SetGenerated(bool generated) { Generated = generated ? 1 : 0; }

    void SaveElementPeers(TStream& stream);
    void LoadElementPeers(TStream& stream);

    // TMosProcedurePeerBase
    void SaveFlowChart(TMemoryStream& stream) override;
    void LoadFlowChart(TMemoryStream& stream) override;
    void AttachNodeObjects() override;
    VDFlowChart* GetFlowChart() override;
    VDProcFlowChartModel* GetChartModel() override;
    std::vector<TChartElement> GetChartElements() override;
    bool IsChartModified() override;
    void CompileByteCode() override;
    void ClearChart() override;

private:
    TMosProcedure* Procedure;
    ByteCodeToLineNumberMap CodeOffsets;
    std::unique_ptr<VDFlowChartPeer> ChartPeer;
    std::unique_ptr<TProcedureChart> Chart;
    std::uint8_t Generated = 0;
};
