#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <type_traits>

#include "controls/prolabel.h"
#include "controls/prourl.h"
#include "controlstest.h"
#include "platform/ui/cursorimage.h"
#include "platform/rtl/datetime.h"
#include "tests/testfont.h"

// Takes the test scheme's addresses instead of a browser.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QString> Opened;
public slots:
    void Open(const QUrl& url) { Opened.push_back(url.toString()); }
};

namespace {

class TProLabelTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        QDesktopServices::setUrlHandler("korvextest", &Recorder, "Open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("korvextest");
        TControlsTest::TearDown();
    }

    template <class T>
    T* NewLabel(const std::string& caption)
    {
        auto* label = new T(Host.get());
        QFont f = TestFont(14);
        f.setStyleStrategy(QFont::NoAntialias);
        label->GetFont().SetQFont(f);
        if constexpr (!std::is_base_of_v<TProUrlLabel, T>)
            label->GetFont().SetColor(clBlack); // a URL label keeps its own colours
        label->SetColor(clWhite);
        label->move(10, 10);
        label->SetCaption(caption);
        return label;
    }

    static QImage Grab(QWidget* w) { return w->grab().toImage(); }

    // The columns, left to right, holding a pixel of the colour.
    static std::vector<int> ColumnsOf(const QImage& image, TColor color)
    {
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (PixelAt(image, x, y) == color) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    }

    // The bounding box of the pixels of the colour.
    static TRect InkOf(const QImage& image, TColor color)
    {
        TRect ink{image.width(), image.height(), 0, 0};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (PixelAt(image, x, y) == color)
                    ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
                           std::max(ink.Bottom, y + 1)};
        return ink;
    }

    TUrlRecorder Recorder;
};

TEST_F(TProLabelTest, AngleIsNormalisedAndEndsAutoSize)
{
    struct TCase {
        int Set, Stored;
    };
    const TCase cases[] = {{-90, 270}, {720, 0}, {359, 359}, {360, 0}, {-1, 359}, {-725, 355}, {45, 45}};
    auto* label = NewLabel<TProLabel>("Turn");
    for (const TCase& c : cases) {
        label->SetAngle(c.Set);
        EXPECT_EQ(label->GetAngle(), c.Stored) << c.Set;
    }
    auto* flat = NewLabel<TProLabel>("Flat");
    flat->SetAngle(360);
    EXPECT_TRUE(flat->GetAutoSize());
    flat->SetAngle(-90);
    EXPECT_FALSE(flat->GetAutoSize());
}

TEST_F(TProLabelTest, ShadowPresetsAndCustomValues)
{
    struct TCase {
        TShadowStyle Style;
        TDirection Direction;
        int Depth, Size;
        TColor Color;
    };
    const TCase cases[] = {
        {TShadowStyle::ssRaised, drUpLeft, 1, 1, clWhite},         {TShadowStyle::ssRecessed, drDownRight, 1, 1, clWhite},
        {TShadowStyle::ssShadow, drDownRight, 2, 1, clBtnShadow},  {TShadowStyle::ssThickShadow, drDownRight, 1, 4, clBtnShadow},
        {TShadowStyle::ssNone, drNone, 0, 0, clBtnShadow},
    };
    auto* label = NewLabel<TProLabel>("Shade");
    for (const TCase& c : cases) {
        label->SetShadowStyle(TShadowStyle::ssShadow);
        label->SetShadowColor(clRed);
        EXPECT_EQ(label->GetShadowStyle(), TShadowStyle::ssCustom);
        label->SetShadowDirection(drLeft);
        label->SetShadowDepth(7);
        label->SetShadowSize(9);
        label->SetShadowStyle(c.Style);
        EXPECT_EQ(label->GetShadowStyle(), c.Style);
        EXPECT_EQ(label->GetShadowDirection(), c.Direction);
        EXPECT_EQ(label->GetShadowDepth(), c.Depth);
        EXPECT_EQ(label->GetShadowSize(), c.Size);
        EXPECT_EQ(label->GetShadowColor(), c.Color);
    }
    label->SetShadowStyle(TShadowStyle::ssShadow);
    label->SetShadowStyle(TShadowStyle::ssCustom);
    EXPECT_EQ(label->GetShadowDepth(), 2); // custom keeps the values
    label->SetShadowSize(5000);
    label->SetShadowDepth(-3);
    EXPECT_EQ(label->GetShadowSize(), MaxShadowExtent);
    EXPECT_EQ(label->GetShadowDepth(), 0);
}

