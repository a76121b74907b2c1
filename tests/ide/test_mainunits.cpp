// The unit and procedure commands of the real main window, on a project
// made in code: the File menu's and the tree popup's, unit files in a
// temporary folder; and the two messages that open a procedure's page.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "controls/rxchecklistbox.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/insertprocfrm.h"
#include "flowchart/variablesfrm.h"
#include "model/inlinecode.h"
#include "model/inlinecodestore.h"
#include "ide/frmmethods.h"
#include "ide/newunit.h"
#include "ide/vdunitselect.h"
#include "model/flag.h"
#include "model/symboltable.h"
#include "model/unithandover.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/treeview.h"
#include "tests/ide/mainpagestest.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* UnitFilter = "Korvex Unit Files|*.kxc;*.cls|All Files|*.*";

class TMainUnitsTest : public TMainPagesFixture {
protected:
    void SetUp() override
    {
        TMainPagesFixture::SetUp();
        fs::create_directories(Path("work"));
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            // A removed unit is not written anywhere.
            return request.Text.starts_with("Save changes") ? int(mrNo) : BoxAnswer;
        });
        SetFileDialogAnswerer([this](TFileDialogRequest& request) {
            FileRequests.push_back(request);
            if (FileAnswer.empty())
                return false;
            request.Files = {FileAnswer};
            return true;
        });
        Project->AddListener(&Listener);
    }
    void TearDown() override
    {
        SetFileDialogAnswerer({});
        if (Window && Window->GetProject() == Project)
            Project->RemoveListener(&Listener);
        TMainPagesFixture::TearDown();
    }

    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessage(FindWindow("TfrmMain", nullptr), msg, wParam, lParam);
    }
    // A unit file written by the model itself.
    std::string WriteUnitFile(const std::string& name)
    {
        TMosUnit unit(name, name, false, ukFlowchart, "java.lang.Object");
        unit.CreateProcedure("go", "Go", false, false, acPublic, nullptr);
        const std::string path = Path("work/" + name + ".kxc");
        unit.SaveToFile(path);
        return path;
    }
    std::string WriteText(const std::string& name, const std::string& text)
    {
        const std::string path = Path("work/" + name);
        std::ofstream(path) << text;
        return path;
    }
    std::vector<std::string> UnitNames() const
    {
        std::vector<std::string> names;
        for (const TMosUnit* unit : Project->GetUnits())
            names.push_back(unit->GetName());
        return names;
    }
    std::vector<std::string> TreeTexts() const
    {
        std::vector<std::string> texts;
        for (TTreeNode* node : Window->AppView->Items().GetNodes())
            texts.push_back(node->GetText());
        return texts;
    }
    // Selects the tree node of the unit or procedure (null: the root) and
    // opens the popup as a right click does.
    void PopupOn(const void* data)
    {
        TTreeNodes& nodes = Window->AppView->Items();
        for (TTreeNode* node : nodes.GetNodes())
            if (node->GetData() == data)
                Window->AppView->SetSelected(node);
        Window->ReadTreeSelection();
        Window->UnitPopup->popup(QPoint(10, 10));
        Window->UnitPopup->hide();
    }
    std::vector<bool> PopupItems() const
    {
        std::vector<bool> state;
        for (const char* name : {"AddUnit1", "RemoveUnit1", "AddProcedure1", "RemoveProcedure1", "EditProcedure1"})
            state.push_back(Enabled(name));
        return state;
    }
    // The lines of the active Java-source page: its unit points at them.
    std::vector<std::string> EditorLines() const
    {
        std::vector<std::string> lines;
        const TMosUnit* unit = Window->JavaUnitOfPage(Window->ActivePage());
        const TStrings* shown = unit ? unit->GetJavaLines() : nullptr;
        for (int i = 0; shown && i < shown->GetCount(); ++i)
            lines.push_back(shown->Get(i));
        return lines;
    }
    int ProjectEvents(int event) const
    {
        return static_cast<int>(std::count(Events.begin(), Events.end(), event));
    }

    TMosUnit* Basket = nullptr;
    int BoxAnswer = mrOk;
    std::string FileAnswer; // empty: the file dialog is cancelled
    std::vector<TFileDialogRequest> FileRequests;
    std::vector<int> Events;
    TMosApplicationListener Listener{this, {}, [this](void*, TMosApplication*, int event, TMosUnit*) {
                                         Events.push_back(event);
                                     }};
};

} // namespace

// ------------------------------------------------------------ File menu

