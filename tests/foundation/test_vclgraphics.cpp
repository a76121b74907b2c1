// The drawing half of the window utilities, checked on off-screen images and
// widgets: a few pixels per behaviour.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/vclgraphics.h"
#include "platform/ui/application.h"
#include "platform/ui/qtstring.h"
#include "resources/controlbitmaps.h"
#include "tests/testfont.h"

namespace {

class TVclGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
    }
    void TearDown() override { App.reset(); }

    static QImage Filled(int w, int h, TColor color)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(ToQColor(color));
        return image;
    }
    static TColor At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

    // A 4 x 4 one-bit glyph: black at (1, 1) and (2, 2), white elsewhere.
    static void MakeMonoGlyph(TBitmap& glyph)
    {
        QImage image = Filled(4, 4, clWhite);
        image.setPixelColor(1, 1, Qt::black);
        image.setPixelColor(2, 2, Qt::black);
        glyph.SetImage(image, true);
    }

    std::unique_ptr<TApplication> App;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};

TEST_F(TVclGraphicsTest, MonochromeGlyphKeepsItsBlackWhateverTransparentColourIsPassed)
{
    TBitmap glyph;
    MakeMonoGlyph(glyph);
    struct TCase {
        TColor Transparent;
        TColor AtGlyph;
        TColor AtBackground;
    };
    const TCase cases[] = {
        {clBlack, clBlack, clGreen},
        {clRed, clBlack, clGreen},
        {clDefault, clBlack, clGreen},
        {clNone, clBlack, clWhite}, // opaque
    };
    for (const TCase& c : cases) {
        QImage image = Filled(8, 8, clGreen);
        {
            TCanvas canvas(&image);
            DrawBitmapTransparent(canvas, 2, 2, glyph, c.Transparent);
        }
        SCOPED_TRACE(c.Transparent);
        EXPECT_EQ(At(image, 3, 3), c.AtGlyph);
        EXPECT_EQ(At(image, 4, 4), c.AtGlyph);
        EXPECT_EQ(At(image, 2, 2), c.AtBackground);
        EXPECT_EQ(At(image, 0, 0), clGreen); // outside the bitmap
    }
}

TEST_F(TVclGraphicsTest, ColourBitmapWithDefaultKeysOutItsBottomLeftColour)
{
    QImage source = Filled(4, 4, clBlue);
    source.setPixelColor(1, 1, Qt::red);
    source.setPixelColor(3, 0, Qt::white);
    TBitmap bitmap;
    bitmap.SetImage(source);
    QImage image = Filled(6, 6, clGreen);
    {
        TCanvas canvas(&image);
        DrawBitmapTransparent(canvas, 0, 0, bitmap, clDefault);
    }
    EXPECT_EQ(At(image, 0, 0), clGreen);
    EXPECT_EQ(At(image, 1, 1), clRed);
    EXPECT_EQ(At(image, 3, 0), clWhite);
}

TEST_F(TVclGraphicsTest, StretchedDrawingRepeatsWholePixelsAndKeysOutExactly)
{
    TBitmap glyph;
    MakeMonoGlyph(glyph);
    QImage image = Filled(10, 10, clGreen);
    {
        TCanvas canvas(&image);
        StretchBitmapRectTransparent(canvas, 0, 0, 8, 8, Rect(0, 0, 4, 4), glyph, clBlack);
        // A source rectangle of its own: only the lower right quarter.
        DrawBitmapRectTransparent(canvas, 8, 8, Rect(2, 2, 4, 4), glyph, clDefault);
    }
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            EXPECT_EQ(At(image, x, y), clBlack) << x << "," << y;
    EXPECT_EQ(At(image, 1, 1), clGreen);
    EXPECT_EQ(At(image, 4, 3), clGreen); // no blended edge
    EXPECT_EQ(At(image, 8, 8), clBlack);
    EXPECT_EQ(At(image, 9, 9), clGreen);

    TBitmap empty;
    TCanvas canvas(&image);
    DrawBitmapTransparent(canvas, 0, 0, empty, clDefault); // nothing, no crash
}

