// The designer's windows found on a real X server (Xvfb) by their titles and
// by the process that owns them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/javawindows/javawindows.h"
#include "tests/virtualdisplay.h"
#include "tests/waitfor.h"
#include "xtopwindows.h"

namespace {

// A window can close between its listing and a look at it (a dialog going
// away): Xlib's own handler would end the whole test program for that.
int IgnoreVanishedWindow(Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow && error->error_code != BadDrawable)
        std::fprintf(stderr, "X error %d of request %d\n", error->error_code, error->request_code);
    return 0;
}

Display* OpenDisplay()
{
    XSetErrorHandler(IgnoreVanishedWindow);
    return XOpenDisplay(nullptr);
}

class TTopWindows {
public:
    TTopWindows() : Handle(OpenDisplay()) {}
    ~TTopWindows()
    {
        if (Handle)
            XCloseDisplay(Handle);
    }
    TTopWindows(const TTopWindows&) = delete;
    TTopWindows& operator=(const TTopWindows&) = delete;

    // A top-level window with the title (as WM_NAME, or as _NET_WM_NAME)
    // and the owner process.
    Window Make(const std::string& title, unsigned long pid, bool netName, int x = 10, int y = 20)
    {
        const Window window =
            XCreateSimpleWindow(Handle, DefaultRootWindow(Handle), x, y, 120, 60, 0, 0, 0);
        if (netName)
            XChangeProperty(Handle, window, XInternAtom(Handle, "_NET_WM_NAME", False),
                            XInternAtom(Handle, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        else
            XStoreName(Handle, window, title.c_str());
        const long value = static_cast<long>(pid);
        XChangeProperty(Handle, window, XInternAtom(Handle, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XMapWindow(Handle, window);
        XSync(Handle, False);
        return window;
    }
    // A child with the X class name (as AWT's focus proxy has).
    void AddChildOfClass(Window window, const char* name)
    {
        const Window child = XCreateSimpleWindow(Handle, window, -1, -1, 1, 1, 0, 0, 0);
        XClassHint hint{const_cast<char*>(name), const_cast<char*>("FocusProxy")};
        XSetClassHint(Handle, child, &hint);
        XMapWindow(Handle, child);
        XSync(Handle, False);
    }
    // The window's children, lowest in the stack first (the root's without
    // a window).
    std::vector<Window> Children(Window of = 0) const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(Handle, of ? of : DefaultRootWindow(Handle), &root, &parent, &children, &count))
            return {};
        std::vector<Window> all(children, children + count);
        if (children)
            XFree(children);
        return all;
    }
    // The root's child stacked highest.
    Window Top() const
    {
        const std::vector<Window> children = Children();
        return children.empty() ? 0 : children.back();
    }
    // A property's first 32-bit items, up to count; none when the window
    // has no such property.
    std::vector<long> Items(Window window, const char* property, Atom type, long count) const
    {
        Atom actual = 0;
        int format = 0;
        unsigned long read = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<long> items;
        if (XGetWindowProperty(Handle, window, XInternAtom(Handle, property, False), 0, count, False, type, &actual,
                               &format, &read, &after, &data) == Success &&
            data && format == 32) {
            const long* values = reinterpret_cast<const long*>(data);
            items.assign(values, values + read);
        }
        if (data)
            XFree(data);
        return items;
    }
    // A property of one 32-bit item, -1 when the window has none.
    long OneItem(Window window, const char* property, Atom type) const
    {
        const std::vector<long> items = Items(window, property, type, 1);
        return items.size() == 1 ? items.front() : -1;
    }
    void Destroy(Window window)
    {
        XDestroyWindow(Handle, window);
        XSync(Handle, False);
    }
    Display* Get() const { return Handle; }

private:
    Display* Handle;
};

} // namespace

int ShownTopWindowsTitled(const std::string& title)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    if (!display)
        return -1;
    int found = 0;
    for (const Window child : windows.Children()) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (!XFetchName(display, child, &name) || !name)
            continue;
        if (title == name && XGetWindowAttributes(display, child, &attributes) && attributes.map_state == IsViewable)
            ++found;
        XFree(name);
    }
    return found;
}

