#include "tests/flowchart/codeeditorprobe.h"

#include "editor/control/syntaxmemostrings.h"
#include "flowchart/vdsyntaxmemo.h"
#include "platform/rtl/stringlist.h"

TCustomSyntaxMemo* MakeCodeEditor(QWidget* parent, const std::string& text)
{
    auto* editor = new VDSyntaxMemo(parent);
    TStringList lines;
    lines.SetText(text);
    editor->SetLines(lines);
    editor->SetCPos(TPoint{static_cast<std::int32_t>(text.size()), 0});
    return editor;
}

std::string CodeEditorText(TCustomSyntaxMemo* editor)
{
    std::string text;
    const TStrings& lines = editor->Lines();
    for (int i = 0; i < lines.GetCount(); ++i)
        text += lines.Get(i) + "|";
    return text;
}
