#pragma once
// Readers of the node section of a stored chart, one per format: 1025 reads
// node records, 1024 replays old element records through the insertion
// operations.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/flag.h"

class TStream;
class VDProcFlowChartModel;

constexpr std::int32_t ChartFormat1024 = 1024;
constexpr std::int32_t ChartFormat1025 = 1025;

class VDFlowChartLoader {
public:
    virtual ~VDFlowChartLoader() = default;
    virtual void Load(TStream& stream, std::int32_t count) = 0;
};

class VDFlowChartLoader1025 : public VDFlowChartLoader {
public:
    explicit VDFlowChartLoader1025(VDProcFlowChartModel* chart) : Chart(chart) {}
    // Node ids must be unique and at least 1; a damaged chart raises.
    void Load(TStream& stream, std::int32_t count) override;

private:
    VDProcFlowChartModel* Chart;
};

// One element record of format 1024.
struct TSaveElement {
    std::int32_t Version = 0;
    std::int32_t AuxID = 0;
    TFlag Flags; // bit 0: a decision with a no-part; bit 1: set aside
    std::int32_t SelectedID = 0;
    std::int32_t ID = 0;
    std::string Name;
    std::string Description;
    std::string ByteCode;
    std::uint8_t Kind = 0;
};

class VDFlowChartLoader1024 : public VDFlowChartLoader {
public:
    explicit VDFlowChartLoader1024(VDProcFlowChartModel* chart) : Chart(chart) {}
    void Load(TStream& stream, std::int32_t count) override;
    // Elements whose anchor was not in the chart when they were read.
    const std::vector<std::unique_ptr<TSaveElement>>& GetSetAside() const { return SetAside; }

private:
    void ReadElement(TStream& stream, TSaveElement& element);
    void Replay(const TSaveElement& element);

    VDProcFlowChartModel* Chart;
    std::vector<std::unique_ptr<TSaveElement>> SetAside;
};
