#include "foundation/ststrl.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <type_traits>

#include "foundation/stbase.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/sysutils.h"

namespace {

constexpr size_t MaxFileLen = 260;

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// The path delimiters at 0-based index i: both slashes, NUL, and ':' as a
// drive colon only.
bool IsPathDelimAt(const std::string& s, size_t i)
{
    const char c = s[i];
    if (IsSlash(c) || c == '\0')
        return true;
    return c == ':' && i == 1 && std::isalpha(Byte(s[0]));
}

// 1-based position of the last path delimiter, 0 when there is none.
size_t LastPathDelim(const std::string& s)
{
    for (size_t i = s.size(); i > 0; --i)
        if (IsPathDelimAt(s, i - 1))
            return i;
    return 0;
}

std::string Slashes(std::string s)
{
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool InSet(const std::string& set, char c) { return set.find(c) != std::string::npos; }

} // namespace

// ---------------------------------------------------------------- paths

bool HasExtensionL(const std::string& name, unsigned& dotPos)
{
    dotPos = 0;
    for (size_t i = name.size(); i > 0; --i)
        if (name[i - 1] == '.') {
            dotPos = static_cast<unsigned>(i);
            break;
        }
    if (dotPos == 0)
        return false;
    const std::string ext = name.substr(dotPos, MaxFileLen);
    return std::none_of(ext.begin(), ext.end(), IsSlash);
}

std::string DefaultExtensionL(const std::string& name, const std::string& ext)
{
    unsigned dot = 0;
    if (HasExtensionL(name, dot))
        return Slashes(name);
    if (name.empty())
        return {};
    return Slashes(name) + "." + ext;
}

std::string ForceExtensionL(const std::string& name, const std::string& ext)
{
    unsigned dot = 0;
    if (HasExtensionL(name, dot))
        return Slashes(name.substr(0, dot)) + ext;
    if (name.empty())
        return {};
    return Slashes(name) + "." + ext;
}

std::string JustFilenameL(const std::string& pathName)
{
    return pathName.substr(LastPathDelim(pathName), MaxFileLen);
}

std::string JustNameL(const std::string& pathName)
{
    const std::string name = JustFilenameL(pathName);
    unsigned dot = 0;
    if (HasExtensionL(name, dot))
        return name.substr(0, dot - 1);
    return name;
}

std::string JustExtensionL(const std::string& name)
{
    unsigned dot = 0;
    if (HasExtensionL(name, dot))
        return name.substr(dot, MaxFileLen);
    return {};
}

std::string JustPathnameL(const std::string& pathName)
{
    const size_t i = LastPathDelim(pathName);
    if (i == 0)
        return {};
    if (i == 1)
        return Slashes(pathName.substr(0, 1));
    if (IsSlash(pathName[i - 1]) && pathName[i - 2] != ':')
        return Slashes(pathName.substr(0, i - 1));
    return Slashes(pathName.substr(0, i));
}

std::string AddBackSlashL(const std::string& dirName)
{
    if (dirName.empty())
        return {};
    if (IsPathDelimAt(dirName, dirName.size() - 1))
        return Slashes(dirName);
    return Slashes(dirName) + "/";
}

namespace {

std::string ShortComponent(const std::string& comp)
{
    unsigned dot = 0;
    if (HasExtensionL(comp, dot))
        return comp.substr(0, std::min<size_t>(dot - 1, 8)) + "." + comp.substr(dot, 3);
    return comp.substr(0, 8);
}

} // namespace

std::string CleanPathNameL(const std::string& pathName)
{
    std::string s = pathName;
    // Doubled separators go, except a network prefix and one after a drive colon.
    for (size_t i = s.size(); i >= 3; --i)
        if (i <= s.size() && IsSlash(s[i - 1]) && IsSlash(s[i - 2]) && s[i - 3] != ':')
            s.erase(i - 1, 1);
    std::string result;
    for (;;) {
        const size_t i = LastPathDelim(s);
        result.insert(0, ShortComponent(s.substr(i, MaxFileLen)));
        if (i == 0)
            break;
        result.insert(0, 1, IsSlash(s[i - 1]) ? '/' : s[i - 1]);
        s.erase(i - 1);
    }
    return result;
}

// ---------------------------------------------------------------- characters

bool CharExistsL(const std::string& s, char c) { return s.find(c) != std::string::npos; }

unsigned CharCountL(const std::string& s, char c)
{
    return static_cast<unsigned>(std::count(s.begin(), s.end(), c));
}

bool StrChPosL(const std::string& p, char c, unsigned& pos)
{
    const size_t i = p.find(c);
    pos = i == std::string::npos ? 0 : static_cast<unsigned>(i + 1);
    return pos != 0;
}

bool StrStPosL(const std::string& p, const std::string& s, unsigned& pos)
{
    const size_t i = s.empty() ? std::string::npos : p.find(s);
    pos = i == std::string::npos ? 0 : static_cast<unsigned>(i + 1);
    return pos != 0;
}

std::string StrStCopyL(const std::string& s, unsigned pos, unsigned count)
{
    const size_t from = pos < 1 ? 0 : pos - 1;
    if (from >= s.size())
        return {};
    return s.substr(from, count);
}

std::string StrStInsertL(const std::string& s1, const std::string& s2, unsigned pos)
{
    std::string result = s1;
    const size_t at = std::min<size_t>(pos < 1 ? 0 : pos - 1, result.size());
    result.insert(at, s2);
    return result;
}

std::string StrChInsertL(const std::string& s, char c, unsigned pos) { return StrStInsertL(s, std::string(1, c), pos); }

std::string StrStDeleteL(const std::string& s, unsigned pos, unsigned count)
{
    if (pos < 1 || pos > s.size())
        return s;
    std::string result = s;
    result.erase(pos - 1, count);
    return result;
}

std::string StrChDeleteL(const std::string& s, unsigned pos) { return StrStDeleteL(s, pos, 1); }

std::string SubstituteL(const std::string& s, const std::string& fromStr, const std::string& toStr)
{
    if (fromStr.size() != toStr.size())
        return s;
    std::string result = s;
    for (char& c : result) {
        const size_t p = fromStr.find(c);
        if (p != std::string::npos)
            c = toStr[p];
    }
    return result;
}

std::string FilterL(const std::string& s, const std::string& filters)
{
    std::string result;
    for (const char c : s)
        if (!InSet(filters, c))
            result += c;
    return result;
}

// ---------------------------------------------------------------- words

namespace {

// 0-based index of the n-th word's start, npos when there is none.
size_t NthWord(unsigned n, const std::string& s, const std::string& delims)
{
    unsigned count = 0;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && InSet(delims, s[i]))
            ++i;
        if (i >= s.size())
            break;
        if (++count == n)
            return i;
        while (i < s.size() && !InSet(delims, s[i]))
            ++i;
    }
    return std::string::npos;
}

