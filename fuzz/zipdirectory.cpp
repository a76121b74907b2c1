// The directory of a ZIP archive, listed as the archive component does, once
// as an archive and once as a self-extracting one (read after its stub).
#include "fuzztarget.h"

#include "foundation/zipmstr.h"

KORVEX_FUZZ_TARGET(zipdirectory)
{
    for (const char* name : {"fuzz.zip", "fuzz.exe"}) {
        const std::string path = FuzzWriteFile(name, data, size);
        FuzzGuard([&] {
            TZipMaster zip(nullptr);
            zip.SetZipFilename(path);
        });
    }
    return 0;
}
