#include "platform/rtl/variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* TypeName(TVarType type)
{
    switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varBoolean: return "Boolean";
    case varInteger: return "Integer";
    case varDouble: return "Double";
    case varString: return "String";
    case varArray: return "Array";
    }
    return "Unknown";
}

[[noreturn]] void CannotConvert(TVarType from, TVarType to)
{
    throw EVariantError(std::string("Could not convert variant of type (") + TypeName(from) + ") into type (" +
                        TypeName(to) + ")");
}

bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtod(begin, &end);
    while (*end == ' ')
        ++end;
    return end != begin && *end == '\0' && errno == 0;
}

bool IsNumber(TVarType type) { return type == varBoolean || type == varInteger || type == varDouble; }

template <class T> int Sign(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

Variant Variant::Null()
{
    Variant v;
    v.Type = varNull;
    return v;
}

std::int64_t Variant::AsInteger() const
{
    switch (Type) {
    case varEmpty: return 0;
    case varBoolean:
    case varInteger: return Int;
    case varDouble: return static_cast<std::int64_t>(std::llround(Dbl));
    case varString: {
        double value = 0;
        if (!ParseNumber(Str, value))
            CannotConvert(Type, varInteger);
        return static_cast<std::int64_t>(std::llround(value));
    }
    default: CannotConvert(Type, varInteger);
    }
}

double Variant::AsDouble() const
{
    switch (Type) {
    case varEmpty: return 0;
    case varBoolean:
    case varInteger: return static_cast<double>(Int);
    case varDouble: return Dbl;
    case varString: {
        double value = 0;
        if (!ParseNumber(Str, value))
            CannotConvert(Type, varDouble);
        return value;
    }
    default: CannotConvert(Type, varDouble);
    }
}

std::string Variant::AsString() const
{
    switch (Type) {
    case varEmpty: return "";
    case varBoolean: return Int ? "True" : "False";
    case varInteger: return std::to_string(Int);
    case varDouble: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", Dbl);
        return buffer;
    }
    case varString: return Str;
    default: CannotConvert(Type, varString);
    }
}

bool Variant::AsBoolean() const
{
    if (Type == varString) {
        if (Str == "True" || Str == "true" || Str == "TRUE")
            return true;
        if (Str == "False" || Str == "false" || Str == "FALSE")
            return false;
    }
    return AsDouble() != 0;
}

int Variant::Compare(const Variant& a, const Variant& b)
{
    const bool aNone = a.Type == varEmpty || a.Type == varNull;
    const bool bNone = b.Type == varEmpty || b.Type == varNull;
    if (aNone || bNone)
        return Sign(aNone ? 0 : 1, bNone ? 0 : 1);
    if (a.Type == varArray || b.Type == varArray)
        throw EVariantError("Invalid variant operation");
    if (a.Type == varString && b.Type == varString)
        return Sign(a.Str, b.Str);
    if ((a.Type == varInteger || a.Type == varBoolean) && (b.Type == varInteger || b.Type == varBoolean))
        return Sign(a.Int, b.Int);
    if (IsNumber(a.Type) || IsNumber(b.Type))
        return Sign(a.AsDouble(), b.AsDouble());
    return Sign(a.AsString(), b.AsString());
}

bool operator==(const Variant& a, const Variant& b)
{
    if (a.Type == varArray || b.Type == varArray)
        return a.Type == b.Type && a.Elements == b.Elements;
    if ((a.Type == varNull) != (b.Type == varNull))
        return false;
    return Variant::Compare(a, b) == 0;
}

bool operator<(const Variant& a, const Variant& b) { return Variant::Compare(a, b) < 0; }
