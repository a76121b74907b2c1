#include "foundation/vclutils.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/utsname.h>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/rtl/strmem.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/instance.h"
#include "platform/ui/windowhandle.h"

TCursor WaitCursor = crHourGlass;

namespace {

// The string resource 61257 of the class library's texts.
const char* const SNotImplemented = "Function not yet implemented";
constexpr int FirstDefinedCursor = 100;
constexpr int LastCursorIndex = 32767;
constexpr std::size_t MaxClassNameLength = 255;

std::string SystemErrorText(int code)
{
    char buffer[256] = {};
    return strerror_r(code, buffer, sizeof buffer);
}

std::string Win32ErrorMessage(DWORD code, const std::string& text)
{
    return "Win32 Error.  Code: " + std::to_string(static_cast<int>(code)) + ".\n" + text;
}

// ---- cursors

int WaitCount = 0;
TCursor SavedCursor = crDefault;

// ---- memory blocks

struct TMemoTable {
    std::mutex Lock;
    std::unordered_map<const void*, std::size_t> Sizes;
};

TMemoTable& Memos()
{
    static TMemoTable table;
    return table;
}

// ---- message boxes

struct TBoxKind {
    TMsgDlgButtons Buttons;
    TMsgDlgBtn Order[3]; // the box's buttons left to right, for MB_DEFBUTTONn
    int Count;
};

TBoxKind BoxKindOf(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {mbOK | mbCancel, {mbOK, mbCancel, mbOK}, 2};
    case MB_ABORTRETRYIGNORE: return {mbAbort | mbRetry | mbIgnore, {mbAbort, mbRetry, mbIgnore}, 3};
    case MB_YESNOCANCEL: return {mbYes | mbNo | mbCancel, {mbYes, mbNo, mbCancel}, 3};
    case MB_YESNO: return {mbYes | mbNo, {mbYes, mbNo, mbYes}, 2};
    case MB_RETRYCANCEL: return {mbRetry | mbCancel, {mbRetry, mbCancel, mbRetry}, 2};
    default: return {mbOK, {mbOK, mbOK, mbOK}, 1};
    }
}

TMsgDlgType DialogTypeOf(UINT flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return mtError;
    case MB_ICONQUESTION: return mtConfirmation;
    case MB_ICONEXCLAMATION: return mtWarning;
    case MB_ICONASTERISK: return mtInformation;
    default: return mtCustom;
    }
}

// ---- command lines

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The next token from pos: blanks and empty quote pairs before it are
// skipped; a quoted stretch keeps its blanks and loses its quotes. The text
// ends at its end or at a NUL. Empty when no token is left.
std::string NextToken(const std::string& s, std::size_t& pos)
{
    const std::size_t end = std::min(s.size(), s.find('\0'));
    for (;;) {
        while (pos < end && IsBlank(s[pos]))
            ++pos;
        if (pos + 1 < end && s[pos] == '"' && s[pos + 1] == '"') {
            pos += 2;
            continue;
        }
        break;
    }
    std::string token;
    while (pos < end && !IsBlank(s[pos])) {
        if (s[pos] != '"') {
            token += s[pos++];
            continue;
        }
        ++pos;
        while (pos < end && s[pos] != '"')
            token += s[pos++];
        if (pos < end)
            ++pos;
    }
    return token;
}

QWidget* WidgetOf(HWND wnd) { return wnd ? WidgetOfHandle(wnd) : nullptr; }

void ShowWithoutActivating(QWidget& widget)
{
    const bool had = widget.testAttribute(Qt::WA_ShowWithoutActivating);
    widget.setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget.show();
    widget.setAttribute(Qt::WA_ShowWithoutActivating, had);
}

// Centred left or top in an extent, raised to the start when negative.
int Centered(int start, int extent, int size) { return start + std::max(0, (extent - size) / 2); }

} // namespace

// ---- errors and resources

