#include <QLabel>

#include "controls/secretpanel.h"
#include "controlstest.h"

namespace {

class TSecretPanelTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Panel = new TSecretPanel(Host.get());
        Panel->setGeometry(10, 10, 200, 60);
        Panel->OnStartPlay = [this](TObject*) { ++Starts; };
        Panel->OnStopPlay = [this](TObject*) { ++Stops; };
        Panel->Lines().SetText("First line\r\nSecond line");
        Child = new QLabel("child", Panel);
        Child->move(5, 5);
        HiddenChild = new QLabel("hidden", Panel);
        HiddenChild->hide();
        ShowHost();
    }

    TSecretPanel* Panel = nullptr;
    QLabel* Child = nullptr;
    QLabel* HiddenChild = nullptr;
    int Starts = 0;
    int Stops = 0;
};

TEST_F(TSecretPanelTest, OneRunStopsByItselfAndRestoresTheChildren)
{
    for (const bool async : {true, false}) {
        Panel->SetAsyncDrawing(async);
        Panel->SetInterval(1);
        Panel->Play();
        EXPECT_TRUE(Child->isHidden());
        EXPECT_GT(Panel->MaxScroll(), 0);
        EXPECT_TRUE(WaitForEvent("the run's end", [this] { return !Panel->GetActive(); })) << async;
        EXPECT_TRUE(Child->isVisible());
        EXPECT_TRUE(HiddenChild->isHidden()); // hidden before, hidden after
    }
    EXPECT_EQ(Starts, 2);
    EXPECT_EQ(Stops, 2);
}

TEST_F(TSecretPanelTest, CycledRunStartsOverFromTheBottom)
{
    Panel->SetCycled(true);
    Panel->SetInterval(1);
    Panel->Play();
    int highest = 0;
    EXPECT_TRUE(WaitForEvent("the run to start over from the bottom", [&] {
        highest = std::max(highest, Panel->ScrollCount());
        return highest == Panel->MaxScroll() && Panel->ScrollCount() < highest;
    }));
    EXPECT_TRUE(Panel->GetActive());
    Panel->Stop();
    EXPECT_EQ(Panel->ScrollCount(), 0);
}

TEST_F(TSecretPanelTest, StepsScrollTheTextUpThroughTheTextRectangle)
{
    Panel->Lines().SetText("\r\n\r\nIIIIIIII\r\n");
    Panel->SetInterval(100000); // steps only by hand
    Panel->SetColor(clWhite);
    Panel->Play();
    EXPECT_EQ(Panel->FirstLine(), 2); // leading blank lines are skipped
    const TRect text = Panel->TextRect();
    EXPECT_EQ(Panel->MaxScroll(), text.Height() + Panel->LineHeight());
    auto inkRows = [&] {
        const QImage image = Panel->grab().toImage();
        std::pair<int, int> rows{-1, -1};
        for (int y = text.Top; y < text.Bottom; ++y)
            for (int x = text.Left; x < text.Right; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (rows.first < 0)
                        rows.first = y;
                    rows.second = y;
                    break;
                }
        return rows;
    };
    EXPECT_EQ(inkRows().first, -1); // the text starts below the rectangle
    for (int i = 0; i < Panel->LineHeight() + 2; ++i)
        Panel->TimerExpired();
    const auto rows = inkRows();
    ASSERT_GE(rows.first, 0);
    EXPECT_LT(rows.second, text.Bottom);
    EXPECT_GE(rows.first, text.Bottom - Panel->LineHeight() - 2);
    Panel->TimerExpired();
    EXPECT_EQ(inkRows().first, rows.first - 1);
}

TEST_F(TSecretPanelTest, LoweredFrameAndGlyphBesideTheText)
{
    TBitmap glyph(16, 16);
    glyph.Canvas().Brush.Color = clRed;
    glyph.Canvas().FillRect(Rect(0, 0, 16, 15));
    Panel->SetGlyph(&glyph); // its bottom-left pixel (white) is transparent
    Panel->SetInterval(100000);
    Panel->Play();
    const TRect at = Panel->GlyphOrigin();
    EXPECT_EQ(at.Left, 1 + 3 + 3);
    EXPECT_EQ(Panel->TextRect().Left, at.Right + 1 + 3);
    const QImage image = Panel->grab().toImage();
    EXPECT_EQ(PixelAt(image, 0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelAt(image, 199, 59), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelAt(image, at.Left + 8, at.Top + 8), clRed);
    EXPECT_EQ(PixelAt(image, at.Left + 8, at.Bottom - 1), ColorToRGB(clBtnFace));
}

TEST_F(TSecretPanelTest, PanelTooSmallForItsGlyphDrawsNoText)
{
    TBitmap glyph(40, 40);
    Panel->SetGlyph(&glyph);
    Panel->resize(50, 20);
    Panel->SetInterval(100000);
    Panel->Play();
    EXPECT_TRUE(Panel->TextRect().IsEmpty());
    Panel->TimerExpired();
    Panel->grab();
}

TEST_F(TSecretPanelTest, DestroyingARunningPanelEndsItsThread)
{
    Panel->SetInterval(1);
    Panel->Play();
    QTest::qWait(20);
    delete Panel;
    QTest::qWait(20); // no step reaches the panel after it is gone
    EXPECT_EQ(Stops, 1);
}

} // namespace
