#pragma once
// The font style set of the class library, without Qt: the editor's engine
// headers name these bits too.
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
