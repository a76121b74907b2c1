#include "ide/classwizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <filesystem>

#include "flowchart/flowchartmodel.h"
#include "ide/messages/korvexmessages.h"
#include "ide/parametergrid.h"
#include "ide/tdescription.h"
#include "ide/wizardtypes.h"
#include "platform/win/javawindows/javawindows.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/iconlist.h"
#include "model/identifiers.h"
#include "model/loading.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/treeutils.h"
#include "model/vdoptions.h"
#include "model/unithandover.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/themeicons.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"
#include "platform/win/fixedpath.h"
#include "platform/wintable/windowtable.h"
#include "resources/projectpictures.h"

namespace {

constexpr const char* ClassFileFilter =
    "Korvex Class Files (*.kxc)|*.kxc|Java Class Files (*.jmh)|*.jmh|All Files (*.*)|*.*";
constexpr int PackageImage = 8;
constexpr int LoadingSteps = 5;

std::unique_ptr<TClassWizard>& TheWizard()
{
    static std::unique_ptr<TClassWizard> wizard;
    return wizard;
}

bool& MadeOnce()
{
    static bool once = false;
    return once;
}

QImage BmpImage(const std::string& bytes)
{
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP");
}

TTreeView* ReadOnlyTree(QWidget* parent, const char* name)
{
    auto* tree = Named(new TTreeView(parent), name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

void PostToMainWindow(UINT message, WPARAM wParam)
{
    PostMessage(FindWindow("TfrmMain", nullptr), message, wParam, 0);
}

} // namespace

// ------------------------------------------------------------ life

TClassWizard::TClassWizard()
    : OpenDialog(std::make_unique<TOpenDialog>()), SaveDialog(std::make_unique<TSaveDialog>()),
      OpenPicture(std::make_unique<TOpenPictureDialog>())
{
    FRegistryListener.Owner = this;
    FRegistryListener.Callback = [this](void*, VDTempClassRegistry*, int event, TTreeNode* node) {
        OnTempRegistryEvent(event, node);
    };
    FUnitListener.UserData = this;
    FUnitListener.Callback = [this](void*, TMosUnit*, int event, TMosProcedure*) { OnUnitEvent(event); };
    FTableListener.UserData = this;
    FTableListener.Callback = [this](void*, TSymbolTable*, int event, TSymbol*) { OnTableEvent(event); };

    BuildWindow();
    TClassRegistry* registry = GetClassRegistry();
    for (TOpenDialog* dialog : {OpenDialog.get(), static_cast<TOpenDialog*>(SaveDialog.get())}) {
        dialog->SetDefaultExt("kxc");
        dialog->SetFilter(ClassFileFilter);
        if (registry)
            dialog->SetInitialDir(registry->GetClassesFolder());
    }
    // The wizard asks itself, once it knows the file is no project's.
    SaveDialog->SetOptions(SaveDialog->GetOptions() & ~OpenOption(ofOverwritePrompt));
    OpenPicture->SetFilter("Icons (*.bmp)|*.bmp");
    OpenPicture->SetDefaultExt("bmp");
    OpenPicture->SetInitialDir(MapFixedLocation("c:\\classwiz\\bbxicons"));

    FillTypeTrees(registry);
    if (VDTempClassRegistry* temp = registry ? registry->GetTempRegistry() : nullptr)
        temp->AddListener(&FRegistryListener);
    FHandOver = std::make_unique<TUnitHandOver>([this](TMosUnit* unit) { return GiveUp(unit); },
                                                [this](const TMosUnit* unit) {
                                                    return unit && unit == FUnit ? FUnitFile : std::string();
                                                });
    ShowUnit(nullptr);
}

TClassWizard::~TClassWizard()
{
    FHandOver.reset();
    ShowUnit(nullptr);
    if (TClassRegistry* registry = GetClassRegistry())
        registry->GetTempRegistry()->RemoveListener(&FRegistryListener);
}

void TClassWizard::FillTypeTrees(TClassRegistry* registry)
{
    TfrmLoading loading(this, LoadingSteps);
    loading.ShowAfter(0);
    TImageList* shared = registry ? registry->GetSmallImages() : nullptr;
    FImages = shared ? std::make_unique<TImageList>(*shared) : std::make_unique<TImageList>(16, 16);

    loading.Advance(1);
    if (registry) {
        TTreeViewUtils packages;
        packages.OnFilter = [](TTreeNode* node) { return node->HasChildren(); };
        packages.CopyTree(registry->GetTree(), &PackageList->Items());
    }
    loading.Advance(1);
    if (registry)
        registry->FillTreeView(&AncestorList->Items(), fmRegistry, true);
    loading.Advance(1);
    if (registry) {
        TTreeViewUtils types;
        types.CopyTree(registry->GetTree(), &TypesList->Items());
        types.MergeTree(registry->GetTempRegistry()->GetTree(), &TypesList->Items());
    }
    loading.Advance(1);
    for (TTreeView* tree : {PackageList, AncestorList, TypesList, PublMembView, PublMethView, PrivMembView, PrivMethView})
        tree->Items().Images = FImages.get();
    TBitmap picture;
    RegisterProjectPictures();
    picture.LoadFromResourceName(HInstance(), DefaultClassPicture);
    FDefaultPicture = picture.Image();
    ClassImage->setPixmap(QPixmap::fromImage(FDefaultPicture));
    loading.Advance(1);
}

// ------------------------------------------------------------ the window

void TClassWizard::BuildWindow()
{
    setObjectName("ClassWizard");
    setWindowTitle("Class Wizard");
    resize(521, 380);
    PageControl = Named(new QTabWidget(this), "PageControl");
    setCentralWidget(PageControl);
    BuildProperties();
    BuildStructure();
    BuildMenus();
    ConnectCommands();
    NameEdit->setFocus();
    setFocusProxy(NameEdit);
    for (QTabWidget* tabs : {PageControl, StructurePage})
        tabs->tabBar()->setUsesScrollButtons(false);
    FitToContent(*this);
}

void TClassWizard::BuildProperties()
{
    CProperties = Named(new QWidget, "CProperties");
    PageControl->addTab(CProperties, "Class Properties");
    auto* layout = new QGridLayout(CProperties);

    auto* nameBox = Named(new QGroupBox("Class Name", CProperties), "NameBox");
    auto* nameLayout = new QHBoxLayout(nameBox);
    NameEdit = Named(new QLineEdit(nameBox), "NameEdit");
    ClassImage = Named(new QLabel(nameBox), "ClassImage");
    ClassImage->setFixedSize(64, 32);
    ClassImage->setScaledContents(true);
    ClassImage->installEventFilter(this);
    nameLayout->addWidget(NameEdit, 1);
    nameLayout->addWidget(ClassImage);

    auto* packageBox = Named(new QGroupBox("Class Package", CProperties), "PackageBox");
    auto* packageLayout = new QVBoxLayout(packageBox);
    PackageList = ReadOnlyTree(packageBox, "PackageList");
    PackageName = Named(new QLineEdit(packageBox), "PackageName");
    packageLayout->addWidget(PackageList, 1);
    packageLayout->addWidget(PackageName);

    auto* ancestorBox = Named(new QGroupBox("Class Ancestor", CProperties), "AncestorBox");
    auto* ancestorLayout = new QVBoxLayout(ancestorBox);
    AncestorName = Named(new QLineEdit(ancestorBox), "AncestorName");
    AncestorName->setReadOnly(true);
    AncestorList = ReadOnlyTree(ancestorBox, "AncestorList");
    ancestorLayout->addWidget(AncestorName);
    ancestorLayout->addWidget(AncestorList, 1);

    layout->addWidget(nameBox, 0, 0, 1, 2);
    layout->addWidget(packageBox, 1, 0);
    layout->addWidget(ancestorBox, 1, 1);
    layout->setRowStretch(1, 1);
    PackageList->viewport()->installEventFilter(this);
    AncestorList->viewport()->installEventFilter(this);
}

QWidget* TClassWizard::BuildStructureTab(TTreeView*& members, TTreeView*& methods, QSplitter*& splitter,
                                         const char* suffix)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    splitter = Named(new QSplitter(Qt::Horizontal, page), (std::string(suffix) + "Splitter").c_str());
    splitter->setChildrenCollapsible(false);
    for (const char* caption : {"Members", "Methods"}) {
        auto* column = new QWidget(splitter);
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->addWidget(new QLabel(caption, column));
        const bool isMembers = std::string(caption) == "Members";
        TTreeView* tree = ReadOnlyTree(column, (std::string(suffix) + (isMembers ? "MembView" : "MethView")).c_str());
        columnLayout->addWidget(tree, 1);
        column->setMinimumWidth(80);
        (isMembers ? members : methods) = tree;
        tree->installEventFilter(this);
        tree->viewport()->installEventFilter(this);
        tree->setContextMenuPolicy(isMembers ? Qt::DefaultContextMenu : Qt::CustomContextMenu);
    }
    layout->addWidget(splitter);
    return page;
}

void TClassWizard::BuildStructure()
{
    CStructure = Named(new QWidget, "CStructure");
    PageControl->addTab(CStructure, "Class Structure");
    auto* layout = new QHBoxLayout(CStructure);
    StructurePage = Named(new QTabWidget(CStructure), "StructurePage");
    StructurePage->setTabPosition(QTabWidget::South);
    StructurePage->addTab(BuildStructureTab(PublMembView, PublMethView, PublSplitter, "Publ"), "Public");
    StructurePage->addTab(BuildStructureTab(PrivMembView, PrivMethView, PrivSplitter, "Priv"), "Private");
    ConstantsList = new TParameterGrid(nullptr);
    ConstantsList->setObjectName("ConstantsList");
    ConstantsList->SetRowCount(1);
    StructurePage->addTab(ConstantsList, "Constants");
    TypesList = ReadOnlyTree(CStructure, "TypesList");
    TypesList->viewport()->installEventFilter(this);
    layout->addWidget(StructurePage, 3);
    layout->addWidget(TypesList, 2);
}

void TClassWizard::BuildMenus()
{
    const auto action = [this](const char* name, const char* text) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(name);
        a->setToolTip(QString::fromLatin1(text));
        return a;
    };
    auto* file = menuBar()->addMenu("File");
    Load1 = file->addAction("Load");
    Load1->setObjectName("Load1");
    Save1 = file->addAction("Save");
    Save1->setObjectName("Save1");
    Close1 = file->addAction("Close");
    Close1->setObjectName("Close1");
    auto* tools = menuBar()->addMenu("Tools");
    UnitDescription1 = tools->addAction("Unit Description");
    UnitDescription1->setObjectName("UnitDescription1");