TEST_F(TVclGraphicsTest, BitmapCellPastTheSheetIsEmptyAndOtherGraphicsSitOnSilver)
{
    TBitmap sheet(30, 10);
    sheet.Canvas().Brush.Color = clBlue;
    sheet.Canvas().FillRect(Rect(0, 0, 30, 10));
    sheet.Transparent = true;
    TBitmap cell;
    AssignBitmapCell(&sheet, &cell, 0, 1, 7); // one column: the cell lies past the sheet
    ASSERT_EQ(cell.Width(), 30);
    ASSERT_EQ(cell.Height(), 10);
    EXPECT_EQ(cell.Pixel(0, 0), clBlack);
    EXPECT_TRUE(cell.Transparent);
    AssignBitmapCell(&sheet, &cell, 3, 1, 4);
    EXPECT_EQ(cell.Width(), 10);
    EXPECT_EQ(cell.Pixel(5, 5), clBlack);

    TIcon icon;
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(12, 3, Qt::red);
    icon.SetImage(picture);
    AssignBitmapCell(&icon, &cell, 2, 1, 1);
    ASSERT_EQ(cell.Width(), 10);
    EXPECT_EQ(cell.Pixel(2, 3), clRed);
    EXPECT_EQ(cell.Pixel(0, 0), clSilver);
    EXPECT_TRUE(cell.Transparent);
    AssignBitmapCell(&icon, nullptr, 2, 1, 1); // nothing, no crash
}

TEST_F(TVclGraphicsTest, TwoColourPatternStartsWithTheSecondColour)
{
    const auto pattern = CreateTwoColorsBrushPattern(clRed, clBlue);
    ASSERT_EQ(pattern->Width(), 8);
    ASSERT_EQ(pattern->Height(), 8);
    const struct {
        int X, Y;
        TColor Expected;
    } cases[] = {{0, 0, clBlue}, {1, 1, clBlue}, {1, 0, clRed}, {0, 1, clRed}, {7, 7, clBlue}, {6, 7, clRed}};
    for (const auto& c : cases)
        EXPECT_EQ(pattern->Pixel(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
}

TEST_F(TVclGraphicsTest, BitmapsComeFromTheResourcesOrNil)
{
    RegisterControlBitmaps();
    EXPECT_EQ(MakeBitmap("NO_SUCH_BITMAP"), nullptr);
    EXPECT_EQ(MakeBitmapID(999), nullptr);
    const auto arrow = MakeModuleBitmap(SystemModule(), 32738);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Width(), 7);
    EXPECT_EQ(arrow->Height(), 4);
    EXPECT_NE(MakeBitmap("RXSPINUP"), nullptr);
    EXPECT_EQ(MakeIcon("NO_SUCH_ICON"), nullptr);
}

TEST_F(TVclGraphicsTest, IconComesFromAnIconGroupResource)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(5, 6, Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    RegisterResource(HInstance(), "#3", "#7", std::vector<std::uint8_t>(png.begin(), png.end()));
    const std::vector<std::uint8_t> group = {0, 0, 1, 0, 1, 0, // one image
                                             16, 16, 0, 0, 1, 0, 32, 0,
                                             static_cast<std::uint8_t>(png.size() & 0xFF),
                                             static_cast<std::uint8_t>(png.size() >> 8), 0, 0, 7, 0};
    RegisterResource(HInstance(), "#14", "MAINICON", group);
    const auto icon = MakeIcon("MAINICON");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 16);
    EXPECT_EQ(qAlpha(icon->Image().pixel(0, 0)), 0);
    EXPECT_EQ(FromQColor(icon->Image().pixelColor(5, 6)), clRed);
    RegisterResource(HInstance(), "#14", "BROKENICON", {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 4, 0, 0, 0, 8, 0});
    EXPECT_EQ(MakeIcon("BROKENICON"), nullptr);
}

