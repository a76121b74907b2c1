#include "editor/engine/windowsystem.h"

#include <utility>

namespace {

TSM_WindowSystem& Installed()
{
    static TSM_WindowSystem routines;
    return routines;
}

} // namespace

void TSM_InstallWindowSystem(TSM_WindowSystem routines) { Installed() = std::move(routines); }

TSM_FontHandle MakeFont(const std::string& name, int size, std::uint8_t style, std::uint8_t charSet, bool forPrinter)
{
    const auto& make = Installed().MakeFont;
    return make ? make(name, size, style, charSet, forPrinter) : TSM_FontHandle();
}

TSM_Glyphs TSM_MakeGlyphs(int size, bool forPrinter)
{
    const auto& make = Installed().MakeGlyphs;
    return make ? make(size, forPrinter) : TSM_Glyphs();
}

std::int32_t TSM_GetSysColor(int index)
{
    const auto& get = Installed().GetSysColor;
    return get ? get(index) : TSM_ClassicSysColor(index);
}

std::int32_t TSM_ClassicSysColor(int index)
{
    switch (index) {
    case 5: return 0xFFFFFF;  // window
    case 8: return 0x000000;  // window text
    case 13: return 0x6A240A; // highlight
    case 14: return 0xFFFFFF; // highlight text
    case 15: return 0xC8D0D4; // button face
    case 16: return 0x99A8AC; // button shadow
    case 20: return 0xFFFFFF; // button highlight
    default: return 0xC8D0D4;
    }
}

void TSM_ShowMessage(const std::string& text)
{
    if (const auto& show = Installed().ShowMessage)
        show(text);
}
