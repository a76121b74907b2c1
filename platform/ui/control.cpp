#include "platform/ui/control.h"

#include <QApplication>
#include <QStyle>

#include "platform/ui/qtstring.h"

int VerticalScrollBarWidth()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return 16;
}

void Beep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

TWidgetComponent::TWidgetComponent(QWidget& self) : Self(self), Owner(self.parentWidget()) {}

std::string TWidgetComponent::GetName() const { return FromQString(Self.objectName()); }

void TWidgetComponent::SetName(const std::string& name) { Self.setObjectName(ToQString(name)); }

void TWidgetComponent::SetDesigning(bool designing)
{
    if (designing)
        ComponentState |= csDesigning;
    else
        ComponentState &= ~csDesigning;
}

TMouseButton MouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

void TCustomControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    canvas.Font.SetQFont(font());
    Paint(canvas);
}