TEST_F(TVclGraphicsTest, DisabledBitmapHasShadowAndHighlightOnButtonFace)
{
    QImage source = Filled(6, 6, clGray);
    source.setPixelColor(2, 2, Qt::black);
    TBitmap glyph;
    glyph.SetImage(source);
    const auto disabled = CreateDisabledBitmap(glyph, clBlack);
    ASSERT_EQ(disabled->Width(), 6);
    EXPECT_EQ(disabled->Pixel(2, 2), ColorToRGB(clBtnShadow));
    EXPECT_EQ(disabled->Pixel(3, 3), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(disabled->Pixel(0, 0), ColorToRGB(clBtnFace));
    const auto plain = CreateDisabledBitmapEx(glyph, clBlack, clRed, clBlue, clLime, false);
    EXPECT_EQ(plain->Pixel(2, 2), clLime);
    EXPECT_EQ(plain->Pixel(3, 3), clRed);
}

TEST_F(TVclGraphicsTest, ChangedColourReplacesOnlyThatColour)
{
    QImage source = Filled(3, 3, clWhite);
    source.setPixelColor(1, 1, Qt::red);
    TBitmap bitmap;
    bitmap.SetImage(source);
    const auto changed = ChangeBitmapColor(bitmap, clRed, clBlue);
    EXPECT_EQ(changed->Pixel(1, 1), clBlue);
    EXPECT_EQ(changed->Pixel(0, 0), clWhite);
}

TEST_F(TVclGraphicsTest, IconToBitmapToIconKeepsTheTransparentPixels)
{
    QImage source = Filled(4, 4, clFuchsia);
    source.setPixelColor(1, 2, Qt::red);
    TBitmap bitmap;
    bitmap.SetImage(source);
    const auto icon = CreateIconFromBitmap(&bitmap, clDefault);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(qAlpha(icon->Image().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon->Image().pixel(1, 2)), 255);
    const auto back = CreateBitmapFromIcon(icon.get(), clLime);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Pixel(0, 0), clLime);
    EXPECT_EQ(back->Pixel(1, 2), clRed);
    EXPECT_TRUE(back->Transparent);
    const auto again = CreateIconFromBitmap(back.get(), clDefault);
    EXPECT_EQ(qAlpha(again->Image().pixel(3, 3)), 0);
    EXPECT_EQ(FromQColor(again->Image().pixelColor(1, 2)), clRed);
    EXPECT_EQ(CreateBitmapFromIcon(nullptr, clLime), nullptr);
    EXPECT_EQ(CreateIconFromBitmap(nullptr, clLime), nullptr);
}

TEST_F(TVclGraphicsTest, DisabledImageListPictureLeavesTransparentPixelsAlone)
{
    TImageList images(4, 4);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(1, 1, Qt::red);
    images.Add(picture);
    QImage image = Filled(6, 6, clAqua);
    {
        TCanvas canvas(&image);
        canvas.Brush.Color = clYellow;
        ImageListDrawDisabled(&images, canvas, 0, 0, 0, clWhite, clGray, true);
        EXPECT_EQ(canvas.Brush.Color, clYellow);
        ImageListDrawDisabled(nullptr, canvas, 0, 0, 0, clWhite, clGray, true);
        ImageListDrawDisabled(&images, canvas, 0, 0, 5, clWhite, clGray, true);
    }
    EXPECT_EQ(At(image, 1, 1), clGray);
    EXPECT_EQ(At(image, 2, 2), clWhite);
    EXPECT_EQ(At(image, 0, 0), clAqua);
    EXPECT_EQ(At(image, 3, 3), clAqua);
}

// A windowless control of one colour that notes whether it painted a copy.
class TPatch : public TCustomControl {
public:
    TPatch(QWidget* parent, TColor color, bool graphic) : TCustomControl(parent), Color(color), Graphic(graphic) {}
    bool IsGraphicControl() const override { return Graphic; }
    bool PaintedCopy = false;

protected:
    void Paint(TCanvas& canvas) override
    {
        PaintedCopy = PaintedCopy || IsPaintingCopy();
        canvas.Brush.Color = Color;
        canvas.FillRect(ClientRect());
    }

private:
    TColor Color;
    bool Graphic;
};

