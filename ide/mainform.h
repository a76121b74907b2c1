#pragma once
// The one main window: it owns the IDE's user interface, builds its parts in
// order when made (FormCreate), hears the numbered messages of the window
// table under "TfrmMain" (Dispatch) and releases its parts in order when it
// goes (FormDestroy).
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/messages/korvexmessages.h"
#include "ide/recovery/keptcopies.h"
#include "javatools/codedebugmenu.h"
#include "model/inlinecode.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/form.h"

class CPanelcraft;
class QDockWidget;
class QWindow;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QRubberBand;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QToolBar;
class TClassRegistry;
struct TDockClient;
struct TDockReference;
struct TJavaWindowRect;
class TfrmLoading;
class TfrmNewApplication;
class TIconList;
class TMRUManager;
class TOpenDialog;
class TParameterGrid;
class TPropertyParent;
class TMosApplication;
class TWatchListFrm;
class VDCodeDebug;
class VDDisplayPageStack;
class TMosProcedure;
class TMosUnit;
class TPopupMenu;
class TSymbol;
class TSyntaxMemoParser;
class TTreeNode;
class TTreeView;
class VDInlineCode;
class VDFlowChart;
class VDSyntaxMemo;
class TCustomSyntaxMemo;

// The lines of a read-only memo as TStrings: code handed "the Messages
// page's lines" appends there and Clear empties it. No objects are kept.
// A line's escapes show as their characters, so a message names a text in
// any script as typed.
class TMemoLines : public TStrings {
public:
    explicit TMemoLines(QPlainTextEdit& memo) : Memo(memo) {}
    int GetCount() const override;
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    void* GetObject(int) const override { return nullptr; }
    void PutObject(int, void*) override {}
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    QPlainTextEdit& Memo;
};

// The main window's caption while no project is open.
constexpr const char* NoProjectTitle = "Vardane's Korvex";

class TfrmMain : public TForm<QMainWindow>, public TMainWindowProvider {
public:
    explicit TfrmMain(QWidget* owner = nullptr);
    ~TfrmMain() override;

    std::string ClassName() const override { return "TfrmMain"; }

    void AddMessage(const std::string& text);
    // A passing note on the status bar (where a print went, why F1 found
    // no page).
    void ShowStatusLine(const std::string& text);
    TStrings& MessageLines() { return *FMessageLines; }

    // The window table's handle of this window (null before FormCreate and
    // from the start of FormDestroy).
    HWND Handle() const { return FRegistration.Handle(); }
    // Handles the system's numbered messages; every other message gets the
    // inherited handling (result 0).
    void Dispatch(TMessage& message);

    // The open project (owned); the project commands make and free it.
    TMosApplication* GetProject() const { return FProject.get(); }
    // The Run menu group the project's debugger drives.
    VDCodeDebugMenu* GetDebugMenu() const { return FDebugMenu.get(); }
    // Frees the project before, without asking; null leaves none.
    void SetProject(std::unique_ptr<TMosApplication> project);
    // False when the user keeps the project (Cancel, or a save that did
    // not happen); afterwards there is none.
    // Also takes the project's lines from Messages unless the window is
    // closing (nobody reads them then, and they tell how it ended).
    bool CloseProject(bool keepMessages = false);
    // Ends the program as File > Exit does, without the save question (a
    // termination signal).
    void CloseWithoutAsking();
    // Where nobody can be asked: the project, when it has unsaved changes,
    // written as it is into a recovery folder of the program's own, as the
    // window's one current copy (the project itself stays as it is); ended
    // says how the program ends. False when there was unsaved work that
    // could not be kept (said on stderr, the debug log and at the next
    // start).
    bool KeepUnsavedWork(const std::string& ended = "the desktop session ended");
    // The desktop session ends: with a question allowed, asked as File >
    // Exit asks (false: the user keeps the program, the session stops);
    // else the unsaved work is kept.
    bool CommitSessionData(bool mayAsk);

