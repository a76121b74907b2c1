#pragma once
// The Blackbox Manager: adds class files and component packages to the
// class registry. Run modally by its command and freed after it.
#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QTabWidget;
class QToolBar;
class TClassRegistry;
class TOpenDialog;
class TProgressBar;
class TTreeView;

class TfrmClassManager : public QDialog {
public:
    explicit TfrmClassManager(QWidget* owner);
    ~TfrmClassManager() override;

    QMenuBar* MainMenu1;
    QAction* Exit1;
    QAction* Add1;
    QAction* Remove1; // no removal exists for registered classes: stays off
    QAction* ImportPackage1;
    QToolBar* ToolBar1;
    QAction* ToolButton1; // "+": Add
    QAction* DeleteBtn;
    QAction* ImportBtn;
    QAction* CutBtn;
    QAction* ToolButton6;
    QAction* RenameBtn;
    QLabel* Label1;
    TTreeView* ClassNameTree;
    QTabWidget* AdView;
    QComboBox* FolderName;
    QLineEdit* NewFolderName;
    QComboBox* ParentName;
    TProgressBar* AddProgressBar;
    std::unique_ptr<TOpenDialog> OpenCLSFile;
    std::unique_ptr<TOpenDialog> OpenPkgFile;

    void FormShow();
    void Add1Click();
    void ImportPackage1Click();
    void EXit1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    QWidget* BuildFolderPages();
    void FillTree();

    TClassRegistry* FRegistry;
};

// The dialog while it exists, else null.
TfrmClassManager* frmClassManager();
