#include "foundation/vclgraphics.h"

#include <QApplication>
#include <QBitmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/qtstring.h"

namespace {

const std::string RT_ICON = "#3";
const std::string RT_GROUP_ICON = "#14";

// RGB value to the opaque pixel value of an image.
QRgb PixelOf(TColor color) { return ToQColor(color & ~clPaletteRelative).rgb() | 0xFF000000u; }

// Restores the canvas's painter state on every path.
class TCanvasState {
public:
    explicit TCanvasState(TCanvas& canvas) : Canvas(canvas) { Canvas.Save(); }
    ~TCanvasState() { Canvas.Restore(); }
    TCanvasState(const TCanvasState&) = delete;
    TCanvasState& operator=(const TCanvasState&) = delete;

private:
    TCanvas& Canvas;
};

std::uint16_t ReadLE16(const std::vector<std::uint8_t>& d, size_t at)
{
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

void AppendLE(QByteArray& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An icon group names its images by number; the first one, in the file
// layout Qt's reader takes.
QImage ReadIconGroup(HINSTANCE module, const std::vector<std::uint8_t>& group)
{
    constexpr size_t headerSize = 6;
    constexpr size_t entrySize = 14;
    if (group.size() < headerSize + entrySize || ReadLE16(group, 4) == 0)
        return {};
    const size_t entry = headerSize;
    const std::uint16_t id = ReadLE16(group, entry + 12);
    const auto* image = FindResourceData(module, "#" + std::to_string(id), RT_ICON);
    if (!image || image->empty())
        return {};
    QByteArray file;
    AppendLE(file, 0, 2);
    AppendLE(file, 1, 2);
    AppendLE(file, 1, 2);
    file.append(reinterpret_cast<const char*>(&group[entry]), 8); // size, colours, planes, bits
    AppendLE(file, static_cast<std::uint32_t>(image->size()), 4);
    AppendLE(file, 22, 4);
    file.append(reinterpret_cast<const char*>(image->data()), static_cast<qsizetype>(image->size()));
    QImage icon;
    if (!icon.loadFromData(file, "ICO"))
        return {};
    return icon;
}

// The source rectangle as an image with the transparent pixels at alpha 0.
QImage TransparentSource(const TBitmap& source, int srcX, int srcY, int srcW, int srcH, TColor transparentColor)
{
    QImage copy(srcW, srcH, QImage::Format_ARGB32);
    copy.fill(Qt::black);
    {
        QPainter p(&copy);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, source.Image(), srcX, srcY, srcW, srcH);
    }
    return MaskedImage(copy, transparentColor);
}

} // namespace

// ---- Resources

std::unique_ptr<TBitmap> MakeModuleBitmap(HINSTANCE module, const TResID& resID)
{
    auto bitmap = std::make_unique<TBitmap>();
    try {
        bitmap->LoadFromResourceName(module, resID.Key());
        if (bitmap->Empty())
            ResourceNotFound(resID);
    } catch (const Exception&) {
        return nullptr;
    }
    return bitmap;
}

std::unique_ptr<TBitmap> MakeBitmap(const TResID& resID) { return MakeModuleBitmap(HInstance(), resID); }

std::unique_ptr<TBitmap> MakeBitmapID(std::uint16_t id) { return MakeBitmap(TResID(static_cast<int>(id))); }

std::unique_ptr<TIcon> MakeModuleIcon(HINSTANCE module, const TResID& resID)
{
    const auto* group = FindResourceData(module, resID.Key(), RT_GROUP_ICON);
    if (!group)
        return nullptr;
    const QImage image = ReadIconGroup(module, *group);
    if (image.isNull())
        return nullptr;
    auto icon = std::make_unique<TIcon>();
    icon->SetImage(image);
    return icon;
}

std::unique_ptr<TIcon> MakeIcon(const TResID& resID) { return MakeModuleIcon(HInstance(), resID); }

std::unique_ptr<TIcon> MakeIconID(std::uint16_t id) { return MakeIcon(TResID(static_cast<int>(id))); }

// ---- Transparent drawing

void StretchBltTransparent(TCanvas& dest, int dstX, int dstY, int dstW, int dstH, const TBitmap& source, int srcX,
                           int srcY, int srcW, int srcH, HPALETTE, TColor transparentColor)
{
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0 || source.Empty())
        return;
    QImage image = TransparentSource(source, srcX, srcY, srcW, srcH, transparentColor);
    if (dstW != srcW || dstH != srcH)
        image = image.scaled(dstW, dstH, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    dest.Draw(dstX, dstY, image);
}

void DrawTransparentBitmap(TCanvas& dest, const TBitmap& bitmap, int dstX, int dstY, TColor transparentColor)
{
    StretchBltTransparent(dest, dstX, dstY, bitmap.Width(), bitmap.Height(), bitmap, 0, 0, bitmap.Width(),
                          bitmap.Height(), 0, transparentColor);
}

void StretchBitmapRectTransparent(TCanvas& dest, int dstX, int dstY, int dstW, int dstH, const TRect& srcRect,
                                  const TBitmap& bitmap, TColor transparentColor)
{
    if (bitmap.Empty())
        return;
    if (dstW < 1)
        dstW = bitmap.Width();
    if (dstH < 1)
        dstH = bitmap.Height();
    TRect src = srcRect;
    if (src.Width() < 1 || src.Height() < 1)
        src = Rect(0, 0, bitmap.Width(), bitmap.Height());
    if (transparentColor == clNone) {
        QImage image = bitmap.Image().copy(ToQRect(src));
        if (dstW != src.Width() || dstH != src.Height())
            image = image.scaled(dstW, dstH, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        dest.Draw(dstX, dstY, image);
        return;
    }
    // A monochrome bitmap's background is white, whatever colour was asked.
    TColor key = transparentColor;
    if (bitmap.Monochrome())
        key = clWhite;
    else if (key == clDefault)
        key = bitmap.Pixel(0, bitmap.Height() - 1);
    StretchBltTransparent(dest, dstX, dstY, dstW, dstH, bitmap, src.Left, src.Top, src.Width(), src.Height(), 0,
                          ColorToRGB(key & ~clPaletteRelative));
}

void DrawBitmapRectTransparent(TCanvas& dest, int dstX, int dstY, const TRect& srcRect, const TBitmap& bitmap,
                               TColor transparentColor)
{
    StretchBitmapRectTransparent(dest, dstX, dstY, srcRect.Width(), srcRect.Height(), srcRect, bitmap,
                                 transparentColor);
}

void DrawBitmapTransparent(TCanvas& dest, int dstX, int dstY, const TBitmap& bitmap, TColor transparentColor)
{
    StretchBitmapRectTransparent(dest, dstX, dstY, bitmap.Width(), bitmap.Height(),
                                 Rect(0, 0, bitmap.Width(), bitmap.Height()), bitmap, transparentColor);
}

// ---- New images

std::unique_ptr<TBitmap> ChangeBitmapColor(const TBitmap& bitmap, TColor color, TColor newColor)
{
    auto result = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height());
    if (bitmap.Empty())
        return result;
    QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
    const QRgb from = PixelOf(color);
    const QRgb to = PixelOf(newColor);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == from)
                line[x] = to;
    }
    result->SetImage(image);
    return result;
}