TEST_F(TVclGraphicsTest, ParentImageShowsBackgroundAndEarlierSiblingsOnly)
{
    TPatch parent(nullptr, clGreen, false);
    parent.resize(100, 100);
    auto* earlier = new TPatch(&parent, clRed, true);
    earlier->setGeometry(0, 0, 30, 30);
    auto* control = new TPatch(&parent, clWhite, true);
    control->setGeometry(20, 20, 40, 40);
    auto* later = new TPatch(&parent, clBlue, true);
    later->setGeometry(50, 50, 30, 30);
    parent.show();

    QImage image = Filled(40, 40, clBlack);
    {
        TCanvas canvas(&image);
        CopyParentImage(control, canvas);
        CopyParentImage(nullptr, canvas);
        CopyParentImage(&parent, canvas); // no parent: nothing
    }
    EXPECT_EQ(At(image, 5, 5), clRed);     // under the earlier sibling
    EXPECT_EQ(At(image, 20, 20), clGreen); // the parent's own painting
    EXPECT_EQ(At(image, 35, 35), clGreen); // the later sibling is not below
    EXPECT_TRUE(parent.PaintedCopy);
    EXPECT_FALSE(parent.IsPaintingCopy());
}

TEST_F(TVclGraphicsTest, GradientBandsAsATable)
{
    const TColor start = RGB(0, 0, 0);
    const TColor end = RGB(90, 0, 0);
    struct TCase {
        std::uint8_t Colors;
        int Height;
        TFillDirection Direction;
        std::vector<int> Red; // per row, top first
    };
    const TCase cases[] = {
        {0, 10, fdTopToBottom, std::vector<int>(10, 0)},
        {1, 10, fdTopToBottom, std::vector<int>(10, 0)},
        {255, 10, fdTopToBottom, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {2, 7, fdTopToBottom, {0, 0, 0, 90, 90, 90, 90}},
        {2, 7, fdBottomToTop, {90, 90, 90, 0, 0, 0, 0}},
        {255, 10, fdBottomToTop, {90, 80, 70, 60, 50, 40, 30, 20, 10, 0}},
    };
    for (const TCase& c : cases) {
        QImage image = Filled(4, c.Height, clWhite);
        {
            TCanvas canvas(&image);
            GradientFillRect(canvas, Rect(0, 0, 4, c.Height), start, end, c.Direction, c.Colors);
        }
        SCOPED_TRACE(static_cast<int>(c.Colors));
        for (int y = 0; y < c.Height; ++y)
            EXPECT_EQ(image.pixelColor(3, y).red(), c.Red[static_cast<size_t>(y)]) << "row " << y;
    }
    QImage image = Filled(4, 4, clWhite);
    TCanvas canvas(&image);
    GradientFillRect(canvas, Rect(3, 3, 1, 1), start, end, fdLeftToRight, 10); // inverted: nothing
    canvas.SetPainter(nullptr);
    EXPECT_EQ(At(image, 2, 2), clWhite);
}

TEST_F(TVclGraphicsTest, HorizontalGradientRunsLeftToRight)
{
    QImage image = Filled(10, 2, clWhite);
    {
        TCanvas canvas(&image);
        GradientFillRect(canvas, Rect(0, 0, 10, 2), RGB(0, 0, 0), RGB(0, 90, 0), fdLeftToRight, 255);
    }
    EXPECT_EQ(image.pixelColor(0, 1).green(), 0);
    EXPECT_EQ(image.pixelColor(5, 1).green(), 50);
    EXPECT_EQ(image.pixelColor(9, 1).green(), 90);
}

TEST_F(TVclGraphicsTest, ShadeDrawsDiagonalsFourPixelsApart)
{
    QImage image = Filled(8, 8, clWhite);
    {
        TCanvas canvas(&image);
        ShadeRect(canvas, Rect(0, 0, 8, 8));
    }
    const int rows[4] = {0x11, 0x22, 0x44, 0x88};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(image, x, y), (rows[y % 4] & (0x80 >> x)) ? clBlack : clWhite) << x << "," << y;
}

