#pragma once
// What the engine asks of the window system: fonts for the style entries,
// the glyphs for special characters, the system colours and a message box.
// The editor control installs its routines when it is linked in; without
// them there are no fonts or glyphs, the classic colours, and no message
// shows. The engine holds what these make through forward-declared handles.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/fontstyles.h"

class QFont;
class QImage;

// A font made for a style entry; freed with its last holder.
using TSM_FontHandle = std::shared_ptr<const QFont>;
using TSM_Bitmap = std::shared_ptr<const QImage>;

// The glyphs shown for end of line, wrapped line and TAB, inverted for
// drawing with XOR; size in points.
struct TSM_Glyphs {
    TSM_Bitmap EolGlyph;
    TSM_Bitmap WrapGlyph;
    TSM_Bitmap TabGlyph;
};

// The face name is cut to 31 characters.
TSM_FontHandle MakeFont(const std::string& name, int size, std::uint8_t style, std::uint8_t charSet, bool forPrinter);
TSM_Glyphs TSM_MakeGlyphs(int size, bool forPrinter);

// The system colour (COLOR_HIGHLIGHT 13, COLOR_HIGHLIGHTTEXT 14, ...) as a
// 0x00BBGGRR value.
std::int32_t TSM_GetSysColor(int index);
// The classic Windows scheme, for a process without a window system.
std::int32_t TSM_ClassicSysColor(int index);

// An information box with an OK button.
void TSM_ShowMessage(const std::string& text);

struct TSM_WindowSystem {
    std::function<TSM_FontHandle(const std::string& name, int size, std::uint8_t style, std::uint8_t charSet,
                                 bool forPrinter)>
        MakeFont;
    std::function<TSM_Glyphs(int size, bool forPrinter)> MakeGlyphs;
    std::function<std::int32_t(int index)> GetSysColor;
    std::function<void(const std::string& text)> ShowMessage;
};

// Replaces the routines; an empty slot falls back to the window-free answer.
void TSM_InstallWindowSystem(TSM_WindowSystem routines);
