#pragma once
// The glyphs of registry value lines, registered under HInstance() as bitmap
// resources: "STBMPTEXT" (text values) and "STBMPBINARY" (binary and number
// values), 14 x 14 pixels, 16 colours. Runs once.
void RegisterStGlyphs();
