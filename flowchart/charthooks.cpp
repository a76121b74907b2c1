#include "flowchart/charthooks.h"

TChartHooks& ChartHooks()
{
    static TChartHooks hooks;
    return hooks;
}
