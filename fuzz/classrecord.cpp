// One class record of a registry record file (".reg").
#include "fuzztarget.h"

#include "model/classinfo.h"
#include "model/objectmanager.h"
#include "platform/rtl/stream.h"

KORVEX_FUZZ_TARGET(classrecord)
{
    FuzzScratch();
    TMemoryStream stream;
    FuzzFillStream(stream, data, size);
    FuzzGuard([&] { TClassInfo info(&stream); });
    ObjectManager().Clear();
    return 0;
}
