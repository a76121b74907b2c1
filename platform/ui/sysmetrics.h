#pragma once
// The system metrics the controls ask for, from one place: the Windows
// numbers, answered from the platform's style where it has a counterpart.
#include <QRect>

class QWidget;

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;

// 0 for a number without a meaning here.
int GetSystemMetrics(int index);
// The geometry of the screen the widget is on (the primary screen without
// one); an empty rectangle without a GUI application.
QRect ScreenGeometryOf(const QWidget* widget);
