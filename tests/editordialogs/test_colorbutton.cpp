// The colour grid with its stored form, the colour button and its palette.
#include <QColorDialog>
#include <QScreen>
#include <QTest>
#include <memory>

#include "dialogstest.h"
#include "editordialogs/colorbutton.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"

namespace {

std::vector<std::uint8_t> StoredForm(const TColorArrayClass& grid)
{
    TMemoryStream stream;
    TWriter writer(stream);
    grid.WriteXSize(writer);
    grid.WriteYSize(writer);
    grid.WriteColors(writer);
    return stream.Bytes();
}

// A reader over bytes of a stored form.
struct TFormReader {
    explicit TFormReader(const std::vector<std::uint8_t>& bytes)
    {
        Stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        Stream.SetPosition(0);
    }
    TMemoryStream Stream;
    TReader Reader{Stream};
};

void ReadStoredForm(TColorArrayClass& grid, TReader& reader)
{
    grid.ReadXSize(reader);
    grid.ReadYSize(reader);
    grid.ReadColors(reader);
}

void ReadStoredForm(TColorArrayClass& grid, const std::vector<std::uint8_t>& bytes)
{
    TFormReader form(bytes);
    ReadStoredForm(grid, form.Reader);
}

TEST(TColorArray, AGridReadBackFromItsStoredFormIsEqual)
{
    TColorArrayClass grid(4, 5);
    for (int i = 1; i <= 20; ++i)
        grid.SetSingleColor(i, i * 0x010203 + (i % 3 == 0 ? 0x7F0000 : 0));
    TColorArrayClass copy(1, 1);
    ReadStoredForm(copy, StoredForm(grid));
    EXPECT_TRUE(copy.IsEqualTo(&grid));
    copy.SetColor(4, 5, 1);
    EXPECT_FALSE(copy.IsEqualTo(&grid));
    EXPECT_FALSE(grid.IsEqualTo(nullptr));
    EXPECT_TRUE(grid.IsEqualTo(&grid));
}

// "XSize" vaInt8 2, "YSize" vaInt8 2, "Colors" vaList of X = 1 (Y = 1, 2)
// then X = 2, the last one a vaInt32, then vaNull.
TEST(TColorArray, TheStoredFormHasItsBytesAndColumnOrder)
{
    const std::vector<std::uint8_t> bytes = {2, 2, 2, 2, 1, 2, 10, 2, 20, 2, 30, 4, 0x00, 0xFF, 0x00, 0x00, 0};
    TColorArrayClass grid(2, 2);
    grid.SetColor(1, 1, 10);
    grid.SetColor(1, 2, 20);
    grid.SetColor(2, 1, 30);
    grid.SetColor(2, 2, 0x00FF00);
    EXPECT_EQ(StoredForm(grid), bytes);
    TColorArrayClass read(7, 7);
    ReadStoredForm(read, bytes);
    EXPECT_TRUE(read.IsEqualTo(&grid));
}

// A list longer than the grid is read to its end; the rest is dropped and
// what follows the list is still read in its place.
TEST(TColorArray, ALongerColorsListIsReadAndDropped)
{
    const std::vector<std::uint8_t> bytes = {2, 2, 2, 1, 1, 2, 5, 2, 6, 2, 7, 2, 8, 0, 2, 99};
    TColorArrayClass grid(4, 5);
    TFormReader form(bytes);
    ReadStoredForm(grid, form.Reader);
    EXPECT_EQ(grid.GetXSize(), 2);
    EXPECT_EQ(grid.GetYSize(), 1);
    EXPECT_EQ(grid.GetColor(1, 1), 5);
    EXPECT_EQ(grid.GetColor(2, 1), 6);
    EXPECT_EQ(form.Reader.ReadInteger(), 99);
}

TEST(TColorArray, AShorterListLeavesTheOtherCellsZero)
{
    TColorArrayClass grid(2, 2);
    ReadStoredForm(grid, {2, 3, 2, 1, 1, 2, 9, 0});
    EXPECT_EQ(grid.GetColor(1, 1), 9);
    for (int i = 2; i <= 3; ++i)
        EXPECT_EQ(grid.GetSingleColor(i), 0);
}

TEST(TColorArray, ANewSizeDropsTheColours)
{
    TColorArrayClass grid(4, 5);
    SetDefaultPaletteColors(grid);
    ASSERT_EQ(grid.GetColor(1, 1), 0xFFFFFF);
    grid.SetXSize(4); // no change
    EXPECT_EQ(grid.GetColor(1, 1), 0xFFFFFF);
    grid.SetXSize(3);
    EXPECT_EQ(grid.GetColor(1, 1), 0);
    EXPECT_EQ(grid.GetColor(3, 5), 0);
}

TEST(TColorArray, IndexesOutsideTheGridRaise)
{
    TColorArrayClass grid(4, 5);
    const std::vector<std::function<void()>> calls = {
        [&] { grid.GetSingleColor(0); },  [&] { grid.GetSingleColor(21); },  [&] { grid.SetSingleColor(21, 1); },
        [&] { grid.GetColor(0, 1); },     [&] { grid.GetColor(5, 1); },      [&] { grid.GetColor(1, 6); },
        [&] { grid.SetColor(1, 0, 1); },  [&] { grid.CheckXYVals(-1, -1); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        try {
            calls[i]();
            ADD_FAILURE() << "call " << i << " did not raise";
        } catch (const EColorArrayIndexError& e) {
            EXPECT_STREQ(e.what(), "Array index out of bounds");
        }
    }
    EXPECT_NO_THROW(grid.GetSingleColor(20));
}

// A damaged form's size is refused before anything is allocated.
TEST(TColorArray, ANegativeOrHugeStoredSizeIsRefusedAndTheGridKept)
{
    const std::vector<std::vector<std::uint8_t>> forms = {
        {2, 0xFF},                   // XSize -1
        {4, 0, 0, 0, 0x40},          // XSize 2^30
        {2, 4, 4, 0, 0, 0, 0x10},    // YSize 2^28: 2^30 cells
        {2, 4, 4, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& form : forms) {
        TColorArrayClass grid(4, 5);
        SetDefaultPaletteColors(grid);
        TColorArrayClass before(1, 1);
        before.Assign(&grid);
        TFormReader stored(form);
        EXPECT_THROW(
            {
                grid.ReadXSize(stored.Reader);
                grid.ReadYSize(stored.Reader);
            },
            EColorArrayIndexError);
        if (grid.GetXSize() == 4) {
            EXPECT_TRUE(grid.IsEqualTo(&before));
        } else {
            EXPECT_EQ(grid.GetYSize(), 5); // the good XSize went in, the bad YSize not
        }
    }
}

class TColorButtonTest : public TDialogsTest {
protected:
    void SetUp() override
    {
        TDialogsTest::SetUp();
        Host = std::make_unique<QWidget>();
        Host->resize(200, 100);
        Button = new TKAVColorButton(Host.get());
        Button->move(10, 10);
        Button->OnColorChange = [this](TObject*) { ++Changes; };
    }
    void TearDown() override
    {
        Host.reset();
        Settle();
        TDialogsTest::TearDown();
    }
    QImage Grab() const { return Button->grab().toImage(); }

    std::unique_ptr<QWidget> Host;
    TKAVColorButton* Button = nullptr;
    int Changes = 0;
};

TEST_F(TColorButtonTest, ItStartsWithTheDefaultColours)
{
    EXPECT_EQ(Button->width(), 45);
    EXPECT_EQ(Button->height(), 22);
    EXPECT_EQ(Button->GetColor(), clBlack);
    EXPECT_EQ(Button->OtherBtnCaption, "&Other");
    EXPECT_EQ(Button->GetPaletteColors().GetColor(4, 5), 0x9F9F9F);
    EXPECT_EQ(Button->GetPaletteColors().GetColor(1, 2), 0x0000FF); // red
    EXPECT_EQ(Button->GetCustomColors().GetColor(8, 2), clWhite);
    EXPECT_EQ(Button->OtherColor, clBtnFace);
}

TEST_F(TColorButtonTest, APaletteNearTheWorkAreasBottomOpensAboveTheButton)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Host->move(area.left() + 20, area.bottom() - 60);
    Host->show();
    Settle();
    Button->Click();
    TTSM_KAVColorButtonPalette* palette = Button->GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(Button->GetPaletteOpen());
    const QPoint top = Button->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(palette->pos(), top - QPoint(0, 121));
    EXPECT_LE(palette->geometry().bottom(), top.y());
    palette->close();
    EXPECT_FALSE(Button->GetPaletteOpen());

    Host->move(area.left() + 20, area.top() + 20);
    Settle();
    Button->Click();
    ASSERT_NE(Button->GetPalette(), nullptr);
    EXPECT_EQ(Button->GetPalette()->pos(), Button->mapToGlobal(QPoint(0, Button->height())));
    Button->GetPalette()->close();
}

TEST_F(TColorButtonTest, AStartColourOutsideTheGridSelectsNoSquareAndBecomesTheOtherColour)
{
    TTSM_KAVColorButtonPalette palette(nullptr);
    palette.SetStartColor(0x123456);
    EXPECT_EQ(palette.CurrentSquare(), QPoint(-1, -1));
    EXPECT_EQ(palette.GetOtherColor(), 0x123456);
    TTSM_KAVColorButtonPalette second(nullptr);
    second.SetStartColor(0x7F0000); // (0, 0, 127): column 2, row 4
    EXPECT_EQ(second.CurrentSquare(), QPoint(2, 4));
    EXPECT_EQ(second.GetOtherColor(), clBtnFace);
}

TEST_F(TColorButtonTest, ClickingASquareSetsTheButtonsColour)
{
    Host->show();
    Button->Click();
    TTSM_KAVColorButtonPalette* palette = Button->GetPalette();
    ASSERT_NE(palette, nullptr);
    Settle();
    const QImage drawn = palette->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(palette->SquareRect(2, 3).center()), QColor(0, 127, 0));
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->SquareRect(2, 3).center());
    Settle();
    EXPECT_EQ(Button->GetColor(), 0x007F00);
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(Button->GetPaletteOpen());
    EXPECT_EQ(Button->GetPalette(), nullptr);
    const QImage image = Grab();
    EXPECT_GT(CountPixels(image, QRect(8, 7, 18, 8), [](QRgb p) { return p == qRgb(0, 127, 0); }), 100);
}

