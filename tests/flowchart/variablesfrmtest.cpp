// The Variable Manager: its lists by type and context, adding through the
// variable dialogs, deleting and cleaning up, the registry browser, the
// temporary registry's classes, inserting into a code page, and the two
// windows that take each other's place.
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <map>
#include <optional>

#include "controls/rxspinedit.h"
#include "flowchart/charthooks.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/variabledialogs.h"
#include "flowchart/variablesfrm.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/objectmanager.h"
#include "model/tempclassregistry.h"
#include "model/treeutils.h"
#include "model/unitusers.h"
#include "model/inlinecodestore.h"
#include "model/inlinecode.h"
#include "model/mosunit.h"
#include "model/mosprocedure.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"
#include "tests/flowchart/codeeditorprobe.h"
#include "tests/flowchart/dialogtest.h"

namespace {

// How the nested variable dialogs are answered.
struct TAddAnswer {
    TAddAnswer(std::string caption, int scope = 0, int modifier = 0, std::string elementType = "",
               long double size = 0, int result = mrOk)
        : Caption(std::move(caption)), Scope(scope), Modifier(modifier), ElementType(std::move(elementType)),
          Size(size), Result(result)
    {
    }
    std::string Caption;
    int Scope;               // 0 Local, 1 Global
    int Modifier;            // 0 Public, 1 Private
    std::string ElementType; // the array dialog's type node
    long double Size;
    int Result;
};

class VariablesFrmTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        Locals.SetNotify(true);
        Globals.SetNotify(true);
        TMosUnit* saw = Unit("Saw", "tools.Saw");
        Proc(saw, "Saw", true, nullptr);
        Proc(saw, "cut", false, Result(tcInteger, "Integer"),
             {{"depth", tcInteger, "Integer"}, {"angle", tcFloat, "Float"}});
        Proc(saw, "sharpen", false, nullptr);
        auto teeth = std::make_unique<TSymbol>("teeth", true, false, false, scPublic, "Integer", tcInteger, "Teeth");
        saw->GetSymbols()->AddSymbol(teeth);
        TMosUnit* plain = Unit("Plain", "tools.Plain");
        plain->GetFlags().Set(0);
        ASSERT_TRUE(Registry->RegisterUnit(saw, false));
        ASSERT_TRUE(Registry->RegisterUnit(plain, false));
    }
    void TearDown() override
    {
        Form.reset();
        FreeVariablesWindows();
        ChartHooks() = TChartHooks();
        DialogTest::TearDown();
    }

    TfrmVariables& Open(bool withContext = true)
    {
        Form = std::make_unique<TfrmVariables>(nullptr);
        if (withContext)
            Form->SetSymbolTables(&Locals, &Globals, nullptr);
        return *Form;
    }
    static bool Select(TTreeView* tree, const std::string& path)
    {
        TTreeNode* node = FindTreeNodeByPath(&tree->Items(), path);
        tree->SetSelected(node);
        return node != nullptr;
    }
    static std::vector<std::string> Captions(const QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
    static std::vector<std::string> Texts(TTreeView* tree)
    {
        std::vector<std::string> texts;
        for (TTreeNode* node : tree->Items().GetNodes())
            texts.push_back(std::string(node->GetLevel(), '-') + node->GetText());
        return texts;
    }
    static QListWidgetItem* Item(QListWidget* list, const std::string& caption)
    {
        const auto found = list->findItems(QString::fromStdString(caption), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    std::string StatusText() const { return Form->Status->toPlainText().toStdString(); }

    // Answers the native, array and class dialogs (and the class dialog's
    // constructor parameters) and records which dialogs came.
    void AnswerAdd(const TAddAnswer& answer)
    {
        SetModalAnswerer([this, answer](QWidget& widget) -> int {
            Asked.push_back(widget.objectName().toStdString());
            if (answer.Result != mrOk)
                return answer.Result;
            if (auto* params = dynamic_cast<TfrmParams*>(&widget)) {
                params->SetByteCode("$1()");
                params->OKBtn->click();
                return params->result();
            }
            if (auto* add = dynamic_cast<TAddClass*>(&widget)) {
                AskedClass = add->VariableClass;
                add->VarName->setText(QString::fromStdString(answer.Caption));
                add->ScopeGroup->SetItemIndex(answer.Scope);
                add->MethodListDblClick(0);
                add->OKBtnClick();
                return add->result();
            }
            auto& dialog = dynamic_cast<TAddVariableDialog&>(widget);
            dialog.edName->setText(QString::fromStdString(answer.Caption));
            dialog.rgScope->SetItemIndex(answer.Scope);
            dialog.rgScopeMod->SetItemIndex(answer.Modifier);
            if (auto* array = dynamic_cast<TfrmAddArray*>(&widget)) {
                Select(array->tvTypes, answer.ElementType);
                array->edSize->SetValue(answer.Size);
                array->BitBtn1Click();
                return array->result();
            }
            dynamic_cast<TfrmAddNative&>(widget).BitBtn1Click();
            return dialog.result();
        });
    }

    std::unique_ptr<TfrmVariables> Form;
    std::vector<std::string> Asked;
    std::string AskedClass;
};

} // namespace

// ------------------------------------------------------------ the lists

TEST_F(VariablesFrmTest, ListsFollowTheSelectedTypeAndTheContext)
{
    struct TCase {
        const char* Name;
        int Page;
        std::string Type;
        std::vector<std::string> Listed;
        bool AddEnabled;
    };
    const std::vector<TCase> cases{
        {"Integer: globals and locals, no constant", vpCommon, "Integer", {"count", "total"}, true},
        {"String", vpCommon, "String", {"name"}, true},
        {"a type without variables", vpCommon, "Boolean", {}, true},
        {"a package is no type", vpCommon, "tools", {}, false},
        {"a project class", vpApplication, "acme.Store", {"store"}, true},
        {"the unit's own class: not \"this\"", vpApplication, "acme.Shop", {"shop"}, true},
    };
    TfrmVariables& form = Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form.PageView->setCurrentIndex(c.Page);
        TTreeView* tree = c.Page == vpCommon ? form.tvTypes : form.AppTypes;
        ASSERT_TRUE(Select(tree, c.Type));
        EXPECT_EQ(Captions(c.Page == vpCommon ? form.lvVars : form.AppVars), c.Listed);
        EXPECT_EQ(form.AddBtn->isEnabled(), c.AddEnabled);
        EXPECT_FALSE(form.EditVar->isEnabled());
    }
    EXPECT_EQ(Captions(form.AllVarsListView), (std::vector<std::string>{"count", "name", "shop", "store", "total"}));

    // The type of each copied registry node.
    const auto typeOf = [&](const std::string& path) {
        return TfrmVariables::GetTypeOfNode(FindTreeNodeByPath(&form.tvTypes->Items(), path), false);
    };
    EXPECT_EQ(typeOf("Boolean"), TMosType(tcBoolean, "", false));
    EXPECT_EQ(typeOf("Array"), TMosType(tcArray, "", true));
    EXPECT_EQ(typeOf("tools.Saw"), TMosType(tcClass, "tools.Saw", false));
    EXPECT_EQ(TfrmVariables::GetTypeOfNode(FindTreeNodeByPath(&form.AppTypes->Items(), "acme.Store"), true),
              TMosType(tcClass, "acme.Store", false));
    EXPECT_EQ(TfrmVariables::GetTypeOfNode(nullptr, false).TypeCode, tcNone);

    // No page open: every list empty.
    form.SetSymbolTables(nullptr, nullptr, nullptr);
    EXPECT_EQ(form.AppVars->count(), 0);
    EXPECT_EQ(form.AllVarsListView->count(), 0);
    form.PageView->setCurrentIndex(vpCommon);
    Select(form.tvTypes, "Integer");
    EXPECT_EQ(form.lvVars->count(), 0);
}

