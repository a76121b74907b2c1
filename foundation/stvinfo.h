#pragma once
// The version record of a program or library file (see
// platform/win/verinfo.h): the fixed numbers, the first translation and the
// standard strings of its table, loaded on the first read after FileName is
// set. An empty FileName is the running program's own file.
#include <cstdint>
#include <string>

#include "foundation/stbase.h"

class TStCustomVersionInfo : public TStComponent {
public:
    explicit TStCustomVersionInfo(TComponent* owner);

    std::string ClassName() const override { return "TStCustomVersionInfo"; }
    // After reading from a form file: an empty name selects the program.
    virtual void Loaded();

    const std::string& GetFileName() const { return FileName; }
    // A missing file raises 73 (at run time) and keeps the old name.
    void SetFileName(const std::string& value);

    // The string key of the first translation's table; 134 when absent.
    std::string GetKeyValue(const std::string& key);

    std::string GetComments() { return Load().Comments; }
    std::string GetCompanyName() { return Load().CompanyName; }
    std::string GetFileDescription() { return Load().FileDescription; }
    double GetFileDate() { return Load().FileDate; }
    std::int32_t GetFileFlags() { return Load().FileFlags; }
    std::int32_t GetFileFlagsMask() { return Load().FileFlagsMask; }
    std::int32_t GetFileMajorVersion() { return Load().FileMajorVersion; }
    std::int32_t GetFileMinorVersion() { return Load().FileMinorVersion; }
    std::int32_t GetFileOS() { return Load().FileOS; }
    std::int32_t GetFileType() { return Load().FileType; }
    std::int32_t GetFileSubtype() { return Load().FileSubtype; }
    std::string GetFileVersion() { return Load().FileVersion; }
    double GetFileVersionFloat() { return Load().FileVersionFloat; }
    std::string GetInternalName() { return Load().InternalName; }
    std::int32_t GetLanguageCount() { return Load().LanguageCount; }
    std::string GetLanguageName() { return Load().LanguageName; }
    std::string GetLegalCopyright() { return Load().LegalCopyright; }
    std::string GetLegalTrademark() { return Load().LegalTrademark; }
    std::string GetOriginalFilename() { return Load().OriginalFilename; }
    std::int32_t GetProductMajorVersion() { return Load().ProductMajorVersion; }
    std::int32_t GetProductMinorVersion() { return Load().ProductMinorVersion; }
    std::string GetProductName() { return Load().ProductName; }
    std::string GetProductVersion() { return Load().ProductVersion; }
    double GetProductVersionFloat() { return Load().ProductVersionFloat; }
    std::int32_t GetTranslationValue() { return Load().TranslationValue; }

protected:
    // Without a key, loads every value; with one, answers that string.
    void LoadVersionInfo(const std::string& key, std::string& value);

private:
    TStCustomVersionInfo& Load();

    std::string Comments;
    std::string CompanyName;
    std::string FileDescription;
    double FileDate = 0;
    std::int32_t FileFlags = 0;
    std::int32_t FileFlagsMask = 0;
    std::int32_t FileMajorVersion = 0;
    std::int32_t FileMinorVersion = 0;
    std::string FileName;
    std::int32_t FileOS = 0;
    std::int32_t FileType = 0;
    std::int32_t FileSubtype = 0;
    std::string FileVersion;
    double FileVersionFloat = 0;
    std::string InternalName;
    std::int32_t LanguageCount = 0;
    std::string LanguageName;
    std::string LegalCopyright;
    std::string LegalTrademark;
    std::string OriginalFilename;
    std::int32_t ProductMajorVersion = 0;
    std::int32_t ProductMinorVersion = 0;
    std::string ProductName;
    std::string ProductVersion;
    double ProductVersionFloat = 0;
    std::int32_t TranslationValue = 0;
    bool VersionLoaded = false;
};

class TStVersionInfo : public TStCustomVersionInfo {
public:
    explicit TStVersionInfo(TComponent* owner) : TStCustomVersionInfo(owner) {}
    std::string ClassName() const override { return "TStVersionInfo"; }
};

// A version text as a real: the whole text when it is a number, else the
// part before its second '.' ("2.0.0.200" gives 2.0), else 0.
double VersionTextToFloat(const std::string& text);
