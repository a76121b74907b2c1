#include "platform/win/javawindows/javawindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t MaxTitle = 126;
constexpr const char* PaletteTitle = "VardaneComponentPallete";
constexpr const char* EditorWord = "Property:";
// AWT gives each of its top-level windows a child for the keyboard focus
// of this X class name; Qt's windows have none.
constexpr const char* FocusProxyClass = "Focus-Proxy-Window";

// A window may go between the listing and the look at it: its errors are
// ignored while the display is open here.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

class TDisplay {
public:
    TDisplay() : Handle(XOpenDisplay(nullptr))
    {
        if (Handle)
            Previous = XSetErrorHandler(IgnoreErrors);
    }
    ~TDisplay()
    {
        if (!Handle)
            return;
        XSync(Handle, False);
        XSetErrorHandler(Previous);
        XCloseDisplay(Handle);
    }
    TDisplay(const TDisplay&) = delete;
    TDisplay& operator=(const TDisplay&) = delete;

    Display* Get() const { return Handle; }

private:
    Display* Handle;
    XErrorHandler Previous = nullptr;
};

struct TXFree {
    void operator()(unsigned char* data) const
    {
        if (data)
            XFree(data);
    }
};
using TXData = std::unique_ptr<unsigned char, TXFree>;

// The property's items of 32-bit format (as longs), or none.
std::vector<unsigned long> LongProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &format, &count, &after,
                           &raw) != Success)
        return {};
    const TXData data(raw);
    if (!data || format != 32 || actualType != type)
        return {};
    const auto* items = reinterpret_cast<const unsigned long*>(data.get());
    return {items, items + count};
}

struct TTree {
    Window Parent = 0; // 0 when the window is gone
    std::vector<Window> Children;
};

TTree QueryTree(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return {};
    const TXData data(reinterpret_cast<unsigned char*>(children));
    return {parent, std::vector<Window>(children, children + count)};
}

std::vector<Window> ClientWindows(Display* display)
{
    const Window root = DefaultRootWindow(display);
    const std::vector<unsigned long> clients =
        LongProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW);
    if (!clients.empty())
        return {clients.begin(), clients.end()};
    // No window manager: the top-level windows are the root's children.
    return QueryTree(display, root).Children;
}

// Java maps its frames a moment after naming them: only a shown one counts.
bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool OwnedBy(Display* display, Window window, long process)
{
    const std::vector<unsigned long> pid =
        LongProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL);
    return process > 0 && pid.size() == 1 && pid.front() == static_cast<unsigned long>(process);
}

bool OwnedByThisProcess(Display* display, Window window)
{
    return OwnedBy(display, window, ::getpid());
}

std::string Title(Display* display, Window window)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, MaxTitle, False, utf8,
                           &actualType, &format, &count, &after, &raw) == Success) {
        const TXData data(raw);
        if (data && format == 8 && actualType == utf8)
            title.assign(reinterpret_cast<const char*>(data.get()), count);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title.substr(0, MaxTitle);
}

bool HasClass(Display* display, Window window, const char* name)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool same = hint.res_name && std::string(hint.res_name) == name;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return same;
}

Window ParentOf(Display* display, Window window) { return QueryTree(display, window).Parent; }

bool IsJavaFrame(Display* display, Window window)
{
    for (const Window child : QueryTree(display, window).Children)
        if (HasClass(display, child, FocusProxyClass))
            return true;
    return false;
}

} // namespace

bool IsJavaWindowTitle(TJavaWindowKind kind, const std::string& title)
{
    if (kind == jwkPalette)
        return title == PaletteTitle;
    const std::size_t start = title.find_first_not_of(' ');
    if (start == std::string::npos)
        return false;
    const std::size_t end = title.find(' ', start);
    return title.compare(start, end == std::string::npos ? std::string::npos : end - start, EditorWord) == 0;
}

unsigned long FindJavaWindow(TJavaWindowKind kind)
{
    const TDisplay display;
    if (!display.Get())
        return 0;
    for (const Window window : ClientWindows(display.Get()))
        if (OwnedByThisProcess(display.Get(), window) && IsJavaWindowTitle(kind, Title(display.Get(), window)) &&
            Viewable(display.Get(), window))
            return window;
    return 0;
}

