#pragma once
// The editor control's routines that need the window system: fonts, the
// system colours it copies, the glyphs for showing special characters,
// scroll bars, the mouse wheel and transparent bitmaps. Over Qt. Linking
// this file installs the engine's window-system routines (fonts, glyphs,
// colours from the application palette, the message box).
#include <cstdint>
#include <memory>
#include <string>

#include "editor/engine/windowsystem.h"

class QPaintDevice;
class QPainter;
class QScrollBar;
class QAbstractScrollArea;

// MakeFont's height comes from the print device while the editor renders onto
// one (TSM_SetPrintDevice), else from the printer device when forPrinter and
// one is set (TSM_SetPrinterDevice), else from the screen.
void TSM_SetPrintDevice(QPaintDevice* device);
void TSM_SetPrinterDevice(QPaintDevice* device);
// Pixel height of a font of size points on the device MakeFont would use.
int TSM_FontPixelHeight(int size, bool forPrinter);

// Flat scroll bars come from a common-controls library this platform does
// not have: the standard bars are always used.
void TSM_InitFlatSB();
bool TSM_FlatSBAvailable();

// The parts of SCROLLINFO the editor sets.
enum : unsigned { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_TRACKPOS = 0x10 };
struct TScrollInfo {
    unsigned Mask = 0;
    int Min = 0;
    int Max = 0;
    unsigned Page = 0;
    int Pos = 0;
    int TrackPos = 0;
};
void TSM_SetScrollInfo(QScrollBar* bar, const TScrollInfo& info, bool redraw, bool flat);
int TSM_GetScrollPos(const QScrollBar* bar, bool flat);
bool TSM_IsScrollBarVisible(const QAbstractScrollArea* area, bool vertical, bool flat);

// Lines one wheel notch scrolls (the platform's setting).
int TSM_WheelScrollLines();

// Draws the whole bitmap at (x, y), leaving out the pixels of the colour.
void TSM_DrawTransparentBitmap(QPainter& painter, int x, int y, const QImage& bitmap, std::int32_t transparentColor);