    auto* bar = Named(addToolBar("ToolBar1"), "ToolBar1");
    bar->setMovable(false);
    NewClassBtn = action("NewClassBtn", "New");
    LoadUnitBtn = action("LoadUnitBtn", "Load");
    SaveUnitBtn = action("SaveUnitBtn", "Save");
    RegisterUnitBtn = action("RegisterUnitBtn", "Register");
    AddPackageBtn = action("AddPackageBtn", "Add Package");
    AddMethodBtn = action("AddMethodBtn", "Add Method");
    RemoveMethodBtn = action("RemoveMethodBtn", "Remove Method");
    AddParameterBtn = action("AddParameterBtn", "Add Parameter");
    RemoveParameterBtn = action("RemoveParameterBtn", "Remove Parameter");
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SetThemeIcon(*NewClassBtn, "document-new", QStyle::SP_FileIcon);
    SetThemeIcon(*LoadUnitBtn, "document-open", QStyle::SP_DialogOpenButton);
    SetThemeIcon(*SaveUnitBtn, "document-save", QStyle::SP_DialogSaveButton);
    SetThemeIcon(*RegisterUnitBtn, "system-software-install", QStyle::SP_DialogApplyButton);
    SetThemeIcon(*AddPackageBtn, "folder-new", QStyle::SP_FileDialogNewFolder);
    SetThemeIcon(*AddMethodBtn, "list-add", QStyle::SP_ArrowRight);
    SetThemeIcon(*RemoveMethodBtn, "list-remove", QStyle::SP_ArrowLeft);
    SetThemeIcon(*AddParameterBtn, "format-indent-more", QStyle::SP_ToolBarHorizontalExtensionButton);
    SetThemeIcon(*RemoveParameterBtn, "format-indent-less", QStyle::SP_ToolBarVerticalExtensionButton);
    bar->addActions({NewClassBtn, LoadUnitBtn, SaveUnitBtn, RegisterUnitBtn});
    bar->addSeparator();
    bar->addAction(AddPackageBtn);
    bar->addSeparator();
    bar->addActions({AddMethodBtn, RemoveMethodBtn});
    bar->addSeparator();
    bar->addActions({AddParameterBtn, RemoveParameterBtn});

