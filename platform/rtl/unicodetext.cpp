#include "platform/rtl/unicodetext.h"

#include "platform/rtl/sysutils.h"

namespace {

// The length of the escape at the text's position with its backslash taken
// as eligible, 0 when none starts there: one or more u, then 4 hex digits.
template <class Text>
std::size_t EligibleEscapeLength(const Text& text, std::size_t at)
{
    if (at >= text.size() || text[at] != '\\')
        return 0;
    std::size_t i = at + 1;
    while (i < text.size() && text[i] == 'u')
        ++i;
    if (i == at + 1 || i + 4 > text.size())
        return 0;
    for (std::size_t k = i; k < i + 4; ++k)
        if (text[k] > 0x7F || HexDigitValue(static_cast<char>(text[k])) < 0)
            return 0;
    return i + 4 - at;
}

void AppendUnicodeEscape(std::string& out, char16_t unit)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(unit >> shift) & 0xF];
}

} // namespace

std::size_t UnicodeEscapeAt(std::string_view text, std::size_t at)
{
    std::size_t before = 0;
    while (before < at && text[at - before - 1] == '\\')
        ++before;
    return before % 2 == 0 ? EligibleEscapeLength(text, at) : 0;
}

std::u16string Utf8ToUtf16(const std::string& bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        char32_t point = extra == 0 ? c : (c & (0x3F >> extra));
        bool whole = extra < 4 && i + extra < bytes.size();
        for (std::size_t k = 1; whole && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            whole = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!whole || point > 0x10FFFF) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        if (point > 0xFFFF) {
            point -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (point >> 10));
            out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            out += static_cast<char16_t>(point);
        }
        i += extra + 1;
    }
    return out;
}

bool StartsWithEscapeRead(std::string_view text)
{
    std::size_t backslashes = 0;
    while (backslashes < text.size() && text[backslashes] == '\\')
        ++backslashes;
    return backslashes > 0 && UnicodeEscapeAt(text, backslashes - 1) > 0;
}

bool LeadsWithEscapedCharacter(std::u16string_view text)
{
    std::size_t backslashes = 0;
    while (backslashes < text.size() && text[backslashes] == u'\\')
        ++backslashes;
    return backslashes < text.size() && text[backslashes] > 0xFF;
}

std::u16string EscapedToUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t backslashes = 0; // raw ones right before this position
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = backslashes % 2 == 0 ? EligibleEscapeLength(text, i) : 0;
        if (length) {
            char16_t unit = 0;
            for (std::size_t k = i + length - 4; k < i + length; ++k)
                unit = static_cast<char16_t>(unit * 16 + HexDigitValue(text[k]));
            out += unit;
            i += length;
            backslashes = 0;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += static_cast<char16_t>(c);
    }
    return out;
}

std::string Utf16ToEscaped(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t backslashes = 0; // raw ones written right before this position
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c > 0xFF) {
            AppendUnicodeEscape(out, c);
            backslashes = 0;
            continue;
        }
        // A backslash that Java would read as starting an escape, or whose
        // raw self would make the next escape's backslash an escaped one.
        const bool next = i + 1 < text.size() && text[i + 1] > 0xFF;
        if (c == '\\' && backslashes % 2 == 0 && (next || EligibleEscapeLength(text, i))) {
            AppendUnicodeEscape(out, c);
            backslashes = 0;
            continue;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
        out += static_cast<char>(c);
    }
    return out;
}

std::string Utf16ToJavaSource(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t backslashes = 0; // raw ones written right before this position
    for (const char16_t c : text) {
        if (c <= 0xFF) {
            backslashes = c == '\\' ? backslashes + 1 : 0;
            out += static_cast<char>(c);
            continue;
        }
        if (backslashes % 2 != 0) {
            out.pop_back();
            AppendUnicodeEscape(out, u'\\');
        }
        AppendUnicodeEscape(out, c);
        backslashes = 0;
    }
    return out;
}
