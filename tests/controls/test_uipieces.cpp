// The platform/ui pieces the controls stand on: the key table, the canvas's
// line and rectangle rules, and bitmaps from the compiled-in resources.
#include <QPainter>

#include "controlstest.h"
#include "foundation/vclgraphics.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/keys.h"
#include "resources/controlbitmaps.h"

namespace {

TEST(TKeyTable, QtKeysMapToVirtualKeysAndBack)
{
    const std::pair<int, std::uint16_t> cases[] = {
        {Qt::Key_A, 'A'},           {Qt::Key_7, '7'},          {Qt::Key_F1, VK_F1},
        {Qt::Key_F12, VK_F12},      {Qt::Key_Return, VK_RETURN}, {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Up, VK_UP},
    };
    for (const auto& [qt, vk] : cases) {
        EXPECT_EQ(VirtualKeyFromQt(qt), vk) << qt;
        EXPECT_EQ(QtKeyFromVirtualKey(vk), qt) << vk;
    }
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Enter), VK_RETURN);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_unknown), 0);
    EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier), ssShift | ssCtrl);
    EXPECT_EQ(ShiftStateFromQt(Qt::AltModifier, Qt::LeftButton | Qt::RightButton), ssAlt | ssLeft | ssRight);
}

TEST(TKeyTable, TypedCharactersAsTheKeyPressSeesThem)
{
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        char Expected;
    } cases[] = {
        {Qt::Key_Backspace, {}, "\b", 8},       {Qt::Key_Return, {}, "\r", 13},
        {Qt::Key_Escape, {}, "\x1b", 27},       {Qt::Key_V, Qt::ControlModifier, "\x16", 22},
        {Qt::Key_A, {}, "a", 'a'},              {Qt::Key_Delete, {}, "\x7f", 0},
        {Qt::Key_Left, {}, "", 0},              {Qt::Key_E, {}, QString(QChar(0xE9)), '\xE9'},
    };
    for (const auto& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.Key, c.Modifiers, c.Text);
        EXPECT_EQ(KeyCharOf(e), c.Expected) << c.Key;
    }
}

TEST(TKeyTable, OnlyTheKeypadsPlusAndMinusAreAddAndSubtract)
{
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        std::uint16_t Expected;
    } cases[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},   {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
        {Qt::Key_Plus, {}, VK_OEM_PLUS},              {Qt::Key_Minus, {}, VK_OEM_MINUS},
        {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS}, {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD5},
    };
    for (const auto& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.Key, c.Modifiers);
        EXPECT_EQ(VirtualKeyOf(e), c.Expected) << c.Key << " " << c.Modifiers.toInt();
    }
}

class TCanvasTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Image = QImage(20, 20, QImage::Format_RGB32);
        Image.fill(Qt::white);
    }
    QImage Image;
};

TEST_F(TCanvasTest, LinesLeaveOutTheirEndPoint)
{
    {
        QPainter p(&Image);
        TCanvas canvas(&p);
        canvas.MoveTo(2, 2);
        canvas.LineTo(8, 2);
        canvas.MoveTo(2, 5);
        canvas.LineTo(6, 9);
    }
    EXPECT_EQ(PixelAt(Image, 2, 2), clBlack);
    EXPECT_EQ(PixelAt(Image, 7, 2), clBlack);
    EXPECT_EQ(PixelAt(Image, 8, 2), clWhite);
    EXPECT_EQ(PixelAt(Image, 5, 8), clBlack);
    EXPECT_EQ(PixelAt(Image, 6, 9), clWhite);
}

TEST_F(TCanvasTest, RectanglesLeaveOutTheirRightAndBottomEdges)
{
    {
        QPainter p(&Image);
        TCanvas canvas(&p);
        canvas.Brush.Color = clRed;
        canvas.Rectangle(Rect(2, 2, 10, 10));
        canvas.FillRect(Rect(12, 12, 15, 15));
    }
    EXPECT_EQ(PixelAt(Image, 2, 2), clBlack);
    EXPECT_EQ(PixelAt(Image, 9, 9), clBlack);
    EXPECT_EQ(PixelAt(Image, 10, 10), clWhite);
    EXPECT_EQ(PixelAt(Image, 5, 5), clRed);
    EXPECT_EQ(PixelAt(Image, 14, 14), clRed);
    EXPECT_EQ(PixelAt(Image, 15, 15), clWhite);
}

TEST_F(TCanvasTest, SystemColoursComeFromThePalette)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), FromQColor(QApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(ColorToRGB(clRed | clPaletteRelative), clRed);
    EXPECT_TRUE(IsSystemColor(clHighlight));
    EXPECT_FALSE(IsSystemColor(clWhite));
}

TEST_F(TCanvasTest, SpinGlyphResourceIsAMonochromeArrow)
{
    RegisterControlBitmaps();
    TBitmap up;
    up.LoadFromResourceName(HInstance(), "RXSPINUP");
    ASSERT_EQ(up.Width(), 6);
    ASSERT_EQ(up.Height(), 6);
    EXPECT_TRUE(up.Monochrome());
    EXPECT_EQ(up.Pixel(2, 0), clBlack); // the tip
    EXPECT_EQ(up.Pixel(0, 0), clWhite);
    EXPECT_EQ(up.Pixel(0, 2), clBlack); // the widest row
    EXPECT_EQ(up.Pixel(0, 5), clWhite); // beside the shaft
    EXPECT_EQ(up.GetTransparentColor() & ~clPaletteRelative, clWhite);

    TBitmap checks;
    checks.LoadFromResourceName(HInstance(), "CHECK_IMAGES");
    EXPECT_EQ(checks.Width(), 96);
    EXPECT_EQ(checks.Height(), 39);
    EXPECT_EQ(checks.GetTransparentColor() & ~clPaletteRelative, clFuchsia);

    TBitmap missing;
    EXPECT_THROW(missing.LoadFromResourceName(HInstance(), "NO_SUCH_BITMAP"), EResNotFound);
    RegisterResource(HInstance(), RT_BITMAP, "BROKEN_BITMAP", {40, 0, 0});
    EXPECT_THROW(missing.LoadFromResourceName(HInstance(), "BROKEN_BITMAP"), EInvalidGraphic);
}

TEST_F(TCanvasTest, BitmapCellIsCutFromTheSheet)
{
    TBitmap sheet(30, 10);
    sheet.Canvas().Brush.Color = clBlue;
    sheet.Canvas().FillRect(Rect(10, 0, 20, 10));
    TBitmap cell;
    AssignBitmapCell(&sheet, &cell, 3, 1, 1);
    EXPECT_EQ(cell.Width(), 10);
    EXPECT_EQ(cell.Pixel(0, 0), clBlue);
    AssignBitmapCell(&sheet, &cell, 0, 0, -4); // one cell, the first
    EXPECT_EQ(cell.Width(), 30);
    AssignBitmapCell(nullptr, &cell, 3, 1, 1);
    EXPECT_EQ(cell.Width(), 30);
}

} // namespace
