// The variable dialogs: picking a variable, creating a class-typed variable
// with its constructor call, and the native and array variable dialogs.
#include <QGroupBox>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "controls/rxspinedit.h"
#include "flowchart/charthooks.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/variabledialogs.h"
#include "model/identifiers.h"
#include "platform/rtl/stream.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/treeview.h"
#include "tests/flowchart/dialogtest.h"

namespace {

class VariableDialogsTest : public DialogTest {
protected:
    void TearDown() override
    {
        Add.reset();
        ChartHooks() = TChartHooks();
        DialogTest::TearDown();
    }
    TAddClass& Open(const std::string& className, bool constantMode = false, bool globalOnly = false,
                    bool withLocals = true)
    {
        Add = std::make_unique<TAddClass>(nullptr, className, constantMode, withLocals ? &Locals : nullptr, &Globals,
                                          globalOnly);
        return *Add;
    }
    std::vector<std::string> Constructors() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < Add->MethodList->rowCount(); ++row)
            names.push_back(Add->ConstructorAt(row) ? Add->ConstructorAt(row)->GetName() : "?");
        return names;
    }
    // The parameters dialog of a constructor answered with a call text.
    void AnswerParams(const std::string& call, int answer = mrOk)
    {
        SetModalAnswerer([call, answer](QWidget& widget) {
            auto& params = dynamic_cast<TfrmParams&>(widget);
            if (answer != mrOk)
                return answer;
            params.SetByteCode(call);
            params.OKBtn->click();
            return params.result();
        });
    }
    static std::string Stream(const TSymbol* symbol)
    {
        const auto& bytes = symbol->GetValueStream()->Bytes();
        return std::string(bytes.begin(), bytes.end());
    }

    std::unique_ptr<TAddClass> Add;
};

} // namespace

// ------------------------------------------------------------ TAddClass

TEST_F(VariableDialogsTest, ConstructorsAreFilteredByScopeAndMode)
{
    struct TCase {
        const char* Name;
        std::string Class;
        bool Constant;
        bool GlobalOnly;
        std::vector<std::string> Listed;
    };
    const std::vector<TCase> cases{
        {"local", "acme.Money", false, false, {"Money", "MoneyOf", "MoneyFrom"}},
        {"global only: no bit 9", "acme.Money", false, true, {"Money", "MoneyOf"}},
        {"constant: no class parameter", "acme.Money", true, false, {"Money", "MoneyOf"}},
        {"methods are no constructors", "acme.Store", false, false, {"Store"}},
        {"unknown class", "acme.Nowhere", false, false, {}},
        {"no class", "", false, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAddClass& form = Open(c.Class, c.Constant, c.GlobalOnly);
        EXPECT_EQ(Constructors(), c.Listed);
        EXPECT_EQ(form.windowTitle().toStdString(), "Create a new variable");
        EXPECT_FALSE(form.OKBtn->isEnabled());
    }
    TAddClass& form = Open("acme.Money");
    EXPECT_EQ(form.MethodList->columnCount(), 2);
    EXPECT_EQ(form.MethodList->columnWidth(0), 32);
    EXPECT_EQ(form.MethodList->columnWidth(1), 343);
    EXPECT_EQ(form.MethodList->rowHeight(0), 32);
    EXPECT_EQ(form.MethodList->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(form.MethodList->horizontalHeader()->isHidden());
    EXPECT_EQ(form.MethodList->item(0, 1)->text().toStdString(), "Money");
    EXPECT_EQ(form.ConstructorAt(3), nullptr);
    // The selected row in the highlight colour, the others in the window's.
    form.show();
    form.MethodList->selectRow(1);
    const QImage shot = form.MethodList->viewport()->grab().toImage();
    const QPalette palette = form.MethodList->palette();
    const auto at = [&](int row) { return shot.pixelColor(32 + 300, row * 32 + 30); };
    const auto either = [&](const QColor& c, QPalette::ColorRole role) {
        return c == palette.color(QPalette::Active, role) || c == palette.color(QPalette::Inactive, role);
    };
    EXPECT_TRUE(either(at(1), QPalette::Highlight)) << at(1).name().toStdString();
    EXPECT_TRUE(either(at(0), QPalette::Base)) << at(0).name().toStdString();
    EXPECT_NE(at(0), at(1));
}

TEST_F(VariableDialogsTest, OkNeedsANameAndAnAcceptedConstructorInEitherOrder)
{
    // Name first.
    TAddClass& first = Open("acme.Money");
    first.VarName->setText("Wallet");
    EXPECT_FALSE(first.OKBtn->isEnabled());
    AnswerParams("", mrCancel);
    first.MethodListDblClick(1);
    EXPECT_FALSE(first.OKBtn->isEnabled());
    AnswerParams("$2(5)");
    first.MethodListDblClick(1);
    EXPECT_EQ(first.ConstructorCall, "$2(5)");
    EXPECT_TRUE(first.OKBtn->isEnabled());
    // Constructor first.
    TAddClass& second = Open("acme.Money");
    AnswerParams("$1()");
    second.MethodListDblClick(0);
    EXPECT_FALSE(second.OKBtn->isEnabled());
    second.VarName->setText("P");
    EXPECT_TRUE(second.OKBtn->isEnabled());
}

TEST_F(VariableDialogsTest, AnErasedNameDisablesOkAndAddsNothing)
{
    TAddClass& form = Open("acme.Money");
    AnswerParams("$1()");
    form.MethodListDblClick(0);
    form.VarName->setText("Wallet");
    EXPECT_TRUE(form.OKBtn->isEnabled());
    for (const char* blank : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + blank + "'");
        form.VarName->setText(blank);
        EXPECT_FALSE(form.OKBtn->isEnabled());
        const int count = Locals.GetCount();
        form.OKBtnClick();
        EXPECT_EQ(form.result(), mrNone);
        EXPECT_EQ(form.NewSymbol, nullptr);
        EXPECT_EQ(Locals.GetCount(), count);
        EXPECT_EQ(Globals.FindByName("_"), nullptr);
        EXPECT_EQ(Locals.FindByName("_"), nullptr);
    }
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"You must enter a name", "You must enter a name"}));
}