// The quote-aware walk: one in-quote flag for the whole walk. A quote that
// is also a delimiter still belongs to its word.
size_t NthAscii(unsigned n, const std::string& s, const std::string& delims, char quote, unsigned& count)
{
    count = 0;
    bool inQuote = false;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] != quote && InSet(delims, s[i]))
            ++i;
        if (i >= s.size())
            break;
        if (++count == n)
            return i;
        while (i < s.size() && (inQuote || s[i] == quote || !InSet(delims, s[i]))) {
            if (s[i] == quote)
                inQuote = !inQuote;
            ++i;
        }
    }
    return std::string::npos;
}

} // namespace

unsigned WordCountL(const std::string& s, const std::string& wordDelims)
{
    unsigned count = 0;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && InSet(wordDelims, s[i]))
            ++i;
        if (i < s.size())
            ++count;
        while (i < s.size() && !InSet(wordDelims, s[i]))
            ++i;
    }
    return count;
}

bool WordPositionL(unsigned n, const std::string& s, const std::string& wordDelims, unsigned& pos)
{
    const size_t i = n == 0 ? std::string::npos : NthWord(n, s, wordDelims);
    pos = i == std::string::npos ? 0 : static_cast<unsigned>(i + 1);
    return pos != 0;
}

std::string ExtractWordL(unsigned n, const std::string& s, const std::string& wordDelims)
{
    unsigned pos = 0;
    if (!WordPositionL(n, s, wordDelims, pos))
        return {};
    size_t end = pos - 1;
    while (end < s.size() && !InSet(wordDelims, s[end]))
        ++end;
    return s.substr(pos - 1, end - (pos - 1));
}

