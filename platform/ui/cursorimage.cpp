#include "platform/ui/cursorimage.h"

#include <QBitmap>
#include <QPixmap>
#include <algorithm>
#include <cstring>

namespace {

constexpr int MaxCursorSide = 256;

// Little-endian reads over a bounded block; the caller checks the bounds.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool Tag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

bool Bit(const std::uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

QImage MonoImage(int width, int height)
{
    QImage image(width, height, QImage::Format_MonoLSB);
    image.setColorCount(2);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    return image;
}

QPoint ClampHotSpot(QPoint hot, int width, int height)
{
    return {std::clamp(hot.x(), 0, width - 1), std::clamp(hot.y(), 0, height - 1)};
}

// The layout of a device-independent bitmap holding an XOR and an AND plane.
struct TDibLayout {
    int Width = 0;
    int Height = 0; // of one plane
    int BitCount = 0;
    std::uint32_t Colors = 0;
    size_t Palette = 0;
    size_t XorBits = 0;
    size_t XorStride = 0;
    size_t AndBits = 0;
    size_t AndStride = 0;
};

std::optional<TDibLayout> ReadDibLayout(const std::uint8_t* p, size_t n)
{
    constexpr size_t infoHeaderSize = 40;
    if (n < infoHeaderSize)
        return std::nullopt;
    TDibLayout d;
    const std::uint32_t headerSize = Le32(p);
    const auto width = static_cast<std::int32_t>(Le32(p + 4));
    const auto height = static_cast<std::int32_t>(Le32(p + 8));
    d.BitCount = Le16(p + 14);
    if (headerSize < infoHeaderSize || headerSize > n || Le32(p + 16) != 0)
        return std::nullopt;
    if (width < 1 || width > MaxCursorSide || height < 2 || height > 2 * MaxCursorSide || height % 2 != 0)
        return std::nullopt;
    if (d.BitCount != 1 && d.BitCount != 4 && d.BitCount != 8 && d.BitCount != 24 && d.BitCount != 32)
        return std::nullopt;
    d.Width = width;
    d.Height = height / 2;
    d.Colors = Le32(p + 32);
    if (d.Colors == 0 && d.BitCount <= 8)
        d.Colors = 1u << d.BitCount;
    if (d.Colors > 256)
        return std::nullopt;
    d.Palette = headerSize;
    d.XorStride = static_cast<size_t>((d.Width * d.BitCount + 31) / 32) * 4;
    d.AndStride = static_cast<size_t>((d.Width + 31) / 32) * 4;
    d.XorBits = d.Palette + size_t{d.Colors} * 4;
    d.AndBits = d.XorBits + d.XorStride * static_cast<size_t>(d.Height);
    if (d.AndBits + d.AndStride * static_cast<size_t>(d.Height) > n)
        return std::nullopt;
    return d;
}

// Stored rows run bottom-up.
const std::uint8_t* StoredRow(const std::uint8_t* p, size_t plane, size_t stride, int height, int y)
{
    return p + plane + stride * static_cast<size_t>(height - 1 - y);
}

TCursorImage MonochromeFromDib(const std::uint8_t* p, const TDibLayout& d, QPoint hot)
{
    std::vector<std::uint8_t> andPlane;
    std::vector<std::uint8_t> xorPlane;
    for (int y = 0; y < d.Height; ++y) {
        const auto* a = StoredRow(p, d.AndBits, d.AndStride, d.Height, y);
        const auto* x = StoredRow(p, d.XorBits, d.XorStride, d.Height, y);
        andPlane.insert(andPlane.end(), a, a + d.AndStride);
        xorPlane.insert(xorPlane.end(), x, x + d.AndStride);
    }
    return TCursorImage::FromPlanes(d.Width, d.Height, andPlane.data(), xorPlane.data(),
                                    static_cast<int>(d.AndStride), hot);
}

QRgb ColorPixel(const std::uint8_t* p, const TDibLayout& d, const std::uint8_t* row, int x)
{
    const auto fromPalette = [&](unsigned index) {
        if (index >= d.Colors)
            return qRgb(0, 0, 0);
        const auto* q = p + d.Palette + size_t{index} * 4;
        return qRgb(q[2], q[1], q[0]);
    };
    switch (d.BitCount) {
    case 4: return fromPalette((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8: return fromPalette(row[x]);
    case 24: return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
    }
}

// A colour cursor: the AND plane makes pixels transparent, unless the
// picture carries an alpha channel of its own.
TCursorImage ColorFromDib(const std::uint8_t* p, const TDibLayout& d, QPoint hot)
{
    QImage image(d.Width, d.Height, QImage::Format_ARGB32);
    bool hasAlpha = false;
    for (int y = 0; y < d.Height; ++y) {
        const auto* row = StoredRow(p, d.XorBits, d.XorStride, d.Height, y);
        for (int x = 0; x < d.Width; ++x) {
            const QRgb c = ColorPixel(p, d, row, x);
            hasAlpha = hasAlpha || (d.BitCount == 32 && qAlpha(c) != 0);
            image.setPixel(x, y, c);
        }
    }
    for (int y = 0; y < d.Height; ++y) {
        const auto* andRow = StoredRow(p, d.AndBits, d.AndStride, d.Height, y);
        for (int x = 0; x < d.Width; ++x) {
            const QRgb c = image.pixel(x, y);
            const int alpha = hasAlpha ? qAlpha(c) : (Bit(andRow, x) ? 0 : 255);
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
        }
    }
    return TCursorImage::Color(image, hot);
}

std::optional<TCursorImage> ReadImage(const std::uint8_t* p, size_t n, QPoint hot)
{
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(p, png, 8) == 0) {
        const QImage image = QImage::fromData(p, static_cast<int>(n), "PNG");
        if (image.isNull() || image.width() > MaxCursorSide || image.height() > MaxCursorSide)
            return std::nullopt;
        return TCursorImage::Color(image.convertToFormat(QImage::Format_ARGB32), hot);
    }
    const auto layout = ReadDibLayout(p, n);
    if (!layout)
        return std::nullopt;
    return layout->BitCount == 1 ? MonochromeFromDib(p, *layout, hot) : ColorFromDib(p, *layout, hot);
}

// An icon or cursor file (as an animated cursor's frames are): its first
// image, with the hot spot of its directory entry (an icon's centre).
std::optional<TCursorImage> ReadIconFile(const std::uint8_t* p, size_t n)
{
    constexpr size_t dirSize = 6;
    constexpr size_t entrySize = 16;
    if (n < dirSize + entrySize || Le16(p) != 0 || Le16(p + 4) == 0)
        return std::nullopt;
    const std::uint16_t type = Le16(p + 2);
    if (type != 1 && type != 2)
        return std::nullopt;
    const std::uint8_t* entry = p + dirSize;
    const size_t size = Le32(entry + 8);
    const size_t offset = Le32(entry + 12);
    if (offset > n || size > n - offset)
        return std::nullopt;
    const int side = entry[0] == 0 ? 256 : entry[0];
    const QPoint hot = type == 2 ? QPoint(Le16(entry + 4), Le16(entry + 6)) : QPoint(side / 2, side / 2);
    return ReadImage(p + offset, size, hot);
}

// The chunks of a RIFF block: calls visit(id, data, size) until it says stop.
template <class F> void ForEachChunk(const std::uint8_t* p, size_t n, F visit)
{
    size_t at = 0;
    while (n - at >= 8) {
        const std::uint8_t* id = p + at;
        const size_t size = Le32(p + at + 4);
        if (size > n - at - 8)
            return;
        if (!visit(id, p + at + 8, size))
            return;
        at += 8 + size + (size & 1);
        if (at > n)
            return;
    }
}

} // namespace

TCursorImage TCursorImage::Monochrome(QImage bitmap, QImage mask, QPoint hotSpot)
{
    TCursorImage image;
    image.Bits = std::move(bitmap);
    image.MaskBits = std::move(mask);
    image.Hot = ClampHotSpot(hotSpot, image.Bits.width(), image.Bits.height());
    return image;
}

TCursorImage TCursorImage::Color(QImage argb, QPoint hotSpot)
{
    TCursorImage image;
    image.Argb = std::move(argb);
    image.Hot = ClampHotSpot(hotSpot, image.Argb.width(), image.Argb.height());
    return image;
}

TCursorImage TCursorImage::FromPlanes(int width, int height, const std::uint8_t* andPlane,
                                      const std::uint8_t* xorPlane, int stride, QPoint hotSpot)
{
    QImage bitmap = MonoImage(width, height);
    QImage mask = MonoImage(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* andRow = andPlane + static_cast<size_t>(y) * static_cast<size_t>(stride);
        const auto* xorRow = xorPlane + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < width; ++x) {
            const bool a = Bit(andRow, x);
            const bool o = Bit(xorRow, x);
            // Transparent where the screen stays (AND 1, XOR 0); black for
            // black and for the inverted pixel Qt cannot show; white else.
            mask.setPixel(x, y, (a && !o) ? 0 : 1);
            bitmap.setPixel(x, y, a == o ? 1 : 0);
        }
    }
    return Monochrome(std::move(bitmap), std::move(mask), hotSpot);
}

QCursor TCursorImage::ToQCursor() const
{
    if (!IsMonochrome())
        return QCursor(QPixmap::fromImage(Argb), Hot.x(), Hot.y());
    return QCursor(QBitmap::fromImage(Bits), QBitmap::fromImage(MaskBits), Hot.x(), Hot.y());
}

std::optional<TCursorImage> ReadCursorResource(const std::vector<std::uint8_t>& data)
{
    if (data.size() < 4)
        return std::nullopt;
    const QPoint hot(Le16(data.data()), Le16(data.data() + 2));
    return ReadImage(data.data() + 4, data.size() - 4, hot);
}

std::optional<TCursorImage> ReadAniCursor(const std::vector<std::uint8_t>& data)
{
    const std::uint8_t* p = data.data();
    if (data.size() < 12 || !Tag(p, "RIFF") || !Tag(p + 8, "ACON"))
        return std::nullopt;
    const size_t riffEnd = std::min<size_t>(data.size(), size_t{8} + Le32(p + 4));
    if (riffEnd < 12)
        return std::nullopt;
    constexpr std::uint32_t framesAreIcons = 1;
    bool iconFrames = false;
    const std::uint8_t* frame = nullptr;
    size_t frameSize = 0;
    ForEachChunk(p + 12, riffEnd - 12, [&](const std::uint8_t* id, const std::uint8_t* body, size_t size) {
        if (Tag(id, "anih") && size >= 36)
            iconFrames = (Le32(body + 32) & framesAreIcons) != 0;
        if (Tag(id, "LIST") && size >= 4 && Tag(body, "fram") && !frame) {
            ForEachChunk(body + 4, size - 4, [&](const std::uint8_t* subId, const std::uint8_t* sub, size_t subSize) {
                if (!Tag(subId, "icon"))
                    return true;
                frame = sub;
                frameSize = subSize;
                return false;
            });
        }
        return true;
    });
    if (!iconFrames || !frame)
        return std::nullopt;
    return ReadIconFile(frame, frameSize);
}
