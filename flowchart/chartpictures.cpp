#include "flowchart/chartpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A small page with a folded corner and an arrow into it.
QImage BodyGlyph()
{
    QImage image(26, 18, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(12, 1, 11, 15);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(2, 7, 6, 3);
    p.drawPolygon(QPolygon({QPoint(8, 4), QPoint(11, 8), QPoint(8, 12)}));
    p.setPen(QColor(0, 0, 128));
    for (int y = 4; y <= 12; y += 4)
        p.drawLine(14, y, 21, y);
    return image;
}

// A red stop sign: a filled octagon with a white bar.
QImage BreakpointMark()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(220, 0, 0));
    p.drawPolygon(QPolygon({QPoint(10, 2), QPoint(21, 2), QPoint(29, 10), QPoint(29, 21), QPoint(21, 29),
                            QPoint(10, 29), QPoint(2, 21), QPoint(2, 10)}));
    p.fillRect(8, 14, 16, 4, QColor(255, 255, 255));
    return image;
}

// A green arrow pointing right.
QImage CurrentMark()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(0, 96, 0));
    p.setBrush(QColor(0, 200, 0));
    p.drawPolygon(QPolygon({QPoint(3, 11), QPoint(16, 11), QPoint(16, 3), QPoint(29, 16), QPoint(16, 29),
                            QPoint(16, 21), QPoint(3, 21)}));
    return image;
}

} // namespace

const QImage& ChartPicture(int number)
{
    static const QImage body = BodyGlyph();
    static const QImage breakpoint = BreakpointMark();
    static const QImage current = CurrentMark();
    static const QImage none;
    switch (number) {
    case BodyButtonPicture:
        return body;
    case BreakpointPicture:
        return breakpoint;
    case CurrentElementPicture:
        return current;
    default:
        return none;
    }
}