unsigned AsciiCountL(const std::string& s, const std::string& wordDelims, char quote)
{
    unsigned count = 0;
    NthAscii(0, s, wordDelims, quote, count);
    return count;
}

bool AsciiPositionL(unsigned n, const std::string& s, const std::string& wordDelims, char quote, unsigned& pos)
{
    unsigned count = 0;
    const size_t i = n == 0 ? std::string::npos : NthAscii(n, s, wordDelims, quote, count);
    pos = i == std::string::npos ? 0 : static_cast<unsigned>(i + 1);
    return pos != 0;
}

std::string ExtractAsciiL(unsigned n, const std::string& s, const std::string& wordDelims, char quote)
{
    unsigned pos = 0;
    if (!AsciiPositionL(n, s, wordDelims, quote, pos))
        return {};
    bool inQuote = false;
    size_t end = pos - 1;
    while (end < s.size() && (inQuote || s[end] == quote || !InSet(wordDelims, s[end]))) {
        if (s[end] == quote)
            inQuote = !inQuote;
        ++end;
    }
    return s.substr(pos - 1, end - (pos - 1));
}

void WordWrapL(const std::string& inSt, std::string& outSt, std::string& overlap, unsigned margin,
               bool padToMargin)
{
    const size_t len = inSt.size();
    const size_t m = margin;
    // 1-based access; position 0 counts as a non-blank so a margin of 0 is safe.
    auto blank = [&](size_t p) { return p >= 1 && p <= len && inSt[p - 1] == ' '; };
    size_t e = len;
    if (len > m) {
        e = m;
        while (e <= len && !blank(e))
            ++e;
        if (e > len)
            e = len;
        while (e > 0 && blank(e))
            --e;
        if (e > m) {
            while (e > 0 && !blank(e))
                --e;
            if (e == 0)
                e = m;
            else
                while (e > 0 && blank(e))
                    --e;
        }
    }
    outSt = inSt.substr(0, e);
    size_t next = e + 1;
    while (blank(next))
        ++next;
    overlap = next > len ? std::string() : inSt.substr(next - 1);
    if (padToMargin && outSt.size() < m)
        outSt.append(m - outSt.size(), ' ');
}

// ---------------------------------------------------------------- numbers

namespace {

template <typename T>
std::string Digits(T value, int bitsPerDigit, int count)
{
    std::string result(static_cast<size_t>(count), '0');
    const unsigned mask = (1u << bitsPerDigit) - 1;
    auto v = static_cast<std::uint32_t>(value);
    for (int i = count - 1; i >= 0; --i) {
        result[static_cast<size_t>(i)] = StHexDigits[v & mask];
        v >>= bitsPerDigit;
    }
    return result;
}

// Out of range is an overflow (infinity) or an underflow (0 or the nearest
// subnormal): the C library's conversion, in the C locale, tells them apart.
template <typename T>
T OutOfRange(const std::string& text)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    if constexpr (std::is_same_v<T, double>)
        return ::strtod_l(text.c_str(), nullptr, c);
    else
        return ::strtold_l(text.c_str(), nullptr, c);
}

// The run-time library's parse of a real: leading blanks, a sign, digits
// with an optional '.' and fraction, an optional exponent; all of the text
// used. Code is the 1-based position of the first character that does not
// fit (the length + 1 when the text ends too early).
template <typename T>
bool ValReal(const std::string& s, T& value, int& code)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(Byte(s[i])))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(Byte(s[i])))
            ++i, ++digits;
    }
    if (digits == 0) {
        code = static_cast<int>(i + 1);
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && std::isdigit(Byte(s[i])))
            ++i, ++expDigits;
        if (expDigits == 0) {
            code = static_cast<int>(i + 1);
            return false;
        }
    }
    if (i < s.size()) {
        code = static_cast<int>(i + 1);
        return false;
    }
    size_t from = start;
    if (s[from] == '+')
        ++from;
    T v = 0;
    const auto res = std::from_chars(s.data() + from, s.data() + s.size(), v);
    if (res.ec == std::errc::result_out_of_range)
        v = OutOfRange<T>(s.substr(from));
    value = v;
    code = 0;
    return true;
}