namespace {

// 0xE20746 with a one-bit source: the brush where the mask is set, the
// destination elsewhere.
void PaintMask(QImage& dest, const QImage& mask, int dx, int dy, TColor brush)
{
    const QRgb color = PixelOf(brush);
    for (int y = 0; y < mask.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            if (qAlpha(line[x]) != 0 && dest.valid(x + dx, y + dy))
                dest.setPixel(x + dx, y + dy, color);
    }
}

// Opaque where the pixel has the outline colour, transparent elsewhere.
QImage OutlineMask(const TBitmap& bitmap, TColor outlineColor)
{
    const QImage source = bitmap.Image().convertToFormat(QImage::Format_RGB32);
    QImage mask(source.size(), QImage::Format_ARGB32);
    const QRgb outline = PixelOf(bitmap.Monochrome() ? clBlack : outlineColor);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            out[x] = (in[x] | 0xFF000000u) == outline ? 0xFF000000u : 0u;
    }
    return mask;
}

} // namespace

std::unique_ptr<TBitmap> CreateDisabledBitmapEx(const TBitmap& bitmap, TColor outlineColor, TColor backColor,
                                                TColor highlightColor, TColor shadowColor, bool drawHighlight)
{
    auto result = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height());
    if (bitmap.Empty())
        return result;
    const QImage mask = OutlineMask(bitmap, outlineColor);
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    image.fill(ToQColor(backColor));
    if (drawHighlight)
        PaintMask(image, mask, 1, 1, highlightColor);
    PaintMask(image, mask, 0, 0, shadowColor);
    result->SetImage(image);
    return result;
}

