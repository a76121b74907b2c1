#pragma once
// VDFlowChartClipBoard: the one chart clipboard of the program, apart from
// the system clipboard. It holds clones of the copied nodes under their
// source ids, with a copy of the chart of every case body among them;
// pasting replays them through the insertion operations of the target
// chart, so pasted elements get fresh ids and fresh case bodies.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "flowchart/flowchartmodel.h"
#include "model/mosunit.h"

class VDFlowChartClipBoard : public VDFlowChartModel {
public:
    VDFlowChartClipBoard();
    ~VDFlowChartClipBoard() override;

    void Clear() override;
    // Empties it and forgets where its content came from, as at start-up.
    void Reset();

    // The copied chart of that case body, made empty when missing.
    VDFlowChartModel* GetClipboardCaseChart(std::int32_t caseBodyId);
    const std::map<std::int32_t, std::unique_ptr<VDFlowChartModel>>& GetCaseCharts() const { return CaseCharts; }

    // The unit copied from; null before the first copy and once that unit
    // is gone (its name stays for the message).
    TMosUnit* GetSourceUnit() const { return SourceUnit; }
    const std::string& GetSourceUnitName() const { return SourceUnitName; }
    bool HasCopied() const { return Copied; }
    void SetSourceUnit(TMosUnit* unit);

private:
    void ForgetSourceUnit();

    std::map<std::int32_t, std::unique_ptr<VDFlowChartModel>> CaseCharts;
    TMosUnit* SourceUnit = nullptr;
    std::string SourceUnitName;
    bool Copied = false;
    TMosUnitListener UnitListener;
};

VDFlowChartClipBoard& GetFlowChartClipBoard();
