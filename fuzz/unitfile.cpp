// A unit file (".kxc"/".cls") of any version, its procedures' charts included.
#include "fuzztarget.h"

#include "flowchart/chartservices.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"

KORVEX_FUZZ_TARGET(unitfile)
{
    static const bool ready = [] {
        FuzzScratch();
        InstallChartServices();
        return true;
    }();
    (void)ready;
    const std::string path = FuzzWriteFile("Fuzz.kxc", data, size);
    FuzzGuard([&] {
        TMosUnit unit("", nullptr, 0);
        unit.LoadFromFile(path, nullptr, 0);
    });
    ObjectManager().Clear();
    return 0;
}
