#pragma once
// Qt keys and modifiers as the system's virtual-key codes and shift states:
// one table, which later controls extend with the keys they need.
#include <QKeyEvent>
#include <cstdint>

#include "platform/win/virtualkeys.h"

// 0 for a key the table does not know.
std::uint16_t VirtualKeyFromQt(int qtKey);
// Qt::Key_unknown for a virtual key without a Qt key.
int QtKeyFromVirtualKey(std::uint16_t key);
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
std::uint16_t VirtualKeyOf(const QKeyEvent& event);
// The character a keystroke types, as the class library's key press sees it:
// Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+letter 1-26, else the
// Latin-1 character; 0 when it types none.
char KeyCharOf(const QKeyEvent& event);
