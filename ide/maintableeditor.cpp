// The main window's Database Designer command.
#include "ide/mainform.h"

#include <exception>

#include "javatools/tableeditor.h"

// Tools > Database Designer: one table editor at a time, made on first use
// and owned by the main window; 7024 forgets it when it closes.
void TfrmMain::DatabaseDesigner1Click()
{
    try {
        if (!FTableEditor)
            FTableEditor = new TfrmTableEditorMain(this);
        FTableEditor->show();
        FTableEditor->raise();
        FTableEditor->activateWindow();
    } catch (const std::exception& e) {
        AddMessage(std::string("Database Designer creation error: ") + e.what());
    }
}
