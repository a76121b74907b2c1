// The key-map stream.
#include "fuzztarget.h"

#include "editor/engine/keymap.h"
#include "platform/rtl/stream.h"

KORVEX_FUZZ_TARGET(keymap)
{
    TMemoryStream stream;
    FuzzFillStream(stream, data, size);
    FuzzGuard([&] {
        TKeyboardActionContoller map;
        map.LoadFromStream(stream);
    });
    return 0;
}
