#include "platform/ui/themeicons.h"

#include <QAction>
#include <QApplication>

namespace {

constexpr const char* FallbackTheme = "Adwaita";

void UseFallbackTheme()
{
    static const bool once = [] {
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QString::fromLatin1(FallbackTheme));
        // No desktop theme at all (a bare X server, the offscreen platform):
        // the fallback is the theme.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QString::fromLatin1(FallbackTheme));
        return true;
    }();
    (void)once;
}

} // namespace

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    UseFallbackTheme();
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    if (!icon.isNull() && !icon.pixmap(QSize(24, 24)).isNull())
        return icon;
    return QApplication::style() ? QApplication::style()->standardIcon(fallback) : QIcon();
}

void SetThemeIcon(QAction& action, const char* name, QStyle::StandardPixmap fallback)
{
    action.setIcon(ThemeIcon(name, fallback));
}
