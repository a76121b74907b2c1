// The icon image list file ("I_32.ifs"), read into a 32 x 32 image list.
#include "fuzztarget.h"

#include "model/iconlist.h"
#include "platform/rtl/stream.h"
#include "platform/ui/imagelist.h"

KORVEX_FUZZ_TARGET(iconlist)
{
    FuzzWidgets();
    TMemoryStream stream;
    FuzzFillStream(stream, data, size);
    FuzzGuard([&] {
        TImageList large(32, 32);
        LoadImageListFromStream(&large, &stream);
    });
    return 0;
}