    // The page Help > Live Updates opens: the build's KORVEX_UPDATE_PAGE;
    // empty disables the item. Read when the window is made.
    static std::string& UpdatePageAddress();

    // The table editor window while it exists (message 7024 forgets it).
    QWidget* GetTableEditor() const { return FTableEditor; }
    void SetTableEditor(QWidget* editor) { FTableEditor = editor; }

    // Items of the menu bar and the tool bars by their names.
    QAction* Item(const std::string& name) const;
    QMenu* Menu(const std::string& name) const;

    // Main-window accessors.
    TfrmMain* GetMainForm() override { return this; }
    QWidget* GetMainFormWidget() override { return this; }
    TMosApplication* GetCurrentApp() override { return FProject.get(); }
    TMosUnit* GetCurrentUnit() override { return FCurrentUnit; }
    TMosProcedure* GetCurrentProc() override { return FCurrentProcedure; }
    VDFlowChart* GetCurrentChart() override { return FCurrentChart; }
    TClassRegistry* GetClassRegistry() override { return FClassRegistry.get(); }
    TClassLookup* GetClassLookup() override;
    TIconList* GetIconList() override { return FIconList.get(); }
    void OpenProcedurePage(TMosProcedure* procedure) override;
    void OpenInlineCodePage(VDInlineCode* code) override;
    TSymbolTable* GetCurrentLocals() override;
    TSymbolTable* GetCurrentGlobals() override;
    void UpdateAllInsertionEnabled() override { UpdateInsertButtons(); }
    void CloseChart(VDFlowChart* chart) override { CloseChartPage(chart); }

    // Pages of tabFlowViewer: a sheet's "Tag" property tells its kind.
    static constexpr int tagJavaSource = 0;
    static constexpr int tagInlineCode = 1;
    static constexpr int tagGeneratedJava = 2;
    static constexpr int tagChart = 3;
    static constexpr const char* NoDebugger = "Error: Debugger does not exist";
    void ClosePage(QWidget* sheet);
    void CloseChartPage(VDFlowChart* chart);
    void CloseProcedurePage(TMosProcedure* procedure);
    // Activates the sheet (or none) and follows it.
    void ShowPage(QWidget* sheet);
    QWidget* ActivePage() const;
    static int PageTag(const QWidget* sheet);
    VDFlowChart* ChartOfPage(QWidget* sheet) const;
    // The unit of a Java-source page.
    TMosUnit* JavaUnitOfPage(QWidget* sheet) const;
    // The caption is the unit's name unless given.
    void OpenJavaSourcePage(TMosUnit* unit, const std::string& caption = {});
    QWidget* PageOfChart(const VDFlowChart* chart) const;
    void UpdateChartPageCaption(TMosProcedure* procedure);
    void UpdateCaretStatus();

    // The project tree.
    void RefreshProjectTree();
    void ReadTreeSelection();
    TMosUnit* GetSelectedUnit() const { return FSelectedUnit; }
    TMosProcedure* GetSelectedProcedure() const { return FSelectedProcedure; }
    static int AppViewCompare(TTreeNode* node1, TTreeNode* node2);
    void AppViewDblClick();

