#pragma once
// Where a unit's charts use one of its own symbols: what a rename carries
// into the charts (what a deletion asks about is the model's
// ChartUsersOfSymbol).
#include <cstdint>

class VDProcFlowChartModel;

// Whether a node of the chart uses the unit's own symbol of that id (a
// "#id" after a dot is a member of another class).
bool ChartUses(const VDProcFlowChartModel& chart, std::int32_t id);