TEST_F(VariablesFrmTest, WindowHasTheCaptionsPagesAndTreesOfTheRegistries)
{
    TfrmVariables& form = Open();
    EXPECT_EQ(form.windowTitle().toStdString(), "Variable Manager");
    std::vector<std::string> pages;
    for (int i = 0; i < form.PageView->count(); ++i)
        pages.push_back(form.PageView->tabText(i).toStdString());
    EXPECT_EQ(pages, (std::vector<std::string>{"&Common Variables", "&Application Variables", "Registry &Browser",
                                               "All Variables   "}));
    EXPECT_EQ(form.CleanupComboBox->currentText().toStdString(), "Project");
    EXPECT_EQ(form.AddBtn->toolTip().toStdString(), "Add New Variable");
    EXPECT_EQ(form.CleanupBtn->toolTip().toStdString(), "Cleaup Variables");
    EXPECT_TRUE(form.Status->isReadOnly());
    // Three copies of the registry tree sharing its records; the project's
    // classes apart.
    const std::vector<std::string> registry = Texts(form.tvTypes);
    EXPECT_EQ(std::vector<std::string>(registry.begin(), registry.begin() + 8),
              (std::vector<std::string>{"Boolean", "Byte", "Character", "Short", "Integer", "Float", "String",
                                        "Array"}));
    EXPECT_EQ(Texts(form.rbTypes), registry);
    EXPECT_EQ(Texts(form.tvAllVarTypes), registry);
    EXPECT_EQ(FindTreeNodeByPath(&form.rbTypes->Items(), "tools.Saw")->GetData(),
              Registry->FindNode("tools.Saw")->GetData());
    EXPECT_TRUE(TreeNodePathExists(&form.AppTypes->Items(), "acme.Money"));
    EXPECT_FALSE(TreeNodePathExists(&form.AppTypes->Items(), "tools.Saw"));
}

