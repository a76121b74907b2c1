// The window designer in the real main window, over a scripted designer
// that the installed factory hands out: the palette tab, the grids filled
// from its properties and events, edits written back through the right
// setters, the event button, the Forms menus, New Form and the designer's
// messages, also sent and posted from another thread.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <atomic>
#include <list>
#include <thread>

#include "flowchart/chartservices.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "ide/envopts.h"
#include "ide/parametergrid.h"
#include "javatools/panelcraft.h"
#include "javatools/vdformcache.h"
#include "mainformtest.h"
#include "model/classregistry.h"
#include "model/formcachebase.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/ui/radiogroup.h"
#include "platform/wintable/windowtable.h"
#include "tests/javatools/recordingdesigner.h"

namespace {

const char* const FormClass = "vardaneBlackboxes.windowsAndDialogBoxes.Form";

struct TPropertyRow {
    const char* Name;
    const char* JavaType;
    const char* Value;
    std::vector<std::string> Enum;
};

// Answers from a script the test sets and writes every call the main
// window makes into the shared log.
class TScriptedDesigner : public TRecordingDesigner {
public:
    TScriptedDesigner(TMosUnit* unit, std::string name, std::vector<std::string>& log)
        : TRecordingDesigner(unit, name, log), Name(std::move(name)), Calls(log)
    {
    }

    std::vector<TPropertyRow> Properties;
    std::vector<std::string> Events{"actionPerformed"};
    std::vector<std::string> CustomEditors;
    std::string ActiveForm;
    int RenameAnswer = 0;
    int DefaultProperty = -1;
    int DefaultEvent = -1;
    std::map<std::string, TMosProcedure*> Handlers; // event -> handler
    bool ThrowOnAdd = false;

