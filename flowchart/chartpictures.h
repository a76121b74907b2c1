#pragma once
// The chart control's own pictures, drawn in code under their numbers: 216
// the body button's glyph (26 x 18), 223 the breakpoint mark and 224 the
// mark of the element the debugger stands at (32 x 32, transparent around).
// They are kept apart from the bitmap resources of the same numbers, which
// are the icon list's first pictures.
#include <QImage>

enum : int { BodyButtonPicture = 216, BreakpointPicture = 223, CurrentElementPicture = 224 };

// A null image for any other number.
const QImage& ChartPicture(int number);
