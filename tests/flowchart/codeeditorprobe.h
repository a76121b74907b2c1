#pragma once
// A real code editor for tests whose sources also use the tree views (the
// two headers cannot meet in one source file).
#include <string>

class QWidget;
class TCustomSyntaxMemo;

// A VDSyntaxMemo owned by the parent, holding the text with the caret at
// its end.
TCustomSyntaxMemo* MakeCodeEditor(QWidget* parent, const std::string& text);
// The lines joined by "|".
std::string CodeEditorText(TCustomSyntaxMemo* editor);