template <typename T>
bool StrToSmallInt(const std::string& s, T& out, void (*val)(const std::string&, T&, int&))
{
    if (s.size() > 255) {
        out = 256;
        return false;
    }
    T value = 0;
    int code = 0;
    val(s, value, code);
    if (code == 0) {
        out = value;
        return true;
    }
    out = static_cast<T>(code < 0 ? static_cast<int>(s.size()) + 1 : code);
    return false;
}

template <typename T>
bool StrToFloat(const std::string& s, T& r, int positionShift)
{
    const std::string trimmed = TrimTrailL(s);
    if (trimmed.empty())
        return false;
    T value = 0;
    int code = 0;
    if (!ValReal(ValPrepL(trimmed), value, code)) {
        r = static_cast<T>(code - positionShift);
        return false;
    }
    r = value;
    return true;
}

std::string FixedText(long double r, int width, int places)
{
    char buf[128];
    if (places < 0)
        std::snprintf(buf, sizeof buf, "%*.*LE", width, 15, r);
    else
        std::snprintf(buf, sizeof buf, "%*.*Lf", width, std::min(places, 60), r);
    return buf;
}

} // namespace

std::string HexBL(std::uint8_t b) { return Digits(b, 4, 2); }
std::string HexWL(std::uint16_t w) { return Digits(w, 4, 4); }
std::string HexLL(std::uint32_t l) { return HexWL(static_cast<std::uint16_t>(l >> 16)) + HexWL(static_cast<std::uint16_t>(l)); }

std::string HexPtrL(const void* p)
{
    // All of the pointer's digits: eight would cut a 64-bit address.
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    std::string result = ":";
    for (int shift = static_cast<int>(sizeof(v) * 8) - 32; shift >= 0; shift -= 32)
        result += HexLL(static_cast<std::uint32_t>(v >> shift));
    return result;
}

std::string BinaryBL(std::uint8_t b) { return Digits(b, 1, 8); }
std::string BinaryWL(std::uint16_t w) { return Digits(w, 1, 16); }
std::string BinaryLL(std::uint32_t l) { return Digits(l, 1, 32); }
std::string OctalBL(std::uint8_t b) { return Digits(b, 3, 3); }
std::string OctalWL(std::uint16_t w) { return Digits(w, 3, 6); }
std::string OctalLL(std::uint32_t l) { return Digits(l, 3, 12); }

bool Str2Int16L(const std::string& s, std::int16_t& i) { return StrToSmallInt<std::int16_t>(s, i, ValSmallint); }
bool Str2WordL(const std::string& s, std::uint16_t& i) { return StrToSmallInt<std::uint16_t>(s, i, ValWord); }
bool Str2LongL(const std::string& s, std::int32_t& i) { return StrToSmallInt<std::int32_t>(s, i, ValLongInt); }
bool Str2RealL(const std::string& s, double& r) { return StrToFloat(s, r, 0); }
bool Str2ExtL(const std::string& s, long double& r) { return StrToFloat(s, r, 1); }

std::string Long2StrL(std::int32_t l) { return std::to_string(l); }
std::string Real2StrL(double r, std::uint8_t width, std::int8_t places) { return FixedText(r, width, places); }
std::string Ext2StrL(long double r, std::uint8_t width, std::int8_t places) { return FixedText(r, width, places); }

std::string ValPrepL(const std::string& s)
{
    std::string result = TrimSpacesL(s);
    if (result.empty())
        return "0";
    const size_t p = result.find(DecimalSeparator);
    if (p == std::string::npos)
        return result;
    if (p + 1 == result.size())
        result.erase(p);
    else
        result[p] = '.';
    return result;
}

std::string CommaizeChL(std::int32_t l, char ch)
{
    // In 64 bits the most negative value has an absolute value too.
    const std::int64_t v = l;
    const std::string digits = std::to_string(v < 0 ? -v : v);
    std::string result;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result += ch;
        result += digits[i];
    }
    return v < 0 ? "-" + result : result;
}

std::string CommaizeL(std::int32_t l) { return CommaizeChL(l, ','); }

