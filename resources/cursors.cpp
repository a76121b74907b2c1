#include "resources/cursors.h"

#include <mutex>

#include "platform/win/resource.h"
#include "resources/bitmapbytes.h"

namespace {

// Both hands fill the lower half: rows 16 to 31.
const std::vector<std::string> PointingHand = {
    "......XX",
    ".....XooX",
    ".....XooX",
    ".....XooX",
    ".....XooXXX.XX",
    ".....XooXooXooXX",
    ".XX..XooXooXooXoX",
    "XooX.XoooooooooooX",
    "XoooXXoooooooooooX",
    ".XoooXoooooooooooX",
    "..XooooooooooooooX",
    "...XoooooooooooooX",
    "....XooooooooooX",
    ".....XoooooooooX",
    "......XoooooooX",
    "......XXXXXXXXX",
};

const std::vector<std::string> DraggingHand = {
    "..........XX.XX.XX",
    ".........XooXooXooXX",
    ".........XooXooXooXoX",
    "......XX.XooooooooXoX",
    ".....XooXXoooooooooooX",
    ".....XoooXoooooooooooX",
    "......XoooooooooooooooX",
    ".......XooooooooooooooX",
    ".......XooooooooooooooX",
    "........XooooooooooooX",
    "........XooooooooooooX",
    ".........XooooooooooX",
    ".........XooooooooooX",
    "..........XooooooooX",
    "..........XooooooooX",
    "..........XXXXXXXXXX",
};

// The controls' hands: "PRO_HANDPOINT" and "PRO_SMALLHANDPOINT" (hot spots at
// the finger tip), "PRO_GRABHAND" (an open hand), "PRO_GRABHANDARROW" (an
// arrow beside it, the hot spot at the arrow's tip) and "PRO_DRAGHAND".
const std::vector<std::string> SmallPointingHand = {
    "...XX",
    "..XoX",
    "..XoX",
    "..XoXXXX",
    "XXXoXoXoXX",
    "XoXoooooXoX",
    "XoooooooooX",
    ".XooooooooX",
    "..XoooooooX",
    "...XooooooX",
    "....XooooX",
    "....XXXXXX",
};

// An open hand, fingers spread.
const std::vector<std::string> OpenHand = {
    "......XX.XX",
    "....XXooXooXX",
    "...XooXooXooXX",
    "...XooXooXooXoX",
    "...XooXooXooXoX",
    "...XooooooooXoX",
    ".XXXoooooooooooX",
    "XooXoooooooooooX",
    "XoooXooooooooooX",
    ".XooooooooooooX",
    "..XoooooooooooX",
    "...XooooooooooX",
    "....XooooooooX",
    ".....XoooooooX",
    ".....XXXXXXXXX",
};

const std::vector<std::string> Arrow = {
    "X",
    "XX",
    "XoX",
    "XooX",
    "XoooX",
    "XooooX",
    "XoooooX",
    "XooooXXX",
    "XoXoX",
    "XX.XoX",
    "X...XoX",
    ".....XX",
};

char PixelOf(const std::vector<std::string>& rows, int x, int y)
{
    if (y >= static_cast<int>(rows.size()) || x >= static_cast<int>(rows[static_cast<size_t>(y)].size()))
        return '.';
    return rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

// One plane, rows bottom-up; bit(c) says whether a pixel's bit is set.
template <class F>
void PutPlane(std::vector<std::uint8_t>& out, const std::vector<std::string>& rows, int width, int height, F bit)
{
    const int stride = ((width + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<size_t>(stride), 0);
        for (int x = 0; x < width; ++x) {
            if (bit(PixelOf(rows, x, y)))
                row[static_cast<size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

std::vector<std::string> LowerHalf(const std::vector<std::string>& picture)
{
    std::vector<std::string> rows(16);
    rows.insert(rows.end(), picture.begin(), picture.end());
    return rows;
}

// The arrow at the top left, the open hand below and to its right.
std::vector<std::string> ArrowAndOpenHand()
{
    std::vector<std::string> rows = Arrow;
    rows.resize(16);
    for (const std::string& row : OpenHand)
        rows.push_back(std::string(12, '.') + row);
    return rows;
}

} // namespace

std::vector<std::uint8_t> CursorResourceBytes(const std::vector<std::string>& rows, int width, int height,
                                              int hotX, int hotY)
{
    std::vector<std::uint8_t> out;
    Put16(out, static_cast<std::uint16_t>(hotX));
    Put16(out, static_cast<std::uint16_t>(hotY));
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height * 2)); // both planes
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(((width + 31) / 32) * 4 * height * 2));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 2);
    Put32(out, 0);
    Put32(out, 0x000000); // palette: black, white
    Put32(out, 0xFFFFFF);
    PutPlane(out, rows, width, height, [](char c) { return c == 'o' || c == '~'; }); // XOR
    PutPlane(out, rows, width, height, [](char c) { return c == '.' || c == '~'; }); // AND
    return out;
}

void RegisterCursorResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterResource(HInstance(), RT_CURSOR, "RX_HANDCUR", CursorResourceBytes(LowerHalf(PointingHand), 32, 32, 6, 16));
        RegisterResource(HInstance(), RT_CURSOR, "RX_DRAGCUR", CursorResourceBytes(LowerHalf(DraggingHand), 32, 32, 15, 16));
        RegisterResource(HInstance(), RT_CURSOR, "PRO_HANDPOINT", CursorResourceBytes(LowerHalf(PointingHand), 32, 32, 6, 16));
        RegisterResource(HInstance(), RT_CURSOR, "PRO_SMALLHANDPOINT", CursorResourceBytes(LowerHalf(SmallPointingHand), 32, 32, 3, 16));
        RegisterResource(HInstance(), RT_CURSOR, "PRO_GRABHAND", CursorResourceBytes(LowerHalf(OpenHand), 32, 32, 8, 24));
        RegisterResource(HInstance(), RT_CURSOR, "PRO_GRABHANDARROW", CursorResourceBytes(ArrowAndOpenHand(), 32, 32, 0, 0));
        RegisterResource(HInstance(), RT_CURSOR, "PRO_DRAGHAND", CursorResourceBytes(LowerHalf(DraggingHand), 32, 32, 15, 22));
    });
}