TEST_F(VariablesFrmTest, ALargeRegistryIsCopiedWholeIntoEachTree)
{
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "C" + std::to_string(i);
        ASSERT_TRUE(Registry->RegisterUnit(Unit(name, "bulk.p" + std::to_string(i % 30) + "." + name), false));
    }
    TfrmVariables& form = Open();
    const int nodes = Registry->GetTree()->GetCount();
    EXPECT_GT(nodes, 1530);
    for (TTreeView* tree : {form.tvTypes, form.rbTypes, form.tvAllVarTypes})
        EXPECT_EQ(tree->Items().GetCount(), nodes);
    EXPECT_TRUE(TreeNodePathExists(&form.rbTypes->Items(), "bulk.p29.C1499"));
}

// ------------------------------------------------------------ adding

TEST_F(VariablesFrmTest, EachDialogPutsTheNewSymbolInTheTableItsScopeNames)
{
    struct TCase {
        const char* Name;
        int Page;
        std::string Type;
        TAddAnswer Answer;
        bool InLocals;
        std::uint8_t Scope;
        std::uint8_t Code;
        std::string TypeName;
        bool IsArray;
        std::int32_t Size;
        std::string Asked;
    };
    const std::vector<TCase> cases{
        {"native local", vpCommon, "Integer", {"Item Count"}, true, scLocal, tcInteger, "Integer", false, 0,
         "frmAddNative"},
        {"native global private", vpCommon, "Character", {"Initial", 1, 1}, false, scPrivate, tcCharacter,
         "Character", false, 0, "frmAddNative"},
        {"array", vpCommon, "Array", {"Prices", 1, 0, "Float", 12}, false, scPublic, tcFloat, "Float", true, 12,
         "frmAddArray"},
        {"from the browser's tree", vpRegistry, "Short", {"Level"}, true, scLocal, tcShort, "Short", false, 0,
         "frmAddNative"},
        {"from the All page's tree", vpAll, "Boolean", {"Done"}, true, scLocal, tcBoolean, "Boolean", false, 0,
         "frmAddNative"},
        {"flag bit 0 class: native dialog", vpCommon, "tools.Plain", {"Plane"}, true, scLocal, tcClass,
         "tools.Plain", false, 0, "frmAddNative"},
    };
    TfrmVariables& form = Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Asked.clear();
        form.PageView->setCurrentIndex(c.Page);
        TTreeView* tree = c.Page == vpCommon   ? form.tvTypes
                          : c.Page == vpAll    ? form.tvAllVarTypes
                                               : form.rbTypes;
        ASSERT_TRUE(Select(tree, c.Type));
        AnswerAdd(c.Answer);
        form.AddBtn->click();
        EXPECT_EQ(Asked, std::vector<std::string>{c.Asked});
        TSymbolTable& table = c.InLocals ? Locals : Globals;
        TSymbol* added = table.FindByName(CaptionToIdentifier(c.Answer.Caption));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ((c.InLocals ? Globals : Locals).FindByName(CaptionToIdentifier(c.Answer.Caption)), nullptr);
        EXPECT_EQ(added->GetCaption(), c.Answer.Caption);
        EXPECT_EQ(added->GetScope(), c.Scope);
        EXPECT_EQ(added->GetTypeCode(), c.Code);
        EXPECT_EQ(added->GetTypeName(), c.TypeName);
        EXPECT_EQ(added->IsArray(), c.IsArray);
        EXPECT_EQ(added->GetArraySize(), c.Size);
        EXPECT_TRUE(added->IsAssignable());
        const auto& bytes = added->GetValueStream()->Bytes();
        if (c.Code == tcClass)
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(5, '\0'));
        else
            EXPECT_TRUE(bytes.empty());
        // The listener shows it at once.
        EXPECT_NE(Item(form.AllVarsListView, c.Answer.Caption), nullptr);
    }
    EXPECT_NE(Item(form.lvVars, "Plane"), nullptr);
}

