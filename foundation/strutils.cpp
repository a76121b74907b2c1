#include "foundation/strutils.h"

#include <array>
#include <cstdio>

#include "platform/rtl/params.h"
#include "platform/rtl/sysutils.h"

namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Code page 850 for the Latin-1 characters 0xA0-0xFF; the C1 range 0x80-0x9F
// takes the remaining code points in order, so both tables are inverse.
constexpr std::uint8_t Cp850ForA0[96] = {
    0xFF, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0xF0, 0xA9, 0xEE,
    0xF8, 0xF1, 0xFD, 0xFC, 0xEF, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,
    0xD1, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0xE8, 0xE1,
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,
};

struct TOemTables {
    std::array<std::uint8_t, 256> ToOem{};
    std::array<std::uint8_t, 256> ToAnsi{};

    TOemTables()
    {
        std::array<bool, 256> used{};
        for (int c = 0; c < 256; ++c)
            ToOem[c] = static_cast<std::uint8_t>(c);
        for (int c = 0xA0; c < 0x100; ++c) {
            ToOem[c] = Cp850ForA0[c - 0xA0];
            used[ToOem[c]] = true;
        }
        int next = 0x80;
        for (int c = 0x80; c < 0xA0; ++c) {
            while (used[next])
                ++next;
            ToOem[c] = static_cast<std::uint8_t>(next);
            used[next] = true;
        }
        for (int c = 0; c < 256; ++c)
            ToAnsi[ToOem[c]] = static_cast<std::uint8_t>(c);
    }
};

const TOemTables& OemTables()
{
    static const TOemTables tables;
    return tables;
}

std::string MapBytes(const std::string& s, const std::array<std::uint8_t, 256>& table)
{
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

int RomanValue(char c)
{
    switch (c) {
    case 'C': return 100;
    case 'D': return 500;
    case 'I': return 1;
    case 'L': return 50;
    case 'M': return 1000;
    case 'V': return 5;
    case 'X': return 10;
    default: return 0;
    }
}

// One decimal place of a Roman numeral: nine, five and more, four, ones.
void AppendRomanDigit(std::string& out, int digit, const char* one, const char* five, const char* nine,
                      const char* four)
{
    if (digit >= 9) {
        out += nine;
    } else if (digit >= 5) {
        out += five;
        for (int i = 5; i < digit; ++i)
            out += one;
    } else if (digit == 4) {
        out += four;
    } else {
        for (int i = 0; i < digit; ++i)
            out += one;
    }
}

// The tail after the last '*': compared with the end of the input.
bool TailMatches(const std::string& input, const std::string& tail)
{
    if (tail.size() > input.size())
        return false;
    const size_t offset = input.size() - tail.size();
    for (size_t k = 0; k < tail.size(); ++k)
        if (tail[k] != '?' && tail[k] != input[offset + k])
            return false;
    return true;
}

} // namespace

std::string DelChars(const std::string& s, char chr)
{
    std::string out;
    for (const char c : s)
        if (c != chr)
            out += c;
    return out;
}

std::string DelSpace(const std::string& s) { return DelChars(s, ' '); }

std::string DelBSpace(const std::string& s)
{
    const size_t i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(i);
}

std::string DelESpace(const std::string& s)
{
    const size_t i = s.find_last_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(0, i + 1);
}

std::string DelRSpace(const std::string& s) { return DelBSpace(DelESpace(s)); }

std::string DelSpace1(const std::string& s)
{
    std::string out;
    for (const char c : s)
        if (!(c == ' ' && !out.empty() && out.back() == ' '))
            out += c;
    return out;
}

std::string Tab2Space(const std::string& s, std::uint8_t numb)
{
    std::string out;
    for (const char c : s) {
        if (c == '\t')
            out.append(numb, ' ');
        else
            out += c;
    }
    return out;
}

std::string MakeStr(char c, int n) { return n <= 0 ? std::string() : std::string(static_cast<size_t>(n), c); }
std::string MS(char c, int n) { return MakeStr(c, n); }

std::string AddChar(char c, const std::string& s, int n)
{
    const int len = static_cast<int>(s.size());
    return len < n ? MakeStr(c, n - len) + s : s;
}

