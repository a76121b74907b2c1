#pragma once
// Pictures of tool buttons from the desktop's icon theme, looked up by their
// freedesktop names through Qt. Where the desktop names no theme, or its
// theme lacks a name, the lookup falls back to "Adwaita" (installed by the
// set-up), and then to the style's own picture, so a button never goes
// without one.
#include <QIcon>
#include <QStyle>

class QAction;

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback);

// The action shows the picture; its hint stays its tooltip.
void SetThemeIcon(QAction& action, const char* name, QStyle::StandardPixmap fallback);
