#include "platform/ui/bitmap.h"

#include <QPainter>
#include <cstring>

namespace {

std::uint32_t ReadLE32(const std::vector<std::uint8_t>& d, size_t at)
{
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

void WriteLE32(QByteArray& d, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A bitmap resource holds the bitmap without its file header: put one in
// front so that Qt's reader takes it.
QImage ReadDib(const std::vector<std::uint8_t>& dib, bool& monochrome)
{
    constexpr size_t infoHeaderSize = 40;
    if (dib.size() < infoHeaderSize)
        return {};
    const std::uint32_t headerSize = ReadLE32(dib, 0);
    if (headerSize < infoHeaderSize || headerSize > dib.size())
        return {};
    const unsigned bitCount = dib[14] | (dib[15] << 8);
    const std::uint32_t compression = ReadLE32(dib, 16);
    std::uint32_t colors = ReadLE32(dib, 32);
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    if (colors > 256)
        return {};
    const std::uint32_t masks = compression == 3 ? 12 : 0;
    const std::uint32_t offset = 14 + headerSize + masks + colors * 4;
    QByteArray file("BM");
    WriteLE32(file, static_cast<std::uint32_t>(14 + dib.size()));
    WriteLE32(file, 0);
    WriteLE32(file, offset);
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    QImage image;
    if (!image.loadFromData(file, "BMP"))
        return {};
    monochrome = bitCount == 1;
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

TBitmap::~TBitmap() { EndPaint(); }

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    EndPaint();
    if (width == Img.width() && height == Img.height())
        return;
    QImage sized(width, height, QImage::Format_RGB32);
    sized.fill(Qt::white);
    if (!Img.isNull()) {
        QPainter p(&sized);
        p.drawImage(0, 0, Img);
    }
    Img = sized;
    Changed();
}

TCanvas& TBitmap::Canvas()
{
    if (!Cnv)
        Cnv = std::make_unique<TCanvas>();
    if (!Painter && !Img.isNull()) {
        Painter = std::make_unique<QPainter>(&Img);
        Cnv->SetPainter(Painter.get());
    }
    return *Cnv;
}

void TBitmap::EndPaint() const
{
    if (!Painter)
        return;
    if (Cnv)
        Cnv->SetPainter(nullptr);
    Painter.reset();
}

const QImage& TBitmap::Image() const
{
    EndPaint();
    return Img;
}

void TBitmap::SetImage(const QImage& image, bool monochrome)
{
    EndPaint();
    Img = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    Mono = monochrome;
    Changed();
}

void TBitmap::Assign(const TBitmap* source)
{
    if (source == this)
        return;
    EndPaint();
    Img = source ? source->Image() : QImage();
    Mono = source && source->Mono;
    TransparentColor = source ? source->TransparentColor : clDefault;
    Transparent = source && source->Transparent;
    Changed();
}

void TBitmap::LoadFromResourceName(HINSTANCE module, const std::string& name)
{
    const auto* data = FindResourceData(module, name, RT_BITMAP);
    if (!data)
        throw EResNotFound("Resource " + name + " not found");
    bool monochrome = false;
    const QImage image = ReadDib(*data, monochrome);
    if (image.isNull())
        throw EInvalidGraphic("Bitmap image is not valid");
    SetImage(image, monochrome);
}

TColor TBitmap::Pixel(int x, int y) const
{
    const QImage& image = Image();
    if (!image.valid(x, y))
        return clNone;
    return FromQColor(image.pixelColor(x, y));
}

TColor TBitmap::GetTransparentColor() const
{
    if (TransparentColor != clDefault)
        return TransparentColor;
    if (Empty())
        return clDefault;
    if (Mono)
        return clWhite | clPaletteRelative;
    return Pixel(0, Height() - 1) | clPaletteRelative;
}

void TBitmap::Draw(TCanvas& canvas, int x, int y) const
{
    if (Empty())
        return;
    if (Transparent)
        canvas.Draw(x, y, MaskedImage(Image(), GetTransparentColor()));
    else
        canvas.Draw(x, y, Image());
}

void TBitmap::Changed()
{
    if (OnChange)
        OnChange();
}

QImage MaskedImage(const QImage& image, TColor transparentColor)
{
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    if (transparentColor == clNone)
        return masked;
    const QRgb key = ToQColor(transparentColor & ~clPaletteRelative).rgb() & 0xFFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return masked;
}
