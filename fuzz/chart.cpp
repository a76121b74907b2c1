// A procedure's stored chart (formats 1024 and 1025), loaded into a fresh
// procedure and written back.
#include "fuzztarget.h"

#include "flowchart/chartservices.h"
#include "language/procedurepeer.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "platform/rtl/stream.h"

KORVEX_FUZZ_TARGET(chart)
{
    static const bool ready = [] {
        FuzzScratch();
        InstallChartServices();
        return true;
    }();
    (void)ready;
    FuzzGuard([&] {
        TMosUnit unit("Shop", "app.Shop", false, ukFlowchart, "java.lang.Object");
        TMosProcedure* procedure = unit.CreateProcedure("calc", "Calc", false, false, acPublic, nullptr);
        auto* peer = static_cast<TMosProcedurePeer*>(procedure->GetPeer());
        TMemoryStream stream;
        FuzzFillStream(stream, data, size);
        peer->LoadFlowChart(stream);
        TMemoryStream back;
        peer->SaveFlowChart(back);
    });
    ObjectManager().Clear();
    return 0;
}
