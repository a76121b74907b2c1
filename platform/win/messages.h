#pragma once
// Window message numbers as Win32 and the class library number them, for
// the controls that answer messages (the syntax editor's edit-control
// interface and its private block), and the codes those messages carry.
// WM_USER and WM_QUIT live with the window table, WM_SYSCOMMAND in
// winuser.h.
#include "platform/win/win32.h"

// Window messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_UNDO = 0x0304;

// Edit-control messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr UINT EM_CANPASTE = 0x0400 + 50; // WM_USER + 50, the rich-edit query

// The class library's control messages (its block from 0xB000).
constexpr UINT CM_COLORCHANGED = 0xB00D;
constexpr UINT CM_FONTCHANGED = 0xB00E;
constexpr UINT CM_CTL3DCHANGED = 0xB010;
constexpr UINT CM_TEXTCHANGED = 0xB012;
constexpr UINT CM_SHOWINGCHANGED = 0xB019;

// The syntax editor's private block 0xC00-0xC40.
constexpr UINT SMM_FIRST = 0x0C00;
constexpr UINT SMM_SELECTION = 0x0C00;
constexpr UINT SMM_OPTIONS = 0x0C01;
constexpr UINT SMM_REPLACESEL = 0x0C02;
constexpr UINT SMM_UPDATELOCK = 0x0C05;
constexpr UINT SMM_IMPORT = 0x0C06;
constexpr UINT SMM_EXPORT = 0x0C07;
constexpr UINT SMM_MODIFIED = 0x0C08;
constexpr UINT SMM_TOPLINE = 0x0C09;
constexpr UINT SMM_LEFTCOLUMN = 0x0C0A;
constexpr UINT SMM_FIND = 0x0C0B;
constexpr UINT SMM_REPLACE = 0x0C0C;
constexpr UINT SMM_EXPORTBUFFER = 0x0C0D;
constexpr UINT SMM_CANREDO = 0x0C0E;
constexpr UINT SMM_REDO = 0x0C0F;
constexpr UINT SMM_INDENT = 0x0C10;
constexpr UINT SMM_UNDENT = 0x0C11;
constexpr UINT SMM_REFRESHSTYLES = 0x0C12;
constexpr UINT SMM_SETSTYLEBYTES = 0x0C13;
constexpr UINT SMM_GETSTYLEBYTES = 0x0C14;
constexpr UINT SMM_UNDOSTACK = 0x0C15;
constexpr UINT SMM_TEXTSTORE = 0x0C18;
constexpr UINT SMM_PARSEFROM = 0x0C21;
constexpr UINT SMM_IDENTIFY = 0x0C40;
constexpr UINT SMM_LAST = 0x0C40;

// WParam bits of the private block's set forms.
constexpr unsigned SMM_SET = 0x1;
constexpr unsigned SMM_QUIET = 0x2;

// Scroll-bar codes of WM_HSCROLL and WM_VSCROLL (low word of WParam; the
// high word carries the 16-bit thumb position).
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// WM_GETDLGCODE answers.
constexpr unsigned DLGC_WANTARROWS = 0x0001;
constexpr unsigned DLGC_WANTTAB = 0x0002;
constexpr unsigned DLGC_WANTALLKEYS = 0x0004;
constexpr unsigned DLGC_WANTCHARS = 0x0080;

// Clipboard format of plain text.
constexpr unsigned CF_TEXT = 1;

// A WParam of a scroll message: the code and a 16-bit position.
constexpr std::uintptr_t MakeScrollWParam(int code, int position)
{
    return (static_cast<std::uintptr_t>(code) & 0xFFFF) | ((static_cast<std::uintptr_t>(position) & 0xFFFF) << 16);
}
// WM_SIZE's LParam: the client width in the low word, the height in the high.
constexpr std::intptr_t MakeSizeLParam(int width, int height)
{
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(width) & 0xFFFF) |
                                      ((static_cast<std::uint32_t>(height) & 0xFFFF) << 16));
}