    MethodMenu = Named(new QMenu(this), "MethodMenu");
    AddMethod1 = MethodMenu->addAction("&Add Method");
    RemoveMethod1 = MethodMenu->addAction("&Remove Method");
    RenameMethod1 = MethodMenu->addAction("Re&name Method");
    AddParameter1 = MethodMenu->addAction("&Add Parameter");
    RemoveParameter1 = MethodMenu->addAction("&RemoveParameter");
    EnterDescription1 = MethodMenu->addAction("Enter Description");
    ChangeIcon1 = MethodMenu->addAction("Change Icon");
}

void TClassWizard::ConnectCommands()
{
    const auto on = [this](QAction* action, void (TClassWizard::*command)()) {
        QObject::connect(action, &QAction::triggered, this, [this, command] { Guarded([&] { (this->*command)(); }); });
    };
    on(NewClassBtn, &TClassWizard::NewClassClick);
    on(LoadUnitBtn, &TClassWizard::LoadUnit);
    on(Load1, &TClassWizard::LoadUnit);
    on(RegisterUnitBtn, &TClassWizard::RegisterClick);
    on(AddPackageBtn, &TClassWizard::AddPackageClick);
    on(Close1, &TClassWizard::NewClassClick);
    on(UnitDescription1, &TClassWizard::UnitDescriptionClick);
    for (QAction* a : {AddMethodBtn, AddMethod1})
        on(a, &TClassWizard::AddMethodClick);
    for (QAction* a : {RemoveMethodBtn, RemoveMethod1})
        on(a, &TClassWizard::RemoveMethodClick);
    on(RenameMethod1, &TClassWizard::RenameMethodClick);
    for (QAction* a : {AddParameterBtn, AddParameter1})
        on(a, &TClassWizard::AddParameterClick);
    for (QAction* a : {RemoveParameterBtn, RemoveParameter1})
        on(a, &TClassWizard::RemoveParameterClick);
    on(ChangeIcon1, &TClassWizard::ChangeIconClick);
    QObject::connect(SaveUnitBtn, &QAction::triggered, this, [this] { Guarded([this] { SaveUnit(); }); });
    QObject::connect(Save1, &QAction::triggered, this, [this] { Guarded([this] { SaveUnit(); }); });

    QObject::connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PageChanging(index); });
    QObject::connect(StructurePage, &QTabWidget::currentChanged, this, [this] { RefreshButtons(); });
    QObject::connect(TypesList, &QTreeView::doubleClicked, this, [this] { Guarded([this] { AddMember(); }); });
    for (TTreeView* tree : {PublMethView, PrivMethView}) {
        QObject::connect(tree, &QTreeView::doubleClicked, this, [this, tree] { Guarded([&] { MethodDblClick(tree); }); });
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         [this] { RefreshButtons(); });
        QObject::connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
            MethodMenuPopup();
            MethodMenu->popup(tree->viewport()->mapToGlobal(at));
        });
    }
}