bool RaiseProcessWindow(long process)
{
    const TDisplay display;
    if (!display.Get() || process <= 0)
        return false;
    Display* x = display.Get();
    const Window root = DefaultRootWindow(x);
    bool raised = false;
    for (const Window window : ClientWindows(x)) {
        if (!OwnedBy(x, window, process) || !Viewable(x, window))
            continue;
        // The window manager decides on activation; source 2 (a pager)
        // asks it as the user would. Without one the raise is all.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XRaiseWindow(x, window);
        raised = true;
    }
    XFlush(x);
    return raised;
}

namespace {

// The shown top-level windows of the process, in the client list's order.
std::vector<Window> ProcessWindows(Display* x, long process)
{
    std::vector<Window> shown;
    for (const Window window : ClientWindows(x))
        if (OwnedBy(x, window, process) && Viewable(x, window))
            shown.push_back(window);
    return shown;
}

} // namespace

bool ProcessHoldsKeyboard(long process)
{
    const TDisplay display;
    if (!display.Get() || process <= 0)
        return false;
    Display* x = display.Get();
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // The focus may lie below the window that names its process (a Java
    // frame's focus proxy).
    const Window root = DefaultRootWindow(x);
    for (Window at = focus; at != None && at != PointerRoot && at != root; at = QueryTree(x, at).Parent)
        if (OwnedBy(x, at, process))
            return true;
    return false;
}

bool ProcessWindowRect(long process, TJavaWindowRect& rect)
{
    const TDisplay display;
    if (!display.Get() || process <= 0)
        return false;
    const std::vector<Window> shown = ProcessWindows(display.Get(), process);
    if (shown.empty() || !JavaWindowRect(shown.front(), rect))
        return false;
    // The window manager's frame (left, right, top, bottom) is part of what
    // the user sees of the window, and a move places the frame's corner.
    const std::vector<unsigned long> frame = LongProperty(
        display.Get(), shown.front(), XInternAtom(display.Get(), "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
    if (frame.size() == 4) {
        rect.Left -= static_cast<int>(frame[0]);
        rect.Top -= static_cast<int>(frame[2]);
        rect.Width += static_cast<int>(frame[0] + frame[1]);
        rect.Height += static_cast<int>(frame[2] + frame[3]);
    }
    return true;
}

bool MoveProcessWindow(long process, int left, int top)
{
    const TDisplay display;
    if (!display.Get() || process <= 0)
        return false;
    const std::vector<Window> shown = ProcessWindows(display.Get(), process);
    for (const Window window : shown)
        XMoveWindow(display.Get(), window, left, top);
    XFlush(display.Get());
    return !shown.empty();
}

bool JavaWindowRect(unsigned long window, TJavaWindowRect& rect)
{
    const TDisplay display;
    if (!display.Get() || !window)
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.Get(), window, &attributes))
        return false;
    Window child = 0;
    if (!XTranslateCoordinates(display.Get(), window, DefaultRootWindow(display.Get()), 0, 0, &rect.Left, &rect.Top,
                               &child))
        return false;
    rect.Width = attributes.width;
    rect.Height = attributes.height;
    return true;
}

bool MoveJavaWindow(unsigned long window, int left, int top)
{
    const TDisplay display;
    XWindowAttributes attributes{};
    if (!display.Get() || !window || !XGetWindowAttributes(display.Get(), window, &attributes))
        return false;
    XMoveWindow(display.Get(), window, left, top);
    XFlush(display.Get());
    return true;
}

unsigned long JavaWindowParent(unsigned long window)
{
    const TDisplay display;
    if (!display.Get() || !window)
        return 0;
    return ParentOf(display.Get(), window);
}

namespace {

// Errors of the calls in its scope (the window may be gone) are ignored;
// a long-lived connection must not keep the process-wide handler.
class TErrorsIgnored {
public:
    explicit TErrorsIgnored(Display* display) : Handle(display), Previous(XSetErrorHandler(IgnoreErrors)) {}
    ~TErrorsIgnored()
    {
        XSync(Handle, False);
        XSetErrorHandler(Previous);
    }
    TErrorsIgnored(const TErrorsIgnored&) = delete;
    TErrorsIgnored& operator=(const TErrorsIgnored&) = delete;

private:
    Display* Handle;
    XErrorHandler Previous;
};

struct TCloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// One window's events on a connection of its own, for a hold that puts
// right what changed: the caller watches the descriptor and checks.
class TWindowWatch {
public:
    TWindowWatch(Window window, long events) : Held(window)
    {
        if (Display* display = Connection.get()) {
            const TErrorsIgnored ignored(display);
            XSelectInput(display, window, events);
        }
    }

