#pragma once
// The drawing half of the window utilities: bitmaps and icons from the
// resources, bitmaps drawn with one colour transparent (stretched or not),
// disabled and recoloured images, icon and bitmap conversion, one cell of a
// glyph sheet, the parent's picture under a control; fills, cell text,
// rotated fonts, dialog units, point tests and the canvas on the screen.
// The routines take a TCanvas where the class library took a device context.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "foundation/vclutils.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/graphic.h"
#include "platform/ui/imagelist.h"

class QPainter;
class QWidget;

// There are no palettes: palette arguments are taken and left unused.
using HPALETTE = std::uintptr_t;

enum TFillDirection { fdTopToBottom, fdBottomToTop, fdLeftToRight, fdRightToLeft };

// ---- Resources: nil when absent or unreadable, never an exception. Module
// 0 (SystemModule()) holds the predefined bitmaps.
std::unique_ptr<TBitmap> MakeModuleBitmap(HINSTANCE module, const TResID& resID);
std::unique_ptr<TBitmap> MakeBitmap(const TResID& resID);
std::unique_ptr<TBitmap> MakeBitmapID(std::uint16_t id);
// An icon group resource; its first image.
std::unique_ptr<TIcon> MakeModuleIcon(HINSTANCE module, const TResID& resID);
std::unique_ptr<TIcon> MakeIcon(const TResID& resID);
std::unique_ptr<TIcon> MakeIconID(std::uint16_t id);

// ---- Transparent drawing. The pixels of the transparent colour (an RGB
// value; the palette-relative bit is ignored) leave the destination as it
// was; stretching repeats or drops whole pixels, never blends.
void StretchBltTransparent(TCanvas& dest, int dstX, int dstY, int dstW, int dstH, const TBitmap& source, int srcX,
                           int srcY, int srcW, int srcH, HPALETTE palette, TColor transparentColor);
void DrawTransparentBitmap(TCanvas& dest, const TBitmap& bitmap, int dstX, int dstY, TColor transparentColor);
// Width or height below 1 is the bitmap's; an empty source rectangle is the
// whole bitmap. clNone copies opaque; clDefault is the bottom-left pixel's
// colour; a monochrome bitmap always leaves out white.
void StretchBitmapRectTransparent(TCanvas& dest, int dstX, int dstY, int dstW, int dstH, const TRect& srcRect,
                                  const TBitmap& bitmap, TColor transparentColor);
void DrawBitmapRectTransparent(TCanvas& dest, int dstX, int dstY, const TRect& srcRect, const TBitmap& bitmap,
                               TColor transparentColor);
void DrawBitmapTransparent(TCanvas& dest, int dstX, int dstY, const TBitmap& bitmap, TColor transparentColor);

// ---- New images, owned by the caller.
// The pixels of color in newColor.
std::unique_ptr<TBitmap> ChangeBitmapColor(const TBitmap& bitmap, TColor color, TColor newColor);
// The pixels of the outline colour (the black ones of a monochrome bitmap)
// in the highlight colour one pixel right and down (when drawHighlight),
// then in the shadow colour in place, on backColor.
std::unique_ptr<TBitmap> CreateDisabledBitmapEx(const TBitmap& bitmap, TColor outlineColor, TColor backColor,
                                                TColor highlightColor, TColor shadowColor, bool drawHighlight);
std::unique_ptr<TBitmap> CreateDisabledBitmap(const TBitmap& bitmap, TColor outlineColor);
// The opaque pixels of the image in the highlight colour one pixel right and
// down (when drawHighlight), then in the gray colour at (x, y); the rest of
// the canvas is left as it was.
void ImageListDrawDisabled(const TImageList* images, TCanvas& canvas, int x, int y, int index,
                           TColor highlightColor, TColor grayColor, bool drawHighlight);
// 8 x 8, color2 where x and y are both even or both odd, color1 elsewhere.
std::unique_ptr<TBitmap> CreateTwoColorsBrushPattern(TColor color1, TColor color2);
// The icon's opaque pixels over backColor, which becomes the transparent
// colour. Nil for a nil icon.
std::unique_ptr<TBitmap> CreateBitmapFromIcon(const TIcon* icon, TColor backColor);
// The pixels of the transparent colour (clDefault: the bitmap's) become
// transparent. Nil for a nil bitmap.
std::unique_ptr<TIcon> CreateIconFromBitmap(const TBitmap* bitmap, TColor transparentColor);
// Cell index of a sheet of cols x rows equal cells into dest; a cell past
// the sheet is an empty (black) cell of the cell size.
void AssignBitmapCell(const TGraphic* source, TBitmap* dest, int cols, int rows, int index);
// What the control's parent and the windowless siblings before it show
// below the control, drawn with the control's top-left corner at the
// canvas's (0, 0).
void CopyParentImage(QWidget* control, TCanvas& dest);

