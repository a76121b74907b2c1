#include "foundation/inifiles.h"

#include <cstring>
#include <vector>

#include "platform/rtl/format.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"

namespace {

// A key handle that goes back to the registry with its owner.
class TKeyHandle {
public:
    TKeyHandle() = default;
    ~TKeyHandle()
    {
        if (Handle)
            RegCloseKey(Handle);
    }
    TKeyHandle(const TKeyHandle&) = delete;
    TKeyHandle& operator=(const TKeyHandle&) = delete;
    HKEY* Out() { return &Handle; }
    HKEY Get() const { return Handle; }

private:
    HKEY Handle = nullptr;
};

std::vector<std::string> SubKeyNames(HKEY key)
{
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD size = sizeof name;
        if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    return names;
}

// The class library's text and, where the registry said it, why: the hive
// file and the system's reason.
std::string WithCause(const std::string& text)
{
    const std::string cause = RegistryFailureText();
    return cause.empty() ? text : text + ": " + cause;
}

void AddAll(TStrings& strings, const std::vector<std::string>& names)
{
    strings.BeginUpdate();
    strings.Clear();
    for (const auto& name : names)
        strings.Add(name);
    strings.EndUpdate();
}

} // namespace

// ------------------------------------------------------------ TCustomIniFile

std::int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                         std::int32_t defaultValue) const
{
    const std::string text = ReadString(section, ident, {});
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, std::int32_t value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

bool TCustomIniFile::SectionExists(const std::string& section) const
{
    TStringList names;
    ReadSection(section, names);
    return names.GetCount() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    TStringList names;
    ReadSection(section, names);
    return names.IndexOf(ident) >= 0;
}

// ------------------------------------------------------------------ TIniFile

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const
{
    std::string value;
    if (!TProfileFile(ProfileFileName(FileName)).ReadValue(section, ident, value))
        return defaultValue;
    // As the Windows profile reading does: one pair of matching quotes
    // around the value goes (IniWriteString adds one to keep a quoted value).
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    if (!WritePrivateProfileString(section.c_str(), ident.c_str(), value.c_str(), FileName.c_str()))
        throw EIniFileException(Format("Unable to write to %s", {FileName}));
}

void TIniFile::ReadSections(TStrings& strings) const
{
    AddAll(strings, TProfileFile(ProfileFileName(FileName)).SectionNames());
}

void TIniFile::ReadSection(const std::string& section, TStrings& strings) const
{
    AddAll(strings, TProfileFile(ProfileFileName(FileName)).KeyNames(section));
}

void TIniFile::EraseSection(const std::string& section)
{
    if (!WritePrivateProfileString(section.c_str(), nullptr, nullptr, FileName.c_str()))
        throw EIniFileException(Format("Unable to write to %s", {FileName}));
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    if (!WritePrivateProfileString(section.c_str(), ident.c_str(), nullptr, FileName.c_str()))
        throw EIniFileException(Format("Unable to write to %s", {FileName}));
}

// --------------------------------------------------------------- TRegIniFile

TRegIniFile::TRegIniFile(std::string fileName, HKEY root) : TCustomIniFile(std::move(fileName)), Root(root)
{
    // As the class library does: the key is made when missing; a refusal
    // shows up at the first write.
    TKeyHandle key;
    RegCreateKeyEx(Root, FileName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.Out(),
                   nullptr);
}

std::string TRegIniFile::SectionPath(const std::string& section) const
{
    if (section.empty())
        return FileName;
    return FileName.empty() ? section : FileName + "\\" + section;
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& defaultValue) const
{
    TKeyHandle key;
    if (RegOpenKeyEx(Root, SectionPath(section).c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return defaultValue;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(key.Get(), ident.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return defaultValue;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return defaultValue;
    std::vector<BYTE> data(size + 1);
    if (RegQueryValueEx(key.Get(), ident.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return defaultValue;
    const auto* text = reinterpret_cast<const char*>(data.data());
    return std::string(text, strnlen(text, size));
}

void TRegIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    TKeyHandle key;
    LONG r = RegCreateKeyEx(Root, SectionPath(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, key.Out(), nullptr);
    if (r == ERROR_SUCCESS)
        r = RegSetValueEx(key.Get(), ident.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
    if (r != ERROR_SUCCESS)
        throw ERegIniFileException(WithCause(Format("Failed to set data for '%s'", {ident})));
}

void TRegIniFile::ReadSections(TStrings& strings) const
{
    TKeyHandle key;
    std::vector<std::string> names;
    if (RegOpenKeyEx(Root, FileName.c_str(), 0, KEY_READ, key.Out()) == ERROR_SUCCESS)
        names = SubKeyNames(key.Get());
    AddAll(strings, names);
}

void TRegIniFile::ReadSection(const std::string& section, TStrings& strings) const
{
    TKeyHandle key;
    std::vector<std::string> names;
    if (RegOpenKeyEx(Root, SectionPath(section).c_str(), 0, KEY_READ, key.Out()) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            char name[1024];
            DWORD size = sizeof name;
            if (RegEnumValue(key.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.emplace_back(name, size);
        }
    }
    AddAll(strings, names);
}

void TRegIniFile::EraseSection(const std::string& section)
{
    const LONG r = RegDeleteKeyTree(Root, SectionPath(section));
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        throw ERegIniFileException(WithCause(Format("Failed to delete key '%s'", {section})));
}

void TRegIniFile::UpdateSection(const std::string& section, const TRegValuesChange& change)
{
    if (RegUpdateValues(Root, SectionPath(section).c_str(), change) != ERROR_SUCCESS)
        throw ERegIniFileException(WithCause(Format("Failed to set data for '%s'", {section})));
}

void TRegIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    TKeyHandle key;
    if (RegOpenKeyEx(Root, SectionPath(section).c_str(), 0, KEY_ALL_ACCESS, key.Out()) != ERROR_SUCCESS)
        return;
    const LONG r = RegDeleteValue(key.Get(), ident.c_str());
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        throw ERegIniFileException(WithCause(Format("Failed to delete data for '%s'", {ident})));
}

LONG RegDeleteKeyTree(HKEY root, const std::string& subKey)
{
    {
        TKeyHandle key;
        const LONG r = RegOpenKeyEx(root, subKey.c_str(), 0, KEY_ALL_ACCESS, key.Out());
        if (r != ERROR_SUCCESS)
            return r;
        for (const auto& name : SubKeyNames(key.Get()))
            if (const LONG sub = RegDeleteKeyTree(key.Get(), name); sub != ERROR_SUCCESS)
                return sub;
    }
    return RegDeleteKey(root, subKey.c_str());
}
