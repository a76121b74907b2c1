#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>

#include "controls/rxspeedbutton.h"
#include "controlstest.h"

namespace {

// A sheet of cells of one colour each on fuchsia (the bottom-left pixel).
std::unique_ptr<TBitmap> Sheet(int cellSize, std::initializer_list<TColor> cells)
{
    auto bitmap = std::make_unique<TBitmap>(cellSize * static_cast<int>(cells.size()), cellSize);
    QImage image(bitmap->Width(), bitmap->Height(), QImage::Format_RGB32);
    image.fill(ToQColor(clFuchsia));
    QPainter p(&image);
    int i = 0;
    for (const TColor c : cells)
        p.fillRect(i++ * cellSize + 4, 4, cellSize - 8, cellSize - 8, ToQColor(c));
    p.end();
    bitmap->SetImage(image);
    return bitmap;
}

class TSpeedButtonTest : public TControlsTest {
protected:
    TRxSpeedButton* NewButton(int left)
    {
        auto* b = new TRxSpeedButton(Host.get());
        b->setGeometry(left, 10, 40, 30);
        b->OnClick = [this, b](TObject* sender) {
            EXPECT_EQ(sender, static_cast<TObject*>(b));
            ++Clicks[b];
        };
        return b;
    }
    std::map<TRxSpeedButton*, int> Clicks;
};

TEST_F(TSpeedButtonTest, GlyphCountFollowsTheSheetShape)
{
    TRxSpeedButton* b = NewButton(0);
    struct TCase {
        int Width;
        int Height;
        int NumGlyphs;
    } cases[] = {{64, 16, 4}, {112, 16, 1}, {16, 16, 1}, {80, 16, 5}};
    for (const auto& c : cases) {
        TBitmap sheet(c.Width, c.Height);
        b->SetGlyph(&sheet);
        EXPECT_EQ(b->GetNumGlyphs(), c.NumGlyphs) << c.Width;
    }
    b->SetNumGlyphs(7);
    EXPECT_EQ(b->GetNumGlyphs(), 5);
}

TEST_F(TSpeedButtonTest, DisabledImageIsTheSecondCellOrTheDisabledForm)
{
    TRxButtonGlyph glyph;
    glyph.SetGlyph(Sheet(16, {clRed, clBlue}).get());
    ASSERT_EQ(glyph.GetNumGlyphs(), 2);
    int index = glyph.CreateButtonGlyph(rbsDisabled);
    ASSERT_GE(index, 0);
    EXPECT_EQ(FromQColor(glyph.List()->Image(index).pixelColor(8, 8)), clBlue);
    EXPECT_EQ(glyph.List()->Image(index).pixelColor(0, 0).alpha(), 0); // fuchsia left out

    glyph.SetGlyph(Sheet(16, {clBlack}).get());
    index = glyph.CreateButtonGlyph(rbsDisabled);
    ASSERT_GE(index, 0);
    const QImage& disabled = glyph.List()->Image(index);
    EXPECT_EQ(FromQColor(disabled.pixelColor(4, 4)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(FromQColor(disabled.pixelColor(12, 12)), ColorToRGB(clBtnHighlight)); // one pixel right and down
}

TEST_F(TSpeedButtonTest, InactiveImageIsGray)
{
    TRxButtonGlyph glyph;
    glyph.SetGlyph(Sheet(16, {clRed}).get());
    const int index = glyph.CreateButtonGlyph(rbsInactive);
    const TColor gray = FromQColor(glyph.List()->Image(index).pixelColor(8, 8));
    const int level = 77 * 255 / 256;
    EXPECT_EQ(gray, RGB(level, level, level));
}

TEST_F(TSpeedButtonTest, GlyphListsAreSharedAndFreedWithTheLastGlyph)
{
    {
        TRxButtonGlyph a;
        TRxButtonGlyph b;
        a.SetGlyph(Sheet(16, {clRed}).get());
        b.SetGlyph(Sheet(16, {clBlue}).get());
        a.CreateButtonGlyph(rbsUp);
        b.CreateButtonGlyph(rbsUp);
        EXPECT_EQ(a.List(), b.List());
        EXPECT_EQ(GlyphCache()->ListCount(), 1);
        a.Invalidate();
        EXPECT_EQ(GlyphCache()->ListCount(), 1); // b still uses a slot
    }
    EXPECT_EQ(GlyphCache(), nullptr);
}

TEST_F(TSpeedButtonTest, LongCaptionIsShortenedUnlessWrapped)
{
    TRxButtonGlyph glyph;
    TCanvas canvas;
    const std::string caption = "A caption far too long";
    const std::string shortened = glyph.MinimizeCaption(canvas, caption, 60);
    EXPECT_LE(canvas.TextWidth(shortened), 60);
    ASSERT_GE(shortened.size(), 4u);
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
    EXPECT_EQ(caption.compare(0, shortened.size() - 3, shortened, 0, shortened.size() - 3), 0);
    EXPECT_EQ(glyph.MinimizeCaption(canvas, "Fits", 200), "Fits");
    glyph.SetWordWrap(true);
    EXPECT_EQ(glyph.MinimizeCaption(canvas, caption, 60), caption);
}

TEST_F(TSpeedButtonTest, FreeMarginAndSpacingShareTheSpaceInThree)
{
    TRxButtonGlyph glyph;
    glyph.SetGlyph(Sheet(16, {clRed}).get());
    TCanvas canvas;
    std::string caption = "Go";
    TPoint glyphPos;
    TRect text;
    glyph.CalcButtonLayout(canvas, Rect(10, 0, 130, 30), caption, blGlyphLeft, -1, -1, false, glyphPos, text, 0);
    const int textWidth = text.Width();
    const int third = (120 - 16 - textWidth) / 3;
    EXPECT_EQ(glyphPos.X, 10 + third);
    EXPECT_EQ(text.Left, 10 + third + 16 + third);
    EXPECT_EQ(glyphPos.Y, 15 - 8);
}

TEST_F(TSpeedButtonTest, GroupKeepsOneButtonDown)
{
    ShowHost();
    TRxSpeedButton* a = NewButton(0);
    TRxSpeedButton* b = NewButton(50);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a->GetDown());
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->GetDown());
    EXPECT_FALSE(a->GetDown());
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->GetDown()); // AllowAllUp is off
    EXPECT_EQ(Clicks[b], 2);

