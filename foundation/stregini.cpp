#include "foundation/stregini.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "foundation/stbase.h"
#include "foundation/inifiles.h"
#include "foundation/stconst.h"
#include "foundation/ststrl.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include <QPainter>

#include "platform/ui/bitmap.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "resources/stglyphs.h"

namespace {

[[noreturn]] void RaiseRegIni(int code)
{
    RaiseStError<EStRegIniError>(code);
}

[[noreturn]] void RaiseRegIni(int code, std::initializer_list<TVarRec> args)
{
    EStRegIniError error(code, args);
    error.ErrorCode = code;
    throw error;
}

// A refusal of the registry: its reason, naming the hive file, joins the
// text's first line, the part a user is shown.
[[noreturn]] void RaiseStoreRefusal(int code, LONG result)
{
    EStRegIniError error(code, {result});
    error.ErrorCode = code;
    if (const std::string cause = RegistryFailureText(); !cause.empty()) {
        std::string text = error.GetMessage();
        text.insert(std::min(text.find("\\n"), text.size()), ": " + cause);
        error.SetMessage(std::move(text));
    }
    throw error;
}

bool IsPredefinedRoot(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS;
}

HKEY RootOf(const std::string& primary)
{
    if (primary == "MACHINE")
        return HKEY_LOCAL_MACHINE;
    if (primary == "USERS")
        return HKEY_USERS;
    if (primary == "ROOT")
        return HKEY_CLASSES_ROOT;
    return HKEY_CURRENT_USER;
}

std::string NativePath(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool FileExists(const std::string& name)
{
    std::error_code ec;
    return !name.empty() && std::filesystem::exists(NativePath(name), ec);
}

bool HasExtension(const std::string& name)
{
    unsigned dotPos = 0;
    return HasExtensionL(name, dotPos);
}

std::string JoinKey(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "\\" + name;
}

std::int32_t Low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Width 23: sign position, one digit, '.', 14 digits, 'E', exponent sign and
// four exponent digits.
std::string RealText(long double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", value);
    const std::string s = buf;
    const size_t e = s.find('e');
    if (!std::isfinite(value) || e == std::string::npos)
        return s;
    const bool negative = s[0] == '-';
    const std::string mantissa = s.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::snprintf(buf, sizeof buf, "%c%sE%c%04d", negative ? '-' : ' ', mantissa.c_str(), exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return buf;
}

bool TryTextToReal(const std::string& text, long double& value)
{
    long double r = 0;
    if (!Str2ExtL(text, r))
        return false;
    value = r;
    return true;
}

std::string CText(const std::vector<BYTE>& data)
{
    const auto* p = reinterpret_cast<const char*>(data.data());
    return std::string(p, strnlen(p, data.size()));
}

std::uint32_t LittleEndian32(const std::vector<BYTE>& data)
{
    // A value shorter than 4 bytes counts as zero-extended.
    std::uint32_t v = 0;
    for (size_t i = 0; i < std::min<size_t>(4, data.size()); ++i)
        v |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return v;
}

std::vector<std::string> ProfileNames(const std::string& fileName, const std::string& section)
{
    const TProfileFile file(ProfileFileName(fileName));
    return section.empty() ? file.SectionNames() : file.KeyNames(section);
}

// Puts a value back when the scope ends, also on failure.
template <typename T>
class TRestore {
public:
    TRestore(T& slot) : Slot(slot), Saved(slot) {}
    ~TRestore() { Slot = Saved; }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& Slot;
    T Saved;
};

} // namespace

// A key opened by OpenRegKey that goes back with its owner.
class TOpenKey {
public:
    explicit TOpenKey(TStRegIni& ini) : Ini(ini), Key(ini.OpenRegKey()) {}
    ~TOpenKey() { Ini.CloseRegKey(Key); }
    TOpenKey(const TOpenKey&) = delete;
    TOpenKey& operator=(const TOpenKey&) = delete;
    HKEY Get() const { return Key; }

private:
    TStRegIni& Ini;
    HKEY Key;
};

// ------------------------------------------------------------ construction

TStRegIni::TStRegIni(const std::string& primary, bool isIniFile)
{
    if (primary.empty())
        RaiseRegIni(2);
    TrueString = SysToolStr().GetString(stscTrueString);
    FalseString = SysToolStr().GetString(stscFalseString);
    RegisterStGlyphs();
    TextBmp = std::make_unique<TBitmap>();
    TextBmp->LoadFromResourceName(HInstance(), "STBMPTEXT");
    BinaryBmp = std::make_unique<TBitmap>();
    BinaryBmp->LoadFromResourceName(HInstance(), "STBMPBINARY");
    if (isIniFile) {
        // Linux file names differ by case: the name is kept as given.
        Store = riIniType;
        IniFileName = primary;
        return;
    }
    Store = riRegType;
    Root = RootOf(AnsiUpperCase(primary));
    Platform = riWinNT;
    Attributes.nLength = 12;
    Attributes.lpSecurityDescriptor = nullptr;
    Attributes.bInheritHandle = 1;
}

TStRegIni::~TStRegIni()
{
    if (RemoteRoot)
        RegCloseKey(RemoteRoot);
}

std::string TStRegIni::GetPrimary() const
{
    if (IsIniFile())
        return IniFileName;
    if (Root == HKEY_CLASSES_ROOT)
        return "ROOT";
    if (Root == HKEY_CURRENT_USER)
        return "C_USERS";
    if (Root == HKEY_LOCAL_MACHINE)
        return "MACHINE";
    if (Root == HKEY_USERS)
        return "USERS";
    return "Invalid primary key";
}

void TStRegIni::SetPrimary(const std::string& value)
{
    if (IsIniFile()) {
        if (!AnsiSameText(value, IniFileName))
            IniFileName = value;
        return;
    }
    if (RemoteRoot)
        RegCloseRemoteKey();
    Root = RootOf(value);
}

void TStRegIni::SetAttributes(const SECURITY_ATTRIBUTES& value)
{
    Attributes.nLength = 12;
    Attributes.lpSecurityDescriptor = value.lpSecurityDescriptor;
    Attributes.bInheritHandle = value.bInheritHandle;
}

HKEY TStRegIni::OpenRegKey()
{
    HKEY key = nullptr;
    if (Mode == riGet) {
        const LONG r = ::RegOpenKeyEx(Root, CurSubKey.c_str(), 0, KEY_READ, &key);
        if (r != ERROR_SUCCESS)
            RaiseStoreRefusal(6, r);
        return key;
    }
    DWORD disposition = 0;
    const LONG r = ::RegCreateKeyEx(Root, CurSubKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                    &Attributes, &key, &disposition);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(5, r);
    return key;
}

void TStRegIni::CloseRegKey(HKEY key) { ::RegCloseKey(key); }

std::string TStRegIni::GetFullKeyPath() const
{
    if (IsIniFile())
        return IniFileName + "\\" + CurSubKey;
    std::string root = "HKEY_CURRENT_USER";
    if (Root == HKEY_CLASSES_ROOT)
        root = "HKEY_CLASSES_ROOT";
    else if (Root == HKEY_LOCAL_MACHINE || (RemoteRoot && SavedRoot == HKEY_LOCAL_MACHINE))
        root = "HKEY_LOCAL_MACHINE";
    else if (Root == HKEY_USERS || (RemoteRoot && SavedRoot == HKEY_USERS))
        root = "HKEY_USERS";
    return root + "\\" + CurSubKey;
}

void TStRegIni::CreateKey(const std::string& keyName)
{
    TGuard guard(Lock);
    if (keyName.empty())
        RaiseRegIni(9);
    Mode = riSet;
    if (IsIniFile()) {
        constexpr const char* placeholder = "$ABC123098FED";
        if (!WritePrivateProfileString(keyName.c_str(), placeholder, " ", IniFileName.c_str()))
            RaiseRegIni(5, {static_cast<std::int32_t>(GetLastError())});
        if (!WritePrivateProfileString(keyName.c_str(), placeholder, nullptr, IniFileName.c_str()))
            RaiseRegIni(7);
        return;
    }
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LONG r = ::RegCreateKeyEx(Root, JoinKey(CurSubKey, keyName).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, &Attributes, &key, &disposition);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(5, r);
    ::RegCloseKey(key);
}

bool TStRegIni::KeyExists(const std::string& keyName)
{
    TGuard guard(Lock);
    Mode = riGet;
    if (IsIniFile())
        return TProfileFile(ProfileFileName(IniFileName)).SectionExists(keyName);
    HKEY key = nullptr;
    if (::RegOpenKeyEx(Root, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// ------------------------------------------------------------------ writing

void TStRegIni::WriteRegValue(const std::string& valueName, DWORD type, const void* data, DWORD size)
{
    TOpenKey key(*this);
    const LONG r = ::RegSetValueEx(key.Get(), valueName.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(8, r);
}

void TStRegIni::WriteIniValue(const std::string& valueName, const std::string& text)
{
    if (valueName.empty())
        RaiseRegIni(40);
    if (!WritePrivateProfileString(CurSubKey.c_str(), valueName.c_str(), text.c_str(), IniFileName.c_str()))
        RaiseRegIni(7);
}

void TStRegIni::WriteBoolean(const std::string& valueName, bool value)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (IsIniFile())
        return WriteIniValue(valueName, value ? TrueString : FalseString);
    const DWORD v = value ? 1 : 0;
    WriteRegValue(valueName, REG_DWORD, &v, sizeof v);
}

void TStRegIni::WriteInteger(const std::string& valueName, std::int32_t value)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (IsIniFile())
        return WriteIniValue(valueName, IntToStr(value));
    WriteRegValue(valueName, REG_DWORD, &value, sizeof value);
}

void TStRegIni::WriteString(const std::string& valueName, const std::string& value)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (IsIniFile())
        return WriteIniValue(valueName, value);
    WriteRegValue(valueName, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

void TStRegIni::WriteFloat(const std::string& valueName, long double value)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (IsIniFile())
        return WriteIniValue(valueName, RealText(value));
    const double v = static_cast<double>(value);
    WriteRegValue(valueName, REG_BINARY, &v, sizeof v);
}

void TStRegIni::WriteDateTime(const std::string& valueName, TDateTime value)
{
    WriteFloat(valueName, static_cast<long double>(value));
}

void TStRegIni::WriteBinaryData(const std::string& valueName, const void* buffer, std::int32_t size)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (size < 0)
        RaiseRegIni(38);
    if (IsIniFile()) {
        if (size >= 128)
            RaiseRegIni(38);
        return WriteIniValue(valueName, BytesToString(buffer, size));
    }
    WriteRegValue(valueName, REG_BINARY, buffer, static_cast<DWORD>(size));
}

// ------------------------------------------------------------------ reading

bool TStRegIni::ReadRaw(const std::string& valueName, DWORD& type, std::vector<BYTE>& data, bool acceptMoreData)
{
    try {
        TOpenKey key(*this);
        DWORD size = 0;
        if (GetDataInfo(key.Get(), valueName, size, type) != ERROR_SUCCESS)
            return false;
        const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
        data.assign(size + (text ? 1 : 0), 0);
        DWORD got = size;
        const LONG r = ::RegQueryValueEx(key.Get(), valueName.c_str(), nullptr, &type, data.data(), &got);
        if (r != ERROR_SUCCESS && !(acceptMoreData && r == ERROR_MORE_DATA))
            return false;
        if (r == ERROR_SUCCESS)
            data.resize(got + (text ? 1 : 0));
        return true;
    } catch (const Exception&) {
        // A key that cannot be opened (or a damaged hive) reads as missing.
        return false;
    }
}

bool TStRegIni::ReadIniText(const std::string& valueName, const std::string& defaultValue, std::string& text)
{
    ReadIniData(valueName, text, defaultValue);
    return !text.empty();
}

bool TStRegIni::ReadBoolean(const std::string& valueName, bool defaultValue)
{
    TGuard guard(Lock);
    Mode = riGet;
    if (IsIniFile()) {
        std::string text;
        if (!ReadIniText(valueName, defaultValue ? TrueString : FalseString, text))
            return defaultValue;
        if (AnsiSameText(text, FalseString))
            return false;
        if (AnsiSameText(text, TrueString))
            return true;
        long double r = 0;
        return TryTextToReal(text, r) ? r != 0 : defaultValue;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadRaw(valueName, type, data, false))
        return defaultValue;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return !AnsiSameText(CText(data), FalseString);
    case REG_BINARY:
    case REG_DWORD: return LittleEndian32(data) != 0;
    default: return defaultValue;
    }
}

std::int32_t TStRegIni::ReadInteger(const std::string& valueName, std::int32_t defaultValue)
{
    TGuard guard(Lock);
    Mode = riGet;
    std::int64_t v = 0;
    if (IsIniFile()) {
        std::string text;
        if (!ReadIniText(valueName, IntToStr(defaultValue), text))
            return defaultValue;
        return TryStrToInt64(text, v) ? Low32(v) : defaultValue;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadRaw(valueName, type, data, false))
        return defaultValue;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return TryStrToInt64(CText(data), v) ? Low32(v) : defaultValue;
    case REG_BINARY:
    case REG_DWORD: return static_cast<std::int32_t>(LittleEndian32(data));
    default: return defaultValue;
    }
}

std::string TStRegIni::ReadString(const std::string& valueName, const std::string& defaultValue)
{
    TGuard guard(Lock);
    Mode = riGet;
    if (IsIniFile()) {
        std::string text;
        return ReadIniText(valueName, defaultValue, text) ? text : defaultValue;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadRaw(valueName, type, data, true))
        return defaultValue;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return CText(data);
    case REG_BINARY:
        if (data.size() >= 128)
            RaiseRegIni(38);
        return BytesToString(data.data(), static_cast<std::int32_t>(data.size()));
    case REG_DWORD: return std::to_string(LittleEndian32(data));
    default: return defaultValue;
    }
}

