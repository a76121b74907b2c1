#pragma once
// One registry key in memory (values and sub keys) and the hive file that
// stores a tree of them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/win/win32.h"

// A hive file that is truncated, not ours or of another version. The message
// names the file; the file is left as it is.
KORVEX_EXCEPTION_CLASS(ERegistryError, Exception)

struct TRegValue {
    std::string Name;
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;
};

class TRegKey {
public:
    explicit TRegKey(std::string name = {}) : Name(std::move(name)) {}

    std::string Name;
    std::string ClassName;
    std::uint64_t LastWriteTime = 0; // FILETIME units

    // Names compare ignoring case. Values keep the order they were first set
    // in; sub keys enumerate in name order.
    TRegValue* FindValue(const std::string& name);
    void SetValue(const std::string& name, DWORD type, std::vector<BYTE> data);
    bool DeleteValue(const std::string& name);
    const std::vector<TRegValue>& Values() const { return ValueList; }

    TRegKey* FindSubKey(const std::string& name);
    TRegKey& AddSubKey(const std::string& name); // the existing one when present
    void AdoptSubKey(std::unique_ptr<TRegKey> key); // replaces one of the same name
    bool DeleteSubKey(const std::string& name);
    // Sub keys in enumeration order.
    std::vector<const TRegKey*> SubKeys() const;
    std::size_t SubKeyCount() const { return SubKeyMap.size(); }

    // The key at path below this one (empty path: this key), or null.
    TRegKey* Find(const std::vector<std::string>& path);
    std::unique_ptr<TRegKey> Clone() const;
    // Replaces values and sub keys (not the name) with those of source.
    void ReplaceContents(const TRegKey& source);
    void Touch(); // sets LastWriteTime to now

private:
    std::vector<TRegValue> ValueList;
    std::map<std::string, std::unique_ptr<TRegKey>> SubKeyMap; // by upper-cased name
};

std::string RegNameKey(const std::string& name); // the case-folded form names compare by

// Hive file: "KORVEXRG", version, a generation that grows with every write,
// the body length, the key tree, "HEND". Reading checks every length and
// raises ERegistryError naming fileName.
struct THiveImage {
    std::unique_ptr<TRegKey> Root;
    std::uint64_t Generation = 0;
};

constexpr std::uint32_t HiveFileVersion = 1;
constexpr std::size_t HiveHeaderSize = 28; // magic, version, generation, body length

std::string WriteHive(const TRegKey& root, std::uint64_t generation);
THiveImage ReadHive(const std::string& bytes, const std::string& fileName);
// Whether head (a file's first bytes, any number) can begin a hive file:
// the magic, or the part of it written so far.
bool IsHiveFileStart(const std::string& head);
// The generation of a header (HiveHeaderSize bytes), or 0 when it is not one.
std::uint64_t HiveHeaderGeneration(const std::string& header);
// Reads and checks a whole hive file: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND or
// ERROR_ACCESS_DENIED; a damaged file raises ERegistryError.
LONG ReadHiveFile(const std::string& fileName, THiveImage& image);
