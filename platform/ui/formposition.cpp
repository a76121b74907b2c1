#include "platform/ui/formposition.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

void MoveToScreenCenter(QWidget& form)
{
    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    form.move(area.x() + (area.width() - form.width()) / 2, area.y() + (area.height() - form.height()) / 2);
}

namespace {

// The window manager's icon and buttons beside the title.
constexpr int TitleButtonsWidth = 130;

} // namespace

int TitleWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + TitleButtonsWidth;
}

namespace {

const char* const FixedBorderProperty = "korvexFixedBorder";

// A form of fixed size keeps its height and its controls' places; only a
// title wider than the form widens it.
void FitFixedFormToTitle(QWidget& form)
{
    const int title = TitleWidth(form.windowTitle());
    if (form.windowTitle().isEmpty() || title <= form.width())
        return;
    const int grown = title - form.width();
    const bool moved = form.testAttribute(Qt::WA_Moved);
    form.setFixedWidth(title);
    if (moved)
        form.move(form.pos() - QPoint(grown / 2, 0));
}

void FitSize(QWidget& form)
{
    if (form.minimumSize() == form.maximumSize()) {
        FitFixedFormToTitle(form);
        return;
    }
    // A form never sized gets its layout's size when shown.
    const QSize base = form.testAttribute(Qt::WA_Resized) ? form.size() : form.sizeHint();
    // A form without a layout has no size of its own to grow to.
    if (!base.isValid())
        return;
    const QSize wanted = base.expandedTo(form.minimumSizeHint())
                             .expandedTo(QSize(TitleWidth(form.windowTitle()), 0))
                             .boundedTo(form.maximumSize());
    if (wanted == base && form.testAttribute(Qt::WA_Resized))
        return;
    const QSize grown = wanted - base;
    const bool moved = form.testAttribute(Qt::WA_Moved);
    form.resize(wanted);
    if (moved)
        form.move(form.pos() - QPoint(grown.width() / 2, grown.height() / 2));
}

} // namespace

void ShowWholeTabs(QWidget& form)
{
    for (QTabWidget* tabs : form.findChildren<QTabWidget*>())
        tabs->tabBar()->setUsesScrollButtons(false);
}

void SetFormBorder(QWidget& form, TFormBorder border, bool borderIcons)
{
    const bool tool = border == TFormBorder::ToolWindow || border == TFormBorder::SizeToolWin;
    Qt::WindowFlags flags = (tool ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (borderIcons && border == TFormBorder::Sizeable)
        flags |= Qt::WindowMinMaxButtonsHint;
    form.setWindowFlags(flags);
    form.setProperty(FixedBorderProperty, border != TFormBorder::Sizeable && border != TFormBorder::SizeToolWin);
}

bool HasFixedBorder(const QWidget& form) { return form.property(FixedBorderProperty).toBool(); }

void FitToContent(QWidget& form)
{
    ShowWholeTabs(form);
    FitSize(form);
    if (HasFixedBorder(form) && form.minimumSize() != form.maximumSize())
        form.setFixedSize(form.size());
}

void PlaceOverMainWindow(QWidget& window, const QWidget* main)
{
    if (!main || window.testAttribute(Qt::WA_Moved) || &window == main)
        return;
    const QRect over = main->frameGeometry();
    window.move(over.x() + (over.width() - window.width()) / 2, over.y() + (over.height() - window.height()) / 2);
}
