#pragma once
// The bitmaps of the extra controls, drawn here and registered under
// HInstance() as bitmap resources: "RXSPINUP", "RXSPINDOWN" (6 x 6, one bit
// per pixel), "CHECK_IMAGES" (96 x 39, 16 colours), "FEDITBMP" (14 x 12,
// 16 colours), the colour button's arrows "TSM_KAV_ARROW_BMP" and
// "TSM_KAV_ARROW_DISABLED_BMP" (7 x 5, 16 colours); and the system's combo-box arrow, predefined bitmap 32738,
// under SystemModule(). Runs once.
#include <string>

#include "platform/win/resource.h"

// The module of the system's predefined bitmaps (a null module handle).
inline HINSTANCE SystemModule() { return nullptr; }
inline const std::string OBM_COMBO_NAME = "#32738";

void RegisterControlBitmaps();