TEST_F(TMainUnitsTest, TheFourFileItemsFollowTheProject)
{
    const char* const names[] = {"NewUnit1", "JavaClass1", "AddUnit2", "RemoveUnit2"};
    for (const char* name : names)
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_FALSE(Enabled("LoadJavaFile1")) << "no command enables it";
    Project->RemoveListener(&Listener);
    Window->SetProject(nullptr);
    for (const char* name : names)
        EXPECT_FALSE(Enabled(name)) << name;
}

TEST_F(TMainUnitsTest, NewUnitTakesTheNameInheritsObjectAndJoinsTheProjectOnlyOnOk)
{
    for (const int answer : {int(mrCancel), int(mrOk)}) {
        ModalAnswer = [answer](QWidget& form) {
            auto& dialog = dynamic_cast<TNewUnit&>(form);
            EXPECT_FALSE(dialog.PackageName->isEnabled());
            dialog.UnitName->setText("Basket");
            return answer;
        };
        Window->Item("NewUnit1")->trigger();
    }
    EXPECT_EQ(Forms.size(), 2u);
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Shop", "Basket"}));
    const TMosUnit* basket = Project->FindUnit("Basket");
    EXPECT_EQ(basket->GetClassName(), "Basket");
    EXPECT_EQ(basket->GetParentClassName(), "java.lang.Object");
    EXPECT_EQ(basket->GetKind(), ukFlowchart);
    EXPECT_TRUE(basket->GetFlags().Test(ufInProject));
    EXPECT_EQ(ProjectEvents(aeUnitAdded), 1);
    const std::vector<std::string> tree = TreeTexts();
    EXPECT_NE(std::find(tree.begin(), tree.end(), "Basket"), tree.end());
}

TEST_F(TMainUnitsTest, NamesThatAreNoFileNameInTheProjectFolderMakeNoUnit)
{
    for (const char* command : {"NewUnit1", "JavaClass1"}) {
        for (const char* name : {"", "a/b", "..", "C:Demo", "back\\slash"}) {
            Boxes.clear();
            ModalAnswer = [name](QWidget& form) {
                dynamic_cast<TNewUnit&>(form).UnitName->setText(name);
                return int(mrOk);
            };
            Window->Item(command)->trigger();
            ASSERT_EQ(Boxes.size(), 1u) << command << " '" << name << "'";
            EXPECT_EQ(Boxes[0].Type, mtError);
            EXPECT_NE(Boxes[0].Text.find("\"" + std::string(name) + "\""), std::string::npos) << Boxes[0].Text;
        }
    }
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Shop"}));
    EXPECT_EQ(ProjectEvents(aeUnitAdded), 0);
}

// The dialog itself refuses a name no project could be saved under, says
// why and stays open; nothing is made until a usable name is typed.
TEST_F(TMainUnitsTest, TheNameDialogRefusesANameNoProjectCanBeSavedUnderAndStaysOpen)
{
    const struct {
        std::string Name;
        std::string Said;
    } names[] = {
        {"", "a name is needed"},
        {"Bad/Name", "it holds \"/\""},
        {"/tmp/Absolute", "it holds \"/\""},
        {"..", "it holds \"..\""},
        {".", "\".\" would hide its files"},
        {std::string(250, 'u'), "it is too long (250 characters); the longest is 200 characters"},
        {std::string("Demo.mpj\0", 9), "it holds a control character"},
        {"Tab\tbed", "it holds a control character"},
    };
    const std::vector<std::string> before = UnitNames();
    for (const char* command : {"NewUnit1", "JavaClass1"}) {
        for (const auto& bad : names) {
            SCOPED_TRACE(std::string(command) + " '" + bad.Name.substr(0, 20) + "'");
            Boxes.clear();
            bool stayedOpen = false;
            ModalAnswer = [&](QWidget& form) {
                auto& dialog = dynamic_cast<TNewUnit&>(form);
                dialog.UnitName->setText(ToQString(bad.Name));
                dialog.OKBtn->click();
                stayedOpen = dialog.result() == 0;
                dialog.CancelBtn->click();
                return dialog.result();
            };
            Window->Item(command)->trigger();
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Type, mtError);
            EXPECT_EQ(Boxes[0].Text.rfind("The unit name \"", 0), 0u) << Boxes[0].Text;
            EXPECT_NE(Boxes[0].Text.find(" cannot be used: " + bad.Said + "."), std::string::npos) << Boxes[0].Text;
            EXPECT_EQ(UnitNames(), before);
        }
    }
    EXPECT_EQ(ProjectEvents(aeUnitAdded), 0);
    EXPECT_TRUE(fs::is_empty(Path("work")));
    // A usable name typed into the same dialog is taken.
    ModalAnswer = [](QWidget& form) {
        auto& dialog = dynamic_cast<TNewUnit&>(form);
        dialog.UnitName->setText("Bad/Name");
        dialog.OKBtn->click();
        dialog.UnitName->setText("Basket");
        dialog.OKBtn->click();
        return dialog.result();
    };
    Window->Item("NewUnit1")->trigger();
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Shop", "Basket"}));
}

