#include "platform/ui/image.h"

TImage::TImage(QWidget* owner) : TGraphicControl(owner)
{
    resize(105, 105);
    Picture.OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() { Picture.OnChange = nullptr; }

void TImage::SetAutoSize(bool value)
{
    AutoSize = value;
    PictureChanged();
}

void TImage::SetCenter(bool value)
{
    if (value == Center)
        return;
    Center = value;
    PictureChanged();
}

void TImage::SetStretch(bool value)
{
    if (value == Stretch)
        return;
    Stretch = value;
    PictureChanged();
}

void TImage::SetTransparent(bool value)
{
    if (value == Transparent)
        return;
    Transparent = value;
    PictureChanged();
}

TRect PictureDestRect(const TPicture& picture, int width, int height, bool stretch, bool center)
{
    if (stretch)
        return Rect(0, 0, width, height);
    const int w = picture.Width();
    const int h = picture.Height();
    if (center)
        return Bounds((width - w) / 2, (height - h) / 2, w, h);
    return Bounds(0, 0, w, h);
}

TRect TImage::DestRect() const { return PictureDestRect(Picture, width(), height(), Stretch, Center); }

void TImage::Paint(TCanvas& canvas)
{
    if (const TGraphic* graphic = Picture.GetGraphic())
        StretchDraw(canvas, DestRect(), *graphic);
}

void TImage::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && rect().contains(x, y))
        Click();
}

void TImage::PictureChanged()
{
    if (AutoSize && Picture.Width() > 0 && Picture.Height() > 0)
        resize(Picture.Width(), Picture.Height());
    TGraphic* graphic = Picture.GetGraphic();
    bool opaque = false;
    if (graphic) {
        graphic->Transparent = Transparent;
        const bool covers = Stretch || (Picture.Width() >= width() && Picture.Height() >= height());
        opaque = !graphic->Transparent && covers;
    }
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    Invalidate();
}
