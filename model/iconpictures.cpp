// The icon pictures the icon file is first made from: the eight type roots,
// a package folder, a class, and fifteen spare tiles, each 32 x 32.
#include <QImage>
#include <mutex>

#include "model/iconlist.h"
#include "platform/win/resource.h"

namespace {

using TRgb = QRgb;

constexpr TRgb Silver = 0xFFC0C0C0;
constexpr TRgb Black = 0xFF000000;
constexpr TRgb White = 0xFFFFFFFF;

// A 3 x 5 pixel font, enough for the roots' letters; each row 3 bits.
struct TGlyph {
    char Letter;
    std::uint8_t Rows[5];
};
constexpr TGlyph Glyphs[] = {
    {'B', {6, 5, 6, 5, 6}}, {'b', {4, 4, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'S', {3, 4, 2, 1, 6}},
    {'I', {7, 2, 2, 2, 7}}, {'F', {7, 4, 6, 4, 4}}, {'$', {3, 6, 2, 3, 6}}, {'[', {6, 4, 4, 4, 6}},
};

void Fill(QImage& image, int x, int y, int w, int h, TRgb colour)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (image.valid(i, j))
                image.setPixel(i, j, colour);
}

void Frame(QImage& image, int x, int y, int w, int h, TRgb colour)
{
    Fill(image, x, y, w, 1, colour);
    Fill(image, x, y + h - 1, w, 1, colour);
    Fill(image, x, y, 1, h, colour);
    Fill(image, x + w - 1, y, 1, h, colour);
}

// The letter at 4 x 4 pixels per dot.
void Letter(QImage& image, char letter, TRgb colour)
{
    for (const TGlyph& glyph : Glyphs) {
        if (glyph.Letter != letter)
            continue;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph.Rows[row] & (4 >> col))
                    Fill(image, 10 + col * 4, 6 + row * 4, 4, 4, colour);
    }
}

QImage TypeRoot(int index)
{
    static const TRgb colours[] = {0xFF2F6FC0, 0xFF3C9A52, 0xFFC03030, 0xFF7A4FB0,
                                   0xFF1F3A6E, 0xFFF0A830, 0xFF2A8C8C, 0xFF805020};
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Silver);
    Fill(image, 3, 3, 26, 26, colours[index]);
    Frame(image, 3, 3, 26, 26, Black);
    Letter(image, Glyphs[index].Letter, White);
    return image;
}

QImage Folder()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Silver);
    Fill(image, 3, 7, 12, 4, 0xFFE0B040);
    Fill(image, 3, 10, 26, 17, 0xFFF0C850);
    Frame(image, 3, 10, 26, 17, Black);
    return image;
}

QImage Class()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Silver);
    Fill(image, 6, 10, 16, 16, 0xFF2F6FC0);
    Fill(image, 10, 6, 16, 4, 0xFF6F9FE0);
    Fill(image, 22, 6, 4, 16, 0xFF1F3A6E);
    Frame(image, 6, 10, 16, 16, Black);
    return image;
}

QImage Spare(int index)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Silver);
    const TRgb colour = qRgb(40 + index * 12, 160 - index * 6, 90 + index * 9);
    Fill(image, 6, 6, 20, 20, colour);
    Frame(image, 6, 6, 20, 20, Black);
    for (int dot = 0; dot <= index % 5; ++dot)
        Fill(image, 9 + dot * 3, 14, 2, 4, White);
    return image;
}

QImage Picture(int index)
{
    if (index < 8)
        return TypeRoot(index);
    if (index == 8)
        return Folder();
    if (index == 9)
        return Class();
    return Spare(index - 10);
}

} // namespace

void RegisterIconPictures()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < IconPictureCount; ++i) {
            // A bitmap resource is the BMP file image without its file header.
            const std::string file = BitmapFileImage(Picture(i));
            std::vector<std::uint8_t> dib(file.begin() + 14, file.end());
            RegisterResource(HInstance(), RT_BITMAP, "#" + std::to_string(IconResourceBase + i), std::move(dib));
        }
    });
}
