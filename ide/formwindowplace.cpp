#include "ide/formwindowplace.h"

#include <algorithm>

namespace {

// What a window manager's frame adds above and beside a client.
constexpr int TitleAllowance = 32;
constexpr int BorderAllowance = 8;

int Within(int at, int length, int areaStart, int areaLength)
{
    const int last = std::max(areaStart, areaStart + areaLength - length);
    return std::clamp(at, areaStart, last);
}

} // namespace

QPoint FormWindowPlace(const QRect& window, const QRect& free)
{
    const int left = Within(window.x(), window.width() + BorderAllowance, free.x() + BorderAllowance,
                            free.width() - BorderAllowance);
    const int top = Within(window.y(), window.height() + BorderAllowance, free.y() + TitleAllowance,
                           free.height() - TitleAllowance);
    return {left, top};
}
