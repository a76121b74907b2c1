// The code-template text file, and the templates' stream form.
#include "fuzztarget.h"

#include "editor/control/codetemplates.h"
#include "platform/rtl/stream.h"

KORVEX_FUZZ_TARGET(codetemplates)
{
    FuzzWidgets();
    const std::string path = FuzzWriteFile("templates.dci", data, size);
    FuzzGuard([&] {
        TCodeTemplates templates;
        templates.LoadFromFile(path);
        TMemoryStream back;
        templates.SaveToStream(back);
        back.SetPosition(0);
        TCodeTemplates again;
        again.LoadFromStream(back);
    });
    TMemoryStream stream;
    FuzzFillStream(stream, data, size);
    FuzzGuard([&] {
        TCodeTemplates templates;
        templates.LoadFromStream(stream);
    });
    return 0;
}
