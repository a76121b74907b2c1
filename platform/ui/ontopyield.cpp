#include "platform/ui/ontopyield.h"

#include <QApplication>

TOnTopYield::TOnTopYield()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() != Qt::SplashScreen ||
            !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        window->hide();
        Hidden.emplace_back(window);
    }
}

TOnTopYield::~TOnTopYield()
{
    for (const QPointer<QWidget>& window : Hidden)
        if (window)
            window->show();
}
