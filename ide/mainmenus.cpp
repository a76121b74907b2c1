// The menu bar and the two tool bars of the main window: every item's name,
// caption (with its access key), shortcut, hint and starting state. An item
// is disabled until its command is attached (AttachCommand), which gives it
// its starting state.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "flowchart/flownodemodel.h"
#include "flowchart/vdflownode.h"
#include "ide/mainform.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/themeicons.h"

namespace {

struct TMenuRow {
    const char* Parent; // empty: a menu of the bar
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    bool Submenu;
    const char* Hint;
    bool StartsEnabled; // once its command is attached
};

constexpr TMenuRow MenuRows[] = {
    {"", "File1", "&File", "", true, "", true},
    {"File1", "New1", "&New", "", true, "", true},
    {"New1", "NewApplication1", "&Window Application", "Ctrl+W", false, "", true},
    {"New1", "NewConsoleApplication1", "&Console Application", "Ctrl+J", false, "", true},
    {"New1", "NewJavaApplet1", "&Java Applet", "Ctrl+A", false, "", true},
    {"New1", "NewJavaServlet1", "Java &Servlet", "", false, "", true},
    {"New1", "JavaClass1", "J&ava Class", "", false, "", false},
    {"New1", "NewUnit1", "&Unit", "", false, "", false},
    {"New1", "Form1", "&Form", "", false, "", false},
    {"File1", "LoadApplication1", "&Load Application", "", false, "", true},
    {"File1", "LoadJavaFile1", "Load Java File", "", false, "", false},
    {"File1", "SaveApplication1", "&Save Application", "", false, "", false},
    {"File1", "SaveApplicationAs1", "Save Application &As", "", false, "", false},
    {"File1", "SaveJavaFile1", "Save &Java File", "", false, "", false},
    {"File1", "RecentFiles1", "Recent &Files", "", true, "", false},
    {"File1", "AddUnit2", "Add &Unit to Project", "", false, "", false},
    {"File1", "RemoveUnit2", "&Remove Unit from Project", "", false, "", false},
    {"File1", "Print1", "&Print", "", false, "", true},
    {"File1", "PrintSetup1", "Print Setup", "", false, "", true},
    {"File1", "ClosePage1", "&Close Current Page", "Ctrl+F4", false, "", false},
    {"File1", "CloseApplication1", "Close &Application", "Shift+Ctrl+F4", false, "", false},
    {"File1", "Exit1", "E&xit", "", false, "", true},

    {"", "Edit1", "&Edit", "", true, "", true},
    {"Edit1", "Undo1", "&Undo", "Ctrl+Z", false, "", false},
    {"Edit1", "Repeatcommand1", "&Repeat", "", false, "", false},
    {"Edit1", "Cut1", "Cu&t        Ctrl+X", "", false, "", true},
    {"Edit1", "Copy1", "&Copy     Ctrl+C", "", false, "", true},
    {"Edit1", "Paste1", "&Paste    Ctrl+V", "", false, "", true},
    {"Edit1", "Delete1", "&Delete   Del", "", false, "Delete the current element", true},
    {"Edit1", "Find1", "&Find...", "Ctrl+F", false, "", false},
    {"Edit1", "FindNext1", "Find &Next", "F3", false, "", false},
    {"Edit1", "Replace1", "R&eplace...", "", false, "", false},
    {"Edit1", "GoTo1", "&Go To...", "Ctrl+G", false, "", false},

    {"", "View1", "&View", "", true, "", true},
    {"View1", "RefreshScreen1", "Refresh &Screen", "F5", false, "", true},
    {"View1", "ClassWizard1", "Class &Wizard", "", false, "", true},
    {"View1", "ProjectView1", "Project &View", "", false, "", true},
    {"View1", "Properties1", "&Properties", "", false, "", true},
    {"View1", "Events1", "&Events", "", false, "", true},
    {"View1", "StandardToolbar1", "&Standard Toolbar", "", false, "", true},
    {"View1", "FlowchartElementsToolbar1", "&Flowchart Elements Toolbar", "", false, "", true},
    {"View1", "Messages1", "&Messages", "", false, "", true},
    {"View1", "ComponentPallete2", "&Component Pallete", "", false, "", true},

    {"", "Forms1", "F&orms", "", true, "", true},
    {"Forms1", "NewForm1", "&New Form", "", false, "", true},
    {"Forms1", "EditForm1", "&Edit Form", "", true, "", false},

    {"", "Project1", "&Project", "", true, "", true},
    {"Project1", "Compile1", "&Compile Unit", "", false, "", false},
    {"Project1", "Build1", "&Build", "Ctrl+B", false, "", true},
    {"Project1", "Distribute1", "&Distribute", "", false, "", false},
    {"Project1", "GenerateJavaandEditSource1", "&Generate Java and View Source", "", false, "", true},

    {"", "Run2", "&Run", "", true, "", true},
    {"Run2", "Run3", "&Run", "F9", false, "", false},
    {"Run2", "StepOver1", "&Step Over", "F8", false, "", false},
    {"Run2", "TraceInto1", "&Trace Into", "F7", false, "", false},
    {"Run2", "ProgramReset1", "Program R&eset", "Ctrl+F2", false, "", false},

    {"", "Classes1", "&Managers", "", true, "", true},
    {"Classes1", "Create1", "&Class Wizard", "", false, "", true},
    {"Classes1", "Manager1", "Blackbox &Manager", "", false, "", true},
    {"Classes1", "VariableManager1", "&Variable Manager", "", false, "", true},

    {"", "ComponentPallete1", "&Component Palette", "", true, "", true},
    {"ComponentPallete1", "AddaComponent1", "&Add Component", "", false, "", true},
    {"ComponentPallete1", "AddPackage1", "Add &Package", "", false, "", true},
    {"ComponentPallete1", "ConfigurePallete1", "&Configure Pallete", "", false, "", false},

    {"", "Tools1", "&Tools", "", true, "", true},
    {"Tools1", "MakeaNewVariable1", "&Make a New Variable", "", false, "", true},
    {"Tools1", "RenameaVariable1", "&Rename a Variable", "", false, "", false},
    {"Tools1", "BlackboxWizard1", "&Blackbox Header Wizard", "", false, "", true},
    {"Tools1", "DatabaseDesigner1", "&Database Designer", "", false, "", true},
    {"Tools1", "AdvancedProperties1", "Advanced &Properties", "", false, "", true},
    {"Tools1", "ApplicationProperties1", "Application Properties", "Ctrl+A", false, "", true},
    {"Tools1", "ConfigureTools1", "Customize &Tools", "", false, "", false},
    {"Tools1", "ConfigureShortcutKeys1", "&Configure Shortcut Keys", "", false, "", false},

    {"", "Help1", "&Help", "", true, "", true},
    {"Help1", "Contents1", "&Contents", "", false, "", true},
    {"Help1", "Index1", "&Index", "", false, "", true},
    {"Help1", "SearchforHelpOn1", "&Search for Help On...", "", false, "", true},
    {"Help1", "UserManual1", "User Manual", "", false, "", true},
    {"Help1", "JavaAPI1", "Java API", "", false, "", true},
    {"Help1", "Tutorial1", "&Tutorials", "", false, "", true},
    {"Help1", "LiveUpdates1", "&Live Updates", "", false, "", true},
    {"Help1", "Commands1", "Co&mmands", "", false, "", false},
    {"Help1", "Procedures1", "&Blackboxes", "", false, "", false},
    {"Help1", "About1", "&About...", "", false, "", true},
};

struct TButtonRow {
    const char* Name;
    const char* Hint;
    const char* Caption;
    const char* Icon;                // the desktop theme's name
    QStyle::StandardPixmap Fallback; // the style's, where the theme has none
};

constexpr TButtonRow StandardButtons[] = {
    {"ToolButton1", "New Flow Chart", "", "document-new", QStyle::SP_FileIcon},
    {"ToolButton2", "Open Flow Chart", "", "document-open", QStyle::SP_DialogOpenButton},
    {"ToolButton3", "Save Flow Chart", "", "document-save", QStyle::SP_DialogSaveButton},
    {"tbPrint", "Print Flow Chart", "", "document-print", QStyle::SP_FileDialogDetailedView},
    {"tbCut", "Cut", "", "edit-cut", QStyle::SP_DialogResetButton},
    {"tbCopy", "Copy", "", "edit-copy", QStyle::SP_FileLinkIcon},
    {"tbPaste", "Paste", "", "edit-paste", QStyle::SP_DialogApplyButton},
    {"tbDelete", "Delete", "", "edit-delete", QStyle::SP_TrashIcon},
    {"tbNewForm", "Create New Form", "", "window-new", QStyle::SP_TitleBarNormalButton},
    {"tbBuild", "Build current application", "B", "system-run", QStyle::SP_BrowserReload},
    {"tbRun", "Run current application", "R", "media-playback-start", QStyle::SP_MediaPlay},
    {"tbGenerateAndView", "Generate and view java source", "G", "accessories-text-editor",
     QStyle::SP_FileDialogContentsView},
    {"tbBack", "Return to previous procedure", "", "go-previous", QStyle::SP_ArrowBack},
    {"tbForward", "Step into procedure call", "", "go-next", QStyle::SP_ArrowForward},
    {"tbStart", "Jump to start of block", "", "go-top", QStyle::SP_ArrowUp},
    {"tbEnd", "Jump to end of block", "", "go-bottom", QStyle::SP_ArrowDown},
    {"ToolButton5", "Class Wizard\r\nUse this button to create, or edit class or blackbox header files.", "",
     "document-properties", QStyle::SP_FileDialogInfoView},
    {"ToolButton6", "Blackbox Manager\r\nUse to add, move or delete a class or blackbox from the blackbox tree.", "",
     "system-file-manager", QStyle::SP_DirIcon},
    {"tbVariables", "Variable Viewer\r\nUse this button to create, edit or remove variables", "",
     "accessories-dictionary", QStyle::SP_FileDialogListView},
};

// The insert buttons show the element they insert as the chart draws it.
struct TInsertRow {
    const char* Name;
    const char* Hint;
    std::uint8_t Kind;
    bool ElseBranch;
};

constexpr TInsertRow InsertButtons[] = {
    {"btnInsertLoop", "Insert For Loop", veRepeatForCount, false},
    {"btnInsertRepeatUntil", "Insert Repeat Until", veRepeatUntil, false},
    {"btnInsertRepeatWhile", "Insert Repeat While", veRepeatWhile, false},
    {"btnInsertIf", "Insert If", veDecision, false},
    {"btnInsertIfElse", "Insert If Else", veDecision, true},
    {"btnInsertSwitch", "Insert Find Match For", veFindMatch, false},
    {"btnInsertCase", "Insert Case", veCase, false},
    {"btnInsertAssignment", "Insert Put Value Into", veAssignment, false},
    {"InsertProcedureCall", "Insert Procedure Call", veProcedureCall, false},
    {"tbInsertMethod", "Insert Blackbox Method Call", veMethodCall, false},
    {"InlineJava", "Insert Inline Java Code", veInlineCode, false},
};

// The hint's first line names the button where its text is read (menus,
// screen readers); only a caption is shown beside the picture.
QString FirstLine(const char* hint)
{
    const std::string text = hint;
    return ToQString(text.substr(0, text.find('\r')));
}

QAction* AddButton(QToolBar* bar, const char* name, const char* hint, const char* caption)
{
    QAction* button = bar->addAction(*caption ? ToQString(caption) : FirstLine(hint));
    button->setProperty("Caption", ToQString(caption));
    button->setObjectName(name);
    button->setToolTip(ToQString(hint));
    button->setEnabled(false);
    if (*caption)
        if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(button)))
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace

void TfrmMain::BuildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    for (const TMenuRow& row : MenuRows) {
        QWidget* parent = *row.Parent ? static_cast<QWidget*>(FMenus.at(row.Parent)) : MainMenu1;
        QAction* item = nullptr;
        if (row.Submenu) {
            auto* menu = new QMenu(ToQString(row.Caption), parent); // owned by its parent
            menu->setObjectName(row.Name);
            FMenus[row.Name] = menu;
            item = menu->menuAction();
            parent->addAction(item);
        } else {
            item = new QAction(ToQString(row.Caption), parent); // owned by its menu
            parent->addAction(item);
        }
        item->setObjectName(row.Name);
        item->setShortcut(QKeySequence(row.Shortcut));
        item->setStatusTip(ToQString(row.Hint));
        item->setProperty("StartsEnabled", row.StartsEnabled);
        item->setToolTip(ToQString(row.Hint));
        // Top-level menus and the File > New submenu hold items; the rest
        // wait for their commands.
        item->setEnabled(row.Submenu && (*row.Parent == '\0' || std::string(row.Name) == "New1"));
        FItems[row.Name] = item;
    }
    // Ctrl+A belongs to File > New > Java Applet; Application Properties
    // shows it but is reached only through the menu.
    FItems.at("ApplicationProperties1")->setShortcutContext(Qt::WidgetShortcut);
}