TEST_F(TMainUnitsTest, JavaClassShowsItsLinesOnANewPageWithTheCaretOnTheLast)
{
    struct TCase {
        std::string Package;
        std::string Name;
        std::string ClassName;
        std::vector<std::string> Lines;
    };
    const std::vector<TCase> cases = {
        {"app", "Demo", "app.Demo", {"package app;", "", "public class Demo {", "", "}"}},
        {"", "Plain", "Plain", {"public class Plain {", "", "}"}},
    };
    for (const TCase& c : cases) {
        std::string label;
        ModalAnswer = [&](QWidget& form) {
            auto& dialog = dynamic_cast<TNewUnit&>(form);
            label = FromQString(dialog.UnitNameLbl->text());
            EXPECT_TRUE(dialog.PackageName->isEnabled());
            dialog.UnitName->setText(ToQString(c.Name));
            dialog.PackageName->setText(ToQString(c.Package));
            return int(mrOk);
        };
        Window->Item("JavaClass1")->trigger();
        EXPECT_EQ(label, "Java Class Name:");
        const TMosUnit* unit = Project->FindUnit(c.Name);
        ASSERT_NE(unit, nullptr) << c.Name;
        EXPECT_EQ(unit->GetClassName(), c.ClassName);
        EXPECT_EQ(unit->GetKind(), ukExternal);
        for (int bit : {ufInProject, ufJavaSource, ufShownOnPage, ufJavaOnCodePage})
            EXPECT_TRUE(unit->GetFlags().Test(bit)) << c.Name << " bit " << bit;
        EXPECT_EQ(ActiveCaption(), c.Name);
        EXPECT_EQ(TfrmMain::PageTag(Window->ActivePage()), 0);
        EXPECT_EQ(EditorLines(), c.Lines);
        EXPECT_TRUE(Enabled("Print1"));
        EXPECT_TRUE(Enabled("Find1"));
    }
    ModalAnswer = [](QWidget&) { return int(mrCancel); };
    const int pages = Tabs().count();
    Window->Item("JavaClass1")->trigger();
    EXPECT_EQ(Tabs().count(), pages);
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Shop", "Demo", "Plain"}));
}

TEST_F(TMainUnitsTest, LoadJavaFileShowsTheFileUnderItsPathAndAlwaysGivesTheUnitFilterBack)
{
    const std::string java = WriteText("Hello.java", "class Hello {\n}\n");
    struct TCase {
        std::string Answer; // empty: cancelled
        bool Opens;
    };
    const std::vector<TCase> cases = {{"", false}, {Path("work/Missing.java"), false}, {java, true}};
    for (const TCase& c : cases) {
        FileRequests.clear();
        Boxes.clear();
        FileAnswer = c.Answer;
        const int pages = Tabs().count();
        const std::size_t units = Project->GetUnits().size();
        Window->LoadJavaFile1Click();
        ASSERT_EQ(FileRequests.size(), 1u);
        EXPECT_EQ(FileRequests[0].Filter, "Java Source Files|*.java|All Files|*.*");
        EXPECT_EQ(Window->OpenUnitDialog->GetFilter(), UnitFilter) << c.Answer;
        if (!c.Opens) {
            EXPECT_EQ(Tabs().count(), pages) << c.Answer;
            EXPECT_EQ(Project->GetUnits().size(), units) << c.Answer;
            EXPECT_EQ(Boxes.size(), c.Answer.empty() ? 0u : 1u) << "the file error";
            continue;
        }
        EXPECT_EQ(ActiveCaption(), java);
        EXPECT_EQ(EditorLines(), (std::vector<std::string>{"class Hello {", "}"}));
        const TMosUnit* unit = Project->FindUnit("Hello");
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(unit->IsJavaSource());
        EXPECT_EQ(Window->JavaUnitOfPage(Window->ActivePage()), unit);
    }
    // A second unit of the name would be saved over the first.
    Boxes.clear();
    FileAnswer = java;
    const std::size_t units = Project->GetUnits().size();
    Window->LoadJavaFile1Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("the project already has a unit of that name"), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(Project->GetUnits().size(), units);
}

TEST_F(TMainUnitsTest, LoadJavaFileWithoutAProjectKeepsItsUnitAsLongAsThePage)
{
    const std::string java = WriteText("Loose.java", "class Loose {}\n");
    Project->RemoveListener(&Listener);
    Window->SetProject(nullptr);
    FileAnswer = java;
    Window->LoadJavaFile1Click();
    ASSERT_EQ(Tabs().count(), 1);
    TMosUnit* unit = Window->JavaUnitOfPage(Window->ActivePage());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), "Loose");
    Window->ClosePage(Window->ActivePage());
    EXPECT_EQ(Tabs().count(), 0);
}

