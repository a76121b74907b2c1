#include "editor/engine/tabcolumns.h"

#include "editor/engine/syntaxmemoparser.h"

std::string TabColumnsAsText(const TTabStops& stops)
{
    std::string text;
    for (const std::int32_t column : stops) {
        if (column < 0)
            break;
        if (!text.empty())
            text += ' ';
        text += std::to_string(column + 1);
    }
    return text;
}

void TextToTabColumns(const std::string& text, TTabStops& stops)
{
    TTabStops read;
    read.fill(-1);
    size_t taken = 0;
    std::int64_t previous = 0;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ';'))
            ++i;
        if (i >= text.size())
            break;
        if (taken == read.size())
            throw ESyntaxMemo(SMParserStr(SM_TAB_TOO_MANY) + "32");
        if (text[i] < '0' || text[i] > '9')
            throw ESyntaxMemo(SMParserStr(SM_TAB_DIGIT));
        std::int64_t n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            n = std::min<std::int64_t>(n * 10 + (text[i] - '0'), 1LL << 40);
            ++i;
        }
        if (n <= previous)
            throw ESyntaxMemo(SMParserStr(SM_TAB_ORDER));
        if (n <= 1)
            throw ESyntaxMemo(SMParserStr(SM_TAB_ABOVE_1));
        if (n > 0x7FFFFFFF)
            throw ESyntaxMemo(SMParserStr(SM_TAB_ORDER));
        read[taken++] = static_cast<std::int32_t>(n - 1);
        previous = n;
    }
    stops = read;
}