    // Page history and code view
    void CloseInlineCodePage(VDInlineCode* code);
    VDInlineCode* InlineCodeOfPage(QWidget* sheet) const;
    // The editor of a code page (tags 0 to 2), or null.
    static VDSyntaxMemo* CodeEditorOfPage(QWidget* sheet);
    // Sets an editor up as every code page shows it.
    void SetUpCodeEditor(VDSyntaxMemo* editor);
    VDDisplayPageStack* GetPageStack() const { return FPageStack.get(); }
    // The editor's text to a Java file of the user's choice (File > Save
    // Java File, which no command enables).
    void SaveJavaFile1Click();
    TSaveDialog UnitSave;

private:
    void AttachCodeViewCommands();
    void OnEditorStateChanged();
    // The code editor of this window that has the focus, or null.
    TCustomSyntaxMemo* FocusedCodeEditor() const;
    void UpdateUndo();
    void UpdateFindNext();
    void RecordPageInHistory(VDInlineCode* code);
    void UpdateBackButton();
    // Gives back what a code page's editor held before the sheet goes.
    void ReleaseCodePage(QWidget* sheet);
    void DetachInlineCodeEditor(QWidget* sheet);
    // The block's procedure while it is still its unit's, else null.
    static TMosProcedure* LiveProcedureOf(const VDInlineCode* code);
    // Before the procedure goes: its blocks' pages close and leave the history.
    void ForgetInlineCodeOf(TMosProcedure* procedure);
    void Find1Click();
    void FindNext1Click();
    void Replace1Click();
    void GoTo1Click();
    void Print1Click();
    void tbPrintClick();
    void PrintSetup1Click();
    void ReportPrintedFile();
    VDInlineCodeListener FInlineCodeListener;
    // End of page history and code view

public:
    // Where FormCreate writes its steps: the splash screen's status line,
    // unless replaced (an empty handler puts it back).
    static void SetStatusHandler(std::function<void(const std::string&)> handler);

    // Components, by area.
    QMenuBar* MainMenu1;
    QToolBar* StandardTB;
    QToolBar* ToolsTB;
    QDockWidget* Properties;
    QTabWidget* PageControl1;
    QWidget* Project;
    TTreeView* AppView;
    TPopupMenu* UnitPopup;
    QWidget* Parameters;
    QScrollArea* ScrollBox1;
    TParameterGrid* PropertyGrid;
    QWidget* EventView;
    TParameterGrid* EventGrid;
    QWidget* Flowchart;
    QTabWidget* tabFlowViewer;
    QDockWidget* Components;
    QTabWidget* StatusTabs;
    QWidget* PalleteTab;
    QWidget* DebugInfo;
    QPlainTextEdit* memoInformation;
    QStatusBar* StatusBar1;
    QLabel* StatusPanels[2];
    std::unique_ptr<TOpenDialog> OpenAppDialog; // the project open dialog
    std::unique_ptr<TOpenDialog> OpenUnitDialog; // File > Add Unit to Project, Load Java File
    std::unique_ptr<TOpenDialog> LoadUnitDialog; // the tree's Add Unit
    TMRUManager* HistoryList;
    TSyntaxMemoParser* JavaParser; // owned as a component

    // Project commands (mainproject.cpp).
    // Saves through Save As when the project has no path yet, and records
    // the path written.
    void SaveProject();
    // False when the user kept the open project or the file did not load
    // (then no project is open).
    // backUp: the files read are copied into the project's backup folder.
    bool OpenProject(const std::string& path, bool backUp = true);
    // "Korvex: " and the open project's title, or the caption of none.
    void UpdateTitle();
    void EnableProjectCommands(bool on);
    void AddRecentProject(const std::string& path);
    // Every kept copy of an earlier run listed at once, and the lost work
    // said; true when a copy was restored (mainrecovery.cpp).
    bool OfferRecoveredWork();
    // The copy opened as the project itself: its own file, title, recent
    // entry; a save writes the project, never the copy's folder.
    bool RestoreKeptCopy(const TKeptCopyRecord& kept);
    void LoadProjectWithDialog();