    Display* Get() const { return Connection.get(); }
    Window Target() const { return Held; }
    // -1 without a display.
    int Descriptor() const { return Connection ? ConnectionNumber(Connection.get()) : -1; }
    bool HasQueuedEvents() const { return Connection && XQLength(Connection.get()) > 0; }

    // Reads the waiting events, each to seen, then corrects (false: stop),
    // errors ignored. Events read while waiting for a reply no longer wake
    // the descriptor: the round is run again while such are queued, at most
    // rounds times. The round's last read is the sync that ends the ignoring
    // of errors, so the look at the queue comes after it.
    template <typename TSeen, typename TCorrect>
    void ReadAndCorrect(int rounds, TSeen seen, TCorrect correct)
    {
        Display* display = Connection.get();
        if (!display)
            return;
        for (int round = 0; round < rounds; ++round) {
            {
                const TErrorsIgnored ignored(display);
                while (XPending(display) > 0) {
                    XEvent event;
                    XNextEvent(display, &event);
                    seen(event);
                }
                if (!correct())
                    return;
            }
            if (XQLength(display) == 0)
                return;
        }
    }

private:
    std::unique_ptr<Display, TCloseDisplay> Connection{XOpenDisplay(nullptr)};
    Window Held;
};

} // namespace

struct TJavaWindowOwnerHold::TState {
    TState(Window window, Window owner) : Watch(window, PropertyChangeMask | StructureNotifyMask), Owner(owner) {}
    TWindowWatch Watch;
    Window Owner;
    bool Gone = false;
};

TJavaWindowOwnerHold::TJavaWindowOwnerHold(unsigned long window, unsigned long owner)
    : State(std::make_unique<TState>(window, owner))
{
    Check();
}

TJavaWindowOwnerHold::~TJavaWindowOwnerHold() = default;

int TJavaWindowOwnerHold::Descriptor() const
{
    return State->Watch.Descriptor();
}

bool TJavaWindowOwnerHold::Check()
{
    TWindowWatch& watch = State->Watch;
    if (!watch.Get() || State->Gone)
        return false;
    // Java takes the hint off as often as it likes: no bound on the rounds.
    const auto seen = [this](const XEvent& event) { State->Gone = State->Gone || event.type == DestroyNotify; };
    const auto correct = [this, &watch] {
        Display* display = watch.Get();
        XWindowAttributes attributes{};
        State->Gone = State->Gone || !XGetWindowAttributes(display, watch.Target(), &attributes);
        Window owner = 0;
        if (!State->Gone && (!XGetTransientForHint(display, watch.Target(), &owner) || owner != State->Owner))
            XSetTransientForHint(display, watch.Target(), State->Owner);
        return !State->Gone;
    };
    watch.ReadAndCorrect(std::numeric_limits<int>::max(), seen, correct);
    return !State->Gone;
}

struct TJavaWindowHold::TState {
    explicit TState(Window window) : Watch(window, StructureNotifyMask) {}
    TWindowWatch Watch;
    Window Parent = 0;
    bool Placed = false;
    bool Shown = false;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Corrections = 0;
};

namespace {

void PutBack(TJavaWindowHold::TState& state, Display* display)
{
    if (!state.Placed)
        return;
    const Window held = state.Watch.Target();
    if (state.Parent && ParentOf(display, held) != state.Parent) {
        XReparentWindow(display, held, state.Parent, state.Left, state.Top);
        ++state.Corrections;
    }
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(display, held, &root, &x, &y, &width, &height, &border, &depth))
        return;
    if (x == state.Left && y == state.Top && static_cast<int>(width) == state.Width &&
        static_cast<int>(height) == state.Height)
        return;
    XMoveResizeWindow(display, held, state.Left, state.Top, static_cast<unsigned int>(state.Width),
                      static_cast<unsigned int>(state.Height));
    ++state.Corrections;
}

void MapAgain(TJavaWindowHold::TState& state, Display* display)
{
    XWindowAttributes attributes{};
    const Window held = state.Watch.Target();
    if (!state.Shown || !XGetWindowAttributes(display, held, &attributes) || attributes.map_state != IsUnmapped)
        return;
    XMapWindow(display, held);
    ++state.Corrections;
}

} // namespace

TJavaWindowHold::TJavaWindowHold(unsigned long window) : State(std::make_unique<TState>(window)) {}

TJavaWindowHold::~TJavaWindowHold() = default;

int TJavaWindowHold::Descriptor() const
{
    return State->Watch.Descriptor();
}

void TJavaWindowHold::SetPlace(int left, int top, int width, int height)
{
    State->Placed = width > 0 && height > 0;
    State->Left = left;
    State->Top = top;
    State->Width = width;
    State->Height = height;
    Check();
}