TEST_F(VariablesFrmTest, AClassVariableComesThroughTheClassDialog)
{
    TfrmVariables& form = Open();
    form.PageView->setCurrentIndex(vpApplication);
    ASSERT_TRUE(Select(form.AppTypes, "acme.Store"));
    AnswerAdd({"Corner Shop", 1});
    form.AddBtn->click();
    EXPECT_EQ(Asked, (std::vector<std::string>{"AddClass", "frmParams"}));
    EXPECT_EQ(AskedClass, "acme.Store");
    TSymbol* added = Globals.FindByName(CaptionToIdentifier("Corner Shop"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetTypeName(), "acme.Store");
    EXPECT_EQ(Captions(form.AppVars), (std::vector<std::string>{"Corner Shop", "store"}));
}

TEST_F(VariablesFrmTest, ARefusedOrCancelledOrHomelessVariableAddsNothing)
{
    TfrmVariables& form = Open();
    ASSERT_TRUE(Select(form.tvTypes, "Integer"));
    const auto counts = [&] { return std::make_pair(Locals.GetCount(), Globals.GetCount()); };
    const auto before = counts();

    AnswerAdd({"Fresh"});
    form.AddBtn->click();
    const auto added = counts();
    EXPECT_EQ(added.first, before.first + 1);
    form.AddBtn->click();
    EXPECT_EQ(counts(), added);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Duplicate variable names are not allowed"});

    AnswerAdd({"Other", 0, 0, "", 0, mrCancel});
    form.AddBtn->click();
    EXPECT_EQ(counts(), added);

    // A local wanted where the page has only a unit table.
    form.SetSymbolTables(nullptr, &Globals, nullptr);
    ASSERT_TRUE(Select(form.tvTypes, "Integer"));
    AnswerAdd({"Other"});
    form.AddBtn->click();
    EXPECT_EQ(counts(), added);
    form.SetSymbolTables(nullptr, nullptr, nullptr);
    ASSERT_TRUE(Select(form.tvTypes, "Integer"));
    AnswerAdd({"Other", 1});
    form.AddBtn->click();
    EXPECT_EQ(counts(), added);
    // Nothing selected: no dialog at all.
    Asked.clear();
    form.tvTypes->SetSelected(nullptr);
    EXPECT_FALSE(form.AddBtn->isEnabled());
    form.AddVariable();
    EXPECT_TRUE(Asked.empty());
}

TEST_F(VariablesFrmTest, DoubleClickAndEnterInATypeTreeAdd)
{
    struct TCase {
        const char* Name;
        int Page;
        TTreeView* TfrmVariables::*Tree;
        bool Opens;
    };
    const std::vector<TCase> cases{
        {"common types", vpCommon, &TfrmVariables::tvTypes, true},
        {"project classes", vpApplication, &TfrmVariables::AppTypes, true},
        {"browser", vpRegistry, &TfrmVariables::rbTypes, true},
        {"All page: Enter adds nothing", vpAll, &TfrmVariables::tvAllVarTypes, false},
    };
    TfrmVariables& form = Open();
    form.show();
    AnswerAdd({"Nothing", 0, 0, "", 0, mrCancel});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form.PageView->setCurrentIndex(c.Page);
        TTreeView* tree = form.*c.Tree;
        const std::string path = c.Page == vpApplication ? "acme.Money" : "Integer";
        ASSERT_TRUE(Select(tree, path));
        Asked.clear();
        QTest::keyClick(tree, Qt::Key_Return);
        EXPECT_EQ(Asked.size(), c.Opens ? 1u : 0u);
        if (!c.Opens)
            continue;
        Asked.clear();
        QApplication::processEvents();
        const QRect place = tree->visualRect(FindTreeNodeByPath(&tree->Items(), path)->index());
        ASSERT_FALSE(place.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        EXPECT_EQ(Asked.size(), 1u);
    }
}

// ------------------------------------------------------------ deleting and cleaning up

namespace {

// Inline-code pages kept in memory.
class TPageStore : public TInlineCodeStore {
public:
    int AddPage(const TStrings& lines) override
    {
        Pages[++Count].Assign(lines);
        return Count;
    }
    VDSyntaxMemo* GetMemo(int) override { return nullptr; }
    TStrings* GetLines(int id) override { return Pages.contains(id) ? &Pages[id] : nullptr; }
    int SaveToFile(const std::string&) override { return 1; }
    void LoadFromFile(const std::string&, TStringList*) override {}

private:
    int Count = 0;
    std::map<int, TStringList> Pages;
};

} // namespace

// A variable that only a procedure's inline Java uses is deleted after a
// question that names that use; Cancel keeps it.
TEST_F(VariablesFrmTest, DeletingAVariableThatInlineJavaUsesNamesTheUse)
{
    SetInlineCodeStoreFactory([](TMosUnit*) { return std::make_unique<TPageStore>(); });
    struct TRestore {
        ~TRestore() { SetInlineCodeStoreFactory({}); }
    } restore;
    TMosApplication project;
    project.SetJavaNameFinder([](const std::string& text, const TJavaNameQuery& query) -> std::optional<std::vector<int>> {
        return text.find(query.Name + " ") == std::string::npos ? std::vector<int>{} : std::vector<int>{1};
    });
    TMosUnit* shop = project.CreateUnit("Shop", true);
    TMosProcedure* calc = shop->CreateProcedure("calc", "Calc", false, false, acPublic, nullptr);
    VDInlineCode* code = shop->NewInlineCodePage(calc);
    ASSERT_NE(code, nullptr);
    TStrings* lines = shop->GetInlineCodeLines(code->GetId());
    lines->Clear();
    lines->Add(Globals.FindByName("total")->GetName() + " = 1;");
    Main.App = &project;
    TfrmVariables& form = Open();
    form.PageView->setCurrentIndex(vpAll);
    form.AllVarsListView->setCurrentItem(Item(form.AllVarsListView, "total"));
    Answer = mrCancel;
    form.DeleteBtn->click();
    Main.App = nullptr;
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "total is used by the inline Java of Shop.Calc, line 1. Removed, the program no longer "
                             "builds where it is used. Are you sure you wish to remove this symbol?");
    EXPECT_NE(Globals.FindByName("total"), nullptr);
}

