#include <QImage>
#include <QPainter>

#include "controls/provcl.h"
#include "controls/rxlabel.h"
#include "controlstest.h"
#include "platform/ui/form.h"

namespace {

constexpr TColor Top = clRed;
constexpr TColor Bottom = clBlue;

// A 12 x 12 white picture framed by the routine.
QImage Framed(TSides sides, int width, TRect& r)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    Frame3DSides(canvas, r, sides, Top, Bottom, width);
    return image;
}

TColor At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

struct TSideCase {
    TSides Sides;
};

class TFrameSidesTest : public ::testing::TestWithParam<TSideCase> {};

// Each side's middle pixel, two lines deep, then the white inside it.
TEST_P(TFrameSidesTest, DrawsAndMovesOnlyTheChosenSides)
{
    const TSides sides = GetParam().Sides;
    TRect r = Rect(0, 0, 12, 12);
    const QImage image = Framed(sides, 2, r);
    struct TProbe {
        TSide Side;
        TPoint Outer, Inner, Inside;
        TColor Color;
    };
    const TProbe probes[] = {
        {sdLeft, {0, 6}, {1, 6}, {2, 6}, Top},
        {sdTop, {6, 0}, {6, 1}, {6, 2}, Top},
        {sdRight, {11, 6}, {10, 6}, {9, 6}, Bottom},
        {sdBottom, {6, 11}, {6, 10}, {6, 9}, Bottom},
    };
    for (const TProbe& p : probes) {
        const bool chosen = (sides & p.Side) != 0;
        SCOPED_TRACE(p.Side);
        EXPECT_EQ(At(image, p.Outer.X, p.Outer.Y), chosen ? p.Color : clWhite);
        EXPECT_EQ(At(image, p.Inner.X, p.Inner.Y), chosen ? p.Color : clWhite);
        EXPECT_EQ(At(image, p.Inside.X, p.Inside.Y), clWhite);
    }
    const TRect expected = Rect(sides & sdLeft ? 2 : 0, sides & sdTop ? 2 : 0, sides & sdRight ? 10 : 12,
                                sides & sdBottom ? 10 : 12);
    EXPECT_EQ(r, expected);
}

INSTANTIATE_TEST_SUITE_P(SideSets, TFrameSidesTest,
                         ::testing::Values(TSideCase{0}, TSideCase{sdLeft}, TSideCase{sdTop}, TSideCase{sdRight},
                                           TSideCase{sdBottom}, TSideCase{sdLeft | sdTop},
                                           TSideCase{sdRight | sdBottom}, TSideCase{sdTop | sdBottom},
                                           TSideCase{sdLeft | sdRight | sdBottom}, TSideCase{AllSides}));

TEST(FrameSides, AllSidesDrawTheCanvasFrameWithItsCorners)
{
    TRect sided = Rect(1, 2, 11, 10);
    const QImage image = Framed(AllSides, 3, sided);
    QImage plain(12, 12, QImage::Format_RGB32);
    plain.fill(Qt::white);
    TRect framed = Rect(1, 2, 11, 10);
    {
        TCanvas canvas(&plain);
        canvas.Frame3D(framed, Top, Bottom, 3);
    }
    EXPECT_EQ(image, plain);
    EXPECT_EQ(sided, framed);
}

TEST(FrameSides, AWidthBeyondTheRectangleStopsWhenNothingIsLeft)
{
    TRect r = Rect(0, 0, 12, 12);
    Framed(sdLeft | sdRight, 1280, r);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_GE(r.Left, 5);
    EXPECT_LE(r.Left, 7);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Bottom, 12);
}

TEST(FrameSides, Ctl3DFramesUseTheButtonColours)
{
    struct TCase {
        bool Lowered;
        TColor OuterTop, InnerTop, OuterBottom, InnerBottom;
    };
    const TCase cases[] = {
        {true, clBtnShadow, clBtnText, clBtnHighlight, cl3DLight},
        {false, clBtnHighlight, cl3DLight, clBtnText, clBtnShadow},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lowered);
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        const TRect r = Rect(0, 0, 12, 12);
        {
            TCanvas canvas(&image);
            FrameCtl3DSides(canvas, r, sdTop | sdBottom, c.Lowered);
        }
        EXPECT_EQ(image.pixelColor(6, 0), ToQColor(c.OuterTop));
        EXPECT_EQ(image.pixelColor(6, 1), ToQColor(c.InnerTop));
        EXPECT_EQ(image.pixelColor(6, 11), ToQColor(c.OuterBottom));
        EXPECT_EQ(image.pixelColor(6, 10), ToQColor(c.InnerBottom));
        EXPECT_EQ(image.pixelColor(0, 6), QColor(Qt::white));
    }
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        FrameCtl3D(canvas, Rect(0, 0, 12, 12));
    }
    EXPECT_EQ(image.pixelColor(0, 6), ToQColor(clBtnShadow));
    EXPECT_EQ(image.pixelColor(1, 6), ToQColor(clBtnText));
    EXPECT_EQ(image.pixelColor(11, 6), ToQColor(clBtnHighlight));
    EXPECT_EQ(image.pixelColor(10, 6), ToQColor(clBtnFace));
}

TEST(Directions, StepsOfEachDirection)
{
    EXPECT_EQ(DirectionStep(drNone), (TPoint{0, 0}));
    EXPECT_EQ(DirectionStep(drUp), (TPoint{0, -1}));
    EXPECT_EQ(DirectionStep(drDownLeft), (TPoint{-1, 1}));
    EXPECT_EQ(DirectionStep(drUpRight), (TPoint{1, -1}));
    EXPECT_EQ(DirectionStep(drDownRight), (TPoint{1, 1}));
}

class TComponentNameTest : public TControlsTest {};

TEST_F(TComponentNameTest, TheSmallestFreeNumberFollowsTheBaseName)
{
    TForm<QWidget> form(nullptr);
    // A placed control and a component owned without a window.
    (new TRxLabel(&form))->SetName("Button1");
    (new TComponent(&form))->SetName("button2");
    (new TRxLabel(&form))->SetName("Label1");
    EXPECT_EQ(GetNewComponentName(&form, "Button"), "Button3");
    EXPECT_EQ(GetNewComponentName(&form, "Label"), "Label2");
    EXPECT_EQ(GetNewComponentName(&form, "Edit"), "Edit1");
}

} // namespace
