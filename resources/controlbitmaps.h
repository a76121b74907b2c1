#pragma once
// The bitmaps of the extra controls, drawn here and registered under
// HInstance() as bitmap resources: "RXSPINUP", "RXSPINDOWN" (6 x 6, one bit
// per pixel) and "CHECK_IMAGES" (96 x 39, 16 colours). Runs once.
void RegisterControlBitmaps();
