// A document opened in the code editor, then saved in its text form.
#include "fuzztarget.h"

#include "editor/control/syntaxmemo.h"
#include "platform/rtl/stream.h"

KORVEX_FUZZ_TARGET(editordocument)
{
    FuzzWidgets();
    const std::string path = FuzzWriteFile("document.java", data, size);
    FuzzGuard([&] {
        TSyntaxMemo memo(nullptr);
        memo.LoadFromFile(path);
        TMemoryStream back;
        memo.SaveToStream(back);
    });
    return 0;
}
