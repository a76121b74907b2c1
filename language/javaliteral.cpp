#include "language/javaliteral.h"

std::string EscapeJavaChar(char c)
{
    switch (c) {
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\'':
        return "\\'";
    case '\\':
        return "\\\\";
    default:
        return std::string(1, c);
    }
}

std::string QuoteJavaString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
        out += EscapeJavaChar(c);
    out += '"';
    return out;
}

std::string QuoteJavaChar(char c) { return "'" + EscapeJavaChar(c) + "'"; }

std::string UnquoteJavaLiteral(const std::string& text)
{
    if (text.size() < 2)
        return text;
    const char quote = text.front();
    if ((quote != '"' && quote != '\'') || text.back() != quote)
        return text;
    std::string out;
    const std::size_t end = text.size() - 1;
    for (std::size_t i = 1; i < end; ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < end) {
            const char next = text[i + 1];
            if (next == '"' || next == '\'' || next == '\\') {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
