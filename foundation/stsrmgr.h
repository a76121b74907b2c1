#pragma once
// Readers of the numbered message tables ("STR0" RCDATA resources).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/persistent.h"
#include "platform/win/resource.h"

KORVEX_EXCEPTION_CLASS(EKryStringResourceError, Exception)

// The table's magic.
inline constexpr char ResID[4] = {'S', 'T', 'R', '0'};

struct TIndexRec {
    std::int32_t id;
    std::uint32_t ofs; // from the start of the resource
    std::uint32_t len; // in UTF-16 code units
};

// One table of the program module, opened by name. A missing id reads as
// empty unless the report flag is set. Getters only read, so several
// threads may read one reader; ChangeResource must not race with them.
class TStStringResource : public TObject {
public:
    TStStringResource(HINSTANCE instance, const std::string& resourceName);
    ~TStStringResource() override;
    TStStringResource(const TStStringResource&) = delete;
    TStStringResource& operator=(const TStStringResource&) = delete;

    std::string ClassName() const override { return "TStStringResource"; }
    void ChangeResource(HINSTANCE instance, const std::string& resourceName);

    // The text in the program's 8-bit code page; characters beyond it
    // become '?'.
    std::string GetString(int ident) const;
    // Always zero-terminated within bufChars (at least 1) bytes.
    char* GetAsciiZ(int ident, char* buffer, int bufChars) const;
    char16_t* GetWideChar(int ident, char16_t* buffer, int bufChars) const;

    bool GetReportError() const { return ReportError; }
    void SetReportError(bool report) { ReportError = report; }

protected:
    void srCloseResource();
    void srOpenResource(HINSTANCE instance, const std::string& resourceName);
    void srLoadResource(HINSTANCE instance, const std::string& resourceName);
    const std::uint8_t* srLock() const;
    std::optional<TIndexRec> srFindIdent(const std::uint8_t* table, int ident) const;

private:
    std::u16string Text(int ident) const;

    bool ReportError = false;
    const std::vector<std::uint8_t>* Handle = nullptr;
};

// Reader of "STSRMGR_STRINGS", the readers' own messages; made on first use.
TStStringResource& KryResStrings();
