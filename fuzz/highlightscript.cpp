// A highlighting script, read and compiled into parser tables.
#include "fuzztarget.h"

#include "editor/engine/syntaxmemoparser.h"
#include "platform/rtl/stream.h"

KORVEX_FUZZ_TARGET(highlightscript)
{
    TMemoryStream stream;
    FuzzFillStream(stream, data, size);
    TSyntaxMemoParser parser(nullptr);
    parser.SetName("FuzzScript");
    FuzzGuard([&] { parser.CompileFromStream(stream); });
    return 0;
}
