#include <QLineEdit>

#include "controls/rxlabel.h"
#include "controlstest.h"
#include "tests/testfont.h"

namespace {

class TLabelTest : public TControlsTest {
protected:
    TRxLabel* NewLabel(const std::string& caption)
    {
        auto* label = new TRxLabel(Host.get());
        QFont f = TestFont(14); // the ink measured is the glyphs'
        f.setStyleStrategy(QFont::NoAntialias);
        label->setFont(f);
        label->move(20, 20);
        label->SetCaption(caption);
        return label;
    }
};

TEST_F(TLabelTest, AutoSizeAddsTheShadowTowardRightBottom)
{
    TRxLabel* plain = NewLabel("Shadow");
    plain->SetShadowSize(0);
    TRxLabel* shadowed = NewLabel("Shadow");
    shadowed->SetShadowPos(spRightBottom);
    shadowed->SetShadowSize(2);
    TCanvas canvas;
    canvas.Font.SetQFont(plain->font());
    EXPECT_EQ(plain->width(), canvas.TextWidth("Shadow") + 2);
    EXPECT_EQ(shadowed->width(), plain->width() + 2);
    EXPECT_EQ(shadowed->height(), plain->height() + 2);
}

TEST_F(TLabelTest, EmptyCaptionKeepsOneLineAndRightJustifiedKeepsItsRightEdge)
{
    TRxLabel* label = NewLabel("x");
    label->SetCaption("");
    TCanvas canvas;
    canvas.Font.SetQFont(label->font());
    EXPECT_EQ(label->height(), canvas.TextHeight("W"));

    label->SetAlignment(taRightJustify);
    label->SetCaption("Short");
    const int right = label->x() + label->width();
    label->SetCaption("A much longer caption");
    EXPECT_EQ(label->x() + label->width(), right);
    label->SetAlignment(taCenter);
    const int left = label->x();
    label->SetCaption("Longer still, centred this time");
    EXPECT_EQ(label->x(), left);
}

TEST_F(TLabelTest, ShadowIsOffsetTowardItsCorner)
{
    TRxLabel* label = NewLabel("I");
    label->SetFontColor(clBlack);
    label->SetColor(clWhite);
    label->SetShadowColor(clRed);
    // The position first: the size adjusts the bounds to take the whole shadow.
    label->SetShadowPos(spRightBottom);
    label->SetShadowSize(3);
    const QImage image = label->grab().toImage();
    int blackRight = -1, blackBottom = -1, redRight = -1, redBottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = PixelAt(image, x, y);
            if (c == clBlack) {
                blackRight = std::max(blackRight, x);
                blackBottom = std::max(blackBottom, y);
            } else if (c == clRed) {
                redRight = std::max(redRight, x);
                redBottom = std::max(redBottom, y);
            }
        }
    ASSERT_GE(blackRight, 0);
    EXPECT_EQ(redRight, blackRight + 3);
    EXPECT_EQ(redBottom, blackBottom + 3);
    EXPECT_EQ(PixelAt(image, 0, 0), clWhite);
}

TEST_F(TLabelTest, DisabledLabelWithoutShadowGetsAHighlightShadow)
{
    TRxLabel* label = NewLabel("I");
    label->SetShadowSize(0);
    label->SetColor(clBlack);
    label->setEnabled(false);
    const QImage image = label->grab().toImage();
    int grayRight = -1, highlightRight = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = PixelAt(image, x, y);
            if (c == ColorToRGB(clGrayText))
                grayRight = std::max(grayRight, x);
            else if (c == ColorToRGB(clBtnHighlight))
                highlightRight = std::max(highlightRight, x);
        }
    ASSERT_GE(grayRight, 0);
    EXPECT_EQ(highlightRight, grayRight + 1);
}

TEST_F(TLabelTest, AcceleratorMovesTheFocusOnlyWithShowAccelChar)
{
    ShowHost();
    auto* edit = new QLineEdit(Host.get());
    edit->move(20, 100);
    edit->show();
    auto* other = new QLineEdit(Host.get());
    other->move(20, 150);
    other->show();
    TRxLabel* label = NewLabel("&File");
    label->show();
    label->SetFocusControl(edit);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(edit->hasFocus());

    other->setFocus();
    label->SetShowAccelChar(false);
    QTest::keyClick(other, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(TLabelTest, CentredLayoutPlacesTheLineInTheMiddle)
{
    TRxLabel* label = NewLabel("I");
    label->SetAutoSize(false);
    label->SetShadowSize(0);
    label->SetFontColor(clBlack);
    label->SetColor(clWhite);
    label->resize(60, 40);
    const QImage top = label->grab().toImage();
    label->SetLayout(tlCenter);
    const QImage centred = label->grab().toImage();
    auto firstInkRow = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (PixelAt(image, x, y) == clBlack)
                    return y;
        return -1;
    };
    TCanvas canvas;
    canvas.Font.SetQFont(label->font());
    EXPECT_EQ(firstInkRow(centred) - firstInkRow(top), (40 - canvas.TextHeight("I")) / 2);
}

} // namespace
