#include "platform/ui/picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "platform/ui/canvas.h"
#include "platform/ui/qtstring.h"

TImageGraphic::TImageGraphic(const QImage& image, const std::string& format)
    : Img(image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32)), Fmt(format)
{
    Transparent = image.hasAlphaChannel();
}

void TImageGraphic::Draw(TCanvas& canvas, int x, int y) const
{
    if (!Empty())
        canvas.Draw(x, y, Img);
}

std::unique_ptr<TGraphic> CopyGraphic(const TGraphic* graphic)
{
    if (!graphic)
        return nullptr;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic)) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(bitmap);
        return copy;
    }
    if (const auto* icon = dynamic_cast<const TIcon*>(graphic)) {
        auto copy = std::make_unique<TIcon>();
        copy->Assign(icon);
        return copy;
    }
    if (const auto* image = dynamic_cast<const TImageGraphic*>(graphic)) {
        auto copy = std::make_unique<TImageGraphic>(image->Image(), image->Format());
        copy->Transparent = image->Transparent;
        return copy;
    }
    throw EInvalidGraphic("Cannot copy a graphic of this class");
}

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::SetGraphic(const TGraphic* graphic)
{
    if (graphic == Graphic.get())
        return;
    Take(CopyGraphic(graphic));
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    if (graphic.get() == Graphic.get())
        return;
    Take(std::move(graphic));
}

void TPicture::Take(std::unique_ptr<TGraphic> graphic)
{
    if (auto* old = dynamic_cast<TBitmap*>(Graphic.get()))
        old->OnChange = nullptr;
    Graphic = std::move(graphic);
    if (auto* bitmap = dynamic_cast<TBitmap*>(Graphic.get()))
        bitmap->OnChange = [this] { Changed(); };
    Changed();
}

TBitmap& TPicture::GetBitmap()
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(Graphic.get()))
        return *bitmap;
    Take(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*Graphic);
}

void TPicture::LoadFromFile(const std::string& fileName)
{
    const QString name = ToQString(fileName);
    const QString ext = QFileInfo(name).suffix().toLower();
    if (!QImageReader::supportedImageFormats().contains(ext.toLatin1()))
        throw EInvalidGraphic("Unknown picture file extension (." + FromQString(ext) + ")");
    QImageReader reader(name);
    // Known only before the reader has read.
    const std::string format = FromQString(QString::fromLatin1(reader.format()).toLower());
    const QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(fileName + " is not a valid picture");
    if (ext == "bmp") {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetImage(image, image.depth() == 1);
        Take(std::move(bitmap));
    } else if (ext == "ico") {
        auto icon = std::make_unique<TIcon>();
        icon->SetImage(image);
        Take(std::move(icon));
    } else {
        Take(std::make_unique<TImageGraphic>(image, format));
    }
}

void TPicture::Assign(const TPersistent* source)
{
    if (!source) {
        SetGraphic(static_cast<const TGraphic*>(nullptr));
        return;
    }
    if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        if (picture != this)
            Take(CopyGraphic(picture->Graphic.get()));
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}

void StretchDraw(TCanvas& canvas, const TRect& r, const TGraphic& graphic)
{
    if (graphic.Empty() || r.IsEmpty())
        return;
    if (r.Width() == graphic.Width() && r.Height() == graphic.Height()) {
        canvas.Draw(r.Left, r.Top, graphic);
        return;
    }
    // Drawn once in its own size, transparent where it draws nothing, then
    // scaled by the painter.
    QImage own(graphic.Width(), graphic.Height(), QImage::Format_ARGB32_Premultiplied);
    own.fill(Qt::transparent);
    {
        TCanvas ownCanvas(&own);
        graphic.Draw(ownCanvas, 0, 0);
    }
    if (QPainter* painter = canvas.Painter())
        painter->drawImage(ToQRect(r), own);
}

TCanvas& PictureCanvas(TPicture& picture, int width, int height)
{
    if (!picture.GetGraphic()) {
        auto bitmap = std::make_unique<TBitmap>(width, height);
        picture.SetGraphic(std::move(bitmap));
    }
    auto* bitmap = dynamic_cast<TBitmap*>(picture.GetGraphic());
    if (!bitmap)
        throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    return bitmap->Canvas();
}
