// An interface-list file (".itfl").
#include "fuzztarget.h"

#include "model/interfacelist.h"

KORVEX_FUZZ_TARGET(interfacelist)
{
    FuzzWriteFile("Fuzz.itfl", data, size);
    FuzzGuard([&] {
        VDInterfaceList list(FuzzScratch() + "/Fuzz", false);
        for (const auto& entry : list.GetInterfaces())
            list.IsImplementedBy(entry->Name, "java.lang.Object");
    });
    return 0;
}