TEST_F(VariableDialogsTest, ConstructorValueBytesAsATable)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"$2(5)", std::string("\x03\0\0\0(5)", 7)},
        {"@3.$2(5,\"a\")\x14" "tail", std::string("\x07\0\0\0(5,\"a\")", 11)},
        {"no call", std::string("\x07\0\0\0no call", 11)},
        {"a\x14(b)", std::string("\x03\0\0\0(b)", 7)},
        {"x\x14y", std::string("\x01\0\0\0x", 5)},
        {"", std::string("\0\0\0\0", 4)},
    };
    for (const auto& [call, bytes] : cases)
        EXPECT_EQ(ConstructorValueBytes(call), bytes) << call;
}

TEST_F(VariableDialogsTest, OkAddsTheVariableWithItsScopeAndInitialValue)
{
    struct TCase {
        const char* Name;
        int Scope;     // -1: leave
        int Access;    // -1: leave
        bool Constant;
        TSymbolTable* Table;
        std::uint8_t ScopeByte;
    };
    const std::vector<TCase> cases{
        {"Local", -1, -1, false, &Locals, scLocal},
        {"Global Public", 1, -1, false, &Globals, scPublic},
        {"Global Private", 1, 1, false, &Globals, scPrivate},
        {"Constant", -1, -1, true, &Globals, scConstant},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAddClass& form = Open("acme.Money", c.Constant);
        const std::string caption = "My Purse " + std::to_string(++n);
        form.VarName->setText(QString::fromStdString(caption));
        if (c.Scope >= 0)
            form.ScopeGroup->Button(c.Scope)->click();
        if (c.Access >= 0)
            form.AccessGroup->Button(c.Access)->click();
        AnswerParams("$2(7)");
        form.MethodListDblClick(1);
        EXPECT_EQ(form.ConstructorCall, "$2(7)");
        // What a caller's constructor text may carry around the arguments.
        form.ConstructorCall = "@1.$2(7)\x14" "x";
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        EXPECT_EQ(form.result(), mrOk);
        ASSERT_NE(form.NewSymbol, nullptr);
        EXPECT_EQ(form.TargetTable, c.Table);
        EXPECT_EQ(c.Table->FindById(form.NewSymbol->GetId()), form.NewSymbol);
        EXPECT_EQ(form.NewSymbol->GetName(), CaptionToIdentifier(caption));
        EXPECT_EQ(form.NewSymbol->GetCaption(), caption);
        EXPECT_EQ(form.NewSymbol->GetScope(), c.ScopeByte);
        EXPECT_EQ(form.NewSymbol->GetTypeCode(), tcClass);
        EXPECT_EQ(form.NewSymbol->GetTypeName(), "acme.Money");
        EXPECT_TRUE(form.NewSymbol->IsAssignable());
        EXPECT_FALSE(form.NewSymbol->IsArray());
        EXPECT_EQ(Stream(form.NewSymbol), std::string("\x03\0\0\0(7)", 7));
    }
}

