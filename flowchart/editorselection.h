#pragma once
// Replacing a code editor's selection, for code that also uses the tree
// views: the editor's header and the tree view's header both name stText.
#include <string>

class TCustomSyntaxMemo;

// Nothing for a null editor.
void ReplaceEditorSelection(TCustomSyntaxMemo* editor, const std::string& text);
