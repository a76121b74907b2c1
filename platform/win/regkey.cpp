#include "platform/win/regkey.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/sysutils.h"

namespace {

const char HiveMagic[8] = {'K', 'O', 'R', 'V', 'E', 'X', 'R', 'G'};
const char HiveEnd[4] = {'H', 'E', 'N', 'D'};
constexpr std::size_t HiveEndSize = sizeof HiveEnd;
// Windows nests keys at most 512 deep; deeper input is not ours.
constexpr int MaxDepth = 512;
constexpr std::size_t MinValueRecord = 12;
constexpr std::size_t MinKeyRecord = 24;

// --- writing ---

void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& s)
{
    PutU32(out, static_cast<std::uint32_t>(s.size()));
    out += s;
}

void PutKey(std::string& out, const TRegKey& key)
{
    PutText(out, key.Name);
    PutText(out, key.ClassName);
    PutU64(out, key.LastWriteTime);
    PutU32(out, static_cast<std::uint32_t>(key.Values().size()));
    for (const auto& v : key.Values()) {
        PutText(out, v.Name);
        PutU32(out, v.Type);
        PutU32(out, static_cast<std::uint32_t>(v.Data.size()));
        out.append(reinterpret_cast<const char*>(v.Data.data()), v.Data.size());
    }
    const auto subKeys = key.SubKeys();
    PutU32(out, static_cast<std::uint32_t>(subKeys.size()));
    for (const TRegKey* sub : subKeys)
        PutKey(out, *sub);
}

// --- reading ---

std::uint64_t GetLittleEndian(const std::string& bytes, std::size_t at, int width)
{
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

[[noreturn]] void RaiseHive(const std::string& fileName, const std::string& what)
{
    throw ERegistryError("Registry hive file \"" + fileName + "\" " + what + "; it is left unchanged");
}

class THiveReader {
public:
    THiveReader(const std::string& bytes, std::size_t begin, std::size_t end, const std::string& fileName)
        : Bytes(bytes), Pos(begin), End(end), FileName(fileName)
    {
    }

    std::unique_ptr<TRegKey> Key(int depth)
    {
        if (depth > MaxDepth)
            Damaged();
        auto key = std::make_unique<TRegKey>(Text());
        key->ClassName = Text();
        key->LastWriteTime = U64();
        ReadValues(*key);
        ReadSubKeys(*key, depth);
        return key;
    }

    void ExpectEnd()
    {
        if (Pos != End)
            Damaged();
    }

private:
    void ReadValues(TRegKey& key)
    {
        const std::uint32_t count = Count(MinValueRecord);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string name = Text();
            const DWORD type = U32();
            const std::string data = Chunk(U32());
            if (key.FindValue(name))
                Damaged();
            key.SetValue(name, type, std::vector<BYTE>(data.begin(), data.end()));
        }
    }

    void ReadSubKeys(TRegKey& key, int depth)
    {
        const std::uint32_t count = Count(MinKeyRecord);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto sub = Key(depth + 1);
            if (sub->Name.empty() || sub->Name.find('\\') != std::string::npos || key.FindSubKey(sub->Name))
                Damaged();
            key.AdoptSubKey(std::move(sub));
        }
    }

    std::uint32_t Count(std::size_t minRecord)
    {
        const std::uint32_t n = U32();
        if (n > (End - Pos) / minRecord)
            Damaged();
        return n;
    }

    std::uint32_t U32() { return static_cast<std::uint32_t>(Fixed(4)); }
    std::uint64_t U64() { return Fixed(8); }

    std::uint64_t Fixed(int width)
    {
        Need(static_cast<std::size_t>(width));
        const std::uint64_t v = GetLittleEndian(Bytes, Pos, width);
        Pos += static_cast<std::size_t>(width);
        return v;
    }

    std::string Text() { return Chunk(U32()); }

    std::string Chunk(std::uint32_t length)
    {
        Need(length);
        std::string s = Bytes.substr(Pos, length);
        Pos += length;
        return s;
    }

    void Need(std::size_t n)
    {
        if (n > End - Pos)
            Damaged();
    }

    [[noreturn]] void Damaged() { RaiseHive(FileName, "is damaged"); }

    const std::string& Bytes;
    std::size_t Pos;
    std::size_t End;
    const std::string& FileName;
};

void CheckHeader(const std::string& bytes, const std::string& fileName)
{
    const std::size_t magicSize = sizeof HiveMagic;
    const std::size_t seen = std::min(bytes.size(), magicSize);
    if (std::memcmp(bytes.data(), HiveMagic, seen) != 0)
        RaiseHive(fileName, "is not a registry hive file");
    if (bytes.size() < HiveHeaderSize)
        RaiseHive(fileName, "is truncated");
    const auto version = static_cast<std::uint32_t>(GetLittleEndian(bytes, 8, 4));
    if (version != HiveFileVersion)
        RaiseHive(fileName, "has version " + std::to_string(version) + ", not " + std::to_string(HiveFileVersion));
}

} // namespace

std::string RegNameKey(const std::string& name) { return AnsiUpperCase(name); }

bool IsHiveFileStart(const std::string& head)
{
    return std::memcmp(head.data(), HiveMagic, std::min(head.size(), sizeof HiveMagic)) == 0;
}