TEST_F(TProLabelTest, ShadowSizeDrawsTheTextThatManyStepsApart)
{
    auto* plain = NewLabel<TProLabel>("|");
    const std::vector<int> stroke = ColumnsOf(Grab(plain), clBlack);
    ASSERT_FALSE(stroke.empty());
    for (int size : {3, 4}) {
        SCOPED_TRACE(size);
        auto* label = NewLabel<TProLabel>("|");
        label->SetShadowColor(clRed);
        label->SetShadowDirection(drRight);
        label->SetShadowDepth(1);
        label->SetShadowSize(size);
        const QImage image = Grab(label);
        EXPECT_EQ(ColumnsOf(image, clBlack), stroke);
        const std::vector<int> red = ColumnsOf(image, clRed);
        ASSERT_FALSE(red.empty());
        // Copies at one to `size` steps: past the stroke up to its last
        // column plus size, with no gap.
        EXPECT_EQ(red.back(), stroke.back() + size);
        EXPECT_EQ(static_cast<int>(red.size()), red.back() - red.front() + 1);
        EXPECT_LE(red.front(), stroke.back() + 1);
    }
}

TEST_F(TProLabelTest, HugeShadowsAndOffsetsDrawWithoutHarm)
{
    auto* label = NewLabel<TProLabel>("Far");
    label->SetShadowDirection(drDownRight);
    label->SetShadowDepth(MaxShadowExtent);
    label->SetShadowSize(MaxShadowExtent);
    label->SetOffsetX(MaxShadowExtent);
    label->SetOffsetY(-MaxShadowExtent);
    EXPECT_FALSE(label->GetAutoSize());
    const QImage image = Grab(label);
    EXPECT_EQ(InkOf(image, clBlack).IsEmpty(), true);
}

TEST_F(TProLabelTest, RotatedTextStandsUpright)
{
    auto* label = NewLabel<TProLabel>("Rotated");
    label->SetAutoSize(false);
    label->resize(120, 120);
    const TRect flat = InkOf(Grab(label), clBlack);
    ASSERT_FALSE(flat.IsEmpty());
    EXPECT_GT(flat.Width(), flat.Height());
    label->SetAngle(90);
    const TRect turned = InkOf(Grab(label), clBlack);
    ASSERT_FALSE(turned.IsEmpty());
    EXPECT_GT(turned.Height(), turned.Width());
    EXPECT_NEAR(turned.Height(), flat.Width(), 2);
    EXPECT_LT(turned.Left, 30); // left-aligned and top-aligned
    label->SetAlignment(taRightJustify);
    label->SetVerticalAlignment(vaBottom);
    const TRect corner = InkOf(Grab(label), clBlack);
    EXPECT_GT(corner.Left, 80);
    EXPECT_GT(corner.Bottom, 110);
}

TEST_F(TProLabelTest, VerticalAlignmentIsTheLayout)
{
    auto* label = NewLabel<TProLabel>("Low");
    label->SetAutoSize(false);
    label->resize(80, 80);
    const int top = InkOf(Grab(label), clBlack).Top;
    label->SetVerticalAlignment(vaBottom);
    EXPECT_EQ(label->GetLayout(), tlBottom);
    const TRect low = InkOf(Grab(label), clBlack);
    EXPECT_GT(low.Top, top + 40);
    label->SetLayout(tlCenter);
    EXPECT_EQ(label->GetVerticalAlignment(), vaCenter);
    const TRect middle = InkOf(Grab(label), clBlack);
    EXPECT_GT(middle.Top, top + 15);
    EXPECT_LT(middle.Top, low.Top - 15);
}

TEST_F(TProLabelTest, MouseEnterAndLeaveFire)
{
    auto* label = NewLabel<TProLabel>("Hover");
    std::vector<std::string> seen;
    label->OnMouseEnter = [&](TObject* sender) {
        EXPECT_EQ(sender, label);
        seen.push_back("enter");
    };
    label->OnMouseLeave = [&](TObject*) { seen.push_back("leave"); };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(label, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(TProLabelTest, UrlLabelOpensOnAClickInsideOnly)
{
    ShowHost();
    const TProUrlLabel fresh(Host.get());
    EXPECT_EQ(fresh.GetFont().GetColor(), clBlue);
    EXPECT_TRUE(fresh.GetFont().GetStyle() & fsUnderline);
    auto* label = NewLabel<TProUrlLabel>("Site");
    label->SetURL("korvextest://example/page");
    EXPECT_EQ(label->GetFont().GetColor(), clBlue);
    label->show();

    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(label->GetFont().GetColor(), clRed);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 20, 2));
    EXPECT_TRUE(Recorder.Opened.empty());
    EXPECT_EQ(label->GetFont().GetColor(), clBlue);
    EXPECT_FALSE(label->GetVisited());

    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(Recorder.Opened.size(), 1u);
    EXPECT_EQ(Recorder.Opened[0], "korvextest://example/page");
    EXPECT_TRUE(label->GetVisited());
    EXPECT_EQ(label->GetFont().GetColor(), clNavy);
    // Pressed and released outside again: the visited colour comes back.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-30, 2));
    EXPECT_EQ(Recorder.Opened.size(), 1u);
    EXPECT_EQ(label->GetFont().GetColor(), clNavy);
}