long double TStRegIni::ReadFloat(const std::string& valueName, long double defaultValue)
{
    TGuard guard(Lock);
    Mode = riGet;
    long double r = 0;
    if (IsIniFile()) {
        std::string text;
        if (!ReadIniText(valueName, RealText(defaultValue), text))
            return defaultValue;
        return TryTextToReal(text, r) ? r : defaultValue;
    }
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadRaw(valueName, type, data, false))
        return defaultValue;
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return TryTextToReal(CText(data), r) ? r : defaultValue;
    case REG_BINARY: {
        // Fewer than 8 bytes hold no real.
        if (data.size() < sizeof(double))
            return defaultValue;
        double d = 0;
        std::memcpy(&d, data.data(), sizeof d);
        return d;
    }
    case REG_DWORD: return static_cast<std::int32_t>(LittleEndian32(data));
    default: return defaultValue;
    }
}

TDateTime TStRegIni::ReadDateTime(const std::string& valueName, TDateTime defaultValue)
{
    return static_cast<TDateTime>(ReadFloat(valueName, static_cast<long double>(defaultValue)));
}

void TStRegIni::ReadBinaryData(const std::string& valueName, const void* defaultValue, void* value,
                               std::int32_t size)
{
    TGuard guard(Lock);
    Mode = riGet;
    const auto useDefault = [&] {
        if (size > 0)
            std::memmove(value, defaultValue, static_cast<size_t>(size));
    };
    if (size < 0)
        return;
    if (IsIniFile()) {
        std::string text;
        ReadIniData(valueName, text, BytesToString(defaultValue, size));
        if (!StringToBytes(text, value, size))
            useDefault();
        return;
    }
    DWORD type = 0;
    DWORD stored = 0;
    try {
        TOpenKey key(*this);
        if (GetDataInfo(key.Get(), valueName, stored, type) != ERROR_SUCCESS)
            return useDefault();
        if (stored != static_cast<DWORD>(size))
            RaiseRegIni(34, {size, static_cast<std::int32_t>(stored)});
        if (type != REG_BINARY)
            return useDefault();
        std::vector<BYTE> data(stored);
        DWORD got = stored;
        if (::RegQueryValueEx(key.Get(), valueName.c_str(), nullptr, &type, data.data(), &got) != ERROR_SUCCESS ||
            got != stored)
            return useDefault();
        std::memcpy(value, data.data(), data.size());
    } catch (const EStRegIniError& e) {
        if (e.ErrorCode == 34)
            throw;
        useDefault();
    } catch (const Exception&) {
        useDefault();
    }
}

