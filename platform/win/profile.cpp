#include "platform/win/profile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/dirlock.h"
#include "platform/win/fixedpath.h"
#include "platform/win/pathcase.h"

namespace {

constexpr std::size_t npos = std::string::npos;

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != npos; }

void AddOnce(std::vector<std::string>& names, const std::string& name)
{
    for (const auto& n : names)
        if (AnsiSameText(n, name))
            return;
    names.push_back(name);
}

std::string ReadWholeFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The list form: each name and a NUL, then a NUL; cut to fit.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    std::string list;
    for (const auto& n : names) {
        list += n;
        list.push_back('\0');
    }
    if (list.empty())
        list.push_back('\0');
    list.push_back('\0');
    if (list.size() <= size) {
        std::memcpy(buffer, list.data(), list.size());
        return names.empty() ? 0 : static_cast<DWORD>(list.size() - 1);
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

DWORD CopyText(const std::string& text, char* buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Windows drops the default's trailing blanks.
std::string DefaultText(const char* defaultValue) { return defaultValue ? TrimRight(defaultValue) : std::string(); }

bool ValidSection(const std::string& section) { return !HasLineBreak(section) && section.find(']') == npos; }

bool ValidKey(const std::string& key)
{
    const std::string name = Trim(key);
    return !name.empty() && !HasLineBreak(name) && name.find('=') == npos && name[0] != '[' && name[0] != ';';
}

BOOL Refuse(DWORD code)
{
    SetLastError(code);
    return 0;
}

} // namespace

// --- TProfileFile ---

TProfileFile::TProfileFile(const std::string& fileName) { *this = FromText(ReadWholeFile(fileName)); }

TProfileFile TProfileFile::FromText(const std::string& text)
{
    TProfileFile file;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool terminated = end != npos;
        if (!terminated)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        const bool cr = terminated && !raw.empty() && raw.back() == '\r';
        if (cr)
            raw.pop_back();
        if (first && terminated)
            file.NewLinesCr = cr;
        first = false;
        file.Lines.push_back(Parse(std::move(raw), cr || (!terminated && file.NewLinesCr)));
        start = end + 1;
    }
    return file;
}

TProfileFile::TLine TProfileFile::Parse(std::string raw, bool cr)
{
    TLine line;
    line.Cr = cr;
    const std::string text = Trim(raw);
    line.Raw = std::move(raw);
    if (text.empty()) {
        line.Kind = TKind::Blank;
    } else if (text[0] == ';') {
        line.Kind = TKind::Comment;
    } else if (text[0] == '[') {
        const std::size_t close = text.find(']');
        line.Kind = close == npos ? TKind::BrokenHeader : TKind::Header;
        if (close != npos)
            line.Name = Trim(text.substr(1, close - 1));
    } else if (const std::size_t eq = text.find('='); eq != npos && !Trim(text.substr(0, eq)).empty()) {
        line.Kind = TKind::Entry;
        line.Name = Trim(text.substr(0, eq));
        line.Value = Trim(text.substr(eq + 1));
    } else {
        line.Kind = TKind::Damaged;
    }
    return line;
}

std::size_t TProfileFile::FindSection(const std::string& section) const
{
    const std::string name = Trim(section);
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (Lines[i].Kind == TKind::Header && AnsiSameText(Lines[i].Name, name))
            return i;
    return npos;
}

std::size_t TProfileFile::SectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    while (i < Lines.size() && Lines[i].Kind != TKind::Header && Lines[i].Kind != TKind::BrokenHeader)
        ++i;
    return i;
}

std::size_t TProfileFile::FindEntry(std::size_t header, const std::string& key) const
{
    const std::string name = Trim(key);
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (Lines[i].Kind == TKind::Entry && AnsiSameText(Lines[i].Name, name))
            return i;
    return npos;
}

// After the section's last entry, so that comments and blank lines that
// lead into the next section stay with it.
std::size_t TProfileFile::InsertionPoint(std::size_t header) const
{
    std::size_t at = header + 1;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (Lines[i].Kind == TKind::Entry)
            at = i + 1;
    return at;
}

std::vector<std::string> TProfileFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const auto& line : Lines)
        if (line.Kind == TKind::Header)
            AddOnce(names, line.Name);
    return names;
}

bool TProfileFile::SectionExists(const std::string& section) const { return FindSection(section) != npos; }

std::vector<std::string> TProfileFile::KeyNames(const std::string& section) const
{
    std::vector<std::string> names;
    const std::size_t header = FindSection(section);
    if (header == npos)
        return names;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (Lines[i].Kind == TKind::Entry)
            AddOnce(names, Lines[i].Name);
    return names;
}

bool TProfileFile::ReadValue(const std::string& section, const std::string& key, std::string& value) const
{
    const std::size_t header = FindSection(section);
    const std::size_t entry = header == npos ? npos : FindEntry(header, key);
    if (entry == npos)
        return false;
    value = Lines[entry].Value;
    return true;
}

std::vector<std::string> TProfileFile::SectionEntries(const std::string& section) const
{
    std::vector<std::string> entries;
    const std::size_t header = FindSection(section);
    if (header == npos)
        return entries;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (Lines[i].Kind == TKind::Entry)
            entries.push_back(Lines[i].Name + "=" + Lines[i].Value);
    return entries;
}

void TProfileFile::WriteValue(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string entry = Trim(key) + "=" + value;
    std::size_t header = FindSection(section);
    if (header == npos) {
        Lines.push_back(Make("[" + Trim(section) + "]"));
        Lines.push_back(Make(entry));
        return;
    }
    const std::size_t existing = FindEntry(header, key);
    if (existing != npos) {
        Lines[existing] = Parse(entry, Lines[existing].Cr);
        return;
    }
    Lines.insert(Lines.begin() + static_cast<long>(InsertionPoint(header)), Make(entry));
}