    void GetProperties(TStringList* list) override
    {
        list->Clear();
        for (const TPropertyRow& row : Properties) {
            auto type = TVDJavaType::FromJavaName(row.JavaType);
            type->CurrentValue = row.Value;
            if (!row.Enum.empty()) {
                type->EnumValues = std::make_unique<TStringList>();
                for (const std::string& value : row.Enum)
                    type->EnumValues->Add(value);
            }
            list->AddObject(row.Name, type.release());
        }
        DefaultPropertyRow = DefaultProperty;
        Calls.push_back(Name + " GetProperties");
    }
    void GetEvents(TStringList* list) override
    {
        list->Clear();
        for (const std::string& event : Events) {
            auto info = std::make_unique<TVDEventInfo>();
            info->Listener = "java.awt.event.ActionListener";
            info->Parameters = std::make_unique<TSymbolTable>();
            auto parameter = std::make_unique<TSymbol>("e", true, false, false, std::uint8_t{1},
                                                       "java.awt.event.ActionEvent", 8, "e");
            info->Parameters->AddSymbol(parameter);
            list->AddObject(event, info.release());
        }
        DefaultEventRow = DefaultEvent;
    }
    bool SupportsCustomEditor(const std::string& property) override
    {
        return std::find(CustomEditors.begin(), CustomEditors.end(), property) != CustomEditors.end();
    }
    std::string GetActiveForm() override { return ActiveForm; }
    void SetBoolValue(const std::string& p, bool v) override { Call("SetBoolValue", p, v ? "true" : "false"); }
    void SetByteValue(const std::string& p, std::uint8_t v) override { Call("SetByteValue", p, std::to_string(v)); }
    void SetCharValue(const std::string& p, char v) override { Call("SetCharValue", p, std::string(1, v)); }
    void SetShortValue(const std::string& p, std::int16_t v) override { Call("SetShortValue", p, std::to_string(v)); }
    void SetIntValue(const std::string& p, std::int32_t v) override { Call("SetIntValue", p, std::to_string(v)); }
    void SetFloatValue(const std::string& p, float v) override { Call("SetFloatValue", p, std::to_string(v)); }
    void SetStringValue(const std::string& p, const std::string& v) override { Call("SetStringValue", p, v); }
    void SetAsString(const std::string& p, const std::string& v) override { Call("SetAsString", p, v); }
    void SetLookAndFeel(int lookAndFeel) override { Call("SetLookAndFeel", std::to_string(lookAndFeel), ""); }
    void SetFormActive(const std::string& form) override { Call("SetFormActive", form, ""); }
    void NewForm(const std::string& form, bool menu, bool status) override
    {
        Call("NewForm", form, std::to_string(menu) + std::to_string(status));
    }
    void SetFormSize(std::int32_t w, std::int32_t h) override
    {
        Call("SetFormSize", std::to_string(w), std::to_string(h));
    }
    int RenameSelection(const std::string& name) override
    {
        Call("RenameSelection", name, "");
        return RenameAnswer;
    }
    void DeleteComponent(const std::string& name) override
    {
        Call("DeleteComponent", name, "");
        throw Exception("refused"); // swallowed by the main window
    }
    void RemoveComponent(void* component) override
    {
        Call("RemoveComponent", component ? "object" : "null", "");
    }
    TSymbol* AddComponent(void* component, const std::string& name, const std::string& className) override
    {
        if (ThrowOnAdd)
            throw Exception("the designer broke");
        return TRecordingDesigner::AddComponent(component, name, className);
    }
    void InvokeClassPropertyEditor(const std::string& p, const std::string& type, const std::string& value) override
    {
        Call("InvokeClassPropertyEditor", p, type + " " + value);
    }
    std::unique_ptr<TStringList> GetCurrentTags(const std::string&) override { return nullptr; }
    TMosProcedure* GetSelectedEventHandler(const std::string& event, const std::string& types) override
    {
        Call("GetSelectedEventHandler", event, types);
        const auto it = Handlers.find(event);
        return it == Handlers.end() ? nullptr : it->second;
    }
    TMosProcedure* AttachEventHandler(const std::string& event, const std::string& method, const symbol_list&,
                                      const std::string& caption) override
    {
        Call("AttachEventHandler", event, method + " " + caption);
        if (!GetUnit() || caption.empty())
            return nullptr;
        if (const auto it = Handlers.find(event); it != Handlers.end() && it->second->GetCaption() == caption)
            return it->second;
        TMosProcedure* made = GetUnit()->CreateProcedure(method, caption, false, false, acPublic, nullptr);
        Handlers[event] = made;
        return made;
    }

private:
    void Call(const std::string& what, const std::string& a, const std::string& b)
    {
        Calls.push_back(Name + " " + what + " " + a + (b.empty() ? "" : " " + b));
    }