namespace {

constexpr char FormChars[] = "#@*$-+,.";
constexpr char PlusArray[2] = {'+', '-'};
constexpr char MinusArray[2] = {' ', '-'};
constexpr char FillArray[3] = {' ', '*', '0'};
constexpr int MaxPlaces = 18;

bool IsFormChar(char c) { return c != '\0' && std::string_view(FormChars).find(c) != std::string_view::npos; }
bool IsDigitSlot(char c) { return c == '#' || c == '@' || c == '*' || c == '$'; }

struct TMaskField {
    size_t Start = 0; // 0-based, inclusive
    size_t End = 0;   // 0-based, inclusive
    size_t DotPos = 0; // 1-based, 0 when none
    int Filler = 0;
    bool Dollar = false;
    bool AddMinus = true;
};

TMaskField ScanField(const std::string& mask, size_t start)
{
    TMaskField f;
    f.Start = start;
    size_t i = start;
    for (; i < mask.size() && IsFormChar(mask[i]); ++i) {
        switch (mask[i]) {
        case '*': f.Filler = 1; break;
        case '@': f.Filler = 2; break;
        case '$': f.Dollar = true; break;
        case '-':
        case '+': f.AddMinus = false; break;
        case ',':
        case '.': f.DotPos = i + 1; break;
        default: break;
        }
    }
    f.End = i - 1;
    if (f.Filler == 2)
        f.Dollar = false;
    return f;
}

std::string NumberText(long double r, int digits, int places)
{
    if (places <= MaxPlaces)
        return FixedText(r, digits, places);
    std::string s = FixedText(r, digits, MaxPlaces) + std::string(static_cast<size_t>(places - MaxPlaces), '0');
    while (static_cast<int>(s.size()) > digits && s[0] == ' ')
        s.erase(0, 1);
    return s;
}

void MarkOverflow(std::string& result, const TMaskField& f, bool negative)
{
    for (size_t i = f.Start; i <= f.End; ++i) {
        char& c = result[i];
        if (IsDigitSlot(c))
            c = '*';
        else if (c == '+')
            c = PlusArray[negative];
        else if (c == '-')
            c = MinusArray[negative];
    }
}

void MergeDigits(std::string& result, const TMaskField& f, const std::string& s, size_t firstDigit, bool negative,
                 char sep, char decPt)
{
    size_t digitPtr = s.size(); // 1-based into s, 0 when used up
    for (size_t i = f.End + 1; i-- > f.Start;) {
        char c = result[i];
        if ((c == ',' || c == '.') && i + 1 < f.DotPos && digitPtr < firstDigit)
            c = '#';
        switch (c) {
        case ',': result[i] = sep; break;
        case '.': result[i] = decPt; break;
        case '+': result[i] = PlusArray[negative]; break;
        case '-': result[i] = MinusArray[negative]; break;
        default:
            if (!IsDigitSlot(c))
                break;
            if (digitPtr == 0) {
                result[i] = FillArray[f.Filler];
                break;
            }
            result[i] = s[digitPtr - 1];
            --digitPtr;
            if (digitPtr != 0 && s[digitPtr - 1] == '.')
                --digitPtr;
            break;
        }
    }
}

std::string PictureForm(const std::string& mask, long double r, const std::string& ltCurr, const std::string& rtCurr,
                        char sep, char decPt, bool wholeNumber)
{
    std::string result = mask;
    if (result.empty())
        return result;
    const bool appendedDot = wholeNumber || result.find('.') == std::string::npos;
    if (appendedDot)
        result += '.';
    size_t rtChars = 0;
    size_t ltChars = 0;
    for (size_t i = result.size(); i-- > 0;) {
        if (result[i] == 'C')
            ++rtChars, result.erase(i, 1);
        else if (result[i] == 'c')
            ++ltChars, result.erase(i, 1);
    }
    const bool negative = r < 0;
    r = std::fabs(r);
    size_t start = 0;
    while (start < result.size() && !IsFormChar(result[start]))
        ++start;
    if (start < result.size()) {
        TMaskField f = ScanField(result, start);
        int digits = f.DotPos > 0 ? 1 : 0;
        int places = 0;
        for (size_t i = f.Start; i <= f.End; ++i)
            if (IsDigitSlot(result[i])) {
                ++digits;
                if (f.DotPos != 0 && i + 1 > f.DotPos)
                    ++places;
            }
        int extras = f.Dollar ? 1 : 0;
        if (negative && f.AddMinus && f.Filler == 0)
            ++extras;
        else
            f.AddMinus = false;
        std::string s = std::isfinite(r) ? NumberText(r, digits, places) : std::string();
        size_t blanks = 0;
        while (blanks < s.size() && s[blanks] == ' ')
            ++blanks;
        if (s.empty() || static_cast<int>(s.size()) > digits || static_cast<int>(blanks) < extras) {
            MarkOverflow(result, f, negative);
        } else {
            std::fill_n(s.begin(), blanks, FillArray[f.Filler]);
            size_t last = blanks; // 1-based position of the last fill character
            if (f.Dollar && last > 0) {
                // No left currency text: the sign's slot keeps the fill.
                if (!ltCurr.empty())
                    s[last - 1] = ltCurr[0];
                --last;
            }
            if (f.AddMinus && last > 0)
                s[last - 1] = '-';
            MergeDigits(result, f, s, blanks + 1, negative, sep, decPt);
        }
    }
    if (appendedDot)
        result.pop_back();
    if (rtChars > 0)
        result += LeftPadL(rtCurr.substr(0, rtChars), static_cast<unsigned>(rtChars));
    if (ltChars > 0)
        result.insert(0, PadL(ltCurr.substr(0, ltChars), static_cast<unsigned>(ltChars)));
    return result;
}

} // namespace

