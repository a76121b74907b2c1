#include <QDialog>
#include <QTest>

#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "uitest.h"

namespace {

class TPanelTest : public TUiTest {};

TColor PixelAt(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

TEST_F(TPanelTest, FrameBevelsBorderFaceAndCaption)
{
    TCustomPanel panel(nullptr);
    panel.resize(60, 30);
    panel.SetColor(clWhite);
    panel.SetBorderStyle(bsSingle);
    panel.SetBevelInner(bvLowered);
    panel.SetBorderWidth(2);
    EXPECT_EQ(panel.FrameWidth(), 1 + 1 + 2 + 1);
    const QImage image = panel.grab().toImage();
    EXPECT_EQ(PixelAt(image, 0, 10), ColorToRGB(clWindowFrame));
    EXPECT_EQ(PixelAt(image, 1, 10), ColorToRGB(clBtnHighlight)); // raised outer bevel
    EXPECT_EQ(PixelAt(image, 58, 10), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelAt(image, 4, 10), ColorToRGB(clBtnShadow)); // lowered inner bevel
    EXPECT_EQ(PixelAt(image, 55, 10), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelAt(image, 10, 15), clWhite);
    panel.SetCaption("IIII");
    const QImage captioned = panel.grab().toImage();
    int ink = 0;
    for (int x = 5; x < 55; ++x)
        ink += PixelAt(captioned, x, 15) != clWhite ? 1 : 0;
    EXPECT_GT(ink, 0); // centred on the middle row
    EXPECT_EQ(PixelAt(captioned, 7, 15), clWhite);
}

TEST_F(TPanelTest, ButtonGivesItsDialogTheModalResultAndAnswersEscape)
{
    QDialog dialog;
    auto* ok = new TButton(&dialog);
    auto* cancel = new TButton(&dialog);
    ok->SetModalResult(1);
    ok->SetDefault(true);
    EXPECT_TRUE(ok->isDefault());
    cancel->SetModalResult(2);
    cancel->SetCancel(true);
    int clicks = 0;
    ok->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, static_cast<TObject*>(ok));
        ++clicks;
    };
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(clicks, 1);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), 2);
    cancel->SetCancel(false);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