    std::string Name;
    std::vector<std::string>& Calls;
};

class TMainDesignerTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        InstallChartServices();
        InstallFormCacheFactory();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return mrAbort;
        });
        if (WithFactory())
            SetPanelcraftFactory(
                {[this]() -> std::unique_ptr<CPanelcraft> {
                     auto made = std::make_unique<TScriptedDesigner>(nullptr, "default", Log);
                     Default = made.get();
                     return made;
                 },
                 [this](const std::string& name, TMosUnit* unit, bool start) -> std::unique_ptr<CPanelcraft> {
                     Log.push_back("create " + name + (start ? " started" : ""));
                     auto made = std::make_unique<TScriptedDesigner>(unit, name, Log);
                     made->Properties = {{"name", "java.lang.String", name.c_str(), {}}};
                     made->ActiveForm = name;
                     Made.push_back(made.get());
                     return made;
                 }});
        Make();
        Settle();
    }
    void TearDown() override
    {
        if (FormUnit)
            GetClassRegistry()->UnregisterTemporary(FormClass);
        Window.reset();
        SetPanelcraftFactory({});
        FormUnit.reset();
        RemoveFormCacheFactory();
        RemoveChartServices();
        TMainFormTest::TearDown();
    }
    virtual bool WithFactory() const { return true; }

    void RegisterFormClass()
    {
        if (FormUnit)
            return;
        FormUnit = std::make_unique<TMosUnit>("Form", FormClass, false, ukFlowchart, "java.lang.Object");
        FormUnit->CreateProcedure("show", "Show", false, false, acPublic, nullptr);
        ASSERT_TRUE(GetClassRegistry()->RegisterUnit(FormUnit.get(), true));
    }
    TMosApplication& NewProject()
    {
        auto project = std::make_unique<TMosApplication>();
        project->SetTitle("Shop");
        project->SetKind(akWindowApplication);
        TMosProcedure* run = nullptr;
        project->CreateMainUnit("Shop", run);
        Window->SetProject(std::move(project));
        return *Window->GetProject();
    }
    // A project with one form made by New Form; its designer.
    TScriptedDesigner& NewForm()
    {
        RegisterFormClass();
        if (!Window->GetProject())
            NewProject();
        Window->Item("NewForm1")->trigger();
        EXPECT_FALSE(Made.empty());
        return *Made.back();
    }
    void Fill(TScriptedDesigner& designer)
    {
        TStringList list;
        designer.GetProperties(&list);
        Window->FillPropertyGrid(&list);
        Records.emplace_back(std::move(list));
        Log.clear();
    }
    void Edit(int row, const std::string& text)
    {
        Window->PropertyGrid->SetCellStr(1, row, text);
        Window->PropertyGrid->OnCellChanged(Window->PropertyGrid, 1, row);
    }
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessage(FindWindow("TfrmMain", nullptr), msg, wParam, lParam);
    }
    // Sent from another thread, served by the main thread's loop.
    LRESULT SendFromThread(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        LRESULT result = -1;
        std::atomic<bool> done{false};
        std::thread sender([&] {
            result = SendMessage(FindWindow("TfrmMain", nullptr), msg, wParam, lParam);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        sender.join();
        return result;
    }
    std::vector<std::string> Column(TParameterGrid* grid, int col) const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < grid->GetRowCount(); ++row)
            texts.push_back(grid->GetCellStr(col, row));
        return texts;
    }
    std::vector<std::string> MenuCaptions(QMenu* menu) const
    {
        std::vector<std::string> captions;
        for (QAction* item : menu->actions())
            captions.push_back(FromQString(item->text()));
        return captions;
    }
    bool Logged(const std::string& line) const { return std::find(Log.begin(), Log.end(), line) != Log.end(); }

    std::vector<std::string> Log;
    TScriptedDesigner* Default = nullptr;
    std::vector<TScriptedDesigner*> Made;
    std::unique_ptr<TMosUnit> FormUnit;
    // Records of the lists the tests fill the grids from.
    struct THeld {
        explicit THeld(TStringList&& list) : List(std::move(list)) {}
        ~THeld()
        {
            for (int i = 0; i < List.GetCount(); ++i)
                delete static_cast<TObject*>(List.GetObject(i));
        }
        TStringList List;
    };
    std::list<THeld> Records;
};

class TNoDesignerTest : public TMainDesignerTest {
protected:
    bool WithFactory() const override { return false; }
};

} // namespace

TEST_F(TNoDesignerTest, PaletteSaysSoAndNewFormWritesTheReason)
{
    EXPECT_EQ(Window->GetDesigner(), nullptr);
    ASSERT_NE(Window->GetPaletteNote(), nullptr);
    EXPECT_EQ(FromQString(Window->GetPaletteNote()->text()), "The window designer is not installed.");
    RegisterFormClass();
    NewProject();
    Window->Item("tbNewForm")->trigger();
    EXPECT_EQ(Lines().back(), "Form creation error: The window designer is not installed.");
    // The unit stands without its designer.
    EXPECT_NE(Window->GetProject()->FindUnit("VDForm Shop 0"), nullptr);
}

TEST_F(TMainDesignerTest, DefaultDesignerIsMadeAtStartAndThePaletteStaysItsOwnWindowOffscreen)
{
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(Window->GetDesigner(), Default);
    EXPECT_EQ(Window->GetDefaultDesigner(), Default);
    EXPECT_EQ(Window->GetPaletteWindow(), 0u);
    ASSERT_NE(Window->GetPaletteNote(), nullptr);
    EXPECT_EQ(FromQString(Window->GetPaletteNote()->text()), "The component palette is shown in its own window.");
    EXPECT_TRUE(Window->Item("NewForm1")->isEnabled());
    EXPECT_TRUE(Window->Item("tbNewForm")->isEnabled());
    EXPECT_EQ(Window->PropertyGrid->parentWidget()->parentWidget(), Window->ScrollBox1);
    EXPECT_EQ(Window->EventGrid->parentWidget(), Window->EventView);
}

