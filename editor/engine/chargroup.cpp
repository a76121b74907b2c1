#include "editor/engine/chargroup.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"

TSM_CharGroup::TSM_CharGroup(const TSM_CharGroup& other) : TSM_Base() { *this = other; }

TSM_CharGroup& TSM_CharGroup::operator=(const TSM_CharGroup& other)
{
    Chars = other.Chars;
    Negated = other.Negated;
    MinChar = other.MinChar;
    MaxChar = other.MaxChar;
    WideRanges = other.WideRanges;
    WideCount = other.WideCount;
    return *this;
}

void TSM_CharGroup::Clear() { *this = TSM_CharGroup(); }

void TSM_CharGroup::AddRange(std::uint16_t first, std::uint16_t last)
{
    for (unsigned c = first; c <= last && c < 256; ++c)
        Chars.Include(static_cast<int>(c));
    MinChar = std::min(MinChar, first);
    MaxChar = std::max(MaxChar, last);
}

void TSM_CharGroup::AddCharSet(const TSet256& set)
{
    Chars |= set;
    MinChar = 0;
    MaxChar = std::max<std::uint16_t>(MaxChar, 255);
}

bool TSM_CharGroup::EqualTo(const TSM_CharGroup& other) const
{
    return Chars == other.Chars && Negated == other.Negated && WideRanges == other.WideRanges;
}

void TSM_CharGroup::SaveToStream(TStream& stream) const
{
    SWriteSet(stream, Chars);
    SWriteLongint(stream, static_cast<std::int32_t>(WideRanges.size()));
    SWriteByte(stream, Negated);
    for (const auto& [first, last] : WideRanges) {
        SWriteWord(stream, first);
        SWriteWord(stream, last);
    }
}

void TSM_CharGroup::LoadFromStream(TStream& stream)
{
    Clear();
    Chars = SReadSet(stream);
    const std::int32_t ranges = SReadLongint(stream);
    Negated = SReadByte(stream);
    if (ranges < 0 || static_cast<std::int64_t>(ranges) * 4 > stream.Remaining())
        throw EReadError("Stream read error");
    for (std::int32_t i = 0; i < ranges; ++i) {
        const std::uint16_t first = SReadWord(stream);
        const std::uint16_t last = SReadWord(stream);
        WideRanges.emplace_back(first, last);
        AddRange(first, last);
    }
    WideCount = 0;
}

namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int HexValue(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10); }
bool IsOctDigit(char c) { return c >= '0' && c <= '7'; }

// Reads one character of the text form at the 0-based index i.
struct TCharReader {
    const std::string& Text;
    size_t I;
    bool Escaped = false;

    bool AtEnd() const { return I >= Text.size(); }
    char Peek() const { return AtEnd() ? '\0' : Text[I]; }

    unsigned char Next()
    {
        Escaped = false;
        const char c = Text[I++];
        if (c != '\\' || AtEnd())
            return static_cast<unsigned char>(c);
        Escaped = true;
        const char e = Text[I++];
        switch (e) {
        case 't': case 'T': return 9;
        case 'b': case 'B': return 8;
        case 'r': case 'R': return 10;
        case 'n': case 'N': return 13;
        case 's': case 'S': return 32;
        case 'e': case 'E': return 27;
        case 'x': case 'X': case 'u': case 'U': {
            unsigned value = 0;
            while (!AtEnd() && IsHexDigit(Text[I]))
                value = value * 16 + static_cast<unsigned>(HexValue(Text[I++]));
            return static_cast<unsigned char>(value);
        }
        default:
            break;
        }
        if (IsOctDigit(e)) {
            unsigned value = static_cast<unsigned>(e - '0');
            while (!AtEnd() && IsOctDigit(Text[I]))
                value = value * 8 + static_cast<unsigned>(Text[I++] - '0');
            return static_cast<unsigned char>(value);
        }
        return static_cast<unsigned char>(e);
    }
};

} // namespace

void TSM_CharGroup_SetFromString(const std::string& text, int& pos, TSM_CharGroup& group)
{
    group.Clear();
    TCharReader r{text, static_cast<size_t>(std::max(pos, 1) - 1)};
    bool inside = false;
    while (!r.AtEnd()) {
        const unsigned char c = r.Next();
        if (c == '[' && !inside && !r.Escaped) {
            inside = true;
            if (r.Peek() == '^') {
                ++r.I;
                group.Negated = 1;
            }
            continue;
        }
        if (c == '[' && !inside) { // escaped outside the brackets
            group.AddChar(c);
            break;
        }
        if (c == ']' && (!inside || !r.Escaped)) {
            if (!inside)
                group.AddChar(c);
            break;
        }
        if (r.Peek() == '-' && r.I + 1 < text.size()) {
            ++r.I;
            const unsigned char last = r.Next();
            if (last < c)
                throw Exception("Characters not in correct order for range specifier");
            group.AddRange(c, last);
        } else {
            group.AddChar(c);
        }
        if (!inside)
            break;
    }
    pos = static_cast<int>(r.I) + 1;
}

int TSM_CharGroupManager::IdOfSet(const TSM_CharGroup& group)
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->EqualTo(group))
            return static_cast<int>(i);
    auto copy = std::make_unique<TSM_CharGroup>();
    copy->Assign(&group);
    Items.push_back(std::move(copy));
    return static_cast<int>(Items.size()) - 1;
}

void TSM_CharGroupManager::InvalidId(int id) { throw ESyntaxMemo(Format("Invalid Set ID (%d)", {id})); }

void TSM_CharGroupManager::SaveToStream(TStream& stream) const
{
    SWriteLongint(stream, GetCount());
    for (const auto& group : Items)
        group->SaveToStream(stream);
}

void TSM_CharGroupManager::LoadFromStream(TStream& stream)
{
    Clear();
    const std::int32_t count = SReadLongint(stream);
    TSM_CharGroup scratch;
    for (std::int32_t i = 0; i < count; ++i) {
        scratch.LoadFromStream(stream);
        IdOfSet(scratch);
    }
}
