#include "resources/controlbitmaps.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/resource.h"
#include "resources/bitmapbytes.h"

namespace {

// The 16 colours of the sheet, by palette index.
enum : std::uint8_t { Black = 0, Gray = 7, Silver = 8, Fuchsia = 13, White = 15 };

constexpr std::array<std::uint32_t, 16> Palette16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A picture of palette indices.
using TPixels = TPixelGrid<std::uint8_t>;

// A device-independent bitmap as a bitmap resource stores it: the info
// header, the colour table and the rows bottom-up, each padded to 4 bytes.
std::vector<std::uint8_t> Dib(const TPixels& p, int bitCount, const std::vector<std::uint32_t>& palette)
{
    const int rowBytes = ((p.Width * bitCount + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(p.Width));
    Put32(out, static_cast<std::uint32_t>(p.Height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bitCount));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(rowBytes * p.Height));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(palette.size()));
    Put32(out, 0);
    for (const std::uint32_t rgb : palette) {
        out.push_back(static_cast<std::uint8_t>(rgb));       // blue
        out.push_back(static_cast<std::uint8_t>(rgb >> 8));  // green
        out.push_back(static_cast<std::uint8_t>(rgb >> 16)); // red
        out.push_back(0);
    }
    for (int y = p.Height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<size_t>(rowBytes), 0);
        for (int x = 0; x < p.Width; ++x) {
            const int bit = x * bitCount;
            const int shift = 8 - bitCount - (bit % 8);
            row[static_cast<size_t>(bit / 8)] |= static_cast<std::uint8_t>(p.At(x, y) << shift);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The spin arrows: 1 is white, 0 black.
TPixels SpinArrow(bool up)
{
    TPixels p(6, 6, 1);
    const std::array<int, 3> head = {2, 4, 6};
    for (int i = 0; i < 3; ++i) {
        const int row = up ? i : 5 - i;
        const int start = (6 - head[static_cast<size_t>(i)]) / 2;
        for (int x = start; x < start + head[static_cast<size_t>(i)]; ++x)
            p.Set(x, row, 0);
    }
    for (int i = 3; i < 6; ++i) {
        p.Set(2, up ? i : 5 - i, 0);
        p.Set(3, up ? i : 5 - i, 0);
    }
    return p;
}

constexpr int CellWidth = 16;
constexpr int CellHeight = 13;

// The tick of a check box or check mark, 7 columns in a 9 x 9 square.
void Tick(TPixels& p, int left, int top, std::uint8_t color)
{
    constexpr std::array<int, 7> firstRow = {4, 5, 6, 5, 4, 3, 2};
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 3; ++r)
            p.Set(left + 1 + c, top + firstRow[static_cast<size_t>(c)] + r, color);
}

void CheckBox(TPixels& p, int left, int top, int state, bool enabled)
{
    const int x0 = left + 1;
    for (int i = 0; i < 13; ++i) {
        p.Set(x0 + i, top, Gray);
        p.Set(x0, top + i, Gray);
        p.Set(x0 + i, top + 12, White);
        p.Set(x0 + 12, top + i, White);
    }
    for (int i = 1; i < 12; ++i) {
        p.Set(x0 + i, top + 1, Black);
        p.Set(x0 + 1, top + i, Black);
        p.Set(x0 + i, top + 11, Silver);
        p.Set(x0 + 11, top + i, Silver);
    }
    const std::uint8_t face = enabled && state != 2 ? White : Silver;
    for (int y = 2; y < 11; ++y)
        for (int x = 2; x < 11; ++x)
            p.Set(x0 + x, top + y, face);
    if (state != 0)
        Tick(p, x0 + 2, top + 2, enabled && state == 1 ? Black : Gray);
}

void RadioButton(TPixels& p, int left, int top, int state, bool enabled)
{
    constexpr double centre = 5.5;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            const bool topLeft = x + y < 11;
            std::uint8_t c = Fuchsia;
            if (d <= 3.6)
                c = enabled && state != 2 ? White : Silver;
            else if (d <= 4.6)
                c = topLeft ? Black : Silver;
            else if (d <= 5.8)
                c = topLeft ? Gray : White;
            if (state != 0 && d <= 1.9)
                c = enabled && state == 1 ? Black : Gray;
            if (c != Fuchsia)
                p.Set(left + 2 + x, top + y, c);
        }
}

void CheckMark(TPixels& p, int left, int top, int state, bool enabled)
{
    if (state != 0)
        Tick(p, left + 3, top + 2, enabled && state == 1 ? Black : Gray);
}

// Rows: check boxes, radio buttons, check marks; in each row the enabled
// unchecked, checked and grayed images, then the disabled ones. Fuchsia,
// the colour of the bottom-left pixel, is transparent.
TPixels CheckImages()
{
    TPixels p(6 * CellWidth, 3 * CellHeight, Fuchsia);
    for (int column = 0; column < 6; ++column) {
        const int state = column % 3;
        const bool enabled = column < 3;
        const int left = column * CellWidth;
        CheckBox(p, left, 0, state, enabled);
        RadioButton(p, left, CellHeight, state, enabled);
        CheckMark(p, left, 2 * CellHeight, state, enabled);
    }
    return p;
}