void TJavaWindowHold::SetParent(unsigned long parent) { State->Parent = parent; }

void TJavaWindowHold::SetShown(bool shown)
{
    State->Shown = shown;
    Check();
}

int TJavaWindowHold::Check()
{
    // A window that keeps changing is left to the next check after ten
    // rounds (HasQueuedEvents tells of it).
    State->Watch.ReadAndCorrect(
        10, [](const XEvent&) {},
        [this] {
            PutBack(*State, State->Watch.Get());
            MapAgain(*State, State->Watch.Get());
            return true;
        });
    return State->Corrections;
}

bool TJavaWindowHold::HasQueuedEvents() const
{
    return State->Watch.HasQueuedEvents();
}

namespace {

bool Minimised(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "WM_STATE", False);
    const std::vector<unsigned long> words = LongProperty(display, window, state, state);
    return !words.empty() && words.front() == static_cast<unsigned long>(IconicState);
}

std::vector<unsigned long> JavaFramesWhere(const std::string& title, bool (*shownSo)(Display*, Window))
{
    std::vector<unsigned long> found;
    const TDisplay display;
    if (!display.Get())
        return found;
    for (const Window window : ClientWindows(display.Get())) {
        if (!OwnedByThisProcess(display.Get(), window) || !IsJavaFrame(display.Get(), window) ||
            !shownSo(display.Get(), window))
            continue;
        const std::string shown = Title(display.Get(), window);
        if (IsJavaWindowTitle(jwkPalette, shown) || IsJavaWindowTitle(jwkPropertyEditor, shown))
            continue;
        if (title.empty() || shown == title)
            found.push_back(window);
    }
    return found;
}

} // namespace

std::vector<unsigned long> FindJavaFrames(const std::string& title)
{
    return JavaFramesWhere(title, Viewable);
}

std::vector<unsigned long> FindMinimisedJavaFrames(const std::string& title)
{
    return JavaFramesWhere(title, Minimised);
}

bool KeepJavaWindowAbove(unsigned long window, unsigned long owner)
{
    const TDisplay display;
    XWindowAttributes attributes{};
    if (!display.Get() || !window || !owner || !XGetWindowAttributes(display.Get(), window, &attributes) ||
        !XGetWindowAttributes(display.Get(), owner, &attributes))
        return false;
    XSetTransientForHint(display.Get(), window, owner);
    return true;
}

bool KeepProcessWindowAbove(long process, unsigned long owner)
{
    const TDisplay display;
    XWindowAttributes attributes{};
    if (!display.Get() || process <= 0 || !owner || !XGetWindowAttributes(display.Get(), owner, &attributes))
        return false;
    const std::vector<Window> shown = ProcessWindows(display.Get(), process);
    for (const Window window : shown)
        XSetTransientForHint(display.Get(), window, owner);
    XFlush(display.Get());
    return !shown.empty();
}

bool ActivateJavaWindow(unsigned long window)
{
    const TDisplay display;
    XWindowAttributes attributes{};
    if (!display.Get() || !window || !XGetWindowAttributes(display.Get(), window, &attributes))
        return false;
    Display* d = display.Get();
    const Window root = DefaultRootWindow(d);
    XRaiseWindow(d, window);
    const std::vector<unsigned long> clients =
        LongProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False), XA_WINDOW);
    if (clients.empty()) {
        // No window manager: nobody else gives the focus.
        if (attributes.map_state == IsViewable)
            XSetInputFocus(d, window, RevertToParent, CurrentTime);
        return true;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // a request on the user's behalf, honoured over focus stealing rules
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return true;
}

bool WindowHolds(unsigned long window, unsigned long inner)
{
    const TDisplay display;
    if (!display.Get() || !window)
        return false;
    const Window root = DefaultRootWindow(display.Get());
    for (Window at = inner; at && at != root; at = ParentOf(display.Get(), at))
        if (at == window)
            return true;
    return false;
}

bool IsActiveWindow(unsigned long window)
{
    const TDisplay display;
    Display* d = display.Get();
    if (!d || !window)
        return false;
    const std::vector<unsigned long> active =
        LongProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
    return !active.empty() && active.front() == window;
}

unsigned long JavaWindowOwner(unsigned long window)
{
    const TDisplay display;
    Window owner = 0;
    if (!display.Get() || !window || !XGetTransientForHint(display.Get(), window, &owner))
        return 0;
    return owner;
}
