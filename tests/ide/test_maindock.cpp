// Docking of the main window's tool bars and panels: the landing rule over
// rectangles, and real drags (synthesized mouse events) on the real window.
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenuBar>
#include <QRubberBand>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "ide/maindock.h"
#include "mainformtest.h"

namespace {

const TDockClient Client{800, QPoint(100, 50)};
// The centre: client aligned, from (40, 60), 500 x 300.
const TDockReference Centre{QRect(40, 60, 500, 300), daClient, true};

TEST(FindDockEdgeTest, SnapsWithinThreePixelsOfAnAllowedEdgeInItsOrder)
{
    struct TCase {
        const char* What;
        TDockReference Control;
        int Edges;
        int X;
        int Y;
        int Thickness;
        int Align;
        QRect Rect; // client coordinates
    } const cases[] = {
        {"3 above the top edge", Centre, AllDockEdges, 200, 57, 31, daTop, QRect(0, 60, 800, 31)},
        {"2 below the top edge", Centre, AllDockEdges, 200, 62, 31, daTop, QRect(0, 60, 800, 31)},
        {"4 above the top edge", Centre, AllDockEdges, 200, 56, 31, daNone, {}},
        {"3 below the top edge", Centre, AllDockEdges, 200, 63, 31, daNone, {}},
        {"a top-aligned bar's top edge", {QRect(0, 0, 800, 30), daTop, true}, AllDockEdges, 5, 1, 31, daTop,
         QRect(0, 0, 800, 31)},
        {"a left panel has no top edge to snap to", {QRect(0, 30, 200, 300), daLeft, true}, AllDockEdges, 100, 30,
         31, daNone, {}},
        {"a left panel's left edge", {QRect(0, 30, 200, 300), daLeft, true}, AllDockEdges, 1, 100, 31, daLeft,
         QRect(0, 30, 31, 300)},
        {"the bottom edge", Centre, AllDockEdges, 200, 358, 31, daBottom, QRect(0, 329, 800, 31)},
        {"the left edge", Centre, AllDockEdges, 38, 100, 31, daLeft, QRect(40, 60, 31, 300)},
        {"the right edge", Centre, AllDockEdges, 541, 100, 31, daRight, QRect(509, 60, 31, 300)},
        {"the left edge below the height", Centre, AllDockEdges, 40, 365, 31, daNone, {}},
        {"top before left at the corner", Centre, AllDockEdges, 40, 60, 31, daTop, QRect(0, 60, 800, 31)},
        {"left when top is not allowed", Centre, debLeft | debRight, 40, 60, 31, daLeft, QRect(40, 60, 31, 300)},
        {"a panel's width as thickness", Centre, debLeft | debRight, 539, 200, 150, daRight,
         QRect(390, 60, 150, 300)},
        {"a side panel over the top edge", Centre, debLeft | debRight, 200, 60, 150, daNone, {}},
        {"the bottom panel over the left edge", Centre, debTop | debBottom, 40, 200, 120, daNone, {}},
        {"the bottom panel's height over the top edge", Centre, debTop | debBottom, 200, 60, 120, daTop,
         QRect(0, 60, 800, 120)},
        {"outside the client width", Centre, AllDockEdges, 800, 60, 31, daNone, {}},
        {"a floating control", {QRect(40, 60, 500, 300), daClient, false}, AllDockEdges, 200, 60, 31, daNone, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        QRect rect(1, 2, 3, 4);
        EXPECT_EQ(FindDockEdge(c.Control, c.Edges, rect, c.Y, c.X, c.Thickness, Client), c.Align);
        EXPECT_EQ(rect, c.Align == daNone ? QRect(1, 2, 3, 4) : c.Rect.translated(Client.Origin));
    }
}

TEST(FindDockEdgeTest, TheFirstControlThatGivesAnEdgeWinsAndFloatingOnesAreSkipped)
{
    const TDockReference bar{QRect(0, 0, 800, 30), daTop, true};
    const TDockReference floating{QRect(0, 55, 800, 10), daTop, false};
    const TDockReference bottomPanel{QRect(0, 58, 800, 100), daBottom, true};
    QRect rect;
    EXPECT_EQ(FindDockTarget({floating, bottomPanel, Centre}, AllDockEdges, 31, rect, 60, 100, Client), daTop);
    EXPECT_EQ(rect, QRect(0, 60, 800, 31).translated(Client.Origin)) << "the centre's top, not the floating one's";
    EXPECT_EQ(FindDockTarget({bar, Centre}, AllDockEdges, 31, rect, 200, 41, Client), daLeft);
    EXPECT_EQ(FindDockTarget({bar}, AllDockEdges, 31, rect, 200, 41, Client), daNone);
}

// Real drags on a shown main window.
class TMainDockTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        Make();
        Window->resize(1000, 700);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Settle();
    }

