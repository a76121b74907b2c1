#pragma once
// The X display's top-level windows as a user sees them (for tests that
// run on an X server of their own).
#include <string>

// How many mapped children of the root are titled so (WM_NAME); -1
// without a display.
int ShownTopWindowsTitled(const std::string& title);
