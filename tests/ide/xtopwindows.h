#pragma once
// The X display's top-level windows as a user sees them (for tests that
// run on an X server of their own).
#include <memory>
#include <string>
#include <vector>

#include "platform/win/javawindows/javawindows.h"
#include "tests/virtualdisplay.h"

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

// The shown top-level window the process owns (the root's child, or the
// client inside a window manager's frame) stacked highest, 0 when there is
// none.
unsigned long ShownWindowOf(long process);

// The title (WM_NAME) of the process's shown top-level window and where it
// stands on the screen as the user sees it: with the window manager's frame
// around it, when there is one. False when the process shows none.
bool ProcessWindowSeen(long process, std::string& title, TJavaWindowRect& seen);

// The process's shown top-level window titled so (WM_NAME), 0 when it
// shows none.
unsigned long ShownWindowTitled(long process, const std::string& title);

// Where a top-level window stands as the X server has it and a window
// manager reports it.
struct TTopLevelPlace {
    TJavaWindowRect Client;   // the window itself, on the screen
    TJavaWindowRect Frame;    // with the frame around it (_NET_FRAME_EXTENTS)
    TJavaWindowRect WorkArea; // the desktop's (_NET_WORKAREA), else the screen
    bool Maximized = false;   // both maximized states in _NET_WM_STATE
};

// False without a display or the window.
bool TopLevelPlace(unsigned long window, TTopLevelPlace& place);

// Whether the window is what the user sees at (x, y) on the screen: the
// server finds it, or a window inside it, there above every other window.
// A frame that a window manager has still to take down after its client
// went covers what lies below as any window does.
bool ShowsAt(unsigned long window, int x, int y);

// Whether a window manager has taken the display (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRuns();

// openbox managing the display DISPLAY names, null when it ended or never
// took it.
std::unique_ptr<TWindowManager> ManagingWindowManager();

// The root's child that holds the keyboard focus (or is it), 0 without one.
unsigned long FocusedTopWindow();

// Asks the window to close as a window manager does for its title bar's X
// (WM_DELETE_WINDOW).
void CloseAsWindowManager(unsigned long window);

// The windows a window manager manages, lowest first, with their states and
// owners, and the active one: what a failure tells of the display.
std::string ManagedWindowsText();

// Minimises the window as the user's minimise button does: the window
// manager is asked to iconify it (WM_CHANGE_STATE).
void MinimiseAsUser(unsigned long window);

// Unmaps the window as another client (a window manager) would.
void UnmapAsAnotherClient(unsigned long window);

// Takes the window's owner (WM_TRANSIENT_FOR) off as another client (Java,
// seeing a change of the window's state) would.
void TakeOwnerOffAsAnotherClient(unsigned long window);

// Input as a user's mouse and keyboard give it, through the server's XTEST
// extension: the pointer moved to (x, y) on the screen and the left button
// clicked there `clicks` times in quick succession. False without a display
// or the extension.
bool ClickOnScreen(int x, int y, int clicks);

// The key of the keysym pressed and released where the keyboard is.
bool PressKeyOnScreen(unsigned long keysym);

// The keys pressed in order and released in the reverse order, as a
// shortcut is typed (XK_Control_L, XK_j).
bool PressKeysOnScreen(const std::vector<unsigned long>& keysyms);

// Each character typed as its own key: lower-case letters, digits and the
// unshifted punctuation whose keysym is its character ('.', '/', '-').
bool TypeOnScreen(const std::string& text);

// Gives the window the keyboard as a window manager does on a click.
void FocusAsWindowManager(unsigned long window);