TEST_F(VariablesFrmTest, OnlyAnUnusedSymbolIsDeletedAndOnlyAfterOk)
{
    TMosUnit* shop = Units[3].get();
    TSymbol* used = Locals.FindByName("count");
    AddUnitSymbolReference(shop, used);
    TfrmVariables& form = Open();
    form.PageView->setCurrentIndex(vpAll);

    form.AllVarsListView->setCurrentItem(Item(form.AllVarsListView, "count"));
    EXPECT_FALSE(form.DeleteBtn->isEnabled());
    // The key and the command keep it, saying why.
    QTest::keyClick(form.AllVarsListView, Qt::Key_Delete);
    form.DeleteVariable();
    ASSERT_EQ(Boxes.size(), 2u);
    for (const auto& box : Boxes)
        EXPECT_EQ(box.Text, "count is in use. A variable in use is not removed: take it out of where it is used first.");
    EXPECT_EQ(Locals.FindByName("count"), used);
    Boxes.clear();

    form.AllVarsListView->setCurrentItem(Item(form.AllVarsListView, "total"));
    EXPECT_TRUE(form.DeleteBtn->isEnabled());
    Answer = mrCancel;
    form.DeleteBtn->click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Are you sure you wish to remove this symbol?");
    EXPECT_EQ(Boxes[0].Type, mtConfirmation);
    EXPECT_EQ(Boxes[0].Buttons, static_cast<TMsgDlgButtons>(mbOK | mbCancel));
    EXPECT_NE(Globals.FindByName("total"), nullptr);
    Answer = mrOk;
    QTest::keyClick(form.AllVarsListView, Qt::Key_Delete);
    EXPECT_EQ(Globals.FindByName("total"), nullptr);
    EXPECT_EQ(Item(form.AllVarsListView, "total"), nullptr);

    // A use reported later disables the button at once.
    form.AllVarsListView->setCurrentItem(Item(form.AllVarsListView, "name"));
    EXPECT_TRUE(form.DeleteBtn->isEnabled());
    AddUnitSymbolReference(shop, Locals.FindByName("name"));
    EXPECT_FALSE(form.DeleteBtn->isEnabled());
    RemoveUnitSymbolReference(shop, used);
}

