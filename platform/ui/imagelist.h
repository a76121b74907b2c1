#pragma once
// TImageList of the class library: equal-sized pictures by index, kept as
// images (no window system needed). A picture of another size is stretched
// to the list's size when added.
#include <QImage>
#include <vector>

#include "platform/rtl/exception.h"

KORVEX_EXCEPTION_CLASS(EInvalidOperation, Exception)

enum TImageType { itImage, itMask };

class TBitmap;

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
    void Clear() { Images.clear(); }

    bool Masked = true;
    TImageType ImageType = itImage;

private:
    int Width;
    int Height;
    std::vector<QImage> Images;
};
