#include "language/javaliteral.h"

#include <charconv>
#include <cfloat>
#include <cmath>

#include "model/symbol.h"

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

namespace {

// Java's float limits as Java writes them.
constexpr const char* FloatMaxText = "3.4028235E38";
constexpr const char* FloatMinText = "1.4E-45";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WholeText(long double value) { return std::to_string(static_cast<long long>(value)); }

// A whole number's value; false for a text that is none. Texts too long for
// the value to be exact are far outside every range and read as huge.
bool ReadWhole(const std::string& text, long double& value)
{
    std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    const bool negative = i == 1 && text[0] == '-';
    if (i == text.size())
        return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (!IsDigit(text[k]))
            return false;
    while (i + 1 < text.size() && text[i] == '0')
        ++i;
    const std::string digits = text.substr(i);
    value = digits.size() > 19 ? LDBL_MAX : std::stold(digits);
    if (negative)
        value = -value;
    return true;
}

// A decimal number's value; false for a text that is none. A number beyond
// what the reading holds reads as infinite.
bool ReadDecimal(const std::string& text, long double& value)
{
    const std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    if (first == last || *first == '+')
        return false;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last)
        return false;
    if (error == std::errc::result_out_of_range)
        value = HUGE_VALL;
    else if (error != std::errc())
        return false;
    return !std::isnan(value);
}

} // namespace

bool JavaNumberRange(int typeCode, TNumberRange& range)
{
    switch (typeCode) {
    case tcByte:
        range = {"a Byte", -128, 127, true};
        return true;
    case tcShort:
        range = {"a Short", -32768, 32767, true};
        return true;
    case tcInteger:
        range = {"an Integer", -2147483648.0L, 2147483647.0L, true};
        return true;
    case tcFloat:
        range = {"a Decimal Number", -FLT_MAX, FLT_MAX, false};
        return true;
    default:
        return false;
    }
}

std::string NumberRangeRefusal(const std::string& text, const TNumberRange& range)
{
    long double value = 0;
    if (range.Whole) {
        if (!ReadWhole(text, value) || (value >= range.Min && value <= range.Max))
            return {};
        return text + " is out of range for " + range.TypeName + ": it takes whole numbers from " +
               WholeText(range.Min) + " to " + WholeText(range.Max) + ".";
    }
    if (!ReadDecimal(text, value))
        return {};
    // Nearer 0 than the type's smallest step, a number would be written as 0.
    const long double size = std::fabs(value);
    if (std::isfinite(value) && value >= range.Min && value <= range.Max && (value == 0 || size >= FLT_TRUE_MIN))
        return {};
    return text + " is out of range for " + range.TypeName + ": it takes numbers from -" + FloatMaxText + " to " +
           FloatMaxText + ", and none nearer 0 than " + FloatMinText + " but 0 itself.";
}
