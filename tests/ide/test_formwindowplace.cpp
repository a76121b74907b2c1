// Where a form's window goes: within what the main window's panels leave,
// moved as little as it must, with room for the window manager's frame.
#include <gtest/gtest.h>

#include "ide/formwindowplace.h"

namespace {

// The free area of a maximized IDE on a 1280 x 1024 screen: the project
// panel at the left, the palette panel below.
const QRect Free(260, 80, 1020, 640);

TEST(FormWindowPlaceTest, TheWindowLiesWithinTheFreeAreaMovedAsLittleAsItMust)
{
    const struct {
        const char* Name;
        QRect Window;
        QPoint Expected;
    } cases[] = {
        {"inside already", QRect(400, 200, 380, 240), QPoint(400, 200)},
        {"top-left of the screen, over the panel", QRect(100, 100, 380, 240), QPoint(268, 112)},
        {"at the screen's corner", QRect(0, 0, 400, 300), QPoint(268, 112)},
        {"its lower part over the palette panel", QRect(500, 600, 380, 240), QPoint(500, 472)},
        {"its right part off the area", QRect(1100, 200, 380, 240), QPoint(892, 200)},
        {"larger than the area", QRect(50, 50, 1200, 900), QPoint(268, 112)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FormWindowPlace(c.Window, Free), c.Expected);
    }
}

} // namespace
