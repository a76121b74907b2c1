#include "language/javaliteral.h"

#include <cfloat>
#include <charconv>
#include <system_error>
#include <utility>

#include "model/symbol.h"
#include "platform/rtl/unicodetext.h"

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

namespace {

// A text's characters with the Latin-1 ones escaped as EscapeJavaChar does.
std::u16string EscapeJavaUnits(const std::u16string& text)
{
    std::u16string out;
    for (const char16_t c : text) {
        if (c > 0xFF) {
            out += c;
            continue;
        }
        for (const char e : EscapeJavaChar(static_cast<char>(c)))
            out += static_cast<char16_t>(static_cast<unsigned char>(e));
    }
    return out;
}

bool IsSurrogateUnit(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The one Java char a typed Character text means, as the escape a char
// constant is shown with or as the character itself; false for another.
bool TypedJavaChar(const std::u16string& text, std::u16string& escaped)
{
    if (text.size() == 1 && !IsSurrogateUnit(text[0])) {
        escaped = EscapeJavaUnits(text);
        return true;
    }
    static const std::u16string escapes = u"btnfr'\"\\";
    if (text.size() == 2 && text[0] == u'\\' && escapes.find(text[1]) != std::u16string::npos) {
        escaped = text;
        return true;
    }
    return false;
}

} // namespace

std::string QuoteJavaString(const std::string& text)
{
    return Utf16ToEscaped(u"\"" + EscapeJavaUnits(EscapedToUtf16(text)) + u"\"");
}

std::string QuoteJavaChar(char c) { return "'" + EscapeJavaChar(c) + "'"; }

std::string UnquoteJavaLiteral(const std::string& escapedText)
{
    const std::u16string text = EscapedToUtf16(escapedText);
    if (text.size() < 2)
        return escapedText;
    const char16_t quote = text.front();
    if ((quote != u'"' && quote != u'\'') || text.back() != quote)
        return escapedText;
    std::u16string out;
    const std::size_t end = text.size() - 1;
    for (std::size_t i = 1; i < end; ++i) {
        const char16_t c = text[i];
        if (c == u'\\' && i + 1 < end) {
            const char16_t next = text[i + 1];
            if (next == u'"' || next == u'\'' || next == u'\\') {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return Utf16ToEscaped(out);
}

std::string TypedCharacterLiteral(const std::string& text)
{
    std::u16string escaped;
    if (!TypedJavaChar(EscapedToUtf16(text), escaped))
        return {};
    return Utf16ToEscaped(u"'" + escaped + u"'");
}

std::string CharacterBoxRefusal(const std::string& text)
{
    const std::u16string typed = EscapedToUtf16(text);
    std::u16string escaped;
    if (typed.empty() || TypedJavaChar(typed, escaped))
        return {};
    if (typed.size() == 2 && IsSurrogateUnit(typed[0]))
        return text + " is a character that a Character cannot hold: Java's char holds one character of the basic "
                      "plane, up to U+FFFF.";
    return text + " is not one character: a Character takes exactly one character, or an escape such as \\n for a "
                  "line break or \\t for a tab.";
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WholeText(long double value) { return std::to_string(static_cast<long long>(value)); }

// A number as Java writes one in decimal, split into its parts.
struct TNumberParts {
    bool Negative = false;
    std::string Whole;    // digits before the point
    bool Point = false;
    std::string Fraction; // digits after it
    std::string Exponent; // its digits with their sign, "" for none

    bool IsWhole() const { return !Point && Exponent.empty(); }
    // Without the sign, as token text holds a number.
    std::string Magnitude() const
    {
        std::string text = Whole.empty() ? "0" : Whole;
        if (Point)
            text += "." + (Fraction.empty() ? std::string("0") : Fraction);
        if (!Exponent.empty())
            text += "E" + Exponent;
        return text;
    }
};

// Digits with a point, an exponent ("e" or "E") and a sign where Java
// allows them; false for any other text.
bool SplitNumber(const std::string& text, TNumberParts& parts)
{
    std::size_t i = 0;
    const auto digits = [&](std::string& into) {
        while (i < text.size() && IsDigit(text[i]))
            into += text[i++];
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        parts.Negative = text[i++] == '-';
    digits(parts.Whole);
    if (i < text.size() && text[i] == '.') {
        parts.Point = true;
        ++i;
        digits(parts.Fraction);
    }
    if (parts.Whole.empty() && parts.Fraction.empty())
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            parts.Exponent = text[i++];
        const std::size_t signs = parts.Exponent.size();
        digits(parts.Exponent);
        if (parts.Exponent.size() == signs)
            return false;
    }
    return i == text.size();
}

// Texts too long for the value to be exact are far outside every range and
// read as huge.
long double WholeValue(const TNumberParts& parts)
{
    const long double size = parts.Whole.size() > 19 ? LDBL_MAX : std::stold(parts.Whole);
    return parts.Negative ? -size : size;
}

// Whether Java's double holds the number: Java refuses a literal that
// rounds to infinity, or to 0 while it is not 0.
bool HoldsDouble(const TNumberParts& parts, double& value)
{
    const std::string text = parts.Magnitude();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return end == text.data() + text.size() && error == std::errc();
}

// Java refuses a float literal that rounds to infinity, or to 0 while it
// is not 0; so does from_chars.
bool HoldsFloat(const TNumberParts& parts)
{
    const std::string text = parts.Magnitude();
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return end == text.data() + text.size() && error == std::errc();
}

// The whole number without the leading zeros Java would read as octal.
void DropLeadingZeros(TNumberParts& parts)
{
    const std::size_t first = parts.Whole.find_first_not_of('0');
    parts.Whole = first == std::string::npos ? "0" : parts.Whole.substr(first);
}

} // namespace

bool JavaNumberRange(int typeCode, TNumberRange& range, const std::string& javaType)
{
    switch (typeCode) {
    case tcByte:
        range = {"a Byte", -128, 127, true};
        return true;
    case tcShort:
        range = {"a Short", -32768, 32767, true};
        return true;
    case tcInteger:
        if (javaType == "long")
            range = {"an Integer (long)", -9223372036854775807.0L - 1, 9223372036854775807.0L, true};
        else
            range = {"an Integer", -2147483648.0L, 2147483647.0L, true};
        return true;
    case tcFloat:
        range = {javaType == "double" ? "a Decimal Number (double)" : "a Decimal Number", 0, 0, false,
                 javaType == "double"};
        return true;
    default:
        return false;
    }
}

std::string TypedNumberRefusal(const std::string& text, const TNumberRange& range)
{
    TNumberParts parts;
    if (!SplitNumber(text, parts))
        return {};
    // The program would compute another number than the chart shows, or
    // none at all (08).
    if (parts.IsWhole() && parts.Whole.size() > 1 && parts.Whole[0] == '0')
        return text + " starts with 0, so Java would read it as an octal number: write it without its leading "
                      "zeros.";
    return NumberRangeRefusal(text, range);
}

std::string NumberRangeRefusal(const std::string& text, const TNumberRange& range)
{
    TNumberParts parts;
    if (!SplitNumber(text, parts))
        return {};
    if (range.Whole) {
        // Java takes no decimal where a whole number goes, and the program
        // would drop its decimals if it were cast there.
        if (!parts.IsWhole())
            return text + " is a decimal number, which " + range.TypeName + " does not take: " + RangeText(range) +
                   ", written with digits only.";
        const long double value = WholeValue(parts);
        if (value >= range.Min && value <= range.Max)
            return {};
        return text + " is out of range for " + range.TypeName + ": " + RangeText(range) + ".";
    }
    double value = 0;
    if (range.Double ? HoldsDouble(parts, value) : HoldsFloat(parts))
        return {};
    return text + " is out of range for " + range.TypeName + ": " + RangeText(range) + ".";
}

std::string RangeText(const TNumberRange& range)
{
    if (range.Whole)
        return "it takes whole numbers from " + WholeText(range.Min) + " to " + WholeText(range.Max);
    const std::string most = range.Double ? "1.7976931348623157E308" : "3.4028235E38";
    const char* const least = range.Double ? "4.9E-324" : "1.4E-45";
    return "it takes numbers from -" + most + " to " + most + ", and none nearer 0 than " + least + " but 0 itself";
}

bool JavaTypeRange(const std::string& javaType, TNumberRange& range)
{
    if (javaType == "char") {
        range = {"a Character", 0, 65535, true};
        return true;
    }
    static const std::pair<const char*, int> codes[] = {{"byte", tcByte},   {"short", tcShort}, {"int", tcInteger},
                                                         {"long", tcInteger}, {"float", tcFloat}, {"double", tcFloat}};
    for (const auto& [name, code] : codes)
        if (javaType == name)
            return JavaNumberRange(code, range, javaType);
    return false;
}

std::string NumberTextRefusal(const std::string& text)
{
    TNumberParts parts;
    if (text.empty() || SplitNumber(text, parts))
        return {};
    if (text.find(',') != std::string::npos)
        return text + " is not a number: a decimal number is written with a point, such as 1.5, and a whole "
                      "number without separators.";
    return text + " is not a number: type digits, with a point and an exponent (1.5E3) for a decimal number.";
}

std::string NumberBoxRefusal(const std::string& text, const TNumberRange& range)
{
    if (text.empty())
        return {};
    TNumberParts parts;
    if (range.Whole && !SplitNumber(text, parts))
        return text + " is not a whole number: " + range.TypeName + " takes digits only, with a minus in front "
                      "for a negative number, from " + WholeText(range.Min) + " to " + WholeText(range.Max) + ".";
    if (const std::string refusal = NumberTextRefusal(text); !refusal.empty())
        return refusal;
    return TypedNumberRefusal(text, range);
}

bool IsWholeNumber(const std::string& text)
{
    TNumberParts parts;
    return SplitNumber(text, parts) && parts.IsWhole();
}

bool ReadsAsNumber(const std::string& text)
{
    TNumberParts parts;
    return SplitNumber(text, parts);
}

std::string TypedNumberText(const std::string& text)
{
    TNumberParts parts;
    if (!SplitNumber(text, parts))
        return text;
    return (parts.Negative ? "-" : "") + parts.Magnitude();
}

std::string NumberToJava(const std::string& text)
{
    TNumberParts parts;
    if (!SplitNumber(text, parts) || !parts.IsWhole())
        return text;
    DropLeadingZeros(parts);
    const std::string written = (parts.Negative ? "-" : "") + parts.Whole;
    const long double value = WholeValue(parts);
    TNumberRange range;
    JavaNumberRange(tcInteger, range);
    if (value >= range.Min && value <= range.Max)
        return written;
    JavaNumberRange(tcInteger, range, "long");
    return written + (value >= range.Min && value <= range.Max ? "L" : ".0");
}

std::string JavaNumberType(int typeCode, const std::string& javaType)
{
    switch (typeCode) {
    case tcByte:
        return "byte";
    case tcShort:
        return "short";
    case tcInteger:
        return javaType == "long" ? "long" : "int";
    case tcFloat:
        return javaType == "double" ? "double" : "float";
    default:
        return {};
    }
}

std::string NumberToJavaType(const std::string& text, const std::string& javaType)
{
    TNumberParts parts;
    if (!SplitNumber(text, parts))
        return {};
    if (parts.IsWhole())
        DropLeadingZeros(parts);
    const std::string sign = parts.Negative ? "-" : "";
    if (javaType == "float" || javaType == "double")
        return sign + parts.Magnitude() + (javaType == "float" ? "F" : "D");
    if (!parts.IsWhole())
        return {};
    if (javaType == "int")
        return NumberToJava(text);
    if (javaType == "long")
        return sign + parts.Whole + "L";
    if (javaType == "byte" || javaType == "short" || javaType == "char")
        return "(" + javaType + ") " + sign + parts.Whole;
    return {};
}