void TfrmMain::BuildToolBars()
{
    StandardTB = new QToolBar("Standard", this); // owned by the window
    StandardTB->setObjectName("StandardTB");
    addToolBar(Qt::TopToolBarArea, StandardTB);
    ToolsTB = new QToolBar("Flowchart Elements", this);
    ToolsTB->setObjectName("ToolsTB");
    addToolBar(Qt::RightToolBarArea, ToolsTB);
    StandardTB->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolsTB->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolsTB->setIconSize(QSize(32, 32));
    for (const TButtonRow& row : StandardButtons) {
        QAction* button = AddButton(StandardTB, row.Name, row.Hint, row.Caption);
        SetThemeIcon(*button, row.Icon, row.Fallback);
        FItems[row.Name] = button;
    }
    for (const TInsertRow& row : InsertButtons)
        FItems[row.Name] = AddButton(ToolsTB, row.Name, row.Hint, "");
}

void TfrmMain::DrawInsertButtonPictures()
{
    for (const TInsertRow& row : InsertButtons)
        Item(row.Name)->setIcon(
            QIcon(QPixmap::fromImage(ElementKindPicture(row.Kind, row.ElseBranch, FIconList.get()))));
}

QAction* TfrmMain::Item(const std::string& name) const
{
    const auto it = FItems.find(name);
    return it == FItems.end() ? nullptr : it->second;
}

QMenu* TfrmMain::Menu(const std::string& name) const
{
    const auto it = FMenus.find(name);
    return it == FMenus.end() ? nullptr : it->second;
}
