#include "language/scanner.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "language/parsearena.h"
#include "platform/rtl/unicodetext.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentPart(unsigned char c) { return IsIdentStart(c) || IsDigit(c); }

struct TFixedToken {
    const char* Text;
    int Code;
};

// Two-character operators before their one-character prefixes.
constexpr TFixedToken FixedTokens[] = {
    {"&&", tokAndAnd},     {"||", tokOrOr},         {"==", tokEqual},    {"!=", tokNotEqual},
    {"<=", tokLessEqual},  {">=", tokGreaterEqual}, {"\\(", tokCastOpen}, {"\\)", tokCastClose},
    {";", tokSemicolon},   {"(", tokLParen},        {")", tokRParen},    {",", tokComma},
    {".", tokDot},         {"<", tokLess},          {">", tokGreater},   {"=", tokAssign},
    {"&", tokAnd},         {"|", tokOr},            {"+", tokPlus},      {"-", tokMinus},
    {"%", tokPercent},     {"*", tokStar},          {"/", tokSlash},     {"[", tokLBracket},
    {"]", tokRBracket},
};

// The first fixed token, in table order, that the text starts with; the
// texts are one or two characters.
const TFixedToken* FixedTokenAt(const char* text)
{
    for (const TFixedToken& token : FixedTokens) {
        if (token.Text[0] == text[0] && (!token.Text[1] || token.Text[1] == text[1]))
            return &token;
    }
    return nullptr;
}

} // namespace

TTokenScanner::TTokenScanner(int mode, const char* text, ParseArena& arena)
    : Text(text ? text : ""), PendingStart(mode - 33), Arena(arena)
{
}

int TTokenScanner::Next()
{
    if (PendingStart > 0) {
        const int code = tokStartBase + PendingStart;
        PendingStart = 0;
        return code;
    }
    return Scan();
}

int TTokenScanner::Give(int code, std::size_t length)
{
    Pos += length;
    return code;
}

int TTokenScanner::GiveValue(int code, std::size_t skip, std::size_t length)
{
    Value = Arena.CopyText(Text + Pos + skip, length - skip);
    Pos += length;
    return code;
}

// "@", "#" or "$" with its digits; 0 without a digit.
std::size_t TTokenScanner::ReferenceLength() const
{
    std::size_t n = 1;
    while (IsDigit(static_cast<unsigned char>(Text[Pos + n])))
        ++n;
    return n > 1 ? n : 0;
}

// Digits, then "." digits, then "E" [+-] digits, each part only when whole.
std::size_t TTokenScanner::NumberLength() const
{
    const char* s = Text + Pos;
    std::size_t n = 0;
    while (IsDigit(static_cast<unsigned char>(s[n])))
        ++n;
    if (s[n] == '.' && IsDigit(static_cast<unsigned char>(s[n + 1]))) {
        ++n;
        while (IsDigit(static_cast<unsigned char>(s[n])))
            ++n;
    }
    if (s[n] == 'E') {
        std::size_t e = n + 1;
        if (s[e] == '+' || s[e] == '-')
            ++e;
        if (IsDigit(static_cast<unsigned char>(s[e]))) {
            while (IsDigit(static_cast<unsigned char>(s[e])))
                ++e;
            n = e;
        }
    }
    return n;
}

std::size_t TTokenScanner::IdentifierLength() const
{
    std::size_t n = 1;
    while (IsIdentPart(static_cast<unsigned char>(Text[Pos + n])))
        ++n;
    return n;
}

// A complete literal from the quote at Pos, or 0. A string holds any number
// of items, a character literal exactly one; an item is a character other
// than the quote, backslash and newline, or a backslash and any character
// but a newline.
std::size_t TTokenScanner::QuotedLength(char quote, bool single) const
{
    const char* s = Text + Pos;
    // No literal goes past its line, nor does an escape.
    const std::string_view line(s, std::strcspn(s, "\n"));
    std::size_t n = 1;
    int items = 0;
    for (;;) {
        const char c = s[n];
        if (c == '\0' || c == '\n')
            return 0;
        if (c == quote)
            break;
        if (single && items == 1)
            return 0;
        if (c == '\\') {
            if (s[n + 1] == '\0' || s[n + 1] == '\n')
                return 0;
            // Java's unicode escape is one character, a character beyond
            // Latin-1; otherwise the backslash and the next one.
            const std::size_t escape = UnicodeEscapeAt(line, n);
            n += escape ? escape : 2;
        } else {
            ++n;
        }
        ++items;
    }
    if (single && items != 1)
        return 0;
    return n + 1;
}

int TTokenScanner::Scan()
{
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(Text[Pos]);
        if (c == '\0')
            return tokEnd;
        if (IsDigit(c))
            return GiveValue(tokNumber, 0, NumberLength());
        if (IsIdentStart(c))
            return GiveValue(tokIdentifier, 0, IdentifierLength());
        if (c == '@' || c == '#' || c == '$') {
            if (const std::size_t n = ReferenceLength()) {
                const int code = c == '@' ? tokLocalRef : c == '#' ? tokUnitRef : tokProcedureRef;
                return GiveValue(code, 1, n);
            }
        } else if (c == '"' || c == '\'') {
            if (const std::size_t n = QuotedLength(static_cast<char>(c), c == '\''))
                return GiveValue(c == '"' ? tokString : tokChar, 0, n);
        } else {
            if (const TFixedToken* token = FixedTokenAt(Text + Pos))
                return Give(token->Code, token->Text[1] ? 2 : 1);
        }
        // Blanks, tabs and every character no rule matches are skipped.
        ++Pos;
    }
}

namespace {

struct TProcessScanner {
    ParseArena Arena;
    std::unique_ptr<TTokenScanner> Scanner;
};

TProcessScanner& ProcessScanner()
{
    static TProcessScanner scanner;
    return scanner;
}

} // namespace

void SetParseInput(int mode, const char* text)
{
    TProcessScanner& s = ProcessScanner();
    s.Scanner.reset();
    s.Arena.ReleaseAll();
    s.Scanner = std::make_unique<TTokenScanner>(mode, text, s.Arena);
}

int NextToken()
{
    TProcessScanner& s = ProcessScanner();
    return s.Scanner ? s.Scanner->Next() : tokEnd;
}

const char* GetTokenValue()
{
    TProcessScanner& s = ProcessScanner();
    return s.Scanner ? s.Scanner->GetValue() : nullptr;
}