std::unique_ptr<TBitmap> CreateDisabledBitmap(const TBitmap& bitmap, TColor outlineColor)
{
    return CreateDisabledBitmapEx(bitmap, outlineColor, clBtnFace, clBtnHighlight, clBtnShadow, true);
}

void ImageListDrawDisabled(const TImageList* images, TCanvas& canvas, int x, int y, int index,
                           TColor highlightColor, TColor grayColor, bool drawHighlight)
{
    if (!images)
        return;
    const QImage mask = images->MaskImage(index);
    if (mask.isNull() || mask.width() == 0 || mask.height() == 0)
        return;
    // The mask's black pixels (the opaque ones) are painted.
    QImage shape(mask.size(), QImage::Format_ARGB32);
    for (int row = 0; row < mask.height(); ++row) {
        const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
        auto* out = reinterpret_cast<QRgb*>(shape.scanLine(row));
        for (int col = 0; col < mask.width(); ++col)
            out[col] = (in[col] & 0xFFFFFF) == 0 ? 0xFF000000u : 0u;
    }
    auto paint = [&](int px, int py, TColor color) {
        QImage colored(shape.size(), QImage::Format_ARGB32);
        colored.fill(Qt::transparent);
        PaintMask(colored, shape, 0, 0, color);
        canvas.Draw(px, py, colored);
    };
    if (drawHighlight)
        paint(x + 1, y + 1, highlightColor);
    paint(x, y, grayColor);
}

std::unique_ptr<TBitmap> CreateTwoColorsBrushPattern(TColor color1, TColor color2)
{
    QImage image(8, 8, QImage::Format_RGB32);
    const QRgb c1 = PixelOf(color1);
    const QRgb c2 = PixelOf(color2);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, ((x + y) & 1) == 0 ? c2 : c1);
    auto pattern = std::make_unique<TBitmap>();
    pattern->SetImage(image);
    return pattern;
}

std::unique_ptr<TBitmap> CreateBitmapFromIcon(const TIcon* icon, TColor backColor)
{
    if (!icon)
        return nullptr;
    auto bitmap = std::make_unique<TBitmap>(icon->Width(), icon->Height());
    if (!icon->Empty()) {
        QImage image(icon->Width(), icon->Height(), QImage::Format_RGB32);
        image.fill(ToQColor(backColor));
        // Only the opaque pixels, so that the back colour stays exact.
        const QImage& source = icon->Image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(source.pixel(x, y)) != 0)
                    image.setPixel(x, y, source.pixel(x, y) | 0xFF000000u);
        bitmap->SetImage(image);
    }
    bitmap->SetTransparentColor(backColor);
    bitmap->Transparent = true;
    return bitmap;
}

std::unique_ptr<TIcon> CreateIconFromBitmap(const TBitmap* bitmap, TColor transparentColor)
{
    if (!bitmap)
        return nullptr;
    if (transparentColor == clDefault)
        transparentColor = bitmap->GetTransparentColor();
    auto icon = std::make_unique<TIcon>();
    if (!bitmap->Empty())
        icon->SetImage(MaskedImage(bitmap->Image(), ColorToRGB(transparentColor & ~clPaletteRelative)));
    return icon;
}

