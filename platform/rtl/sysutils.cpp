#include "platform/rtl/sysutils.h"

#include <algorithm>
#include <cstdio>

#include "platform/rtl/exception.h"

namespace {

// Latin-1 letters: a-z, and 0xE0-0xFE except 0xF7 (division sign);
// 0xFF (y diaeresis) has no Latin-1 capital and stays.
bool IsLatin1Lower(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

bool IsLatin1Upper(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

template <typename Map>
std::string MapChars(const std::string& s, Map map)
{
    std::string out = s;
    for (char& c : out)
        c = map(c);
    return out;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

int CompareBytes(const std::string& a, const std::string& b, char (*fold)(char))
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(fold(a[i]));
        const unsigned char cb = static_cast<unsigned char>(fold(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

} // namespace

char AnsiUpperChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return IsLatin1Lower(u) ? static_cast<char>(u - 32) : c;
}

char AnsiLowerChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return IsLatin1Upper(u) ? static_cast<char>(u + 32) : c;
}

std::string AnsiUpperCase(const std::string& s) { return MapChars(s, AnsiUpperChar); }
std::string AnsiLowerCase(const std::string& s) { return MapChars(s, AnsiLowerChar); }
std::string UpperCase(const std::string& s) { return MapChars(s, AsciiUpper); }
std::string LowerCase(const std::string& s) { return MapChars(s, AsciiLower); }

int AnsiCompareText(const std::string& a, const std::string& b) { return CompareBytes(a, b, AnsiUpperChar); }
int AnsiCompareStr(const std::string& a, const std::string& b)
{
    // Byte order as unsigned, as CompareBytes; compare() does it a word at a time.
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}
bool AnsiSameText(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) == 0; }
int CompareText(const std::string& a, const std::string& b) { return CompareBytes(a, b, AsciiUpper); }
bool SameText(const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }

std::string TrimLeft(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string TrimRight(const std::string& s)
{
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string IntToHex(std::int64_t value, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : (digits > 16 ? 16 : digits),
                  static_cast<unsigned long long>(value));
    return buf;
}

namespace {

// The run-time library's integer text: blanks before, a sign, decimal digits
// or '$'/"0x" hexadecimal; nothing after. The magnitude may not pass limit.
bool ScanIntegerText(const std::string& s, std::uint64_t limit, bool& negative, bool& hex, std::uint64_t& magnitude)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size())
        return false;
    const unsigned base = hex ? 16 : 10;
    std::uint64_t acc = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (acc > (limit - digit) / base)
            return false;
        acc = acc * base + digit;
    }
    magnitude = acc;
    return true;
}

} // namespace

bool TryStrToInt(const std::string& s, int& value)
{
    bool negative = false;
    bool hex = false;
    std::uint64_t acc = 0;
    if (!ScanIntegerText(s, 0xFFFFFFFFull, negative, hex, acc))
        return false;
    if (!hex && acc > (negative ? 2147483648ull : 2147483647ull))
        return false;
    // Hexadecimal texts may name the full 32-bit pattern.
    const auto bits = static_cast<std::uint32_t>(negative ? (0 - acc) : acc);
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool TryStrToInt64(const std::string& s, std::int64_t& value)
{
    bool negative = false;
    bool hex = false;
    std::uint64_t n = 0;
    if (!ScanIntegerText(s, UINT64_MAX, negative, hex, n))
        return false;
    if (!hex && n > (negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1))
        return false;
    value = static_cast<std::int64_t>(negative ? ~n + 1 : n);
    return true;
}

int StrToInt(const std::string& s)
{
    int value = 0;
    if (!TryStrToInt(s, value))
        throw EConvertError("'" + s + "' is not a valid integer value");
    return value;
}

int StrToIntDef(const std::string& s, int def)
{
    int value = 0;
    return TryStrToInt(s, value) ? value : def;
}

std::string Latin1ToUtf8(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToLatin1(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
            out += '?';
            ++i;
            continue;
        }
        std::uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += extra + 1;
    }
    return out;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
