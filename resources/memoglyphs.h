#pragma once
// The syntax editor's gutter pictures, drawn here and registered under
// HInstance() as bitmap resources: "SEM_GUTTER" (254 x 16, sixteen glyphs
// of 15 x 16: bookmarks 0-9, enabled and disabled breakpoint, wrapped line,
// execution point, two spare marks) and "SEM_WRAPPED" (15 x 16). Their
// background is silver, the colour their bottom-left pixel gives. Runs once.
void RegisterSyntaxMemoGlyphs();