TEST_F(TMainDesignerTest, PropertyTypesGiveTheirStylesAndAlignments)
{
    TScriptedDesigner& designer = *Default;
    designer.Properties = {
        {"enabled", "boolean", "True", {}},   {"size", "byte", "3", {}},       {"key", "char", "k", {}},
        {"count", "short", "4", {}},          {"width", "int", "80", {}},      {"scale", "double", "1.5", {}},
        {"text", "java.lang.String", "Hi", {}}, {"font", "java.awt.Font", "Dialog", {}},
        {"color", "int", "0", {}},            {"align", "int", "LEFT", {"CENTER", "LEFT", "RIGHT"}},
    };
    designer.CustomEditors = {"color"};
    Fill(designer);
    TParameterGrid* grid = Window->PropertyGrid;
    ASSERT_EQ(grid->GetRowCount(), 10);
    struct TExpected {
        std::uint8_t Style;
        TAlignment Alignment;
    };
    const TExpected expected[] = {
        {gcsSimple, taLeftJustify},   {gcsSimple, taRightJustify}, {gcsSimple, taLeftJustify},
        {gcsSimple, taRightJustify},  {gcsSimple, taRightJustify}, {gcsSimple, taRightJustify},
        {gcsSimple, taLeftJustify},   {gcsEllipsis, taLeftJustify}, {gcsEllipsis, taRightJustify},
        {gcsPickList, taLeftJustify},
    };
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(grid->GetCellStr(0, row));
        const TGridCell* cell = grid->GetCell(1, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->EditStyle, expected[row].Style);
        EXPECT_EQ(cell->Alignment, expected[row].Alignment);
        EXPECT_EQ(cell->Text, designer.Properties[static_cast<std::size_t>(row)].Value);
        EXPECT_NE(cell->Obj, nullptr);
    }
    ASSERT_NE(grid->GetCell(1, 9)->PickList, nullptr);
    EXPECT_EQ(grid->GetCell(1, 9)->PickList->GetText(), "CENTER\r\nLEFT\r\nRIGHT\r\n");
}

