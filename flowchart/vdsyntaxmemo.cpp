#include "flowchart/vdsyntaxmemo.h"

#include "editor/engine/commandaction.h"
#include "platform/win/messages.h"
#include "platform/wintable/windowtable.h"

VDSyntaxMemo::VDSyntaxMemo(QWidget* owner) : TSyntaxMemo(owner)
{
    OnChange = [this](TObject*) { CaretReport(); };
}

void VDSyntaxMemo::CaretReport()
{
    const TPoint caret = GetCPos();
    if (caret.X == LastCaretColumn && caret.Y == LastCaretLine)
        return;
    LastCaretColumn = caret.X;
    LastCaretLine = caret.Y;
    // Posted: the main window must not run inside the editor's change handler.
    if (HWND main = FindWindow("TfrmMain", nullptr))
        PostMessage(main, MsgEditorStateChanged, reinterpret_cast<WPARAM>(this), 0);
}

void DeleteInCodeEditor(VDSyntaxMemo* editor)
{
    char probe[4] = {};
    if (editor->GetSelTextBuf(probe, 1) == 0) {
        editor->ExecuteCommand(caDELETE, 0, false);
        return;
    }
    editor->ClearSelection();
}

bool FindInCodeEditor(VDSyntaxMemo* editor, const std::string& text, LRESULT& result, WPARAM wParam)
{
    editor->SetLastFind(text);
    result = editor->Perform(SMM_FIND, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    return result != -1;
}
