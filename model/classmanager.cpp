#include "model/classmanager.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/blackboxmanager.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/themeicons.h"
#include "platform/ui/progressbar.h"
#include "platform/ui/treeview.h"

namespace {

TfrmClassManager*& Instance()
{
    static TfrmClassManager* instance = nullptr;
    return instance;
}

constexpr int VisibleTreeRows = 14;

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

// Only a caption is shown beside the picture.
QAction* ToolAction(QToolBar* bar, const char* name, const QString& text, const QString& hint, bool enabled,
                    const char* icon, QStyle::StandardPixmap fallback)
{
    QAction* action = bar->addAction(text.isEmpty() ? hint : text);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setEnabled(enabled);
    SetThemeIcon(*action, icon, fallback);
    if (!text.isEmpty())
        if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return action;
}

} // namespace

TfrmClassManager* frmClassManager()
{
    return Instance();
}

TfrmClassManager::TfrmClassManager(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), MainMenu1(new QMenuBar(this)),
      ToolBar1(new QToolBar(this)), Label1(new QLabel("Class Registry", this)), ClassNameTree(new TTreeView(this)),
      AdView(new QTabWidget(this)), FolderName(new QComboBox), NewFolderName(new QLineEdit), ParentName(new QComboBox),
      AddProgressBar(new TProgressBar(this)), OpenCLSFile(std::make_unique<TOpenDialog>()),
      OpenPkgFile(std::make_unique<TOpenDialog>()), FRegistry(GetClassRegistry())
{
    SetFormBorder(*this, TFormBorder::ToolWindow, false);
    setObjectName("frmClassManager");
    setWindowTitle("Blackbox Manager");
    BuildMenu();
    BuildToolBar();
    ClassNameTree->setObjectName("ClassNameTree");
    ClassNameTree->setIndentation(19);
    AdView->setObjectName("AdView");
    AdView->addTab(BuildFolderPages(), "Add To &Existing Folder");
    AdView->setEnabled(false);
    AddProgressBar->setObjectName("AddProgressBar");
    AddProgressBar->SetMin(0);
    AddProgressBar->SetMax(100);
    AddProgressBar->SetPosition(0);

    OpenCLSFile->SetTitle("Select a class file to register");
    OpenCLSFile->SetFilter("Class Files|*.cls|Java Header Files|*.jmh|All Files|*.*");
    OpenCLSFile->SetDefaultExt("cls");
    OpenCLSFile->SetOptions(OpenOption(ofHideReadOnly) | OpenOption(ofAllowMultiSelect) |
                            OpenOption(ofPathMustExist) | OpenOption(ofFileMustExist));
    OpenPkgFile->SetFilter("Mosker Package Files|*.pkg");
    OpenPkgFile->SetDefaultExt("pkg");

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(ToolBar1);
    layout->addWidget(Label1);
    layout->addWidget(ClassNameTree, 1);
    layout->addWidget(AdView);
    layout->addWidget(AddProgressBar);
    // Rows of the registry's tree to see at once.
    ClassNameTree->setMinimumHeight(ClassNameTree->fontMetrics().height() * VisibleTreeRows);
    AdView->tabBar()->setUsesScrollButtons(false);
    resize(311, 295 + MainMenu1->sizeHint().height());
    FitToContent(*this);
    MoveToScreenCenter(*this);
    Instance() = this;
}

TfrmClassManager::~TfrmClassManager()
{
    if (Instance() == this)
        Instance() = nullptr;
}

void TfrmClassManager::BuildMenu()
{
    QMenu* file = MainMenu1->addMenu("&File");
    Exit1 = file->addAction("E&xit");
    Exit1->setObjectName("EXit1");
    QMenu* classes = MainMenu1->addMenu("&Classes");
    Add1 = classes->addAction("&Add");
    Add1->setObjectName("Add1");
    Remove1 = classes->addAction("&Remove");
    Remove1->setObjectName("Remove1");
    Remove1->setShortcut(QKeySequence(Qt::Key_Delete));
    Remove1->setEnabled(false);
    classes->addSeparator();
    ImportPackage1 = classes->addAction("&Import Package");
    ImportPackage1->setObjectName("ImportPackage1");
    QObject::connect(Exit1, &QAction::triggered, this, [this] { EXit1Click(); });
    QObject::connect(Add1, &QAction::triggered, this, [this] { Add1Click(); });
    QObject::connect(ImportPackage1, &QAction::triggered, this, [this] { ImportPackage1Click(); });
}