// ---- Rectangles and colours.
inline int WidthOf(const TRect& r) { return r.Right - r.Left; }
inline int HeightOf(const TRect& r) { return r.Bottom - r.Top; }
TColor PaletteColor(TColor color); // the RGB value, palette-relative
int PaletteEntries(HPALETTE palette); // 0: there are no palettes
// number * numerator / denominator from a 64-bit product, halves away from
// zero; -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

// ---- Fills and outlines.
// Colors bands from one colour to the other; the remainder strip at the end
// edge takes the end colour (the start colour for the reversed directions).
void GradientFillRect(TCanvas& canvas, const TRect& rect, TColor startColor, TColor endColor,
                      TFillDirection direction, std::uint8_t colors);
// Diagonal black lines four pixels apart over the rectangle.
void ShadeRect(TCanvas& canvas, const TRect& rect);
// On the screen overlay; drawing the same shape again removes it.
void PaintInverseRect(const TPoint& rectOrg, const TPoint& rectEnd);
void DrawInvertFrame(const TRect& screenRect, int width);
// The overlay's state: shapes it shows and whether it is on the screen.
int ScreenOverlayShapeCount();
bool ScreenOverlayVisible();
QImage ScreenOverlayImage(); // as it would be shown, in screen coordinates

// ---- Text.
// Text in the rectangle at (dx, dy) with the canvas's font and brush: one
// line straight onto the canvas, else wrapped through one shared work
// bitmap that only grows.
void WriteText(TCanvas& canvas, const TRect& rect, int dx, int dy, const std::string& text, TAlignment alignment,
               bool wordWrap, bool rightToLeft = false);
// Inset 2 pixels; vertically 2 from the top, centred (at least 1) or at
// the bottom (at least 2). col and row are not used.
void DrawCellTextEx(TCanvas& canvas, int col, int row, const std::string& text, const TRect& rect,
                    TAlignment align, TVertAlignment vertAlign, bool wordWrap, bool rightToLeft = false);
// Centred text wraps.
void DrawCellText(TCanvas& canvas, int col, int row, const std::string& text, const TRect& rect, TAlignment align,
                  TVertAlignment vertAlign, bool rightToLeft = false);
// The graphic centred in the rectangle; nothing for nil.
void DrawCellBitmap(TCanvas& canvas, int col, int row, const TGraphic* graphic, const TRect& rect);
// How often the work bitmap of the wrapped path got a new size.
int WriteTextWorkBitmapAllocations();
// The font turned by angle degrees counter-clockwise; "Default" is the
// application font's family.
std::unique_ptr<TFont> CreateRotatedFont(const TFont& font, int angle);
// The text, else its start with "..." that fits (at least "...").
std::string MinimizeText(const std::string& text, const TCanvas& canvas, int maxWidth);
// x: the average width of the 52 letters; y: their height.
TPoint GetAveCharSize(const TCanvas& canvas);

// ---- Geometry and dialog units.
bool PointInRect(const TPoint& p, const TRect& r); // all four edges inside
bool PointInPolyRgn(const TPoint& p, std::span<const TPoint> points); // winding rule
std::uint16_t DialogUnitsToPixelsX(std::uint16_t units);
std::uint16_t DialogUnitsToPixelsY(std::uint16_t units);
std::uint16_t PixelsToDialogUnitsX(std::uint16_t pixels);
std::uint16_t PixelsToDialogUnitsY(std::uint16_t pixels);

// ---- A canvas on the whole screen: an overlay window above everything,
// transparent for the mouse. What it drew goes with FreeHandle.
class TScreenCanvas : public TCanvas {
public:
    TScreenCanvas() = default;
    ~TScreenCanvas() override;
    void FreeHandle();
    // Canvas (0, 0) at screen (x, y).
    void SetOrigin(int x, int y);
    bool HandleAllocated() const { return DC != nullptr; }

protected:
    void CreateHandle() override;
    void Changed() override;

private:
    std::unique_ptr<QPainter> DC;
};