    QWidget* GripOf(QWidget* control) const
    {
        const QString name = control->objectName() + (qobject_cast<QToolBar*>(control) ? "Grip" : "Title");
        return control->findChild<QWidget*>(name);
    }
    // The screen point just inside the centre at its edge.
    QPoint CentreEdge(int align) const
    {
        const QRect centre(Window->Flowchart->mapToGlobal(QPoint(0, 0)), Window->Flowchart->size());
        switch (align) {
        case daTop: return QPoint(centre.center().x(), centre.top() + 1);
        case daBottom: return QPoint(centre.center().x(), centre.bottom() - 1);
        case daLeft: return QPoint(centre.left() + 1, centre.center().y());
        default: return QPoint(centre.right() - 1, centre.center().y());
        }
    }
    // Press on the control's grip, move in steps to the screen point; the
    // button stays down.
    QWidget* DragTo(QWidget* control, const QPoint& to)
    {
        QWidget* grip = GripOf(control);
        EXPECT_NE(grip, nullptr) << control->objectName().toStdString();
        if (!grip)
            return nullptr;
        const QPoint start(grip->width() / 2, grip->height() / 2);
        QTest::mousePress(grip, Qt::LeftButton, {}, start);
        const QPoint end = grip->mapFromGlobal(to);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(grip, start + (end - start) * step / 4);
        return grip;
    }
    void Drop(QWidget* control, const QPoint& to)
    {
        if (QWidget* grip = DragTo(control, to))
            QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(to));
        Settle();
    }
    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void ExpectPanelAreas(Qt::DockWidgetArea properties, Qt::DockWidgetArea components)
    {
        EXPECT_EQ(Window->dockWidgetArea(Window->Properties), properties);
        EXPECT_EQ(Window->dockWidgetArea(Window->Components), components);
        EXPECT_FALSE(Window->Properties->isFloating());
        EXPECT_FALSE(Window->Components->isFloating());
        EXPECT_EQ(Window->Properties->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        EXPECT_EQ(Window->Components->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    }
};

TEST_F(TMainDockTest, StandardBarLandsOnTheCentresEdgesAndFloatsWhereDroppedOutside)
{
    QToolBar* bar = Window->StandardTB;
    EXPECT_FALSE(bar->isMovable()) << "Qt's own handle is off";
    const int buttons = static_cast<int>(bar->actions().size());
    Drop(bar, CentreEdge(daLeft));
    EXPECT_EQ(Window->toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    Drop(bar, CentreEdge(daTop));
    EXPECT_EQ(Window->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(bar->window(), Window.get());
    EXPECT_EQ(bar->actions().size(), buttons) << "the grip is no button";

    // Outside the window, where the screen has room for it.
    Window->resize(400, 300);
    Window->move(Screen().topLeft());
    Settle();
    // Below it: the bar of pictures is wider than the room beside it.
    const QPoint outside = Window->mapToGlobal(QPoint(20, Window->height() + 60));
    const QPoint grabbedAt = GripOf(bar)->mapTo(bar, QPoint(GripOf(bar)->width() / 2, GripOf(bar)->height() / 2));
    Drop(bar, outside);
    QWidget* floating = bar->window();
    ASSERT_NE(floating, Window.get()) << "it floats";
    EXPECT_TRUE(floating->isVisible());
    EXPECT_EQ(floating->geometry().topLeft(), outside - grabbedAt);
    EXPECT_TRUE(Screen().contains(floating->frameGeometry()));
    floating->hide();
    Window->Item("StandardToolbar1")->trigger();
    EXPECT_TRUE(floating->isVisible()) << "the View item shows a hidden floating bar";
    EXPECT_TRUE(bar->isVisible());

    // Docked again by the same grip.
    Drop(bar, CentreEdge(daBottom));
    EXPECT_EQ(bar->window(), Window.get());
    EXPECT_EQ(Window->toolBarArea(bar), Qt::BottomToolBarArea);
}

TEST_F(TMainDockTest, ApplicationManagerMovesLeftAndRightOnlyAndShowsTheLandingRectangle)
{
    ExpectPanelAreas(Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea);
    QWidget* grip = DragTo(Window->Properties, CentreEdge(daRight));
    ASSERT_NE(Window->GetDockRubberBand(), nullptr);
    EXPECT_EQ(Window->GetDockAlign(), daRight);
    EXPECT_TRUE(Window->GetDockRubberBand()->isVisible());
    EXPECT_EQ(Window->GetDockRubberBand()->width(), Window->Properties->width());
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(CentreEdge(daRight)));
    Settle();
    EXPECT_EQ(Window->GetDockRubberBand(), nullptr) << "the drag is over";
    ExpectPanelAreas(Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea);

    // The top edge is no place for it: no landing rectangle; Escape ends it there.
    grip = DragTo(Window->Properties, CentreEdge(daTop));
    EXPECT_EQ(Window->GetDockAlign(), daNone);
    ASSERT_NE(Window->GetDockRubberBand(), nullptr);
    EXPECT_FALSE(Window->GetDockRubberBand()->isVisible());
    QTest::keyClick(grip, Qt::Key_Escape);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(CentreEdge(daTop)));
    Settle();
    ExpectPanelAreas(Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea);

    Drop(Window->Properties, CentreEdge(daLeft));
    ExpectPanelAreas(Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea);
}

TEST_F(TMainDockTest, BottomPanelMovesToTheTopAndBackAndKeepsThePaletteNote)
{
    Drop(Window->Components, CentreEdge(daTop));
    ExpectPanelAreas(Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea);
    Drop(Window->Components, CentreEdge(daBottom));
    ExpectPanelAreas(Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea);

    // Floated outside the window and docked again: the tab keeps its note.
    Drop(Window->Components, Window->mapToGlobal(QPoint(Window->width() / 2, Window->height() + 80)));
    EXPECT_TRUE(Window->Components->isFloating());
    Drop(Window->Components, CentreEdge(daBottom));
    ExpectPanelAreas(Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea);
    ASSERT_NE(Window->GetPaletteNote(), nullptr);
    EXPECT_EQ(Window->GetPaletteNote()->parentWidget(), Window->PalleteTab);
    EXPECT_TRUE(Window->GetPaletteNote()->isVisibleTo(Window->PalleteTab));
    EXPECT_FALSE(Window->GetPaletteNote()->text().isEmpty());
}

TEST_F(TMainDockTest, EscapeMidDragLeavesEachWhereItWas)
{
    for (QWidget* control : {static_cast<QWidget*>(Window->StandardTB), static_cast<QWidget*>(Window->ToolsTB),
                             static_cast<QWidget*>(Window->Properties), static_cast<QWidget*>(Window->Components)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect before = control->geometry();
        QWidget* grip = DragTo(control, CentreEdge(daBottom));
        ASSERT_NE(Window->GetDockRubberBand(), nullptr) << "a drag runs";
        QTest::keyClick(grip, Qt::Key_Escape);
        EXPECT_EQ(Window->GetDockRubberBand(), nullptr);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(CentreEdge(daBottom)));
        Settle();
        EXPECT_EQ(control->geometry(), before);
        EXPECT_EQ(control->window(), Window.get());
    }
    EXPECT_EQ(Window->toolBarArea(Window->StandardTB), Qt::TopToolBarArea);
    EXPECT_EQ(Window->toolBarArea(Window->ToolsTB), Qt::RightToolBarArea);
    ExpectPanelAreas(Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea);
}

// A bar or panel let go near the screen's edge, or larger than the room
// left there, floats wholly on the screen, as near the drop as it fits.
TEST_F(TMainDockTest, FloatingBarsAndPanelsStayWhollyOnTheScreen)
{
    const QRect screen = Screen();
    // Every drop below lands outside the window.
    Window->resize(300, 250);
    Window->move(screen.center());
    Settle();
    struct TCase {
        const char* Name;
        QWidget* Control;
        QPoint At;
    };
    const TCase cases[] = {
        {"bar at the right edge", Window->StandardTB, QPoint(screen.right() - 5, screen.center().y())},
        {"bar at the bottom edge", Window->ToolsTB, QPoint(screen.center().x(), screen.bottom() - 2)},
        {"panel beyond the bottom right", Window->Components, screen.bottomRight() + QPoint(40, 40)},
        {"panel above the top left", Window->Properties, screen.topLeft() + QPoint(2, 2)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Drop(c.Control, c.At);
        QWidget* floating = c.Control->window() != Window.get() ? c.Control->window() : c.Control;
        ASSERT_TRUE(c.Control->window() != Window.get() || c.Control->isWindow()) << "it floats";
        EXPECT_TRUE(floating->isVisible());
        EXPECT_TRUE(screen.contains(floating->frameGeometry()))
            << floating->frameGeometry().x() << "," << floating->frameGeometry().y() << " "
            << floating->frameGeometry().width() << "x" << floating->frameGeometry().height();
    }
}

TEST(KeepInsideTest, MovesAndShrinksOnlyAsFarAsNeeded)
{
    const QRect area(0, 0, 800, 600);
    struct TCase {
        QRect In;
        QRect Out;
    };
    const TCase cases[] = {
        {QRect(100, 100, 200, 50), QRect(100, 100, 200, 50)}, // inside: unchanged
        {QRect(700, 100, 200, 50), QRect(600, 100, 200, 50)}, // past the right edge
        {QRect(-30, 580, 200, 50), QRect(0, 550, 200, 50)},   // past the left and bottom edges
        {QRect(10, 10, 900, 50), QRect(0, 10, 800, 50)},      // wider than the area
        {QRect(600, 0, 200, 600), QRect(600, 0, 200, 600)},   // exactly to the edges
    };
    for (const TCase& c : cases)
        EXPECT_EQ(KeepInside(c.In, area), c.Out) << c.In.x() << "," << c.In.y();
}

TEST_F(TMainDockTest, ClosedPanelsComeBackThroughTheViewMenu)
{
    QWidget* title = GripOf(Window->Properties);
    ASSERT_NE(title, nullptr);
    auto* close = title->findChild<QAbstractButton*>("CloseButton");
    ASSERT_NE(close, nullptr);
    close->click();
    Settle();
    EXPECT_FALSE(Window->Properties->isVisible());
    Window->Item("Properties1")->trigger();
    EXPECT_TRUE(Window->Properties->isVisible());
    EXPECT_EQ(Window->dockWidgetArea(Window->Properties), Qt::LeftDockWidgetArea);
}

} // namespace
