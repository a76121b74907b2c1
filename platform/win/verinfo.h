#pragma once
// Version records: the version resource of a program or library file, in a
// layout of our own, compiled into the file as the ELF section
// ".korvex_version" and read back from any file by name.
//
// Record layout (little-endian, lengths in bytes):
//   "KVERSREC"               8  magic
//   record length            4  the whole record, magic included
//   fixed part              52  13 x 32-bit, in the order of VS_FIXEDFILEINFO
//   translation count n      4
//   translations           4n  language id in the low word, code page high
//   string table count t     4
//   t tables, each:
//     translation            4  as above
//     string count s         4
//     s strings, each:       name length (16-bit), name, value length
//                            (16-bit), value, one NUL; 8-bit text
//   "VEND"                   4
// A file that is not a 64-bit little-endian ELF file or has no such section
// has no version record (ERROR_RESOURCE_TYPE_NOT_FOUND).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/win/win32.h"

constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

inline constexpr char VersionSectionName[] = ".korvex_version";
inline constexpr std::string_view VersionRecordMagic = "KVERSREC";
inline constexpr std::string_view VersionRecordEnd = "VEND";

struct VS_FIXEDFILEINFO {
    DWORD dwSignature = 0xFEEF04BD;
    DWORD dwStrucVersion = 0x00010000;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0x3F;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0x00040004; // VOS_NT_WINDOWS32
    DWORD dwFileType = 1;        // VFT_APP
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

struct TVersionString {
    std::string_view Name;
    std::string_view Value;
};

// ------------------------------------------------------- building a record

constexpr std::size_t VersionRecordSize(std::span<const TVersionString> strings)
{
    std::size_t size = 8 + 4 + 52 + 4 + 4 + 4 + 4 + 4;
    for (const auto& s : strings)
        size += 2 + s.Name.size() + 2 + s.Value.size() + 1;
    return size + 4;
}

namespace verinfo_detail {
template <std::size_t N>
struct TWriter {
    std::array<std::uint8_t, N> Out{};
    std::size_t At = 0;
    constexpr void Byte(std::uint8_t b) { Out[At++] = b; }
    constexpr void U16(std::uint32_t v)
    {
        Byte(static_cast<std::uint8_t>(v));
        Byte(static_cast<std::uint8_t>(v >> 8));
    }
    constexpr void U32(std::uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    constexpr void Text(std::string_view s)
    {
        for (const char c : s)
            Byte(static_cast<std::uint8_t>(c));
    }
};
} // namespace verinfo_detail

// One translation and its string table. N is VersionRecordSize(strings);
// usable at compile time, so that the record can sit in the file's section.
template <std::size_t N>
constexpr std::array<std::uint8_t, N> BuildVersionRecord(const VS_FIXEDFILEINFO& fixed, DWORD translation,
                                                         std::span<const TVersionString> strings)
{
    verinfo_detail::TWriter<N> w;
    w.Text(VersionRecordMagic);
    w.U32(static_cast<std::uint32_t>(N));
    for (const DWORD v : {fixed.dwSignature, fixed.dwStrucVersion, fixed.dwFileVersionMS, fixed.dwFileVersionLS,
                          fixed.dwProductVersionMS, fixed.dwProductVersionLS, fixed.dwFileFlagsMask, fixed.dwFileFlags,
                          fixed.dwFileOS, fixed.dwFileType, fixed.dwFileSubtype, fixed.dwFileDateMS,
                          fixed.dwFileDateLS})
        w.U32(v);
    w.U32(1);
    w.U32(translation);
    w.U32(1);
    w.U32(translation);
    w.U32(static_cast<std::uint32_t>(strings.size()));
    for (const auto& s : strings) {
        w.U16(static_cast<std::uint32_t>(s.Name.size()));
        w.Text(s.Name);
        w.U16(static_cast<std::uint32_t>(s.Value.size()));
        w.Text(s.Value);
        w.Byte(0);
    }
    w.Text(VersionRecordEnd);
    return w.Out;
}

// ------------------------------------------------------ reading a record

// The running program's file (the module file name); empty when unknown.
std::string ProgramFileName();

// The record's size, or 0 with GetLastError: ERROR_RESOURCE_TYPE_NOT_FOUND
// (no record), ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED or
// ERROR_INVALID_DATA (a damaged record). handle is set to 0.
DWORD GetFileVersionInfoSize(const char* fileName, DWORD* handle);
BOOL GetFileVersionInfo(const char* fileName, DWORD handle, DWORD len, void* data);
// subBlock: "\" (the fixed part, 52 bytes), "\VarFileInfo\Translation"
// (4 bytes per translation) or "\StringFileInfo\llllcccc\Name" (the leading
// '\' may be left out; hexadecimal in any case), a NUL-terminated text of
// *len characters. buffer points into block.
BOOL VerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* len);
// The language's name ("English (United States)"); "Language Neutral" for 0.
std::string VerLanguageName(DWORD langId);