// --- TRegKey ---

TRegValue* TRegKey::FindValue(const std::string& name)
{
    const std::string wanted = RegNameKey(name);
    for (auto& v : ValueList)
        if (RegNameKey(v.Name) == wanted)
            return &v;
    return nullptr;
}

void TRegKey::SetValue(const std::string& name, DWORD type, std::vector<BYTE> data)
{
    TRegValue* existing = FindValue(name);
    if (!existing) {
        ValueList.push_back({name, type, std::move(data)});
        return;
    }
    existing->Type = type;
    existing->Data = std::move(data);
}

bool TRegKey::DeleteValue(const std::string& name)
{
    const std::string wanted = RegNameKey(name);
    const auto it = std::find_if(ValueList.begin(), ValueList.end(),
                                 [&](const TRegValue& v) { return RegNameKey(v.Name) == wanted; });
    if (it == ValueList.end())
        return false;
    ValueList.erase(it);
    return true;
}

TRegKey* TRegKey::FindSubKey(const std::string& name)
{
    const auto it = SubKeyMap.find(RegNameKey(name));
    return it == SubKeyMap.end() ? nullptr : it->second.get();
}

TRegKey& TRegKey::AddSubKey(const std::string& name)
{
    auto& slot = SubKeyMap[RegNameKey(name)];
    if (!slot)
        slot = std::make_unique<TRegKey>(name);
    return *slot;
}

void TRegKey::AdoptSubKey(std::unique_ptr<TRegKey> key)
{
    auto& slot = SubKeyMap[RegNameKey(key->Name)];
    slot = std::move(key);
}

bool TRegKey::DeleteSubKey(const std::string& name) { return SubKeyMap.erase(RegNameKey(name)) > 0; }

std::vector<const TRegKey*> TRegKey::SubKeys() const
{
    std::vector<const TRegKey*> list;
    list.reserve(SubKeyMap.size());
    for (const auto& [folded, key] : SubKeyMap)
        list.push_back(key.get());
    return list;
}

TRegKey* TRegKey::Find(const std::vector<std::string>& path)
{
    TRegKey* key = this;
    for (const auto& part : path) {
        key = key->FindSubKey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

std::unique_ptr<TRegKey> TRegKey::Clone() const
{
    auto copy = std::make_unique<TRegKey>(Name);
    copy->ClassName = ClassName;
    copy->LastWriteTime = LastWriteTime;
    copy->ReplaceContents(*this);
    return copy;
}

void TRegKey::ReplaceContents(const TRegKey& source)
{
    if (&source == this)
        return;
    ValueList = source.ValueList;
    std::map<std::string, std::unique_ptr<TRegKey>> subKeys;
    for (const auto& [folded, key] : source.SubKeyMap)
        subKeys.emplace(folded, key->Clone());
    SubKeyMap = std::move(subKeys);
}

void TRegKey::Touch()
{
    // FILETIME counts 100 ns steps from 1601; the Unix epoch is this many later.
    constexpr std::uint64_t UnixEpochAsFileTime = 116444736000000000ULL;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    LastWriteTime = UnixEpochAsFileTime + static_cast<std::uint64_t>(ticks);
}

// --- hive files ---

std::string WriteHive(const TRegKey& root, std::uint64_t generation)
{
    std::string body;
    PutKey(body, root);
    std::string out(HiveMagic, sizeof HiveMagic);
    PutU32(out, HiveFileVersion);
    PutU64(out, generation);
    PutU64(out, body.size());
    out += body;
    out.append(HiveEnd, HiveEndSize);
    return out;
}

THiveImage ReadHive(const std::string& bytes, const std::string& fileName)
{
    CheckHeader(bytes, fileName);
    const std::uint64_t bodyLength = GetLittleEndian(bytes, 20, 8);
    const std::size_t available = bytes.size() - HiveHeaderSize;
    if (bodyLength > available || available - bodyLength < HiveEndSize)
        RaiseHive(fileName, "is truncated");
    const std::size_t bodyEnd = HiveHeaderSize + static_cast<std::size_t>(bodyLength);
    if (bytes.size() != bodyEnd + HiveEndSize || std::memcmp(bytes.data() + bodyEnd, HiveEnd, HiveEndSize) != 0)
        RaiseHive(fileName, "is damaged");
    THiveReader reader(bytes, HiveHeaderSize, bodyEnd, fileName);
    THiveImage image;
    image.Root = reader.Key(0);
    reader.ExpectEnd();
    image.Generation = GetLittleEndian(bytes, 12, 8);
    return image;
}

std::uint64_t HiveHeaderGeneration(const std::string& header)
{
    if (header.size() < HiveHeaderSize || std::memcmp(header.data(), HiveMagic, sizeof HiveMagic) != 0)
        return 0;
    return GetLittleEndian(header, 12, 8);
}

LONG ReadHiveFile(const std::string& fileName, THiveImage& image)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    std::string bytes;
    char buf[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, static_cast<std::size_t>(n));
    const int readErrno = n < 0 ? errno : 0;
    ::close(fd);
    if (readErrno != 0)
        return ERROR_ACCESS_DENIED;
    image = ReadHive(bytes, fileName);
    return ERROR_SUCCESS;
}