TResID::TResID(std::string name) : Name(std::move(name))
{
    if (Name.size() < 2 || Name.size() > 6 || Name[0] != '#')
        return;
    if (!std::all_of(Name.begin() + 1, Name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    const long number = std::strtol(Name.c_str() + 1, nullptr, 10);
    if (number > 0xFFFF)
        return;
    Number = static_cast<std::uint16_t>(number);
    IsNumber = true;
}

void ResourceNotFound(const TResID& resID) { throw EResNotFound("Resource " + resID.Text() + " not found"); }

void RaiseWin32Error(DWORD errorCode)
{
    if (errorCode == 0)
        return;
    throw EWin32Error(Win32ErrorMessage(errorCode, SystemErrorText(static_cast<int>(errorCode))), errorCode);
}

bool CheckWin32(bool ok)
{
    if (ok)
        return ok;
    const int code = errno;
    if (code == 0)
        throw EWin32Error("A Win32 API function failed", 0);
    RaiseWin32Error(static_cast<DWORD>(code));
    return ok;
}

std::string ResStr(const std::string& ident) { return ident; }

// ---- modules

HMODULE LoadDLL(const std::string& libName)
{
    HMODULE module = LoadLibrary(libName);
    if (!module) {
        const DWORD code = GetLastError();
        throw EWin32Error(Win32ErrorMessage(code, ModuleErrorText()), code);
    }
    return module;
}

bool RegisterServer(const std::string& moduleName)
{
    const std::unique_ptr<void, decltype(&FreeLibrary)> module(LoadDLL(moduleName), &FreeLibrary);
    using TRegisterProc = long (*)();
    const auto proc = reinterpret_cast<TRegisterProc>(GetProcAddress(module.get(), "DllRegisterServer"));
    if (!proc)
        return false;
    proc();
    return true;
}

void FreeUnusedOle() {}

// ---- messages

int MsgBox(const std::string& caption, const std::string& text, UINT flags)
{
    const TBoxKind kind = BoxKindOf(flags);
    const int defaultIndex = static_cast<int>((flags & MB_DEFMASK) >> 8);
    const TMsgDlgButtons defaultButton = kind.Order[defaultIndex < kind.Count ? defaultIndex : 0];
    const int result = ShowMessageBox(text, caption, DialogTypeOf(flags), kind.Buttons, defaultButton);
    // A box closed without a button answers Cancel, or OK when it has only OK.
    if (result == mrCancel && (kind.Buttons & mbCancel) == 0)
        return kind.Buttons == mbOK ? IDOK : IDCANCEL;
    return result;
}

int MsgDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int /*helpCtx*/)
{
    return MessageDlg(msg, dlgType, buttons);
}

void NotImplemented()
{
    Screen().SetCursor(crDefault);
    MessageDlg(SNotImplemented, mtInformation, mbOK);
    Abort();
}

void KillMessage(HWND wnd, UINT msg)
{
    TPostedMessage removed;
    if (RemovePostedMessage(wnd, msg, removed) && removed.Msg == WM_QUIT)
        PostQuitMessage(static_cast<int>(removed.wParam));
}

void Delay(int msecs)
{
    if (!QCoreApplication::instance()) {
        if (msecs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(msecs));
        return;
    }
    if (msecs <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(msecs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- windows

void CenterControl(QWidget* control)
{
    if (!control)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(control->parentWidget()); sub && MainForm()) {
        const QRect client = MainForm()->contentsRect();
        sub->move(std::max(0, (client.width() - sub->width()) / 2), std::max(0, (client.height() - sub->height()) / 2));
        return;
    }
    if (control->isWindow()) {
        const TRect screen = ScreenRectOf(control);
        const QSize size = control->frameGeometry().size();
        control->move(Centered(screen.Left, screen.Width(), size.width()),
                      Centered(screen.Top, screen.Height(), size.height()));
        return;
    }
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return;
    const QRect client = parent->contentsRect();
    control->move(std::max(0, client.left() + (client.width() - control->width()) / 2),
                  std::max(0, client.top() + (client.height() - control->height()) / 2));
}

void CenterWindow(HWND wnd)
{
    QWidget* widget = WidgetOf(wnd);
    if (!widget)
        return;
    const TRect screen = ScreenRectOf(widget);
    const QSize size = widget->frameGeometry().size();
    widget->move(Centered(screen.Left, screen.Width(), size.width()),
                 Centered(screen.Top, screen.Height(), size.height()));
}

void MergeForm(QWidget* aControl, QWidget* aForm, TAlign align, bool show)
{
    if (!aControl || !aForm)
        return;
    const QPoint position = aForm->pos();
    aForm->hide();
    // A frameless child of the control: no caption, no border icons.
    aForm->setParent(aControl, Qt::Widget);
    const TAlignSuspension suspended(*aControl);
    if (align != alNone)
        SetAlign(*aForm, align);
    else
        aForm->move(position + aControl->contentsRect().topLeft());
    aForm->setVisible(show);
}

void ShowMDIClientEdge(HWND clientHandle, bool showEdge)
{
    auto* frame = qobject_cast<QFrame*>(WidgetOf(clientHandle));
    if (!frame)
        return;
    const bool hasEdge = frame->frameShape() != QFrame::NoFrame;
    if (hasEdge == showEdge)
        return;
    if (showEdge) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setLineWidth(2);
    } else {
        frame->setFrameStyle(QFrame::NoFrame);
    }
}

TRect ScreenWorkArea()
{
    const TRect area = WorkAreaOf(nullptr);
    if (!area.IsEmpty())
        return area;
    return Rect(0, 0, Screen().Width(), Screen().Height());
}

std::string WindowClassName(HWND wnd) { return WindowClassNameOf(wnd).substr(0, MaxClassNameLength); }

void ShowWinNoAnimate(HWND handle, int cmdShow)
{
    QWidget* widget = WidgetOf(handle);
    if (!widget)
        return;
    switch (cmdShow) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: widget->showNormal(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: ShowWithoutActivating(*widget); break;
    default: widget->show(); break;
    }
}

void SwitchToWindow(HWND wnd, bool restore)
{
    QWidget* widget = WidgetOf(wnd);
    if (!widget || !widget->isEnabled())
        return;
    widget->window()->raise();
    widget->activateWindow();
    if (restore && widget->isVisible()) {
        if (!widget->isMaximized())
            widget->showNormal(); // the system command SC_RESTORE
        widget->setFocus();
    }
}

void ActivateWindow(HWND wnd)
{
    QWidget* widget = WidgetOf(wnd);
    if (!widget)
        return;
    ShowWinNoAnimate(wnd, SW_SHOW);
    widget->raise();
    widget->activateWindow();
}

HWND FindPrevInstance(const std::string& mainFormClass, const std::string& aTitle)
{
    if (mainFormClass.empty() && aTitle.empty())
        return nullptr;
    return FindInstance(mainFormClass, aTitle);
}

bool ActivatePrevInstance(const std::string& mainFormClass, const std::string& aTitle)
{
    HWND instance = FindPrevInstance(mainFormClass, aTitle);
    return instance && ActivateInstance(instance);
}

bool IsForegroundTask()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeWindow() != nullptr;
}

// ---- cursors

std::optional<TCursorImage> LoadAniCursor(HINSTANCE instance, const TResID& resID)
{
    const auto* data = FindResourceData(instance, resID.Key(), RT_ANICURSOR);
    if (!data)
        return std::nullopt;
    return ReadAniCursor(*data);
}

TCursor DefineCursor(HINSTANCE instance, const TResID& resID)
{
    std::optional<TCursorImage> image;
    if (const auto* data = FindResourceData(instance, resID.Key(), RT_CURSOR))
        image = ReadCursorResource(*data);
    if (!image)
        image = LoadAniCursor(instance, resID);
    if (!image)
        ResourceNotFound(resID);
    TScreen& screen = Screen();
    for (int index = FirstDefinedCursor; index <= LastCursorIndex; ++index) {
        if (!screen.IsCursorAssigned(index)) {
            screen.SetCursors(index, *image);
            return static_cast<TCursor>(index);
        }
    }
    throw EOutOfResources("Out of system resources"); // the loaded cursor goes with image
}

void StartWait()
{
    if (WaitCount == 0) {
        SavedCursor = Screen().GetCursor();
        Screen().SetCursor(WaitCursor);
    }
    ++WaitCount;
}

void StopWait()
{
    if (WaitCount <= 0)
        return;
    if (--WaitCount == 0)
        Screen().SetCursor(SavedCursor);
}

// ---- memory blocks

void* AllocMemo(std::int64_t size)
{
    if (size <= 0)
        return nullptr;
    void* block = std::calloc(static_cast<std::size_t>(size), 1);
    if (!block)
        return nullptr;
    auto& table = Memos();
    const std::lock_guard lock(table.Lock);
    table.Sizes[block] = static_cast<std::size_t>(size);
    return block;
}

void* ReallocMemo(void* block, std::int64_t size)
{
    if (!block || size <= 0)
        return nullptr;
    auto& table = Memos();
    const std::lock_guard lock(table.Lock);
    const auto it = table.Sizes.find(block);
    if (it == table.Sizes.end())
        return nullptr;
    const std::size_t oldSize = it->second;
    const auto newSize = static_cast<std::size_t>(size);
    void* moved = std::realloc(block, newSize);
    if (!moved)
        return nullptr; // the old block stays as it was
    if (newSize > oldSize)
        std::memset(static_cast<char*>(moved) + oldSize, 0, newSize - oldSize);
    table.Sizes.erase(it);
    table.Sizes[moved] = newSize;
    return moved;
}

void FreeMemo(void*& block)
{
    if (!block)
        return;
    auto& table = Memos();
    const std::lock_guard lock(table.Lock);
    if (table.Sizes.erase(block) == 0)
        return; // no block of ours: not freed
    std::free(block);
    block = nullptr;
}

std::int64_t GetMemoSize(const void* block)
{
    if (!block)
        return 0;
    auto& table = Memos();
    const std::lock_guard lock(table.Lock);
    const auto it = table.Sizes.find(block);
    return it == table.Sizes.end() ? 0 : static_cast<std::int64_t>(it->second);
}

bool CompareMem(const void* p1, const void* p2, std::size_t length)
{
    if (length == 0)
        return true;
    if (!p1 || !p2)
        return p1 == p2;
    return std::memcmp(p1, p2, length) == 0;
}

void HMemCpy(void* dst, const void* src, std::size_t amount)
{
    if (amount != 0)
        std::memmove(dst, src, amount);
}

void HugeMove(void* base, std::size_t dst, std::size_t src, std::size_t size)
{
    constexpr std::size_t elementSize = 4;
    if (size == 0)
        return;
    auto* bytes = static_cast<char*>(base);
    std::memmove(bytes + dst * elementSize, bytes + src * elementSize, size * elementSize);
}

// ---- strings and values

std::string GetEnvVar(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

void SplitCommandLine(const std::string& cmdLine, std::string& exeName, std::string& params)
{
    exeName.clear();
    params.clear();
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    for (std::string token = NextToken(cmdLine, pos); !token.empty(); token = NextToken(cmdLine, pos))
        tokens.push_back(std::move(token));
    if (tokens.empty())
        return;
    exeName = tokens[0];
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const bool quote = tokens[i].find(' ') != std::string::npos;
        params += quote ? "\"" + tokens[i] + "\"" : tokens[i];
        if (i + 1 < tokens.size())
            params += ' ';
    }
}

std::string AnsiUpperFirstChar(const std::string& s)
{
    if (s.empty())
        return s;
    std::string result = AnsiLowerCase(s);
    result[0] = AnsiUpperChar(result[0]);
    return result;
}

char* StrPAlloc(const std::string& s)
{
    char* copy = StrAlloc(s.size() + 1);
    if (copy && !s.empty())
        std::memcpy(copy, s.data(), s.size());
    return copy;
}

char* StringToPChar(std::string& s) { return s.data(); }

std::string DropT(const std::string& s)
{
    if (s.size() > 1 && (s[0] == 'T' || s[0] == 't'))
        return s.substr(1);
    return s;
}

Variant MakeVariant(std::span<const Variant> values)
{
    if (values.empty())
        return Variant::Null();
    if (values.size() == 1)
        return values[0];
    return Variant(std::vector<Variant>(values.begin(), values.end()));
}

std::string GetWindowsVersion()
{
    utsname info{};
    if (uname(&info) != 0)
        return "";
    const std::string release = info.release;
    int numbers[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (pos >= release.size() || release[pos] < '0' || release[pos] > '9')
            break;
        std::size_t used = 0;
        numbers[i] = std::stoi(release.substr(pos, 9), &used);
        pos += used;
        while (pos < release.size() && release[pos] >= '0' && release[pos] <= '9')
            ++pos; // digits beyond what an int holds
        if (i < 2 && pos + 1 < release.size() && release[pos] == '.' && release[pos + 1] >= '0' &&
            release[pos + 1] <= '9')
            ++pos;
        else
            break;
    }
    char text[512];
    std::snprintf(text, sizeof text, "%s %d.%.2d.%.3d %s", info.sysname, numbers[0], numbers[1], numbers[2],
                  release.substr(pos).c_str());
    return Trim(text);
}