std::string AddCharR(char c, const std::string& s, int n)
{
    const int len = static_cast<int>(s.size());
    return len < n ? s + MakeStr(c, n - len) : s;
}

std::string LeftStr(const std::string& s, int n) { return AddCharR(' ', s, n); }
std::string RightStr(const std::string& s, int n) { return AddChar(' ', s, n); }

std::string CenterStr(const std::string& s, int len)
{
    const int n = static_cast<int>(s.size());
    if (n >= len)
        return s;
    return AddCharR(' ', MakeStr(' ', len / 2 - n / 2) + s, len);
}

bool IsEmptyStr(const std::string& s, const TSysCharSet& emptyChars)
{
    for (const char c : s)
        if (!emptyChars.Contains(c))
            return false;
    return true;
}

int NPos(const std::string& c, const std::string& s, int n)
{
    if (n <= 0 || c.empty())
        return 0;
    size_t from = 0;
    for (int found = 0;;) {
        const size_t p = s.find(c, from);
        if (p == std::string::npos)
            return 0;
        if (++found == n)
            return static_cast<int>(p + 1);
        from = p + 1;
    }
}

int FindPart(const std::string& helpWilds, const std::string& inputStr)
{
    if (helpWilds.find('?') == std::string::npos) {
        const size_t p = helpWilds.empty() ? std::string::npos : inputStr.find(helpWilds);
        return p == std::string::npos ? 0 : static_cast<int>(p + 1);
    }
    if (inputStr.size() < helpWilds.size())
        return 0;
    for (size_t i = 0; i + helpWilds.size() <= inputStr.size(); ++i) {
        size_t k = 0;
        while (k < helpWilds.size() && (helpWilds[k] == '?' || helpWilds[k] == inputStr[i + k]))
            ++k;
        if (k == helpWilds.size())
            return static_cast<int>(i + 1);
    }
    return 0;
}

bool IsWordPresent(const std::string& w, const std::string& s, const TSysCharSet& wordDelims)
{
    const int count = WordCount(s, wordDelims);
    for (int i = 1; i <= count; ++i)
        if (ExtractWord(i, s, wordDelims) == w)
            return true;
    return false;
}

int CompStr(const std::string& s1, const std::string& s2) { return Sign(AnsiCompareStr(s1, s2)); }
int CompText(const std::string& s1, const std::string& s2) { return Sign(AnsiCompareText(s1, s2)); }

std::string ReplaceStr(const std::string& s, const std::string& srch, const std::string& replace)
{
    if (srch.empty())
        return s;
    std::string out;
    size_t from = 0;
    for (size_t p = s.find(srch); p != std::string::npos; p = s.find(srch, from)) {
        out.append(s, from, p - from);
        out += replace;
        from = p + srch.size();
    }
    out.append(s, from, std::string::npos);
    return out;
}

std::string Copy2Symb(const std::string& s, char symb)
{
    const size_t p = s.find(symb);
    return p == std::string::npos ? s : s.substr(0, p);
}

std::string Copy2SymbDel(std::string& s, char symb)
{
    std::string result = Copy2Symb(s, symb);
    s = DelBSpace(s.substr(result.size()));
    return result;
}

std::string Copy2Space(const std::string& s) { return Copy2Symb(s, ' '); }
std::string Copy2SpaceDel(std::string& s) { return Copy2SymbDel(s, ' '); }

int WordCount(const std::string& s, const TSysCharSet& wordDelims)
{
    int count = 0;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && wordDelims.Contains(s[i]))
            ++i;
        if (i < s.size())
            ++count;
        while (i < s.size() && !wordDelims.Contains(s[i]))
            ++i;
    }
    return count;
}

int WordPosition(int n, const std::string& s, const TSysCharSet& wordDelims)
{
    int count = 0;
    size_t i = 0;
    while (i < s.size() && count != n) {
        while (i < s.size() && wordDelims.Contains(s[i]))
            ++i;
        if (i < s.size() && ++count == n)
            return static_cast<int>(i + 1);
        while (i < s.size() && !wordDelims.Contains(s[i]))
            ++i;
    }
    return 0;
}

std::string ExtractWord(int n, const std::string& s, const TSysCharSet& wordDelims)
{
    int pos = 0;
    return ExtractWordPos(n, s, wordDelims, pos);
}

