#include <QGuiApplication>
#include <QWidget>

#include "platform/ui/screen.h"
#include "uitest.h"

namespace {

bool Black(const QImage& bitmap, const QImage& mask, int x, int y)
{
    return qGray(mask.pixel(x, y)) == 0 && qGray(bitmap.pixel(x, y)) == 0;
}
bool White(const QImage& bitmap, const QImage& mask, int x, int y)
{
    return qGray(mask.pixel(x, y)) == 0 && qGray(bitmap.pixel(x, y)) != 0;
}
bool Clear(const QImage& mask, int x, int y) { return qGray(mask.pixel(x, y)) != 0; }

Qt::CursorShape OverrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::CustomCursor;
}

int OverrideLevels()
{
    int levels = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++levels;
    }
    return levels;
}

} // namespace

TEST_F(TUiTest, StandardCursorsAreQtShapes)
{
    const std::pair<TCursor, Qt::CursorShape> cases[] = {
        {crDefault, Qt::ArrowCursor}, {crHourGlass, Qt::WaitCursor}, {crIBeam, Qt::IBeamCursor},
        {crHandPoint, Qt::PointingHandCursor}, {crSizeWE, Qt::SizeHorCursor}, {crNone, Qt::BlankCursor},
    };
    for (const auto& [index, shape] : cases) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Screen().GetCursors(index).shape(), shape);
    }
}

TEST_F(TUiTest, AnIndexNeverAssignedGivesTheDefaultCursor)
{
    EXPECT_FALSE(Screen().IsCursorAssigned(31000));
    EXPECT_EQ(Screen().GetCursors(31000).shape(), Screen().GetCursors(crDefault).shape());
    Screen().SetCursors(31000, Qt::CrossCursor);
    EXPECT_EQ(Screen().GetCursors(31000).shape(), Qt::CrossCursor);
    Screen().RemoveCursor(31000);
    EXPECT_FALSE(Screen().IsCursorAssigned(31000));
    Screen().RemoveCursor(crDefault); // index 0 always stays
    EXPECT_TRUE(Screen().IsCursorAssigned(crDefault));
}

TEST_F(TUiTest, TheHandCursorsAreInTheTableFromTheStart)
{
    const std::tuple<int, QPoint> hands[] = {{14000, QPoint(6, 16)}, {14001, QPoint(15, 16)}};
    for (const auto& [index, hot] : hands) {
        SCOPED_TRACE(index);
        const TCursorImage image = Screen().GetCursorImage(index);
        EXPECT_EQ(image.Width(), 32);
        EXPECT_EQ(image.Height(), 32);
        EXPECT_EQ(image.HotSpot(), hot);
        // Drawn in the lower half only.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(image.Mask().pixelIndex(x, y), 0) << x << "," << y;
    }
}

TEST_F(TUiTest, AWidgetWithCursor14000ShowsThePointingHand)
{
    QWidget form;
    QWidget& widget = *new QWidget(&form); // owned by the form
    SetWidgetCursor(widget, 14000);
    EXPECT_EQ(GetWidgetCursor(widget), 14000);
    const QCursor cursor = widget.cursor();
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(6, 16));
    const QImage bitmap = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    EXPECT_TRUE(Black(bitmap, mask, 6, 16)); // the finger tip's outline
    EXPECT_TRUE(White(bitmap, mask, 6, 17)); // inside the finger
    EXPECT_TRUE(Clear(mask, 0, 16));
    EXPECT_TRUE(Clear(mask, 6, 15));

    SetWidgetCursor(widget, crDefault);
    EXPECT_FALSE(widget.testAttribute(Qt::WA_SetCursor));
}

TEST_F(TUiTest, TheScreenCursorIsOneOverrideLevel)
{
    Screen().SetCursor(crHourGlass);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    Screen().SetCursor(crIBeam);
    EXPECT_EQ(OverrideShape(), Qt::IBeamCursor);
    EXPECT_EQ(Screen().GetCursor(), crIBeam);
    Screen().SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    Screen().SetCursor(crCross);
    Screen().SetCursor(crArrow);
    EXPECT_EQ(OverrideLevels(), 1);
    Screen().SetCursor(crDefault); // nothing left of ours to remove: no harm
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(TUiTest, ANewApplicationStartsWithoutTheOldOverride)
{
    Screen().SetCursor(crHourGlass);
    App.reset(); // its override goes with it
    static int argc = 1;
    static char name[] = "test_platform_ui";
    static char* argv[] = {name, nullptr};
    App = std::make_unique<TApplication>(argc, argv);
    Screen().SetCursor(crIBeam);
    EXPECT_EQ(OverrideLevels(), 1);
    Screen().SetCursor(crDefault);
}