TEST_F(TMainDesignerTest, CellEditsCallTheRightSetterWithTheRightValue)
{
    TScriptedDesigner& designer = *Default;
    designer.Properties = {
        {"enabled", "boolean", "True", {}}, {"size", "byte", "3", {}},      {"key", "char", "k", {}},
        {"count", "short", "4", {}},        {"width", "long", "80", {}},    {"scale", "float", "1.5", {}},
        {"text", "java.lang.String", "", {}}, {"font", "java.awt.Font", "", {}},
        {"align", "int", "LEFT", {"CENTER", "LEFT"}},
    };
    Fill(designer);
    const struct {
        int Row;
        const char* Text;
        const char* Call; // empty: nothing reaches the designer
    } cases[] = {
        {0, "True", "default SetBoolValue enabled true"},   {0, "true", "default SetBoolValue enabled false"},
        {0, "Yes", "default SetBoolValue enabled false"},   {1, "200", "default SetByteValue size 200"},
        {1, "x7", "default GetProperties"},                 {2, "Zed", "default SetCharValue key Z"},
        {2, "", ""},                                        {3, "-12", "default SetShortValue count -12"},
        {4, " 42 ", "default SetIntValue width 42"},        {4, "4.2", "default GetProperties"},
        {5, "2.5", "default SetFloatValue scale 2.500000"}, {5, "2,5", "default GetProperties"},
        {6, "Hello", "default SetStringValue text Hello"}, {7, "Serif", "default SetAsString font Serif"},
        {8, "CENTER", "default SetAsString align CENTER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + " " + c.Text);
        Log.clear();
        Edit(c.Row, c.Text);
        // The grid may read the properties back after a call; the call comes first.
        EXPECT_EQ(Log.empty() ? std::string() : Log.front(), c.Call);
    }
    // Column 0 is not written back.
    Log.clear();
    Window->PropertyGrid->OnCellChanged(Window->PropertyGrid, 0, 6);
    EXPECT_TRUE(Log.empty());
}

// A word typed into a number keeps the property's value (taken as 0 it made
// a form or a control lose its size), and the cell shows that value again.
TEST_F(TMainDesignerTest, ANumberCellThatGetsNoNumberKeepsItsValue)
{
    TScriptedDesigner& designer = *Default;
    designer.Properties = {{"size", "byte", "3", {}}, {"count", "short", "4", {}}, {"height", "int", "240", {}},
                           {"scale", "float", "1.5", {}}};
    Fill(designer);
    const struct {
        int Row;
        const char* Text;
        const char* Shown;
    } cases[] = {{0, "x7", "3"}, {1, "", "4"}, {2, "Hello, world", "240"}, {2, "4.2", "240"}, {3, "2,5", "1.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + " " + c.Text);
        Log.clear();
        Edit(c.Row, c.Text);
        for (const std::string& call : Log)
            EXPECT_EQ(call.find("Set"), std::string::npos) << call;
        EXPECT_EQ(Window->PropertyGrid->GetCellStr(1, c.Row), c.Shown);
    }
}

TEST_F(TMainDesignerTest, NameRenamesTheSelectionAndATakenNameSaysSoAndTheGridShowsTheNameKept)
{
    TScriptedDesigner& designer = *Default;
    designer.Properties = {{"Name", "java.lang.String", "button1", {}}};
    Fill(designer);
    Edit(0, "ok");
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front(), "default RenameSelection ok");
    EXPECT_TRUE(Boxes.empty());
    designer.RenameAnswer = 255;
    Edit(0, "taken");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "\"taken\" cannot be the name: another control of the form has it. button1 keeps its name.");
    EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbOK));
    // The script's designer keeps its name: the grid shows that, not the refused one.
    EXPECT_EQ(Window->PropertyGrid->GetCellStr(1, 0), "button1");
}

TEST_F(TMainDesignerTest, DoubleClickStepsAnEnumerationAndWrapsToTheFirst)
{
    TScriptedDesigner& designer = *Default;
    designer.Properties = {{"align", "int", "LEFT", {"CENTER", "LEFT", "RIGHT"}}, {"width", "int", "3", {}}};
    Fill(designer);
    TParameterGrid* grid = Window->PropertyGrid;
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        grid->OnCellDblClick(grid, 1, 0);
        seen.push_back(grid->GetCellStr(1, 0));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"RIGHT", "CENTER", "LEFT"}));
    EXPECT_TRUE(Logged("default SetAsString align CENTER"));
    grid->SetCellStr(1, 0, "unknown");
    grid->OnCellDblClick(grid, 1, 0);
    EXPECT_EQ(grid->GetCellStr(1, 0), "CENTER");
    Log.clear();
    grid->OnCellDblClick(grid, 1, 1);
    EXPECT_EQ(grid->GetCellStr(1, 1), "3") << "not enumerated";
}

TEST_F(TMainDesignerTest, ClassPropertyButtonOpensTheDesignersEditor)
{
    TScriptedDesigner& designer = *Default;
    designer.Properties = {{"font", "java.awt.Font", "Dialog", {}}};
    Fill(designer);
    Window->PropertyGrid->OnGridButtonPress(Window->PropertyGrid, 1, 0);
    EXPECT_TRUE(Logged("default InvokeClassPropertyEditor font java.awt.Font Dialog")) << Log.size();
    // No window is searched offscreen: nothing is hosted, and the result
    // still arrives as a message.
    const std::string name = "font";
    const std::string value = "Serif";
    EXPECT_EQ(SendFromThread(MsgPropertyEditorResult, reinterpret_cast<WPARAM>(name.c_str()),
                             reinterpret_cast<LPARAM>(value.c_str())),
              0);
    EXPECT_EQ(Window->PropertyGrid->GetCellStr(1, 0), "Serif");
    EXPECT_EQ(Send(MsgPropertyEditorResult, reinterpret_cast<WPARAM>(name.c_str()), 0), 0);
    EXPECT_EQ(Window->PropertyGrid->GetCellStr(1, 0), "Serif");
}

