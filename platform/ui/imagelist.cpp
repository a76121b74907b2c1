#include "platform/ui/imagelist.h"

#include "platform/ui/bitmap.h"

int TImageList::Add(const QImage& image)
{
    if (image.width() == Width && image.height() == Height)
        Images.push_back(image);
    else
        Images.push_back(image.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return GetCount() - 1;
}

int TImageList::Add(const TBitmap& bitmap) { return Add(bitmap.Image()); }

const QImage& TImageList::GetImage(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EInvalidOperation("Invalid ImageList Index");
    return Images[static_cast<size_t>(index)];
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const { bitmap.SetImage(GetImage(index)); }