LONG TStRegIni::GetDataInfo(HKEY key, const std::string& valueName, DWORD& size, DWORD& dataType)
{
    TGuard guard(Lock);
    Mode = riGet;
    if (IsIniFile()) {
        std::string text;
        ReadIniData(valueName, text, {});
        size = static_cast<DWORD>(text.size());
        dataType = REG_SZ;
        return ERROR_SUCCESS;
    }
    if (key)
        return ::RegQueryValueEx(key, valueName.c_str(), nullptr, &dataType, nullptr, &size);
    HKEY own = nullptr;
    const LONG r = ::RegOpenKeyEx(Root, CurSubKey.c_str(), 0, KEY_READ, &own);
    if (r != ERROR_SUCCESS)
        return r;
    const LONG q = ::RegQueryValueEx(own, valueName.c_str(), nullptr, &dataType, nullptr, &size);
    ::RegCloseKey(own);
    return q;
}

LONG TStRegIni::WriteRegData(HKEY key, const std::string& valueName, const void* data, DWORD size, DWORD dataType)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (key)
        return ::RegSetValueEx(key, valueName.c_str(), 0, dataType, static_cast<const BYTE*>(data), size);
    TOpenKey own(*this);
    return ::RegSetValueEx(own.Get(), valueName.c_str(), 0, dataType, static_cast<const BYTE*>(data), size);
}

