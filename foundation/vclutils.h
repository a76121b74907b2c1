#pragma once
// Window, cursor and process utilities: centring and merging windows,
// another running instance, extra and wait cursors, message boxes, modules,
// platform errors, command lines, memory blocks and small string and
// variant helpers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/variant.h"
#include "platform/ui/align.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/rect.h"
#include "platform/ui/screen.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "platform/win/winuser.h"
#include "platform/wintable/windowtable.h"

class QWidget;

// The system error of a failed platform call, with its code. (EResNotFound
// is bitmap.h's, EOutOfResources control.h's.)
class EWin32Error : public Exception {
public:
    EWin32Error(std::string message, DWORD errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    DWORD ErrorCode = 0;
};

// A resource's name, or its number (a name of "#n" is the number n).
class TResID {
public:
    TResID(const char* name) : TResID(std::string(name ? name : "")) {}
    TResID(std::string name);
    TResID(int number) : Number(static_cast<std::uint16_t>(number)), IsNumber(true) {}

    // The spelling the resource table knows it by.
    std::string Key() const { return IsNumber ? "#" + std::to_string(Number) : Name; }
    // The name, or the number in decimal.
    std::string Text() const { return IsNumber ? std::to_string(Number) : Name; }

private:
    std::string Name;
    std::uint16_t Number = 0;
    bool IsNumber = false;
};

// Errors and resources.
[[noreturn]] void ResourceNotFound(const TResID& resID); // EResNotFound "Resource %s not found"
// Nothing for 0; else EWin32Error "Win32 Error.  Code: %d.\n%s" with errno's text.
void RaiseWin32Error(DWORD errorCode);
// OK when true; else errno as EWin32Error ("A Win32 API function failed" for 0).
bool CheckWin32(bool ok);
std::string ResStr(const std::string& ident);

// Modules: the module loading of platform/win (with its name mapping);
// EWin32Error with the loader's own text when it fails, nothing loaded.
HMODULE LoadDLL(const std::string& libName);
// True when the module exports "DllRegisterServer" (which is then called);
// the module is freed in every case.
bool RegisterServer(const std::string& moduleName);
// There is no "OleAut32" here, so nothing to free.
void FreeUnusedOle();

// Messages (Beep is control.h's). MsgBox takes the MB_ button set, icon and
// default button and answers the ID of the button pressed.
int MsgBox(const std::string& caption, const std::string& text, UINT flags);
int MsgDlg(const std::string& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);
// "Function not yet implemented", then the silent EAbort.
[[noreturn]] void NotImplemented();
// Takes one pending posted message msg for the window (null: any window of
// the thread) out of the queue; a quit message taken is posted again.
void KillMessage(HWND wnd, UINT msg);
// Serves the application's events for msecs milliseconds; 0 serves those
// pending once.
void Delay(int msecs);

// Windows.
void CenterControl(QWidget* control);
void CenterWindow(HWND wnd);
void MergeForm(QWidget* aControl, QWidget* aForm, TAlign align, bool show);
void ShowMDIClientEdge(HWND clientHandle, bool showEdge);
TRect ScreenWorkArea();
std::string WindowClassName(HWND wnd); // at most 255 characters
void ShowWinNoAnimate(HWND handle, int cmdShow);
void SwitchToWindow(HWND wnd, bool restore);
void ActivateWindow(HWND wnd);
HWND FindPrevInstance(const std::string& mainFormClass, const std::string& aTitle);
bool ActivatePrevInstance(const std::string& mainFormClass, const std::string& aTitle);
bool IsForegroundTask();

// Cursors. WaitCursor is what StartWait shows.
extern TCursor WaitCursor;
// The first frame of an animated cursor resource (RT_ANICURSOR); none when
// there is no such resource or it is malformed.
std::optional<TCursorImage> LoadAniCursor(HINSTANCE instance, const TResID& resID);
// Enters a cursor resource (plain, else animated) in the screen's first free
// slot from 100 and gives its index.
TCursor DefineCursor(HINSTANCE instance, const TResID& resID);
void StartWait();
void StopWait();

// Memory blocks: zero-filled, known by a table of live blocks, so that a
// pointer that is no block is never freed or measured.
void* AllocMemo(std::int64_t size); // null for size <= 0
void* ReallocMemo(void* block, std::int64_t size);
void FreeMemo(void*& block);
std::int64_t GetMemoSize(const void* block);
bool CompareMem(const void* p1, const void* p2, std::size_t length);
template <class T> void FreeAndNil(T*& obj)
{
    T* taken = obj;
    obj = nullptr;
    delete taken;
}
inline void HugeInc(void*& ptr, std::ptrdiff_t amount) { ptr = static_cast<char*>(ptr) + amount; }
inline void HugeDec(void*& ptr, std::ptrdiff_t amount) { ptr = static_cast<char*>(ptr) - amount; }
inline void* HugeOffset(void* ptr, std::ptrdiff_t amount) { return static_cast<char*>(ptr) + amount; }
void HMemCpy(void* dst, const void* src, std::size_t amount);
// Moves size 4-byte elements of the array at base from index src to dst.
void HugeMove(void* base, std::size_t dst, std::size_t src, std::size_t size);

// Strings and values.
std::string GetEnvVar(const std::string& name);
void SplitCommandLine(const std::string& cmdLine, std::string& exeName, std::string& params);
std::string AnsiUpperFirstChar(const std::string& s);
// A null-terminated copy, freed with StrDispose (platform/rtl/strmem.h).
char* StrPAlloc(const std::string& s);
char* StringToPChar(std::string& s);
std::string DropT(const std::string& s);
Variant MakeVariant(std::span<const Variant> values);
std::string GetWindowsVersion();
