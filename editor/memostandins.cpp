// Routines of the editor control that later parts build. The dispatcher
// and the setters already call them by name; until each is built it does
// nothing and reports nothing done (no text changed, nothing found, nothing
// exported, nothing painted). Each part that builds one removes it here.
#include "editor/syntaxmemo.h"

// Find and replace.
std::int32_t TCustomSyntaxMemo::DoFindText(unsigned, const char*) { return -1; }
void TCustomSyntaxMemo::DoReplaceText(unsigned, const char*) {}
