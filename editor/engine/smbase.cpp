#include "editor/engine/smbase.h"

#include <algorithm>

#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"

namespace {

// Texts 4146-4193: the editor commands' names.
constexpr const char* ActionNames[48] = {
    "Cursor left",
    "Cursor right",
    "Line start",
    "Line end",
    "Up one line",
    "Down one line",
    "Up one page",
    "Down one page",
    "Move to word before",
    "Move to word after",
    "Document start",
    "Document end",
    "Cut to clipboard",
    "Copy to clipboard",
    "Paste from clipboard",
    "Delete character at cursor",
    "Delete character before caret",
    "Indent selected block",
    "Un-indent selected block",
    "Toggle insert/overwrite mode",
    "Set Bookmark 0",
    "Set Bookmark 1",
    "Set Bookmark 2",
    "Set Bookmark 3",
    "Set Bookmark 4",
    "Set Bookmark 5",
    "Set Bookmark 6",
    "Set Bookmark 7",
    "Set Bookmark 8",
    "Set Bookmark 9",
    "Goto Bookmark 0",
    "Goto Bookmark 1",
    "Goto Bookmark 2",
    "Goto Bookmark 3",
    "Goto Bookmark 4",
    "Goto Bookmark 5",
    "Goto Bookmark 6",
    "Goto Bookmark 7",
    "Goto Bookmark 8",
    "Goto Bookmark 9",
    "Delete current line",
    "Undo",
    "Redo",
    "Delete previous word",
    "Print selection",
    "Delete next word",
    "Scroll display up one line",
    "Scroll display down one line",
};

} // namespace

std::string SMLoadStr(int id)
{
    if (id >= 4146 && id <= 4193)
        return ActionNames[id - 4146];
    switch (id) {
    case SM_CUSTOM_LANGUAGE: return "<Custom language>";
    case SM_BAD_TRANSACTION: return "Bad transaction log entry";
    case SM_BAD_UNDO_STATE: return "Bad do/undo stack state";
    case SM_STACK_UNDERFLOW: return "Stack underflow";
    case SM_DUPLICATE_KEYWORD: return "Duplicate keyword - '%s'";
    case SM_READ_ONLY_STREAM: return "Cannot write to a read-only stream";
    default: return std::string();
    }
}

void Normalise(const TChRange& range, TChRange& result)
{
    result.Start = std::min(range.Start, range.End);
    result.End = std::max(range.Start, range.End);
}

TSet256& TSet256::operator|=(const TSet256& other)
{
    for (size_t i = 0; i < Bits.size(); ++i)
        Bits[i] |= other.Bits[i];
    return *this;
}

TCharFlags CharFlagsOf(const TSet256& set)
{
    TCharFlags flags{};
    for (int c = 0; c < 256; ++c)
        flags[static_cast<std::size_t>(c)] = set.Has(c) ? 1 : 0;
    return flags;
}

TSet256 TSet256::Of(std::initializer_list<int> elements)
{
    TSet256 set;
    for (const int n : elements)
        set.Include(n);
    return set;
}

void StrToCharSet(const std::string& s, TSet256& charSet)
{
    charSet = TSet256();
    for (const char c : s)
        charSet.Include(static_cast<unsigned char>(c));
}

void ReverseKeyword(const std::string& s, std::string& result)
{
    result.assign(s.rbegin(), s.rend());
}

namespace {

char PrintableOrDot(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 32 || c == '\t') ? c : '.';
}

} // namespace

int RTAdjustLineBreaks_FixedLen(char* dest, const char* source, int count)
{
    int written = 0;
    int i = 0;
    while (i < count) {
        const char c = source[i];
        if (c == '\r' || c == '\n') {
            const char other = c == '\r' ? '\n' : '\r';
            dest[written++] = '\r';
            i += (i + 1 < count && source[i + 1] == other) ? 2 : 1;
            continue;
        }
        // The last character is no exception for control characters: a NUL
        // or BEL must not reach a record either.
        dest[written++] = PrintableOrDot(c);
        ++i;
    }
    dest[written] = '\0';
    return written;
}

void StreamWriteChar(TStream& stream, char ch) { stream.WriteBuffer(&ch, 1); }

std::unique_ptr<TSM_Base> TSM_Base::Clone() const
{
    auto copy = NewInstance();
    copy->Assign(this);
    return copy;
}

void TSM_Base::Assign(const TObject* source)
{
    const auto* base = dynamic_cast<const TSM_Base*>(source);
    if (!base)
        throw ESyntaxMemo(Format("Cannot assign a %s to %s",
                                 {source ? source->ClassName() : std::string("nil"), ClassName()}));
    TMemoryStream stream;
    base->SaveToStream(stream);
    stream.SetPosition(0);
    LoadFromStream(stream);
}

void SWriteByte(TStream& s, std::uint8_t v) { s.WriteUInt8(v); }
void SWriteChar(TStream& s, char v) { s.WriteBuffer(&v, 1); }
void SWriteWord(TStream& s, std::uint16_t v) { s.WriteUInt16(v); }
void SWriteLongint(TStream& s, std::int32_t v) { s.WriteInt32(v); }
void SWriteBoolean(TStream& s, bool v) { s.WriteInt32(v ? 1 : 0); }

void SWriteShortString(TStream& s, const std::string& v)
{
    const size_t n = std::min<size_t>(v.size(), 255);
    s.WriteUInt8(static_cast<std::uint8_t>(n));
    s.WriteBuffer(v.data(), static_cast<std::int64_t>(n));
}

void SWriteString(TStream& s, const std::string& v)
{
    s.WriteInt32(static_cast<std::int32_t>(v.size()));
    s.WriteBuffer(v.data(), static_cast<std::int64_t>(v.size()));
}

void SWriteSet(TStream& s, const TSet256& v) { s.WriteBuffer(v.Bits.data(), 32); }

std::uint8_t SReadByte(TStream& s) { return s.ReadUInt8(); }

char SReadChar(TStream& s)
{
    char c = 0;
    s.ReadBuffer(&c, 1);
    return c;
}

std::uint16_t SReadWord(TStream& s) { return s.ReadUInt16(); }
std::int32_t SReadLongint(TStream& s) { return s.ReadInt32(); }
bool SReadBoolean(TStream& s) { return s.ReadInt32() != 0; }

std::string SReadShortString(TStream& s)
{
    const int n = s.ReadUInt8();
    return s.ReadBytes(n);
}

std::string SReadString(TStream& s)
{
    const std::int32_t n = s.ReadInt32();
    if (n < 0 || n > s.Remaining())
        throw EReadError("Stream read error");
    return s.ReadBytes(n);
}

TSet256 SReadSet(TStream& s)
{
    TSet256 set;
    s.ReadBuffer(set.Bits.data(), 32);
    return set;
}