LONG TStRegIni::ReadRegData(HKEY key, const std::string& valueName, void* buffer, DWORD& size, DWORD& dataType)
{
    TGuard guard(Lock);
    Mode = riGet;
    if (key)
        return ::RegQueryValueEx(key, valueName.c_str(), nullptr, &dataType, static_cast<BYTE*>(buffer), &size);
    TOpenKey own(*this);
    return ::RegQueryValueEx(own.Get(), valueName.c_str(), nullptr, &dataType, static_cast<BYTE*>(buffer), &size);
}

bool TStRegIni::WriteIniData(const std::string& valueName, const std::string& value)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (valueName.empty())
        RaiseRegIni(40);
    return WritePrivateProfileString(CurSubKey.c_str(), valueName.c_str(), value.c_str(), IniFileName.c_str()) != 0;
}

std::int32_t TStRegIni::ReadIniData(const std::string& valueName, std::string& value, const std::string& defaultValue)
{
    TGuard guard(Lock);
    if (!TProfileFile(ProfileFileName(IniFileName)).ReadValue(CurSubKey, valueName, value))
        value = defaultValue;
    return static_cast<std::int32_t>(value.size());
}

std::string TStRegIni::BytesToString(const void* buffer, std::int32_t size)
{
    std::string text;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::int32_t i = 0; i < size; ++i)
        text += HexBL(bytes[i]);
    return text;
}

