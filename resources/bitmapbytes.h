#pragma once
// What the compiled-in bitmaps and cursors share: a picture drawn point by
// point, and the little-endian fields of the resource formats.
#include <cstddef>
#include <cstdint>
#include <vector>

// A picture of cells (palette indices or colours), top row first; points
// outside it are dropped.
template <class TCell>
struct TPixelGrid {
    int Width;
    int Height;
    std::vector<TCell> Cells;

    TPixelGrid(int w, int h, TCell fill) : Width(w), Height(h), Cells(static_cast<std::size_t>(w * h), fill) {}
    void Set(int x, int y, TCell c)
    {
        if (x >= 0 && y >= 0 && x < Width && y < Height)
            Cells[static_cast<std::size_t>(y * Width + x)] = c;
    }
    TCell At(int x, int y) const { return Cells[static_cast<std::size_t>(y * Width + x)]; }
};

inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
