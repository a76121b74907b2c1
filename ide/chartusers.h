#pragma once
// Where a unit's charts use one of its own symbols: what a rename carries
// into the charts, and what a deletion asks about.
#include <cstdint>
#include <string>
#include <vector>

class TMosUnit;
class VDProcFlowChartModel;

// Whether a node of the chart uses the unit's own symbol of that id (a
// "#id" after a dot is a member of another class).
bool ChartUses(const VDProcFlowChartModel& chart, std::int32_t id);

// The charts of the unit whose elements use its own symbol of that id.
std::vector<std::string> ChartUsers(const TMosUnit& unit, std::int32_t id);