    // Unit and procedure commands (mainunits.cpp).
    // The new-method dialog for the unit; a procedure it made gets its page.
    void AddProcedureToUnit(TMosUnit* unit);
    void AddProcedureToCurrentUnit() override { AddProcedureToUnit(FCurrentUnit); }
    // File > Load Java File: no command enables it, so it is reached only
    // from here.
    void LoadJavaFile1Click();
    // Sets the tree popup's items for the node under it.
    void UnitPopupPopup();

private:
    void AttachUnitCommands();
    void NewUnit1Click();
    void JavaClass1Click();
    void AddUnit2Click();
    void AddUnit1Click();
    void RemoveUnit2Click();
    void RemoveUnit1Click();
    void RemoveProcedure1Click();
    // Asks whether the unit goes when something uses it (or, for the tree's
    // popup, always); true for Yes or when nothing was asked.
    bool MayRemoveUnit(const TMosUnit& unit, bool askAlways);
    void RemoveUnitAsked(TMosUnit* unit, bool askAlways);
    // The unit of a unit file, or null after its error was shown.
    std::unique_ptr<TMosUnit> LoadUnitFile(const std::string& path);
    void AddUnitFromDialog(TOpenDialog& dialog, bool withPicture);
    void OpenAddedForm(TMosUnit& unit, const std::string& formFile);
    // Why a unit of that name, read from the file `path` (empty: made
    // new), cannot join the project (its name, or a file of that name);
    // empty when it may.
    std::string UnitJoinRefusal(const std::string& name, const std::string& path) const;
    // Shows the refusal, naming the file the unit came from.
    bool UnitMayJoinProject(const std::string& name, const std::string& path) const;
    // Adds the unit (or keeps it, without a project) and shows its lines on
    // a new page with the caret on the last line.
    void ShowNewJavaUnit(std::unique_ptr<TMosUnit> unit, const std::string& caption);
    // A unit held outside the project joins it when its owner gives it up;
    // false (and a Messages line) when it does not.
    bool TakeUnitIntoProject(TMosUnit* unit);
    // Java-source units loaded without a project: each lives as long as
    // its page.
    std::vector<std::unique_ptr<TMosUnit>> FLooseUnits;

    void AttachProjectCommands();
    bool WriteProject();
    // The folder the project dialogs propose, made on first use.
    std::string ProjectsFolder();
    bool SaveBeforeClose();
    void AddSaveNote();
    void AddNote(const std::string& note);
    void SaveApplicationAs1Click();
    void BackupProjectFiles(const std::string& projectPath, const TStrings& filesRead);
    void TakeLoadedDesigner();
    void HistoryListClick(const std::string& path);
    TMosApplication* StartNewProject(const std::string& title, std::uint8_t kind);
    void NewApplication1Click();
    void NewConsoleApplication1Click();
    void NewJavaApplet1Click();
    void AddMainFormCalls(TMosProcedure* run, const std::string& formName);
    // The main unit's elements that call the main form, once it is gone.
    void RemoveMainFormCalls();
    void CreateMainFormDesigner(TMosUnit* form, const TfrmNewApplication& dialog, TfrmLoading& progress);
    void ApplicationProperties1Click();
    void EditAppletProperties();
    void EditMainFormProperties();

    // Docking of the tool bars and panels (maindock.cpp). A drag runs from
    // StartDock through DockMove to EndDock (the grips call them).
public:
    struct MainDragDockObject;
    void StartDock(QWidget* control, const QPoint& global);
    void DockMove(const QPoint& global);
    void EndDock(const QPoint& global, bool cancelled);
    // The edge the drag would land on now (0 none, 1 top, 2 bottom, 3 left, 4 right).
    int GetDockAlign() const { return FDockAlign; }
    // The landing rectangle's band while a drag runs, else null.
    const QRubberBand* GetDockRubberBand() const;
    // The View menu's way back for a bar, floating ones in their window.
    void ShowToolBar(QToolBar* bar);
private:
    void BuildDocking();
    void MainStartDock(QWidget* sender, const QPoint& global);
    void ComponentsStartDock(const QPoint& global);
    bool FormDockOver(QWidget* source, const QPoint& global);
    void FormDockDrop(QWidget* source);
    void MainEndDock(QWidget* sender, bool overDockSite, bool cancelled);
    void ComponentsEndDock(bool overDockSite, bool cancelled);
    void FloatControl(QWidget* control, const QRect& rect);
    // Floats wholly on the screen the rectangle's middle is on.
    void PlaceFloating(QWidget* window, const QRect& rect);
    void KeepOnScreen(QWidget* window, const QPoint& global);
    QRect ScreenAreaAt(const QPoint& global) const;
    std::vector<TDockReference> DockReferences() const;
    TDockClient DockClient() const;
    struct TDragDockFree {
        void operator()(MainDragDockObject* object) const;
    };
    unsigned char FDockAlign = 0;
    std::unique_ptr<MainDragDockObject, TDragDockFree> FDragDockObject;

protected:
    void WndProc(TMessage& message) override;
    // A close that went through ends the program's loop whatever other
    // window is still shown.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    void BuildMenus();
    void BuildToolBars();
    // Needs the icon list: the chart draws its elements with its pictures.
    void DrawInsertButtonPictures();
    void AttachCommands();
    void AttachCommand(const std::string& name, std::function<void()> handler);
    void ShowPanelTab(QDockWidget* panel, QTabWidget* tabs, int index);

