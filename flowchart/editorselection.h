#pragma once
// Replacing a code editor's selection as one undoable edit.
#include <string>

class TCustomSyntaxMemo;

// Nothing for a null editor.
void ReplaceEditorSelection(TCustomSyntaxMemo* editor, const std::string& text);