void AssignBitmapCell(const TGraphic* source, TBitmap* dest, int cols, int rows, int index)
{
    if (!source || !dest)
        return;
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    index = std::max(index, 0);
    const int cellWidth = source->Width() / cols;
    const int cellHeight = source->Height() / rows;
    const int left = (index % cols) * cellWidth;
    const int top = (index / cols) * cellHeight;
    const auto* bitmap = dynamic_cast<const TBitmap*>(source);
    QImage cell(std::max(cellWidth, 0), std::max(cellHeight, 0), QImage::Format_RGB32);
    cell.fill(bitmap ? QColor(Qt::black) : ToQColor(clSilver));
    if (cellWidth > 0 && cellHeight > 0) {
        QPainter p(&cell);
        if (bitmap) {
            // Clipped to the sheet: a cell past its end stays empty.
            p.drawImage(0, 0, bitmap->Image(), left, top, cellWidth, cellHeight);
        } else {
            TCanvas canvas(&p);
            source->Draw(canvas, -left, -top);
        }
    }
    dest->SetImage(cell, bitmap && bitmap->Monochrome());
    if (bitmap)
        dest->SetTransparentColor(bitmap->GetTransparentColor());
    dest->Transparent = source->Transparent;
}

namespace {

void SetPaintingCopy(QWidget* widget, bool on)
{
    if (auto* component = dynamic_cast<TWidgetComponent*>(widget))
        component->SetPaintingCopy(on);
}

bool IsGraphicControl(const QWidget* widget)
{
    const auto* component = dynamic_cast<const TWidgetComponent*>(widget);
    return component && component->IsGraphicControl();
}

// Marks a widget as painting a copy of itself for as long as it lives.
class TPaintCopy {
public:
    explicit TPaintCopy(QWidget* widget) : Widget(widget) { SetPaintingCopy(Widget, true); }
    ~TPaintCopy() { SetPaintingCopy(Widget, false); }
    TPaintCopy(const TPaintCopy&) = delete;
    TPaintCopy& operator=(const TPaintCopy&) = delete;

private:
    QWidget* Widget;
};

} // namespace

void CopyParentImage(QWidget* control, TCanvas& dest)
{
    if (!control || !control->parentWidget())
        return;
    QWidget* parent = control->parentWidget();
    // Composed off-screen: the widget being painted is never a render target.
    QImage image(control->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        const TPaintCopy parentCopy(parent);
        QPainter p(&image);
        p.translate(-control->x(), -control->y());
        p.setClipRect(parent->rect());
        parent->render(&p, QPoint(), QRegion(parent->rect()), QWidget::DrawWindowBackground);
        const QRect bounds = control->geometry();
        for (QObject* child : parent->children()) {
            if (child == control)
                break;
            auto* sibling = qobject_cast<QWidget*>(child);
            if (!sibling || !IsGraphicControl(sibling) || !sibling->isVisibleTo(parent) ||
                !sibling->geometry().intersects(bounds))
                continue;
            const TPaintCopy siblingCopy(sibling);
            p.save();
            p.translate(sibling->x(), sibling->y());
            p.setClipRect(sibling->rect());
            sibling->render(&p, QPoint(), QRegion(sibling->rect()), QWidget::RenderFlags());
            p.restore();
        }
    }
    dest.Draw(0, 0, image);
}

// ---- Rectangles and colours

TColor PaletteColor(TColor color) { return ColorToRGB(color) | clPaletteRelative; }

int PaletteEntries(HPALETTE) { return 0; }

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// ---- Fills

