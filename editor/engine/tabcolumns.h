#pragma once
// The text form of explicit tab stops: 1-based column numbers separated by
// blanks or semicolons, ascending, each above 1, at most 32. Stored as the
// 0-based columns, -1 for an entry without a stop.
#include <string>

#include "editor/engine/smbase.h"

std::string TabColumnsAsText(const TTabStops& stops);
// ESyntaxMemo on a bad text; stops are changed only when all of it is read.
void TextToTabColumns(const std::string& text, TTabStops& stops);
