#pragma once
// Where a form's window goes on the screen: within the main window's free
// area (what its panels leave), so that it covers none of them.
#include <QPoint>
#include <QRect>

// The window's client rectangle is moved as little as it must to lie
// within the free area, with room above it for the window manager's title
// bar; one larger than the area starts at the area's top-left corner.
QPoint FormWindowPlace(const QRect& window, const QRect& free);
