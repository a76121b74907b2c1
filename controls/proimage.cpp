#include "controls/proimage.h"

#include <QImage>

TProImage::TProImage(QWidget* owner) : TGraphicControl(owner)
{
    resize(105, 105);
    Picture.OnChange = [this](TObject*) { PictureChanged(); };
    Picture.OnProgress = [this](TObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                                const TRect& r, const std::string& message) {
        Progress(sender, stage, percentDone, redrawNow, r, message);
    };
}

TProImage::~TProImage()
{
    Picture.OnChange = nullptr;
    Picture.OnProgress = nullptr;
}

template <class T>
void TProImage::Store(T& field, T value)
{
    if (value == field)
        return;
    field = value;
    PictureChanged();
}

void TProImage::SetCenter(bool value) { Store(Center, value); }
void TProImage::SetStretch(bool value) { Store(Stretch, value); }
void TProImage::SetTiled(bool value) { Store(Tiled, value); }
void TProImage::SetTransparent(bool value) { Store(Transparent, value); }

void TProImage::SetAutoSize(bool value)
{
    AutoSize = value;
    PictureChanged();
}

TRect TProImage::DestRect() const { return PictureDestRect(Picture, width(), height(), Stretch, Center); }

void TProImage::Paint(TCanvas& canvas)
{
    const bool wasDrawing = Drawing;
    Drawing = true;
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{Drawing, wasDrawing};
    const TGraphic* graphic = Picture.GetGraphic();
    if (!graphic)
        return;
    // A picture without area would never fill the control.
    if (Tiled && !graphic->Empty())
        PaintTiled(canvas, *graphic);
    else
        StretchDraw(canvas, DestRect(), *graphic);
}

void TProImage::PaintTiled(TCanvas& canvas, const TGraphic& graphic) const
{
    QImage tiles(width(), height(), QImage::Format_ARGB32_Premultiplied);
    tiles.fill(Qt::transparent);
    {
        TCanvas tileCanvas(&tiles);
        for (int y = 0; y < height(); y += graphic.Height())
            for (int x = 0; x < width(); x += graphic.Width())
                graphic.Draw(tileCanvas, x, y);
    }
    canvas.Draw(0, 0, tiles);
}

void TProImage::PictureChanged()
{
    if (AutoSize && Picture.Width() > 0 && Picture.Height() > 0)
        resize(Picture.Width(), Picture.Height());
    bool opaque = false;
    if (TGraphic* graphic = Picture.GetGraphic()) {
        graphic->Transparent = Transparent;
        const bool covers = Stretch || (Picture.Width() >= width() && Picture.Height() >= height());
        opaque = !graphic->Transparent && covers;
    }
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    // Its own painting asks for no repaint.
    if (!Drawing)
        Invalidate();
}

void TProImage::Progress(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow, const TRect& r,
                         const std::string& message)
{
    if (redrawNow && IncrementalDisplay)
        Repaint();
    if (OnProgress)
        OnProgress(sender, stage, percentDone, redrawNow, r, message);
}

void TProImage::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TProImage::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}