TEST_F(TMainDesignerTest, NewFormMakesTheUnitWithItsDesignerAndEditFormSwitchesTheGrids)
{
    TScriptedDesigner& first = NewForm();
    TMosApplication& project = *Window->GetProject();
    TMosUnit* unit = project.FindUnit("VDForm Shop 0");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->GetFlags().Test(ufFormUnit));
    EXPECT_EQ(project.GetFormCache()->GetDesigner(unit), &first);
    EXPECT_EQ(Window->GetDesigner(), &first);
    EXPECT_TRUE(Logged("create VDForm Shop 0 started"));
    EXPECT_TRUE(Logged("VDForm Shop 0 SetStringValue name VDForm Shop 0"));
    EXPECT_EQ(Column(Window->PropertyGrid, 0), std::vector<std::string>{"name"});
    EXPECT_EQ(Column(Window->EventGrid, 0), std::vector<std::string>{"actionPerformed"});
    EXPECT_EQ(Window->EventGrid->GetCell(1, 0)->EditStyle, gcsEllipsis);

    SendFromThread(MsgCreateNewForm);
    ASSERT_EQ(Made.size(), 2u);
    TScriptedDesigner& second = *Made.back();
    EXPECT_EQ(Window->GetDesigner(), &second);
    EXPECT_TRUE(Window->Item("EditForm1")->isEnabled());
    EXPECT_EQ(MenuCaptions(Window->Menu("EditForm1")), (std::vector<std::string>{"VDForm Shop 0", "VDForm Shop 1"}));
    Window->FormsMenuPopup();
    EXPECT_EQ(MenuCaptions(Window->GetFormsDropDown()), MenuCaptions(Window->Menu("EditForm1")));

    Log.clear();
    second.ActiveForm.clear(); // the designer names no form: nothing follows it
    Window->Menu("EditForm1")->actions().front()->trigger();
    EXPECT_EQ(Window->GetDesigner(), &first);
    EXPECT_TRUE(Logged("VDForm Shop 0 SetFormActive VDForm Shop 0"));
    EXPECT_TRUE(Logged("VDForm Shop 0 GetProperties"));
    EXPECT_EQ(Column(Window->PropertyGrid, 1), std::vector<std::string>{"VDForm Shop 0"});
}

TEST_F(TMainDesignerTest, ClosingTheProjectGoesBackToTheDefaultDesigner)
{
    NewForm();
    Window->SetProject(nullptr);
    EXPECT_EQ(Window->GetDesigner(), Default);
    EXPECT_FALSE(Window->Item("EditForm1")->isEnabled());
    NewProject();
    EXPECT_EQ(Window->GetDesigner(), Default);
}

TEST_F(TMainDesignerTest, FormChangedFollowsTheDesignerAndAnUnknownFormKeepsIt)
{
    TScriptedDesigner& first = NewForm();
    Window->Item("NewForm1")->trigger();
    EXPECT_EQ(Window->GetDesigner(), Made.back());
    const std::string name = "VDForm Shop 0";
    SendFromThread(MsgFormChanged, 0, reinterpret_cast<LPARAM>(name.c_str()));
    EXPECT_EQ(Window->GetDesigner(), &first);
    const std::string unknown = "Nowhere";
    Send(MsgFormChanged, 0, reinterpret_cast<LPARAM>(unknown.c_str()));
    EXPECT_EQ(Window->GetDesigner(), &first);
    EXPECT_NE(LogText().find("No unit for form: Nowhere found..."), std::string::npos);
}