std::string FloatFormL(const std::string& mask, long double r, const std::string& ltCurr, const std::string& rtCurr,
                       char sep, char decPt)
{
    return PictureForm(mask, r, ltCurr, rtCurr, sep, decPt, false);
}

std::string LongIntFormL(const std::string& mask, std::int32_t l, const std::string& ltCurr,
                         const std::string& rtCurr, char sep)
{
    return PictureForm(mask, l, ltCurr, rtCurr, sep, '.', true);
}

// ---------------------------------------------------------------- padding

std::string CharStrL(char c, unsigned len) { return std::string(len, c); }

std::string PadChL(const std::string& s, char c, unsigned len)
{
    if (s.size() >= len)
        return s;
    return s + std::string(len - s.size(), c);
}

std::string PadL(const std::string& s, unsigned len) { return PadChL(s, ' ', len); }

std::string LeftPadChL(const std::string& s, char c, unsigned len)
{
    if (s.size() >= len)
        return s;
    return std::string(len - s.size(), c) + s;
}

std::string LeftPadL(const std::string& s, unsigned len) { return LeftPadChL(s, ' ', len); }

std::string CenterChL(const std::string& s, char c, unsigned len)
{
    if (s.size() >= len)
        return s;
    std::string result(len, c);
    result.replace((len - s.size()) / 2, s.size(), s);
    return result;
}

std::string CenterL(const std::string& s, unsigned len) { return CenterChL(s, ' ', len); }

std::string TrimLeadL(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && Byte(s[i]) <= ' ')
        ++i;
    return s.substr(i);
}

std::string TrimTrailL(const std::string& s)
{
    size_t n = s.size();
    while (n > 0 && Byte(s[n - 1]) <= ' ')
        --n;
    return s.substr(0, n);
}

std::string TrimL(const std::string& s) { return TrimLeadL(TrimTrailL(s)); }

