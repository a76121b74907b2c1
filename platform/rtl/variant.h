#pragma once
// The class library's variant: empty, Null, a Boolean, an integer, a float,
// a text or an array of variants. Comparisons follow the library: numbers by
// value, texts by their characters, a text against a number as a number
// (EVariantError when it is none); Empty and Null sort below everything.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"

KORVEX_EXCEPTION_CLASS(EVariantError, Exception)

enum TVarType { varEmpty, varNull, varBoolean, varInteger, varDouble, varString, varArray };

class Variant {
public:
    Variant() = default;
    Variant(bool v) : Type(varBoolean), Int(v ? 1 : 0) {}
    Variant(int v) : Type(varInteger), Int(v) {}
    Variant(std::int64_t v) : Type(varInteger), Int(v) {}
    Variant(double v) : Type(varDouble), Dbl(v) {}
    Variant(const char* v) : Type(varString), Str(v ? v : "") {}
    Variant(std::string v) : Type(varString), Str(std::move(v)) {}
    explicit Variant(std::vector<Variant> elements) : Type(varArray), Elements(std::move(elements)) {}
    static Variant Null();

    TVarType VarType() const { return Type; }
    bool IsEmpty() const { return Type == varEmpty; }
    bool IsNull() const { return Type == varNull; }
    bool IsArray() const { return Type == varArray; }
    // An array's elements; empty for any other kind.
    const std::vector<Variant>& ArrayElements() const { return Elements; }

    // Conversions raise EVariantError where the library cannot convert.
    std::int64_t AsInteger() const;
    double AsDouble() const;
    std::string AsString() const;
    bool AsBoolean() const;

    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator<(const Variant& a, const Variant& b);

private:
    // Negative, 0 or positive.
    static int Compare(const Variant& a, const Variant& b);

    TVarType Type = varEmpty;
    std::int64_t Int = 0;
    double Dbl = 0;
    std::string Str;
    std::vector<Variant> Elements;
};
