#include "editor/engine/shortcuttext.h"

#include <cctype>
#include <string_view>

namespace {

struct TKeyName {
    std::uint16_t Key;
    const char* Name;
};

constexpr TKeyName KeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},    {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},     {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"},    {VK_DELETE, "Del"},
    {VK_OEM_1, ";"},    {VK_OEM_PLUS, "="},  {VK_OEM_COMMA, ","},  {VK_OEM_MINUS, "-"},   {VK_OEM_PERIOD, "."},
    {VK_OEM_2, "/"},    {VK_OEM_3, "`"},     {VK_OEM_4, "["},      {VK_OEM_5, "\\"},      {VK_OEM_6, "]"},
    {VK_OEM_7, "'"},
};

std::string KeyName(std::uint16_t key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F1 + 23)
        return "F" + std::to_string(key - VK_F1 + 1);
    for (const TKeyName& k : KeyNames)
        if (k.Key == key)
            return k.Name;
    return std::string();
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool TakePrefix(std::string_view& text, std::string_view prefix)
{
    if (text.size() <= prefix.size() || !EqualNoCase(text.substr(0, prefix.size()), prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

} // namespace

std::string ShortCutToText(TShortCut shortCut)
{
    const std::string name = KeyName(shortCut & 0xFF);
    if (name.empty())
        return std::string();
    std::string text;
    if (shortCut & scShift)
        text += "Shift+";
    if (shortCut & scCtrl)
        text += "Ctrl+";
    if (shortCut & scAlt)
        text += "Alt+";
    return text + name;
}

TShortCut TextToShortCut(const std::string& text)
{
    std::string_view rest(text);
    TShortCut modifiers = 0;
    for (bool more = true; more;) {
        more = false;
        if (TakePrefix(rest, "Shift+")) {
            modifiers |= scShift;
            more = true;
        } else if (TakePrefix(rest, "Ctrl+")) {
            modifiers |= scCtrl;
            more = true;
        } else if (TakePrefix(rest, "Alt+")) {
            modifiers |= scAlt;
            more = true;
        }
    }
    for (std::uint16_t key = 1; key < 256; ++key) {
        const std::string name = KeyName(key);
        if (!name.empty() && EqualNoCase(name, rest))
            return static_cast<TShortCut>(modifiers | key);
    }
    return 0;
}

std::int16_t VkKeyScan(char ch)
{
    constexpr std::string_view shiftedDigits = ")!@#$%^&*(";
    constexpr std::string_view plain = ";=,-./`[\\]'";
    constexpr std::string_view shifted = ":+<_>?~{|}\"";
    constexpr std::uint16_t oem[] = {VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2,
                                     VK_OEM_3, VK_OEM_4,    VK_OEM_5,     VK_OEM_6,     VK_OEM_7};
    constexpr std::int16_t shift = 0x100;
    if (ch >= 'a' && ch <= 'z')
        return static_cast<std::int16_t>(ch - 'a' + 'A');
    if (ch >= 'A' && ch <= 'Z')
        return static_cast<std::int16_t>(shift | ch);
    if (ch >= '0' && ch <= '9')
        return ch;
    if (const auto i = shiftedDigits.find(ch); i != std::string_view::npos)
        return static_cast<std::int16_t>(shift | ('0' + i));
    if (const auto i = plain.find(ch); i != std::string_view::npos)
        return static_cast<std::int16_t>(oem[i]);
    if (const auto i = shifted.find(ch); i != std::string_view::npos)
        return static_cast<std::int16_t>(shift | oem[i]);
    switch (ch) {
    case ' ': return VK_SPACE;
    case '\t': return VK_TAB;
    case '\r': return VK_RETURN;
    case '\b': return VK_BACK;
    case 27: return VK_ESCAPE;
    default: return -1;
    }
}
