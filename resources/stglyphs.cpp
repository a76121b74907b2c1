#include "resources/stglyphs.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/win/resource.h"
#include "resources/bitmapbytes.h"

namespace {

constexpr std::array<std::uint32_t, 16> Palette16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr int Size = 14;

// Rows top first, one hexadecimal palette index per pixel: a page with a
// red "ab", and one with blue binary digits; 8 (silver) is the background.
constexpr std::array<std::string_view, Size> TextRows = {
    "88888888888888", "80000000000888", "80FFFFFFFFF088", "80FFFFFFFFFF08", "80F99FF9FFFF08",
    "80FFF9F9FFFF08", "80F999F999FF08", "80F9F9F9F9FF08", "80F999F999FF08", "80FFFFFFFFFF08",
    "80FFFFFFFFFF08", "80FFFFFFFFFF08", "80000000000008", "88888888888888",
};
constexpr std::array<std::string_view, Size> BinaryRows = {
    "88888888888888", "80000000000888", "80FFFFFFFFF088", "80FCCFFFCFFF08", "80CFFCFFCCFF08",
    "80CFFCFFFCFF08", "80FCCFFFCCCF08", "80FFFFFFFFFF08", "80FFCFFFCCFF08", "80FCCFFCFFCF08",
    "80FFCFFCFFCF08", "80FCCCFFCCFF08", "80000000000008", "88888888888888",
};

int Nibble(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// A 4-bit device-independent bitmap as a bitmap resource stores it.
std::vector<std::uint8_t> Dib(const std::array<std::string_view, Size>& rows)
{
    constexpr int rowBytes = ((Size * 4 + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, Size);
    Put32(out, Size);
    Put32(out, 1 | (4u << 16)); // planes, bit count
    Put32(out, 0);
    Put32(out, rowBytes * Size);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    for (const std::uint32_t rgb : Palette16)
        Put32(out, rgb & 0xFFFFFF); // blue, green, red, 0 in memory order
    for (int y = Size - 1; y >= 0; --y) {
        std::array<std::uint8_t, rowBytes> row{};
        for (int x = 0; x < Size; ++x)
            row[static_cast<size_t>(x / 2)] |=
                static_cast<std::uint8_t>(Nibble(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) << (x % 2 ? 0 : 4));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

void RegisterStGlyphs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterResource(HInstance(), RT_BITMAP, "STBMPTEXT", Dib(TextRows));
        RegisterResource(HInstance(), RT_BITMAP, "STBMPBINARY", Dib(BinaryRows));
    });
}