// The file edits' button glyph: an open folder, 14 x 12; silver, the colour
// of the bottom-left pixel, is transparent.
TPixels FolderGlyph()
{
    TPixels p(14, 12, Silver);
    constexpr std::uint8_t Yellow = 11;
    constexpr std::uint8_t Olive = 3;
    for (int x = 1; x <= 5; ++x)
        p.Set(x, 1, Black); // the tab
    for (int y = 2; y <= 10; ++y) {
        p.Set(0, y, Black);
        p.Set(12, y, Black);
    }
    for (int x = 0; x <= 12; ++x) {
        p.Set(x, 3, Black);
        p.Set(x, 10, Black);
    }
    p.Set(6, 2, Black);
    for (int y = 4; y <= 9; ++y)
        for (int x = 1; x <= 11; ++x)
            p.Set(x, y, Yellow);
    for (int x = 1; x <= 11; ++x)
        p.Set(x, 9, Olive);
    return p;
}

// The system's combo-box arrow: a black triangle 7 wide and 4 high on
// white, one bit per pixel (1 is white).
TPixels ComboArrow()
{
    TPixels p(7, 4, 1);
    for (int row = 0; row < 4; ++row)
        for (int x = row; x < 7 - row; ++x)
            p.Set(x, row, 0);
    return p;
}

// The colour button's drop-down arrow, 7 x 5 on the button face: black, or
// for a disabled button grey with a white shadow one pixel right and down.
TPixels ColorButtonArrow(bool disabled)
{
    TPixels p(7, 5, Silver);
    for (int row = 0; row < 4; ++row)
        for (int x = row; x < 7 - row; ++x) {
            if (disabled)
                p.Set(x + 1, row + 1, White);
        }
    for (int row = 0; row < 4; ++row)
        for (int x = row; x < 7 - row; ++x)
            p.Set(x, row, disabled ? Gray : Black);
    return p;
}

// A navigation arrow of the date controls, 12 x 7 on the button face: one
// or two black triangles 4 wide, pointing left or right.
TPixels NavArrow(bool right, int count)
{
    TPixels p(12, 7, Silver);
    const int width = 4 * count;
    const int x0 = (12 - width) / 2;
    for (int n = 0; n < count; ++n)
        for (int col = 0; col < 4; ++col) {
            const int reach = right ? 3 - col : col; // rows either side of the middle
            for (int y = 3 - reach; y <= 3 + reach; ++y)
                p.Set(x0 + 4 * n + col, y, Black);
        }
    return p;
}

// The date edit's button: a calendar sheet 14 x 12 with a red top band, and
// beside it the same sheet greyed out for a disabled button.
TPixels CalendarGlyphs()
{
    constexpr std::uint8_t Maroon = 1;
    TPixels p(28, 12, Silver);
    for (int glyph = 0; glyph < 2; ++glyph) {
        const int left = 14 * glyph;
        const std::uint8_t ink = glyph == 0 ? Black : Gray;
        for (int y = 1; y <= 10; ++y)
            for (int x = 1; x <= 12; ++x) {
                const bool border = x == 1 || x == 12 || y == 1 || y == 10;
                const std::uint8_t band = glyph == 0 ? Maroon : std::uint8_t{Gray};
                p.Set(left + x, y, border ? ink : y <= 3 ? band : std::uint8_t{White});
            }
        for (int y = 5; y <= 8; y += 3)
            for (int x = 3; x <= 10; x += 2)
                p.Set(left + x, y, ink); // the days
    }
    return p;
}

} // namespace

void RegisterControlBitmaps()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::vector<std::uint32_t> mono = {0x000000, 0xFFFFFF};
        RegisterResource(HInstance(), RT_BITMAP, "RXSPINUP", Dib(SpinArrow(true), 1, mono));
        RegisterResource(HInstance(), RT_BITMAP, "RXSPINDOWN", Dib(SpinArrow(false), 1, mono));
        RegisterResource(HInstance(), RT_BITMAP, "CHECK_IMAGES",
                         Dib(CheckImages(), 4, std::vector<std::uint32_t>(Palette16.begin(), Palette16.end())));
        RegisterResource(HInstance(), RT_BITMAP, "FEDITBMP",
                         Dib(FolderGlyph(), 4, std::vector<std::uint32_t>(Palette16.begin(), Palette16.end())));
        const std::vector<std::uint32_t> colours(Palette16.begin(), Palette16.end());
        RegisterResource(HInstance(), RT_BITMAP, "TSM_KAV_ARROW_BMP", Dib(ColorButtonArrow(false), 4, colours));
        RegisterResource(HInstance(), RT_BITMAP, "TSM_KAV_ARROW_DISABLED_BMP", Dib(ColorButtonArrow(true), 4, colours));
        // A predefined bitmap of the system, found under its number.
        RegisterResource(SystemModule(), RT_BITMAP, OBM_COMBO_NAME, Dib(ComboArrow(), 1, mono));
        RegisterResource(HInstance(), RT_BITMAP, "PREV2", Dib(NavArrow(false, 2), 4, colours));
        RegisterResource(HInstance(), RT_BITMAP, "PREV1", Dib(NavArrow(false, 1), 4, colours));
        RegisterResource(HInstance(), RT_BITMAP, "NEXT1", Dib(NavArrow(true, 1), 4, colours));
        RegisterResource(HInstance(), RT_BITMAP, "NEXT2", Dib(NavArrow(true, 2), 4, colours));
        RegisterResource(HInstance(), RT_BITMAP, "DEDITBMP", Dib(CalendarGlyphs(), 4, colours));
    });
}
