// The directory of a ZIP archive, listed as the archive component does.
#include "fuzztarget.h"

#include "foundation/zipmstr.h"

KORVEX_FUZZ_TARGET(zipdirectory)
{
    const std::string path = FuzzWriteFile("fuzz.zip", data, size);
    FuzzGuard([&] {
        TZipMaster zip(nullptr);
        zip.SetZipFilename(path);
    });
    return 0;
}
