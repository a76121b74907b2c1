#pragma once
// One interface over two settings stores: a key of the registry (registry
// mode) or a section of an INI file (INI mode). Readers take a default that
// they answer whenever the value is missing, unreadable or not convertible;
// writers and key operations raise EStRegIniError with the message numbers
// of SysToolStr().
//
// Linux has no remote registry and no key security: RegOpenRemoteKey with a
// computer name raises 31 and the security calls 36 and 37, each with
// ERROR_CALL_NOT_IMPLEMENTED (120). The platform is always NT and needs no
// privileges.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/persistent.h"
#include "platform/win/win32.h"

class TBitmap;
class TStrings;

enum TRegIniType : std::uint8_t { riIniType, riRegType };
enum TRegIniMode : std::uint8_t { riSet, riGet };
enum TWinVerType : std::uint8_t { riWin31, riWin32s, riWin95, riWinNT };

struct TQueryKeyInfo {
    HKEY Key = nullptr;
    std::string ClassName;
    DWORD SubKeyCount = 0;
    DWORD MaxSubKeyLen = 0;
    DWORD MaxClassLen = 0;
    DWORD ValueCount = 0;
    DWORD MaxValueNameLen = 0;
    DWORD MaxDataLen = 0;
    DWORD SecurityDescLen = 0;
    FILETIME LastWriteTime;
};

class TStRegIni : public TObject {
public:
    // Primary: "MACHINE", "USERS", "ROOT", "C_USERS" (any case; anything
    // else is HKEY_CURRENT_USER) in registry mode, the file in INI mode.
    TStRegIni(const std::string& primary, bool isIniFile);
    ~TStRegIni() override;
    TStRegIni(const TStRegIni&) = delete;
    TStRegIni& operator=(const TStRegIni&) = delete;

    std::string ClassName() const override { return "TStRegIni"; }

    // ---- state
    std::string GetPrimary() const;
    // Registry mode: closes a remote connection, then maps the text by exact
    // comparison (no upper-casing). INI mode: a name that differs other
    // than in case replaces the file.
    void SetPrimary(const std::string& value);
    const std::string& GetCurSubKey() const { return CurSubKey; }
    void SetCurSubKey(const std::string& value) { CurSubKey = value; }
    bool IsIniFile() const { return Store == riIniType; }
    TWinVerType GetPlatform() const { return Platform; }
    SECURITY_ATTRIBUTES GetAttributes() const { return Attributes; }
    void SetAttributes(const SECURITY_ATTRIBUTES& value);
    void EnterCS() { Lock.lock(); }
    void LeaveCS() { Lock.unlock(); }

    HKEY OpenRegKey();
    void CloseRegKey(HKEY key);
    // INI: file "\" section; registry: the root's name "\" CurSubKey.
    std::string GetFullKeyPath() const;
    void CreateKey(const std::string& keyName);
    // Registry: keyName directly below the root; INI: the section exists.
    bool KeyExists(const std::string& keyName);

    // ---- values (registry mode: an empty name is the key's unnamed value)
    void WriteBoolean(const std::string& valueName, bool value);
    void WriteInteger(const std::string& valueName, std::int32_t value);
    void WriteString(const std::string& valueName, const std::string& value);
    void WriteFloat(const std::string& valueName, long double value);
    void WriteDateTime(const std::string& valueName, TDateTime value);
    void WriteBinaryData(const std::string& valueName, const void* buffer, std::int32_t size);
    void WriteDate(const std::string& valueName, std::int32_t value) { WriteInteger(valueName, value); }
    void WriteTime(const std::string& valueName, std::int32_t value) { WriteInteger(valueName, value); }

    bool ReadBoolean(const std::string& valueName, bool defaultValue);
    std::int32_t ReadInteger(const std::string& valueName, std::int32_t defaultValue);
    std::string ReadString(const std::string& valueName, const std::string& defaultValue);
    long double ReadFloat(const std::string& valueName, long double defaultValue);
    TDateTime ReadDateTime(const std::string& valueName, TDateTime defaultValue);
    // Raises 34 when the stored value's size differs from size.
    void ReadBinaryData(const std::string& valueName, const void* defaultValue, void* value, std::int32_t size);
    std::int32_t ReadDate(const std::string& valueName, std::int32_t defaultValue)
    {
        return ReadInteger(valueName, defaultValue);
    }
    std::int32_t ReadTime(const std::string& valueName, std::int32_t defaultValue)
    {
        return ReadInteger(valueName, defaultValue);
    }

