#pragma once
// The texts the designer's natives send with their messages.
#include <string>

#include "platform/wintable/windowtable.h"

// A message parameter that is the natives' modified UTF-8 text, copied.
std::string ParamText(LPARAM param);