TEST_F(VariablesFrmTest, CleanUpReachesTheProjectUnitOrProcedure)
{
    struct TCase {
        const char* Scope;
        std::vector<std::string> Left; // of spare, kept, temp, other
    };
    const std::vector<TCase> cases{
        {"Procedure", {"spare", "kept", "other"}},
        {"Unit", {"kept", "other"}},
        {"Project", {"kept"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Scope);
        TMosApplication project;
        auto owned = std::make_unique<TMosUnit>("Main", "app.Main", true, ukFlowchart, "");
        auto ownedSecond = std::make_unique<TMosUnit>("Side", "app.Side", false, ukFlowchart, "");
        TMosUnit* unit = owned.get();
        TMosUnit* second = ownedSecond.get();
        project.AddUnit(std::move(owned));
        project.AddUnit(std::move(ownedSecond));
        TMosProcedure* procedure = unit->CreateProcedure("run", "Run", false, false, acPublic, nullptr);
        Add(*unit->GetSymbols(), "spare", tcInteger, "Integer", scPublic);
        TSymbol* kept = Add(*unit->GetSymbols(), "kept", tcInteger, "Integer", scPublic);
        AddUnitSymbolReference(unit, kept);
        Add(*procedure->GetLocals(), "temp", tcInteger, "Integer");
        Add(*second->GetSymbols(), "other", tcInteger, "Integer", scPublic);
        Main.App = &project;
        Main.Unit = unit;
        Main.Proc = procedure;

        TfrmVariables& form = Open();
        form.CleanupComboBox->setCurrentText(c.Scope);
        form.CleanupBtn->click();
        std::vector<std::string> left;
        for (const char* name : {"spare", "kept"})
            if (unit->GetSymbols()->FindByName(name))
                left.push_back(name);
        if (procedure->GetLocals()->FindByName("temp"))
            left.push_back("temp");
        if (second->GetSymbols()->FindByName("other"))
            left.push_back("other");
        EXPECT_EQ(left, c.Left);
        RemoveUnitSymbolReference(unit, kept);
        Form.reset();
        Main.App = nullptr;
        Main.Unit = nullptr;
        Main.Proc = nullptr;
    }
    // Nothing current: nothing happens.
    TfrmVariables& form = Open();
    for (const char* scope : {"Project", "Unit", "Procedure"}) {
        form.CleanupComboBox->setCurrentText(scope);
        form.CleanupBtn->click();
    }
    EXPECT_EQ(Locals.GetCount(), 4);
}

// ------------------------------------------------------------ registry browser

TEST_F(VariablesFrmTest, BrowserListsMethodsAndMembersWithTheirStatusLines)
{
    TfrmVariables& form = Open();
    form.PageView->setCurrentIndex(vpRegistry);
    ASSERT_TRUE(Select(form.rbTypes, "tools.Saw"));
    EXPECT_EQ(Texts(form.rbMethods), (std::vector<std::string>{"cut", "-depth", "-angle", "Saw", "sharpen"}));
    EXPECT_EQ(Texts(form.rbMembers), std::vector<std::string>{"Teeth"});
    EXPECT_EQ(form.rbMethods->GetSelected(), nullptr);
    EXPECT_EQ(StatusText(), "");

    struct TCase {
        std::string Path;
        std::string Status;
    };
    const std::vector<TCase> methodCases{
        {"cut", "Method cut returns Integer."},
        {"Saw", "Method Saw is a constructor."},
        {"sharpen", "Method sharpen returns void."},
        {"cut.angle", "Parameter angle of type Float."},
    };
    for (const TCase& c : methodCases) {
        SCOPED_TRACE(c.Path);
        ASSERT_TRUE(Select(form.rbMethods, c.Path));
        EXPECT_EQ(StatusText(), c.Status);
    }
    form.PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(Select(form.rbMembers, "Teeth"));
    EXPECT_EQ(StatusText(), "Member Teeth of type Integer.");

    // Another class empties both trees and the status; nodes that name no
    // class the registry finds leave them empty.
    for (const char* path : {"Boolean", "tools", "acme"}) {
        SCOPED_TRACE(path);
        Select(form.rbTypes, "tools.Saw");
        Select(form.rbTypes, path);
        EXPECT_EQ(form.rbMethods->Items().GetCount(), 0);
        EXPECT_EQ(form.rbMembers->Items().GetCount(), 0);
        EXPECT_EQ(StatusText(), "");
    }
}

TEST_F(VariablesFrmTest, HelpKeysReachTheHelpHooks)
{
    std::vector<std::string> calls;
    ChartHooks().ShowHelpOnType = [&](const TMosType& t) {
        calls.push_back("type " + t.ClassName + std::to_string(t.TypeCode));
    };
    ChartHooks().ShowHelpOnMethod = [&](TMethodInfo* m, const TMosType& t) {
        calls.push_back("method " + m->GetName() + " " + t.ClassName);
    };
    ChartHooks().ShowHelpOnMember = [&](const std::string& member, const TMosType& t) {
        calls.push_back("member " + member + " " + t.ClassName);
    };
    TfrmVariables& form = Open();
    Select(form.tvTypes, "Float");
    QTest::keyClick(form.tvTypes, Qt::Key_F1);
    Select(form.AppTypes, "acme.Store");
    QTest::keyClick(form.AppTypes, Qt::Key_F1, Qt::ShiftModifier); // not without modifiers
    QTest::keyClick(form.AppTypes, Qt::Key_F1);
    form.PageView->setCurrentIndex(vpAll);
    form.AllVarsListView->setCurrentItem(Item(form.AllVarsListView, "name"));
    QTest::keyClick(form.AllVarsListView, Qt::Key_F1);
    Select(form.rbTypes, "tools.Saw");
    Select(form.rbMethods, "cut");
    QTest::keyClick(form.rbMethods, Qt::Key_F1);
    Select(form.rbMembers, "Teeth");
    QTest::keyClick(form.rbMembers, Qt::Key_F1);
    EXPECT_EQ(calls, (std::vector<std::string>{"type 5", "type acme.Store8", "type String6", "method cut tools.Saw",
                                               "member teeth tools.Saw"}));
}

// ------------------------------------------------------------ the project's classes

TEST_F(VariablesFrmTest, ProjectClassesComeAndGoInTheApplicationTree)
{
    TfrmVariables& form = Open();
    TMosUnit* late = Unit("Late", "acme.extra.Late");
    ASSERT_TRUE(Registry->RegisterUnit(late, true));
    EXPECT_TRUE(TreeNodePathExists(&form.AppTypes->Items(), "acme.extra.Late"));
    TTreeNode* node = Registry->GetTempRegistry()->FindNode("acme.extra.Late");
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(Registry->UnregisterTemporary("acme.extra.Late"));
    EXPECT_FALSE(TreeNodePathExists(&form.AppTypes->Items(), "acme.extra.Late"));
    EXPECT_TRUE(TreeNodePathExists(&form.AppTypes->Items(), "acme.Store"));

    // A removal of a node already gone, and events without a node.
    TTreeNode* store = Registry->GetTempRegistry()->FindNode("acme.Store");
    Registry->GetTempRegistry()->Notify(teClassRemoving, store);
    Registry->GetTempRegistry()->Notify(teClassRemoving, store);
    Registry->GetTempRegistry()->Notify(teClassAdded, nullptr);
    EXPECT_FALSE(TreeNodePathExists(&form.AppTypes->Items(), "acme.Store"));
    // A freed window listens no more.
    Form.reset();
    TMosUnit* after = Unit("After", "acme.After");
    EXPECT_TRUE(Registry->RegisterUnit(after, true));
}

// ------------------------------------------------------------ the code page

TEST_F(VariablesFrmTest, DoubleClicksInsertNamesIntoTheCodePage)
{
    TfrmVariables& form = Open();
    TCustomSyntaxMemo* editor = MakeCodeEditor(&form, "");
    form.SetSymbolTables(&Locals, &Globals, editor);
    form.PageView->setCurrentIndex(vpAll);

    const std::string* storeName = ObjectManager().InternName("acme.Store");
    const std::int32_t uses = ObjectManager().GetUseCount(storeName);
    form.AllVarsListView->setCurrentItem(Item(form.AllVarsListView, "store"));
    EXPECT_EQ(StatusText(), "store is a local variable.");
    EXPECT_EQ(form.tvAllVarTypes->GetSelected(), nullptr) << "acme.Store is no class of the registry's own tree";
    form.AllVarsListViewDblClick();
    EXPECT_EQ(ObjectManager().GetUseCount(storeName), uses + 1);
    form.AllVarsListView->setCurrentItem(Item(form.AllVarsListView, "total"));
    EXPECT_EQ(StatusText(), "total is a global variable.");
    EXPECT_EQ(form.tvAllVarTypes->GetSelected(), FindTreeNodeByPath(&form.tvAllVarTypes->Items(), "Integer"));

    Select(form.tvAllVarTypes, "Float");
    form.tvAllVarTypesDblClick();
    form.AddBtn->click(); // on this page with an editor: the type text
    Select(form.rbTypes, "tools.Saw");
    Select(form.rbMembers, "Teeth");
    form.rbMembersDblClick();
    EXPECT_EQ(CodeEditorText(editor), "storefloat float tools.Saw.teeth|");

    // Without an editor nothing is inserted anywhere.
    form.SetSymbolTables(&Locals, &Globals, nullptr);
    form.PageView->setCurrentIndex(vpAll);
    form.AllVarsListView->setCurrentItem(Item(form.AllVarsListView, "count"));
    form.AllVarsListViewDblClick();
    form.tvAllVarTypesDblClick();
    EXPECT_EQ(CodeEditorText(editor), "storefloat float tools.Saw.teeth|");
}

// ------------------------------------------------------------ the two windows

TEST_F(VariablesFrmTest, TheModalWindowTakesTheModelessOnesPlace)
{
    SetVariablesContext(&Locals, &Globals, nullptr);
    ShowVariablesWindow();
    TfrmVariables* window = VariablesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetLocals(), &Locals);
    window->setGeometry(40, 50, 500, 430);
    const QRect modelessPlace = window->geometry();

    QRect dialogPlace;
    QPoint dialogFrameCorner;
    bool hiddenMeanwhile = false;
    SetModalAnswerer([&](QWidget& widget) {
        auto& dialog = dynamic_cast<TfrmVariables&>(widget);
        dialog.show();
        dialogPlace = dialog.geometry();
        dialogFrameCorner = dialog.frameGeometry().topLeft();
        hiddenMeanwhile = !window->isVisible();
        EXPECT_EQ(dialog.GetGlobals(), &Globals);
        dialog.setGeometry(70, 80, 720, 540);
        dialog.hide();
        return static_cast<int>(mrOk);
    });
    EXPECT_EQ(ShowVariablesDialog(), mrOk);
    EXPECT_EQ(dialogPlace, modelessPlace);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(70, 80, 720, 540));

    // A hidden modeless window stays hidden, and the modal one opens where
    // it was designed to, not where it was last.
    window->hide();
    EXPECT_EQ(ShowVariablesDialog(), mrOk);
    EXPECT_FALSE(window->isVisible());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QRect designed(QPoint(), dialogPlace.size());
    designed.moveCenter(screen->availableGeometry().center());
    EXPECT_EQ(dialogFrameCorner, designed.topLeft());

    // The context reaches both, and is handed to windows made later.
    SetVariablesContext(nullptr, &Globals, nullptr);
    EXPECT_EQ(window->GetLocals(), nullptr);
    EXPECT_EQ(VariablesDialog()->GetLocals(), nullptr);
    FreeVariablesWindows();
    EXPECT_EQ(VariablesWindow(), nullptr);
    SetVariablesContext(&Locals, nullptr, nullptr);
    ShowVariablesWindow();
    ASSERT_NE(VariablesWindow(), nullptr);
    EXPECT_EQ(VariablesWindow()->GetLocals(), &Locals);
    EXPECT_EQ(VariablesWindow()->GetGlobals(), nullptr);
}