    void FormCreate();
    void FormDestroy();
    bool FormCloseQuery();
    void LoadPlatformOptions();
    void LoadHistory();
    void SaveHistory();
    void BuildComponentPalette();
    void UpdateForActivePage();
    void UpdateInsertButtons();
    void EnableInsertButtons(bool on);
    void DisableInsertButtons();
    void FreePages();
    void AttachPageCommands();
    void AttachTree();
    void FreePage(QWidget* sheet);
    void ChartBoxResize(QScrollArea* box);
    void OnProcedureEvent(TMosProcedure* procedure, int event);
    void OnProjectUnitEvent(int event, TMosProcedure* procedure);
    void OnProjectEvent(int event, TMosUnit* unit);
    void CloseUnitPages(TMosUnit* unit);
    void InlineJavaClick();
    // Flowchart element inserts
    void AttachInsertCommands();
    void btnInsertCaseClick();
    void btnInsertSwitchClick();
    void btnInsertAssignmentClick();
    void InsertProcedureCallClick();
    void tbInsertMethodClick();
    // The variable manager follows the page shown.
    void UpdateVariablesContext(QWidget* page, VDInlineCode* code);
    void btnInsertLoopClick();
    void btnInsertRepeatUntilClick();
    void btnInsertRepeatWhileClick();
    void btnInsertIfClick();
    void btnInsertIfElseClick();
    void InsertCondition(int mode, std::uint8_t kind);
    TSymbol* PickVariable(std::string& caption);
    void JumpInBlock(bool toEnd);
    void StartProjectCommand(QAction* item);
    void AdvancedProperties1Click();
    void About1Click();
    // Help documents, tutorials, update page, Blackbox Manager (mainhelp.cpp).
    void AttachHelpCommands();
    void CheckHelpItems(bool helpStarted);
    // F1 in the flowchart editor's windows reaches the help system through
    // its hooks, set while the window lives.
    void InstallHelpHooks(bool helpStarted);
    static void RemoveHelpHooks();
    void Tutorial1Click();
    void LiveUpdates1Click();
    void Manager1Click();
    void BlackboxWizard1Click();
    void DatabaseDesigner1Click();
    // Loads a saved blackbox header and registers it for good.
    void InstallBlackboxHeader(const std::string& headerFile);

    // Handlers of the numbered messages.
    void OnOpenCalledProcedure(TMessage& message);
    void OnOpenProcedure(TMessage& message);
    void OnStartup(TMessage& message);
    void OnUpdateSymbolNameTable(TMessage& message);
    void OnDebugBreakpoint(TMessage& message);
    void OnDebugStarted(TMessage& message);
    void OnDebugTerminated(TMessage& message);
    // The Run menu group, the watch list and their hooks (maindebug.cpp).
    void AttachDebugCommands();
    void DetachDebugCommands();
    // A new project gets a new watch list and an idle menu group; none
    // leaves all four Run items disabled.
    void ProjectChangedForDebugger();
    void OnStartRemoteConsole(TMessage& message);
    void OnDatabaseDesignerClosed(TMessage& message);

