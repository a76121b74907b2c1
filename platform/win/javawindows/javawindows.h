#pragma once
// The top-level windows that this process's Java designer opened, found on
// the X display by their titles, since Java gives them no class names of
// their own. Only windows whose _NET_WM_PID is this process count, so the
// palette of another program is never taken. Without a display every
// answer is 0.
#include <memory>
#include <string>
#include <vector>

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

// Brings the shown top-level windows of another process (its _NET_WM_PID)
// to the front, as a pager would ask the window manager; false when the
// process shows none (yet).
bool RaiseProcessWindow(long process);

// Whether the keyboard's focus is on a window of another process (its
// _NET_WM_PID) or inside one.
bool ProcessHoldsKeyboard(long process);

// The screen rectangle of another process's first shown top-level window,
// with the frame a window manager draws around it; false when it shows none
// (yet).
bool ProcessWindowRect(long process, TJavaWindowRect& rect);

// Moves another process's shown top-level windows there (the first one's
// top-left corner, its window manager's frame included); false when it
// shows none (yet).
bool MoveProcessWindow(long process, int left, int top);

// Asks for the top-level window's top-left corner at left, top on the
// screen (a window manager places it as it places a client's own move).
// False when it is gone.
bool MoveJavaWindow(unsigned long window, int left, int top);

// The window's parent (the root for a top-level one), or 0 when it is gone.
unsigned long JavaWindowParent(unsigned long window);

// The shown top-level windows of this process's Java machine (those with
// AWT's focus-proxy child) that are neither the palette nor a property
// editor, titled exactly so; with an empty title, all of them.
std::vector<unsigned long> FindJavaFrames(const std::string& title);

// The same frames while minimised (WM_STATE iconic): a window manager
// unmaps them, and only it brings them back.
std::vector<unsigned long> FindMinimisedJavaFrames(const std::string& title);

// Makes the window a transient of the owner: a window manager keeps it
// above the owner. False when either is gone.
bool KeepJavaWindowAbove(unsigned long window, unsigned long owner);

// Raises the window and asks the window manager to activate it (without
// one, gives it the input focus). False when it is gone.
bool ActivateJavaWindow(unsigned long window);

// The window is the inner one or holds it among its descendants: a toolkit
// draws in windows of its own inside the one the window manager knows.
bool WindowHolds(unsigned long window, unsigned long inner);
// Whether a window manager has the window as its active one
// (_NET_ACTIVE_WINDOW).
bool IsActiveWindow(unsigned long window);

// The window's WM_TRANSIENT_FOR, or 0.
unsigned long JavaWindowOwner(unsigned long window);

// Makes another process's shown top-level windows transients of the owner,
// so that a window manager keeps them above it; false when the process
// shows none (yet) or the owner is gone.
bool KeepProcessWindowAbove(long process, unsigned long owner);

// Keeps one window a transient of its owner while it lives: Java takes the
// hint off an ownerless frame each time it sees the window manager change
// the window's state, on a loaded machine long after the hint was set.
// Events come on a connection of its own, whose descriptor the caller
// watches.
class TJavaWindowOwnerHold {
public:
    TJavaWindowOwnerHold(unsigned long window, unsigned long owner);
    ~TJavaWindowOwnerHold();
    TJavaWindowOwnerHold(const TJavaWindowOwnerHold&) = delete;
    TJavaWindowOwnerHold& operator=(const TJavaWindowOwnerHold&) = delete;

    // -1 without a display.
    int Descriptor() const;
    // Reads the waiting events and sets the hint again where it was taken
    // off; false once the window is gone.
    bool Check();

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// Holds one window at a place in its parent: Java moves and re-sizes its
// frame by itself after it was reparented, so every change of the window
// on the X server is put right again. Events come on a connection of its
// own, whose descriptor the caller watches.
class TJavaWindowHold {
public:
    explicit TJavaWindowHold(unsigned long window);
    ~TJavaWindowHold();
    TJavaWindowHold(const TJavaWindowHold&) = delete;
    TJavaWindowHold& operator=(const TJavaWindowHold&) = delete;

    // -1 without a display.
    int Descriptor() const;
    // The place to hold, in the parent's coordinates; applied at once.
    void SetPlace(int left, int top, int width, int height);
    // The parent to hold it in; applied with the next place or check. A
    // window manager that framed the window puts it back on the root when
    // it lets it go, unless it saw the reparenting first.
    void SetParent(unsigned long parent);
    // Whether the window is to be mapped; applied at once. A window manager
    // that framed the window before it was reparented unmaps it when it
    // lets it go, at a time of its own.
    void SetShown(bool shown);
    // Reads the waiting events; puts the window back when it left its
    // parent or place, maps it again when it is to be shown. The number of
    // corrections made so far.
    int Check();
    // Events that the last check (of Check, SetPlace or SetShown) read from
    // the connection but left unanswered, as the window kept changing for
    // all its rounds: the descriptor will not wake for them again.
    bool HasQueuedEvents() const;

    struct TState; // the connection and the place

private:
    std::unique_ptr<TState> State;
};
