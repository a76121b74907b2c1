// A unit's inline-code file (".ilc"), loaded into a fresh cache; every page
// it held is then shown.
#include "fuzztarget.h"

#include "flowchart/inlinecodecache.h"
#include "platform/rtl/stringlist.h"

KORVEX_FUZZ_TARGET(inlinecode)
{
    FuzzWidgets();
    FuzzWriteFile("Inline.ilc", data, size);
    FuzzGuard([&] {
        VDInlineCodeCache cache;
        cache.LoadFromFile(FuzzScratch() + "/Inline.kxc", nullptr);
        for (std::int32_t id = 0; id <= cache.GetLastID() && id < 4096; ++id)
            if (TStrings* lines = cache.GetLines(id))
                lines->GetText();
    });
    return 0;
}
