// The editor settings stream.
#include "fuzztarget.h"

#include "editor/engine/smsettings.h"
#include "platform/rtl/stream.h"

KORVEX_FUZZ_TARGET(editorsettings)
{
    TMemoryStream stream;
    FuzzFillStream(stream, data, size);
    FuzzGuard([&] {
        TSM_Settings settings;
        settings.LoadFromStream(stream);
    });
    return 0;
}
