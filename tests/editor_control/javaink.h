#pragma once
// Reading the Java tables' styles back from the pixels of a drawn editor:
// a keyword's ink is heavier than the same word's as an identifier, a
// comment's ink is blue, and the strokes of a string lean to the right.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/control/syntaxmemo.h"
#include "tests/waitfor.h"

// "while" is a keyword on the first row and part of the identifier
// "$while" on the second; the capitals "III" are an identifier, a string's
// text and a comment's text.
inline const std::string JavaStyleText = "while III;\r$while \"III\";\r/* III */\r";

// The face the pixel tests measure, whatever the machine's default is.
inline void UseTestFace(TCustomSyntaxMemo& memo) { memo.Font().SetName("DejaVu Sans Mono"); }

class TJavaInk {
public:
    TJavaInk(const QImage& image, const TCustomSyntaxMemo& memo)
        : Image(image), Left(memo.LeftRefPoint()), Width(memo.GetCharWidth()), Height(memo.GetLineHeight())
    {
    }

    QRect Cells(int row, int column, int count) const
    {
        return QRect(Left + column * Width, row * Height, count * Width, Height);
    }
    // The sum of how much darker than white each pixel is.
    long Darkness(const QRect& r) const
    {
        long sum = 0;
        Each(r, [&](QRgb p, int, int) { sum += 255 - qGray(p); });
        return sum;
    }
    int BluePixels(const QRect& r) const
    {
        int count = 0;
        Each(r, [&](QRgb p, int, int) { count += qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60; });
        return count;
    }
    int InkPixels(const QRect& r) const
    {
        int count = 0;
        Each(r, [&](QRgb p, int, int) { count += qGray(p) < 160; });
        return count;
    }
    // How far right the ink of the top third stands of the ink of the
    // bottom third: about 0 for upright strokes, positive for italics.
    double Slant(const QRect& r) const
    {
        const int third = r.height() / 3;
        return CentreX(QRect(r.left(), r.top(), r.width(), third + 1)) -
               CentreX(QRect(r.left(), r.bottom() - third, r.width(), third + 1));
    }

    // The three styles of JavaStyleText, drawn from the top left.
    void ExpectJavaStyles() const
    {
        const long keyword = Darkness(Cells(0, 0, 5));
        const long identifier = Darkness(Cells(1, 1, 5));
        EXPECT_GT(identifier, 0);
        EXPECT_GT(keyword * 100, identifier * 115) << "the keyword is not bold";
        EXPECT_GT(BluePixels(Cells(2, 0, 9)), 10) << "the comment is not blue";
        EXPECT_EQ(BluePixels(Cells(0, 0, 10)), 0);
        EXPECT_GT(Slant(Cells(1, 8, 3)), 0.5) << "the string is not italic";
        EXPECT_GT(Slant(Cells(2, 3, 3)), 0.5) << "the comment is not italic";
        EXPECT_LT(std::abs(Slant(Cells(0, 6, 3))), 0.3) << "the identifier leans";
    }

private:
    template <class F>
    void Each(const QRect& r, F f) const
    {
        const QRect inside = r.intersected(Image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                f(Image.pixel(x, y), x, y);
    }
    double CentreX(const QRect& r) const
    {
        double sum = 0;
        double weight = 0;
        Each(r, [&](QRgb p, int x, int) {
            const int ink = 255 - qGray(p);
            sum += static_cast<double>(ink) * x;
            weight += ink;
        });
        return weight > 0 ? sum / weight : 0;
    }

    QImage Image;
    int Left;
    int Width;
    int Height;
};

// A printed JavaStyleText: its PDF names a bold and a slanted face, and its
// first page, rasterised, has blue ink beside the black when printed in
// colour, none in black and white.
inline void ExpectPrintedJavaStyles(const std::string& pdf, const std::string& scratch, bool colour = true)
{
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(EventWaitMilliseconds());
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString fonts = run("pdffonts", {QString::fromStdString(pdf)});
    EXPECT_TRUE(fonts.contains("Bold")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("Oblique") || fonts.contains("Italic")) << fonts.toStdString();
    const QString png = QString::fromStdString(scratch);
    run("pdftoppm", {"-r", "150", "-f", "1", "-l", "1", "-png", "-singlefile", QString::fromStdString(pdf), png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    int blue = 0;
    int black = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            blue += qBlue(p) > qRed(p) + 60 && qBlue(p) > qGreen(p) + 60;
            black += qGray(p) < 80;
        }
    if (colour)
        EXPECT_GT(blue, 20) << "no blue comment on paper";
    else
        EXPECT_EQ(blue, 0);
    EXPECT_GT(black, 20);
}
