#pragma once
// Shortcuts as text ("Ctrl+J", "Shift+F3") and the US keyboard's
// character-to-key scan, as the class library and Windows give them.
#include <cstdint>
#include <string>

#include "platform/win/virtualkeys.h"

// "Shift+", "Ctrl+" and "Alt+" before the key's name; empty for 0.
std::string ShortCutToText(TShortCut shortCut);
// The modifier prefixes in any order and case, then the key's name; 0 for
// a text that names no key.
TShortCut TextToShortCut(const std::string& text);
// The virtual key of a character in the low byte and the shift state it
// needs in the high byte (1 Shift, 2 Ctrl, 4 Alt); -1 when no key types it.
std::int16_t VkKeyScan(char ch);