class TCellTextTest : public TVclGraphicsTest {
protected:
    void SetUp() override
    {
        TVclGraphicsTest::SetUp();
        Family = TestFontFamily();
    }
    // The text drawn in black on white into a cell of the image.
    QImage Cell(int w, int h, const std::function<void(TCanvas&)>& draw, const QWidget* control = nullptr)
    {
        QImage image = Filled(w, h, clWhite);
        TCanvas canvas(&image);
        canvas.SetControl(control);
        canvas.Font.SetName(Family);
        canvas.Font.SetSize(10);
        canvas.Font.SetColor(clBlack);
        canvas.Brush.Color = clWhite;
        draw(canvas);
        canvas.SetPainter(nullptr);
        return image;
    }
    static QRect Ink(const QImage& image)
    {
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }
    std::string Family;
};

TEST_F(TCellTextTest, CentredTextWrapsAndLeftTextDoesNot)
{
    const std::string text = "word word word word";
    const QRect centred = Ink(Cell(60, 80, [&](TCanvas& c) {
        DrawCellText(c, 0, 0, text, Rect(0, 0, 60, 80), taCenter, vaTopJustify);
    }));
    const QRect left = Ink(Cell(60, 80, [&](TCanvas& c) {
        DrawCellText(c, 0, 0, text, Rect(0, 0, 60, 80), taLeftJustify, vaTopJustify);
    }));
    TCanvas measure;
    measure.Font.SetName(Family);
    measure.Font.SetSize(10);
    const int lineHeight = measure.TextHeight("W");
    EXPECT_GT(centred.height(), 2 * lineHeight);
    EXPECT_LT(left.height(), lineHeight);
    EXPECT_GE(left.right(), 57); // runs on to the cell's edge
}

TEST_F(TCellTextTest, RightAlignedTextEndsThreePixelsBeforeTheEdge)
{
    const QRect ink = Ink(Cell(100, 30, [](TCanvas& c) {
        DrawCellTextEx(c, 0, 0, "MMM", Rect(0, 0, 100, 30), taRightJustify, vaCenter, false);
    }));
    EXPECT_LE(ink.right(), 100 - 3 - 1);
    EXPECT_GE(ink.right(), 100 - 3 - 3);
}

TEST_F(TCellTextTest, VerticalOffsetsAreAtLeastOneForCentreAndTwoForBottom)
{
    TCanvas measure;
    measure.Font.SetName(Family);
    measure.Font.SetSize(10);
    const int h = measure.TextHeight("W"); // a cell no taller than the text
    auto top = [&](TVertAlignment v) {
        return Ink(Cell(60, h + 10, [&](TCanvas& c) {
                   DrawCellTextEx(c, 0, 0, "W", Rect(0, 5, 60, 5 + h), taLeftJustify, v, false);
               })).top();
    };
    const int atTop = top(vaTopJustify); // 2 below the top
    EXPECT_EQ(top(vaCenter), atTop - 1);
    EXPECT_EQ(top(vaBottomJustify), atTop);
}

