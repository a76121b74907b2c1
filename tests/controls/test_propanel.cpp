#include <QApplication>
#include <QEnterEvent>

#include "controls/propanel.h"
#include "controlstest.h"

namespace {

class TProPanelTest : public TControlsTest {};

// Whether a row or column of the grab has the colour all along (corners
// left out).
bool Row(const QImage& image, int y, TColor color)
{
    for (int x = 2; x < image.width() - 2; ++x)
        if (FromQColor(image.pixelColor(x, y)) != ColorToRGB(color))
            return false;
    return true;
}
bool Column(const QImage& image, int x, TColor color)
{
    for (int y = 2; y < image.height() - 2; ++y)
        if (FromQColor(image.pixelColor(x, y)) != ColorToRGB(color))
            return false;
    return true;
}

TEST_F(TProPanelTest, ToolBarDrawsOnlyItsTopEdge)
{
    auto* bar = new TProToolBar(Host.get());
    ShowHost();
    EXPECT_EQ(bar->GetAlign(), alTop);
    EXPECT_EQ(bar->height(), 31);
    EXPECT_EQ(bar->width(), Host->width());
    const QImage image = bar->grab().toImage();
    const int w = image.width();
    EXPECT_TRUE(Row(image, 0, clBtnShadow)); // lowered outer
    EXPECT_TRUE(Row(image, 1, clBtnHighlight)); // raised inner
    EXPECT_TRUE(Row(image, 2, clBtnFace));
    EXPECT_TRUE(Row(image, 30, clBtnFace));
    EXPECT_TRUE(Column(image, 0, clBtnFace));
    EXPECT_TRUE(Column(image, w - 1, clBtnFace));
    // Aligned children fill what lies inside the edge.
    auto* child = new QWidget(bar);
    child->show();
    SetAlign(*child, alClient);
    EXPECT_EQ(child->geometry(), QRect(0, 2, w, 29));
}

struct TSidesCase {
    TSides Sides;
    bool Left, Top, Right, Bottom;
};

TEST_F(TProPanelTest, BevelsDrawOnTheChosenSidesOnly)
{
    const TSidesCase cases[] = {
        {AllSides, true, true, true, true},
        {sdLeft, true, false, false, false},
        {sdTop | sdBottom, false, true, false, true},
        {sdRight | sdBottom, false, false, true, true},
        {0, false, false, false, false},
    };
    TProPanel panel(nullptr);
    panel.resize(40, 30);
    panel.SetColor(clYellow); // apart from the bevel colours
    for (const TSidesCase& c : cases) {
        panel.SetBevelSides(c.Sides);
        const QImage image = panel.grab().toImage();
        // Raised outer bevel: highlight left and top, shadow right and bottom.
        EXPECT_EQ(Column(image, 0, clBtnHighlight), c.Left) << c.Sides;
        EXPECT_EQ(Row(image, 0, clBtnHighlight), c.Top) << c.Sides;
        EXPECT_EQ(Column(image, 39, clBtnShadow), c.Right) << c.Sides;
        EXPECT_EQ(Row(image, 29, clBtnShadow), c.Bottom) << c.Sides;
        EXPECT_EQ(Column(image, 0, clYellow), !c.Left) << c.Sides;
        const QMargins m = panel.contentsMargins();
        EXPECT_EQ(QMargins(c.Left, c.Top, c.Right, c.Bottom), m) << c.Sides;
    }
}

TEST_F(TProPanelTest, Ctl3DBevelIsTwoLinesWide)
{
    TProPanel panel(nullptr);
    panel.resize(40, 30);
    panel.SetBevelCtl3D(true);
    EXPECT_EQ(panel.GetBevelWidth(), 2);
    panel.SetBevelWidth(5);
    EXPECT_EQ(panel.GetBevelWidth(), 2);
    const QImage image = panel.grab().toImage();
    EXPECT_TRUE(Column(image, 0, clBtnHighlight));
    EXPECT_TRUE(Column(image, 1, cl3DLight));
    EXPECT_TRUE(Column(image, 39, clBtnText)); // raised Ctl3D: the dark outer line
    EXPECT_TRUE(Column(image, 38, clBtnShadow));
    EXPECT_EQ(panel.contentsMargins(), QMargins(2, 2, 2, 2));
    panel.SetBevelCtl3D(false);
    EXPECT_EQ(panel.GetBevelWidth(), 1);
    panel.SetBevelWidth(3);
    EXPECT_EQ(panel.GetBevelWidth(), 3);
}

TEST_F(TProPanelTest, CaptionFollowsTheVerticalAlignment)
{
    TProPanel panel(nullptr);
    panel.resize(80, 60);
    panel.SetBevelOuter(bvNone);
    panel.SetColor(clWhite);
    panel.SetCaption("Wy");
    auto inkRows = [&] {
        const QImage image = panel.grab().toImage();
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (FromQColor(image.pixelColor(x, y)) != clWhite) {
                    if (rows.first < 0)
                        rows.first = y;
                    rows.second = y;
                }
        return rows;
    };
    EXPECT_EQ(panel.GetVerticalAlignment(), vaCenter);
    const auto centred = inkRows();
    panel.SetVerticalAlignment(vaTop);
    const auto top = inkRows();
    panel.SetVerticalAlignment(vaBottom);
    const auto bottom = inkRows();
    ASSERT_GE(top.first, 0);
    EXPECT_LT(top.first, 8);
    EXPECT_GT(bottom.second, 50);
    EXPECT_NEAR(centred.first - top.first, bottom.first - centred.first, 1);
}

TEST_F(TProPanelTest, MouseEnterAndLeaveFireTheEvents)
{
    TProPanel panel(Host.get());
    TProBorder border(Host.get());
    std::vector<std::string> events;
    panel.OnMouseEnter = [&](TObject*) { events.push_back("panel in"); };
    panel.OnMouseLeave = [&](TObject*) { events.push_back("panel out"); };
    border.OnMouseEnter = [&](TObject*) { events.push_back("border in"); };
    border.OnMouseLeave = [&](TObject*) { events.push_back("border out"); };
    for (QWidget* w : {static_cast<QWidget*>(&panel), static_cast<QWidget*>(&border)}) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"panel in", "panel out", "border in", "border out"}));
}

TEST_F(TProPanelTest, BorderDrawsBevelsWithoutFace)
{
    auto* border = new TProBorder(Host.get());
    EXPECT_EQ(border->size(), QSize(50, 50));
    EXPECT_TRUE(border->IsGraphicControl());
    EXPECT_EQ(border->GetBevelOuter(), bvLowered);
    border->SetBevelCtl3D(true);
    EXPECT_EQ(border->GetBevelWidth(), 2);
    border->SetBevelWidth(4);
    EXPECT_EQ(border->GetBevelWidth(), 2);
    border->SetBevelCtl3D(false);
    EXPECT_EQ(border->GetBevelWidth(), 1);
    border->SetBevelSides(sdLeft | sdRight);
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::green);
    border->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(Column(image, 0, clBtnShadow));
    EXPECT_TRUE(Column(image, 49, clBtnHighlight));
    EXPECT_EQ(image.pixelColor(25, 0), QColor(Qt::green)); // no top edge
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::green)); // no fill
}

} // namespace
