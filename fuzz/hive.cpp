// A registry hive file, read and written back.
#include "fuzztarget.h"

#include "platform/win/regkey.h"

KORVEX_FUZZ_TARGET(hive)
{
    FuzzGuard([&] {
        const THiveImage image = ReadHive(FuzzBytes(data, size), "fuzz.hive");
        if (image.Root)
            WriteHive(*image.Root, image.Generation + 1);
    });
    return 0;
}
