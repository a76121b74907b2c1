#pragma once
// Window handles of widgets. A handle is a window of the window table
// (platform/wintable): a form may enter itself there under its class name
// with its own dispatcher and the widget as its object; any other widget is
// entered on first use under its meta-object class name and window title,
// and leaves the table with the widget.
#include <string>

#include "platform/wintable/windowtable.h"

class QWidget;

// Null for null.
HWND WindowHandle(QWidget* widget);
// The widget a handle stands for; null when none or gone.
QWidget* WidgetOfHandle(HWND hwnd);
// The class name the window is registered under, else the widget's
// meta-object class name; empty when the handle is unknown.
std::string WindowClassNameOf(HWND hwnd);

// The application's main form (null until set, and after it goes). Setting
// it also makes this process answer other instances' questions about it
// (see instance.h).
QWidget* MainForm();
void SetMainForm(QWidget* form);
