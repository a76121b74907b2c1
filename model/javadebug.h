#pragma once
// The Java compiler's messages beside the generated source, shown modally by
// the constructor; the memo can be saved to a file.
#include <QDialog>
#include <string>
#include <vector>

#include "model/filedialogsettings.h"

class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QToolButton;

class TfrmJavaDebug : public QDialog {
public:
    // Fills the form and shows it modally. A source file that cannot be read
    // raises its file error before anything shows.
    TfrmJavaDebug(QWidget* owner, const std::string& sourceFile, const std::vector<std::string>& messages);

    QTabWidget* PageControl1;
    QPlainTextEdit* memoOutput; // "<---- Javac ---->", then the messages
    QListWidget* Source;        // the source file's lines
    QToolBar* ToolBar1;
    QToolButton* SaveBtn;
    QToolButton* MailBtn;
    QToolButton* CloseBtn;
    TFileDialogSettings SaveDialog1;

    void SaveBtnClick();
    void MailBtnClick();
    void CloseBtnClick();
};
