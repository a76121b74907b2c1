#include "foundation/stconst.h"

#include "resources/resources.h"

TStStringResource& SysToolStr()
{
    static TStStringResource& reader = []() -> TStStringResource& {
        RegisterKorvexResources();
        static TStStringResource made(HInstance(), "SYSTOOLS_STRINGS_ENGLISH");
        return made;
    }();
    return reader;
}