unsigned long TopWindow()
{
    const TTopWindows windows;
    return windows.Get() ? windows.Top() : 0;
}

namespace {

// The window that pick finds in the root's mapped child stacked highest
// where it finds one (pick gives 0 for none).
template <class Pick>
unsigned long TopShownWindowWhere(Pick pick)
{
    const TTopWindows windows;
    if (!windows.Get())
        return 0;
    const std::vector<Window> children = windows.Children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(windows.Get(), *child, &attributes) || attributes.map_state != IsViewable)
            continue;
        if (const Window picked = pick(windows, *child))
            return picked;
    }
    return 0;
}

// The window of the tree under top (top itself first) that the process owns.
Window OwnedIn(const TTopWindows& windows, Window top, long process, int depth)
{
    if (windows.OneItem(top, "_NET_WM_PID", XA_CARDINAL) == process)
        return top;
    for (const Window child : depth > 0 ? windows.Children(top) : std::vector<Window>())
        if (const Window owned = OwnedIn(windows, child, process, depth - 1))
            return owned;
    return 0;
}

} // namespace

unsigned long TopShownWindow()
{
    return TopShownWindowWhere([](const TTopWindows&, Window top) { return top; });
}

unsigned long ShownWindowOf(long process)
{
    return TopShownWindowWhere([process](const TTopWindows& windows, Window top) -> Window {
        // A client the window manager let go of may stay a moment in its
        // frame, unmapped.
        const Window owned = OwnedIn(windows, top, process, 3);
        XWindowAttributes attributes{};
        return owned && XGetWindowAttributes(windows.Get(), owned, &attributes) && attributes.map_state == IsViewable
                   ? owned
                   : 0;
    });
}

bool ProcessWindowSeen(long process, std::string& title, TJavaWindowRect& seen)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    if (!display)
        return false;
    for (const Window top : windows.Children()) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, top, &attributes) || attributes.map_state != IsViewable)
            continue;
        // The client is the root's child, or lies inside its frame.
        const Window client = OwnedIn(windows, top, process, 3);
        if (!client)
            continue;
        char* name = nullptr;
        title = XFetchName(display, client, &name) && name ? name : "";
        if (name)
            XFree(name);
        const int border = 2 * attributes.border_width;
        seen = {attributes.x, attributes.y, attributes.width + border, attributes.height + border};
        return true;
    }
    return false;
}

unsigned long ShownWindowTitled(long process, const std::string& title)
{
    return TopShownWindowWhere([process, &title](const TTopWindows& windows, Window top) -> Window {
        const Window client = OwnedIn(windows, top, process, 3);
        char* name = nullptr;
        const bool titled = client && XFetchName(windows.Get(), client, &name) && name && title == name;
        if (name)
            XFree(name);
        return titled ? client : 0;
    });
}

bool TopLevelPlace(unsigned long window, TTopLevelPlace& place)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    XWindowAttributes attributes{};
    if (!display || !window || !XGetWindowAttributes(display, window, &attributes))
        return false;
    const Window root = DefaultRootWindow(display);
    int left = 0;
    int top = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child);
    place.Client = {left, top, attributes.width, attributes.height};
    // Left, right, top, bottom.
    std::vector<long> frame = windows.Items(window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    frame.resize(4, 0);
    place.Frame = {left - static_cast<int>(frame[0]), top - static_cast<int>(frame[2]),
                   attributes.width + static_cast<int>(frame[0] + frame[1]),
                   attributes.height + static_cast<int>(frame[2] + frame[3])};
    const std::vector<long> area = windows.Items(root, "_NET_WORKAREA", XA_CARDINAL, 4);
    place.WorkArea = area.size() == 4 ? TJavaWindowRect{static_cast<int>(area[0]), static_cast<int>(area[1]),
                                                        static_cast<int>(area[2]), static_cast<int>(area[3])}
                                      : TJavaWindowRect{0, 0, DisplayWidth(display, DefaultScreen(display)),
                                                        DisplayHeight(display, DefaultScreen(display))};
    const std::vector<long> states = windows.Items(window, "_NET_WM_STATE", XA_ATOM, 32);
    const auto holds = [&](const char* state) {
        return std::find(states.begin(), states.end(), static_cast<long>(XInternAtom(display, state, False))) !=
               states.end();
    };
    place.Maximized = holds("_NET_WM_STATE_MAXIMIZED_VERT") && holds("_NET_WM_STATE_MAXIMIZED_HORZ");
    return true;
}