void GradientFillRect(TCanvas& canvas, const TRect& rect, TColor startColor, TColor endColor,
                      TFillDirection direction, std::uint8_t colors)
{
    if (rect.IsEmpty())
        return;
    const TBrush savedBrush = canvas.Brush;
    if (colors < 2) {
        canvas.Brush.Color = ColorToRGB(startColor);
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Bitmap.reset();
        canvas.FillRect(rect);
        canvas.Brush = savedBrush;
        return;
    }
    const bool forward = direction == fdTopToBottom || direction == fdLeftToRight;
    const TColor from = ColorToRGB(forward ? startColor : endColor);
    const TColor to = ColorToRGB(forward ? endColor : startColor);
    const int start[3] = {GetRValue(from), GetGValue(from), GetBValue(from)};
    const int delta[3] = {GetRValue(to) - start[0], GetGValue(to) - start[1], GetBValue(to) - start[2]};
    const bool vertical = direction == fdTopToBottom || direction == fdBottomToTop;
    const int extent = vertical ? HeightOf(rect) : WidthOf(rect);
    const int count = std::max(2, std::min(static_cast<int>(colors), extent));
    const int band = extent / count;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Bitmap.reset();
    auto bandRect = [&](int offset, int length) {
        return vertical ? Rect(rect.Left, rect.Top + offset, rect.Right, rect.Top + offset + length)
                        : Rect(rect.Left + offset, rect.Top, rect.Left + offset + length, rect.Bottom);
    };
    if (band > 0) {
        for (int i = 0; i < count; ++i) {
            canvas.Brush.Color = RGB(start[0] + MulDiv(i, delta[0], count - 1),
                                     start[1] + MulDiv(i, delta[1], count - 1),
                                     start[2] + MulDiv(i, delta[2], count - 1));
            canvas.FillRect(bandRect(i * band, band));
        }
    }
    const int remainder = extent % count;
    if (remainder > 0) {
        canvas.Brush.Color = ColorToRGB(forward ? endColor : startColor);
        canvas.FillRect(bandRect(extent - remainder, remainder));
    }
    canvas.Brush = savedBrush;
}

void ShadeRect(TCanvas& canvas, const TRect& rect)
{
    if (rect.IsEmpty() || !canvas.Painter())
        return;
    // Rows 0x11, 0x22, 0x44, 0x88 twice; a set bit (leftmost pixel is the
    // high bit) turns the destination black, a clear one leaves it.
    static const int rows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
    QImage pattern(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (rows[y] & (0x80 >> x)) ? 0xFF000000u : 0u);
    const std::shared_ptr<const QImage> saved = canvas.Brush.Bitmap;
    const TBrushStyle style = canvas.Brush.Style;
    canvas.Brush.Bitmap = std::make_shared<const QImage>(pattern);
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(rect);
    canvas.Brush.Bitmap = saved;
    canvas.Brush.Style = style;
}

// ---- The screen overlay

namespace {

// One window above everything, transparent for the mouse, covering the
// screens. It shows what a screen canvas drew and the inverted shapes, a
// set in which a shape drawn again goes away. A composited desktop cannot
// invert another program's pixels: the shapes are drawn in a black and
// white pattern instead.
class TScreenOverlay : public QWidget {
public:
    struct TShape {
        TRect Bounds;
        int FrameWidth; // 0: a filled rectangle
        friend bool operator==(const TShape&, const TShape&) = default;
    };

    TScreenOverlay()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                               Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        const QScreen* screen = QGuiApplication::primaryScreen();
        setGeometry(screen ? screen->virtualGeometry() : QRect(0, 0, 1, 1));
        Drawing = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        Drawing.fill(Qt::transparent);
    }

    QImage& DrawingImage() { return Drawing; }
    QPoint Origin() const { return geometry().topLeft(); }

    void Toggle(const TShape& shape)
    {
        const auto found = std::find(Shapes.begin(), Shapes.end(), shape);
        if (found != Shapes.end())
            Shapes.erase(found);
        else
            Shapes.push_back(shape);
        Refresh();
    }

    void SetCanvasActive(bool active)
    {
        CanvasActive = active;
        if (!active)
            Drawing.fill(Qt::transparent);
        Refresh();
    }

    int ShapeCount() const { return static_cast<int>(Shapes.size()); }

