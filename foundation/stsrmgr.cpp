#include "foundation/stsrmgr.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/format.h"
#include "resources/resources.h"

namespace {

enum : int {
    srStringNotFound = 1,
    srCannotLock = 2,
    srResourceNotFound = 3,
    srCannotOpen = 4,
    srInvalidResource = 5,
};

constexpr std::size_t HeaderSize = 8;
constexpr std::size_t IndexRecSize = 12;

std::uint32_t ReadUInt32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

TIndexRec ReadIndexRec(const std::uint8_t* table, std::uint32_t index)
{
    const std::uint8_t* p = table + HeaderSize + IndexRecSize * index;
    return {static_cast<std::int32_t>(ReadUInt32(p)), ReadUInt32(p + 4), ReadUInt32(p + 8)};
}

// Set while the messages' own reader is being made, so that a failure
// there does not ask for the reader it is making.
thread_local bool MakingMessageReader = false;

std::string Message(int ident)
{
    return MakingMessageReader ? std::string() : KryResStrings().GetString(ident);
}

[[noreturn]] void RaiseError(int ident)
{
    throw EKryStringResourceError(Message(ident));
}

template <typename Arg>
[[noreturn]] void RaiseErrorFmt(int ident, Arg arg)
{
    throw EKryStringResourceError(Format(Message(ident), {arg}));
}

// An index and texts that lie inside the block; a broken table would
// otherwise be read beyond its end.
bool IsValidTable(const std::vector<std::uint8_t>& data)
{
    if (data.size() < HeaderSize || std::memcmp(data.data(), ResID, sizeof ResID) != 0)
        return false;
    const std::uint64_t count = ReadUInt32(data.data() + 4);
    if (HeaderSize + IndexRecSize * count > data.size())
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const TIndexRec rec = ReadIndexRec(data.data(), i);
        if (static_cast<std::uint64_t>(rec.ofs) + 2ull * rec.len > data.size())
            return false;
    }
    return true;
}

std::string WideToAnsi(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        if (pair)
            ++i;
        out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    }
    return out;
}

} // namespace

TStStringResource::TStStringResource(HINSTANCE instance, const std::string& resourceName)
{
    ChangeResource(instance, resourceName);
}

TStStringResource::~TStStringResource() { srCloseResource(); }

void TStStringResource::ChangeResource(HINSTANCE instance, const std::string& resourceName)
{
    srCloseResource();
    if (!resourceName.empty())
        srOpenResource(instance, resourceName);
}

void TStStringResource::srCloseResource() { Handle = nullptr; }

void TStStringResource::srLoadResource(HINSTANCE instance, const std::string& resourceName)
{
    const std::string name = resourceName.substr(0, 255);
    Handle = FindResourceData(instance, name, RT_RCDATA);
    if (!Handle)
        RaiseErrorFmt(srResourceNotFound, name);
}

void TStStringResource::srOpenResource(HINSTANCE instance, const std::string& resourceName)
{
    srLoadResource(instance, resourceName);
    if (!IsValidTable(*Handle)) {
        srCloseResource();
        RaiseError(srInvalidResource);
    }
}

const std::uint8_t* TStStringResource::srLock() const
{
    if (!Handle)
        RaiseError(srCannotLock);
    return Handle->data();
}

std::optional<TIndexRec> TStStringResource::srFindIdent(const std::uint8_t* table, int ident) const
{
    std::int64_t lo = 0;
    std::int64_t hi = static_cast<std::int64_t>(ReadUInt32(table + 4)) - 1;
    while (hi >= lo) {
        const std::int64_t mid = (lo + hi) / 2;
        const TIndexRec rec = ReadIndexRec(table, static_cast<std::uint32_t>(mid));
        if (rec.id == ident)
            return rec;
        if (rec.id < ident)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (ReportError)
        RaiseErrorFmt(srStringNotFound, ident);
    return std::nullopt;
}

std::u16string TStStringResource::Text(int ident) const
{
    const std::uint8_t* table = srLock();
    const auto rec = srFindIdent(table, ident);
    if (!rec)
        return {};
    std::u16string text(rec->len, u'\0');
    const std::uint8_t* p = table + rec->ofs;
    for (std::uint32_t i = 0; i < rec->len; ++i)
        text[i] = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
    return text;
}

std::string TStStringResource::GetString(int ident) const { return WideToAnsi(Text(ident)); }

char* TStStringResource::GetAsciiZ(int ident, char* buffer, int bufChars) const
{
    if (bufChars < 1)
        return buffer;
    std::u16string text = Text(ident);
    std::string converted = WideToAnsi(text);
    while (converted.size() >= static_cast<std::size_t>(bufChars)) {
        text.pop_back();
        converted = WideToAnsi(text);
    }
    std::memcpy(buffer, converted.data(), converted.size());
    buffer[converted.size()] = '\0';
    return buffer;
}

char16_t* TStStringResource::GetWideChar(int ident, char16_t* buffer, int bufChars) const
{
    if (bufChars < 1)
        return buffer;
    const std::u16string text = Text(ident);
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(bufChars - 1));
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = u'\0';
    return buffer;
}

TStStringResource& KryResStrings()
{
    static TStStringResource& reader = [] () -> TStStringResource& {
        RegisterKorvexResources();
        MakingMessageReader = true;
        struct TReset {
            ~TReset() { MakingMessageReader = false; }
        } reset;
        static TStStringResource made(HInstance(), "STSRMGR_STRINGS");
        return made;
    }();
    return reader;
}
