#include "platform/ui/formposition.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

void MoveToScreenCenter(QWidget& form)
{
    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    form.move(area.x() + (area.width() - form.width()) / 2, area.y() + (area.height() - form.height()) / 2);
}