void TClassWizard::PageChanging(int index)
{
    if (FChangingPage)
        return;
    if (FLastPage == PageControl->indexOf(CProperties) && index != FLastPage) {
        FChangingPage = true;
        PageControl->setCurrentIndex(FLastPage);
        const bool applied = ApplyClassProperties();
        if (applied)
            PageControl->setCurrentIndex(index);
        FChangingPage = false;
        if (!applied)
            return;
    }
    FLastPage = index;
    RefreshButtons();
}

void TClassWizard::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    Guarded([&] { mayClose = CloseUnit(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

bool TClassWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == ClassImage && mouse->button() == Qt::LeftButton) {
            Guarded([this] { ClassImageClick(); });
            return true;
        }
        for (TTreeView* tree : {PackageList, AncestorList, PublMembView, PublMethView, PrivMembView, PrivMethView}) {
            if (watched != tree->viewport() || mouse->button() != Qt::RightButton)
                continue;
            // A right click selects what it is on.
            const QModelIndex at = tree->indexAt(mouse->position().toPoint());
            if (at.isValid())
                tree->setCurrentIndex(at);
            if (tree == AncestorList)
                AncestorListRightClick();
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == PackageList->viewport())
            PackageListClick();
        else if (watched == AncestorList->viewport())
            AncestorListClick();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plainDelete = key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier;
        const bool rename = key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier;
        for (TTreeView* tree : {PublMembView, PrivMembView, PublMethView, PrivMethView}) {
            if (watched == tree && plainDelete) {
                Guarded([&] { MemberDelete(tree); });
                return true;
            }
            if (watched == tree && rename) {
                const bool methods = tree == PublMethView || tree == PrivMethView;
                Guarded([&] { methods ? RenameMethodClick() : RenameMemberClick(tree); });
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ the class

void TClassWizard::Detach()
{
    if (!FUnit)
        return;
    for (TTreeView* tree : {PublMembView, PublMethView, PrivMembView, PrivMethView})
        tree->Items().Clear();
    FMethodObjects.clear();
    ConstantsList->SetRowCount(1);
    FUnit->RemoveListener(&FUnitListener);
    FUnit->GetSymbols()->RemoveListener(&FTableListener);
    if (FOwnsUnit) {
        if (TClassRegistry* registry = GetClassRegistry())
            registry->UnregisterTemporary(FUnit->GetClassName());
    }
}

bool TClassWizard::SetUnit(std::unique_ptr<TMosUnit> unit)
{
    Detach();
    FUnit = nullptr;
    FUnitFile.clear();
    FOwnsUnit = true;
    const std::unique_ptr<TMosUnit> detached = std::move(FOwned); // freed once nothing shows it
    if (!unit)
        return true;
    TClassRegistry* registry = GetClassRegistry();
    TClassInfo* found = registry ? registry->FindClass(unit->GetClassName()) : nullptr;
    if (found) {
        TMosUnit* held = found->GetUnit();
        TMosApplication* project = GetCurrentApp();
        if (!held || !project || !project->ContainsUnit(held))
            return false;
        FUnit = held;
        FOwnsUnit = false;
    } else {
        FOwned = std::move(unit);
        FUnit = FOwned.get();
        if (registry)
            registry->RegisterUnit(FUnit, true);
    }
    FillMembers();
    FillMethods();
    FillConstants();
    FUnit->AddListener(&FUnitListener);
    FUnit->GetSymbols()->AddListener(&FTableListener);
    ShowClassPicture();
    return true;
}

void TClassWizard::ShowClassPicture()
{
    QImage picture = FDefaultPicture;
    const auto first = FUnit->GetPictures().find(1);
    if (first != FUnit->GetPictures().end()) {
        const QImage own = BmpImage(first->second);
        if (!own.isNull())
            picture = own;
    }
    ClassImage->setPixmap(QPixmap::fromImage(picture));
    FClassImageIndex = FImages->Add(picture); // stretched to the list's size
}

void TClassWizard::ShowUnit(std::unique_ptr<TMosUnit> unit)
{
    const std::string className = unit ? unit->GetClassName() : "";
    const bool shown = SetUnit(std::move(unit));
    EnableNames();
    NameEdit->setText(FUnit ? ToQString(FUnit->GetName()) : QString());
    std::string package;
    if (FUnit) {
        const std::string& qualified = FUnit->GetClassName();
        const size_t dot = qualified.rfind('.');
        package = dot == std::string::npos ? "" : qualified.substr(0, dot);
    }
    PackageName->setText(ToQString(package));
    AncestorName->setText(FUnit ? ToQString(FUnit->GetParentClassName()) : QString());
    RefreshButtons();
    if (!shown)
        ShowInformation("Class " + className + " is already registered.");
}

void TClassWizard::EnableNames()
{
    NameEdit->setEnabled(FOwnsUnit);
    PackageName->setEnabled(FOwnsUnit);
}

std::unique_ptr<TMosUnit> TClassWizard::GiveUp(TMosUnit* unit)
{
    if (!unit || unit != FUnit || !FOwned)
        return nullptr;
    FOwnsUnit = false;
    EnableNames();
    return std::move(FOwned);
}

bool TClassWizard::MayDropUnit(bool* saved)
{
    if (!FUnit || !FOwnsUnit || !FUnit->IsModified())
        return true;
    const int answer = ConfirmDialog("Class " + FUnit->GetName() + " has changed. Do you want to save it?");
    if (answer == mrCancel)
        return false;
    if (answer != mrYes)
        return true;
    if (saved)
        *saved = true;
    return SaveUnit();
}

bool TClassWizard::CloseUnit()
{
    bool saved = false;
    if (!MayDropUnit(&saved))
        return false;
    // A class just saved stays shown, as it is on disk now.
    if (!saved)
        ShowUnit(nullptr); // an owned class is detached before it is freed
    return true;
}

void TClassWizard::NewClassClick() { CloseUnit(); }

void TClassWizard::LoadUnit()
{
    if (!CloseUnit() || !OpenDialog->Execute(this))
        return;
    LoadUnitFile(OpenDialog->GetFileName());
}

void TClassWizard::LoadUnitFile(const std::string& path)
{
    auto unit = std::make_unique<TMosUnit>("", nullptr, 0.0f);
    int result = ulRead;
    try {
        result = unit->LoadFromFile(path, nullptr, 0.0f);
    } catch (const std::exception& e) {
        ShowException(e); // the reader's or the stream's error; the empty unit goes
        return;
    }
    if (result == ulNotUnitFile) {
        ShowError("File is Corrupted.");
        return;
    }
    if (result != ulRead && result != ulReadWithCalls) {
        ShowError("Wrong Version Unit File.");
        return;
    }
    unit->SetNotify(true);
    unit->GetSymbols()->SetNotify(true);
    unit->SetModified(false); // it is what the file holds
    const TMosUnit* loaded = unit.get();
    ShowUnit(std::move(unit));
    if (FUnit == loaded)
        FUnitFile = path;
}

void TClassWizard::RestoreKeptClass(const std::string& copy, const std::string& ownFile)
{
    if (!CloseUnit())
        return;
    LoadUnitFile(copy);
    if (!FUnit || FUnitFile != copy)
        return;
    FUnitFile = ownFile;
    FUnit->SetModified(true);
}

bool TClassWizard::SaveUnit()
{
    if (!ApplyClassProperties() || !FUnit)
        return false;
    SaveDialog->SetInitialDir(ClassSaveFolder());
    SaveDialog->SetFileName(FUnit->GetName());
    if (!SaveDialog->Execute(this))
        return false;
    const std::string path = SaveDialog->GetFileName();
    if (!MayWriteClassFile(path))
        return false;
    FUnit->SaveToFile(path);
    FUnitFile = path;
    return true;
}

std::string TClassWizard::ClassSaveFolder()
{
    const TMosApplication* project = GetCurrentApp();
    if (project && !project->GetProjectPath().empty())
        return project->GetProjectFolder();
    const VDOptions* options = GetOptions();
    const std::string folder = options && !options->DefaultProjectPath.empty() ? options->DefaultProjectPath
                                                                               : UserProjectsFolder();
    // Made when first proposed, as the project dialogs make it.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

bool TClassWizard::MayWriteClassFile(const std::string& path) const
{
    const TMosApplication* project = GetCurrentApp();
    const std::string owner = project ? project->SavedFileOwner(path) : std::string();
    if (!owner.empty()) {
        ShowError(path + " is " + owner + ": the class wizard does not write over it. Save the class under "
                  "another name or in another folder.");
        return false;
    }
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return true;
    return AskYesNo(path + " already exists.\nDo you want to replace it?") == mrYes;
}

namespace {

// A Java constructor carries its class's name: the class's constructors,
// and the Start and End of their charts, follow a rename.
void RenameConstructors(TMosUnit* unit, const std::string& name)
{
    for (TMosProcedure* procedure : unit->GetProcedures()) {
        if (!procedure->IsConstructor())
            continue;
        procedure->SetName(name);
        VDProcFlowChartModel* chart = procedure->GetPeer() ? procedure->GetPeer()->GetChartModel() : nullptr;
        if (chart)
            chart->UpdateProcedureName();
    }
}

} // namespace

bool TClassWizard::ApplyClassProperties()
{
    if (PageControl->currentWidget() != CProperties || !FOwnsUnit)
        return true;
    const std::string name = FromQString(NameEdit->text());
    const auto refuse = [this](const std::string& text) {
        ShowError(text);
        NameEdit->setFocus();
        return false;
    };
    if (!TypedTextsFit({NameEdit, AncestorName, PackageName}, "name"))
        return false;
    if (name.empty())
        return refuse("Invalid Unit Name!");
    // The class may join the project, whose files are named after its units.
    if (const std::string refusal = UnitNameRefusal("class", name); !refusal.empty())
        return refuse(refusal);
    if (const std::string problem = JavaClassNameProblem(name); !problem.empty())
        return refuse("The class name \"" + name + "\" cannot be used: " + problem + ".");
    std::string ancestor = FromQString(AncestorName->text());
    if (ancestor.empty())
        ancestor = "java.lang.Object";
    const std::string package = FromQString(PackageName->text());
    const std::string qualified = package.empty() ? name : package + "." + name;
    TClassRegistry* registry = GetClassRegistry();
    const bool renamed = !FUnit || qualified != FUnit->GetClassName();
    if (renamed && registry && registry->FindClass(qualified))
        return refuse("Unit already exists!");
    if (FUnit) {
        if (registry)
            registry->UnregisterTemporary(FUnit->GetClassName());
        RenameConstructors(FUnit, name);
        FUnit->SetName(name);
        FUnit->SetClassName(qualified);
        FUnit->SetParentClassName(ancestor);
        if (registry)
            registry->RegisterUnit(FUnit, true);
        return true;
    }
    auto unit = std::make_unique<TMosUnit>(name, qualified, false, ukFlowchart, ancestor);
    if (registry)
        unit->InheritFromClass(registry->FindClass(ancestor));
    ShowUnit(std::move(unit));
    return true;
}

std::string TClassWizard::NodePath(const TTreeNode* node)
{
    std::string path;
    for (; node; node = node->GetParent())
        path = path.empty() ? node->GetText() : node->GetText() + "." + path;
    return path;
}

// ------------------------------------------------------------ commands of the window

void TClassWizard::RegisterClick()
{
    if (FUnit)
        PostToMainWindow(MsgUnitRegistered, reinterpret_cast<WPARAM>(FUnit));
}

void TClassWizard::UnitDescriptionClick()
{
    if (!FUnit)
        return;
    TTDescription dialog(this);
    dialog.Description->setText(ToQString(FUnit->GetDescription()));
    if (ShowModal(dialog) == mrOk)
        FUnit->SetDescription(FromQString(dialog.Description->text()));
}

void TClassWizard::ClassImageClick()
{
    if (!FUnit || !OpenPicture->Execute(this))
        return;
    QImage picture;
    if (!picture.load(QString::fromLocal8Bit(OpenPicture->GetFileName().c_str()), "BMP")) {
        ShowError("Bitmap image is not valid");
        return;
    }
    ClassImage->setPixmap(QPixmap::fromImage(picture));
    FUnit->SetBitmap(1, BitmapFileImage(picture));
    FUnit->SetModified(true);
}

void TClassWizard::AddPackageClick()
{
    std::string name;
    if (!InputQuery("New Package", "Enter name for the new package.", name) || name.empty())
        return;
    TTreeNode* node = PackageList->Items().AddChild(PackageList->GetSelected(), name);
    node->SetImageIndex(PackageImage);
    node->SetSelectedIndex(PackageImage);
    PackageName->setText(ToQString(NodePath(node)));
}

void TClassWizard::PackageListClick()
{
    if (FOwnsUnit && PackageList->GetSelected())
        PackageName->setText(ToQString(NodePath(PackageList->GetSelected())));
}

void TClassWizard::AncestorListClick()
{
    TTreeNode* node = AncestorList->GetSelected();
    if (FOwnsUnit && node && !node->HasChildren())
        AncestorName->setText(ToQString(NodePath(node)));
}

void TClassWizard::AncestorListRightClick()
{
    if (FOwnsUnit)
        AncestorName->clear();
}

// ------------------------------------------------------------ listeners

void TClassWizard::OnUnitEvent(int event)
{
    switch (event) {
    case ueNotifyOn:
    case ueProcedureAdded:
    case ueProcedureRemoved:
    case ueCaptionChanged:
    case ueParametersChanged: FillMethods(); return;
    case ueProcedureUseChanged:
    case ueParameterUseChanged: RefreshButtons(); return;
    case ueDestroyed: ShowUnit(nullptr); return;
    default: return;
    }
}

void TClassWizard::OnTableEvent(int event)
{
    if (event != teNotifyOn && event != teSymbolAdded && event != teSymbolRemoved)
        return;
    FillMembers();
    FillConstants();
}

void TClassWizard::OnTempRegistryEvent(int event, TTreeNode* node)
{
    if (!node)
        return;
    TTreeViewUtils paths;
    if (event == teClassAdded)
        paths.EnsureNodePath(node, &TypesList->Items());
    else if (event == teClassRemoving)
        paths.DeleteNodePath(node, &TypesList->Items());
}

// ------------------------------------------------------------ the one wizard

TClassWizard* EnsureClassWizard()
{
    if (!TheWizard() && !MadeOnce()) {
        MadeOnce() = true;
        QApplication::processEvents();
        TheWizard() = std::make_unique<TClassWizard>();
    }
    return TheWizard().get();
}

void ShowClassWizard()
{
    if (TClassWizard* wizard = EnsureClassWizard()) {
        QWidget* main = GetMainFormWidget();
        PlaceOverMainWindow(*wizard, main);
        wizard->show();
        // Owned by the main window as a window manager sees it, so that a
        // click on the main window does not bury it (Qt drops a transient
        // parent of a widget that has none); the widget stays ours.
        if (main && QGuiApplication::platformName() == "xcb")
            KeepJavaWindowAbove(static_cast<unsigned long>(wizard->winId()),
                                static_cast<unsigned long>(main->window()->winId()));
        wizard->raise();
        wizard->activateWindow();
    }
}

TClassWizard* ClassWizard() { return TheWizard().get(); }

void FreeClassWizard() { TheWizard().reset(); }
