#pragma once
// The top-level windows that this process's Java designer opened, found on
// the X display by their titles, since Java gives them no class names of
// their own. Only windows whose _NET_WM_PID is this process count, so the
// palette of another program is never taken. Without a display every
// answer is 0.
#include <string>

enum TJavaWindowKind {
    jwkPalette = 0,        // titled exactly "VardaneComponentPallete"
    jwkPropertyEditor = 1, // the title's first blank-separated word is "Property:"
};

// The window of that kind, or 0.
unsigned long FindJavaWindow(TJavaWindowKind kind);

// Whether a title (as read, at most 126 characters) names a window of the kind.
bool IsJavaWindowTitle(TJavaWindowKind kind, const std::string& title);

struct TJavaWindowRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};
// The window's rectangle on the screen; false when it is gone.
bool JavaWindowRect(unsigned long window, TJavaWindowRect& rect);

// The window's parent (the root for a top-level one), or 0 when it is gone.
unsigned long JavaWindowParent(unsigned long window);
