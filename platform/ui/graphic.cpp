#include "platform/ui/graphic.h"

#include "platform/ui/canvas.h"

void TIcon::Draw(TCanvas& canvas, int x, int y) const
{
    if (!Empty())
        canvas.Draw(x, y, Img);
}

void TIcon::SetImage(const QImage& image)
{
    Img = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

void TIcon::Assign(const TIcon* source)
{
    if (source != this)
        Img = source ? source->Img : QImage();
}