TEST_F(TMainUnitsTest, AddUnitFromTheMenuGivesPictureNineAndFromThePopupNone)
{
    const std::string extra = WriteUnitFile("Extra");
    const std::string other = WriteUnitFile("Other");
    FileAnswer = extra;
    Window->Item("AddUnit2")->trigger();
    FileAnswer = other;
    PopupOn(Shop);
    Window->Item("AddUnit1")->trigger();

    ASSERT_EQ(FileRequests.size(), 2u);
    EXPECT_EQ(FileRequests[0].Title, "Open A Korvex Project");
    EXPECT_EQ(FileRequests[0].Filter, UnitFilter);
    EXPECT_EQ(FileRequests[1].Title, "Add Unit To Projrct");
    EXPECT_EQ(FileRequests[1].Filter, "Korvex Unit Files|*.kxc|All Files|*.*");
    EXPECT_EQ(FileRequests[1].DefaultExt, "kxc");
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Shop", "Extra", "Other"}));
    EXPECT_EQ(Project->FindUnit("Extra")->GetPictures().size(), 1u);
    EXPECT_TRUE(Project->FindUnit("Other")->GetPictures().empty());
    EXPECT_EQ(Project->FindUnit("Other")->GetProcedures().size(), 1u) << "read from the file";
    EXPECT_EQ(ProjectEvents(aeUnitAdded), 2);
    EXPECT_TRUE(Boxes.empty());

    // Cancelled: nothing.
    FileAnswer.clear();
    Window->Item("AddUnit2")->trigger();
    EXPECT_EQ(Project->GetUnits().size(), 3u);
}

