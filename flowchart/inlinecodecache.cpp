#include "flowchart/inlinecodecache.h"

#include <unistd.h>

#include <functional>

#include "flowchart/vdsyntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "foundation/ststrl.h"
#include "model/identifiers.h"
#include "platform/rtl/stream.h"

namespace {

std::string IlcPath(const std::string& unitPath) { return ForceExtensionL(unitPath, "ilc"); }

bool FileExistsPlain(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The smallest stored forms: a page is its id and line count, a line at
// least its length.
constexpr std::int64_t PageBytes = 8;
constexpr std::int64_t LineBytes = 4;

// A count that the bytes left cannot hold is damage, found before anything
// is made for it.
std::int32_t ReadCount(TStream& stream, std::int64_t bytesEach)
{
    const std::int32_t count = stream.ReadInt32();
    if (count < 0 || count > stream.Remaining() / bytesEach)
        RaiseUnrecoverableError();
    return count;
}

std::vector<std::string> ReadPageText(TStream& stream)
{
    std::vector<std::string> text(static_cast<std::size_t>(ReadCount(stream, LineBytes)));
    for (std::string& line : text)
        line = ReadStringFromStream(&stream);
    return text;
}

void WriteLines(TStream& stream, const TStrings& lines)
{
    stream.WriteInt32(lines.GetCount());
    for (int i = 0; i < lines.GetCount(); ++i)
        WriteStringToStream(lines.Get(i), &stream);
}

} // namespace

VDInlineCodeCache::VDInlineCodeCache() = default;
VDInlineCodeCache::~VDInlineCodeCache() = default;

std::int32_t VDInlineCodeCache::AddMemo(std::unique_ptr<VDSyntaxMemo> memo)
{
    ++LastID;
    Pages[LastID] = TPage{{}, nullptr, std::move(memo)};
    return LastID;
}

int VDInlineCodeCache::AddPage(const TStrings& lines)
{
    auto list = std::make_unique<TStringList>();
    list->Assign(lines);
    ++LastID;
    Pages[LastID] = TPage{{}, std::move(list), nullptr};
    return LastID;
}

std::size_t VDInlineCodeCache::TextDigest()
{
    std::size_t digest = Pages.size();
    const auto mix = [&digest](const std::string& text) {
        digest = digest * 1000003u ^ std::hash<std::string>{}(text);
    };
    for (auto& [id, page] : Pages) {
        mix(std::to_string(id));
        if (!page.Memo && !page.List) {
            for (const std::string& line : page.Text)
                mix(line);
            continue;
        }
        const TStrings& lines = LinesOf(page);
        for (int i = 0; i < lines.GetCount(); ++i)
            mix(lines.Get(i));
    }
    return digest;
}

TStrings& VDInlineCodeCache::LinesOf(TPage& page)
{
    if (page.Memo)
        return page.Memo->Lines();
    if (!page.List) {
        page.List = std::make_unique<TStringList>();
        for (const std::string& line : page.Text)
            page.List->Add(line);
        page.Text = {};
    }
    return *page.List;
}

VDSyntaxMemo* VDInlineCodeCache::GetMemo(int id)
{
    const auto found = Pages.find(id);
    if (found == Pages.end())
        return nullptr;
    TPage& page = found->second;
    if (!page.Memo) {
        auto memo = std::make_unique<VDSyntaxMemo>(nullptr);
        memo->SetLines(LinesOf(page));
        page.List.reset();
        page.Memo = std::move(memo);
    }
    return page.Memo.get();
}

TStrings* VDInlineCodeCache::GetLines(int id)
{
    const auto found = Pages.find(id);
    return found == Pages.end() ? nullptr : &LinesOf(found->second);
}

int VDInlineCodeCache::SaveToFile(const std::string& unitPath)
{
    const std::string path = IlcPath(unitPath);
    if (Pages.empty()) {
        // A unit without inline code has no inline-code file.
        if (FileExistsPlain(path))
            unlink(path.c_str());
        return 1;
    }
    TMemoryStream data;
    data.WriteInt32(0);
    data.WriteInt32(static_cast<std::int32_t>(Pages.size()));
    for (auto& [id, page] : Pages) {
        data.WriteInt32(id);
        if (page.Memo || page.List) {
            WriteLines(data, LinesOf(page));
            continue;
        }
        data.WriteInt32(static_cast<std::int32_t>(page.Text.size()));
        for (const std::string& line : page.Text)
            WriteStringToStream(line, &data);
    }
    // The old file stays until the new one is complete: it holds the user's
    // hand-written code.
    const auto& bytes = data.Bytes();
    SaveFileAtomically(path, std::string(bytes.begin(), bytes.end()));
    return 1;
}

void VDInlineCodeCache::LoadFromFile(const std::string& unitPath, TStringList* filesRead)
{
    const std::string path = IlcPath(unitPath);
    if (!FileExistsPlain(path))
        return;
    TMemoryStream stream;
    stream.LoadFromFile(path);
    if (filesRead)
        filesRead->Add(path);
    stream.ReadInt32(); // reserved
    const std::int32_t pageCount = ReadCount(stream, PageBytes);
    std::vector<std::pair<std::int32_t, std::vector<std::string>>> read;
    read.reserve(static_cast<std::size_t>(pageCount));
    std::int32_t lastID = LastID;
    for (std::int32_t i = 0; i < pageCount; ++i) {
        const std::int32_t id = stream.ReadInt32();
        lastID = std::max(lastID, id);
        read.emplace_back(id, ReadPageText(stream));
    }
    // In file order, so that the later of two pages under one id wins.
    for (auto& [id, text] : read)
        Pages.insert_or_assign(id, TPage{std::move(text), nullptr, nullptr});
    LastID = lastID;
}

void InstallInlineCodeCache()
{
    SetInlineCodeStoreFactory([](TMosUnit*) { return std::make_unique<VDInlineCodeCache>(); });
}
