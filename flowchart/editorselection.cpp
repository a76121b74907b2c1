#include "flowchart/editorselection.h"

#include "editor/control/syntaxmemo.h"

void ReplaceEditorSelection(TCustomSyntaxMemo* editor, const std::string& text)
{
    if (editor)
        editor->SetSelText(text);
}