    b->SetAllowAllUp(true);
    EXPECT_TRUE(a->GetAllowAllUp()); // passed on to the group
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b->GetDown());
}

TEST_F(TSpeedButtonTest, ReleaseOutsideDoesNotClick)
{
    ShowHost();
    TRxSpeedButton* b = NewButton(0);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->GetState(), rbsDown);
    QTest::mouseMove(b, QPoint(100, 100));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(Clicks[b], 0);
    EXPECT_EQ(b->GetState(), rbsUp);
}

TEST_F(TSpeedButtonTest, TimerRepeatsClicksWhileHeld)
{
    ShowHost();
    TRxSpeedButton* b = NewButton(0);
    b->SetAllowTimer(true);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Clicks[b], 0);
    QTest::qWait(300);
    if (clock.elapsed() < 450) {
        EXPECT_EQ(Clicks[b], 0); // InitPause is 500 ms
    }
    EXPECT_TRUE(WaitForEvent("two repeated clicks", [&] { return Clicks[b] >= 2; }));
    const int held = Clicks[b];
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Clicks[b], held + 1);
    QTest::qWait(250);
    EXPECT_EQ(Clicks[b], held + 1);
}

TEST_F(TSpeedButtonTest, ClickOpensTheDropDownMenuBelow)
{
    ShowHost();
    TRxSpeedButton* b = NewButton(20);
    TPopupMenu menu(Host.get());
    menu.addAction("One");
    b->SetDropDownMenu(&menu);
    EXPECT_EQ(b->GetDropDownMenuPos(), (TPoint{-1, 30}));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.GetPopupComponent(), static_cast<TObject*>(b));
    EXPECT_EQ(menu.pos(), b->mapToGlobal(QPoint(-1, 30)));
    menu.hide();
    menu.SetAutoPopup(false);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(b->CheckBtnMenuDropDown());
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(TSpeedButtonTest, ModalResultEndsTheDialog)
{
    QDialog dialog;
    auto* b = new TRxSpeedButton(&dialog);
    b->SetModalResult(6);
    dialog.show();
    b->ButtonClick();
    EXPECT_EQ(dialog.result(), 6);
}

TEST_F(TSpeedButtonTest, PressedFrameAndCheckeredFaceWhenDownInAGroup)
{
    TRxSpeedButton* b = NewButton(0);
    const QImage up = b->grab().toImage();
    EXPECT_EQ(PixelAt(up, 0, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelAt(up, 39, 29), ColorToRGB(clWindowFrame));
    b->SetGroupIndex(1);
    b->SetDown(true);
    const QImage down = b->grab().toImage();
    EXPECT_EQ(PixelAt(down, 0, 0), ColorToRGB(clWindowFrame));
    EXPECT_EQ(PixelAt(down, 39, 29), ColorToRGB(clBtnHighlight));
    // The checkered face alternates highlight and face.
    EXPECT_NE(PixelAt(down, 10, 10), PixelAt(down, 11, 10));
    EXPECT_EQ(PixelAt(down, 10, 10), PixelAt(down, 11, 11));
}

} // namespace