TEST_F(TMainUnitsTest, AFileTheUnitReaderRefusesIsReportedAndNothingIsAdded)
{
    struct TCase {
        std::string File;
        TMsgDlgType Type;
        std::string Text; // empty: the file error
    };
    std::string whole;
    {
        std::ifstream in(WriteUnitFile("Whole"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::vector<TCase> cases = {
        {WriteText("junk.kxc", "this is no unit"), mtError, "File is Corrupted."},
        {WriteText("empty.kxc", ""), mtError, "File is Corrupted."},
        {WriteText("cut.kxc", whole.substr(0, 40)), mtError, ""},
        {Path("work/missing.kxc"), mtError, ""},
    };
    for (const char* command : {"AddUnit2", "AddUnit1"}) {
        for (const TCase& c : cases) {
            Boxes.clear();
            FileAnswer = c.File;
            Window->Item(command)->trigger();
            ASSERT_EQ(Boxes.size(), 1u) << command << " " << c.File;
            EXPECT_EQ(Boxes[0].Type, c.Type);
            if (!c.Text.empty())
                EXPECT_EQ(Boxes[0].Text, c.Text);
            else
                EXPECT_NE(Boxes[0].Text.find(fs::path(c.File).filename().string()), std::string::npos)
                    << Boxes[0].Text;
            EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Shop"})) << command << " " << c.File;
        }
    }
    EXPECT_EQ(ProjectEvents(aeUnitAdded), 0);
}

// A unit file's own name names the files a save writes: both Add Unit
// commands refuse every name New Unit refuses, with its message (a control
// character shown as '?'), and add nothing; the names it takes are taken.
TEST_F(TMainUnitsTest, AUnitWhoseStoredNameNewUnitWouldRefuseIsNotAdded)
{
    const struct {
        std::string Name;
        std::string Said;
        std::string Shown;
    } refused[] = {
        {"a/b", "it holds \"/\"", "a/b"},
        {"../evil", "it holds \"/\"", "../evil"},
        {"/tmp/Absolute", "it holds \"/\"", "/tmp/Absolute"},
        {"..", "it holds \"..\"", ".."},
        {"Up..", "it holds \"..\"", "Up.."},
        {".", "\".\" would hide its files", "."},
        {"back\\slash", "it holds \"\\\"", "back\\slash"},
        {"C:x", "it holds \":\"", "C:x"},
        {"", "a name is needed", ""},
        {" ", "it is only blanks", " "},
        {"    ", "it is only blanks", "    "},
        {"Tab\tbed", "it holds a control character", "Tab?bed"},
        {"Line\nfeed", "it holds a control character", "Line?feed"},
        {"Bell\x07", "it holds a control character", "Bell?"},
        {"\x1B[2JClear", "it holds a control character", "?[2JClear"},
        {"Del\x7F", "it holds a control character", "Del?"},
        {std::string(201, 'n'), "it is too long (201 characters); the longest is 200 characters",
         std::string(60, 'n') + "..."},
        {std::string(252, 'n'), "it is too long (252 characters); the longest is 200 characters",
         std::string(60, 'n') + "..."},
        {std::string(300, 'n'), "it is too long (300 characters); the longest is 200 characters",
         std::string(60, 'n') + "..."},
    };
    int i = 0;
    for (const auto& bad : refused) {
        const std::string file = Path("work/stored" + std::to_string(i++) + ".kxc");
        TMosUnit(bad.Name, "Stored", false, ukFlowchart, "java.lang.Object").SaveToFile(file);
        for (const char* command : {"AddUnit2", "AddUnit1"}) {
            SCOPED_TRACE(std::string(command) + " '" + bad.Shown + "'");
            Boxes.clear();
            FileAnswer = file;
            PopupOn(Shop);
            Window->Item(command)->trigger();
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Type, mtError);
            EXPECT_EQ(Boxes[0].Text, "The unit name \"" + bad.Shown + "\" cannot be used: " + bad.Said +
                                         ". Its files are named after it in the project folder.");
            EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Shop"}));
        }
    }
    EXPECT_EQ(ProjectEvents(aeUnitAdded), 0);

    const std::vector<std::string> taken = {std::string(200, 't'), "Demo Constants", " Lead", "x.y"};
    for (const std::string& name : taken) {
        SCOPED_TRACE(name);
        Boxes.clear();
        FileAnswer = WriteUnitFile(name);
        Window->Item("AddUnit2")->trigger();
        EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
        EXPECT_NE(Project->FindUnit(name), nullptr);
    }
}

// ------------------------------------------------------------ the popup and removing

TEST_F(TMainUnitsTest, AUnitWhoseNameTheProjectHasIsNotAddedAgain)
{
    const std::string extra = WriteUnitFile("Extra");
    const std::string shop = WriteUnitFile("Shop");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"AddUnit2", extra}, {"AddUnit1", extra}, {"AddUnit2", shop}};
    FileAnswer = extra;
    Window->Item("AddUnit2")->trigger();
    Project->SetProjectPath(Path("saved/Shopping.mpj"));
    for (const auto& [command, file] : cases) {
        Boxes.clear();
        FileAnswer = file;
        if (std::string(command) == "AddUnit1")
            PopupOn(Shop);
        Window->Item(command)->trigger();
        ASSERT_EQ(Boxes.size(), 1u) << command << " " << file;
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_NE(Boxes[0].Text.find(fs::path(file).stem().string()), std::string::npos) << Boxes[0].Text;
        EXPECT_NE(Boxes[0].Text.find(file), std::string::npos) << "the file chosen: " << Boxes[0].Text;
        EXPECT_NE(Boxes[0].Text.find(Path("saved/" + fs::path(file).filename().string())), std::string::npos)
            << "the project's file of that unit: " << Boxes[0].Text;
    }
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Shop", "Extra"}));
    EXPECT_EQ(ProjectEvents(aeUnitAdded), 1);
}

TEST_F(TMainUnitsTest, ThePopupOffersWhatTheSelectedNodeAllows)
{
    TMosUnit* main = AddUnit("Main");
    main->SetMainUnit(true);
    Window->OpenProcedurePage(Total); // its page marks it as always made: still the user's to remove
    struct TCase {
        const char* Node;
        const void* Data;
        std::vector<bool> Items; // add unit, remove unit, add, remove, edit procedure
    };
    const std::vector<TCase> cases = {
        {"project", nullptr, {true, false, false, false, false}},
        {"main unit", main, {true, false, true, false, false}},
        {"unit", Shop, {true, true, true, false, false}},
        {"procedure", Calc, {true, true, true, true, true}},
        {"procedure with a page", Total, {true, true, true, true, true}},
    };
    for (const TCase& c : cases) {
        PopupOn(c.Data);
        EXPECT_EQ(PopupItems(), c.Items) << c.Node;
    }
}

TEST_F(TMainUnitsTest, RemoveUnitAsksAndOnlyYesRemoves)
{
    Window->OpenProcedurePage(Calc);
    for (const int answer : {int(mrCancel), int(mrNo), int(mrYes)}) {
        Boxes.clear();
        BoxAnswer = answer;
        PopupOn(Shop);
        Window->Item("RemoveUnit1")->trigger();
        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes[0].Text, "Remove Unit: Shop");
        EXPECT_EQ(Boxes[0].Type, mtConfirmation);
        EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
        EXPECT_EQ(UnitNames().size(), answer == mrYes ? 0u : 1u) << answer;
    }
    EXPECT_EQ(ProjectEvents(aeUnitRemoved), 1);
    EXPECT_EQ(Tabs().count(), 0) << "its page closed";
}

