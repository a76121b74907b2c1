#include "platform/win/verinfo.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/rtl/filedescriptor.h"

namespace {

bool ReadAt(int fd, std::uint64_t offset, void* out, std::size_t size)
{
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t U32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A parsed view of a record; every offset is checked against its length.
struct TRecordView {
    const std::uint8_t* Base = nullptr;
    std::size_t Size = 0;
    std::size_t Fixed = 0;
    std::size_t Translations = 0;
    std::uint32_t TranslationCount = 0;
    struct TString {
        DWORD Translation;
        std::string_view Name;
        std::size_t ValueOffset;
        std::size_t ValueLength;
    };
    std::vector<TString> Strings;
};

std::optional<TRecordView> ParseRecord(const std::uint8_t* base, std::size_t available)
{
    if (available < 12 || std::memcmp(base, VersionRecordMagic.data(), VersionRecordMagic.size()) != 0)
        return std::nullopt;
    TRecordView v;
    v.Base = base;
    v.Size = U32(base + 8);
    if (v.Size > available || v.Size < 12 + 52 + 8 + 4)
        return std::nullopt;
    std::size_t at = 12;
    auto need = [&](std::size_t n) { return n <= v.Size - 4 - at; };
    v.Fixed = at;
    at += 52;
    if (!need(4))
        return std::nullopt;
    v.TranslationCount = U32(base + at);
    at += 4;
    if (v.TranslationCount > (v.Size - at) / 4)
        return std::nullopt;
    v.Translations = at;
    at += 4 * static_cast<std::size_t>(v.TranslationCount);
    if (!need(4))
        return std::nullopt;
    const std::uint32_t tables = U32(base + at);
    at += 4;
    for (std::uint32_t t = 0; t < tables; ++t) {
        if (!need(8))
            return std::nullopt;
        const DWORD translation = U32(base + at);
        const std::uint32_t count = U32(base + at + 4);
        at += 8;
        for (std::uint32_t s = 0; s < count; ++s) {
            if (!need(2))
                return std::nullopt;
            const std::size_t nameLength = U16(base + at);
            at += 2;
            if (!need(nameLength + 2))
                return std::nullopt;
            const std::string_view name(reinterpret_cast<const char*>(base + at), nameLength);
            at += nameLength;
            const std::size_t valueLength = U16(base + at);
            at += 2;
            if (!need(valueLength + 1) || base[at + valueLength] != 0)
                return std::nullopt;
            v.Strings.push_back({translation, name, at, valueLength});
            at += valueLength + 1;
        }
    }
    if (at + 4 != v.Size || std::memcmp(base + at, VersionRecordEnd.data(), 4) != 0)
        return std::nullopt;
    return v;
}

// The record of an ELF file's version section; the error code otherwise.
LONG ReadRecord(const char* fileName, std::vector<std::uint8_t>& record)
{
    if (!fileName || !*fileName)
        return ERROR_FILE_NOT_FOUND;
    const TFileDescriptor fd(::open(fileName, O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    Elf64_Ehdr eh{};
    if (!ReadAt(fd.Get(), 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum || eh.e_shoff > fileSize ||
        std::uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr) > fileSize - eh.e_shoff)
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!ReadAt(fd.Get(), eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    if (names.sh_offset > fileSize || names.sh_size > fileSize - names.sh_offset)
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!ReadAt(fd.Get(), names.sh_offset, nameTable.data(), names.sh_size))
        return ERROR_RESOURCE_TYPE_NOT_FOUND;
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_name >= names.sh_size || std::strcmp(nameTable.data() + sh.sh_name, VersionSectionName) != 0)
            continue;
        if (sh.sh_type == SHT_NOBITS || sh.sh_offset > fileSize || sh.sh_size > fileSize - sh.sh_offset ||
            sh.sh_size > (1u << 24))
            return ERROR_INVALID_DATA;
        std::vector<std::uint8_t> bytes(sh.sh_size);
        if (!ReadAt(fd.Get(), sh.sh_offset, bytes.data(), bytes.size()))
            return ERROR_INVALID_DATA;
        const auto view = ParseRecord(bytes.data(), bytes.size());
        if (!view)
            return ERROR_INVALID_DATA;
        bytes.resize(view->Size);
        record = std::move(bytes);
        return ERROR_SUCCESS;
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

std::vector<std::string> SplitPath(std::string_view path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::optional<DWORD> ParseTranslationKey(const std::string& key)
{
    if (key.size() != 8 || !std::all_of(key.begin(), key.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const auto v = static_cast<DWORD>(std::stoul(key, nullptr, 16));
    return (v >> 16) | ((v & 0xFFFF) << 16); // "llllcccc": language first
}

} // namespace

std::string ProgramFileName()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

DWORD GetFileVersionInfoSize(const char* fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    std::vector<std::uint8_t> record;
    if (const LONG r = ReadRecord(fileName, record); r != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(r));
        return 0;
    }
    SetLastError(0);
    return static_cast<DWORD>(record.size());
}

BOOL GetFileVersionInfo(const char* fileName, DWORD, DWORD len, void* data)
{
    std::vector<std::uint8_t> record;
    if (const LONG r = ReadRecord(fileName, record); r != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(r));
        return 0;
    }
    if (!data || len < record.size()) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return 0;
    }
    std::memcpy(data, record.data(), record.size());
    return 1;
}

BOOL VerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* len)
{
    if (!block || !subBlock || !buffer || !len)
        return 0;
    const auto* base = static_cast<const std::uint8_t*>(block);
    const auto view = ParseRecord(base, U32(base + 8));
    if (!view)
        return 0;
    auto* bytes = const_cast<std::uint8_t*>(base);
    const std::vector<std::string> parts = SplitPath(subBlock);
    if (parts.empty()) {
        *buffer = bytes + view->Fixed;
        *len = 52;
        return 1;
    }
    if (parts.size() == 2 && SameText(parts[0], "VarFileInfo") && SameText(parts[1], "Translation")) {
        *buffer = bytes + view->Translations;
        *len = 4 * view->TranslationCount;
        return 1;
    }
    if (parts.size() != 3 || !SameText(parts[0], "StringFileInfo"))
        return 0;
    const auto translation = ParseTranslationKey(parts[1]);
    if (!translation)
        return 0;
    for (const auto& s : view->Strings) {
        if (s.Translation == *translation && SameText(s.Name, parts[2])) {
            *buffer = bytes + s.ValueOffset;
            *len = static_cast<UINT>(s.ValueLength);
            return 1;
        }
    }
    return 0;
}

std::string VerLanguageName(DWORD langId)
{
    struct TLanguage {
        DWORD Id;
        const char* Name;
    };
    static constexpr TLanguage Languages[] = {
        {0x0000, "Language Neutral"},         {0x0407, "German (Germany)"},
        {0x0409, "English (United States)"},  {0x040C, "French (France)"},
        {0x0410, "Italian (Italy)"},          {0x0413, "Dutch (Netherlands)"},
        {0x0809, "English (United Kingdom)"}, {0x0C0A, "Spanish (Spain)"},
    };
    for (const auto& l : Languages)
        if (l.Id == (langId & 0xFFFF))
            return l.Name;
    return "Unknown language";
}
