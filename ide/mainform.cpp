#include "ide/mainform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "editor/javatables/javatables.h"
#include "editor/engine/syntaxmemoparser.h"
#include "flowchart/charthooks.h"
#include "flowchart/displaypages.h"
#include "flowchart/variablesfrm.h"
#include "foundation/fileutil.h"
#include "foundation/inifiles.h"
#include "foundation/mrumanager.h"
#include "foundation/ststrl.h"
#include "ide/classwizard.h"
#include "ide/envopts.h"
#include "ide/pieces.h"
#include "ide/settingswrite.h"
#include "javatools/watchlist.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/javahelp.h"
#include "javatools/panelcraft.h"
#include "platform/ui/radiogroup.h"
#include "model/aboutbox.h"
#include "model/classregistry.h"
#include "model/iconlist.h"
#include "model/mosapplication.h"
#include "model/save/projectlock.h"
#include "model/splash.h"
#include "model/vdoptions.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/elidedlabel.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/menus.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"
#include "platform/win/fixedpath.h"
#include "platform/win/registry.h"

TfrmMain* frmMain = nullptr;

namespace {

constexpr const char* KorvexKey = "Software\\Vardane\\Korvex";
constexpr const char* HistorySection = "HistoryList";

std::function<void(const std::string&)>& StatusHandler()
{
    static std::function<void(const std::string&)> handler = SetSplashStatus;
    return handler;
}

void Status(const std::string& text)
{
    StatusHandler()(text);
}

// The recent-files list lives under the options' key: read only where it
// is, made by the first write. why tells a store that cannot be read.
bool KorvexKeyExists(std::string& why)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(OptionsRootKey(), KorvexKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        why = RegistryFailureText();
        return false;
    }
    RegCloseKey(key);
    return true;
}

QWidget* PageWithLayout(QWidget* child)
{
    auto* page = new QWidget; // owned by the tab it is added to
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    return page;
}

} // namespace

// TMemoLines ----------------------------------------------------------------

int TMemoLines::GetCount() const
{
    const QTextDocument* doc = Memo.document();
    return doc->isEmpty() && !Memo.property("korvexHasLines").toBool() ? 0 : doc->blockCount();
}

std::string TMemoLines::Get(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return EscapedFromQString(Memo.document()->findBlockByNumber(index).text());
}

