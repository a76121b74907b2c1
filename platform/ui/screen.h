#pragma once
// The screen object of the class library: the cursor table (index to
// cursor) and the application-wide cursor. The library's standard cursors
// (crDefault and the negative indexes) are Qt's cursor shapes; the program's
// two hand cursors are entered at 14000 and 14001 when the table is made.
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <cstdint>
#include <map>
#include <variant>

#include "platform/ui/cursorimage.h"
#include "platform/ui/rect.h"

class QWidget;

using TCursor = std::int16_t;

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;

class TScreen {
public:
    TScreen();

    // The cursor of an index; an index never assigned gives index 0's.
    QCursor GetCursors(int index) const;
    TCursorImage GetCursorImage(int index) const; // an empty image for a shape
    bool IsCursorAssigned(int index) const;
    // The table owns what it is given from now on.
    void SetCursors(int index, const TCursorImage& image);
    void SetCursors(int index, Qt::CursorShape shape);
    void SetCursors(int index, const QCursor& cursor);
    // The index answers index 0's cursor again.
    void RemoveCursor(int index);

    // The application-wide cursor: anything but crDefault is one override
    // level of the GUI application, crDefault removes it.
    TCursor GetCursor() const { return Cursor; }
    void SetCursor(TCursor cursor);

    // The primary screen's size; 0 without a GUI application.
    int Width() const;
    int Height() const;
    // The primary screen's logical dots per inch (96 without a GUI
    // application), unless set; setting 0 reads the screen again.
    int GetPixelsPerInch() const;
    void SetPixelsPerInch(int value) { PixelsPerInch = value; }

private:
    using TEntry = std::variant<Qt::CursorShape, TCursorImage>;
    const TEntry& Entry(int index) const;

    std::map<int, TEntry> Cursors;
    TCursor Cursor = crDefault;
    int PixelsPerInch = 0;
    QPointer<QGuiApplication> OverriddenIn; // the application holding our override level
};

TScreen& Screen();

// The cursor a widget shows, by index (crDefault: its parent's).
void SetWidgetCursor(QWidget& widget, TCursor cursor);
TCursor GetWidgetCursor(const QWidget& widget);

// The geometry and the available geometry of the screen a widget is on (the
// primary screen for null); empty without a GUI application.
TRect ScreenRectOf(const QWidget* widget);
TRect WorkAreaOf(const QWidget* widget);
