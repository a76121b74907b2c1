// The menu bar and the two tool bars of the main window: every item's name,
// caption (with its access key), shortcut, hint and starting state. An item
// starts enabled only when its command is attached (AttachCommand).
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "ide/mainform.h"
#include "platform/ui/qtstring.h"

namespace {

struct TMenuRow {
    const char* Parent; // empty: a menu of the bar
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    bool Submenu;
    const char* Hint;
};

constexpr TMenuRow MenuRows[] = {
    {"", "File1", "&File", "", true, ""},
    {"File1", "New1", "&New", "", true, ""},
    {"New1", "NewApplication1", "&Window Application", "Ctrl+W", false, ""},
    {"New1", "NewConsoleApplication1", "&Console Application", "Ctrl+J", false, ""},
    {"New1", "NewJavaApplet1", "&Java Applet", "Ctrl+A", false, ""},
    {"New1", "NewJavaServlet1", "Java &Servlet", "", false, ""},
    {"New1", "JavaClass1", "J&ava Class", "", false, ""},
    {"New1", "NewUnit1", "&Unit", "", false, ""},
    {"New1", "Form1", "&Form", "", false, ""},
    {"File1", "LoadApplication1", "&Load Application", "", false, ""},
    {"File1", "LoadJavaFile1", "Load Java File", "", false, ""},
    {"File1", "SaveApplication1", "&Save Application", "", false, ""},
    {"File1", "SaveApplicationAs1", "Save Application &As", "", false, ""},
    {"File1", "SaveJavaFile1", "Save &Java File", "", false, ""},
    {"File1", "RecentFiles1", "Recent &Files", "", true, ""},
    {"File1", "AddUnit2", "Add &Unit to Project", "", false, ""},
    {"File1", "RemoveUnit2", "&Remove Unit from Project", "", false, ""},
    {"File1", "Print1", "&Print", "", false, ""},
    {"File1", "PrintSetup1", "Print Setup", "", false, ""},
    {"File1", "ClosePage1", "&Close Current Page", "Ctrl+F4", false, ""},
    {"File1", "CloseApplication1", "Close &Application", "Shift+Ctrl+F4", false, ""},
    {"File1", "Exit1", "E&xit", "", false, ""},

    {"", "Edit1", "&Edit", "", true, ""},
    {"Edit1", "Undo1", "&Undo", "Ctrl+Z", false, ""},
    {"Edit1", "Repeatcommand1", "&Repeat", "", false, ""},
    {"Edit1", "Cut1", "Cu&t        Ctrl+X", "", false, ""},
    {"Edit1", "Copy1", "&Copy     Ctrl+C", "", false, ""},
    {"Edit1", "Paste1", "&Paste    Ctrl+V", "", false, ""},
    {"Edit1", "Delete1", "&Delete   Del", "", false, "Delete the current element"},
    {"Edit1", "Find1", "&Find...", "Ctrl+F", false, ""},
    {"Edit1", "FindNext1", "Find &Next", "F3", false, ""},
    {"Edit1", "Replace1", "R&eplace...", "", false, ""},
    {"Edit1", "GoTo1", "&Go To...", "Ctrl+G", false, ""},

    {"", "View1", "&View", "", true, ""},
    {"View1", "RefreshScreen1", "Refresh &Screen", "F5", false, ""},
    {"View1", "ClassWizard1", "Class &Wizard", "", false, ""},
    {"View1", "ProjectView1", "Project &View", "", false, ""},
    {"View1", "Properties1", "&Properties", "", false, ""},
    {"View1", "Events1", "&Events", "", false, ""},
    {"View1", "StandardToolbar1", "&Standard Toolbar", "", false, ""},
    {"View1", "FlowchartElementsToolbar1", "&Flowchart Elements Toolbar", "", false, ""},
    {"View1", "Messages1", "&Messages", "", false, ""},
    {"View1", "ComponentPallete2", "&Component Pallete", "", false, ""},

    {"", "Forms1", "F&orms", "", true, ""},
    {"Forms1", "NewForm1", "&New Form", "", false, ""},
    {"Forms1", "EditForm1", "&Edit Form", "", true, ""},

    {"", "Project1", "&Project", "", true, ""},
    {"Project1", "Compile1", "&Compile Unit", "", false, ""},
    {"Project1", "Build1", "&Build", "Ctrl+B", false, ""},
    {"Project1", "Distribute1", "&Distribute", "", false, ""},
    {"Project1", "GenerateJavaandEditSource1", "&Generate Java and View Source", "", false, ""},

    {"", "Run2", "&Run", "", true, ""},
    {"Run2", "Run3", "&Run", "F9", false, ""},
    {"Run2", "StepOver1", "&Step Over", "F8", false, ""},
    {"Run2", "TraceInto1", "&Trace Into", "F7", false, ""},
    {"Run2", "ProgramReset1", "Program R&eset", "Ctrl+F2", false, ""},

    {"", "Classes1", "&Managers", "", true, ""},
    {"Classes1", "Create1", "&Class Wizard", "", false, ""},
    {"Classes1", "Manager1", "Blackbox &Manager", "", false, ""},
    {"Classes1", "VariableManager1", "&Variable Manager", "", false, ""},

    {"", "ComponentPallete1", "&Component Palette", "", true, ""},
    {"ComponentPallete1", "AddaComponent1", "&Add Component", "", false, ""},
    {"ComponentPallete1", "AddPackage1", "Add &Package", "", false, ""},
    {"ComponentPallete1", "ConfigurePallete1", "&Configure Pallete", "", false, ""},

    {"", "Tools1", "&Tools", "", true, ""},
    {"Tools1", "MakeaNewVariable1", "&Make a New Variable", "", false, ""},
    {"Tools1", "RenameaVariable1", "&Rename a Variable", "", false, ""},
    {"Tools1", "BlackboxWizard1", "&Blackbox Header Wizard", "", false, ""},
    {"Tools1", "DatabaseDesigner1", "&Database Designer", "", false, ""},
    {"Tools1", "AdvancedProperties1", "Advanced &Properties", "", false, ""},
    {"Tools1", "ApplicationProperties1", "Application Properties", "Ctrl+A", false, ""},
    {"Tools1", "ConfigureTools1", "Customize &Tools", "", false, ""},
    {"Tools1", "ConfigureShortcutKeys1", "&Configure Shortcut Keys", "", false, ""},

    {"", "Help1", "&Help", "", true, ""},
    {"Help1", "Contents1", "&Contents", "", false, ""},
    {"Help1", "Index1", "&Index", "", false, ""},
    {"Help1", "SearchforHelpOn1", "&Search for Help On...", "", false, ""},
    {"Help1", "UserManual1", "User Manual", "", false, ""},
    {"Help1", "JavaAPI1", "Java API", "", false, ""},
    {"Help1", "Tutorial1", "&Tutorials", "", false, ""},
    {"Help1", "LiveUpdates1", "&Live Updates", "", false, ""},
    {"Help1", "Commands1", "Co&mmands", "", false, ""},
    {"Help1", "Procedures1", "&Blackboxes", "", false, ""},
    {"Help1", "About1", "&About...", "", false, ""},
};

struct TButtonRow {
    const char* Name;
    const char* Hint;
    const char* Caption;
};

constexpr TButtonRow StandardButtons[] = {
    {"ToolButton1", "New Flow Chart", ""},
    {"ToolButton2", "Open Flow Chart", ""},
    {"ToolButton3", "Save Flow Chart", ""},
    {"tbPrint", "Print Flow Chart", ""},
    {"tbCut", "Cut", ""},
    {"tbCopy", "Copy", ""},
    {"tbPaste", "Paste", ""},
    {"tbDelete", "Delete", ""},
    {"tbNewForm", "Create New Form", ""},
    {"tbBuild", "Build current application", "B"},
    {"tbRun", "Run current application", "R"},
    {"tbGenerateAndView", "Generate and view java source", "G"},
    {"tbBack", "Return to previous procedure", ""},
    {"tbForward", "Step into procedure call", ""},
    {"tbStart", "Jump to start of block", ""},
    {"tbEnd", "Jump to end of block", ""},
    {"ToolButton5", "Class Wizard\r\nUse this button to create, or edit class or blackbox header files.", ""},
    {"ToolButton6", "Blackbox Manager\r\nUse to add, move or delete a class or blackbox from the blackbox tree.", ""},
    {"tbVariables", "Variable Viewer\r\nUse this button to create, edit or remove variables", ""},
};

constexpr TButtonRow InsertButtons[] = {
    {"btnInsertLoop", "Insert For Loop", ""},
    {"btnInsertRepeatUntil", "Insert Repeat Until", ""},
    {"btnInsertRepeatWhile", "Insert Repeat While", ""},
    {"btnInsertIf", "Insert If", ""},
    {"btnInsertIfElse", "Insert If Else", ""},
    {"btnInsertSwitch", "Insert Find Match For", ""},
    {"btnInsertCase", "Insert Case", ""},
    {"btnInsertAssignment", "Insert Put Value Into", ""},
    {"InsertProcedureCall", "Insert Procedure Call", ""},
    {"tbInsertMethod", "Insert Blackbox Method Call", ""},
    {"InlineJava", "Insert Inline Java Code", ""},
};

// A button without a caption shows its hint's first line (there are no
// button pictures), so that it can be found.
QString ButtonText(const TButtonRow& row)
{
    if (*row.Caption)
        return ToQString(row.Caption);
    const std::string hint = row.Hint;
    return ToQString(hint.substr(0, hint.find('\r')));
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
    const auto fill = [this](QToolBar* bar, const auto& rows) {
        for (const TButtonRow& row : rows) {
            QAction* button = bar->addAction(ButtonText(row));
            button->setProperty("Caption", ToQString(row.Caption));
            button->setObjectName(row.Name);
            button->setToolTip(ToQString(row.Hint));
            button->setEnabled(false);
            FItems[row.Name] = button;
        }
    };
    fill(StandardTB, StandardButtons);
    fill(ToolsTB, InsertButtons);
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