    // The window designer (maindesigner*.cpp).
public:
    // The designer whose form the grids show, and the one made at start-up
    // (null without an installed designer factory).
    CPanelcraft* GetDesigner() const { return FDesigner; }
    CPanelcraft* GetDefaultDesigner() const { return FDefaultDesigner.get(); }
    // The palette tab's note while the palette is not embedded (null once it is).
    QLabel* GetPaletteNote() const { return FPaletteNote; }
    // The palette's own window while it sits in its tab, else 0.
    unsigned long GetPaletteWindow() const { return FPaletteEmbedded ? FPaletteWnd : 0; }
    // The X window of the property editor while it is hosted, or 0.
    unsigned long GetHostedEditorWindow() const { return FPropertyParent ? FPropertyEditorWnd : 0; }
    void FillPropertyGrid(TStringList* list);
    void FillEventGrid(TStringList* list);
    void SyncDesignerForm();
    void SelectFormUnit(const std::string& formName);
    void RebuildEditFormMenu();
    // The drop-down of "Create New Form": one item per form of the project.
    void FormsMenuPopup();
    QMenu* GetFormsDropDown() const { return FFormsDropDown; }
    void tbNewFormClick();
    // The form's window shown and in front (also after the user closed it),
    // the grids on the form; false when the unit has no form of the project.
    bool EditForm(TMosUnit* unit);
    // Component Palette > Add Component and Add Package (maincomponents.cpp).
    void AddaComponent1Click();
    void AddPackage1Click();
    void PropertyGridCellChanged(int col, int row);
    void PropertyGridCellDblClick(int col, int row);
    // fromMain: the main window asks for the editor whatever the cell's style.
    void PropertyGridGridButtonPress(int row, bool fromMain = false);
    void EventGridCellChanged(int col, int row);
    void EventGridGridButtonPress(int row);
    // Searches the top-level windows for the palette (kind 0) or a property
    // editor (kind 1) while serving the main thread's events for up to
    // waitMs; true when found.
    bool FindJavaWindow(int kind, int waitMs);
    void EmbedPalette();
    // Gives the palette back to the desktop (the dock panel moves), hidden
    // unless shown.
    void ReleasePalette(bool shown = false);
    // The designer's form windows titled so on the display (all of them
    // for an empty title, see ShownFormTitle) become transients of this
    // window, which keeps them above it; with a designer to activate, its
    // form's window is raised and activated. Java shows its frames a moment
    // later: they are looked for until they came.
    void KeepFormsAbove(const std::string& shownTitle, CPanelcraft* activate = nullptr);
    // The designer's form window among the frames activated (again: even
    // when it shows as active); true once done or nothing is left to do.
    bool ActivateFormWindow(CPanelcraft& designer, const std::vector<unsigned long>& frames, bool again);
    // Calls look every stepMs until it returns true. A window that Java's
    // event thread or another process shows comes when that gets to it,
    // many seconds late on a loaded machine: the look goes on for up to a
    // minute of real time.
    void LookUntilDone(int stepMs, std::function<bool()> look);
    // The designers of the project's forms.
    std::vector<CPanelcraft*> FormDesigners() const;
    // The value of the property grid's row of that name, empty without one.
    std::string PropertyGridValue(const std::string& name) const;

private:
    void AttachDesignerCommands();
    void BuildDesignerGrids();
    void FreeDesigners();
    void FillGridsFromDesigner();
    void ShowGridsForm();
    void FillPropertyGridFromDesigner();
    void FillEventGridFromDesigner();
    // A name the designer refuses shows why, and the grid shows the old one.
    void RenameDesignerSelection(const std::string& oldName, const std::string& newName);
    // Why the selection cannot take the name, found before anything is asked
    // or renamed (the designer may still refuse a control's name it holds).
    std::string DesignerNameCheck(const std::string& before, const std::string& newName) const;
    std::string DesignerRenameRefusal(const std::string& before, const std::string& newName);
    // The refusal of a name for itself, whatever holds it in the form:
    // empty, a Java word, for a form a name its class cannot have or one
    // another unit has; empty when none.
    std::string DesignerNameOwnRefusal(const std::string& before, const std::string& newName) const;
    // A value the designer would not take is reported, and the grid shows
    // the one kept.
    void RefuseValue(const std::string& name, const std::string& text, const std::string& kept);
    // A class value typed into its cell (a size as "130, 30").
    void SetClassValue(const std::string& name, const std::string& text, const std::string& before);
    // FDesigner, or the default designer when FDesigner's form is gone.
    CPanelcraft* LiveDesigner();
    void ShowPaletteNote(const std::string& text);
    void GiveBackEditor();
    void ApplyLookAndFeel();
    void FormMenuItemClick(QAction* item);
    void FillFormsMenu(QMenu* menu);
    // "Form creation error: " + reason when no designer can be made.
    CPanelcraft* MakeFormDesigner(TMosUnit* unit, bool startForm);
    void HostPropertyEditor();
    void OnSetCurrentControl(TMessage& message);
    void OnTriggerDefaultEventHandler(TMessage& message);
    void OnTriggerDefaultPropertyEditor(TMessage& message);
    void OnNewControl(TMessage& message);
    void OnRemoveCurrentControl(TMessage& message);
    void OnPropertyEditorResult(TMessage& message);
    void OnCreateNewForm(TMessage& message);
    void OnFormChanged(TMessage& message);
    void OnDeleteControl(TMessage& message);
    // Edit > Delete on the control the user picked last in a form's
    // window, as its Delete key; false when the pick was no control.
    bool DeleteControlPickedLast();
    // Before a control is deleted: asks when the program uses it; 1 keeps it.
    void OnIsControlKept(TMessage& message);
    // Asks before a form is renamed that other units' inline Java names.
    bool MayRenameForm(const std::string& oldName, const std::string& newName);
    // Asks before a control is renamed that another unit's Java reaches
    // through an object of its form.
    bool MayRenameControl(const std::string& oldName, const std::string& newName);

