#pragma once
// Text into a cell rectangle with the canvas's font and brush, and a text
// shortened with "..." to a width.
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/control.h"

// Inset 2 pixels from the left; vertically 2 from the top, centred (at least
// 1), or at the bottom (at least 2). Without word wrap and line breaks the
// line is drawn clipped to the rectangle with its background filled.
void DrawCellTextEx(TCanvas& canvas, int col, int row, const std::string& text, const TRect& rect,
                    TAlignment align, TVertAlignment vertAlign, bool wordWrap, bool rightToLeft = false);
std::string MinimizeText(const std::string& text, const TCanvas& canvas, int maxWidth);
