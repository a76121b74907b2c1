#include "resources/versioninfo.h"

#include <mutex>
#include <vector>

#include "platform/win/resource.h"
#include "platform/win/verinfo.h"

namespace {

// Version 5.07 of the project: 5.7.0.0, the text as the system writes it.
constexpr VS_FIXEDFILEINFO Fixed = [] {
    VS_FIXEDFILEINFO f;
    f.dwFileVersionMS = 0x00050007;
    f.dwFileVersionLS = 0x00000000;
    f.dwProductVersionMS = 0x00050007;
    f.dwProductVersionLS = 0x00000000;
    return f;
}();

constexpr DWORD EnglishUnicodeAnsi = 0x0409 | (0x04E4u << 16); // US English, code page 1252

constexpr TVersionString Strings[] = {
    {"CompanyName", "Vardane"},
    {"FileDescription", "Korvex"},
    {"FileVersion", "5.07.0.0"},
    {"InternalName", "Korvex"},
    {"LegalCopyright", "Vardane"},
    {"OriginalFilename", "korvex"},
    {"ProductName", "Korvex"},
    {"ProductVersion", "5.07.0.0"},
};

constexpr std::size_t RecordSize = VersionRecordSize(Strings);

// In its own section of the file, so that a reader of the file finds it.
[[gnu::used, gnu::section(".korvex_version")]] constexpr std::array<std::uint8_t, RecordSize> Record =
    BuildVersionRecord<RecordSize>(Fixed, EnglishUnicodeAnsi, Strings);

} // namespace

std::span<const std::uint8_t> ProgramVersionRecord() { return Record; }

void RegisterVersionInfo()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterResource(HInstance(), RT_VERSION, "1", std::vector<std::uint8_t>(Record.begin(), Record.end()));
    });
}
