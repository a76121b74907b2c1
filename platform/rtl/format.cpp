#include "platform/rtl/format.h"

#include <cstdio>
#include <cctype>
#include <cstring>

#include "platform/rtl/exception.h"

namespace {

struct FormatSpec {
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    char type = 0;
};

[[noreturn]] void RaiseFormatError(const std::string& format)
{
    throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

// Reads a number or '*' (taken from the argument list) at pos.
int ReadFormatNumber(const std::string& fmt, size_t& pos, const TVarRec* args, int count, int& argIndex)
{
    if (pos < fmt.size() && fmt[pos] == '*') {
        ++pos;
        if (argIndex >= count || !std::holds_alternative<std::int64_t>(args[argIndex].Value))
            RaiseFormatError(fmt);
        return static_cast<int>(std::get<std::int64_t>(args[argIndex++].Value));
    }
    int value = -1;
    while (pos < fmt.size() && fmt[pos] >= '0' && fmt[pos] <= '9') {
        value = (value < 0 ? 0 : value) * 10 + (fmt[pos] - '0');
        if (value > 100000)
            RaiseFormatError(fmt);
        ++pos;
    }
    return value;
}

std::string Pad(std::string text, const FormatSpec& field)
{
    if (field.width < 0 || static_cast<int>(text.size()) >= field.width)
        return text;
    const std::string fill(field.width - text.size(), ' ');
    return field.leftAlign ? text + fill : fill + text;
}

std::string IntegerText(std::int64_t value, const FormatSpec& field)
{
    char buf[64];
    if (field.type == 'x')
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value & 0xFFFFFFFFll));
    else if (field.type == 'u')
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(value & 0xFFFFFFFFll));
    else
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    std::string digits = buf;
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    if (field.precision > static_cast<int>(digits.size()))
        digits.insert(0, field.precision - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// Inserts thousands separators into the integer part of a fixed-point text.
std::string GroupThousands(const std::string& text)
{
    const size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos)
        end = text.size();
    std::string out = text.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        if (i > start && (end - i) % 3 == 0)
            out += ',';
        out += text[i];
    }
    return out + text.substr(end);
}

std::string FloatText(double value, const FormatSpec& field)
{
    char buf[512];
    int precision = field.precision;
    switch (field.type) {
    case 'f':
    case 'n':
    case 'm':
        std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 2 : precision, value);
        break;
    case 'e':
        std::snprintf(buf, sizeof buf, "%.*E", precision < 0 ? 14 : (precision > 0 ? precision - 1 : 0), value);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%.*G", precision < 0 ? 15 : precision, value);
        break;
    }
    std::string text = buf;
    if (field.type == 'n' || field.type == 'm')
        text = GroupThousands(text);
    return text;
}

std::string FormatOne(const std::string& fmt, const FormatSpec& field, const TVarRec& arg)
{
    const auto& v = arg.Value;
    switch (field.type) {
    case 'd':
    case 'u':
    case 'x':
        if (!std::holds_alternative<std::int64_t>(v))
            RaiseFormatError(fmt);
        return Pad(IntegerText(std::get<std::int64_t>(v), field), field);
    case 'f':
    case 'e':
    case 'g':
    case 'n':
    case 'm':
        if (std::holds_alternative<double>(v))
            return Pad(FloatText(std::get<double>(v), field), field);
        RaiseFormatError(fmt);
    case 's':
    case 'c': {
        if (!std::holds_alternative<std::string>(v))
            RaiseFormatError(fmt);
        std::string text = std::get<std::string>(v);
        if (field.precision >= 0 && static_cast<int>(text.size()) > field.precision)
            text.resize(field.precision);
        return Pad(text, field);
    }
    case 'p': {
        if (!std::holds_alternative<const void*>(v))
            RaiseFormatError(fmt);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(std::get<const void*>(v))));
        return Pad(buf, field);
    }
    default:
        RaiseFormatError(fmt);
    }
}

} // namespace

std::string Format(const std::string& format, const TVarRec* args, int count)
{
    std::string out;
    int argIndex = 0;
    size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        FormatSpec field;
        int number = ReadFormatNumber(format, pos, args, count, argIndex);
        if (pos < format.size() && format[pos] == ':') {
            if (number < 0)
                number = 0;
            argIndex = number;
            ++pos;
            number = -1;
        }
        if (number < 0 && pos < format.size() && format[pos] == '-') {
            field.leftAlign = true;
            ++pos;
        }
        field.width = number >= 0 ? number : ReadFormatNumber(format, pos, args, count, argIndex);
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            field.precision = ReadFormatNumber(format, pos, args, count, argIndex);
            if (field.precision < 0)
                field.precision = 0;
        }
        if (pos >= format.size())
            RaiseFormatError(format);
        field.type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[pos++])));
        if (argIndex >= count)
            RaiseFormatError(format);
        out += FormatOne(format, field, args[argIndex++]);
    }
    return out;
}

std::string Format(const std::string& format, std::initializer_list<TVarRec> args)
{
    return Format(format, args.begin(), static_cast<int>(args.size()));
}