bool TStRegIni::StringToBytes(const std::string& text, void* buffer, std::int32_t size)
{
    if (size < 0 || text.size() != static_cast<size_t>(size) * 2)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto hi = static_cast<unsigned char>(text[2 * i]);
        const auto lo = static_cast<unsigned char>(text[2 * i + 1]);
        if (!std::isxdigit(hi) || !std::isxdigit(lo))
            return false;
        bytes[i] = static_cast<std::uint8_t>(std::stoi(std::string{static_cast<char>(hi), static_cast<char>(lo)},
                                                       nullptr, 16));
    }
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return true;
}

// ----------------------------------------------------------- key maintenance

void TStRegIni::RequireRegistry() const
{
    if (IsIniFile())
        RaiseRegIni(29);
}

HKEY TStRegIni::ActiveRoot() const { return RemoteRoot ? RemoteRoot : Root; }

std::vector<std::string> TStRegIni::IniNames(const std::string& section) const
{
    return ProfileNames(IniFileName, section);
}

void TStRegIni::GetSubKeys(TStrings& strings)
{
    TGuard guard(Lock);
    strings.Clear();
    Mode = riGet;
    if (IsIniFile()) {
        for (const auto& name : IniNames(CurSubKey))
            strings.Add(name);
        return;
    }
    TOpenKey key(*this);
    DWORD count = 0;
    DWORD longest = 0;
    LONG r = ::RegQueryInfoKey(key.Get(), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(10, r);
    std::vector<char> name(longest + 1);
    for (DWORD i = 0; i < count; ++i) {
        DWORD size = static_cast<DWORD>(name.size());
        r = ::RegEnumKeyEx(key.Get(), i, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA || r == ERROR_NO_MORE_ITEMS) // changed meanwhile
            continue;
        if (r != ERROR_SUCCESS)
            RaiseStoreRefusal(11, r);
        strings.Add(std::string(name.data(), size));
    }
}

void TStRegIni::GetValues(TStrings& strings)
{
    TGuard guard(Lock);
    strings.Clear();
    Mode = riGet;
    if (IsIniFile()) {
        for (const auto& name : IniNames(CurSubKey))
            strings.AddObject(name + "=" + ReadString(name, {}), TextBmp.get());
        return;
    }
    TOpenKey key(*this);
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    LONG r = ::RegQueryInfoKey(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                               &longestData, nullptr, nullptr);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(10, r);
    std::vector<char> name(longestName + 1);
    std::vector<BYTE> data(longestData + 1);
    for (DWORD i = 0; i < count; ++i) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        r = ::RegEnumValue(key.Get(), i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (r == ERROR_MORE_DATA || r == ERROR_NO_MORE_ITEMS)
            continue;
        if (r != ERROR_SUCCESS)
            RaiseStoreRefusal(12, r);
        std::string line = nameSize == 0 ? "Default" : std::string(name.data(), nameSize);
        const std::vector<BYTE> bytes(data.begin(), data.begin() + dataSize);
        switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: strings.AddObject(line + "=" + CText(bytes), TextBmp.get()); break;
        case REG_DWORD:
            strings.AddObject(line + "=" + IntToStr(static_cast<std::int32_t>(LittleEndian32(bytes))),
                              BinaryBmp.get());
            break;
        case REG_BINARY:
            strings.AddObject(line + "=" + BytesToString(bytes.data(), static_cast<std::int32_t>(bytes.size())),
                              BinaryBmp.get());
            break;
        default: break;
        }
    }
}