std::string ExtractWordPos(int n, const std::string& s, const TSysCharSet& wordDelims, int& pos)
{
    pos = WordPosition(n, s, wordDelims);
    if (pos == 0)
        return {};
    size_t end = static_cast<size_t>(pos - 1);
    while (end < s.size() && !wordDelims.Contains(s[end]))
        ++end;
    return s.substr(static_cast<size_t>(pos - 1), end - static_cast<size_t>(pos - 1));
}

std::string ExtractDelimited(int n, const std::string& s, const TSysCharSet& delims)
{
    std::string result;
    int current = 1;
    for (size_t i = 0; i < s.size() && current <= n; ++i) {
        if (delims.Contains(s[i]))
            ++current;
        else if (current == n)
            result += s[i];
    }
    return result;
}

std::string ExtractSubstr(const std::string& s, int& pos, const TSysCharSet& delims)
{
    size_t start = pos < 1 ? 0 : static_cast<size_t>(pos - 1);
    size_t i = start;
    while (i < s.size() && !delims.Contains(s[i]))
        ++i;
    const std::string result = start < s.size() ? s.substr(start, i - start) : std::string();
    if (i < s.size())
        ++i;
    pos = static_cast<int>(std::max(i, start) + 1);
    return result;
}

std::string AnsiProperCase(const std::string& s, const TSysCharSet& wordDelims)
{
    std::string out = AnsiLowerCase(s);
    size_t i = 0;
    while (i < out.size()) {
        while (i < out.size() && wordDelims.Contains(out[i]))
            ++i;
        if (i < out.size())
            out[i] = AnsiUpperChar(out[i]);
        while (i < out.size() && !wordDelims.Contains(out[i]))
            ++i;
    }
    return out;
}

std::string QuotedString(const std::string& s, char quote)
{
    std::string out(1, quote);
    for (const char c : s) {
        out += c;
        if (c == quote)
            out += c;
    }
    return out + quote;
}

std::string ExtractQuotedString(const std::string& s, char quote)
{
    if (s.empty() || s[0] != quote)
        return s;
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] != quote) {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == quote) {
            out += quote;
            ++i;
            continue;
        }
        break;
    }
    return out;
}

std::string StrToOem(const std::string& ansiStr) { return MapBytes(ansiStr, OemTables().ToOem); }
std::string OemToAnsiStr(const std::string& oemStr) { return MapBytes(oemStr, OemTables().ToAnsi); }

std::string Dec2Hex(std::int32_t n, std::uint8_t a) { return IntToHex(static_cast<std::uint32_t>(n), a); }
std::string D2H(std::int32_t n, std::uint8_t a) { return Dec2Hex(n, a); }

std::int32_t Hex2Dec(const std::string& s)
{
    const std::string text = s.find('$') == std::string::npos ? "$" + s : s;
    int value = 0;
    return TryStrToInt(text, value) ? value : 0;
}

std::int32_t H2D(const std::string& s) { return Hex2Dec(s); }

std::string Dec2Numb(std::int32_t n, std::uint8_t a, std::uint8_t b)
{
    std::string digits;
    if (b >= 2) {
        auto v = static_cast<std::uint32_t>(n);
        do {
            const unsigned d = v % b;
            digits.insert(0, 1, static_cast<char>(d < 10 ? '0' + d : d + 55));
            v /= b;
        } while (v != 0);
    }
    return AddChar('0', digits, a);
}

std::int32_t Numb2Dec(const std::string& s, std::uint8_t b)
{
    const std::string upper = AnsiUpperCase(s);
    std::uint32_t result = 0;
    std::uint32_t place = 1;
    for (size_t i = upper.size(); i-- > 0;) {
        const int code = static_cast<unsigned char>(upper[i]);
        const std::uint32_t value = static_cast<std::uint32_t>(code <= 64 ? code - 48 : code - 55);
        result += value * place;
        place *= b;
    }
    return static_cast<std::int32_t>(result);
}

