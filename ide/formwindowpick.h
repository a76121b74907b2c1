#pragma once
// Which of the display's windows is a form's: Java shows some titles
// otherwise than the form holds them, and forms may share a title.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/javawindows/javawindows.h"

class CPanelcraft;

// The title the form's window shows on the display, for a form's title as
// the IDE holds it (Latin-1): the display holds UTF-8, and Java shows a
// title of blanks, or none, as one blank.
std::string ShownFormTitle(const std::string& title);

// How far a form window's rectangle as its designer knows it is from one
// shown on the screen.
int WindowDistance(const std::array<std::int32_t, 4>& known, const TJavaWindowRect& shown);

// Of the windows (each titled as the form is), the form's own: the one its
// designer's window is, else the one nearest to where its designer shows
// it. 0 when it is none of them, or when several come into question while
// the designer shows no window.
unsigned long FormWindowOf(CPanelcraft& designer, const std::vector<unsigned long>& windows);

// The form's window minimised on the display (titled so), or 0.
unsigned long MinimisedFormWindow(CPanelcraft& designer, const std::string& shownTitle);
