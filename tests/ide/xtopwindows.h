#pragma once
// The X display's top-level windows as a user sees them (for tests that
// run on an X server of their own).
#include <string>

#include "platform/win/javawindows/javawindows.h"

// How many mapped children of the root are titled so (WM_NAME); -1
// without a display.
int ShownTopWindowsTitled(const std::string& title);

// The place of the window's child titled so (WM_NAME) in the window; false
// when there is none.
bool ChildWindowPlace(unsigned long window, const std::string& title, TJavaWindowRect& place);

// The root's child stacked highest, 0 without a display.
unsigned long TopWindow();

// The root's mapped child stacked highest, 0 without a display.
unsigned long TopShownWindow();

// The process that owns the window (_NET_WM_PID), -1 without one.
long WindowProcess(unsigned long window);

// The root's mapped child stacked highest that the process owns, 0 when
// there is none.
unsigned long ShownWindowOf(long process);

// The title (WM_NAME) of the process's shown top-level window and where it
// stands on the screen as the user sees it: with the window manager's frame
// around it, when there is one. False when the process shows none.
bool ProcessWindowSeen(long process, std::string& title, TJavaWindowRect& seen);

// Whether a window manager has taken the display (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRuns();

// The root's child that holds the keyboard focus (or is it), 0 without one.
unsigned long FocusedTopWindow();

// Asks the window to close as a window manager does for its title bar's X
// (WM_DELETE_WINDOW).
void CloseAsWindowManager(unsigned long window);

// Unmaps the window as another client (a window manager) would.
void UnmapAsAnotherClient(unsigned long window);

// Input as a user's mouse and keyboard give it, through the server's XTEST
// extension: the pointer moved to (x, y) on the screen and the left button
// clicked there `clicks` times in quick succession. False without a display
// or the extension.
bool ClickOnScreen(int x, int y, int clicks);

// The key of the keysym pressed and released where the keyboard is.
bool PressKeyOnScreen(unsigned long keysym);

// Gives the window the keyboard as a window manager does on a click.
void FocusAsWindowManager(unsigned long window);