TEST_F(TCellTextTest, RightToLeftCanvasMirrorsLeftAlignmentUnlessTheFlagIsSet)
{
    QWidget rtl;
    rtl.setLayoutDirection(Qt::RightToLeft);
    const QRect mirrored = Ink(Cell(100, 30, [](TCanvas& c) {
        DrawCellTextEx(c, 0, 0, "MMM", Rect(0, 0, 100, 30), taLeftJustify, vaCenter, false, false);
    }, &rtl));
    EXPECT_GE(mirrored.right(), 100 - 3 - 3);
    const QRect kept = Ink(Cell(100, 30, [](TCanvas& c) {
        DrawCellTextEx(c, 0, 0, "MMM", Rect(0, 0, 100, 30), taLeftJustify, vaCenter, false, true);
    }, &rtl));
    EXPECT_LE(kept.left(), 4);
    // The wrapped path mirrors whatever the flag says.
    const QRect wrapped = Ink(Cell(100, 30, [](TCanvas& c) {
        DrawCellTextEx(c, 0, 0, "MMM", Rect(0, 0, 100, 30), taLeftJustify, vaTopJustify, true, true);
    }, &rtl));
    EXPECT_GT(wrapped.left(), 50);
}

TEST_F(TCellTextTest, WrappedCellsShareOneWorkBitmapThatOnlyGrows)
{
    const int before = WriteTextWorkBitmapAllocations();
    Cell(300, 300, [](TCanvas& c) {
        for (int i = 0; i < 3; ++i)
            WriteText(c, Rect(0, 0, 2000, 1500), 2, 2, "a b", taLeftJustify, true);
        WriteText(c, Rect(0, 0, 20, 15), 2, 2, "a b", taLeftJustify, true);
    });
    EXPECT_EQ(WriteTextWorkBitmapAllocations(), before + 1);
}

TEST_F(TCellTextTest, MinimizedTextKeepsItsStartAndDots)
{
    // Dots narrower than letters, as in most faces.
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_GE(id, 0);
    TCanvas c;
    c.Font.SetName(QFontDatabase::applicationFontFamilies(id).value(0).toStdString());
    c.Font.SetSize(10);
    ASSERT_LT(c.TextWidth("MMM..."), c.TextWidth("MMMMM"));
    const struct {
        std::string Text;
        int Width;
        std::string Expected;
    } cases[] = {
        {"MMMMM", c.TextWidth("MMMMM"), "MMMMM"},
        {"MMMMM", c.TextWidth("MMM..."), "MMM..."},
        {"abcde", 1, "..."},
        {"", 0, ""},
        {"ab", 1, "..."},
    };
    for (const auto& k : cases)
        EXPECT_EQ(MinimizeText(k.Text, c, k.Width), k.Expected) << k.Text << " " << k.Width;
}

TEST_F(TCellTextTest, GraphicIsCentredInTheCell)
{
    TBitmap bitmap(4, 2);
    bitmap.Canvas().Brush.Color = clBlack;
    bitmap.Canvas().FillRect(Rect(0, 0, 4, 2));
    const QImage image = Cell(20, 20, [&](TCanvas& c) {
        DrawCellBitmap(c, 0, 0, &bitmap, Rect(10, 10, 20, 20));
        DrawCellBitmap(c, 0, 0, nullptr, Rect(0, 0, 10, 10));
    });
    EXPECT_EQ(Ink(image), QRect(13, 14, 4, 2));
}

TEST_F(TCellTextTest, RotatedTextStandsAboveItsStartPoint)
{
    TFont font;
    font.SetName("Default");
    font.SetStyle(fsBold);
    const auto rotated = CreateRotatedFont(font, 90);
    EXPECT_EQ(rotated->GetEscapement(), 900);
    EXPECT_EQ(rotated->GetName(), FromQString(QGuiApplication::font().family()));
    EXPECT_EQ(rotated->GetStyle(), fsBold);
    const QImage image = Cell(100, 120, [&](TCanvas& c) {
        c.Font.Assign(*rotated);
        c.Font.SetColor(clBlack);
        c.Brush.Style = bsClear;
        c.TextOut(40, 100, "Rotated");
    });
    const QRect ink = Ink(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.height(), 2 * ink.width());
    EXPECT_LE(ink.bottom(), 100);
    EXPECT_GE(ink.left(), 40);
}