std::int32_t RomanToInt(const std::string& s)
{
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative)
        ++i;
    std::int64_t sum = 0;
    while (i < s.size()) {
        const int value = RomanValue(AnsiUpperChar(s[i]));
        if (value == 0)
            return 0;
        const int next = i + 1 < s.size() ? RomanValue(AnsiUpperChar(s[i + 1])) : 0;
        if (next > value) {
            sum += next - value;
            i += 2;
        } else {
            sum += value;
            ++i;
        }
    }
    return static_cast<std::int32_t>(negative ? -sum : sum);
}

std::string IntToRoman(std::int32_t value)
{
    if (value < 1)
        return {};
    std::string out(static_cast<size_t>(value / 1000), 'M');
    AppendRomanDigit(out, value % 1000 / 100, "C", "D", "CM", "CD");
    AppendRomanDigit(out, value % 100 / 10, "X", "L", "XC", "XL");
    AppendRomanDigit(out, value % 10, "I", "V", "IX", "IV");
    return out;
}

std::string IntToBin(std::int32_t value, int digits, int spaces)
{
    digits = std::min(digits, 32);
    std::string out;
    const auto bits = static_cast<std::uint32_t>(value);
    for (int d = digits; d >= 1; --d) {
        if (spaces >= 1 && d % spaces == 0)
            out += ' ';
        out += (bits >> (d - 1)) & 1 ? '1' : '0';
    }
    return out;
}

std::string Numb2USA(const std::string& s)
{
    std::string out;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += s[i];
    }
    return out;
}

bool IsWild(const std::string& inputStr, const std::string& wilds, bool ignoreCase)
{
    if (wilds == inputStr)
        return true;
    std::string pattern = wilds;
    for (size_t p = pattern.find("**"); p != std::string::npos; p = pattern.find("**"))
        pattern.erase(p, 1);
    if (pattern == "*")
        return true;
    std::string input = inputStr;
    if (ignoreCase) {
        input = AnsiUpperCase(input);
        pattern = AnsiUpperCase(pattern);
    }
    if (input.empty() || pattern.empty())
        return false;
    size_t i = 0; // 0-based here
    size_t w = 0;
    while (i < input.size() && w < pattern.size()) {
        if (input[i] == pattern[w] || pattern[w] == '?') {
            ++i, ++w;
            continue;
        }
        if (pattern[w] != '*')
            return false;
        const size_t next = pattern.find('*', w + 1);
        if (next == std::string::npos)
            return TailMatches(input, pattern.substr(w + 1));
        const std::string segment = pattern.substr(w + 1, next - w - 1);
        w = next;
        const int p = FindPart(segment, input.substr(i));
        if (p == 0)
            return false;
        i += static_cast<size_t>(p) - 1 + segment.size();
    }
    if (i < input.size())
        return false;
    return w >= pattern.size() || pattern.back() == '*';
}

std::string XorString(const std::string& key, const std::string& src)
{
    const std::string k = key.substr(0, 255);
    std::string out = src.substr(0, 255);
    if (k.empty())
        return out;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ k[i % k.size()]);
    return out;
}

std::string XorEncode(const std::string& key, const std::string& source)
{
    std::string out;
    for (size_t i = 0; i < source.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(source[i]);
        if (!key.empty())
            c ^= static_cast<unsigned char>(key[i % key.size()]);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        out += hex;
    }
    return out;
}

std::string XorDecode(const std::string& key, const std::string& source)
{
    std::string out;
    for (size_t i = 0; i < source.size() / 2; ++i) {
        const int hi = HexDigitValue(source[2 * i]);
        const int lo = HexDigitValue(source[2 * i + 1]);
        unsigned char c = hi < 0 || lo < 0 ? ' ' : static_cast<unsigned char>(hi * 16 + lo);
        if (!key.empty())
            c ^= static_cast<unsigned char>(key[i % key.size()]);
        out += static_cast<char>(c);
    }
    return out;
}

std::string GetCmdLineArg(const std::string& switchName, const TSysCharSet& switchChars)
{
    const int count = ParamCount();
    for (int i = 1; i <= count; ++i) {
        const std::string arg = ParamStr(i);
        const bool isSwitch = switchChars.Empty() || (arg.size() > 1 && switchChars.Contains(arg[0]));
        if (!isSwitch || arg.empty() || !AnsiSameText(arg.substr(1), switchName))
            continue;
        return i < count ? ParamStr(i + 1) : std::string();
    }
    return {};
}
