#pragma once
// TImageList of the class library: equal-sized pictures by index, kept as
// images (no window system needed); a picture's alpha is its mask. A picture
// of another size is stretched to the list's size when added.
#include <QImage>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/ui/color.h"

KORVEX_EXCEPTION_CLASS(EInvalidOperation, Exception)

enum TImageType { itImage, itMask };

class TBitmap;
class TCanvas;

class TImageList {
public:
    TImageList(int width, int height) : Width(width), Height(height) {}

    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    int GetCount() const { return static_cast<int>(Images.size()); }

    // Index of the new picture.
    int Add(const QImage& image);
    int Add(const TBitmap& bitmap);
    // "Invalid ImageList Index" (EInvalidOperation) outside 0..Count-1.
    const QImage& GetImage(int index) const;
    void GetBitmap(int index, TBitmap& bitmap) const;
    // The bitmap without the pixels of the colour (clDefault: its
    // transparent colour).
    int AddMasked(const TBitmap& bitmap, TColor maskColor);
    // The opaque pixels at (x, y); nothing for an index outside the list.
    void Draw(TCanvas& canvas, int x, int y, int index) const;
    // The mask (ILD_MASK): opaque pixels black, the others white; null
    // outside the list.
    QImage MaskImage(int index) const;
    void Clear() { Images.clear(); }

    bool Masked = true;
    TImageType ImageType = itImage;

private:
    int Width;
    int Height;
    std::vector<QImage> Images;
};