TEST_F(TVclGraphicsTest, PointTestsIncludeEdgesAndNeedAPolygon)
{
    const TRect r = Rect(0, 0, 10, 10);
    EXPECT_TRUE(PointInRect({10, 10}, r));
    EXPECT_TRUE(PointInRect({10, 0}, r));
    EXPECT_TRUE(PointInRect({0, 10}, r));
    EXPECT_FALSE(PointInRect({11, 5}, r));
    const TPoint triangle[] = {{0, 0}, {20, 0}, {0, 20}};
    EXPECT_TRUE(PointInPolyRgn({5, 5}, triangle));
    EXPECT_FALSE(PointInPolyRgn({15, 15}, triangle));
    EXPECT_FALSE(PointInPolyRgn({1, 0}, std::span<const TPoint>(triangle, 2)));
}

TEST_F(TVclGraphicsTest, ArithmeticRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 2, 3), 5);
    EXPECT_EQ(MulDiv(0x40000000, 4, 8), 0x20000000); // 64-bit product
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(PaletteColor(clRed), clRed | clPaletteRelative);
    EXPECT_EQ(PaletteEntries(0), 0);
    EXPECT_EQ(WidthOf(Rect(3, 4, 10, 20)), 7);
    EXPECT_EQ(HeightOf(Rect(3, 4, 10, 20)), 16);
}

TEST_F(TVclGraphicsTest, DialogUnitsFollowTheApplicationFont)
{
    const TCanvas measure;
    const TPoint average = GetAveCharSize(measure);
    EXPECT_EQ(DialogUnitsToPixelsX(4), average.X);
    EXPECT_EQ(DialogUnitsToPixelsY(8), measure.TextHeight("W"));
    EXPECT_EQ(PixelsToDialogUnitsX(static_cast<std::uint16_t>(average.X)), 4);
    EXPECT_EQ(PixelsToDialogUnitsY(static_cast<std::uint16_t>(measure.TextHeight("W"))), 8);
}

TEST_F(TVclGraphicsTest, InvertedFramesFormAnExclusiveSetOnTheOverlay)
{
    const TRect frame = Rect(10, 10, 30, 20);
    DrawInvertFrame(frame, 2);
    EXPECT_EQ(ScreenOverlayShapeCount(), 1);
    EXPECT_TRUE(ScreenOverlayVisible());
    const QImage shown = ScreenOverlayImage();
    EXPECT_GT(qAlpha(shown.pixel(10, 10)), 0);
    EXPECT_GT(qAlpha(shown.pixel(11, 11)) + qAlpha(shown.pixel(12, 11)), 0); // the inner ring
    EXPECT_EQ(qAlpha(shown.pixel(20, 15)), 0);                               // inside stays clear
    DrawInvertFrame(frame, 2);
    EXPECT_EQ(ScreenOverlayShapeCount(), 0);
    EXPECT_FALSE(ScreenOverlayVisible());
    PaintInverseRect({5, 5}, {5, 9}); // empty: nothing
    EXPECT_EQ(ScreenOverlayShapeCount(), 0);
}

TEST_F(TVclGraphicsTest, ScreenCanvasDrawsFromItsOriginUntilItLetsGo)
{
    {
        TScreenCanvas canvas;
        EXPECT_FALSE(canvas.HandleAllocated());
        canvas.SetOrigin(50, 40);
        canvas.Brush.Color = clRed;
        canvas.FillRect(Rect(0, 0, 5, 5));
        EXPECT_TRUE(canvas.HandleAllocated());
        QCoreApplication::processEvents(); // the window shows after a run of drawing calls
        EXPECT_TRUE(ScreenOverlayVisible());
        const QImage shown = ScreenOverlayImage();
        EXPECT_EQ(FromQColor(shown.pixelColor(52, 42)), clRed);
        EXPECT_EQ(qAlpha(shown.pixel(49, 39)), 0);
    }
    EXPECT_FALSE(ScreenOverlayVisible());
    EXPECT_EQ(qAlpha(ScreenOverlayImage().pixel(52, 42)), 0);
}

} // namespace
