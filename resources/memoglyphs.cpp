#include "resources/memoglyphs.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win/resource.h"
#include "resources/bitmapbytes.h"

namespace {

// Colours as 0xRRGGBB.
constexpr std::uint32_t Silver = 0xC0C0C0;
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Navy = 0x000080;
constexpr std::uint32_t Blue = 0x2040C0;
constexpr std::uint32_t Red = 0xD02020;
constexpr std::uint32_t DarkRed = 0x800000;
constexpr std::uint32_t Gray = 0x808080;
constexpr std::uint32_t Yellow = 0xFFE000;
constexpr std::uint32_t Green = 0x208020;
constexpr std::uint32_t Cream = 0xFFF8D0;

constexpr int GlyphWidth = 15;
constexpr int GlyphHeight = 16;

// Colours as 0xRRGGBB on silver.
struct TPicture : TPixelGrid<std::uint32_t> {
    TPicture(int w, int h) : TPixelGrid(w, h, Silver) {}
};

// A 24-bit device-independent bitmap as a bitmap resource stores it: the
// info header and the rows bottom-up, each padded to 4 bytes.
std::vector<std::uint8_t> Dib24(const TPicture& p)
{
    const int rowBytes = ((p.Width * 24 + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(p.Width));
    Put32(out, static_cast<std::uint32_t>(p.Height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(rowBytes * p.Height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = p.Height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<size_t>(rowBytes), 0);
        for (int x = 0; x < p.Width; ++x) {
            const std::uint32_t c = p.At(x, y);
            row[static_cast<size_t>(x * 3)] = static_cast<std::uint8_t>(c);           // blue
            row[static_cast<size_t>(x * 3 + 1)] = static_cast<std::uint8_t>(c >> 8);  // green
            row[static_cast<size_t>(x * 3 + 2)] = static_cast<std::uint8_t>(c >> 16); // red
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Digits 3 x 5, one row of three bits per line, top first.
constexpr std::array<std::array<std::uint8_t, 5>, 10> Digits = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};

void Digit(TPicture& p, int left, int top, int digit, std::uint32_t color)
{
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (Digits[static_cast<size_t>(digit)][static_cast<size_t>(row)] & (4 >> col))
                p.Set(left + col, top + row, color);
}

// A numbered bookmark: a page tab with the number on it.
void Bookmark(TPicture& p, int left, int number)
{
    for (int y = 2; y < 14; ++y)
        for (int x = 3; x < 12; ++x)
            p.Set(left + x, y, (x == 3 || x == 11 || y == 2 || y == 13) ? Navy : Cream);
    for (int x = 4; x < 11; ++x)
        p.Set(left + x, 3, Blue);
    Digit(p, left + 6, 6, number, Black);
}

void Disc(TPicture& p, int left, std::uint32_t fill, std::uint32_t rim)
{
    for (int y = 0; y < GlyphHeight; ++y)
        for (int x = 0; x < GlyphWidth; ++x) {
            const int dx = 2 * x - 14;
            const int dy = 2 * y - 15;
            const int d = dx * dx + dy * dy;
            if (d <= 100)
                p.Set(left + x, y, fill);
            else if (d <= 144)
                p.Set(left + x, y, rim);
        }
}

// A bent arrow down and to the left: the line goes on in the row below.
void WrapArrow(TPicture& p, int left)
{
    for (int y = 3; y < 10; ++y) {
        p.Set(left + 11, y, Navy);
        p.Set(left + 12, y, Navy);
    }
    for (int x = 4; x < 13; ++x) {
        p.Set(left + x, 9, Navy);
        p.Set(left + x, 10, Navy);
    }
    for (int i = 0; i < 4; ++i)
        for (int y = 9 - i; y <= 10 + i; ++y)
            p.Set(left + 4 - i, y, Navy);
}

// The execution point: an arrow pointing right.
void ExecutionArrow(TPicture& p, int left)
{
    for (int y = 6; y < 10; ++y)
        for (int x = 2; x < 8; ++x)
            p.Set(left + x, y, Yellow);
    for (int i = 0; i < 6; ++i)
        for (int y = 2 + i; y <= 13 - i; ++y)
            p.Set(left + 8 + i, y, Yellow);
    for (int y = 6; y < 10; ++y)
        p.Set(left + 1, y, Black);
    for (int i = 0; i < 6; ++i) {
        p.Set(left + 8 + i, 1 + i, Black);
        p.Set(left + 8 + i, 14 - i, Black);
    }
}

void Diamond(TPicture& p, int left, std::uint32_t color)
{
    for (int y = 0; y < GlyphHeight; ++y)
        for (int x = 0; x < GlyphWidth; ++x)
            if (std::abs(x - 7) + std::abs(2 * y - 15) / 2 <= 5)
                p.Set(left + x, y, color);
}

TPicture GutterSheet()
{
    TPicture p(254, GlyphHeight);
    for (int i = 0; i < 10; ++i)
        Bookmark(p, i * GlyphWidth, i);
    Disc(p, 10 * GlyphWidth, Red, DarkRed);
    Disc(p, 11 * GlyphWidth, Green, Gray);
    WrapArrow(p, 12 * GlyphWidth);
    ExecutionArrow(p, 13 * GlyphWidth);
    Disc(p, 14 * GlyphWidth, Blue, Navy);
    Diamond(p, 15 * GlyphWidth, White);
    return p;
}

TPicture WrappedGlyph()
{
    TPicture p(GlyphWidth, GlyphHeight);
    WrapArrow(p, 0);
    return p;
}

} // namespace

void RegisterSyntaxMemoGlyphs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterResource(HInstance(), RT_BITMAP, "SEM_GUTTER", Dib24(GutterSheet()));
        RegisterResource(HInstance(), RT_BITMAP, "SEM_WRAPPED", Dib24(WrappedGlyph()));
    });
}