    // Build commands: Build, Compile Unit, Generate Java and View Source,
    // Distribute and the Run menu (mainbuild.cpp).
public:
    void Build1Click();
    void Compile1Click();
    void GenerateJavaandEditSource1Click();
    void Distribute1Click();
    void Run1Click();
    void StepOver();
    void TraceInto();
    void ProgramReset();
    // Compiles the unit's generated Java file into the project folder; false
    // when the compiler reported errors or did not run.
    bool CompileUnit(TMosUnit* unit);
    // While a build runs (it pumps messages), nothing starts another build
    // or replaces or closes the project.
    bool IsBuilding() const { return FBuilding; }
    // The private folder of the generated-Java view (made on first use).
    std::string GeneratedJavaFolder();
private:
    void AttachBuildCommands();
    bool EnsureProjectFolder();
    // False when the program was not built (why is said).
    bool BuildCommand();
    bool BuildProject();
    // Refuses (saying why on the Messages page and in a box) a program
    // without its main form or one that uses a unit the project no longer
    // holds.
    bool BuildMayStart();
    // The debugger of the main unit's class; none after a failed build.
    void MakeDebugger(TMosUnit* main);
    void DebugCommand(void (VDCodeDebug::*command)());
    // Whether a Run must build first: the project changed, or its classes
    // would now go elsewhere than the last build put them.
    bool BuildIsStale() const;
    void ShowGeneratedJava(TMosUnit* unit, const std::string& javaFile);
    // The running program's process (its terminal's for a console
    // program), or -1.
    long ProgramProcess() const;
    // Its windows to the front, once they are shown; a new console
    // program's terminal beside this window instead.
    void BringProgramForward(long process, bool newRun);
    bool PlaceProgramWindow(long process);
    // Where the program's window of that size (its frame included) belongs
    // on this window's screen.
    QPoint ProgramWindowPlace(const TJavaWindowRect& shown) const;
    // At a stop: this window in front with the keyboard, kept from the
    // program while it takes it back at once.
    void BringIdeForward();
    void TakeKeyboard();
    // Stops shown since the window was made.
    int FProgramStops = 0;
    bool FBuilding = false;
    // Where the last build put the classes.
    std::string FBuiltClassFolder;
    bool FSkipSaveQuestion = false;
    // Removed with the window (mode 0700, under $TMPDIR).
    struct TPrivateFolder {
        std::string Path;
        ~TPrivateFolder();
    } FGeneratedJavaFolder;