void TStRegIni::ParseIniFile(TStrings& strings)
{
    TGuard guard(Lock);
    strings.Clear();
    TStringList lines;
    try {
        lines.LoadFromFile(ProfileFileName(IniFileName));
    } catch (const EStreamError&) {
        return; // a missing file has no sections
    }
    for (int i = 0; i < lines.GetCount(); ++i) {
        const std::string line = lines[i];
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            strings.Add(line.substr(1, line.size() - 2));
    }
}

void TStRegIni::DeleteValue(const std::string& valueName)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (IsIniFile()) {
        if (!WritePrivateProfileString(CurSubKey.c_str(), valueName.c_str(), nullptr, IniFileName.c_str()))
            RaiseRegIni(16);
        return;
    }
    TOpenKey key(*this);
    const LONG r = ::RegDeleteValue(key.Get(), valueName.c_str());
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(17, r);
}

void TStRegIni::EmptyKey(HKEY key)
{
    TStringList names;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD size = sizeof name;
        if (::RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.Add(std::string(name, size));
    }
    // Values go with their keys; a sub key that will not go is left.
    for (int i = 0; i < names.GetCount(); ++i)
        RegDeleteKeyTree(key, names[i]);
}

void TStRegIni::DeleteRegKey(const std::string& keyName, bool deleteSubKeys)
{
    {
        TRestore<std::string> restore(CurSubKey);
        CurSubKey = JoinKey(CurSubKey, keyName);
        TOpenKey key(*this);
        DWORD subKeys = 0;
        DWORD values = 0;
        const LONG r = ::RegQueryInfoKey(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                         nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS)
            RaiseStoreRefusal(10, r);
        if (subKeys > 0 || values > 0) {
            if (!deleteSubKeys)
                RaiseRegIni(14, {static_cast<std::int32_t>(subKeys)});
            EmptyKey(key.Get());
        }
    }
    TOpenKey parent(*this);
    const LONG r = ::RegDeleteKey(parent.Get(), keyName.c_str());
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(15, r);
}

void TStRegIni::DeleteIniSection(const std::string& keyName, bool deleteSubKeys)
{
    const std::vector<std::string> names = IniNames(keyName);
    if (!names.empty() && !deleteSubKeys)
        RaiseRegIni(14, {static_cast<std::int32_t>(names.size())});
    if (!WritePrivateProfileString(keyName.c_str(), nullptr, nullptr, IniFileName.c_str()))
        RaiseRegIni(13);
}