// A variable renamed in its list to a name beyond Latin-1 keeps its name,
// and the box says why, naming the text as typed; a Latin-1 name is taken.
TEST_F(VariablesFrmTest, ARenameBeyondLatin1IsRefusedAndTheNameKept)
{
    TfrmVariables& form = Open();
    form.PageView->setCurrentIndex(vpCommon);
    ASSERT_TRUE(Select(form.tvTypes, "Integer"));
    QListWidgetItem* item = Item(form.lvVars, "count");
    ASSERT_NE(item, nullptr);
    form.lvVars->setCurrentItem(item);
    TSymbol* symbol = Locals.FindByName("count");
    ASSERT_NE(symbol, nullptr);
    for (const char* utf8 : {"\xce\x91\xcf\x81\xce\xb9\xce\xb8\xce\xbc\xcf\x8c\xcf\x82", "\xe8\xae\xa1\xe6\x95\xb0",
                             "\xd8\xb9\xd8\xaf\xd8\xaf"}) {
        SCOPED_TRACE(utf8);
        Boxes.clear();
        const QString typed = QString::fromUtf8(utf8);
        item->setText(typed);
        EXPECT_EQ(symbol->GetCaption(), "count");
        EXPECT_EQ(item->text(), "count");
        EXPECT_EQ(BoxTexts().size(), 1u);
        if (BoxTexts().size() != 1)
            continue;
        EXPECT_TRUE(EscapedToQString(BoxTexts()[0]).contains("\"" + typed + "\" cannot be used")) << BoxTexts()[0];
    }
    Boxes.clear();
    item->setText(QString::fromUtf8("Z\xc3\xa4hler"));
    EXPECT_EQ(symbol->GetCaption(), "Z\xe4hler");
    EXPECT_TRUE(Boxes.empty());
}
