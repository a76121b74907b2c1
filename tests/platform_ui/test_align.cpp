#include <QFrame>
#include <QWidget>

#include "platform/ui/align.h"
#include "platform/ui/control.h"
#include "uitest.h"

namespace {

QWidget* Child(QWidget& parent, int width, int height, int x = 0, int y = 0)
{
    auto* child = new QWidget(&parent); // owned by the parent
    child->setGeometry(x, y, width, height);
    return child;
}

} // namespace

TEST_F(TUiTest, AlignedChildrenFillTheClientAreaInOrderOfPrecedence)
{
    QWidget parent;
    parent.resize(200, 100);
    // Given in an order other than the precedence: client, right, left, bottom, top.
    QWidget* client = Child(parent, 5, 5);
    QWidget* right = Child(parent, 40, 5);
    QWidget* left = Child(parent, 30, 5);
    QWidget* bottom = Child(parent, 5, 20);
    QWidget* top = Child(parent, 5, 10);
    const std::tuple<QWidget*, TAlign, QRect> cases[] = {
        {client, alClient, QRect(30, 10, 130, 70)}, {right, alRight, QRect(160, 10, 40, 70)},
        {left, alLeft, QRect(0, 10, 30, 70)},       {bottom, alBottom, QRect(0, 80, 200, 20)},
        {top, alTop, QRect(0, 0, 200, 10)},
    };
    for (const auto& [child, align, rect] : cases)
        SetAlign(*child, align);
    for (const auto& [child, align, rect] : cases) {
        SCOPED_TRACE(align);
        EXPECT_EQ(GetAlign(*child), align);
        EXPECT_EQ(child->geometry(), rect);
    }

    parent.show();
    parent.resize(300, 150); // laid out again
    EXPECT_EQ(client->geometry(), QRect(30, 10, 230, 120));
    EXPECT_EQ(bottom->geometry(), QRect(0, 130, 300, 20));
}

TEST_F(TUiTest, OfTwoTopChildrenTheHigherOneGoesFirst)
{
    QWidget parent;
    parent.resize(100, 100);
    QWidget* lower = Child(parent, 10, 15, 0, 50);
    QWidget* upper = Child(parent, 10, 25, 0, 5);
    {
        const TAlignSuspension loading(parent);
        SetAlign(*lower, alTop);
        SetAlign(*upper, alTop);
    }
    EXPECT_EQ(upper->geometry(), QRect(0, 0, 100, 25));
    EXPECT_EQ(lower->geometry(), QRect(0, 25, 100, 15));
}

TEST_F(TUiTest, AlignmentUsesTheContentsRectAndSkipsHiddenChildren)
{
    QFrame parent;
    parent.setFrameStyle(QFrame::Box | QFrame::Plain);
    parent.setLineWidth(2);
    parent.resize(100, 100);
    QWidget* hidden = Child(parent, 10, 30);
    hidden->hide();
    QWidget* top = Child(parent, 10, 10);
    SetAlign(*hidden, alTop);
    SetAlign(*top, alTop);
    EXPECT_EQ(top->geometry(), QRect(2, 2, 96, 10));
}

TEST_F(TUiTest, SuspendedAlignmentWaitsForTheLastSuspension)
{
    QWidget parent;
    parent.resize(100, 100);
    QWidget* child = Child(parent, 10, 10, 7, 7);
    {
        const TAlignSuspension outer(parent);
        {
            const TAlignSuspension inner(parent);
            SetAlign(*child, alClient);
        }
        EXPECT_EQ(child->geometry(), QRect(7, 7, 10, 10));
    }
    EXPECT_EQ(child->geometry(), QRect(0, 0, 100, 100));
}

TEST_F(TUiTest, ControlsHaveAlign)
{
    QWidget parent;
    parent.resize(80, 60);
    auto* control = new TControl<QWidget>(&parent); // owned by the parent
    control->resize(10, 12);
    control->SetAlign(alBottom);
    EXPECT_EQ(control->GetAlign(), alBottom);
    EXPECT_EQ(control->geometry(), QRect(0, 48, 80, 12));
}