void TMemoLines::Put(int index, const std::string& s)
{
    if (index < 0 || index >= GetCount())
        return;
    QTextCursor cursor(Memo.document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(EscapedToQString(s));
}

void TMemoLines::Insert(int index, const std::string& s)
{
    const int count = GetCount();
    Memo.setProperty("korvexHasLines", true);
    if (count == 0) {
        Memo.setPlainText(EscapedToQString(s));
        return;
    }
    if (index >= count) {
        QTextCursor cursor(Memo.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(EscapedToQString(s));
        Memo.moveCursor(QTextCursor::End);
        return;
    }
    QTextCursor cursor(Memo.document()->findBlockByNumber(std::max(index, 0)));
    cursor.insertText(EscapedToQString(s) + '\n');
}

void TMemoLines::Delete(int index)
{
    const int count = GetCount();
    if (index < 0 || index >= count)
        return;
    if (count == 1) {
        Clear();
        return;
    }
    const QTextBlock block = Memo.document()->findBlockByNumber(index);
    QTextCursor cursor(block);
    if (index < count - 1) {
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void TMemoLines::Clear()
{
    Memo.clear();
    Memo.setProperty("korvexHasLines", false);
}

// TfrmMain ------------------------------------------------------------------

namespace {

// The windows that provide, oldest first: when the newest goes, the one
// before it answers again, so that its Variable Manager and the other
// windows below the IDE still reach its project.
std::vector<TMainWindowProvider*>& ProvidingWindows()
{
    static std::vector<TMainWindowProvider*> windows;
    return windows;
}

} // namespace

TfrmMain::TProviderSlot::~TProviderSlot() { Release(); }

void TfrmMain::TProviderSlot::Install(TMainWindowProvider* window)
{
    SetMainWindowProvider(window);
    Installed = window;
    ProvidingWindows().push_back(window);
}

void TfrmMain::TProviderSlot::Release()
{
    if (!Installed)
        return;
    std::erase(ProvidingWindows(), Installed);
    if (GetMainWindowProvider() == Installed)
        SetMainWindowProvider(ProvidingWindows().empty() ? nullptr : ProvidingWindows().back());
    Installed = nullptr;
}

TfrmMain::TfrmMain(QWidget* owner) : TForm<QMainWindow>(owner)
{
    setObjectName("frmMain");
    setWindowTitle(NoProjectTitle);
    resize(800, 601);
    MoveToScreenCenter(*this);
    BuildLayout();
    BuildMenus();
    BuildToolBars();
    BuildDocking();
    HistoryList = new TMRUManager(this); // owned as a component
    HistoryList->SetRecentMenu(Menu("RecentFiles1"));
    OpenAppDialog = std::make_unique<TOpenDialog>();
    OpenAppDialog->SetTitle("Open A Korvex Project");
    OpenAppDialog->SetFilter("Korvex Project Files|*.mpj|All Files|*.*");
    JavaParser = new TSyntaxMemoParser(this); // owned as a component
    JavaParser->SetName("JavaParser");
    if (!JavaParser->LoadFromResource(JavaParserResource))
        throw Exception(std::string("Resource ") + JavaParserResource + " not found");
    AttachCommands();
    AttachProjectCommands();
    AttachUnitCommands();
    AttachPageCommands();
    AttachTree();
    AttachDesignerCommands();
    OnCloseQuery = [this](TObject*, bool& canClose) { canClose = FormCloseQuery(); };
    FormCreate();
    // An open that waits for another Korvex's save says so; painted at
    // once, as the wait holds the event loop.
    TProjectLock::SetWaitNotice([this](const std::string& text) {
        ShowStatusLine(text);
        StatusBar1->repaint();
    });
    frmMain = this;
}

TfrmMain::~TfrmMain()
{
    // Closing the window moves the focus while QWidget's destructor runs,
    // after this class is gone: its focus handler must not see that.
    QObject::disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (frmMain == this) {
        frmMain = nullptr;
        TProjectLock::SetWaitNotice({});
    }
    FormDestroy();
}

void TfrmMain::BuildLayout()
{
    AppView = new TTreeView;
    AppView->setObjectName("AppView");
    UnitPopup = new TPopupMenu(AppView);
    UnitPopup->setObjectName("UnitPopup");
    Project = PageWithLayout(AppView);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName("ScrollBox1");
    Parameters = PageWithLayout(ScrollBox1);
    EventView = PageWithLayout(nullptr);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(Project, "Project");
    PageControl1->addTab(Parameters, "Properties");
    PageControl1->addTab(EventView, "Events");
    Properties = new QDockWidget("Application Manager", this);
    Properties->setObjectName("Properties");
    Properties->setWidget(PageControl1);
    addDockWidget(Qt::LeftDockWidgetArea, Properties);

    tabFlowViewer = new QTabWidget;
    tabFlowViewer->setObjectName("tabFlowViewer");
    tabFlowViewer->setTabPosition(QTabWidget::South);
    // A page named after a long method is shortened where its tab is drawn,
    // never widening the window.
    tabFlowViewer->setElideMode(Qt::ElideMiddle);
    tabFlowViewer->setUsesScrollButtons(true);
    Flowchart = PageWithLayout(tabFlowViewer);
    Flowchart->setObjectName("Flowchart");
    setCentralWidget(Flowchart);

    memoInformation = new QPlainTextEdit;
    memoInformation->setObjectName("memoInformation");
    memoInformation->setReadOnly(true);
    memoInformation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMessageLines = std::make_unique<TMemoLines>(*memoInformation);
    PalleteTab = PageWithLayout(nullptr);
    DebugInfo = PageWithLayout(memoInformation);
    StatusTabs = new QTabWidget;
    StatusTabs->setObjectName("StatusTabs");
    StatusTabs->addTab(PalleteTab, "Component Palette");
    StatusTabs->addTab(DebugInfo, "Messages");
    Components = new QDockWidget(this);
    Components->setObjectName("Components");
    Components->setWidget(StatusTabs);
    addDockWidget(Qt::BottomDockWidgetArea, Components);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // Panel 0 takes what the 50 pixels of panel 1 leave; a declaration of
    // any length is shortened where it is drawn.
    StatusPanels[0] = new TElidedLabel;
    StatusPanels[1] = new QLabel;
    for (QLabel* panel : StatusPanels) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(0);
    }
    StatusBar1->addWidget(StatusPanels[0], 1);
    StatusBar1->addWidget(StatusPanels[1]);
    StatusPanels[1]->setFixedWidth(50);
    setStatusBar(StatusBar1);
    BuildDesignerGrids();
}

void TfrmMain::AttachCommand(const std::string& name, std::function<void()> handler)
{
    QAction* item = Item(name);
    const QVariant startsEnabled = item->property("StartsEnabled");
    item->setEnabled(!startsEnabled.isValid() || startsEnabled.toBool());
    item->setProperty("Attached", true);
    QObject::connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

void TfrmMain::ShowPanelTab(QDockWidget* panel, QTabWidget* tabs, int index)
{
    tabs->setCurrentIndex(index);
    panel->show();
}

void TfrmMain::AttachCommands()
{
    AttachCommand("Exit1", [this] { close(); });
    AttachCommand("AdvancedProperties1", [this] { AdvancedProperties1Click(); });
    AttachCommand("ProjectView1", [this] { ShowPanelTab(Properties, PageControl1, 0); });
    AttachCommand("Properties1", [this] { ShowPanelTab(Properties, PageControl1, 1); });
    AttachCommand("Events1", [this] { ShowPanelTab(Properties, PageControl1, 2); });
    AttachCommand("StandardToolbar1", [this] { ShowToolBar(StandardTB); });
    AttachCommand("FlowchartElementsToolbar1", [this] { ShowToolBar(ToolsTB); });
    AttachCommand("Messages1", [this] { ShowPanelTab(Components, StatusTabs, 1); });
    AttachCommand("ComponentPallete2", [this] { ShowPanelTab(Components, StatusTabs, 0); });
    AttachCommand("About1", [this] { About1Click(); });
    AttachHelpCommands();
    AttachCommand("VariableManager1", [] { ShowVariablesWindow(); });
    AttachCommand("tbVariables", [] { ShowVariablesWindow(); });
    AttachCommand("MakeaNewVariable1", [this] { Item("VariableManager1")->trigger(); });
    AttachCommand("ClassWizard1", [] { ShowClassWizard(); });
    AttachCommand("Create1", [] { ShowClassWizard(); });
    AttachCommand("ToolButton5", [] { ShowClassWizard(); });
    AttachCommand("BlackboxWizard1", [this] { BlackboxWizard1Click(); });
    AttachCommand("DatabaseDesigner1", [this] { DatabaseDesigner1Click(); });
}

void TfrmMain::AdvancedProperties1Click()
{
    TEnvOpts form(this);
    ShowModal(form);
    SyncDesignerForm();
    if (FDesigner)
        FDesigner->SetLookAndFeel(form.LookAndFeel->GetItemIndex());
}

void TfrmMain::About1Click()
{
    TAboutBox box(this);
    ShowModal(box);
}

void TfrmMain::SetStatusHandler(std::function<void(const std::string&)> handler)
{
    StatusHandler() = handler ? std::move(handler) : SetSplashStatus;
}

void TfrmMain::AddMessage(const std::string& text)
{
    FMessageLines->Add(text);
}

void TfrmMain::ShowStatusLine(const std::string& text)
{
    StatusBar1->showMessage(ToQString(text), 20000);
}

TClassLookup* TfrmMain::GetClassLookup()
{
    return FClassRegistry.get();
}

bool TfrmMain::FormCloseQuery()
{
    // The wizard's class is work of its own: Cancel there keeps everything.
    // It stays shown until the window closes, so that Cancel on the
    // project's question keeps it too.
    if (TClassWizard* wizard = ClassWizard(); wizard && !FSkipSaveQuestion && !wizard->MayDropUnit())
        return false;
    return CloseProject(true);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    TForm<QMainWindow>::closeEvent(event);
    if (!event->isAccepted())
        return;
    // A tool window left shown (the class wizard, a variables window) would
    // keep the loop running with no main window to end it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && !window->parentWidget() && window->isVisible())
            window->hide();
    QCoreApplication::exit(0);
}

// Start-up ------------------------------------------------------------------

void TfrmMain::FormCreate()
{
    FRegistration = TWindowRegistration(
        "TfrmMain", NoProjectTitle,
        [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            try {
                return Perform(msg, wParam, lParam);
            } catch (...) {
                HandleException();
                return 0;
            }
        },
        this);
    FProvider.Install(this);

    if (QAction* servlet = Item("NewJavaServlet1")) {
        Menu("New1")->removeAction(servlet);
        FItems.erase("NewJavaServlet1");
        delete servlet;
    }
    Status("Initialising debugger engine...");
    FDebugMenu = std::make_unique<VDCodeDebugMenu>(Item("Run3"), Item("StepOver1"), Item("TraceInto1"),
                                                   Item("ProgramReset1"));
    AttachDebugCommands();
    Status("Loading platform options...");
    LoadPlatformOptions();
    Status("Building history menu...");
    LoadHistory();
    Status("Loading Java class info...");
    FClassRegistry = std::make_unique<TClassRegistry>(this);
    FIconList = std::make_unique<TIconList>();
    DrawInsertButtonPictures();
    Status("Intiailising flowchart engine...");
    FPageStack = std::make_unique<VDDisplayPageStack>();
    UpdateForActivePage();
    Status("Building component pallete...");
    BuildComponentPalette();
    FSelectedUnit = nullptr;
    FSelectedProcedure = nullptr;
    FTableEditor = nullptr;
    PostMessage(Handle(), MsgStartup, 0, 0);
    Status("Loading help system...");
    try {
        InitHelp();
        InstallHelpHooks(true);
        CheckHelpItems(true);
    } catch (const std::exception& e) {
        AddMessage(std::string("Help system creation error: ") + e.what());
        InstallHelpHooks(false);
        CheckHelpItems(false);
    }
    FTreeUpdating = false;
    // Every command is attached by now: without a project they are off.
    EnableProjectCommands(false);
}

void TfrmMain::LoadPlatformOptions()
{
    VDOptions* options = GetOptions();
    if (!options)
        throw Exception("The options are not available.");
    FGridUpdating = false;
    FShowStartup = options->ShowStartupScreen;
    FProjectsFolder = options->DefaultProjectPath;
    if (FProjectsFolder.empty()) {
        FProjectsFolder = AddBackSlashL(UserProjectsFolder());
        options->DefaultProjectPath = FProjectsFolder;
    }
    OpenAppDialog->SetInitialDir(FProjectsFolder);
}

// A store that cannot be read leaves the list unknown, not empty: what
// the window shows is only what it added itself, and the user is told.
void TfrmMain::LoadHistory()
{
    std::string unreadable;
    try {
        if (KorvexKeyExists(unreadable)) {
            TRegIniFile ini(KorvexKey, OptionsRootKey());
            HistoryList->LoadFromRegistry(ini, HistorySection);
        }
    } catch (const std::exception& e) {
        unreadable = e.what();
    }
    if (!unreadable.empty()) {
        TheDebugLog().Log("Recent files not read: " + unreadable);
        ReportSettingsReadFailure(unreadable);
    }
    // What this window could not write yet is newer than the stored list.
    for (const std::string& path : FHistoryUnwritten) {
        HistoryList->Remove(path);
        HistoryList->Add(path, 0);
    }
    HistoryList->UpdateRecentMenu();
    Item("RecentFiles1")->setEnabled(HistoryList->GetStrings().GetCount() > 0);
}

// Only this window's own additions go into the stored list, as it is under
// the store's lock: what other windows listed meanwhile stays.
void TfrmMain::SaveHistory()
{
    if (FHistoryUnwritten.empty())
        return;
    try {
        TRegIniFile ini(KorvexKey, OptionsRootKey());
        HistoryList->UpdateRegistry(ini, HistorySection, [this](TRecentStrings& list) {
            for (const std::string& path : FHistoryUnwritten) {
                list.Remove(path);
                list.Add(path);
            }
        });
        FHistoryUnwritten.clear();
        SettingsWritten();
    } catch (const std::exception& e) {
        TheDebugLog().Log(std::string("Recent files not saved: ") + e.what());
        ReportSettingsWriteFailure(e.what());
    }
}

// Shut-down -----------------------------------------------------------------

void TfrmMain::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    FRegistration.Reset();
    FProvider.Release();
    RemoveHelpHooks();
    SaveHistory();
    FreeClassWizard();
    FreePages();
    FreeVariablesWindows();
    DetachDebugCommands();
    if (FProject)
        FProject->RemoveListener(&FProjectListener);
    FProject.reset();
    FreeDesigners();
    FDebugMenu.reset();
    FIconList.reset();
    if (FClassRegistry) {
        try {
            FClassRegistry->SaveIndexes();
        } catch (const std::exception& e) {
            ShowException(e);
        }
        FClassRegistry.reset();
    }
    FPageStack.reset();
}