TEST_F(TMainUnitsTest, RemoveUnitFromProjectRemovesTheChosenUnitOnly)
{
    AddUnit("Basket");
    struct TCase {
        std::string Choice; // empty: no list item selected
        int Answer;
        std::vector<std::string> Left;
    };
    const std::vector<TCase> cases = {
        {"", mrOk, {"Shop", "Basket"}},
        {"Shop", mrCancel, {"Shop", "Basket"}},
        {"Shop", mrOk, {"Basket"}},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> listed;
        ModalAnswer = [&](QWidget& form) {
            auto& dialog = dynamic_cast<TVDUnitSelect&>(form);
            TRxCustomListBox& list = *dialog.UnitList;
            listed.clear();
            list.SetItemIndex(-1);
            for (int i = 0; i < list.Items().GetCount(); ++i) {
                listed.push_back(list.Items().Get(i));
                if (list.Items().Get(i) == c.Choice)
                    list.SetItemIndex(i);
            }
            return c.Answer;
        };
        Window->Item("RemoveUnit2")->trigger();
        EXPECT_EQ(UnitNames(), c.Left) << c.Choice << " " << c.Answer;
    }
    EXPECT_EQ(ProjectEvents(aeUnitRemoved), 1);
}

TEST_F(TMainUnitsTest, RemoveProcedureClosesItsPageAndEditProcedureOpensIt)
{
    PopupOn(Print);
    Window->Item("EditProcedure1")->trigger();
    EXPECT_EQ(ActiveCaption(), "Shop.Print");
    // Opening marked it as always made; a procedure that is not is removable.
    Print->GetFlags().Reset(pfAlwaysMethod);
    PopupOn(Print);
    ASSERT_TRUE(Enabled("RemoveProcedure1"));
    Window->Item("RemoveProcedure1")->trigger();
    EXPECT_EQ(Tabs().count(), 0);
    EXPECT_EQ(Shop->GetProcedures().size(), 2u);
    const std::vector<std::string> tree = TreeTexts();
    EXPECT_EQ(std::find(tree.begin(), tree.end(), " Print"), tree.end());
}

// A procedure that its unit's inline Java calls goes only after a question
// that names the call; No keeps it.
TEST_F(TMainUnitsTest, RemovingAProcedureThatInlineJavaCallsAsksFirst)
{
    InstallInlineCodeCache();
    struct TRestore {
        ~TRestore() { SetInlineCodeStoreFactory({}); }
    } restore;
    TMosUnit* till = AddUnit("Till");
    TMosProcedure* open = till->CreateProcedure("open", "Open", false, false, acPublic, nullptr);
    TMosProcedure* sell = till->CreateProcedure("sell", "Sell", false, false, acPublic, nullptr);
    VDInlineCode* code = till->NewInlineCodePage(sell);
    ASSERT_NE(code, nullptr);
    TStrings* lines = till->GetInlineCodeLines(code->GetId());
    ASSERT_NE(lines, nullptr);
    lines->Clear();
    lines->Add("String s = \"open()\"; // open();");
    lines->Add("open();");
    for (const int answer : {int(mrNo), int(mrYes)}) {
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return answer;
        });
        PopupOn(open);
        ASSERT_TRUE(Enabled("RemoveProcedure1"));
        Window->Item("RemoveProcedure1")->trigger();
        SetDialogAnswerer({});
        EXPECT_EQ(asked, std::vector<std::string>{"Open is used by the inline Java of Till.Sell, line 2. Removed, the "
                                                  "program no longer builds where it is used. Remove Procedure: Open?"});
        const auto& left = till->GetProcedures();
        EXPECT_EQ(std::find(left.begin(), left.end(), open) != left.end(), answer == mrNo) << answer;
    }
}