TEST_F(TColorButtonTest, TheSquaresAndTheOtherSwatchAreFoundWhereTheyAreDrawn)
{
    TTSM_KAVColorButtonPalette palette(nullptr);
    EXPECT_EQ(palette.SquareAt(QPoint(1, 1)), QPoint(1, 1));
    EXPECT_EQ(palette.SquareAt(QPoint(70, 89)), QPoint(4, 5));
    EXPECT_EQ(palette.SquareAt(QPoint(60, 105)), QPoint(0, 0));
    EXPECT_EQ(palette.SquareAt(QPoint(10, 95)), QPoint(-1, -1));
    EXPECT_FALSE(TTSM_KAVColorButtonPalette::ValidColorIndex(5, 1));
    EXPECT_FALSE(TTSM_KAVColorButtonPalette::ValidColorIndex(0, 1));
    EXPECT_TRUE(TTSM_KAVColorButtonPalette::ValidColorIndex(0, 0));
}

// A disabled swatch: black diagonals over the face, one pixel further left
// on each row down, two in eight pixels of a row.
TEST_F(TColorButtonTest, ADisabledButtonShowsTheHatchedSwatch)
{
    Button->SetColor(clRed);
    Button->setEnabled(false);
    const QImage image = Grab();
    const QRect swatch(8, 7, 19, 8);
    EXPECT_EQ(CountPixels(image, swatch, IsRed), 0);
    for (int y = swatch.top(); y < swatch.bottom(); ++y) {
        int black = 0;
        for (int x = swatch.left() + 1; x <= swatch.right(); ++x) {
            const bool ink = qGray(image.pixel(x, y)) < 40;
            black += ink;
            if (ink) {
                EXPECT_LT(qGray(image.pixel(x - 1, y + 1)), 40) << x << "," << y;
            }
        }
        EXPECT_GE(black, 4) << "row " << y;
        EXPECT_LE(black, 6) << "row " << y;
    }
    Button->setEnabled(true);
    EXPECT_GT(CountPixels(Grab(), swatch, IsRed), 100);
}