TEST_F(VariableDialogsTest, ADuplicateNameKeepsTheDialogOpenAndCancelLeavesTheTable)
{
    TAddClass& first = Open("acme.Money");
    first.VarName->setText("Wallet");
    AnswerParams("$1()");
    first.MethodListDblClick(0);
    first.OKBtnClick();
    ASSERT_EQ(first.result(), mrOk);
    const int count = Locals.GetCount();

    TAddClass& again = Open("acme.Money");
    again.show();
    again.VarName->setText("Wallet");
    again.MethodListDblClick(0);
    again.OKBtnClick();
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.NewSymbol, nullptr);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Duplicate variable names are not allowed"}));
    EXPECT_EQ(Locals.GetCount(), count);
    QTest::mouseClick(again.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(again.result(), mrCancel);
    EXPECT_EQ(Locals.GetCount(), count);
}

TEST_F(VariableDialogsTest, GlobalWithoutConstructorsFallsBackToLocal)
{
    TAddClass& form = Open("acme.Scratch");
    EXPECT_EQ(Constructors(), (std::vector<std::string>{"Scratch"}));
    EXPECT_FALSE(form.AccessGroup->isEnabled());
    form.ScopeGroup->Button(1)->click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Can't have global variables of this type");
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Boxes[0].Buttons, static_cast<TMsgDlgButtons>(mbAbort));
    EXPECT_EQ(form.ScopeGroup->GetItemIndex(), 0);
    EXPECT_EQ(Constructors(), (std::vector<std::string>{"Scratch"}));
    EXPECT_FALSE(form.AccessGroup->isEnabled());
    // A class that has global constructors enables the modifiers.
    TAddClass& money = Open("acme.Money");
    money.ScopeGroup->Button(1)->click();
    EXPECT_TRUE(money.AccessGroup->isEnabled());
    EXPECT_EQ(Constructors(), (std::vector<std::string>{"Money", "MoneyOf"}));
    money.ScopeGroup->Button(0)->click();
    EXPECT_EQ(Constructors().size(), 3u);
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(VariableDialogsTest, HiddenScopeMovesTheListUp)
{
    for (const auto& [constant, globalOnly, withLocals] :
         {std::tuple{true, false, true}, std::tuple{false, true, true}, std::tuple{false, false, false}}) {
        TAddClass& form = Open("acme.Money", constant, globalOnly, withLocals);
        EXPECT_TRUE(form.ScopeGroup->isHidden());
        EXPECT_TRUE(form.AccessGroup->isHidden());
        EXPECT_EQ(form.MethodList->y(), 75);
        EXPECT_EQ(form.height(), 75 + form.MethodList->height() + 25);
        EXPECT_EQ(form.ScopeGroup->GetItemIndex(), constant ? 0 : 1);
    }
    // Without a procedure the variable can only be a global.
    TAddClass& form = Open("acme.Money", false, false, false);
    form.VarName->setText("Kept");
    AnswerParams("$1()");
    form.MethodListDblClick(0);
    form.OKBtnClick();
    EXPECT_EQ(form.TargetTable, &Globals);
    EXPECT_EQ(form.NewSymbol->GetScope(), scPublic);
    TAddClass& shown = Open("acme.Money");
    EXPECT_FALSE(shown.ScopeGroup->isHidden());
    EXPECT_GT(shown.MethodList->y(), 75);
}

TEST_F(VariableDialogsTest, HelpOnTheSelectedConstructor)
{
    std::vector<std::string> asked;
    ChartHooks().ShowHelpOnConstructor = [&](TMethodInfo* m, const TMosType& t) {
        asked.push_back(m->GetName() + " of " + t.ClassName);
    };
    TAddClass& form = Open("acme.Money");
    form.MethodList->setCurrentCell(1, 1);
    QTest::keyClick(form.MethodList, Qt::Key_F1);
    EXPECT_EQ(asked, (std::vector<std::string>{"MoneyOf of acme.Money"}));
}

// ------------------------------------------------------------ TfrmSetValue