// Each window's project reads its Java with that window's lexer: a newer
// window that closes takes none of it, and the older window's Variable
// Manager still names the inline Java that uses a variable.
TEST_F(TMainUnitsTest, AfterANewerWindowClosesTheVariableManagerStillNamesInlineJava)
{
    InstallInlineCodeCache();
    struct TRestore {
        ~TRestore() { SetInlineCodeStoreFactory({}); }
    } restore;
    TMosUnit* till = AddUnit("Till");
    TMosProcedure* sell = till->CreateProcedure("sell", "Sell", false, false, acPublic, nullptr);
    auto amount = std::make_unique<TSymbol>("amount", true, false, false, scPrivate, "Integer", tcInteger, "amount");
    const std::string javaName = amount->GetName();
    ASSERT_TRUE(till->GetSymbols()->AddSymbol(amount));
    VDInlineCode* code = till->NewInlineCodePage(sell);
    ASSERT_NE(code, nullptr);
    TStrings* lines = till->GetInlineCodeLines(code->GetId());
    lines->Clear();
    lines->Add(javaName + " = 1;");
    auto newer = std::make_unique<TfrmMain>();
    newer.reset();

    Window->OpenProcedurePage(sell);
    Window->Item("VariableManager1")->trigger();
    TfrmVariables* form = VariablesWindow();
    ASSERT_NE(form, nullptr);
    form->PageView->setCurrentIndex(vpAll);
    const auto found = form->AllVarsListView->findItems("amount", Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    form->AllVarsListView->setCurrentItem(found.front());
    std::vector<std::string> asked;
    SetDialogAnswerer([&asked](TDialogRequest& request) {
        asked.push_back(request.Text);
        return int(mrCancel);
    });
    form->DeleteBtn->click();
    SetDialogAnswerer({});
    EXPECT_EQ(asked, std::vector<std::string>{"amount is used by the inline Java of Till.Sell, line 1. Removed, the "
                                              "program no longer builds where it is used. Are you sure you wish to "
                                              "remove this symbol?"});
    EXPECT_NE(till->GetSymbols()->FindByName(javaName), nullptr) << "Cancel keeps it";
}

// ------------------------------------------------------------ new procedures

TEST_F(TMainUnitsTest, AddProcedureMakesTheNamedProcedureAndOpensItsPage)
{
    int shown = 0;
    ModalAnswer = [&shown](QWidget& form) {
        auto& dialog = dynamic_cast<TfrmMethods&>(form);
        ++shown;
        EXPECT_TRUE(dialog.MethodName->text().isEmpty());
        dialog.MethodName->setText("Sharpen");
        dialog.OKBtn->click();
        return dialog.result();
    };
    PopupOn(Shop);
    ASSERT_TRUE(Enabled("AddProcedure1"));
    Window->Item("AddProcedure1")->trigger();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(Shop->GetProcedures().size(), 4u);
    const TMosProcedure* sharpen = Shop->GetProcedures().back();
    EXPECT_EQ(sharpen->GetCaption(), "Sharpen");
    EXPECT_EQ(sharpen->GetAccess(), acPublic);
    EXPECT_EQ(ActiveCaption(), "Shop.Sharpen");
    EXPECT_EQ(Window->GetCurrentProc(), sharpen);
}

// "Create a new procedure" of the procedure call dialog reaches the main
// window's command for the unit of the page shown.
TEST_F(TMainUnitsTest, CreateANewProcedureFromTheCallDialogMakesItInTheCurrentUnit)
{
    Basket = AddUnit("Basket");
    TMosProcedure* fill = Basket->CreateProcedure("fill", "Fill", false, false, acPublic, nullptr);
    Window->OpenProcedurePage(fill);
    for (const int answer : {int(mrCancel), int(mrOk)}) {
        std::vector<std::string> shown;
        ModalAnswer = [answer, &shown](QWidget& form) {
            if (auto* call = dynamic_cast<TfrmInsertProc*>(&form)) {
                shown.push_back("call");
                call->CreateProc->click();
                call->OKBtn->click();
                return call->result();
            }
            auto& dialog = dynamic_cast<TfrmMethods&>(form);
            shown.push_back("method");
            dialog.MethodName->setText("Weigh");
            (answer == mrOk ? dialog.OKBtn : dialog.CancelBtn)->click();
            return dialog.result();
        };
        Chart()->setSelected(Chart()->GetChartEndNode());
        Window->Item("InsertProcedureCall")->trigger();
        EXPECT_EQ(shown, (std::vector<std::string>{"call", "method"})) << answer;
        if (answer == mrCancel) {
            EXPECT_EQ(Basket->GetProcedures().size(), 1u);
            EXPECT_EQ(Captions(), (std::vector<std::string>{"Basket.Fill"}));
        }
    }
    ASSERT_EQ(Basket->GetProcedures().size(), 2u);
    EXPECT_EQ(Basket->GetProcedures().back()->GetCaption(), "Weigh");
    EXPECT_EQ(Shop->GetProcedures().size(), 3u) << "only the current unit";
    EXPECT_EQ(ActiveCaption(), "Basket.Weigh");
    const std::vector<std::string> tree = TreeTexts();
    EXPECT_TRUE(std::find(tree.begin(), tree.end(), " Weigh") != tree.end() ||
                std::find(tree.begin(), tree.end(), "*Weigh") != tree.end());
}

// ------------------------------------------------------------ message 2026

TEST_F(TMainUnitsTest, ACallOfAUnitProcedureOpensItsPage)
{
    Window->OpenProcedurePage(Calc);
    Chart()->setSelected(Chart()->GetChartEndNode());
    const VDFlowNodeModel* call =
        Chart()->InsertMethodCall("", "Print", Print->GetReference() + "()", veProcedureCall, Print->GetId());
    ASSERT_NE(call, nullptr);
    VDFlowNode* node = Chart()->GetElementByID(call->ID);
    EXPECT_EQ(Send(MsgOpenCalledProcedure, 0, reinterpret_cast<LPARAM>(node)), 0);
    EXPECT_EQ(ActiveCaption(), "Shop.Print");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMainUnitsTest, ACallThatNamesNoProcedureOpensNothing)
{
    Window->OpenProcedurePage(Calc);
    struct TCase {
        std::string ByteCode;
        bool Box; // the information box
    };
    const std::vector<TCase> cases = {
        {"$999()", true},
        {"@1$" + std::to_string(Print->GetId()) + "()", false}, // a call on a variable
        {"", false},
    };
    for (const TCase& c : cases) {
        Boxes.clear();
        Chart()->setSelected(Chart()->GetChartEndNode());
        const VDFlowNodeModel* call = Chart()->InsertMethodCall("", "x", c.ByteCode, veProcedureCall, 0);
        ASSERT_NE(call, nullptr);
        Send(MsgOpenCalledProcedure, 0, reinterpret_cast<LPARAM>(Chart()->GetElementByID(call->ID)));
        EXPECT_EQ(Captions(), (std::vector<std::string>{"Shop.Calc"})) << c.ByteCode;
        ASSERT_EQ(Boxes.size(), c.Box ? 1u : 0u) << c.ByteCode;
        if (c.Box) {
            EXPECT_EQ(Boxes[0].Text, "Unable to find Procedure within the class registry");
            EXPECT_EQ(Boxes[0].Type, mtInformation);
            EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbOK));
        }
    }
    Send(MsgOpenCalledProcedure, 0, 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Shop.Calc"}));
}