TEST_F(TColorButtonTest, OtherOpensTheColourDialogWithTheCustomColours)
{
    TColorArrayClass custom(8, 2);
    for (int i = 1; i <= 16; ++i)
        custom.SetSingleColor(i, 0x010101 * i);
    Button->SetCustomColors(custom);
    Host->show();
    Button->Click();
    TTSM_KAVColorButtonPalette* palette = Button->GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->OtherButton().text(), "&Other");
    QColor seen;
    Answer = [&](QWidget& form) {
        auto* dialog = dynamic_cast<QColorDialog*>(&form);
        if (!dialog)
            return mrCancel;
        seen = QColorDialog::customColor(3 + 8 * (2 - 1) - 1); // cell (3, 2)
        QColorDialog::setCustomColor(0, QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(10, 20, 30));
        return mrOk;
    };
    palette->OtherButton().click();
    Settle();
    EXPECT_EQ(seen, ToQColor(custom.GetColor(3, 2)));
    EXPECT_EQ(Button->GetColor(), 0x1E140A);
    EXPECT_EQ(Button->GetCustomColors().GetColor(1, 1), 0x030201);
    EXPECT_EQ(Button->GetCustomColors().GetColor(8, 2), custom.GetColor(8, 2));
    EXPECT_FALSE(Button->GetPaletteOpen());
}

TEST_F(TColorButtonTest, EscapeClosesThePaletteWithoutAColour)
{
    Host->show();
    Button->Click();
    ASSERT_NE(Button->GetPalette(), nullptr);
    QTest::keyClick(Button->GetPalette(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Button->GetPaletteOpen());
    EXPECT_EQ(Changes, 0);
}

} // namespace
