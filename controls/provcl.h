#pragma once
// Drawing routines for 3-D edges on chosen sides, the shadow directions, the
// naming of new components and the controls' hand cursors.
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/control.h"

class TComponent;

enum TSide : unsigned { sdLeft = 1, sdTop = 2, sdRight = 4, sdBottom = 8 };
using TSides = unsigned;
constexpr TSides AllSides = sdLeft | sdTop | sdRight | sdBottom;

enum TDirection { drNone, drUp, drDown, drLeft, drRight, drUpLeft, drUpRight, drDownLeft, drDownRight };

// The class library's vertical alignment under the names the controls use;
// vaCenter is the library's own.
using TVerticalAlignment = TVertAlignment;
constexpr TVerticalAlignment vaTop = vaTopJustify;
constexpr TVerticalAlignment vaBottom = vaBottomJustify;

// One step toward the direction.
TPoint DirectionStep(TDirection direction);

// `width` one-pixel passes over the chosen sides (left and top in topColor,
// right and bottom in bottomColor), each moving the chosen sides of r one
// pixel inward. Sides not chosen are neither drawn nor moved.
void Frame3DSides(TCanvas& canvas, TRect& r, TSides sides, TColor topColor, TColor bottomColor, int width);
// The two-line sunken frame of a 3-D control around r.
void FrameCtl3D(TCanvas& canvas, const TRect& r);
// The two-line frame of a 3-D control on the chosen sides, sunk or raised.
void FrameCtl3DSides(TCanvas& canvas, const TRect& r, TSides sides, bool lowered);

// baseName followed by the smallest number from 1 up that names no
// component of the form.
std::string GetNewComponentName(const TComponent* form, const std::string& baseName);

// The hand cursors of the screen's table.
constexpr TCursor crProHandPoint = 15000;
constexpr TCursor crProSmallHandPoint = 15001;
constexpr TCursor crProGrabHand = 15002;
constexpr TCursor crProGrabHandArrow = 15003;
constexpr TCursor crProDragHand = 15004;

// Reads the program's hand cursor resources into the screen's table at
// 15000-15004, once per process: a second call changes nothing.
void RegisterProCursors();