// ------------------------------------------------------------ message 2027

TEST_F(TMainUnitsTest, AUnitHandedOverJoinsTheProjectOnceAndItsOwnerNoLongerHoldsIt)
{
    auto held = std::make_unique<TMosUnit>("Wizard", "Wizard", false, ukFlowchart, "java.lang.Object");
    TMosUnit* wizard = held.get();
    TMosProcedure* go = wizard->CreateProcedure("go", "Go", false, false, acPublic, nullptr);
    int asked = 0;
    const TUnitHandOver owner([&](TMosUnit* unit) -> std::unique_ptr<TMosUnit> {
        ++asked;
        return unit == held.get() ? std::move(held) : nullptr;
    });
    const std::size_t lines = Lines().size();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Send(MsgOpenProcedure, reinterpret_cast<WPARAM>(go)), 0);
    EXPECT_EQ(asked, 1) << "the second time the unit is the project's";
    EXPECT_EQ(held, nullptr);
    EXPECT_TRUE(Project->ContainsUnit(wizard));
    EXPECT_EQ(wizard->GetProject(), Project);
    EXPECT_EQ(ProjectEvents(aeUnitAdded), 1);
    EXPECT_EQ(ActiveCaption(), "Wizard.Go");
    const std::vector<std::string> tree = TreeTexts();
    EXPECT_NE(std::find(tree.begin(), tree.end(), "Wizard"), tree.end());
    EXPECT_EQ(Lines().size(), lines);
}

TEST_F(TMainUnitsTest, AUnitNoOwnerGivesUpOrWithoutAProjectOpensNothingAndSaysWhy)
{
    auto outside = std::make_unique<TMosUnit>("Loner", "Loner", false, ukFlowchart, "java.lang.Object");
    TMosProcedure* go = outside->CreateProcedure("go", "Go", false, false, acPublic, nullptr);
    const TUnitHandOver refuser([](TMosUnit*) { return std::unique_ptr<TMosUnit>(); });
    const std::size_t before = Lines().size();
    Send(MsgOpenProcedure, reinterpret_cast<WPARAM>(go));
    Project->RemoveListener(&Listener);
    Window->SetProject(nullptr);
    Send(MsgOpenProcedure, reinterpret_cast<WPARAM>(go));

    EXPECT_EQ(Tabs().count(), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before], "The unit Loner is not opened: it is not in the project and its owner does not give it up.");
    EXPECT_EQ(lines[before + 1], "The unit Loner is not opened: no project is open.");
    EXPECT_TRUE(Events.empty());
}
