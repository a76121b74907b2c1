// The packed parser tables (the "Parser" property data), then a short text
// lexed with whatever tables were read.
#include "fuzztarget.h"

#include "editor/engine/edstream.h"
#include "editor/engine/syntaxmemoparser.h"
#include "editor/engine/textstore.h"
#include "platform/rtl/stream.h"

namespace {

void LexSample(TSyntaxMemoParser& parser)
{
    static const std::string text = "public /* c */ int x = 0x1F; // d\r\"s\\\"\" 'c' 1.5e3 $y {\r}\r";
    TTextStore store;
    store.InsertText(0, text.c_str(), static_cast<std::int32_t>(text.size()));
    TEdStream stream(&store);
    stream.UseBuffer(store.GetBuffer(), 0, 0);
    parser.ParseInit(0);
    // A lexer that stops moving ends the loop instead of hanging it.
    for (std::int32_t calls = 0; !stream.yyeof() && calls <= store.GetNumChars(); ++calls) {
        const std::int32_t before = stream.GetYYpos();
        std::int32_t kl = 0;
        parser.ParseStream(nullptr, stream, kl);
        if (stream.GetYYpos() <= before)
            break;
    }
}

} // namespace

KORVEX_FUZZ_TARGET(parsertables)
{
    TMemoryStream stream;
    FuzzFillStream(stream, data, size);
    TSyntaxMemoParser parser(nullptr);
    parser.SetName("FuzzParser");
    FuzzGuard([&] {
        parser.ReadParserData(stream);
        LexSample(parser);
    });
    return 0;
}
