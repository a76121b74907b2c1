// The cost of one grid cell's text through the cell-text routine, offscreen:
// one line drawn straight onto the canvas, and wrapped text through the
// shared work bitmap. Prints the time per cell and how often the work
// bitmap got a new size (it must not grow per cell).
//   bench_celltext [--smoke] [cells]
#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchfair.h"
#include "foundation/vclgraphics.h"

namespace {

using TClock = std::chrono::steady_clock;

struct TResult {
    double MicrosPerCell;
    int Allocations;
    bool Inked;
};

// Cells of a 10 x 25 grid, drawn over and over into one image.
TResult Run(int cells, bool wordWrap)
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Brush.Color = clWhite;
    canvas.Font.SetColor(clBlack);
    const int allocations = WriteTextWorkBitmapAllocations();
    const auto start = TClock::now();
    for (int i = 0; i < cells; ++i) {
        const int col = i % 10;
        const int row = (i / 10) % 25;
        const TRect cell = Bounds(col * 80, row * 20, 80, 20);
        const std::string text = "Cell " + std::to_string(i % 1000) + " text";
        DrawCellTextEx(canvas, col, row, text, cell, taLeftJustify, vaCenter, wordWrap);
    }
    const auto elapsed = std::chrono::duration<double, std::micro>(TClock::now() - start).count();
    canvas.SetPainter(nullptr);
    bool inked = false;
    for (int x = 0; x < 80 && !inked; ++x)
        for (int y = 0; y < 20 && !inked; ++y)
            inked = image.pixelColor(x, y).lightness() < 128;
    return {elapsed / cells, WriteTextWorkBitmapAllocations() - allocations, inked};
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cells = smoke ? 100 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    bool ok = true;
    for (const bool wrap : {false, true}) {
        const TResult r = Run(cells, wrap);
        std::printf("%-10s %d cells: %.2f us per cell, %d work-bitmap allocations\n", wrap ? "word wrap" : "direct",
                    cells, r.MicrosPerCell, r.Allocations);
        ok = ok && r.Inked && r.Allocations <= 1;
    }
    if (!ok)
        std::printf("FAILED: a cell drew no text or the work bitmap grew more than once\n");
    return ok ? 0 : 1;
}
