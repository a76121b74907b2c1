#pragma once
// Shared pieces of the syntax editor library: its exceptions and texts, the
// streamable base of its data objects, character ranges, sets of 0-255 and
// the stream primitives every stored form of the library is written with.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/persistent.h"

class TStream;

KORVEX_EXCEPTION_CLASS(ESyntaxMemo, Exception)
KORVEX_EXCEPTION_CLASS(EKeywords, Exception)
KORVEX_EXCEPTION_CLASS(EAmbigiousKeyPair, Exception)

// The editor library's block of the string table.
enum : int {
    SM_CUSTOM_LANGUAGE = 4128,
    SM_BAD_TRANSACTION = 4199,
    SM_BAD_UNDO_STATE = 4200,
    SM_STACK_UNDERFLOW = 4201,
    SM_DUPLICATE_KEYWORD = 4202,
    SM_READ_ONLY_STREAM = 4203,
};
std::string SMLoadStr(int id);

// Two character indexes: a selection's anchor and caret end.
struct TChRange {
    std::int32_t Start = 0;
    std::int32_t End = 0;
    bool operator==(const TChRange&) const = default;
};
using pChRange = TChRange*;

void Normalise(const TChRange& range, TChRange& result);
inline std::int32_t MinInt(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

// 32 tab-stop columns, -1 for an unused entry.
using TTabStops = std::array<std::int32_t, 32>;

// A set of 0-255: element n is bit n mod 8 of byte n div 8.
struct TSet256 {
    std::array<std::uint8_t, 32> Bits{};

    bool Has(int n) const { return (Bits[(n >> 3) & 31] >> (n & 7)) & 1; }
    void Include(int n) { Bits[(n >> 3) & 31] |= static_cast<std::uint8_t>(1u << (n & 7)); }
    void Exclude(int n) { Bits[(n >> 3) & 31] &= static_cast<std::uint8_t>(~(1u << (n & 7))); }
    // Word at a time: the lexer asks these for every token.
    bool Empty() const
    {
        for (size_t i = 0; i < Bits.size(); i += 8)
            if (Word(i) != 0)
                return false;
        return true;
    }
    bool Intersects(const TSet256& other) const
    {
        for (size_t i = 0; i < Bits.size(); i += 8)
            if (Word(i) & other.Word(i))
                return true;
        return false;
    }
    TSet256& operator|=(const TSet256& other);
    bool operator==(const TSet256&) const = default;
    static TSet256 Of(std::initializer_list<int> elements);

private:
    std::uint64_t Word(size_t i) const
    {
        std::uint64_t w;
        std::memcpy(&w, Bits.data() + i, sizeof w);
        return w;
    }
};

// A flag per character: the fastest set to test in a loop.
using TCharFlags = std::array<std::uint8_t, 256>;
TCharFlags CharFlagsOf(const TSet256& set);

void StrToCharSet(const std::string& s, TSet256& charSet);
void ReverseKeyword(const std::string& s, std::string& result);

// Copies count characters, making CR, LF, CR LF and LF CR one CR and other
// control characters except TAB '.'; dest must hold count + 1 characters
// (a NUL follows). Returns the number written.
int RTAdjustLineBreaks_FixedLen(char* dest, const char* source, int count);
void StreamWriteChar(TStream& stream, char ch);

// The streamable base: Assign copies through the stream form.
class TSM_Base : public TObject {
public:
    std::string ClassName() const override { return "TSM_Base"; }
    // A new object of the same class holding this one's stream form.
    std::unique_ptr<TSM_Base> Clone() const;
    virtual void Assign(const TObject* source);
    virtual void SaveToStream(TStream& /*stream*/) const {}
    virtual void LoadFromStream(TStream& /*stream*/) {}

protected:
    virtual std::unique_ptr<TSM_Base> NewInstance() const { return std::make_unique<TSM_Base>(); }
};

// Stream primitives: little-endian integers, a Boolean as a 32-bit 0 or 1,
// short strings with a length byte, long strings with a 32-bit length.
void SWriteByte(TStream& s, std::uint8_t v);
void SWriteChar(TStream& s, char v);
void SWriteWord(TStream& s, std::uint16_t v);
void SWriteLongint(TStream& s, std::int32_t v);
void SWriteBoolean(TStream& s, bool v);
void SWriteShortString(TStream& s, const std::string& v); // at most 255 characters are written
void SWriteString(TStream& s, const std::string& v);
void SWriteSet(TStream& s, const TSet256& v);

std::uint8_t SReadByte(TStream& s);
char SReadChar(TStream& s);
std::uint16_t SReadWord(TStream& s);
std::int32_t SReadLongint(TStream& s);
bool SReadBoolean(TStream& s);
std::string SReadShortString(TStream& s);
// A negative length or one beyond what remains raises EReadError before
// anything is allocated.
std::string SReadString(TStream& s);
TSet256 SReadSet(TStream& s);
