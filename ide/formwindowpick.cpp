#include "ide/formwindowpick.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "javatools/panelcraft.h"
#include "platform/rtl/sysutils.h"

std::string ShownFormTitle(const std::string& title)
{
    const bool blank =
        std::all_of(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
    return blank ? " " : Latin1ToUtf8(title);
}

int WindowDistance(const std::array<std::int32_t, 4>& known, const TJavaWindowRect& shown)
{
    return std::abs(known[0] - shown.Left) + std::abs(known[1] - shown.Top) + std::abs(known[2] - shown.Width) +
           std::abs(known[3] - shown.Height);
}

unsigned long FormWindowOf(CPanelcraft& designer, const std::vector<unsigned long>& windows)
{
    if (const unsigned long own = designer.FormWindowHandle()) {
        const auto holder = std::find_if(windows.begin(), windows.end(),
                                         [own](unsigned long window) { return WindowHolds(window, own); });
        return holder == windows.end() ? 0 : *holder;
    }
    if (windows.size() < 2)
        return windows.empty() ? 0 : windows.front();
    std::array<std::int32_t, 4> inside{};
    if (!designer.FormWindowInside(inside))
        return 0;
    unsigned long nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (const unsigned long window : windows)
        if (TJavaWindowRect rect; JavaWindowRect(window, rect) && WindowDistance(inside, rect) < best) {
            best = WindowDistance(inside, rect);
            nearest = window;
        }
    return nearest;
}

unsigned long MinimisedFormWindow(CPanelcraft& designer, const std::string& shownTitle)
{
    return FormWindowOf(designer, FindMinimisedJavaFrames(shownTitle));
}