void TProfileFile::DeleteKey(const std::string& section, const std::string& key)
{
    // Every copy goes, or the next one would show through.
    const std::size_t header = FindSection(section);
    if (header == npos)
        return;
    for (std::size_t i = FindEntry(header, key); i != npos; i = FindEntry(header, key))
        Lines.erase(Lines.begin() + static_cast<long>(i));
}

void TProfileFile::DeleteSection(const std::string& section)
{
    for (std::size_t header = FindSection(section); header != npos; header = FindSection(section))
        Lines.erase(Lines.begin() + static_cast<long>(header), Lines.begin() + static_cast<long>(SectionEnd(header)));
}

void TProfileFile::ReplaceSection(const std::string& section, const std::vector<std::string>& lines)
{
    std::size_t header = FindSection(section);
    if (header == npos) {
        Lines.push_back(Make("[" + Trim(section) + "]"));
        header = Lines.size() - 1;
    }
    std::size_t at = npos;
    for (std::size_t i = header + 1; i < SectionEnd(header);) {
        if (Lines[i].Kind != TKind::Entry) {
            ++i;
            continue;
        }
        if (at == npos)
            at = i;
        Lines.erase(Lines.begin() + static_cast<long>(i));
    }
    if (at == npos)
        at = InsertionPoint(header);
    for (const auto& line : lines)
        Lines.insert(Lines.begin() + static_cast<long>(at++), Make(line));
}

std::string TProfileFile::Text() const
{
    std::string text;
    for (const auto& line : Lines) {
        text += line.Raw;
        text += line.Cr ? "\r\n" : "\n";
    }
    return text;
}

// --- files ---

std::string ProfileFileName(const std::string& name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty())
        return path;
    if (path.find('/') == npos) {
        // The Windows directory always exists there; here it is made on demand.
        const std::string windows = MapFixedLocation("c:\\windows");
        std::error_code ec;
        std::filesystem::create_directories(windows, ec);
        path = windows + "/" + path;
    }
    return FindPathIgnoringCase(path);
}

bool UpdateProfileFile(const std::string& fileName, const std::function<void(TProfileFile&)>& change)
{
    // flock does not order the threads of one process that share no descriptor.
    static std::mutex processLock;
    std::lock_guard guard(processLock);
    std::string dir = std::filesystem::path(fileName).parent_path().string();
    TDirectoryLock dirLock(dir.empty() ? "." : dir);
    if (!dirLock.Held())
        return Refuse(ERROR_PATH_NOT_FOUND);
    const std::string before = ReadWholeFile(fileName);
    TProfileFile file = TProfileFile::FromText(before);
    const std::string unchanged = file.Text();
    change(file);
    const std::string after = file.Text();
    if (after == unchanged)
        return true;
    try {
        SaveFileAtomically(fileName, after);
    } catch (const Exception&) {
        return Refuse(ERROR_ACCESS_DENIED);
    }
    return true;
}

// --- the Win32 calls ---

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* fileName)
{
    const TProfileFile file(ProfileFileName(fileName ? fileName : ""));
    if (!section)
        return CopyList(file.SectionNames(), buffer, size);
    if (!key) {
        if (file.SectionExists(section))
            return CopyList(file.KeyNames(section), buffer, size);
        return CopyText(DefaultText(defaultValue), buffer, size);
    }
    std::string value;
    if (!file.ReadValue(section, key, value))
        value = DefaultText(defaultValue);
    return CopyText(value, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* fileName)
{
    std::string value;
    if (!section || !key || !TProfileFile(ProfileFileName(fileName ? fileName : "")).ReadValue(section, key, value))
        return static_cast<UINT>(defaultValue);
    std::size_t i = 0;
    const bool negative = !value.empty() && value[0] == '-';
    if (!value.empty() && (value[0] == '-' || value[0] == '+'))
        ++i;
    std::int64_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = std::min<std::int64_t>(n * 10 + (value[i] - '0'), 0xFFFFFFFF);
    return static_cast<UINT>(negative ? -n : n);
}

DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* fileName)
{
    if (!section)
        return CopyList({}, buffer, size);
    return CopyList(TProfileFile(ProfileFileName(fileName ? fileName : "")).SectionEntries(section), buffer, size);
}

DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, const char* fileName)
{
    return CopyList(TProfileFile(ProfileFileName(fileName ? fileName : "")).SectionNames(), buffer, size);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!fileName || !*fileName)
        return Refuse(ERROR_INVALID_PARAMETER);
    if (!section)
        return !key && !value ? 1 : Refuse(ERROR_INVALID_PARAMETER); // all null: flush, and nothing waits
    if (!ValidSection(section) || (key && !ValidKey(key)) || (value && HasLineBreak(value)))
        return Refuse(ERROR_INVALID_PARAMETER);
    const std::string s(section);
    return UpdateProfileFile(ProfileFileName(fileName), [&](TProfileFile& file) {
        if (!key)
            file.DeleteSection(s);
        else if (!value)
            file.DeleteKey(s, key);
        else
            file.WriteValue(s, key, value);
    });
}

BOOL WritePrivateProfileSection(const char* section, const char* lines, const char* fileName)
{
    if (!fileName || !*fileName || !section || !ValidSection(section))
        return Refuse(ERROR_INVALID_PARAMETER);
    std::vector<std::string> list;
    for (const char* p = lines; p && *p; p += std::strlen(p) + 1) {
        list.emplace_back(p);
        if (HasLineBreak(list.back()))
            return Refuse(ERROR_INVALID_PARAMETER);
    }
    const std::string s(section);
    return UpdateProfileFile(ProfileFileName(fileName), [&](TProfileFile& file) { file.ReplaceSection(s, list); });
}