std::string TrimSpacesL(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string EntabL(const std::string& s, std::uint8_t tabSize)
{
    if (tabSize == 0)
        return {};
    std::string out;
    size_t pending = 0;
    const size_t len = s.size();
    for (size_t p = 1;; ++p) {
        if (pending > 0 && p % tabSize == 1) {
            out.resize(out.size() - pending);
            out += '\t';
            pending = 0;
        }
        if (p > len)
            break;
        const char c = s[p - 1];
        out += c;
        if (c == ' ') {
            ++pending;
            continue;
        }
        pending = 0;
        if (c != '\'' && c != '"')
            continue;
        // A quoted run: copied as it is, and never past the end of the text.
        while (p != tabSize && p < len) {
            ++p;
            out += s[p - 1];
            if (s[p - 1] == c && !(c == '"' && s[p - 2] == '\\'))
                break;
        }
    }
    return out;
}

std::string DetabL(const std::string& s, std::uint8_t tabSize)
{
    if (s.empty() || tabSize == 0)
        return {};
    if (s.find('\t') == std::string::npos)
        return s;
    std::string out;
    for (const char c : s) {
        if (c == '\t')
            out.append(tabSize - out.size() % tabSize, ' ');
        else
            out += c;
    }
    return out;
}

std::string ScrambleL(const std::string& s, const std::string& key)
{
    if (s.empty() || key.empty())
        return s;
    std::string result = s;
    size_t k = key.size();
    for (char& c : result) {
        const char kc = key[k - 1];
        if (c != kc)
            c = static_cast<char>(c ^ kc);
        if (--k == 0)
            k = key.size();
    }
    return result;
}

// ---------------------------------------------------------------- comparison

namespace {

int CompareFolded(const std::string& s1, const std::string& s2, bool upper)
{
    const size_t n = std::min(s1.size(), s2.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = Byte(upper ? AnsiUpperChar(s1[i]) : s1[i]);
        const unsigned char b = Byte(upper ? AnsiUpperChar(s2[i]) : s2[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (s1.size() == s2.size())
        return 0;
    return s1.size() < s2.size() ? -1 : 1;
}

char SoundexDigit(char c)
{
    switch (AnsiUpperChar(c)) {
    case 'B': case 'F': case 'P': case 'V': return '1';
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '2';
    case 'D': case 'T': return '3';
    case 'L': return '4';
    case 'M': case 'N': return '5';
    case 'R': return '6';
    default: return 0;
    }
}

bool BMSearchPrim(const void* buffer, unsigned bufLength, const BTable& bt, const std::string& matchString,
                  unsigned& pos, bool upper)
{
    pos = 0;
    const auto* buf = static_cast<const unsigned char*>(buffer);
    const size_t n = matchString.size();
    if (n == 0 || buf == nullptr || bufLength < n)
        return false;
    auto at = [&](size_t i) { return Byte(upper ? AnsiUpperChar(static_cast<char>(buf[i])) : static_cast<char>(buf[i])); };
    const unsigned char lastCh = Byte(matchString[n - 1]);
    if (n == 1) {
        for (size_t i = 0; i < bufLength; ++i)
            if (at(i) == lastCh) {
                pos = static_cast<unsigned>(i + 1);
                return true;
            }
        return false;
    }
    for (size_t i = n - 1; i < bufLength;) {
        const unsigned char b = at(i);
        if (b == lastCh) {
            size_t k = 1;
            while (k < n && at(i - k) == Byte(matchString[n - 1 - k]))
                ++k;
            if (k == n) {
                pos = static_cast<unsigned>(i - n + 2);
                return true;
            }
        }
        i += std::max<std::uint8_t>(bt[b], 1);
    }
    return false;
}

} // namespace

int CompStringL(const std::string& s1, const std::string& s2) { return CompareFolded(s1, s2, false); }
int CompUCStringL(const std::string& s1, const std::string& s2) { return CompareFolded(s1, s2, true); }

std::string SoundexL(const std::string& s)
{
    std::string code = "0000";
    if (s.empty())
        return code;
    code[0] = AnsiUpperChar(s[0]);
    size_t place = 1;
    char lastDigit = 0;
    for (size_t i = 1; i < s.size() && place < 4; ++i) {
        const char d = SoundexDigit(s[i]);
        if (d == 0 || d == lastDigit)
            continue;
        code[place++] = d;
        lastDigit = d;
    }
    return code;
}

std::uint32_t MakeLetterSetL(const std::string& s)
{
    std::uint32_t set = 0;
    for (const char c : s) {
        const char u = AnsiUpperChar(c);
        if (u >= 'A' && u <= 'Z')
            set |= 1u << (u - 'A');
    }
    return set;
}

void BMMakeTableL(const std::string& matchString, BTable& bt)
{
    const size_t n = std::min<size_t>(matchString.size(), 255);
    bt.fill(static_cast<std::uint8_t>(n));
    for (size_t i = 1; i < n; ++i)
        bt[Byte(matchString[i - 1])] = static_cast<std::uint8_t>(n - i);
}

bool BMSearchL(const void* buffer, unsigned bufLength, const BTable& bt, const std::string& matchString,
               unsigned& pos)
{
    return BMSearchPrim(buffer, bufLength, bt, matchString, pos, false);
}

bool BMSearchUCL(const void* buffer, unsigned bufLength, const BTable& bt, const std::string& matchString,
                 unsigned& pos)
{
    return BMSearchPrim(buffer, bufLength, bt, matchString, pos, true);
}