TEST_F(TProLabelTest, UrlLabelWithoutAnAddressOpensItsCaption)
{
    auto* label = NewLabel<TProUrlLabel>("korvextest://caption");
    label->show();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(Recorder.Opened.size(), 1u);
    EXPECT_EQ(Recorder.Opened[0], "korvextest://caption");
}

TEST_F(TProLabelTest, UrlColoursFollowTheVisitedFlag)
{
    auto* label = NewLabel<TProUrlLabel>("Colours");
    label->SetVisitedColor(clPurple);
    EXPECT_EQ(label->GetFont().GetColor(), clBlue); // not visited: only stored
    label->SetUnvisitedColor(clGreen);
    EXPECT_EQ(label->GetFont().GetColor(), clGreen);
    label->GetFont().SetColor(clMaroon); // a font change while resting is the unvisited colour
    EXPECT_EQ(label->GetUnvisitedColor(), clMaroon);
    label->SetURL("korvextest://colours");
    label->show();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(label->GetFont().GetColor(), clPurple);
    label->SetUnvisitedColor(clTeal);
    EXPECT_EQ(label->GetFont().GetColor(), clPurple);
    EXPECT_EQ(label->GetUnvisitedColor(), clTeal);
}

TEST(ProCursors, FiveHandsWithTheirHotSpotsOnThePicture)
{
    RegisterProCursors();
    for (TCursor index = crProHandPoint; index <= crProDragHand; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(Screen().IsCursorAssigned(index));
        const TCursorImage image = Screen().GetCursorImage(index);
        ASSERT_EQ(image.Width(), 32);
        const QPoint hot = image.HotSpot();
        ASSERT_TRUE(image.Mask().valid(hot));
        EXPECT_EQ(image.Mask().pixelIndex(hot), 1); // opaque
    }
    EXPECT_NE(Screen().GetCursorImage(crProGrabHand).Bitmap(), Screen().GetCursorImage(crProDragHand).Bitmap());
}

TEST_F(TProLabelTest, UrlControlsShowThePointingHand)
{
    auto* label = NewLabel<TProUrlLabel>("Hand");
    EXPECT_EQ(label->GetCursor(), crProHandPoint);
    EXPECT_EQ(label->cursor().shape(), Qt::BitmapCursor);
    auto* image = new TProUrlImage(Host.get());
    EXPECT_EQ(image->GetCursor(), crProHandPoint);
    EXPECT_TRUE(Screen().IsCursorAssigned(crProHandPoint));
}

TEST_F(TProLabelTest, UrlImageOpensItsAddressOnAClick)
{
    auto* image = new TProUrlImage(Host.get());
    image->show();
    int clicks = 0;
    image->OnClick = [&](TObject*) { ++clicks; };
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Recorder.Opened.empty());
    image->SetURL("korvextest://image");
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(Recorder.Opened.size(), 1u);
    EXPECT_EQ(Recorder.Opened[0], "korvextest://image");
}

TEST_F(TProLabelTest, ClockLabelShowsTheTimeAndTicks)
{
    auto* clock = new TProClockLabel(Host.get());
    EXPECT_EQ(clock->GetFormat(), "c");
    EXPECT_EQ(clock->GetInterval(), 1000);
    const std::string year = FormatDateTime("yyyy", Now());
    EXPECT_NE(clock->GetCaption().find(year.substr(2)), std::string::npos);
    clock->SetFormat("yyyy");
    EXPECT_EQ(clock->GetCaption(), year);
    int ticks = 0;
    clock->OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, clock);
        ++ticks;
    };
    clock->SetFormat("\"tick\"");
    clock->SetInterval(5);
    EXPECT_TRUE(WaitForEvent("two ticks of the clock", [&] { return ticks >= 2; }));
    EXPECT_EQ(clock->GetCaption(), "tick");
    clock->SetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(40);
    EXPECT_EQ(ticks, stopped);
}

} // namespace

#include "test_prolabel.moc"
