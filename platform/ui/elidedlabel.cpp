#include "platform/ui/elidedlabel.h"

#include <QPainter>

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

QSize TElidedLabel::minimumSizeHint() const
{
    return {frameWidth() * 2, QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const
{
    return {frameWidth() * 2, QLabel::sizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    painter.drawText(room, static_cast<int>(alignment()), shown);
}

QString ShortenedText(const QString& text, int maxCharacters)
{
    if (text.size() <= maxCharacters || maxCharacters < 5)
        return text;
    const QString dots = QStringLiteral("...");
    const auto kept = static_cast<int>(maxCharacters - dots.size());
    return text.left(kept - kept / 2) + dots + text.right(kept / 2);
}
