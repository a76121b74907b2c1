// Where a unit's charts use one of its own symbols.
#include "ide/chartusers.h"

#include "flowchart/flowchartmodel.h"
#include "flowchart/flownodemodel.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/unitusers.h"

// Whether a node of the chart uses the unit's own symbol of that id (a
// "#id" after a dot is a member of another class).
bool ChartUses(const VDProcFlowChartModel& chart, std::int32_t id)
{
    for (const VDFlowNodeModel* node : chart.GetNodes())
        if (ByteCodeUsesSymbol(node->ByteCode, id))
            return true;
    return false;
}
