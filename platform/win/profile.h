#pragma once
// INI files with the Windows profile rules: "[section]" headers and
// "key=value" entries; section and key names compare ignoring case and the
// first match wins; blanks around names and values are dropped; ';' starts a
// comment line. A line that is neither (no '=', a '[' without ']', an empty
// name) is passed over when reading and kept as it is when the file is
// rewritten; entries after a broken header belong to no section. A missing
// file reads as empty. Changes replace the file through a temporary file.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/win32.h"

class TProfileFile {
public:
    TProfileFile() = default;
    // Reads the file (a missing or unreadable one reads as empty).
    explicit TProfileFile(const std::string& fileName);
    static TProfileFile FromText(const std::string& text);

    // Names once each, in file order, spelled as first seen.
    std::vector<std::string> SectionNames() const;
    bool SectionExists(const std::string& section) const;
    std::vector<std::string> KeyNames(const std::string& section) const;
    bool ReadValue(const std::string& section, const std::string& key, std::string& value) const;
    // The section's entries as "key=value", in file order.
    std::vector<std::string> SectionEntries(const std::string& section) const;

    void WriteValue(const std::string& section, const std::string& key, const std::string& value);
    void DeleteKey(const std::string& section, const std::string& key);
    void DeleteSection(const std::string& section); // every section of that name
    // The section's entries become lines (each written as given).
    void ReplaceSection(const std::string& section, const std::vector<std::string>& lines);

    std::string Text() const;

private:
    enum class TKind { Blank, Comment, Header, BrokenHeader, Entry, Damaged };
    struct TLine {
        std::string Raw;
        bool Cr = false; // the line ended in "\r\n"
        TKind Kind = TKind::Blank;
        std::string Name;  // section or key
        std::string Value; // entry value
    };

    static TLine Parse(std::string raw, bool cr);
    TLine Make(std::string raw) const { return Parse(std::move(raw), NewLinesCr); }
    std::size_t FindSection(const std::string& section) const; // npos when absent
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindEntry(std::size_t header, const std::string& key) const;
    std::size_t InsertionPoint(std::size_t header) const;

    std::vector<TLine> Lines;
    bool NewLinesCr = false; // new lines follow the file's first line ending
};

// The file a profile name stands for: '\' read as '/'; a bare name lies in
// the Windows directory (MapFixedLocation "c:\windows", made when missing); a
// path that does not exist as spelled falls back, part by part, to an entry
// that matches but for case (names differ only in case across the system).
std::string ProfileFileName(const std::string& name);

// Re-reads the file under a lock on its directory, applies change and
// replaces the file when the text changed. False (with SetLastError) when
// the directory is missing or the file cannot be replaced.
bool UpdateProfileFile(const std::string& fileName, const std::function<void(TProfileFile&)>& change);

// The Win32 calls. Lists come back as NUL-separated names ending in two
// NULs; a list that does not fit is cut and the count is size - 2, a value
// that does not fit is cut and the count is size - 1. A key list of a missing
// section gives the default, as Windows does.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* fileName);
// A value that does not start with a number gives 0; a missing one the default.
UINT GetPrivateProfileInt(const char* section, const char* key, INT defaultValue, const char* fileName);
DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* fileName);
DWORD GetPrivateProfileSectionNames(char* buffer, DWORD size, const char* fileName);
// A null value deletes the key, a null key the section. Names or values that
// would not read back as written (line breaks, '=' or a leading '[' or ';'
// in a key, ']' in a section) are refused with ERROR_INVALID_PARAMETER.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
// lines: "key=value" strings, each ended by NUL, the list by a second NUL.
BOOL WritePrivateProfileSection(const char* section, const char* lines, const char* fileName);