TEST_F(TMainDesignerTest, EventButtonWithoutHandlerProposesNameAndEventAndOpensTheNewHandler)
{
    TScriptedDesigner& designer = NewForm();
    designer.Properties = {{"name", "java.lang.String", "okButton", {}}};
    Log.clear();
    // Posted from another thread, as the designer does when a control is selected.
    std::thread([] { PostMessage(FindWindow("TfrmMain", nullptr), MsgSetCurrentControl, 0, 0); }).join();
    Settle();
    ASSERT_EQ(Column(Window->PropertyGrid, 1), std::vector<std::string>{"okButton"});
    EXPECT_NE(LogText().find("Total properties returned to stringlist: 1"), std::string::npos);
    Window->EventGrid->OnGridButtonPress(Window->EventGrid, 1, 0);
    EXPECT_EQ(Window->EventGrid->GetCellStr(1, 0), "okButton_actionPerformed");
    EXPECT_TRUE(Logged("VDForm Shop 0 AttachEventHandler actionPerformed okButton_actionPerformed "
                       "okButton_actionPerformed"))
        << ::testing::PrintToString(Log);
    EXPECT_EQ(FromQString(Window->tabFlowViewer->tabText(Window->tabFlowViewer->currentIndex())),
              "VDForm Shop 0.okButton_actionPerformed");
    // With a handler the button opens it and attaches nothing.
    Log.clear();
    Window->EventGrid->OnCellDblClick(Window->EventGrid, 1, 0);
    EXPECT_FALSE(Logged("VDForm Shop 0 AttachEventHandler actionPerformed okButton_actionPerformed "
                        "okButton_actionPerformed"));
    EXPECT_TRUE(Logged("VDForm Shop 0 GetSelectedEventHandler actionPerformed java.awt.event.ActionEvent"))
        << (Log.empty() ? "" : Log.front());
    // A refill shows the handler's caption.
    Send(MsgSetCurrentControl);
    EXPECT_EQ(Window->EventGrid->GetCellStr(1, 0), "okButton_actionPerformed");
}

