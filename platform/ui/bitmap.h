#pragma once
// TBitmap of the class library over a QImage, loaded from the program's
// compiled-in bitmap resources. The drawing routines over bitmaps are
// foundation/vclgraphics.h's.
#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/win/resource.h"

KORVEX_EXCEPTION_CLASS(EResNotFound, Exception)
KORVEX_EXCEPTION_CLASS(EInvalidGraphic, Exception)

class QPainter;

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height);
    ~TBitmap() override;

    int Width() const override { return Img.width(); }
    int Height() const override { return Img.height(); }
    // Without the pixels of the transparent colour when Transparent.
    void Draw(TCanvas& canvas, int x, int y) const override;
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
