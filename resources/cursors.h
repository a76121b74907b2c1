#pragma once
// The program's cursors, drawn here and registered under HInstance() as
// cursor resources (RT_CURSOR): "RX_HANDCUR", a pointing hand with the hot
// spot (6, 16) at the finger tip, and "RX_DRAGCUR", a grabbing hand with the
// hot spot (15, 16); both 32 x 32 monochrome, drawn in the lower half.
// Runs once.
#include <cstdint>
#include <string>
#include <vector>

void RegisterCursorResources();

// A cursor resource's bytes: the hot spot, then the bitmap with its XOR and
// AND planes (rows bottom-up, each padded to 4 bytes). The picture is given
// top row first: '.' transparent, 'X' black, 'o' white, '~' inverted; rows
// and columns it leaves out are transparent.
std::vector<std::uint8_t> CursorResourceBytes(const std::vector<std::string>& rows, int width, int height,
                                              int hotX, int hotY);