    // The main window's state.
    TMosUnit* FCurrentUnit = nullptr;
    TMosProcedure* FCurrentProcedure = nullptr;
    VDFlowChart* FCurrentChart = nullptr;
    std::string FProjectsFolder;
    bool FShowStartup = false;
    // The projects this window put on the recent-files list that are not
    // written yet, oldest first: all a write of this window changes there.
    std::vector<std::string> FHistoryUnwritten;
    // The unsaved work kept for this window: replaced by each keep, removed
    // by a save or a close that drops nothing.
    TCurrentCopy FKeptCopy;
    bool FGridUpdating = false;
    // The user's last pick was a control in a form's window, not an
    // element of a page: Edit > Delete deletes it.
    bool FControlPickedLast = false;
    CPanelcraft* FDesigner = nullptr;                // the designer whose form the grids show
    std::unique_ptr<CPanelcraft> FDefaultDesigner;   // the designer made at start-up
    // The records the grids' cells point at, kept until the grids are refilled.
    struct TRecordsFree {
        void operator()(TStringList* list) const;
    };
    std::unique_ptr<TStringList, TRecordsFree> FPropertyList;
    std::unique_ptr<TStringList, TRecordsFree> FEventList;
    QLabel* FPaletteNote = nullptr;
    // Above each grid: the form whose control or whole the grid shows.
    QLabel* FPropertyGridForm = nullptr;
    QLabel* FEventGridForm = nullptr;
    QMenu* FFormsDropDown = nullptr;
    unsigned long FPaletteWnd = 0;        // X window of the designer's palette
    unsigned long FPropertyEditorWnd = 0; // X window of the editor this search found
    bool FPaletteEmbedded = false;
    QWidget* FPaletteContainer = nullptr;
    QWindow* FPaletteForeign = nullptr; // goes back to the desktop's root when given back
    QWindow* FEditorForeign = nullptr;  // the hosted editor's window
    TPropertyParent* FPropertyParent = nullptr; // while an editor is hosted
    std::unique_ptr<VDCodeDebugMenu> FDebugMenu;
    std::unique_ptr<TWatchListFrm> FWatchList; // of the current project
    QWidget* FTableEditor = nullptr;
    std::unique_ptr<VDDisplayPageStack> FPageStack;
    std::unique_ptr<TMosApplication> FProject;
    TMosUnit* FSelectedUnit = nullptr;
    TMosProcedure* FSelectedProcedure = nullptr;
    bool FTreeUpdating = false;
    TMosProcedureListener FProcedureListener;
    TMosApplicationListener FProjectListener;
    std::unique_ptr<TClassRegistry> FClassRegistry;
    std::unique_ptr<TIconList> FIconList;
    TSymbol* FMainFormSymbol = nullptr;

    std::unique_ptr<TMemoLines> FMessageLines;
    std::map<std::string, QAction*> FItems;
    std::map<std::string, QMenu*> FMenus;
    bool FDestroyed = false;
    // Last, so that a FormCreate that fails leaves the table and the
    // accessors first.
    TWindowRegistration FRegistration;
    // Let go only while it is still this window's: a window made before an
    // older one goes must not leave the program without one.
    struct TProviderSlot {
        TMainWindowProvider* Installed = nullptr;
        ~TProviderSlot();
        void Install(TMainWindowProvider* window);
        void Release();
    } FProvider;
};

// Where a window of that size stands on the screen beside the frame without
// covering it: right of it, else below it, else left of it, else in the
// screen's bottom-right corner; always whole on the screen when it fits.
QPoint PlaceBesideFrame(const QRect& frame, const QRect& screen, const QSize& size);


// The main window while it exists.
extern TfrmMain* frmMain;
