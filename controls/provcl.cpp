#include "controls/provcl.h"

#include <mutex>
#include <utility>

#include "foundation/formstorage.h"
#include "platform/ui/cursorimage.h"
#include "platform/win/resource.h"
#include "resources/cursors.h"

TPoint DirectionStep(TDirection direction)
{
    switch (direction) {
    case drNone: return {0, 0};
    case drUp: return {0, -1};
    case drDown: return {0, 1};
    case drLeft: return {-1, 0};
    case drRight: return {1, 0};
    case drUpLeft: return {-1, -1};
    case drUpRight: return {1, -1};
    case drDownLeft: return {-1, 1};
    case drDownRight: return {1, 1};
    }
    return {0, 0};
}

namespace {

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// One pass; the corners fall as in the canvas's own Frame3D.
void DrawSides(TCanvas& canvas, const TRect& r, TSides sides, TColor topColor, TColor bottomColor)
{
    canvas.Pen.Color = topColor;
    if (sides & sdLeft)
        Line(canvas, r.Left, r.Top, r.Left, r.Bottom - 1);
    if (sides & sdTop)
        Line(canvas, r.Left, r.Top, r.Right - 1, r.Top);
    canvas.Pen.Color = bottomColor;
    if (sides & sdRight)
        Line(canvas, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
    if (sides & sdBottom)
        Line(canvas, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
}

void MoveSidesIn(TRect& r, TSides sides)
{
    if (sides & sdLeft)
        ++r.Left;
    if (sides & sdTop)
        ++r.Top;
    if (sides & sdRight)
        --r.Right;
    if (sides & sdBottom)
        --r.Bottom;
}

} // namespace

void Frame3DSides(TCanvas& canvas, TRect& r, TSides sides, TColor topColor, TColor bottomColor, int width)
{
    canvas.Pen.Width = 1;
    canvas.Pen.Style = psSolid;
    // An emptied rectangle has nothing left to frame: a huge width ends there.
    for (int i = 0; i < width && !r.IsEmpty(); ++i) {
        DrawSides(canvas, r, sides, topColor, bottomColor);
        MoveSidesIn(r, sides);
    }
}

void FrameCtl3D(TCanvas& canvas, const TRect& r)
{
    TRect frame = r;
    canvas.Frame3D(frame, clBtnShadow, clBtnHighlight, 1);
    canvas.Frame3D(frame, clBtnText, clBtnFace, 1);
}

void FrameCtl3DSides(TCanvas& canvas, const TRect& r, TSides sides, bool lowered)
{
    TRect frame = r;
    if (lowered) {
        Frame3DSides(canvas, frame, sides, clBtnShadow, clBtnHighlight, 1);
        Frame3DSides(canvas, frame, sides, clBtnText, cl3DLight, 1);
        return;
    }
    Frame3DSides(canvas, frame, sides, clBtnHighlight, clBtnText, 1);
    Frame3DSides(canvas, frame, sides, cl3DLight, clBtnShadow, 1);
}

std::string GetNewComponentName(const TComponent* form, const std::string& baseName)
{
    for (int number = 1;; ++number) {
        std::string name = baseName + std::to_string(number);
        if (!FindFormComponent(form, name))
            return name;
    }
}

void RegisterProCursors()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterCursorResources();
        const std::pair<TCursor, const char*> hands[] = {
            {crProHandPoint, "PRO_HANDPOINT"},   {crProSmallHandPoint, "PRO_SMALLHANDPOINT"},
            {crProGrabHand, "PRO_GRABHAND"},     {crProGrabHandArrow, "PRO_GRABHANDARROW"},
            {crProDragHand, "PRO_DRAGHAND"},
        };
        for (const auto& [index, name] : hands) {
            const auto* data = FindResourceData(HInstance(), name, RT_CURSOR);
            if (!data)
                continue;
            if (auto image = ReadCursorResource(*data))
                Screen().SetCursors(index, *image);
        }
    });
}
