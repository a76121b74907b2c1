#include "resources/projectpictures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win/resource.h"

namespace {

// 0xRRGGBB
using TRgb = std::uint32_t;

constexpr TRgb White = 0xFFFFFF;
constexpr TRgb Black = 0x000000;
constexpr TRgb Navy = 0x1F3A6E;
constexpr TRgb Blue = 0x2F6FC0;
constexpr TRgb Sky = 0xDCE8F7;
constexpr TRgb Face = 0xD4D0C8;
constexpr TRgb Shadow = 0x808080;
constexpr TRgb Amber = 0xF0A830;
constexpr TRgb Green = 0x3C9A52;
constexpr TRgb Red = 0xC03030;

class TPicture {
public:
    TPicture(int w, int h, TRgb fill) : W(w), H(h), Px(static_cast<size_t>(w * h), fill) {}

    void Set(int x, int y, TRgb c)
    {
        if (x >= 0 && y >= 0 && x < W && y < H)
            Px[static_cast<size_t>(y * W + x)] = c;
    }
    void Fill(int x, int y, int w, int h, TRgb c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Set(i, j, c);
    }
    void Frame(int x, int y, int w, int h, TRgb c)
    {
        Line(x, y, x + w - 1, y, c);
        Line(x, y + h - 1, x + w - 1, y + h - 1, c);
        Line(x, y, x, y + h - 1, c);
        Line(x + w - 1, y, x + w - 1, y + h - 1, c);
    }
    void Line(int x0, int y0, int x1, int y1, TRgb c)
    {
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            Set(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                return;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // A filled diamond around (cx, cy).
    void Diamond(int cx, int cy, int rx, int ry, TRgb c)
    {
        for (int j = -ry; j <= ry; ++j) {
            const int half = rx * (ry - std::abs(j)) / ry;
            Line(cx - half, cy + j, cx + half, cy + j, c);
        }
    }
    // Top to bottom from one colour to another.
    void Gradient(TRgb top, TRgb bottom)
    {
        for (int y = 0; y < H; ++y)
            Fill(0, y, W, 1, Mix(top, bottom, y, H - 1));
    }
    // A box with a frame and a darker bar of "text" inside.
    void Box(int x, int y, int w, int h, TRgb fill, TRgb edge)
    {
        Fill(x, y, w, h, fill);
        Frame(x, y, w, h, edge);
        Fill(x + w / 4, y + h / 2 - 1, w / 2, 2, edge);
    }

    // The bitmap resource: info header and the rows bottom-up, 24 bits a
    // pixel, each row padded to 4 bytes.
    std::vector<std::uint8_t> Dib() const
    {
        const int rowBytes = (W * 3 + 3) / 4 * 4;
        std::vector<std::uint8_t> out;
        const auto put32 = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        put32(40);
        put32(static_cast<std::uint32_t>(W));
        put32(static_cast<std::uint32_t>(H));
        out.push_back(1);
        out.push_back(0);
        out.push_back(24);
        out.push_back(0);
        put32(0);
        put32(static_cast<std::uint32_t>(rowBytes * H));
        for (int i = 0; i < 4; ++i)
            put32(0);
        for (int y = H - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(static_cast<size_t>(rowBytes), 0);
            for (int x = 0; x < W; ++x) {
                const TRgb c = Px[static_cast<size_t>(y * W + x)];
                row[static_cast<size_t>(3 * x)] = static_cast<std::uint8_t>(c);
                row[static_cast<size_t>(3 * x + 1)] = static_cast<std::uint8_t>(c >> 8);
                row[static_cast<size_t>(3 * x + 2)] = static_cast<std::uint8_t>(c >> 16);
            }
            out.insert(out.end(), row.begin(), row.end());
        }
        return out;
    }

    static TRgb Mix(TRgb a, TRgb b, int step, int steps)
    {
        if (steps <= 0)
            return a;
        TRgb out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int ca = static_cast<int>((a >> shift) & 0xFF);
            const int cb = static_cast<int>((b >> shift) & 0xFF);
            out |= static_cast<TRgb>(ca + (cb - ca) * step / steps) << shift;
        }
        return out;
    }

private:
    int W;
    int H;
    std::vector<TRgb> Px;
};

// A small flowchart: start, a step, a decision with two ways, an end.
void DrawChart(TPicture& p, int x, int y, int scale)
{
    const int w = 12 * scale, h = 5 * scale;
    const int cx = x + w / 2;
    p.Box(x, y, w, h, Green, Navy);
    p.Line(cx, y + h, cx, y + 2 * h, Navy);
    p.Box(x, y + 2 * h, w, h, White, Navy);
    p.Line(cx, y + 3 * h, cx, y + 4 * h - scale, Navy);
    p.Diamond(cx, y + 4 * h + h / 2, w / 2, h / 2 + scale, Amber);
    p.Line(cx, y + 5 * h + scale, cx, y + 6 * h, Navy);
    p.Line(cx + w / 2, y + 4 * h + h / 2, cx + w, y + 4 * h + h / 2, Navy);
    p.Line(cx + w, y + 4 * h + h / 2, cx + w, y + 2 * h + h / 2, Navy);
    p.Line(cx + w, y + 2 * h + h / 2, x + w, y + 2 * h + h / 2, Navy);
    p.Box(x, y + 6 * h, w, h, Red, Navy);
}

std::vector<std::uint8_t> Splash()
{
    TPicture p(602, 257, White);
    p.Gradient(White, Sky);
    p.Fill(0, 0, 602, 6, Navy);
    p.Fill(0, 251, 602, 6, Navy);
    DrawChart(p, 40, 24, 4);
    // A band of "title" blocks beside the chart.
    p.Fill(216, 60, 300, 24, Navy);
    p.Fill(216, 96, 220, 10, Blue);
    p.Fill(216, 114, 180, 10, Blue);
    p.Frame(0, 0, 602, 257, Black);
    return p.Dib();
}

std::vector<std::uint8_t> About()
{
    TPicture p(64, 80, Sky);
    DrawChart(p, 14, 5, 2);
    p.Frame(0, 0, 64, 80, Navy);
    return p.Dib();
}

std::vector<std::uint8_t> NewAppWindow()
{
    TPicture p(153, 113, Face);
    p.Frame(0, 0, 153, 113, Shadow);
    p.Fill(1, 1, 151, 12, Navy);
    p.Fill(4, 4, 40, 5, White);
    p.Fill(138, 3, 9, 8, Face);
    p.Fill(4, 24, 145, 76, White);
    p.Frame(4, 24, 145, 76, Shadow);
    return p.Dib();
}

std::vector<std::uint8_t> MenuBar()
{
    TPicture p(145, 10, Face);
    for (int x = 4; x < 100; x += 24)
        p.Fill(x, 3, 16, 4, Black);
    return p.Dib();
}

std::vector<std::uint8_t> StatusBar()
{
    TPicture p(145, 10, Face);
    p.Line(0, 0, 144, 0, Shadow);
    p.Frame(2, 2, 90, 7, Shadow);
    p.Frame(94, 2, 49, 7, Shadow);
    return p.Dib();
}

std::vector<std::uint8_t> SaveGlyph()
{
    TPicture p(16, 16, Face);
    p.Fill(1, 1, 14, 14, Navy);
    p.Fill(4, 1, 8, 5, White);
    p.Fill(9, 2, 2, 3, Navy);
    p.Fill(3, 9, 10, 6, Face);
    return p.Dib();
}

std::vector<std::uint8_t> MailGlyph()
{
    TPicture p(16, 16, Face);
    p.Fill(1, 3, 14, 10, White);
    p.Frame(1, 3, 14, 10, Navy);
    p.Line(1, 3, 8, 9, Navy);
    p.Line(14, 3, 8, 9, Navy);
    return p.Dib();
}

std::vector<std::uint8_t> CloseGlyph()
{
    TPicture p(16, 16, Face);
    for (int d = 0; d < 2; ++d) {
        p.Line(3 + d, 3, 12 + d, 12, Red);
        p.Line(12 + d, 3, 3 + d, 12, Red);
    }
    return p.Dib();
}

// The class wizard's picture of a class without one of its own: a class
// box with its name bar and two member lines.
std::vector<std::uint8_t> ClassPicture()
{
    TPicture p(64, 32, White);
    p.Fill(18, 2, 28, 28, Sky);
    p.Frame(18, 2, 28, 28, Navy);
    p.Fill(19, 3, 26, 8, Blue);
    p.Line(18, 11, 45, 11, Navy);
    p.Fill(22, 15, 18, 2, Navy);
    p.Fill(22, 21, 13, 2, Green);
    return p.Dib();
}

} // namespace

void RegisterProjectPictures()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterResource(HInstance(), RT_BITMAP, "SPLASHPICTURE", Splash());
        RegisterResource(HInstance(), RT_BITMAP, "ABOUTPICTURE", About());
        RegisterResource(HInstance(), RT_BITMAP, "NEWAPPWINDOW", NewAppWindow());
        RegisterResource(HInstance(), RT_BITMAP, "NEWAPPMENU", MenuBar());
        RegisterResource(HInstance(), RT_BITMAP, "NEWAPPSTATUS", StatusBar());
        RegisterResource(HInstance(), RT_BITMAP, "JAVADEBUGSAVE", SaveGlyph());
        RegisterResource(HInstance(), RT_BITMAP, "JAVADEBUGMAIL", MailGlyph());
        RegisterResource(HInstance(), RT_BITMAP, "JAVADEBUGCLOSE", CloseGlyph());
        RegisterResource(HInstance(), RT_BITMAP, "#209", ClassPicture());
    });
}
