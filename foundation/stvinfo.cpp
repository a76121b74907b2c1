#include "foundation/stvinfo.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/ststrl.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/win/verinfo.h"

namespace {

[[noreturn]] void RaiseVersionError(int code)
{
    RaiseStError<EStVersionInfoError>(code);
}

bool FileExists(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::error_code ec;
    return std::filesystem::exists(name, ec);
}

std::string QueryText(const void* block, const std::string& path, bool& found)
{
    void* buffer = nullptr;
    UINT len = 0;
    found = VerQueryValue(block, path.c_str(), &buffer, &len) && len > 0;
    return found ? std::string(static_cast<const char*>(buffer), len) : std::string();
}

} // namespace

double VersionTextToFloat(const std::string& text)
{
    long double r = 0;
    if (Str2ExtL(text, r))
        return static_cast<double>(r);
    const size_t first = text.find('.');
    const size_t second = first == std::string::npos ? first : text.find('.', first + 1);
    // Taken whole: cut at 6 characters, a longer number would read as another.
    std::string part = second == std::string::npos ? "0" : text.substr(0, second);
    if (first != std::string::npos && second != std::string::npos)
        part[first] = DecimalSeparator;
    return Str2ExtL(part, r) ? static_cast<double>(r) : 0.0;
}

TStCustomVersionInfo::TStCustomVersionInfo(TComponent* owner) : TStComponent(owner) {}

void TStCustomVersionInfo::Loaded()
{
    if (FileName.empty())
        SetFileName({});
}

void TStCustomVersionInfo::SetFileName(const std::string& value)
{
    if (!IsDesigning() && !value.empty() && !FileExists(value))
        RaiseVersionError(73);
    if (value != FileName)
        VersionLoaded = false;
    FileName = value;
    if (FileName.empty() && !IsDesigning())
        FileName = ProgramFileName();
}

TStCustomVersionInfo& TStCustomVersionInfo::Load()
{
    if (!VersionLoaded) {
        std::string unused;
        LoadVersionInfo({}, unused);
    }
    return *this;
}

std::string TStCustomVersionInfo::GetKeyValue(const std::string& key)
{
    std::string value;
    LoadVersionInfo(key, value);
    return value;
}

void TStCustomVersionInfo::LoadVersionInfo(const std::string& key, std::string& value)
{
    const std::string file = FileName.empty() ? ProgramFileName() : FileName;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
    if (size == 0) {
        const DWORD error = GetLastError();
        if (error == static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND))
            RaiseVersionError(100);
        if (error == 0)
            RaiseVersionError(101);
    }
    std::vector<std::uint8_t> data(size);
    if (size == 0 || !GetFileVersionInfo(file.c_str(), handle, size, data.data()))
        RaiseVersionError(101);

    void* buffer = nullptr;
    UINT len = 0;
    if (!VerQueryValue(data.data(), "\\VarFileInfo\\Translation", &buffer, &len) || len < 4)
        RaiseVersionError(101);
    std::uint32_t translation = 0;
    std::memcpy(&translation, buffer, 4);
    TranslationValue = static_cast<std::int32_t>(translation);
    LanguageCount = static_cast<std::int32_t>(len / 4);
    LanguageName = VerLanguageName(translation & 0xFFFF);
    if (key.empty())
        VersionLoaded = true;

    const std::string prefix = Format("StringFileInfo\\%.4x%.4x\\", {translation & 0xFFFF, translation >> 16});
    bool found = false;
    if (!key.empty()) {
        value = QueryText(data.data(), prefix + key, found);
        if (!found)
            RaiseVersionError(134);
        return;
    }

    if (!VerQueryValue(data.data(), "\\", &buffer, &len) || len < sizeof(VS_FIXEDFILEINFO))
        RaiseVersionError(101);
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, buffer, sizeof fixed);
    FileFlags = static_cast<std::int32_t>(fixed.dwFileFlags);
    FileFlagsMask = static_cast<std::int32_t>(fixed.dwFileFlagsMask);
    FileMajorVersion = static_cast<std::int32_t>(fixed.dwFileVersionMS);
    FileMinorVersion = static_cast<std::int32_t>(fixed.dwFileVersionLS);
    FileOS = static_cast<std::int32_t>(fixed.dwFileOS);
    FileType = static_cast<std::int32_t>(fixed.dwFileType);
    FileSubtype = static_cast<std::int32_t>(fixed.dwFileSubtype);
    ProductMajorVersion = static_cast<std::int32_t>(fixed.dwProductVersionMS);
    ProductMinorVersion = static_cast<std::int32_t>(fixed.dwProductVersionLS);
    FileDate = static_cast<std::int32_t>(((fixed.dwFileDateLS & 0xFFFF) << 16) | (fixed.dwFileDateMS & 0xFFFF));

    const auto text = [&](const char* name) { return QueryText(data.data(), prefix + name, found); };
    Comments = text("Comments");
    CompanyName = text("CompanyName");
    FileDescription = text("FileDescription");
    FileVersion = text("FileVersion");
    FileVersionFloat = found ? VersionTextToFloat(FileVersion) : 0.0;
    InternalName = text("InternalName");
    LegalCopyright = text("LegalCopyright");
    LegalTrademark = text("LegalTrademarks");
    OriginalFilename = text("OriginalFilename");
    ProductName = text("ProductName");
    ProductVersion = text("ProductVersion");
    ProductVersionFloat = found ? VersionTextToFloat(ProductVersion) : 0.0;
}
