#pragma once
// A set of 8-bit characters (the run-time library's set of Char).
#include <bitset>
#include <initializer_list>
#include <string_view>

class TSysCharSet {
public:
    TSysCharSet() = default;
    TSysCharSet(std::initializer_list<char> chars)
    {
        for (const char c : chars)
            Include(c);
    }
    static TSysCharSet Of(std::string_view chars)
    {
        TSysCharSet set;
        for (const char c : chars)
            set.Include(c);
        return set;
    }

    bool Contains(char c) const { return Bits.test(static_cast<unsigned char>(c)); }
    bool Empty() const { return Bits.none(); }
    void Include(char c) { Bits.set(static_cast<unsigned char>(c)); }
    void Exclude(char c) { Bits.reset(static_cast<unsigned char>(c)); }
    bool operator==(const TSysCharSet&) const = default;

private:
    std::bitset<256> Bits;
};