void TfrmClassManager::BuildToolBar()
{
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->addSeparator();
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolButton1 =
        ToolAction(ToolBar1, "ToolButton1", "+", "Add Class To Registry", true, "list-add", QStyle::SP_FileIcon);
    DeleteBtn = ToolAction(ToolBar1, "DeleteBtn", "", "Delete", false, "edit-delete", QStyle::SP_TrashIcon);
    ImportBtn = ToolAction(ToolBar1, "ImportBtn", "", "Import Package", true, "document-open",
                           QStyle::SP_DialogOpenButton);
    ToolBar1->addSeparator();
    CutBtn = ToolAction(ToolBar1, "CutBtn", "", "Cut", false, "edit-cut", QStyle::SP_DialogResetButton);
    ToolButton6 = ToolAction(ToolBar1, "ToolButton6", "", "", false, "edit-paste", QStyle::SP_DialogApplyButton);
    ToolBar1->addSeparator();
    RenameBtn =
        ToolAction(ToolBar1, "RenameBtn", "", "Rename", false, "accessories-text-editor", QStyle::SP_FileLinkIcon);
    QObject::connect(ToolButton1, &QAction::triggered, this, [this] { Add1Click(); });
}

QWidget* TfrmClassManager::BuildFolderPages()
{
    auto* addPage = new QWidget;
    addPage->setObjectName("AddPage");
    auto* group = new QGroupBox("Select folder to add to", addPage);
    FolderName->setObjectName("FolderName");
    (new QVBoxLayout(group))->addWidget(FolderName);
    (new QVBoxLayout(addPage))->addWidget(group);

    auto* newPage = new QWidget;
    newPage->setObjectName("NewPage");
    NewFolderName->setObjectName("NewFolderName");
    ParentName->setObjectName("ParentName");
    auto* layout = new QVBoxLayout(newPage);
    layout->addWidget(new QLabel("New Folder Name"));
    layout->addWidget(NewFolderName);
    layout->addWidget(new QLabel("Subfolder Of"));
    layout->addWidget(ParentName);
    AdView->addTab(newPage, "Create &New Folder");
    return addPage;
}

void TfrmClassManager::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmClassManager::FormShow()
{
    FillTree();
}

void TfrmClassManager::FillTree()
{
    if (FRegistry)
        FRegistry->FillTreeView(&ClassNameTree->Items(), fmRegistry, false);
}

void TfrmClassManager::Add1Click()
{
    if (!OpenCLSFile->Execute(this))
        return;
    std::vector<std::string> files = OpenCLSFile->Files();
    if (files.empty())
        files.push_back(OpenCLSFile->GetFileName());
    ClassNameTree->setUpdatesEnabled(false);
    ProcessMessages();
    AddProgressBar->SetMax(2 * static_cast<int>(files.size()));
    AddProgressBar->SetPosition(0);
    if (FRegistry) {
        AddClassFiles(FRegistry, files, [this](int done) {
            ProcessMessages();
            AddProgressBar->SetPosition(done);
        });
    }
    ProcessMessages();
    FillTree();
    AddProgressBar->SetPosition(AddProgressBar->GetMax());
    ProcessMessages();
    ClassNameTree->setUpdatesEnabled(true);
}

void TfrmClassManager::ImportPackage1Click()
{
    if (!OpenPkgFile->Execute(this))
        return;
    if (FRegistry)
        FRegistry->ImportPackage(OpenPkgFile->GetFileName());
    FillTree();
}

void TfrmClassManager::EXit1Click()
{
    reject();
}
