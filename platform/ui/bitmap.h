#pragma once
// TBitmap of the class library over a QImage, loaded from the program's
// compiled-in bitmap resources, and the bitmap routines the controls draw
// glyphs with.
#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/ui/canvas.h"
#include "platform/win/resource.h"

KORVEX_EXCEPTION_CLASS(EResNotFound, Exception)
KORVEX_EXCEPTION_CLASS(EInvalidGraphic, Exception)

class QPainter;

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return Img.width(); }
    int Height() const { return Img.height(); }
    bool Empty() const { return Img.isNull() || Img.width() == 0 || Img.height() == 0; }
    // A new size, white where nothing was.
    void SetSize(int width, int height);
    bool Monochrome() const { return Mono; }

    // The canvas paints into the image; reading the image ends the painting.
    TCanvas& Canvas();
    const QImage& Image() const;
    void SetImage(const QImage& image, bool monochrome = false);
    void Assign(const TBitmap* source); // null empties it
    // A bitmap resource (device-independent bitmap data) of the module:
    // EResNotFound "Resource %s not found" when absent, EInvalidGraphic
    // "Bitmap image is not valid" when it cannot be read.
    void LoadFromResourceName(HINSTANCE module, const std::string& name);

    TColor Pixel(int x, int y) const; // clNone outside the image
    // With clDefault (the default), the bottom-left pixel's colour with the
    // palette-relative bit set; white for a monochrome bitmap.
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor color) { TransparentColor = color; }
    bool Transparent = false;

    std::function<void()> OnChange;

private:
    void EndPaint() const;
    void Changed();

    QImage Img;
    bool Mono = false;
    TColor TransparentColor = clDefault;
    mutable std::unique_ptr<QPainter> Painter;
    std::unique_ptr<TCanvas> Cnv;
};

// The image with every pixel of the colour made transparent (none for clNone).
QImage MaskedImage(const QImage& image, TColor transparentColor);
// Draws the bitmap at (x, y) leaving out the pixels of the colour; clDefault
// is the bitmap's bottom-left pixel, white for a monochrome one.
void DrawBitmapTransparent(TCanvas& canvas, int x, int y, const TBitmap& bitmap, TColor transparentColor);
// The bitmap's disabled form on a button face: the pixels of the outline
// colour (the black ones of a monochrome bitmap) in button highlight one
// pixel right and down, then in button shadow in place.
std::unique_ptr<TBitmap> CreateDisabledBitmap(const TBitmap& bitmap, TColor outlineColor);
// Cell index of a sheet of cols x rows equal cells into dest.
void AssignBitmapCell(const TBitmap* source, TBitmap* dest, int cols, int rows, int index);