// A handler typed as a Java name is the method's name as typed, on the
// chart's Start and End too; other text is made one word by word (one that
// then is no Java name is refused: TWindowDesignerTest).
TEST_F(TMainDesignerTest, TypedHandlerNameIsTheMethodNameTheChartShows)
{
    const struct {
        const char* Typed;
        const char* Method;
    } cases[] = {{"button1_actionPerformed", "button1_actionPerformed"},
                 {"$onClick2", "$onClick2"},
                 {"ok pressed now", "OkPressedNow"},
                 {"click 2nd", "Click2nd"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        NewProject(); // each case's button1 is the only one of its project
        NewForm().Properties = {{"name", "java.lang.String", "button1", {}}};
        Send(MsgSetCurrentControl);
        ASSERT_GT(Window->EventGrid->GetRowCount(), 0);
        Log.clear();
        Window->EventGrid->SetCellStr(1, 0, c.Typed);
        Window->EventGrid->OnCellChanged(Window->EventGrid, 1, 0);
        const std::string call = std::string(" AttachEventHandler actionPerformed ") + c.Method + " " + c.Typed;
        EXPECT_TRUE(std::any_of(Log.begin(), Log.end(),
                                [&](const std::string& line) { return line.ends_with(call); }))
            << ::testing::PrintToString(Log);
        VDFlowChart* chart = Window->GetCurrentChart();
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(chart->getFirstNode(), nullptr);
        EXPECT_EQ(chart->getFirstNode()->GetDescription(), c.Method);
    }
}

TEST_F(TMainDesignerTest, DefaultRowsOutsideTheGridChangeNothing)
{
    TScriptedDesigner& designer = NewForm();
    designer.Properties = {{"font", "java.awt.Font", "Dialog", {}}};
    Send(MsgSetCurrentControl);
    for (int row : {-1, 1, 7}) {
        designer.DefaultProperty = row;
        designer.DefaultEvent = row;
        Send(MsgSetCurrentControl);
        Log.clear();
        EXPECT_EQ(SendFromThread(MsgTriggerDefaultPropertyEditor), 0);
        EXPECT_EQ(SendFromThread(MsgTriggerDefaultEventHandler), 0);
        EXPECT_TRUE(Log.empty()) << row << " " << Log.front();
        EXPECT_TRUE(Boxes.empty()) << "no range message";
    }
    designer.DefaultProperty = 0;
    designer.DefaultEvent = 0;
    Send(MsgSetCurrentControl);
    Log.clear();
    Send(MsgTriggerDefaultPropertyEditor);
    EXPECT_TRUE(Logged("VDForm Shop 0 InvokeClassPropertyEditor font java.awt.Font Dialog"));
    Send(MsgTriggerDefaultEventHandler);
    EXPECT_EQ(Window->EventGrid->GetCellStr(1, 0), "_actionPerformed") << "no name property";
}

TEST_F(TMainDesignerTest, NewControlAddsTheMemberAndTheNameQueryAnswersByTheConvertedName)
{
    TScriptedDesigner& designer = NewForm();
    TMosUnit* unit = designer.GetUnit();
    const std::string name = "ok Button";
    const std::string type = "javax.swing.JButton";
    TNamePair pair{name.c_str(), type.c_str()};
    int object = 0;
    EXPECT_EQ(SendFromThread(MsgNewControl, reinterpret_cast<WPARAM>(&object), reinterpret_cast<LPARAM>(&pair)), 0);
    ASSERT_NE(designer.FindComponentSymbol("ok Button", type), nullptr);
    // The member is named by the converted name, which the query converts too.
    EXPECT_TRUE(unit->GetSymbols()->Contains(CaptionToIdentifier("ok Button")));
    EXPECT_EQ(SendFromThread(MsgNewControl, 0, reinterpret_cast<LPARAM>("ok Button")), 1);
    for (const char* other : {"ok_Button", "cancel"})
        EXPECT_EQ(Send(MsgNewControl, 0, reinterpret_cast<LPARAM>(other)), 0) << other;
    // A null entry in the pair does nothing.
    TNamePair broken{nullptr, type.c_str()};
    const int before = unit->GetSymbols()->GetCount();
    EXPECT_EQ(Send(MsgNewControl, reinterpret_cast<WPARAM>(&object), reinterpret_cast<LPARAM>(&broken)), 0);
    EXPECT_EQ(unit->GetSymbols()->GetCount(), before);
    // A failure inside is written to the debug log.
    designer.ThrowOnAdd = true;
    EXPECT_EQ(Send(MsgNewControl, reinterpret_cast<WPARAM>(&object), reinterpret_cast<LPARAM>(&pair)), 0);
    EXPECT_NE(LogText().find("Main OnNewControl: the designer broke"), std::string::npos);
}

TEST_F(TMainDesignerTest, DeleteControlReachesTheDesignerAndItsFailureIsSwallowed)
{
    NewForm();
    Log.clear();
    const std::string name = "okButton";
    EXPECT_EQ(SendFromThread(MsgDeleteControl, 0, reinterpret_cast<LPARAM>(name.c_str())), 0);
    EXPECT_TRUE(Logged("VDForm Shop 0 DeleteComponent okButton"));
}

TEST_F(TMainDesignerTest, AdvancedPropertiesHandsTheLookAndFeelToTheCurrentDesigner)
{
    NewForm();
    Log.clear();
    ModalAnswer = [](QWidget& form) {
        if (auto* options = dynamic_cast<TEnvOpts*>(&form))
            options->LookAndFeel->SetItemIndex(2);
        return mrOk;
    };
    Window->Item("AdvancedProperties1")->trigger();
    EXPECT_TRUE(Logged("VDForm Shop 0 SetLookAndFeel 2"));
}

TEST_F(TMainDesignerTest, GridsShowTheirRows)
{
    TScriptedDesigner& designer = *Default;
    designer.Properties = {{"text", "java.lang.String", "Hello", {}}, {"width", "int", "80", {}}};
    Fill(designer);
    Window->PageControl1->setCurrentIndex(1);
    Window->show();
    Window->resize(800, 600);
    Settle();
    const QImage image = Window->PropertyGrid->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Text was drawn in both columns of the first rows: dark pixels there.
    auto darkIn = [&image](int x0, int x1) {
        int dark = 0;
        for (int y = 0; y < std::min(image.height(), 40); ++y)
            for (int x = x0; x < std::min(x1, image.width()); ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    const int middle = Window->PropertyGrid->GetLeftGrid()->width();
    EXPECT_GT(darkIn(0, middle), 10);
    EXPECT_GT(darkIn(middle + 4, image.width()), 10);
}