void TStRegIni::DeleteKey(const std::string& keyName, bool deleteSubKeys)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (IsIniFile())
        DeleteIniSection(keyName, deleteSubKeys);
    else
        DeleteRegKey(keyName, deleteSubKeys);
}

void TStRegIni::QueryKey(TQueryKeyInfo& info)
{
    TGuard guard(Lock);
    Mode = riGet;
    info = TQueryKeyInfo{};
    if (IsIniFile()) {
        TStringList lines;
        GetValues(lines);
        info.ValueCount = static_cast<DWORD>(lines.GetCount());
        for (int i = 0; i < lines.GetCount(); ++i) {
            const std::string line = lines[i];
            const auto nameLength = static_cast<DWORD>(line.find('='));
            info.MaxValueNameLen = std::max(info.MaxValueNameLen, nameLength);
            info.MaxDataLen = std::max(info.MaxDataLen, static_cast<DWORD>(line.size()) - nameLength);
        }
        return;
    }
    TOpenKey key(*this);
    std::vector<char> className(2048);
    DWORD classSize = static_cast<DWORD>(className.size());
    const LONG r = ::RegQueryInfoKey(key.Get(), className.data(), &classSize, nullptr, &info.SubKeyCount,
                                     &info.MaxSubKeyLen, &info.MaxClassLen, &info.ValueCount, &info.MaxValueNameLen,
                                     &info.MaxDataLen, &info.SecurityDescLen, &info.LastWriteTime);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(10, r);
    info.Key = key.Get();
    info.ClassName.assign(className.data(), classSize);
}

bool TStRegIni::IsKeyEmpty(const std::string& primary, const std::string& subKey)
{
    TGuard guard(Lock);
    // Put back the store the caller had (a remote connection does not
    // survive the change of primary).
    const HKEY localRoot = RemoteRoot ? SavedRoot : Root;
    TRestore<std::string> restoreKey(CurSubKey);
    TRestore<std::string> restoreFile(IniFileName);
    struct TRootBack {
        TStRegIni& Ini;
        HKEY Root;
        ~TRootBack()
        {
            if (!Ini.IsIniFile())
                Ini.Root = Root;
        }
    } rootBack{*this, localRoot};
    SetPrimary(primary);
    CurSubKey = subKey;
    Mode = riGet;
    if (IsIniFile())
        return IniNames(subKey).empty();
    TOpenKey key(*this);
    DWORD subKeys = 0;
    DWORD values = 0;
    if (::RegQueryInfoKey(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                          nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    return subKeys == 0 && values == 0;
}

void TStRegIni::SaveKey(const std::string& subKey, const std::string& fileName)
{
    TGuard guard(Lock);
    Mode = riSet;
    TRestore<std::string> restore(CurSubKey);
    CurSubKey = subKey;
    if (FileExists(fileName))
        RaiseRegIni(18);
    if (IsIniFile()) {
        TStringList lines;
        GetValues(lines);
        if (lines.GetCount() == 0)
            RaiseRegIni(35);
        lines.Insert(0, "[" + subKey + "]");
        SaveFileAtomically(NativePath(fileName), lines.GetText());
        return;
    }
    if (HasExtension(fileName))
        RaiseRegIni(19);
    TOpenKey key(*this);
    const LONG r = ::RegSaveKey(key.Get(), fileName.c_str(), &Attributes);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(20, r);
}

void TStRegIni::LoadKey(const std::string& subKey, const std::string& fileName)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (!FileExists(fileName))
        RaiseRegIni(22);
    if (IsIniFile()) {
        TStringList lines;
        lines.LoadFromFile(NativePath(fileName));
        if (lines.GetCount() == 0)
            RaiseRegIni(35);
        std::vector<std::string> entries;
        TStringList seen;
        for (int i = 1; i < lines.GetCount(); ++i) {
            const std::string line = lines[i];
            const std::string name = line.substr(0, line.find('='));
            const std::string trimmed = Trim(name);
            // A name that would read back as something else is not loaded.
            if (trimmed.empty() || trimmed[0] == '[' || trimmed[0] == ';' || seen.IndexOf(trimmed) >= 0)
                continue;
            seen.Add(trimmed);
            entries.push_back(name + "=" + lines.GetValue(name));
        }
        // One replacement of the file: a failed write keeps the old section.
        if (!UpdateProfileFile(ProfileFileName(IniFileName), [&](TProfileFile& file) {
                file.DeleteSection(subKey);
                file.ReplaceSection(subKey, entries);
            }))
            RaiseRegIni(7);
        return;
    }
    if (HasExtension(fileName))
        RaiseRegIni(19);
    TRestore<std::string> restore(CurSubKey);
    CurSubKey = subKey;
    HKEY base = nullptr;
    if (Root == HKEY_LOCAL_MACHINE || Root == HKEY_USERS)
        base = Root;
    else if (RemoteRoot)
        base = RemoteRoot;
    else
        RaiseRegIni(3);
    const LONG r = ::RegLoadKey(base, subKey.c_str(), fileName.c_str());
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(23, r);
}

void TStRegIni::UnLoadKey(const std::string& subKey)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (IsIniFile())
        return DeleteKey(subKey, true);
    const LONG r = ::RegUnLoadKey(ActiveRoot(), subKey.c_str());
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(24, r);
}