    QImage Composed() const
    {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        Compose(p);
        return image;
    }

    // Without a compositor the translucent window would hide the screen:
    // it is cut down to what it shows.
    void Refresh()
    {
        RefreshPending = false;
        QRegion shown;
        for (const TShape& shape : Shapes)
            shown += ShapeRegion(shape).translated(-Origin());
        if (CanvasActive)
            shown += QRegion(QBitmap::fromImage(Drawing.createAlphaMask()));
        if (!shown.isEmpty())
            setMask(shown);
        setVisible(!shown.isEmpty());
        update();
    }

    // Drawing calls come in runs: the window is cut once after them.
    void RefreshLater()
    {
        update();
        if (RefreshPending)
            return;
        RefreshPending = true;
        QTimer::singleShot(0, this, [this] {
            if (RefreshPending)
                Refresh();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        Compose(p);
    }

private:
    void Compose(QPainter& p) const
    {
        if (CanvasActive)
            p.drawImage(0, 0, Drawing);
        p.translate(-Origin());
        for (const TShape& shape : Shapes)
            DrawShape(p, shape);
    }

    // Every pixel in the contrasting pattern: black and white alternating.
    static void Dot(QPainter& p, int x, int y)
    {
        p.fillRect(x, y, 1, 1, ((x + y) & 1) == 0 ? Qt::black : Qt::white);
    }

    static void DrawShape(QPainter& p, const TShape& shape)
    {
        const TRect r = shape.Bounds;
        if (shape.FrameWidth == 0) {
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    Dot(p, x, y);
            return;
        }
        for (int i = 0; i < shape.FrameWidth; ++i) {
            const TRect ring = r.Inflated(-i, -i);
            if (ring.IsEmpty())
                return;
            for (int x = ring.Left; x < ring.Right; ++x) {
                Dot(p, x, ring.Top);
                Dot(p, x, ring.Bottom - 1);
            }
            for (int y = ring.Top + 1; y < ring.Bottom - 1; ++y) {
                Dot(p, ring.Left, y);
                Dot(p, ring.Right - 1, y);
            }
        }
    }

    static QRegion ShapeRegion(const TShape& shape)
    {
        const QRect outer = ToQRect(shape.Bounds);
        if (shape.FrameWidth == 0)
            return QRegion(outer);
        const QRect inner = ToQRect(shape.Bounds.Inflated(-shape.FrameWidth, -shape.FrameWidth));
        return inner.isEmpty() ? QRegion(outer) : QRegion(outer).subtracted(QRegion(inner));
    }

    QImage Drawing;
    std::vector<TShape> Shapes;
    bool CanvasActive = false;
    bool RefreshPending = false;
};

// One per application object: an overlay of an application that is gone
// is forgotten, not deleted (its window went with the application).
TScreenOverlay* Overlay(bool create)
{
    static QPointer<TScreenOverlay> overlay;
    static QPointer<QCoreApplication> owner;
    if (!owner)
        overlay = nullptr;
    if (!overlay && create && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        owner = QCoreApplication::instance();
        overlay = new TScreenOverlay;
        QObject::connect(owner.data(), &QCoreApplication::aboutToQuit, overlay.data(), &QObject::deleteLater);
    }
    return overlay.data();
}

} // namespace

void PaintInverseRect(const TPoint& rectOrg, const TPoint& rectEnd)
{
    const TRect r = Rect(std::min(rectOrg.X, rectEnd.X), std::min(rectOrg.Y, rectEnd.Y),
                         std::max(rectOrg.X, rectEnd.X), std::max(rectOrg.Y, rectEnd.Y));
    if (r.IsEmpty())
        return;
    if (auto* overlay = Overlay(true))
        overlay->Toggle({r, 0});
}

void DrawInvertFrame(const TRect& screenRect, int width)
{
    if (screenRect.IsEmpty() || width < 1)
        return;
    if (auto* overlay = Overlay(true))
        overlay->Toggle({screenRect, width});
}

int ScreenOverlayShapeCount()
{
    const auto* overlay = Overlay(false);
    return overlay ? overlay->ShapeCount() : 0;
}

bool ScreenOverlayVisible()
{
    const auto* overlay = Overlay(false);
    return overlay && overlay->isVisible();
}

QImage ScreenOverlayImage()
{
    const auto* overlay = Overlay(false);
    return overlay ? overlay->Composed() : QImage();
}

TScreenCanvas::~TScreenCanvas() { FreeHandle(); }

void TScreenCanvas::CreateHandle()
{
    if (DC)
        return;
    auto* overlay = Overlay(true);
    if (!overlay)
        return;
    DC = std::make_unique<QPainter>(&overlay->DrawingImage());
    DC->translate(-overlay->Origin());
    SetPainter(DC.get());
    overlay->SetCanvasActive(true);
}

void TScreenCanvas::FreeHandle()
{
    if (!DC)
        return;
    SetPainter(nullptr);
    DC.reset();
    if (auto* overlay = Overlay(false))
        overlay->SetCanvasActive(false);
}

void TScreenCanvas::SetOrigin(int x, int y)
{
    CreateHandle();
    if (!DC)
        return;
    auto* overlay = Overlay(false);
    DC->resetTransform();
    DC->translate(QPoint(x, y) - (overlay ? overlay->Origin() : QPoint()));
}

void TScreenCanvas::Changed()
{
    if (auto* overlay = Overlay(false))
        overlay->RefreshLater();
}

// ---- Text

namespace {

struct TWorkBitmap {
    TBitmap Bitmap;
    int Allocations = 0;
};

// Shared by every cell; it only grows.
TWorkBitmap& WorkBitmap()
{
    static TWorkBitmap work;
    return work;
}

TAlignment Mirrored(TAlignment alignment)
{
    if (alignment == taLeftJustify)
        return taRightJustify;
    if (alignment == taRightJustify)
        return taLeftJustify;
    return alignment;
}

unsigned TextFlags(TAlignment alignment, bool wordWrap, bool rightToLeft)
{
    unsigned flags = DT_EXPANDTABS | DT_NOPREFIX;
    flags |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (wordWrap)
        flags |= DT_WORDBREAK;
    if (rightToLeft)
        flags |= DT_RTLREADING;
    return flags;
}

} // namespace

int WriteTextWorkBitmapAllocations() { return WorkBitmap().Allocations; }

void WriteText(TCanvas& canvas, const TRect& rect, int dx, int dy, const std::string& text, TAlignment alignment,
               bool wordWrap, bool rightToLeft)
{
    // Every brush colour is pure on a true-colour device.
    if (!wordWrap && text.find('\r') == std::string::npos) {
        if (canvas.RightToLeft() && !rightToLeft)
            alignment = Mirrored(alignment);
        int x = rect.Left + dx;
        if (alignment == taRightJustify)
            x = rect.Right - canvas.TextWidth(text) - 3;
        else if (alignment == taCenter)
            x = rect.Left + rect.Width() / 2 - canvas.TextWidth(text) / 2;
        canvas.TextRect(rect, x, rect.Top + dy, text);
        return;
    }
    const int width = rect.Width();
    const int height = rect.Height();
    if (width <= 0 || height <= 0)
        return;
    TWorkBitmap& work = WorkBitmap();
    if (work.Bitmap.Width() < width || work.Bitmap.Height() < height) {
        work.Bitmap.SetSize(std::max(work.Bitmap.Width(), width), std::max(work.Bitmap.Height(), height));
        ++work.Allocations;
    }
    TCanvas& cell = work.Bitmap.Canvas();
    cell.Font.Assign(canvas.Font);
    cell.Brush.Color = canvas.Brush.Color;
    cell.Brush.Bitmap.reset();
    cell.Brush.Style = bsSolid;
    cell.FillRect(Rect(0, 0, width, height));
    cell.Brush.Style = bsClear;
    if (canvas.RightToLeft())
        alignment = Mirrored(alignment);
    TRect inner = Rect(dx, dy, width - 1, height - 1);
    cell.DrawText(text, inner, TextFlags(alignment, wordWrap, rightToLeft));
    canvas.CopyRect(rect, work.Bitmap.Image(), Rect(0, 0, width, height));
}

void DrawCellTextEx(TCanvas& canvas, int, int, const std::string& text, const TRect& rect, TAlignment align,
                    TVertAlignment vertAlign, bool wordWrap, bool rightToLeft)
{
    int dy = 2;
    if (vertAlign == vaCenter)
        dy = std::max(1, (HeightOf(rect) - canvas.TextHeight("W")) / 2);
    else if (vertAlign == vaBottomJustify)
        dy = std::max(2, HeightOf(rect) - canvas.TextHeight("W"));
    WriteText(canvas, rect, 2, dy, text, align, wordWrap, rightToLeft);
}

void DrawCellText(TCanvas& canvas, int col, int row, const std::string& text, const TRect& rect, TAlignment align,
                  TVertAlignment vertAlign, bool rightToLeft)
{
    DrawCellTextEx(canvas, col, row, text, rect, align, vertAlign, align == taCenter, rightToLeft);
}

void DrawCellBitmap(TCanvas& canvas, int, int, const TGraphic* graphic, const TRect& rect)
{
    if (!graphic || graphic->Empty())
        return;
    canvas.Draw(rect.Left + (WidthOf(rect) - graphic->Width()) / 2,
                rect.Top + (HeightOf(rect) - graphic->Height()) / 2, *graphic);
}

std::unique_ptr<TFont> CreateRotatedFont(const TFont& font, int angle)
{
    auto rotated = std::make_unique<TFont>();
    rotated->Assign(font);
    if (QString::compare(ToQString(font.GetName()), "Default", Qt::CaseInsensitive) == 0 &&
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        rotated->SetName(FromQString(QGuiApplication::font().family()));
    rotated->SetEscapement(angle * 10);
    return rotated;
}

std::string MinimizeText(const std::string& text, const TCanvas& canvas, int maxWidth)
{
    std::string result = text;
    const int length = static_cast<int>(text.size());
    for (int i = 1; i <= length && canvas.TextWidth(result) > maxWidth;) {
        ++i;
        result = text.substr(0, static_cast<size_t>(std::max(0, length - i))) + "...";
    }
    return result;
}

TPoint GetAveCharSize(const TCanvas& canvas)
{
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += c;
    for (char c = 'a'; c <= 'z'; ++c)
        letters += c;
    return {canvas.TextWidth(letters) / 52, canvas.TextHeight(letters)};
}

// ---- Geometry and dialog units

bool PointInRect(const TPoint& p, const TRect& r)
{
    return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

bool PointInPolyRgn(const TPoint& p, std::span<const TPoint> points)
{
    if (points.size() < 3)
        return false;
    QPolygon polygon;
    for (const TPoint& point : points)
        polygon << ToQPoint(point);
    return polygon.containsPoint(ToQPoint(p), Qt::WindingFill);
}

namespace {

// The application font's average letter width and height.
TPoint DialogBaseUnits()
{
    const TCanvas measure;
    const TPoint size = GetAveCharSize(measure);
    return {std::max(size.X, 1), std::max(measure.TextHeight("W"), 1)};
}

std::uint16_t Scaled(int value, int numerator, int denominator)
{
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(value) * numerator / denominator);
}

} // namespace

std::uint16_t DialogUnitsToPixelsX(std::uint16_t units) { return Scaled(units, DialogBaseUnits().X, 4); }

std::uint16_t DialogUnitsToPixelsY(std::uint16_t units) { return Scaled(units, DialogBaseUnits().Y, 8); }

std::uint16_t PixelsToDialogUnitsX(std::uint16_t pixels) { return Scaled(pixels, 4, DialogBaseUnits().X); }

std::uint16_t PixelsToDialogUnitsY(std::uint16_t pixels) { return Scaled(pixels, 8, DialogBaseUnits().Y); }