bool ShowsAt(unsigned long window, int x, int y)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    if (!display || !window)
        return false;
    // Down from the root, the mapped child stacked highest where the point
    // lies, as the server picks the window a click goes to.
    Window at = DefaultRootWindow(display);
    int atX = x;
    int atY = y;
    while (at != window) {
        Window child = None;
        Window unused = None;
        if (!XTranslateCoordinates(display, at, at, atX, atY, &atX, &atY, &child) || child == None ||
            !XTranslateCoordinates(display, at, child, atX, atY, &atX, &atY, &unused))
            return false;
        at = child;
    }
    return true;
}

bool WindowManagerRuns()
{
    const TTopWindows windows;
    return windows.Get() &&
           windows.OneItem(DefaultRootWindow(windows.Get()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != -1;
}

std::unique_ptr<TWindowManager> ManagingWindowManager()
{
    auto manager = std::make_unique<TWindowManager>();
    if (!manager->Started() ||
        !WaitUntil("openbox to run or end", [&] { return manager->Running() || manager->Ended(); }) ||
        !manager->Running() || !WindowManagerRuns())
        return nullptr;
    return manager;
}

unsigned long FocusedTopWindow()
{
    const TTopWindows windows;
    Display* display = windows.Get();
    if (!display)
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    // Up to the root's child.
    while (focus != 0 && focus != PointerRoot && focus != root) {
        Window rootOut = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &rootOut, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return focus;
        focus = parent;
    }
    return 0;
}

void CloseAsWindowManager(unsigned long window)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    if (!display || !window)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

namespace {

std::vector<unsigned long> LongsOf(Display* display, Window window, const char* name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32)
        values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

std::string AtomNames(Display* display, const std::vector<unsigned long>& atoms)
{
    std::string text;
    for (const unsigned long atom : atoms) {
        char* name = XGetAtomName(display, atom);
        text += std::string(text.empty() ? "" : " ") + (name ? name : "?");
        if (name)
            XFree(name);
    }
    return text;
}

} // namespace

std::string ManagedWindowsText()
{
    const TTopWindows windows;
    Display* display = windows.Get();
    if (!display)
        return "no display";
    std::string text;
    const Window root = DefaultRootWindow(display);
    for (const unsigned long window : LongsOf(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        char* name = nullptr;
        XFetchName(display, window, &name);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        Window owner = 0;
        XGetTransientForHint(display, window, &owner);
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        const std::vector<unsigned long> state = LongsOf(display, window, "WM_STATE", wmState);
        text += "\n  " + std::to_string(window) + " \"" + (name ? name : "") + "\" map " +
                std::to_string(attributes.map_state) + " WM_STATE " +
                (state.empty() ? std::string("none") : std::to_string(state.front())) + " owner " +
                std::to_string(owner) + " [" +
                AtomNames(display, LongsOf(display, window, "_NET_WM_STATE", XA_ATOM)) + "] type [" +
                AtomNames(display, LongsOf(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM)) + "] actions [" +
                AtomNames(display, LongsOf(display, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) + "]";
        if (name)
            XFree(name);
    }
    const std::vector<unsigned long> active = LongsOf(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return "managed, lowest first:" + text + "\n  active " + (active.empty() ? "none" : std::to_string(active.front()));
}

void MinimiseAsUser(unsigned long window)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    if (!display || !window)
        return;
    XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
}

namespace {

// The extension's entry points, as its protocol library documents them.
struct TXTest {
    using TButton = int (*)(Display*, unsigned int, Bool, unsigned long);
    using TMotion = int (*)(Display*, int, int, int, unsigned long);
    using TKey = int (*)(Display*, unsigned int, Bool, unsigned long);
    TButton Button = nullptr;
    TMotion Motion = nullptr;
    TKey Key = nullptr;
};

const TXTest& XTest()
{
    static const TXTest calls = [] {
        TXTest found;
        void* library = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return found;
        found.Button = reinterpret_cast<TXTest::TButton>(::dlsym(library, "XTestFakeButtonEvent"));
        found.Motion = reinterpret_cast<TXTest::TMotion>(::dlsym(library, "XTestFakeMotionEvent"));
        found.Key = reinterpret_cast<TXTest::TKey>(::dlsym(library, "XTestFakeKeyEvent"));
        return found;
    }();
    return calls;
}

} // namespace

bool ClickOnScreen(int x, int y, int clicks)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    const TXTest& test = XTest();
    if (!display || !test.Button || !test.Motion)
        return false;
    // The whole gesture goes to the server at once and the server spaces the
    // clicks (the last argument, in milliseconds): a test held up between
    // two clicks on a loaded machine would make them two single clicks.
    test.Motion(display, -1, x, y, 0);
    for (int i = 0; i < clicks; ++i) {
        test.Button(display, 1, True, i == 0 ? 0 : 60);
        test.Button(display, 1, False, 0);
    }
    XSync(display, False);
    return true;
}

bool PressKeyOnScreen(unsigned long keysym)
{
    return PressKeysOnScreen({keysym});
}

bool PressKeysOnScreen(const std::vector<unsigned long>& keysyms)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    const TXTest& test = XTest();
    if (!display || !test.Key)
        return false;
    std::vector<unsigned int> codes;
    for (const unsigned long keysym : keysyms) {
        codes.push_back(XKeysymToKeycode(display, keysym));
        if (codes.back() == 0)
            return false;
    }
    for (const unsigned int code : codes)
        test.Key(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        test.Key(display, *code, False, CurrentTime);
    XSync(display, False);
    return true;
}

bool TypeOnScreen(const std::string& text)
{
    for (const char c : text)
        if (!PressKeyOnScreen(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void FocusAsWindowManager(unsigned long window)
{
    const TTopWindows windows;
    if (!windows.Get() || !window)
        return;
    XSetInputFocus(windows.Get(), window, RevertToPointerRoot, CurrentTime);
    XSync(windows.Get(), False);
}

void UnmapAsAnotherClient(unsigned long window)
{
    const TTopWindows windows;
    if (!windows.Get() || !window)
        return;
    XUnmapWindow(windows.Get(), window);
    XSync(windows.Get(), False);
}

void TakeOwnerOffAsAnotherClient(unsigned long window)
{
    const TTopWindows windows;
    if (!windows.Get() || !window)
        return;
    XDeleteProperty(windows.Get(), window, XA_WM_TRANSIENT_FOR);
    XSync(windows.Get(), False);
}

long WindowProcess(unsigned long window)
{
    const TTopWindows windows;
    if (!windows.Get() || !window)
        return -1;
    return windows.OneItem(window, "_NET_WM_PID", XA_CARDINAL);
}

bool ChildWindowPlace(unsigned long window, const std::string& title, TJavaWindowRect& place)
{
    const TTopWindows windows;
    Display* display = windows.Get();
    if (!display || !window)
        return false;
    for (const Window child : windows.Children(window)) {
        char* name = nullptr;
        if (!XFetchName(display, child, &name) || !name)
            continue;
        XWindowAttributes attributes{};
        const bool found = title == name && XGetWindowAttributes(display, child, &attributes);
        XFree(name);
        if (found) {
            place = {attributes.x, attributes.y, attributes.width, attributes.height};
            return true;
        }
    }
    return false;
}

TEST(JavaWindowsTest, TitlesNameTheirKinds)
{
    const struct {
        TJavaWindowKind Kind;
        const char* Title;
        bool Matches;
    } cases[] = {
        {jwkPalette, "VardaneComponentPallete", true},  {jwkPalette, "VardaneComponentPallete ", false},
        {jwkPalette, "vardanecomponentpallete", false}, {jwkPalette, "Property: font", false},
        {jwkPropertyEditor, "Property: font", true},    {jwkPropertyEditor, "Property:", true},
        {jwkPropertyEditor, "  Property: x", true},     {jwkPropertyEditor, "Property:font", false},
        {jwkPropertyEditor, "property: font", false},   {jwkPropertyEditor, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsJavaWindowTitle(c.Kind, c.Title), c.Matches) << c.Kind << " '" << c.Title << "'";
}

TEST(JavaWindowsTest, WithoutADisplayNothingIsFound)
{
    ::unsetenv("DISPLAY");
    EXPECT_EQ(FindJavaWindow(jwkPalette), 0u);
    TJavaWindowRect rect;
    EXPECT_FALSE(JavaWindowRect(1234, rect));
}

// A desktop test looks at the screen through connections of its own while
// openbox (or the IDE) connects: the last look going must not reset the
// server under a client midway through its set-up.
TEST(VirtualDisplayTest, AClientConnectingAsTheTestsLastLookEndsIsServed)
{
    const TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    for (int round = 0; round < 3; ++round) {
        TXConnection coming;
        {
            const TTopWindows look;
            ASSERT_NE(look.Get(), nullptr);
            ASSERT_TRUE(coming.Connect(display.Number()));
            // Answered after the server has taken the coming connection in.
            XSync(look.Get(), False);
        }
        EXPECT_TRUE(coming.SetUp()) << "round " << round;
    }
}

// A display that outlives the test ends with its last client, and not
// while the test itself still looks at it.
TEST(VirtualDisplayTest, ADisplayOutlivingTheTestStaysWhileTheTestsLooksComeAndGo)
{
    const TVirtualDisplay display(true);
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    for (int round = 0; round < 3; ++round)
        EXPECT_NE(TTopWindows().Get(), nullptr) << "round " << round;
}

// openbox names itself on the display before it has gone through the
// windows already there: a window mapped the moment a desktop test's window
// manager counts as running is framed, though nothing else happens on the
// display to wake openbox after.
TEST(VirtualDisplayTest, AWindowMappedAsSoonAsTheWindowManagerRunsIsFramed)
{
    for (int round = 0; round < 3; ++round) {
        const TVirtualDisplay display;
        ASSERT_TRUE(display.Running()) << "Xvfb is needed";
        const std::unique_ptr<TWindowManager> manager = ManagingWindowManager();
        ASSERT_NE(manager, nullptr) << "openbox is needed and never took the display";
        TTopWindows windows;
        ASSERT_NE(windows.Get(), nullptr);
        const Window window = windows.Make("Korvex", static_cast<unsigned long>(::getpid()), true);
        EXPECT_TRUE(WaitUntil("openbox to frame the window", [&] {
            const std::vector<Window> top = windows.Children();
            return std::find(top.begin(), top.end(), window) == top.end();
        })) << "round " << round;
    }
}

TEST(JavaWindowsTest, OnlyThisProcessesWindowsAreFoundByTheirTitles)
{
    const TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    TTopWindows windows;
    ASSERT_NE(windows.Get(), nullptr);
    const unsigned long self = static_cast<unsigned long>(::getpid());
    // Another program's palette comes first.
    const Window foreign = windows.Make("VardaneComponentPallete", self + 1, true);
    EXPECT_EQ(FindJavaWindow(jwkPalette), 0u);
    const Window palette = windows.Make("VardaneComponentPallete", self, false);
    const Window editor = windows.Make("Property: font", self, true, 30, 40);
    windows.Make("Korvex", self, true);
    EXPECT_EQ(FindJavaWindow(jwkPalette), palette);
    EXPECT_EQ(FindJavaWindow(jwkPropertyEditor), editor);
    TJavaWindowRect rect;
    ASSERT_TRUE(JavaWindowRect(editor, rect));
    EXPECT_EQ(rect.Left, 30);
    EXPECT_EQ(rect.Top, 40);
    EXPECT_EQ(rect.Width, 120);
    EXPECT_EQ(rect.Height, 60);
    windows.Destroy(editor);
    EXPECT_EQ(FindJavaWindow(jwkPropertyEditor), 0u) << "a gone editor is not found again";
    EXPECT_FALSE(JavaWindowRect(editor, rect));
    windows.Destroy(palette);
    EXPECT_EQ(FindJavaWindow(jwkPalette), 0u);
    windows.Destroy(foreign);
}

namespace {

// The top-level window last in the root's stacking order (no window manager).
Window TopMost(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) || count == 0)
        return 0;
    const Window top = children[count - 1];
    XFree(children);
    return top;
}

} // namespace

// A run's terminal, mapped behind the IDE, comes to the front by its process.
TEST(JavaWindowsTest, AnotherProcesssWindowIsBroughtToTheFront)
{
    const TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    TTopWindows windows;
    ASSERT_NE(windows.Get(), nullptr);
    const unsigned long terminal = static_cast<unsigned long>(::getpid()) + 11;
    const Window behind = windows.Make("korvex-console", terminal, true);
    const Window ide = windows.Make("Korvex: Hello", static_cast<unsigned long>(::getpid()), true);
    ASSERT_EQ(TopMost(windows.Get()), ide);
    EXPECT_FALSE(RaiseProcessWindow(static_cast<long>(terminal) + 1)) << "no window of that process";
    EXPECT_EQ(TopMost(windows.Get()), ide);
    EXPECT_TRUE(RaiseProcessWindow(static_cast<long>(terminal)));
    XSync(windows.Get(), False);
    EXPECT_EQ(TopMost(windows.Get()), behind);
    EXPECT_FALSE(RaiseProcessWindow(0));
    EXPECT_FALSE(RaiseProcessWindow(-1));
}

// What the user sees at a point is the window a click there goes to: a
// window stacked above covers it, also a window manager's frame whose
// client is gone, until it is unmapped.
TEST(JavaWindowsTest, AWindowIsSeenAtAPointOnlyWhereNothingCoversIt)
{
    const TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    TTopWindows windows;
    ASSERT_NE(windows.Get(), nullptr);
    const unsigned long self = static_cast<unsigned long>(::getpid());
    // 120x60 each: the IDE at (10, 20), a frame left over at (100, 50) above
    // it.
    const Window ide = windows.Make("Korvex: Hello", self, true);
    const Window frame = windows.Make("", 0, false, 100, 50);
    const Window inFrame = XCreateSimpleWindow(windows.Get(), frame, 10, 10, 40, 20, 0, 0, 0);
    XMapWindow(windows.Get(), inFrame);
    XSync(windows.Get(), False);
    const struct {
        const char* Name;
        Window Shown;
        int X;
        int Y;
        bool Seen;
    } cases[] = {
        {"the IDE where nothing covers it", ide, 20, 30, true},
        {"the IDE under the frame", ide, 110, 60, false},
        {"the frame above the IDE", frame, 110, 60, true},
        {"a window inside the frame", inFrame, 115, 65, true},
        {"the frame where its inner window is", frame, 115, 65, true},
        {"the inner window outside itself", inFrame, 170, 100, false},
        {"the IDE off its place", ide, 300, 300, false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(ShowsAt(each.Shown, each.X, each.Y), each.Seen) << each.Name;
    XUnmapWindow(windows.Get(), frame);
    XSync(windows.Get(), False);
    EXPECT_TRUE(ShowsAt(ide, 110, 60)) << "the frame taken down";
    EXPECT_FALSE(ShowsAt(0, 20, 30));
}

// The designer's form frames: Java windows of this process other than the
// palette and an editor, by title; kept above an owner and raised.
TEST(JavaWindowsTest, FormFramesAreFoundByClassAndTitleKeptAboveTheirOwnerAndRaised)
{
    const TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    TTopWindows windows;
    ASSERT_NE(windows.Get(), nullptr);
    const unsigned long self = static_cast<unsigned long>(::getpid());
    const char* const Frame = "Focus-Proxy-Window";
    const auto make = [&](const char* title, unsigned long pid, const char* cls) {
        const Window window = windows.Make(title, pid, true);
        if (cls)
            windows.AddChildOfClass(window, cls);
        return window;
    };
    make("Hello", self + 1, Frame);  // another program's
    make("Hello", self, nullptr);    // not Java's
    make("Hello", self, "Content"); // not Java's either
    make("VardaneComponentPallete", self, Frame);
    make("Property: text", self, Frame);
    const Window form = make("Hello", self, Frame);
    const Window other = make("Shop", self, Frame);
    EXPECT_EQ(FindJavaFrames("Hello"), std::vector<unsigned long>{form});
    EXPECT_EQ(FindJavaFrames(""), (std::vector<unsigned long>{form, other}));
    EXPECT_TRUE(FindJavaFrames("Hell").empty());

    const Window owner = make("Korvex", self, nullptr);
    EXPECT_EQ(JavaWindowOwner(form), 0u);
    EXPECT_TRUE(KeepJavaWindowAbove(form, owner));
    EXPECT_EQ(JavaWindowOwner(form), owner);
    EXPECT_EQ(windows.Top(), owner);
    EXPECT_TRUE(ActivateJavaWindow(form));
    EXPECT_EQ(windows.Top(), form);
    windows.Destroy(other);
    EXPECT_FALSE(KeepJavaWindowAbove(other, owner));
    EXPECT_FALSE(ActivateJavaWindow(other));
}

// Java takes the owner off an ownerless frame each time it sees the window
// manager change the window's state, at a time of its own: a held owner is
// set again, as long as the window lives.
TEST(JavaWindowsTest, AHeldOwnerTakenOffIsSetAgainUntilTheWindowIsGone)
{
    const TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    TTopWindows windows;
    ASSERT_NE(windows.Get(), nullptr);
    const unsigned long self = static_cast<unsigned long>(::getpid());
    const Window form = windows.Make("Hello", self, true);
    const Window owner = windows.Make("Korvex", self, true);
    TJavaWindowOwnerHold hold(form, owner);
    ASSERT_GE(hold.Descriptor(), 0);
    EXPECT_EQ(JavaWindowOwner(form), owner);
    for (int time = 1; time <= 3; ++time) {
        XDeleteProperty(windows.Get(), form, XA_WM_TRANSIENT_FOR);
        XSync(windows.Get(), False);
        pollfd waiting{hold.Descriptor(), POLLIN, 0};
        EXPECT_EQ(poll(&waiting, 1, EventWaitMilliseconds()), 1) << "the taking off is told, time " << time;
        EXPECT_TRUE(hold.Check());
        EXPECT_EQ(JavaWindowOwner(form), owner) << "time " << time;
    }
    windows.Destroy(form);
    EXPECT_FALSE(hold.Check());
}

namespace {

// A child of a top-level window of this process, to be held, on Xvfb.
class JavaWindowHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Screen.Running()) << "Xvfb is needed";
        x = Windows.Get();
        ASSERT_NE(x, nullptr);
        parent = Windows.Make("Korvex", static_cast<unsigned long>(::getpid()), true);
        held = XCreateSimpleWindow(x, parent, 0, 0, 40, 20, 0, 0, 0);
        XMapWindow(x, held);
        XSync(x, False);
    }

    const TVirtualDisplay Screen;
    TTopWindows Windows;
    Display* x = nullptr;
    Window parent = 0;
    Window held = 0;
};

} // namespace

// A held window put back where it was taken away: a window manager moves
// it, unmaps it when it lets go of a window it framed, or puts it on the
// root; hidden on purpose, it stays so.
TEST_F(JavaWindowHoldTest, AHeldWindowKeepsItsPlaceAndIsMappedAgainWhileShown)
{
    const auto mapState = [&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, held, &attributes);
        return attributes.map_state;
    };
    TJavaWindowHold hold(held);
    hold.SetPlace(5, 6, 70, 30);
    hold.SetShown(true);
    XWindowAttributes placed{};
    XGetWindowAttributes(x, held, &placed);
    EXPECT_EQ((std::vector<int>{placed.x, placed.y, placed.width, placed.height}), (std::vector<int>{5, 6, 70, 30}));

    XMoveWindow(x, held, 0, 0);
    XUnmapWindow(x, held);
    XSync(x, False);
    const int before = hold.Check();
    hold.Check();
    EXPECT_EQ(mapState(), IsViewable);
    XGetWindowAttributes(x, held, &placed);
    EXPECT_EQ(placed.x, 5);
    EXPECT_GE(before, 2) << "moved back and mapped again";

    // A window manager that let go of it before it saw the reparenting put
    // it on the root.
    hold.SetParent(parent);
    XReparentWindow(x, held, DefaultRootWindow(x), 0, 0);
    XSync(x, False);
    hold.Check();
    hold.Check();
    EXPECT_EQ(JavaWindowParent(held), parent);
    EXPECT_EQ(mapState(), IsViewable);
    XGetWindowAttributes(x, held, &placed);
    EXPECT_EQ((std::vector<int>{placed.x, placed.y, placed.width, placed.height}), (std::vector<int>{5, 6, 70, 30}));

    hold.SetShown(false);
    XUnmapWindow(x, held);
    XSync(x, False);
    hold.Check();
    EXPECT_EQ(mapState(), IsUnmapped);
}

// A window manager letting go of the window, or Java, changes it while the
// hold answers a show or a place: what the hold's last round trip reads
// then no longer wakes its descriptor, so no call may return with it.
TEST_F(JavaWindowHoldTest, AHeldWindowChangedDuringACallLeavesNothingUnanswered)
{
    TJavaWindowHold hold(held);
    hold.SetPlace(5, 6, 70, 30);
    hold.SetShown(true);

    // One change by another client at a time, each while a call runs:
    // however late in the call it comes, it is answered or left to wake the
    // descriptor.
    std::atomic<int> asked = 0;
    std::atomic<int> done = 0;
    std::atomic<bool> stop = false;
    std::thread other([&stop, &asked, &done, held = held] {
        const TTopWindows client;
        for (int seen = 0; !stop;) {
            if (asked == seen) {
                std::this_thread::yield();
                continue;
            }
            ++seen;
            // Later into the call each time, up to beyond its end.
            const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(seen * 7 % 800);
            while (std::chrono::steady_clock::now() < at)
                ;
            XResizeWindow(client.Get(), held, 41 + seen % 20, 20);
            XSync(client.Get(), False);
            done = seen;
        }
    });
    int unanswered = 0;
    for (int change = 1; change <= 400; ++change) {
        ++asked;
        if (change % 2)
            hold.SetShown(true);
        else
            hold.SetPlace(5, 6, 70, 30);
        unanswered += hold.HasQueuedEvents() ? 1 : 0;
        while (done < change)
            std::this_thread::yield();
        hold.Check();
    }
    stop = true;
    other.join();
    EXPECT_EQ(unanswered, 0) << "calls that returned with events read but not answered";
}