    // The platform's result codes; key 0 opens (and closes) the current key.
    LONG GetDataInfo(HKEY key, const std::string& valueName, DWORD& size, DWORD& dataType);
    LONG WriteRegData(HKEY key, const std::string& valueName, const void* data, DWORD size, DWORD dataType);
    LONG ReadRegData(HKEY key, const std::string& valueName, void* buffer, DWORD& size, DWORD& dataType);
    bool WriteIniData(const std::string& valueName, const std::string& value);
    // The whole value (no cut at 1023 characters); its length.
    std::int32_t ReadIniData(const std::string& valueName, std::string& value, const std::string& defaultValue);

    static std::string BytesToString(const void* buffer, std::int32_t size);
    // True when text is exactly size pairs of hexadecimal digits; buffer is
    // written only then.
    static bool StringToBytes(const std::string& text, void* buffer, std::int32_t size);

    // ---- key maintenance
    void GetSubKeys(TStrings& strings);
    // "Name=value" lines, "Default=" for the unnamed value; each line's object
    // is the text or the binary glyph (TBitmap*, owned by this object).
    void GetValues(TStrings& strings);
    void ParseIniFile(TStrings& strings);
    void DeleteValue(const std::string& valueName);
    void DeleteKey(const std::string& keyName, bool deleteSubKeys);
    void QueryKey(TQueryKeyInfo& info);
    bool IsKeyEmpty(const std::string& primary, const std::string& subKey);

    void SaveKey(const std::string& subKey, const std::string& fileName);
    void LoadKey(const std::string& subKey, const std::string& fileName);
    void UnLoadKey(const std::string& subKey);
    void RestoreKey(const std::string& subKey, const std::string& keyFile, DWORD options);
    void ReplaceKey(const std::string& subKey, const std::string& newFile, const std::string& oldFile);

    void RegOpenRemoteKey(const std::string& computerName);
    void RegCloseRemoteKey();
    void RegGetKeySecurity(const std::string& subKey, std::vector<BYTE>& descriptor);
    void RegSetKeySecurity(const std::string& subKey, const std::vector<BYTE>& descriptor);

    const TBitmap* TextGlyph() const { return TextBmp.get(); }
    const TBitmap* BinaryGlyph() const { return BinaryBmp.get(); }

private:
    using TGuard = std::lock_guard<std::recursive_mutex>;

    bool ReadRaw(const std::string& valueName, DWORD& type, std::vector<BYTE>& data, bool acceptMoreData);
    bool ReadIniText(const std::string& valueName, const std::string& defaultValue, std::string& text);
    void WriteRegValue(const std::string& valueName, DWORD type, const void* data, DWORD size);
    void WriteIniValue(const std::string& valueName, const std::string& text);
    void RequireRegistry() const; // 29 in INI mode
    HKEY ActiveRoot() const;      // the remote root while connected
    std::vector<std::string> IniNames(const std::string& section) const;
    void EmptyKey(HKEY key);
    void DeleteIniSection(const std::string& keyName, bool deleteSubKeys);
    void DeleteRegKey(const std::string& keyName, bool deleteSubKeys);

    std::recursive_mutex Lock;
    TRegIniMode Mode = riGet;
    TWinVerType Platform = riWin31;
    TRegIniType Store = riRegType;
    HKEY SavedRoot = nullptr;
    HKEY Root = nullptr;
    HKEY RemoteRoot = nullptr;
    std::string TrueString;
    std::string FalseString;
    std::string CurSubKey;
    SECURITY_ATTRIBUTES Attributes;
    std::string IniFileName;
    std::unique_ptr<TBitmap> TextBmp;
    std::unique_ptr<TBitmap> BinaryBmp;
};