TEST_F(VariableDialogsTest, SetValueListsAssignableVariablesSorted)
{
    TfrmSetValue form(nullptr, &Locals.GetSymbolList(), &Globals.GetSymbolList());
    EXPECT_EQ(form.windowTitle().toStdString(), "Put value into...");
    EXPECT_EQ(form.Label1->text().toStdString(), "Declared Varaibles");
    form.show();
    std::vector<std::string> listed;
    for (TTreeNode* n = form.VariablesView->Items().GetFirstNode(); n; n = n->GetNextSibling())
        listed.push_back(n->GetText());
    EXPECT_EQ(listed, (std::vector<std::string>{"count", "name", "shop", "store", "total"}));

    form.Button1Click();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"You must selected a variable first"}));
    EXPECT_TRUE(form.isVisible());
    form.VariablesView->SetSelected(form.VariablesView->Items().GetTopItem(4));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(form.SelectedCaption, "total");
    EXPECT_EQ(form.SelectedSymbol, Globals.FindByName("total"));

    TfrmSetValue other(nullptr, &Locals.GetSymbolList(), nullptr);
    other.show();
    TTreeNode* name = other.VariablesView->Items().GetTopItem(1);
    other.VariablesView->SetSelected(name);
    other.VariablesViewDblClick();
    EXPECT_EQ(other.SelectedSymbol, Locals.FindByName("name"));
    QTest::mouseClick(other.Button2, Qt::LeftButton);
    EXPECT_EQ(other.result(), mrCancel);
    EXPECT_EQ(other.SelectedCaption, "");
    EXPECT_EQ(other.SelectedSymbol, nullptr);
}

TEST_F(VariableDialogsTest, SetValueHelpAsksForTheSymbolType)
{
    std::vector<std::string> asked;
    ChartHooks().ShowHelpOnType = [&](const TMosType& t) { asked.push_back(t.ClassName); };
    TfrmSetValue form(nullptr, &Locals.GetSymbolList(), nullptr);
    QTest::keyClick(form.VariablesView, Qt::Key_F1); // nothing selected
    form.VariablesView->SetSelected(form.VariablesView->Items().GetTopItem(3));
    QTest::keyClick(form.VariablesView, Qt::Key_F1);
    EXPECT_EQ(asked, (std::vector<std::string>{"acme.Store"}));
}

// ------------------------------------------------------------ TfrmAddNative, TfrmAddArray

TEST_F(VariableDialogsTest, ScopeGroupsGiveTheScopeCodes)
{
    TfrmAddNative native(nullptr);
    TfrmAddArray array(nullptr);
    EXPECT_EQ(native.windowTitle().toStdString(), "Add native type variable");
    EXPECT_EQ(array.windowTitle().toStdString(), "Create an array variable");
    for (TAddVariableDialog* form :
         {static_cast<TAddVariableDialog*>(&native), static_cast<TAddVariableDialog*>(&array)}) {
        EXPECT_EQ(form->ScopeCode, 0);
        EXPECT_FALSE(form->rgScopeMod->isEnabled());
        // While Local the modifier counts for nothing.
        form->rgScopeMod->SetItemIndex(1);
        form->rgScopeModClick();
        EXPECT_EQ(form->ScopeCode, 0);
        form->rgScope->Button(1)->click();
        EXPECT_EQ(form->ScopeCode, 3);
        EXPECT_TRUE(form->rgScopeMod->isEnabled());
        form->rgScopeMod->Button(0)->click();
        EXPECT_EQ(form->ScopeCode, 2);
        form->rgScope->Button(0)->click();
        EXPECT_EQ(form->ScopeCode, 0);
        EXPECT_FALSE(form->rgScopeMod->isEnabled());
        form->rgScope->Button(1)->click();
        EXPECT_EQ(form->ScopeCode, 2);
        form->rgScopeMod->Button(1)->click();
        EXPECT_EQ(form->ScopeCode, 3);
    }
}