namespace {

// A 10 x 10 picture: a red square at (3, 3)-(6, 6) on transparent.
void AddRedSquare(TImageList& images)
{
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.fillRect(3, 3, 4, 4, Qt::red);
    p.end();
    images.Add(picture);
}

TEST_F(TSpeedButtonTest, ImageListGlyphIsDrawnUpDisabledAndGray)
{
    TImageList images(10, 10);
    AddRedSquare(images);
    struct TCase {
        TRxButtonState State;
        TColor AtSquare;
        TColor BelowRight; // (7, 7): the highlight copy of a disabled image
    } cases[] = {
        {rbsUp, clRed, clAqua},
        {rbsDown, clRed, clAqua},
        {rbsDisabled, ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight)},
    };
    for (const TCase& c : cases) {
        TRxButtonGlyph glyph;
        QImage face(20, 20, QImage::Format_RGB32);
        face.fill(ToQColor(clAqua));
        {
            TCanvas canvas(&face);
            const TPoint size = glyph.DrawButtonImage(canvas, 0, 0, images, 0, c.State);
            EXPECT_EQ(size.X, 10);
        }
        SCOPED_TRACE(static_cast<int>(c.State));
        EXPECT_EQ(PixelAt(face, 4, 4), c.AtSquare);
        EXPECT_EQ(PixelAt(face, 7, 7), c.BelowRight);
        EXPECT_EQ(PixelAt(face, 0, 0), clAqua);
    }
    TRxButtonGlyph glyph;
    QImage face(20, 20, QImage::Format_RGB32);
    face.fill(ToQColor(clAqua));
    {
        TCanvas canvas(&face);
        glyph.DrawButtonImage(canvas, 0, 0, images, 0, rbsInactive);
    }
    const QColor gray = face.pixelColor(4, 4);
    EXPECT_EQ(gray.red(), gray.green());
    EXPECT_EQ(gray.red(), (77 * 255) / 256);
    EXPECT_EQ(PixelAt(face, 0, 0), clAqua);

    TImageList empty(10, 10);
    EXPECT_EQ(glyph.CreateImageGlyph(rbsDisabled, empty, 0), -1);
}

TEST_F(TSpeedButtonTest, DrawExPlacesTheImageListPictureLikeASheetGlyph)
{
    TImageList images(10, 10);
    AddRedSquare(images);
    TRxButtonGlyph glyph;
    QImage face(30, 30, QImage::Format_RGB32);
    face.fill(ToQColor(clAqua));
    {
        TCanvas canvas(&face);
        glyph.DrawEx(canvas, Rect(0, 0, 30, 30), "", blGlyphTop, -1, 1, false, &images, 0, rbsUp, DT_CENTER);
    }
    EXPECT_EQ(PixelAt(face, 13, 13), clRed); // centred: the picture at (10, 10)
    EXPECT_EQ(PixelAt(face, 12, 12), clAqua);

    TButtonImage button;
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(ToQColor(clAqua));
    {
        TCanvas canvas(&image);
        button.SetButtonSize({30, 30});
        button.DrawEx(canvas, 0, 0, -1, 1, blGlyphTop, nullptr, &images, 0, DT_CENTER);
    }
    EXPECT_EQ(PixelAt(image, 13, 13), clRed);
    EXPECT_EQ(PixelAt(image, 5, 5), ColorToRGB(clBtnFace));
}

TEST_F(TSpeedButtonTest, ActionGivesCaptionStateAndGlyphAndRunsOnClick)
{
    TImageList images(10, 10);
    AddRedSquare(images);
    TActionList list;
    list.SetImages(&images);
    TCustomAction action(&list);
    action.SetCaption("Go");
    action.SetHint("Go there");
    action.SetChecked(true);
    action.SetImageIndex(0);
    int runs = 0;
    action.OnExecute = [&](TObject* sender) {
        EXPECT_EQ(sender, static_cast<TObject*>(&action));
        ++runs;
    };

    auto* b = new TRxSpeedButton(Host.get());
    b->SetGroupIndex(1);
    b->SetAction(&action);
    EXPECT_EQ(b->GetCaption(), "Go");
    EXPECT_EQ(b->toolTip().toStdString(), "Go there");
    EXPECT_TRUE(b->GetDown());
    ASSERT_EQ(b->GetGlyph().Width(), 10);
    EXPECT_EQ(b->GetGlyph().Pixel(0, 0), clFuchsia);
    EXPECT_EQ(b->GetGlyph().Pixel(4, 4), clRed);
    EXPECT_EQ(b->GetGlyph().GetTransparentColor() & ~clPaletteRelative, clFuchsia);

    b->Click();
    EXPECT_EQ(runs, 1);
    action.SetEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    action.SetCaption("Stop");
    EXPECT_EQ(b->GetCaption(), "Stop");
    b->SetAction(nullptr);
    action.SetCaption("Gone");
    EXPECT_EQ(b->GetCaption(), "Stop");
}

TEST_F(TSpeedButtonTest, ButtonOutlivesItsActionAndTheOtherWayRound)
{
    auto action = std::make_unique<TCustomAction>();
    auto* b = new TRxSpeedButton(Host.get());
    b->SetAction(action.get());
    action.reset();
    EXPECT_EQ(b->GetAction(), nullptr);
    b->Click(); // nothing to run
    TCustomAction kept;
    b->SetAction(&kept);
    delete b;
    kept.SetCaption("after"); // the button is gone: nobody is told
}

} // namespace
