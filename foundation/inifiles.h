#pragma once
// The class library's settings files: TIniFile over an INI text file and
// TRegIniFile over a registry key whose sub keys are its sections. Both read
// every value as text and answer the default for what is missing or not a
// number; failed writes raise (EIniFileException, ERegIniFileException).
#include <cstdint>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/persistent.h"
#include "platform/win/registry.h"
#include "platform/win/win32.h"

class TStrings;

KORVEX_EXCEPTION_CLASS(EIniFileException, Exception)
KORVEX_EXCEPTION_CLASS(ERegIniFileException, Exception)

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(std::string fileName) : FileName(std::move(fileName)) {}

    std::string ClassName() const override { return "TCustomIniFile"; }
    const std::string& GetFileName() const { return FileName; }

    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& defaultValue) const = 0;
    virtual void WriteString(const std::string& section, const std::string& ident, const std::string& value) = 0;
    // Decimal or '$' hexadecimal text; anything else gives the default.
    std::int32_t ReadInteger(const std::string& section, const std::string& ident, std::int32_t defaultValue) const;
    void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
    // "0" is false, any other number true; stored as "0" or "1".
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    // Section names (TIniFile) or sub key names (TRegIniFile).
    virtual void ReadSections(TStrings& strings) const = 0;
    // The value names of a section.
    virtual void ReadSection(const std::string& section, TStrings& strings) const = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

protected:
    std::string FileName;
};

// The file name follows the profile rules (a bare name lies in the Windows
// directory, see platform/win/profile.h). Reading drops one pair of matching
// quotes around a value, as Windows does.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

    std::string ClassName() const override { return "TIniFile"; }
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const override;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    void ReadSections(TStrings& strings) const override;
    void ReadSection(const std::string& section, TStrings& strings) const override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
};

// The key FileName below Root (HKEY_CURRENT_USER unless given); each section
// is a sub key of it. Values of another type than text read as the default.
class TRegIniFile : public TCustomIniFile {
public:
    explicit TRegIniFile(std::string fileName, HKEY root = HKEY_CURRENT_USER);

    std::string ClassName() const override { return "TRegIniFile"; }
    HKEY GetRootKey() const { return Root; }
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const override;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    void ReadSections(TStrings& strings) const override;
    void ReadSection(const std::string& section, TStrings& strings) const override;
    // Removes the section's sub key with everything below it.
    void EraseSection(const std::string& section) override;
    // The section's values changed as a whole in one write of the store
    // (see RegUpdateValues); the section is made when missing.
    void UpdateSection(const std::string& section, const TRegValuesChange& change);
    void DeleteKey(const std::string& section, const std::string& ident) override;

private:
    std::string SectionPath(const std::string& section) const;

    HKEY Root;
};

// Deletes subKey below key with all its sub keys; the registry's result code.
LONG RegDeleteKeyTree(HKEY key, const std::string& subKey);