TEST_F(VariableDialogsTest, NativeAndArrayRefuseOkWithTheirMessages)
{
    TfrmAddNative native(nullptr);
    native.BitBtn1Click();
    EXPECT_EQ(native.result(), mrNone);
    native.edName->setText("Count");
    QTest::mouseClick(native.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(native.result(), mrOk);

    TfrmAddArray array(nullptr);
    array.BitBtn1Click();
    array.edName->setText("  ");
    array.BitBtn1Click();
    array.edName->setText("Scores");
    array.BitBtn1Click();
    EXPECT_EQ(array.result(), mrNone);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"You must enter a name", "You must enter a name",
                                                    "You must enter a name", "You must select a type"}));
    array.tvTypes->SetSelected(array.tvTypes->Items().GetTopItem(4));
    QTest::mouseClick(array.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(array.result(), mrOk);
    QTest::mouseClick(array.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(array.result(), mrCancel);
}

TEST_F(VariableDialogsTest, ArrayElementTypeComesFromTheChosenLeaf)
{
    TMosUnit* colors = Unit("Colors", "acme.Colors");
    ASSERT_TRUE(Registry->RegisterUnit(colors, false));
    TfrmAddArray form(nullptr);
    form.show();
    std::vector<std::string> roots;
    for (TTreeNode* n = form.tvTypes->Items().GetFirstNode(); n; n = n->GetNextSibling())
        roots.push_back(n->GetText());
    ASSERT_GE(roots.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(roots.begin(), roots.begin() + 8),
              (std::vector<std::string>{"Boolean", "Byte", "Character", "Short", "Integer", "Float", "String",
                                        "acme"}));
    EXPECT_EQ(form.ElementTypeCode, tcNone);
    EXPECT_EQ(form.ElementClassName, "");
    TTreeNode* package = form.tvTypes->Items().GetTopItem(7);
    struct TCase {
        TTreeNode* Node;
        std::uint8_t Code;
        std::string Name;
    };
    const std::vector<TCase> cases{
        {form.tvTypes->Items().GetTopItem(0), tcBoolean, "Boolean"},
        {package, tcBoolean, "Boolean"}, // a package is no type
        {form.tvTypes->Items().GetTopItem(2), tcCharacter, "Character"},
        {form.tvTypes->Items().GetTopItem(6), tcString, "String"},
        {package->GetFirstChild(), tcClass, "acme.Colors"},
        {form.tvTypes->Items().GetTopItem(5), tcFloat, "Float"},
    };
    for (const TCase& c : cases) {
        ASSERT_NE(c.Node, nullptr);
        SCOPED_TRACE(c.Node->GetText());
        form.tvTypes->SetSelected(c.Node);
        EXPECT_EQ(form.ElementTypeCode, c.Code);
        EXPECT_EQ(form.ElementClassName, c.Name);
    }
    EXPECT_EQ(form.edSize->GetMaxValue(), 65535);
    EXPECT_EQ(form.edSize->GetAlignment(), taRightJustify);
    EXPECT_EQ(form.edSize->GetButtonKind(), bkStandard);

    std::vector<std::string> asked;
    ChartHooks().ShowHelpOnType = [&](const TMosType& t) {
        asked.push_back(std::to_string(t.TypeCode) + " " + t.ClassName + (t.IsArray ? "[]" : ""));
    };
    form.tvTypes->SetSelected(package->GetFirstChild());
    QTest::keyClick(form.tvTypes, Qt::Key_F1);
    EXPECT_EQ(asked, (std::vector<std::string>{"8 acme.Colors"}));
}

// A click on a constructor chooses it: OK is enabled at once and asks for
// that constructor's parameters before the variable is made; Cancel there
// keeps the dialog, and a constructor chosen after another was called is
// the one called.
TEST_F(VariableDialogsTest, AClickedConstructorEnablesOkWhichAsksForItsParameters)
{
    const auto click = [this](int row) {
        QTableWidget* list = Add->MethodList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row, 1)).center());
    };
    TAddClass& form = Open("acme.Money");
    form.show();
    form.VarName->setText("Wallet");
    EXPECT_FALSE(form.OKBtn->isEnabled());
    click(1);
    EXPECT_TRUE(form.OKBtn->isEnabled());
    AnswerParams("", mrCancel);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_NE(form.result(), mrOk);
    EXPECT_EQ(form.NewSymbol, nullptr);
    EXPECT_EQ(Locals.FindByName("Wallet"), nullptr);
    AnswerParams("$2(5)");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOk);
    ASSERT_NE(form.NewSymbol, nullptr);
    EXPECT_EQ(Stream(form.NewSymbol), ConstructorValueBytes("$2(5)"));

    TAddClass& other = Open("acme.Money");
    other.show();
    other.VarName->setText("Purse");
    AnswerParams("$2(7)");
    other.MethodListDblClick(1);
    click(0);
    AnswerParams("$1()");
    QTest::mouseClick(other.OKBtn, Qt::LeftButton);
    EXPECT_EQ(other.result(), mrOk);
    EXPECT_EQ(other.ConstructorCall, "$1()");
}
