#pragma once
// The code editor of inline-code pages and of generated Java text: a syntax
// editor that tells the main window when its caret moves, plus the main
// window's Delete and Find on a code page.
#include <cstdint>
#include <string>

#include "editor/control/syntaxmemo.h"

// Posted to "TfrmMain" with the editor as wParam when its caret moves.
inline constexpr UINT MsgEditorStateChanged = 10024;

class VDSyntaxMemo : public TSyntaxMemo {
public:
    explicit VDSyntaxMemo(QWidget* owner);

    std::int32_t LastCaretColumn = 0;
    std::int32_t LastCaretLine = 0;

private:
    void CaretReport();
};

// Deletes the selection, or the character at the caret when nothing is
// selected.
void DeleteInCodeEditor(VDSyntaxMemo* editor);
// Stores the text as the editor's search text and lets the editor find it;
// false when it was not found.
bool FindInCodeEditor(VDSyntaxMemo* editor, const std::string& text, LRESULT& result, WPARAM wParam);
