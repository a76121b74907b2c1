#include "platform/ui/sysmetrics.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

bool HaveStyle() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXVSCROLL: return HaveStyle() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    default: return 0;
    }
}

QRect ScreenGeometryOf(const QWidget* widget)
{
    if (!HaveStyle())
        return {};
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}
