#include "flowchart/inlinecodecache.h"

#include <unistd.h>

#include "flowchart/vdsyntaxmemo.h"
#include "editor/syntaxmemostrings.h"
#include "foundation/ststrl.h"
#include "model/identifiers.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"

namespace {

std::string IlcPath(const std::string& unitPath) { return ForceExtensionL(unitPath, "ilc"); }

bool FileExistsPlain(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::int32_t ReadNonNegative(TStream& stream)
{
    const std::int32_t count = stream.ReadInt32();
    if (count < 0)
        RaiseUnrecoverableError();
    return count;
}

std::unique_ptr<VDSyntaxMemo> ReadPage(TStream& stream)
{
    const std::int32_t lineCount = ReadNonNegative(stream);
    TStringList lines;
    // Grows line by line: a damaged count reaches the end of the data first.
    for (std::int32_t i = 0; i < lineCount; ++i)
        lines.Add(ReadStringFromStream(&stream));
    auto memo = std::make_unique<VDSyntaxMemo>(nullptr);
    memo->SetLines(lines);
    return memo;
}

} // namespace

VDInlineCodeCache::VDInlineCodeCache() = default;
VDInlineCodeCache::~VDInlineCodeCache() = default;

std::int32_t VDInlineCodeCache::AddMemo(std::unique_ptr<VDSyntaxMemo> memo)
{
    ++LastID;
    Memos[LastID] = std::move(memo);
    return LastID;
}

int VDInlineCodeCache::AddPage(const TStrings& lines)
{
    auto memo = std::make_unique<VDSyntaxMemo>(nullptr);
    memo->SetLines(lines);
    return AddMemo(std::move(memo));
}

VDSyntaxMemo* VDInlineCodeCache::GetMemo(int id)
{
    const auto found = Memos.find(id);
    return found == Memos.end() ? nullptr : found->second.get();
}

TStrings* VDInlineCodeCache::GetLines(int id)
{
    VDSyntaxMemo* memo = GetMemo(id);
    return memo ? &memo->Lines() : nullptr;
}

int VDInlineCodeCache::SaveToFile(const std::string& unitPath)
{
    const std::string path = IlcPath(unitPath);
    if (Memos.empty()) {
        // A unit without inline code has no inline-code file.
        if (FileExistsPlain(path))
            unlink(path.c_str());
        return 1;
    }
    TMemoryStream data;
    data.WriteInt32(0);
    data.WriteInt32(static_cast<std::int32_t>(Memos.size()));
    for (const auto& [id, memo] : Memos) {
        const TStrings& lines = memo->Lines();
        data.WriteInt32(id);
        data.WriteInt32(lines.GetCount());
        for (int i = 0; i < lines.GetCount(); ++i)
            WriteStringToStream(lines.Get(i), &data);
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
    TFileStream stream(path, fmOpenRead);
    if (filesRead)
        filesRead->Add(path);
    stream.ReadInt32(); // reserved
    const std::int32_t pageCount = ReadNonNegative(stream);
    std::map<std::int32_t, std::unique_ptr<VDSyntaxMemo>> read;
    std::int32_t lastID = LastID;
    for (std::int32_t i = 0; i < pageCount; ++i) {
        const std::int32_t id = stream.ReadInt32();
        lastID = std::max(lastID, id);
        read[id] = ReadPage(stream);
    }
    for (auto& [id, memo] : read)
        Memos[id] = std::move(memo);
    LastID = lastID;
}

void InstallInlineCodeCache()
{
    SetInlineCodeStoreFactory([](TMosUnit*) { return std::make_unique<VDInlineCodeCache>(); });
}