void TStRegIni::RestoreKey(const std::string& subKey, const std::string& keyFile, DWORD options)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (IsIniFile())
        return LoadKey(subKey, keyFile);
    if ((options & REG_WHOLE_HIVE_VOLATILE) && Root != HKEY_USERS && Root != HKEY_LOCAL_MACHINE)
        RaiseRegIni(26);
    TOpenKey key(*this);
    const LONG r = ::RegRestoreKey(key.Get(), keyFile.c_str(), options);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(27, r);
}

void TStRegIni::ReplaceKey(const std::string& subKey, const std::string& newFile, const std::string& oldFile)
{
    TGuard guard(Lock);
    Mode = riSet;
    if (FileExists(oldFile))
        RaiseRegIni(18);
    if (IsIniFile()) {
        SaveKey(subKey, oldFile);
        LoadKey(subKey, newFile);
        return;
    }
    if (HasExtension(newFile) || HasExtension(oldFile))
        RaiseRegIni(19);
    const LONG r = ::RegReplaceKey(ActiveRoot(), subKey.c_str(), newFile.c_str(), oldFile.c_str());
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(28, r);
}

void TStRegIni::RegOpenRemoteKey(const std::string& computerName)
{
    TGuard guard(Lock);
    RequireRegistry();
    Mode = riSet;
    if (RemoteRoot)
        RaiseRegIni(30);
    if (Root != HKEY_LOCAL_MACHINE && Root != HKEY_USERS)
        RaiseRegIni(3);
    HKEY remote = nullptr;
    const LONG r = ::RegConnectRegistry(computerName.c_str(), Root, &remote);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(31, r);
    SavedRoot = Root;
    Root = remote;
    RemoteRoot = remote;
}

void TStRegIni::RegCloseRemoteKey()
{
    TGuard guard(Lock);
    RequireRegistry();
    Mode = riSet;
    if (!RemoteRoot)
        return;
    if (!IsPredefinedRoot(RemoteRoot) && ::RegCloseKey(RemoteRoot) != ERROR_SUCCESS)
        RaiseRegIni(32);
    RemoteRoot = nullptr;
    Root = SavedRoot;
    SavedRoot = nullptr;
}

void TStRegIni::RegGetKeySecurity(const std::string&, std::vector<BYTE>& descriptor)
{
    TGuard guard(Lock);
    RequireRegistry();
    TQueryKeyInfo info;
    QueryKey(info);
    Mode = riGet;
    TOpenKey key(*this);
    descriptor.assign(info.SecurityDescLen, 0);
    DWORD size = info.SecurityDescLen;
    const LONG r = ::RegGetKeySecurity(key.Get(), OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                                      DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION,
                                       descriptor.data(), &size);
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(36, r);
}

void TStRegIni::RegSetKeySecurity(const std::string&, const std::vector<BYTE>& descriptor)
{
    TGuard guard(Lock);
    RequireRegistry();
    Mode = riSet;
    TOpenKey key(*this);
    std::vector<BYTE> copy = descriptor;
    const LONG r = ::RegSetKeySecurity(key.Get(), OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                                      DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION,
                                       copy.data());
    if (r != ERROR_SUCCESS)
        RaiseStoreRefusal(37, r);
}
