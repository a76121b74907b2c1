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

int TImageList::AddMasked(const TBitmap& bitmap, TColor maskColor)
{
    if (maskColor == clDefault)
        maskColor = bitmap.GetTransparentColor();
    return Add(MaskedImage(bitmap.Image(), maskColor));
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const
{
    if (index >= 0 && index < GetCount())
        canvas.Draw(x, y, Images[static_cast<size_t>(index)]);
}

QImage TImageList::MaskImage(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    const QImage image = Images[static_cast<size_t>(index)].convertToFormat(QImage::Format_ARGB32);
    QImage mask(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out[x] = qAlpha(in[x]) == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return mask;
}
