// The expression builder over a real class registry (project classes in
// its temporary registry, a packaged class with constants, an interface
// list), real symbol tables and a debugger that answers Evaluate. Nested
// dialogs are answered by the modal answerer, which acts on the dialog and
// closes it; the builder under test is shown, never run modally.
#include <gtest/gtest.h>

#include <array>

#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <map>
#include <vector>

#include "controls/rxspinedit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/charthooks.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/simpleexpression.h"
#include "language/codedebug.h"
#include "language/javaemit.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mosapplication.h"
#include "platform/rtl/stream.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"
#include "tests/flowchart/controltest.h"
#include "tests/flowchart/typedtext.h"
#include "tests/javacverdict.h"
#include "tests/model/modeltest.h"

namespace {

class TValueDebug : public TRecordingDebug {
public:
    explicit TValueDebug(std::vector<std::string>& calls) : TRecordingDebug(calls) {}
    void Evaluate(P_Token* expression, TSymbolTable*, TSymbolTable*, std::string& value) override
    {
        Calls.push_back("evaluate " + expression->ToString());
        value = Value;
    }
    std::string Value = "255";
};

std::string InterfaceList(const std::string& name, const std::string& implementor)
{
    Bytes b;
    b.Fill(32, 'H').I32(1).Str(name).I32(1).Str(implementor);
    return b.Data;
}

// A node and its subtree as text: "a(b,c)".
std::string One(const TTreeNode* node)
{
    if (!node)
        return "";
    std::string out = node->GetText();
    if (node->HasChildren()) {
        out += "(";
        for (const TTreeNode* n = node->GetFirstChild(); n; n = n->GetNextSibling())
            out += (n == node->GetFirstChild() ? "" : ",") + One(n);
        out += ")";
    }
    return out;
}

// A level of a tree as text: "a(b,c),d".
std::string Shape(const TTreeNode* first)
{
    std::string out;
    for (const TTreeNode* n = first; n; n = n->GetNextSibling()) {
        if (!out.empty())
            out += ",";
        out += n->GetText();
        if (n->HasChildren())
            out += "(" + Shape(n->GetFirstChild()) + ")";
    }
    return out;
}

class AssignFrmTest : public RegistryTest {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        RegistryTest::SetUp();
        std::ofstream(Classes + "/shapes.itfl", std::ios::binary) << InterfaceList("acme.Shape", "acme.Box");
        OpenRegistry();
        Main.Registry = Registry.get();
        SetMainWindowProvider(&Main);
        Project = std::make_unique<TMosApplication>();
        auto debug = std::make_unique<TValueDebug>(DebugCalls);
        Debug = debug.get();
        Project->SetCodeDebug(std::move(debug));
        Main.App = Project.get();
        MakeClasses();
        MakeTables();
        Main.Locals = &Locals;
        Main.Globals = &Globals;
    }
    void TearDown() override
    {
        Form.reset();
        SetModalAnswerer({});
        ChartHooks() = TChartHooks();
        Main.Locals = Main.Globals = nullptr;
        Main.App = nullptr;
        Main.Registry = nullptr;
        Project.reset();
        CloseRegistry();
        Units.clear();
        SetMainWindowProvider(nullptr);
        RegistryTest::TearDown();
        QApplication::processEvents();
        App.reset();
    }

    TMosUnit* Unit(const std::string& name, const std::string& className)
    {
        Units.push_back(std::make_unique<TMosUnit>(name, className, false, ukFlowchart, ""));
        return Units.back().get();
    }
    static TSymbol* Member(TMosUnit* unit, const std::string& name, std::uint8_t code, const std::string& type,
                           bool isArray = false, std::uint8_t scope = scPublic)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, isArray, scope, type, code, name);
        TSymbol* added = symbol.get();
        return unit->GetSymbols()->AddSymbol(symbol) ? added : nullptr;
    }
    static void Method(TMosUnit* unit, const std::string& name, std::uint8_t code, const std::string& type)
    {
        auto result = std::make_unique<TSymbol>("result", true, false, false, scLocal, type, code, "Result");
        unit->CreateProcedure(name, name, false, false, acPublic, std::move(result));
    }

    void MakeClasses()
    {
        TMosUnit* text = Unit("String", "java.lang.String");
        Method(text, "length", tcInteger, "Integer");
        TMosUnit* money = Unit("Money", "acme.Money");
        Member(money, "cents", tcInteger, "Integer");
        Method(money, "total", tcInteger, "Integer");
        Method(money, "twice", tcClass, "acme.Money");
        TMosUnit* holder = Unit("Holder", "acme.Holder");
        Member(holder, "items", tcInteger, "Integer", true);
        Member(holder, "money", tcClass, "acme.Money");
        Member(holder, "label", tcString, "String");
        TMosUnit* a = Unit("A", "acme.A");
        Member(a, "b", tcClass, "acme.B");
        Member(a, "n", tcInteger, "Integer");
        TMosUnit* b = Unit("B", "acme.B");
        Member(b, "a", tcClass, "acme.A");
        Member(b, "m", tcInteger, "Integer");
        Unit("Shape", "acme.Shape");
        for (const auto& unit : Units)
            ASSERT_TRUE(Registry->RegisterUnit(unit.get(), true));
        Registry->FindClass("acme.Money")->GetOperators()->Supported = (1u << opAdd) | (1u << opMultiply);

        TMosUnit* colors = Unit("Colors", "acme.Colors");
        Member(colors, "RED", tcInteger, "Integer", false, scConstant);
        Member(colors, "NAME", tcString, "String", false, scConstant);
        Member(colors, "level", tcInteger, "Integer");
        ASSERT_TRUE(Registry->RegisterUnit(colors, false));
    }

    TSymbol* Local(const std::string& name, std::uint8_t code, const std::string& type, bool isArray = false)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, isArray, scLocal, type, code, name);
        TSymbol* added = symbol.get();
        return Locals.AddSymbol(symbol) ? added : nullptr;
    }

    void MakeTables()
    {
        Local("count", tcInteger, "Integer");       // @1
        Local("small", tcByte, "Byte");             // @2
        Local("flag", tcBoolean, "Boolean");        // @3
        Local("letter", tcCharacter, "Character");  // @4
        Local("name", tcString, "String");          // @5
        Local("obj", tcClass, "java.lang.Object");  // @6
        Local("nums", tcInteger, "Integer", true);  // @7
        Local("holder", tcClass, "acme.Holder");    // @8
        Local("money", tcClass, "acme.Money");      // @9
        Local("shape", tcClass, "acme.Shape");      // @10
        Local("a", tcClass, "acme.A");              // @11
        Local("real", tcFloat, "Float");            // @12
        auto total = std::make_unique<TSymbol>("total", true, false, false, scPublic, "Integer", tcInteger, "total");
        Globals.AddSymbol(total);
    }

    TAssignFrm& Open(std::uint8_t code, const std::string& className = "", bool isArray = false, int mode = amAssign)
    {
        Form = std::make_unique<TAssignFrm>(nullptr, &Globals, &Locals, mode, code, className, isArray);
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QApplication::processEvents();
        return *Form;
    }

    // A key as the user types it: to the control that has the focus.
    void Type(const std::string& keys)
    {
        for (const char c : keys) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Form.get();
            QTest::keyClick(target, c);
        }
    }
    void Leave() { Form->ScrollBar1->setFocus(Qt::TabFocusReason); }

    void DoubleClick(TTreeView* view, TTreeNode* node)
    {
        ASSERT_NE(node, nullptr);
        view->scrollTo(node->index());
        const QPoint at = view->visualRect(node->index()).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    void DoubleClickConstant()
    {
        const QPoint at = Form->lbConst->visualItemRect(Form->lbConst->item(0)).center();
        QTest::mouseClick(Form->lbConst->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(Form->lbConst->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    std::string Code() const { return Form->ExprView->getByteCode(); }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const auto& token : Form->ExprView->GetTokens())
            captions.push_back(token->Caption);
        return captions;
    }
    unsigned OperatorMask() const
    {
        unsigned mask = 0;
        int bit = 0;
        for (QToolButton* b : {Form->AddBtn, Form->SubBtn, Form->MulBtn, Form->DivBtn, Form->ModBtn, Form->AndBtn,
                               Form->OrBtn})
            mask |= b->isEnabled() ? 1u << bit++ : (bit++, 0u);
        return mask;
    }
    int Argc = 1;
    char Arg0[8] = "korvex";
    char* Argv[2] = {Arg0, nullptr};
    std::unique_ptr<TApplication> App;
    TMainStandIn Main;
    std::vector<std::string> DebugCalls;
    TValueDebug* Debug = nullptr;
    std::unique_ptr<TMosApplication> Project;
    std::vector<std::unique_ptr<TMosUnit>> Units;
    TSymbolTable Locals;
    TSymbolTable Globals;
    std::unique_ptr<TAssignFrm> Form;
};

} // namespace

// ------------------------------------------------------------ the window

TEST_F(AssignFrmTest, WindowHasItsNamedControlsAndModeCaption)
{
    TAssignFrm& form = Open(tcInteger);
    EXPECT_EQ(form.windowTitle().toStdString(), "Put Value into Variable");
    EXPECT_TRUE(form.windowFlags() & Qt::Tool);
    for (const char* name : {"AddBtn", "SubBtn", "MulBtn", "DivBtn", "ModBtn", "AndBtn", "OrBtn", "LParenBtn",
                             "RParenBtn", "EditBtn", "DeleteBtn", "MoveBtn", "PageControl1", "LocalView", "GlobalView",
                             "FuncTree", "tvTypes", "lbConst", "Label1", "ConstEdit", "ConstNum", "Label2", "EvalEdit",
                             "CheckBox1", "Panel1", "SourceLabel", "ExprView", "ScrollBar1", "NewVarBtn", "OKBtn",
                             "CancelBtn"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(form.ModBtn->toolTip().toStdString(), "Modulus\nReturns the remainder after a division");
    EXPECT_EQ(form.OKBtn->text().toStdString(), "Problem!");
    EXPECT_FALSE(form.OKBtn->isEnabled());
    EXPECT_FALSE(form.NewVarBtn->isEnabled());
    EXPECT_FALSE(form.EditBtn->isEnabled());
    EXPECT_TRUE(form.Label2->isHidden());
    EXPECT_EQ(form.SourceLabel->text().toStdString(), " Put Expression into Variable");
    form.SetVariableName("Count");
    EXPECT_EQ(form.SourceLabel->text().toStdString(), "Put Expression into Variable Count");
    EXPECT_EQ(form.ExprView->geometry(), QRect(13, 32, 476, 25));
    std::vector<std::string> pages;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        pages.push_back(form.PageControl1->tabText(i).toStdString());
    EXPECT_EQ(pages, (std::vector<std::string>{"Locals", "Globals", "Functions", "Constants"}));

    Open(tcInteger, "", false, amForLoop);
    EXPECT_EQ(Form->windowTitle().toStdString(), "Repeat from expression to expression by index");
    EXPECT_EQ(Form->SourceLabel->text().toStdString(), "Enter expression");
}

TEST_F(AssignFrmTest, EachTargetTypeSetsValueBoxOperatorsHeightAndTrees)
{
    struct TCase {
        const char* Name;
        std::uint8_t Code;
        std::string Class;
        bool IsArray;
        std::string Box; // "num", "text" or ""
        long double Min, Max;
        unsigned Operators;
        std::string LocalTree;
        std::string FuncTree;
    };
    const std::string all = "a(b(m),n),count,flag,holder(items,label,money(cents)),letter,money(cents),name,nums,"
                            "obj,real,shape,small";
    const std::vector<TCase> cases{
        {"Boolean", tcBoolean, "", false, "", 0, 0, 0x00, "flag", ""},
        {"Byte", tcByte, "", false, "num", -128, 127, 0x7F, "small", ""},
        {"Character", tcCharacter, "", false, "text", 0, 0, 0x00, "letter", ""},
        {"Short", tcShort, "", false, "num", -32768, 32767, 0x7F, "small", ""},
        {"Integer", tcInteger, "", false, "num", 0, 0, 0x7F,
         "a(b(m),n),count,holder(items,money(cents)),money(cents),nums,small",
         "holder(label(length),money(total)),money(total),name(length)"},
        {"Float", tcFloat, "", false, "num", 0, 0, 0x1F, // no AND or OR: Java takes them on no decimal
         "a(b(m),n),count,holder(items,money(cents)),money(cents),nums,real,small",
         "holder(label(length),money(total)),money(total),name(length)"},
        // A number or Character and a method's number go in as their text.
        {"String", tcString, "", false, "text", 0, 0, 0x01,
         "a(b(m),n),count,holder(label,money(cents)),letter,money(cents),name,obj,real,small",
         "holder(label(length),money(total)),money(total),name(length)"},
        {"class with operators", tcClass, "acme.Money", false, "", 0, 0, 0x05, "holder(money),money,obj",
         "holder(money(twice)),money(twice)"},
        {"interface", tcClass, "acme.Shape", false, "", 0, 0, 0x00, "obj,shape", ""},
        {"unknown class", tcClass, "acme.Nowhere", false, "", 0, 0, 0x00, "obj", ""},
        {"array", tcInteger, "", true, "", 0, 0, 0x00, "holder(items),nums", ""},
        {"None", tcNone, "", false, "", 0, 0, 0x00, all,
         "holder(label(length),money(total,twice)),money(total,twice),name(length)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAssignFrm& form = Open(c.Code, c.Class, c.IsArray);
        EXPECT_EQ(!form.ConstNum->isHidden(), c.Box == "num");
        EXPECT_EQ(!form.ConstEdit->isHidden(), c.Box == "text");
        EXPECT_EQ(!form.Label1->isHidden(), !c.Box.empty());
        if (c.Box == "num") {
            EXPECT_EQ(form.ConstNum->GetMinValue(), c.Min);
            EXPECT_EQ(form.ConstNum->GetMaxValue(), c.Max);
            EXPECT_EQ(form.ConstNum->GetValueType(), c.Code == tcFloat ? vtFloat : vtInt);
        }
        if (c.Box == "text") {
            EXPECT_EQ(form.ConstEdit->maxLength(), 32767) << "the whole text typed stays, to be taken or refused";
        }
        EXPECT_EQ(OperatorMask(), c.Operators);
        const int shrink = c.Box.empty() ? 44 : 0;
        EXPECT_EQ(form.Panel1->y(), 212 - shrink);
        EXPECT_EQ(form.height(), 331 - shrink);
        EXPECT_EQ(Shape(form.LocalView->Items().GetFirstNode()), c.LocalTree);
        EXPECT_EQ(Shape(form.FuncTree->Items().GetFirstNode()), c.FuncTree);
        EXPECT_EQ(Shape(form.GlobalView->Items().GetFirstNode()),
                  (c.Code == tcInteger || c.Code == tcFloat || c.Code == tcString || c.Code == tcNone) && !c.IsArray
                      ? "total"
                      : "");
    }
}

// A parameter's builder lists the variables and functions Java passes to
// it: its own type and narrower numbers, a Character into an Integer, a
// box's value, a library's long; none that the build would refuse. Where
// none is left it says why (a Byte parameter listed nothing and said
// nothing).
TEST_F(AssignFrmTest, AParameterListsWhatJavaPassesItAndSaysWhyWhereNothing)
{
    Local("boxed", tcClass, "java.lang.Integer");
    struct TCase {
        std::uint8_t Code;
        std::string JavaType;
        std::string LocalTree;
        std::string FuncTree;
    };
    const std::string ints = "a(b(m),n),boxed,count,holder(items,money(cents)),letter,money(cents),nums,small";
    const std::string functions = "holder(label(length),money(total)),money(total),name(length)";
    const std::vector<TCase> cases{
        {tcByte, "", "small", ""},
        {tcShort, "", "small", ""},
        {tcCharacter, "", "letter", ""},
        {tcInteger, "", ints, functions},
        {tcInteger, "long", ints, functions},
        {tcFloat, "", "a(b(m),n),boxed,count,holder(items,money(cents)),letter,money(cents),nums,real,small",
         functions},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Code) + " " + c.JavaType);
        Form = std::make_unique<TAssignFrm>(nullptr, &Globals, &Locals, amParameter, c.Code, "", false);
        Form->TargetJavaType = c.JavaType;
        Form->SetResultType(tcNone, "", false);
        Form->SetResultType(c.Code, "", false);
        EXPECT_EQ(Shape(Form->LocalView->Items().GetFirstNode()), c.LocalTree);
        EXPECT_EQ(Shape(Form->FuncTree->Items().GetFirstNode()), c.FuncTree);
    }

    TSymbolTable wide;
    auto count = std::make_unique<TSymbol>("count", true, false, false, scLocal, "Integer", tcInteger, "count");
    wide.AddSymbol(count);
    const std::map<std::uint8_t, std::string> words{{tcByte, "a Byte"}, {tcShort, "a Short"},
                                                    {tcCharacter, "a Character"}};
    for (const std::uint8_t code : {tcByte, tcShort, tcCharacter}) {
        TAssignFrm form(nullptr, nullptr, &wide, amParameter, code, "", false);
        const std::string shown = Shape(form.LocalView->Items().GetFirstNode());
        EXPECT_EQ(shown, "No variable or function here is passed to " + words.at(code) +
                             ":,Java passes only its own type or a narrower one,,never a value narrowed. Type a "
                             "value below.");
        form.ListDblClick(form.LocalView, form.LocalView->Items().GetFirstNode());
        EXPECT_EQ(form.ExprView->getByteCode(), "") << "the reason is no value";
    }
}

TEST_F(AssignFrmTest, MutuallyReferringClassesFillFiniteTrees)
{
    // acme.A has a member of acme.B, which has a member of acme.A.
    TAssignFrm& form = Open(tcNone);
    EXPECT_EQ(One(FindNode(form.LocalView, {"a"})), "a(b(m),n)");
    EXPECT_EQ(One(FindNode(form.FuncTree, {"holder"})), "holder(label(length),money(total,twice))");
    // Deeper chains of distinct classes are still entered.
    TSymbolTable chain;
    auto b = std::make_unique<TSymbol>("bee", true, false, false, scLocal, "acme.B", tcClass, "bee");
    chain.AddSymbol(b);
    TAssignFrm other(nullptr, nullptr, &chain, amAssign, tcInteger, "", false);
    EXPECT_EQ(Shape(other.LocalView->Items().GetFirstNode()), "bee(a(n),m)");
}

TEST_F(AssignFrmTest, MissingTablesGiveEmptyTrees)
{
    TAssignFrm form(nullptr, nullptr, nullptr, amAssign, tcInteger, "", false);
    EXPECT_EQ(form.LocalView->Items().GetCount(), 0);
    EXPECT_EQ(form.GlobalView->Items().GetCount(), 0);
    form.SetByteCode("7");
    EXPECT_EQ(form.ExprView->getByteCode(), "7");
}

// ------------------------------------------------------------ picking variables

TEST_F(AssignFrmTest, PickedVariablesGiveTheirReferences)
{
    struct TCase {
        std::uint8_t Code;
        std::string Class;
        std::vector<std::string> Path;
        std::string Reference;
        std::string Caption;
    };
    const std::vector<TCase> cases{
        {tcInteger, "", {"count"}, "@1", "count"},
        {tcInteger, "", {"holder", "money", "cents"}, "@8.#2.#1", "UNKNOWN_SYMBOL"},
        {tcInteger, "", {"a", "b", "m"}, "@11.#1.#2", "UNKNOWN_SYMBOL"},
        {tcString, "", {"obj"}, "\\(\\(java.lang.String\\) @6\\)", "obj"},
        {tcString, "", {"name"}, "@5", "name"},
        // Numbers where text is wanted go in as their text.
        {tcString, "", {"count"}, "\\(\\(java.lang.String\\) @1\\)", "count"},
        {tcString, "", {"real"}, "\\(\\(java.lang.String\\) @12\\)", "real"},
        {tcString, "", {"holder", "money", "cents"}, "\\(\\(java.lang.String\\) @8.#2.#1\\)", "UNKNOWN_SYMBOL"},
        {tcClass, "acme.Money", {"obj"}, "\\(\\(acme.Money\\) @6\\)", "obj"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Reference);
        TAssignFrm& form = Open(c.Code, c.Class);
        DoubleClick(form.LocalView, FindNode(form.LocalView, c.Path));
        EXPECT_EQ(Code(), c.Reference);
        EXPECT_EQ(form.OKBtn->text().toStdString(), "Finished");
        EXPECT_TRUE(form.ScrollBar1->hasFocus());
        EXPECT_EQ(form.ScrollBar1->maximum(), 1);
    }
    // A global, and a node that only holds members (not selectable): nothing.
    TAssignFrm& form = Open(tcInteger);
    DoubleClick(form.GlobalView, FindNode(form.GlobalView, {"total"}));
    DoubleClick(form.LocalView, FindNode(form.LocalView, {"holder"}));
    EXPECT_EQ(Code(), "#1");
}

TEST_F(AssignFrmTest, ArrayAsksForItsIndex)
{
    std::vector<std::string> prompts;
    int answer = mrOk;
    SetModalAnswerer([&](QWidget& widget) {
        auto& prompt = dynamic_cast<TAssignFrm&>(widget);
        prompts.push_back(prompt.windowTitle().toStdString() + " | " + prompt.SourceLabel->text().toStdString());
        EXPECT_EQ(prompt.TargetType, TMosType(tcInteger, "", false));
        EXPECT_EQ(prompt.pos(), Form->pos() + QPoint(24, 24));
        if (answer != mrOk)
            return answer;
        prompt.SetByteCode("@1 + 1");
        prompt.OKBtn->click();
        return prompt.result();
    });
    struct TCase {
        std::uint8_t Code;
        int Answer;
        std::string Expected;
    };
    const std::vector<TCase> cases{
        {tcInteger, mrOk, "@7[@1 + 1]"},
        {tcInteger, mrCancel, ""},
        {tcNone, mrOk, "@7[@1 + 1]"},
        {tcNone, mrCancel, "@7"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Code) + "/" + std::to_string(c.Answer));
        answer = c.Answer;
        TAssignFrm& form = Open(c.Code);
        DoubleClick(form.LocalView, FindNode(form.LocalView, {"nums"}));
        EXPECT_EQ(Code(), c.Expected);
    }
    EXPECT_EQ(prompts.size(), 4u);
    EXPECT_EQ(prompts[0], "Enter element index for array. | Put Expression into Variable Index");
    // An array target takes the array itself.
    TAssignFrm& form = Open(tcInteger, "", true);
    DoubleClick(form.LocalView, FindNode(form.LocalView, {"nums"}));
    EXPECT_EQ(Code(), "@7");
    EXPECT_EQ(prompts.size(), 4u);
}

TEST_F(AssignFrmTest, FreeBuilderTakesTheFirstTypeAndBecomesFreeWhenEmptied)
{
    TAssignFrm& form = Open(tcNone);
    EXPECT_EQ(form.ResultType.TypeCode, tcNone);
    Type("(");
    EXPECT_EQ(form.ResultType.TypeCode, tcNone); // a bracket has no type
    DoubleClick(form.LocalView, FindNode(form.LocalView, {"count"}));
    EXPECT_EQ(form.ResultType.TypeCode, tcInteger);
    EXPECT_EQ(Shape(form.GlobalView->Items().GetFirstNode()), "total");
    EXPECT_FALSE(FindNode(form.LocalView, {"flag"})); // refilled for an Integer
    EXPECT_FALSE(form.ConstNum->isHidden());
    form.ExprView->SetPos(0);
    QTest::mouseClick(form.DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(form.ResultType.TypeCode, tcInteger); // one token left
    QTest::keyClick(form.ScrollBar1, Qt::Key_Delete);
    EXPECT_EQ(form.ExprView->GetCount(), 0);
    EXPECT_EQ(form.ResultType.TypeCode, tcNone);
    EXPECT_TRUE(FindNode(form.LocalView, {"flag"}));
    // A fixed builder stays what it was.
    TAssignFrm& fixed = Open(tcInteger);
    fixed.SetByteCode("@1");
    fixed.ExprView->SetPos(0);
    QTest::mouseClick(fixed.DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(fixed.ResultType, TMosType(tcInteger, "", false));
}

TEST_F(AssignFrmTest, MethodsAreCalledThroughTheParametersDialog)
{
    std::vector<std::string> asked;
    SetModalAnswerer([&](QWidget& widget) {
        auto& params = dynamic_cast<TfrmParams&>(widget);
        asked.push_back(params.windowTitle().toStdString());
        params.OKBtn->click();
        return params.result();
    });
    TAssignFrm& form = Open(tcInteger);
    DoubleClick(form.FuncTree, FindNode(form.FuncTree, {"money"})); // an object: the beep only
    EXPECT_TRUE(asked.empty());
    DoubleClick(form.FuncTree, FindNode(form.FuncTree, {"money", "total"}));
    DoubleClick(form.FuncTree, FindNode(form.FuncTree, {"holder", "money", "total"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Enter Parameters for total", "Enter Parameters for total"}));
    EXPECT_EQ(Code(), "@9$1() @8.#2$1()");
    EXPECT_TRUE(Boxes.empty());
}

// ------------------------------------------------------------ class constants

TEST_F(AssignFrmTest, ClassConstantBecomesABuiltInGlobalOnce)
{
    TAssignFrm& form = Open(tcInteger);
    TTreeNode* colors = FindNode(form.tvTypes, {"acme", "Colors"});
    ASSERT_NE(colors, nullptr);
    form.tvTypes->SetSelected(colors);
    ASSERT_EQ(form.lbConst->count(), 1); // NAME is no Integer, level no constant
    EXPECT_EQ(form.lbConst->item(0)->text().toStdString(), "RED");
    DoubleClickConstant();
    TSymbol* added = Globals.FindByName("acme.Colors.RED");
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->IsBuiltIn());
    EXPECT_FALSE(added->IsWritable());
    EXPECT_EQ(added->GetScope(), scConstant);
    EXPECT_EQ(added->GetCaption(), "Colors.RED");
    const auto& bytes = added->GetValueStream()->Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\x04\0\0\0.RED", 8));
    EXPECT_EQ(Code(), "#" + std::to_string(added->GetId()));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Colors.RED"}));

    const int count = Globals.GetCount();
    DoubleClickConstant();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Attempt to add duplicate node to TStTree."}));
    EXPECT_EQ(Globals.GetCount(), count);
    EXPECT_EQ(form.ExprView->GetCount(), 1);
}

TEST_F(AssignFrmTest, ConstantsNeedAKnownClassAndAType)
{
    TAssignFrm& form = Open(tcNone);
    form.tvTypes->SetSelected(FindNode(form.tvTypes, {"acme", "Colors"}));
    EXPECT_EQ(form.lbConst->count(), 0); // a free builder lists none
    TAssignFrm& text = Open(tcString);
    text.tvTypes->SetSelected(FindNode(text.tvTypes, {"acme", "Colors"}));
    ASSERT_EQ(text.lbConst->count(), 1);
    EXPECT_EQ(text.lbConst->item(0)->text().toStdString(), "NAME");
    text.tvTypes->SetSelected(FindNode(text.tvTypes, {"Integer"}));
    EXPECT_EQ(text.lbConst->count(), 0);
}

// ------------------------------------------------------------ keys and value boxes

TEST_F(AssignFrmTest, KeysInsertOperatorsBracketsAndValues)
{
    TAssignFrm& form = Open(tcInteger);
    Leave();
    Type("(7");
    EXPECT_TRUE(form.ConstNum->hasFocus());
    Type("2");
    EXPECT_EQ(form.ConstNum->GetText(), "72");
    Leave();
    Type("%)");
    EXPECT_EQ(Code(), "( 72 % )");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"(", "72", "MOD", ")"}));
    EXPECT_EQ(form.ConstNum->GetText(), "0");
    EXPECT_EQ(form.ScrollBar1->maximum(), 4);
    EXPECT_EQ(form.ScrollBar1->value(), 4);
    QTest::mouseClick(form.MulBtn, Qt::LeftButton);
    QTest::mouseClick(form.LParenBtn, Qt::LeftButton);
    EXPECT_EQ(Code(), "( 72 % ) * (");
    // Enter in a value box: the window stays open, the release commits it.
    Type("5");
    ASSERT_TRUE(form.ConstNum->hasFocus());
    QTest::keyClick(form.ConstNum, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.ConstNum->hasFocus());
    EXPECT_EQ(Code(), "( 72 % ) * ( 5");
}

TEST_F(AssignFrmTest, ValueBoxesAsATable)
{
    struct TCase {
        const char* Name;
        std::uint8_t Code;
        std::function<void()> Steps;
        std::string Expected;
    };
    const std::vector<TCase> cases{
        {"byte 7 is cast", tcByte, [this] { Type("7"); }, "\\(\\(byte\\) 7\\)"},
        {"untouched number box gives 0", tcInteger,
         [this] { Form->ConstNum->setFocus(Qt::TabFocusReason); }, "0"},
        {"float takes the point", tcFloat, [this] { Type("2.5"); }, "2.5"},
        {"empty character box adds nothing", tcCharacter,
         [this] { Form->ConstEdit->setFocus(Qt::TabFocusReason); }, ""},
        {"character box takes one letter", tcCharacter, [this] { Type("a"); }, "'a'"},
        {"empty string box adds the empty string", tcString,
         [this] { Form->ConstEdit->setFocus(Qt::TabFocusReason); }, "\"\""},
        {"letters start a string", tcString, [this] { Type("Hi"); }, "\"Hi\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.Code);
        Leave();
        c.Steps();
        Leave();
        EXPECT_EQ(Code(), c.Expected);
    }
}

// In a Character loop's builder the box takes a whole number typed anywhere
// in the arithmetic as that number (c - 1 steps back one, 1 + c and (1) too),
// never as the digit's character, and a character typed quoted as that
// character; elsewhere it takes one character or refuses the text with the
// reason.
TEST_F(AssignFrmTest, ACharacterStepTakesTheNumberItShows)
{
    const std::string notOne = " is not one character: a Character takes exactly one character, or an escape "
                               "such as \\n for a line break or \\t for a tab.";
    struct TCase {
        std::string Operator; // typed before the value, "" for none
        std::string Typed;
        std::string Code;     // the strip after
        std::string Refusal;  // "" when taken
    };
    const std::vector<TCase> cases{
        {"-", "1", "- 1", ""},
        {"+", "2", "+ 2", ""},
        {"+", "12", "+ 12", ""},
        {"+", "a", "+ 'a'", ""},
        {"", "1", "1", ""},
        {"", "12", "12", ""},
        {"(", "1", "( 1", ""},
        {"", "'1'", "'1'", ""},
        {"+", "'\\n'", "+ '\\n'", ""},
        {"+", "-1", "+ -1", ""},
        {"-", "1.5", "-", "1.5 is a decimal number, which a Character's step does not take: it takes whole numbers "
                          "from -2147483648 to 2147483647, written with digits only."},
        {"+", "3000000000", "+",
         "3000000000 is out of range for a Character's step: it takes whole numbers from -2147483648 to 2147483647."},
        {"-", "1,5", "-", "1,5" + notOne},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Operator + " " + c.Typed);
        Boxes.clear();
        TAssignFrm& form = Open(tcCharacter, "", false, amForLoop);
        Leave();
        if (!c.Operator.empty())
            form.OperatorClick(c.Operator[0]);
        form.ConstEdit->setFocus(Qt::TabFocusReason);
        form.ConstEdit->setText(QString::fromStdString(c.Typed));
        Leave();
        EXPECT_EQ(Code(), c.Code);
        EXPECT_EQ(BoxTexts(), c.Refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Refusal});
    }
    // Alone at Finished, a number is no arithmetic: a digit is its
    // character, more digits are refused as the Character box refuses them.
    for (const auto& [typed, result, refusal] : std::vector<std::array<std::string, 3>>{
             {"1", "'1'", ""}, {"(1)", "'1'", ""}, {"12", "", "12" + notOne}}) {
        SCOPED_TRACE(typed);
        Boxes.clear();
        TAssignFrm& form = Open(tcCharacter, "", false, amForLoop);
        form.SetByteCode(typed);
        form.OKBtnClick();
        EXPECT_EQ(form.ResultByteCode, result);
        EXPECT_EQ(BoxTexts(), refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{refusal});
    }
}

// A number the program's type cannot hold is refused as the value box is
// left, with an error naming the range; the strip keeps what it held and
// the box goes back to 0. The edges of each range are taken, a decimal
// number as Java rounds it. A whole number with a leading zero, which Java
// reads as octal, is refused. A library parameter's Java type (the
// target's) widens the range.
TEST_F(AssignFrmTest, NumbersOutsideTheirTypeAreRefusedWhereTyped)
{
    const std::string integer = "it takes whole numbers from -2147483648 to 2147483647.";
    const std::string decimal =
        "it takes numbers from -3.4028235E38 to 3.4028235E38, and none nearer 0 than 1.4E-45 but 0 itself.";
    const std::string octal = " starts with 0, so Java would read it as an octal number: write it without its "
                              "leading zeros.";
    struct TCase {
        std::uint8_t Code;
        std::string Typed;
        std::string Refusal; // "" when taken
        std::string Added;
        std::string JavaType = {};
    };
    const std::vector<TCase> cases{
        {tcInteger, "99999999999", "99999999999 is out of range for an Integer: " + integer, ""},
        {tcInteger, "2147483648", "2147483648 is out of range for an Integer: " + integer, ""},
        {tcInteger, "-2147483649", "-2147483649 is out of range for an Integer: " + integer, ""},
        {tcInteger, "2147483647", "", "2147483647"},
        {tcInteger, "-2147483648", "", "-2147483648"},
        {tcByte, "128", "128 is out of range for a Byte: it takes whole numbers from -128 to 127.", ""},
        {tcByte, "-128", "", "\\(\\(byte\\) -128\\)"},
        {tcShort, "32768", "32768 is out of range for a Short: it takes whole numbers from -32768 to 32767.", ""},
        {tcShort, "-32768", "", "-32768"},
        {tcFloat, "1E39", "1E39 is out of range for a Decimal Number: " + decimal, ""},
        {tcFloat, "-1e39", "-1e39 is out of range for a Decimal Number: " + decimal, ""},
        {tcFloat, "1e-50", "1e-50 is out of range for a Decimal Number: " + decimal, ""},
        {tcFloat, "1e99999", "1e99999 is out of range for a Decimal Number: " + decimal, ""},
        {tcFloat, "12.5", "", "12.5"},
        {tcFloat, "0.0", "", "0.0"},
        {tcFloat, "3.4028235E38", "", "3.4028235E38"},
        {tcFloat, "-1.4E-45", "", "-1.4E-45"},
        {tcFloat, "7.00649232162409E-46", "", "7.00649232162409E-46"},
        {tcFloat, "7.006492321624086E-46", "", "7.006492321624086E-46"}, // its double would round to 0
        {tcFloat, "7.006492321624085E-46", "7.006492321624085E-46 is out of range for a Decimal Number: " + decimal,
         ""},
        {tcFloat, "3.4028235677973366E38", "", "3.4028235677973366E38"}, // its double would round to infinity
        {tcFloat, "2.5e3", "", "2.5E3"},
        {tcFloat, "007.5", "", "007.5"},
        {tcFloat, "1e300", "1e300 is out of range for a Decimal Number: " + decimal, ""},
        {tcFloat, "1e300", "", "1E300", "double"},
        {tcInteger, "3000000000", "", "3000000000", "long"},
        {tcInteger, "0177", "0177" + octal, ""},
        {tcByte, "08", "08" + octal, ""},
        {tcFloat, "010", "010" + octal, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Boxes.clear();
        TAssignFrm& form = Open(c.Code);
        form.TargetJavaType = c.JavaType;
        Leave();
        Type("(");
        form.ConstNum->setFocus(Qt::TabFocusReason);
        form.ConstNum->setText(QString::fromStdString(c.Typed));
        Leave();
        if (c.Refusal.empty()) {
            EXPECT_TRUE(Boxes.empty()) << BoxTexts().front();
            EXPECT_EQ(Code(), "( " + c.Added);
            continue;
        }
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.Refusal});
        EXPECT_EQ(Boxes.front().Type, mtError);
        EXPECT_EQ(Code(), "(") << "nothing added";
        EXPECT_EQ(form.ConstNum->GetValue(), 0);
    }
}

// Every key typed into the number box stays in it (a comma, a second point,
// a point or an exponent where a whole number goes), and leaving it takes
// the whole text or refuses it with the reason, never a changed number
// (1,5 was 15, 1.5 for an Integer 15). javac gives each verdict: a text is
// taken exactly when Java takes it as a literal of the box's type.
TEST_F(AssignFrmTest, ANumberBoxTakesTheWholeTextOrRefusesItWithTheReason)
{
    struct TCase {
        std::uint8_t Code;
        std::string Typed;
    };
    const std::vector<TCase> cases{
        {tcFloat, "1,5"},     {tcFloat, "7,5"},     {tcFloat, "1.000,5"}, {tcFloat, "1.2.3"},
        {tcFloat, "1e"},      {tcFloat, "1.5"},     {tcFloat, "-0.25"},   {tcFloat, "2.5E3"},
        {tcInteger, "1.5"},   {tcInteger, "1E3"},   {tcInteger, "1,000"}, {tcInteger, "1e400"},
        {tcInteger, "2.0"},   {tcInteger, "42"},    {tcInteger, "-7"},    {tcShort, "1.5"},
        {tcShort, "7,5"},     {tcShort, "300"},     {tcByte, "1.5"},      {tcByte, "2e1"},
        {tcByte, "-100"},
    };
    const auto javaType = [](std::uint8_t code) {
        return code == tcFloat ? "float" : code == tcInteger ? "int" : code == tcShort ? "short" : "byte";
    };
    std::vector<std::string> declarations;
    for (const TCase& c : cases)
        declarations.push_back(std::string(javaType(c.Code)) + " v = " + c.Typed + (c.Code == tcFloat ? "F;" : ";"));
    const std::vector<bool> javacTakes = JavacTakesEach(declarations);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(std::string(javaType(c.Code)) + " " + c.Typed);
        Boxes.clear();
        TAssignFrm& form = Open(c.Code);
        Leave();
        Type("(");
        form.ConstNum->setFocus(Qt::TabFocusReason);
        form.ConstNum->selectAll();
        QTest::keyClicks(form.ConstNum, QString::fromStdString(c.Typed));
        EXPECT_EQ(form.ConstNum->text().toStdString(), c.Typed) << "no key is dropped unseen";
        Leave();
        EXPECT_EQ(Boxes.empty(), javacTakes[i]) << (Boxes.empty() ? Code() : BoxTexts().front());
        if (Boxes.empty()) {
            EXPECT_EQ(Captions(), (std::vector<std::string>{"(", c.Typed})) << "the number as typed";
            continue;
        }
        EXPECT_EQ(BoxTexts().size(), 1u);
        if (!Boxes.empty()) {
            EXPECT_EQ(BoxTexts().front().rfind(c.Typed + " is ", 0), 0u) << "the text with its reason";
        }
        EXPECT_EQ(Code(), "(") << "nothing added";
    }
}

// Java takes AND and OR on whole numbers and truth values only: a Float
// builder offers neither button, and the keys say why and add nothing.
TEST_F(AssignFrmTest, AndAndOrAreNotOfferedForAFloat)
{
    struct TCase {
        std::uint8_t Code;
        bool Offered;
    };
    for (const TCase& c : std::vector<TCase>{{tcFloat, false}, {tcInteger, true}, {tcShort, true}, {tcByte, true}}) {
        SCOPED_TRACE(static_cast<int>(c.Code));
        Boxes.clear();
        TAssignFrm& form = Open(c.Code);
        EXPECT_EQ(form.AndBtn->isEnabled(), c.Offered);
        EXPECT_EQ(form.OrBtn->isEnabled(), c.Offered);
        EXPECT_TRUE(form.MulBtn->isEnabled());
        Leave();
        Type("&|");
        EXPECT_EQ(Code(), c.Offered ? "& |" : "");
        if (c.Offered) {
            EXPECT_TRUE(Boxes.empty());
            continue;
        }
        ASSERT_EQ(BoxTexts().size(), 2u);
        EXPECT_NE(BoxTexts().front().find("AND and OR"), std::string::npos) << BoxTexts().front();
    }
}

TEST_F(AssignFrmTest, TypedTextsBecomeJavaLiteralsShownAsTyped)
{
    // Tab and line feed are written as escapes, which the display keeps.
    const std::vector<std::pair<std::string, std::string>> texts{
        {"say \"hi\"", "say \"hi\""},
        {"back\\slash", "back\\slash"},
        {"tab\there", "tab\\there"},
        {"line\nfeed", "line\\nfeed"},
        {std::string("bell\x07", 5), std::string("bell\x07", 5)},
        {"caf\xe9 \xff\x80", "caf\xe9 \xff\x80"},
        {"it's", "it's"},
        {"\\u0041", "\\u0041"}};
    for (const auto& [text, shown] : texts) {
        SCOPED_TRACE(text);
        TAssignFrm& form = Open(tcString);
        form.ConstEdit->setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
        form.ConstEdit->setFocus(Qt::TabFocusReason);
        Leave();
        ASSERT_EQ(form.ExprView->GetCount(), 1);
        EXPECT_EQ(EscapedToQString(Captions()[0]), QString::fromLatin1(shown.data(), static_cast<int>(shown.size())));
        const auto term = P_PrimitiveTerm::Parse(Code());
        ASSERT_NE(term, nullptr);
        EXPECT_TRUE(form.ExprView->ParseExpr());
        EXPECT_EQ(form.ConstEdit->text().toStdString(), "");
    }
    for (const char c : {'\'', '\\', '"', 'x', '\xe9'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
        TAssignFrm& form = Open(tcCharacter);
        form.ConstEdit->setText(QString(QChar::fromLatin1(c)));
        form.ConstEdit->setFocus(Qt::TabFocusReason);
        Leave();
        ASSERT_EQ(form.ExprView->GetCount(), 1);
        EXPECT_EQ(Captions()[0], std::string(1, c));
    }
}


// A Character box keeps the whole text typed or pasted: it takes one
// character, of any script, or the escape a char constant is shown with
// when it is edited again, and refuses anything else with a message naming
// the text; nothing is cut to its first character. Java holds the
// character taken and the strip shows it as typed.
TEST_F(AssignFrmTest, ACharacterBoxTakesOneCharacterOrRefusesTheTextNamingIt)
{
    const std::vector<TCharacterCase>& cases = CharacterCases();
    std::vector<std::string> taken;
    std::vector<std::u16string> held;
    for (const TCharacterCase& c : cases) {
        ForEachWayOfEntering(c.Typed, [&](const bool pasted) {
            Boxes.clear();
            TAssignFrm& form = Open(tcCharacter);
            TypeOrPaste(form.ConstEdit, c.Typed, pasted);
            EXPECT_EQ(form.ConstEdit->text(), c.Typed) << "nothing is cut";
            Leave();
            if (c.Held.empty()) {
                ASSERT_EQ(Boxes.size(), 1u) << Code();
                EXPECT_EQ(Boxes[0].Type, mtError);
                EXPECT_TRUE(EscapedToQString(Boxes[0].Text).startsWith(c.Typed + " is "))
                    << EscapedToQString(Boxes[0].Text).toStdString();
                EXPECT_EQ(Code(), "") << "nothing added";
                return;
            }
            EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
            ASSERT_EQ(form.ExprView->GetCount(), 1);
            EXPECT_EQ(EscapedToQString(Captions()[0]), c.Typed) << "shown as typed";
            taken.push_back(JavaOfTokenText(Code()));
            held.push_back(c.Held);
        });
    }
    EXPECT_EQ(JavaTextsOf("char", taken), held);
}

// A String typed in any script, backslashes and all, reaches the Java with
// every character it has (javac and java say what it holds), and the strip
// shows it as typed.
TEST_F(AssignFrmTest, ATextInAnyScriptReachesJavaAndShowsAsTyped)
{
    const std::vector<QString>& texts = AnyScriptTexts();
    std::vector<std::string> written;
    std::vector<std::u16string> typed;
    for (const QString& text : texts) {
        ForEachWayOfEntering(text, [&](const bool pasted) {
            TAssignFrm& form = Open(tcString);
            TypeOrPaste(form.ConstEdit, text, pasted);
            Leave();
            ASSERT_EQ(form.ExprView->GetCount(), 1);
            EXPECT_EQ(EscapedToQString(Captions()[0]), text) << "shown as typed";
            written.push_back(JavaOfTokenText(Code()));
            typed.push_back(text.toStdU16String());
        });
    }
    EXPECT_EQ(JavaTextsOf("String", written), typed);
}

// A number box refuses digits of another script, which javac does not take
// as a number either, with a message that shows the text as typed.
TEST_F(AssignFrmTest, ANumberBoxRefusesDigitsOfAnotherScriptNamingThemAsTyped)
{
    struct TCase {
        std::uint8_t Code;
        QString Typed;
        std::string Declaration; // as Java reads the same characters
    };
    const std::vector<TCase> cases{
        {tcInteger, QString::fromUtf8("\xd9\xa1\xd9\xa2\xd9\xa3"), "int v = \\u0661\\u0662\\u0663;"},
        {tcByte, QString::fromUtf8("\xd9\xa7"), "byte v = \\u0667;"},
        {tcShort, QString::fromUtf8("\xdb\xb4\xdb\xb2"), "short v = \\u06f4\\u06f2;"},
        {tcFloat, QString::fromUtf8("\xd9\xa1.\xd9\xa5"), "float v = \\u0661.\\u0665F;"},
        {tcInteger, QString::fromUtf8("\xef\xbc\x97"), "int v = \\uff17;"},
    };
    std::vector<std::string> declarations;
    for (const TCase& c : cases)
        declarations.push_back(c.Declaration);
    const std::vector<bool> javacTakes = JavacTakesEach(declarations);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Declaration);
        EXPECT_FALSE(javacTakes[i]);
        Boxes.clear();
        TAssignFrm& form = Open(c.Code);
        Leave();
        Type("(");
        TypeOrPaste(form.ConstNum, c.Typed, false);
        EXPECT_EQ(form.ConstNum->text(), c.Typed) << "no key is dropped unseen";
        Leave();
        ASSERT_EQ(Boxes.size(), 1u) << Code();
        EXPECT_TRUE(EscapedToQString(Boxes[0].Text).startsWith(c.Typed + " is not a"))
            << EscapedToQString(Boxes[0].Text).toStdString();
        EXPECT_EQ(Code(), "(") << "nothing added";
    }
}

TEST_F(AssignFrmTest, ValidationRefusesOperatorsOnlyForClasses)
{
    TAssignFrm& flag = Open(tcBoolean);
    Leave();
    Type("+");
    EXPECT_EQ(Code(), "+"); // no button enabled, yet the key is valid
    TAssignFrm& text = Open(tcString);
    Leave();
    Type("-+*");
    EXPECT_EQ(Code(), "+");
    TAssignFrm& money = Open(tcClass, "acme.Money");
    Leave();
    Type("+-*/%&|()");
    EXPECT_EQ(Code(), "+ * ( )");
    (void)flag;
    (void)text;
    (void)money;
}

TEST_F(AssignFrmTest, UnparsableByteCodeAddsNothing)
{
    TAssignFrm& form = Open(tcInteger);
    for (const std::string& bad : {std::string("(@1 + 2"), std::string(")("), std::string("\x01\xff\x80#@$", 6),
                                   std::string("@1 +"), std::string("\"open")}) {
        form.SetByteCode(bad);
        EXPECT_EQ(form.ExprView->GetCount(), 0) << bad;
    }
    form.SetByteCode("(@1 + #1) * 2");
    EXPECT_EQ(Code(), "( @1 + #1 ) * 2");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"(", "count", "+", "total", ")", "*", "2"}));
}

TEST_F(AssignFrmTest, ConstantTokenGoesBackIntoTheBoxAndReturns)
{
    TAssignFrm& form = Open(tcString);
    form.SetByteCode("@5 + \"abc\"");
    form.ExprView->SetPos(2);
    QTest::mouseClick(form.EditBtn, Qt::LeftButton);
    EXPECT_EQ(Code(), "@5 +");
    EXPECT_EQ(form.ConstEdit->text().toStdString(), "abc");
    EXPECT_TRUE(form.ConstEdit->hasFocus());
    // The release of the click that follows only clears the flag.
    QTest::mouseClick(form.ExprView, Qt::LeftButton, Qt::NoModifier, QPoint(6, 12));
    EXPECT_TRUE(form.ConstEdit->hasFocus());
    Leave();
    EXPECT_EQ(Code(), "@5 + \"abc\"");
    // A variable is left alone.
    form.ExprView->SetPos(0);
    QTest::mouseClick(form.EditBtn, Qt::LeftButton);
    EXPECT_EQ(Code(), "@5 + \"abc\"");
}

// ------------------------------------------------------------ moving and finishing

TEST_F(AssignFrmTest, MoveTakesTheMarkedTokenToTheNextCursor)
{
    for (const int target : {0, 3}) {
        SCOPED_TRACE(target);
        TAssignFrm& form = Open(tcInteger);
        form.SetByteCode("1 + 2");
        form.ScrollBar1->setValue(1);
        EXPECT_TRUE(form.MoveBtn->isEnabled());
        QTest::mouseClick(form.MoveBtn, Qt::LeftButton);
        EXPECT_TRUE(form.IsMoveMode());
        EXPECT_FALSE(form.LocalView->isEnabled());
        EXPECT_FALSE(form.OKBtn->isEnabled());
        EXPECT_TRUE(form.ExprView->isEnabled());
        EXPECT_TRUE(form.ScrollBar1->isEnabled());
        EXPECT_FALSE(form.ScrollBar1->hasTracking());
        form.ScrollBar1->setValue(target);
        EXPECT_FALSE(form.IsMoveMode());
        EXPECT_TRUE(form.LocalView->isEnabled());
        EXPECT_FALSE(form.NewVarBtn->isEnabled());
        EXPECT_EQ(Code(), target == 0 ? "+ 1 2" : "1 2 +");
    }
}

TEST_F(AssignFrmTest, CursorButtonsFollowTheStrip)
{
    TAssignFrm& form = Open(tcInteger);
    form.SetByteCode("7");
    EXPECT_FALSE(form.EditBtn->isEnabled());
    form.ExprView->SetPos(0);
    EXPECT_TRUE(form.EditBtn->isEnabled());
    EXPECT_TRUE(form.DeleteBtn->isEnabled());
    EXPECT_FALSE(form.MoveBtn->isEnabled()); // a single token
    QTest::mouseClick(form.ExprView, Qt::LeftButton, Qt::NoModifier, QPoint(400, 12));
    EXPECT_FALSE(form.DeleteBtn->isEnabled());
    EXPECT_EQ(form.ScrollBar1->value(), 1);
}

// "Hello" + "" name, the empty text left by an untouched text box: the
// expression is a Problem!, and the strip must show why. The empty literal
// is drawn as its quotes, in a box wide enough to be clicked there.
TEST_F(AssignFrmTest, AnEmptyTextLiteralIsDrawnAsItsQuotesAndTakesAClick)
{
    TAssignFrm& form = Open(tcString);
    form.ConstEdit->setText("Hello");
    form.ConstEdit->setFocus(Qt::TabFocusReason);
    Leave();
    Type("+");
    form.ConstEdit->setFocus(Qt::TabFocusReason);
    Leave();
    DoubleClick(form.LocalView, FindNode(form.LocalView, {"name"}));
    ASSERT_EQ(Code(), "\"Hello\" + \"\" @5");
    EXPECT_EQ(form.OKBtn->text().toStdString(), "Problem!");

    // The boxes laid out as the strip lays them: a gap of 4 before each.
    const auto& tokens = form.ExprView->GetTokens();
    const int left = 4 + tokens[0]->Box.Width() + 4 + tokens[1]->Box.Width() + 4;
    const int right = left + tokens[2]->Box.Width();
    const int quotes = QFontMetrics(form.ExprView->font()).horizontalAdvance("\"\"");
    EXPECT_GE(right - left, quotes + 8);
    const QPoint strip = form.ExprView->mapTo(&form, QPoint(0, 0));
    const QImage shot = form.grab().toImage();
    int inked = 0;
    for (int x = left + 1; x < right - 1; ++x)
        for (int y = 3; y < form.ExprView->height() - 3; ++y)
            if (qGray(shot.pixel(strip.x() + x, strip.y() + y)) < 128) {
                ++inked;
                break;
            }
    EXPECT_GE(inked, 2) << "columns drawn in the empty literal's box, " << left << " to " << right;

    // A click on the closing quote picks the literal.
    QTest::mouseClick(form.ExprView, Qt::LeftButton, Qt::NoModifier, QPoint(left + 4 + quotes - 1, 12));
    EXPECT_EQ(form.ExprView->GetPos(), 2);
    EXPECT_TRUE(form.DeleteBtn->isEnabled());
    form.DeleteBtn->click();
    EXPECT_EQ(Code(), "\"Hello\" + @5");
}

TEST_F(AssignFrmTest, FinishingGivesTheTextCaptionAndType)
{
    TAssignFrm& form = Open(tcNone);
    form.SetByteCode("@1 * 2");
    EXPECT_EQ(form.OKBtn->text().toStdString(), "Finished");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(form.ResultByteCode, "@1 * 2");
    EXPECT_EQ(form.ResultCaption, "count * 2");
    EXPECT_EQ(form.ResultType.TypeCode, tcInteger);
    EXPECT_FALSE(form.ResultType.IsArray);

    TAssignFrm& open = Open(tcInteger);
    open.SetByteCode("@1 +");
    EXPECT_EQ(open.OKBtn->text().toStdString(), "Problem!");
    open.OKBtnClick();
    EXPECT_TRUE(open.isVisible());
    EXPECT_EQ(open.ResultByteCode, "");
    open.ConstNum->setFocus(Qt::TabFocusReason);
    Type("3");
    open.OKBtnClick(); // the box still has the focus: the window stays
    EXPECT_TRUE(open.isVisible());
}

TEST_F(AssignFrmTest, EvaluateModeShowsValuesAndAddsAWatch)
{
    std::vector<std::string> watches;
    ChartHooks().AddWatch = [&](const std::string& code) { watches.push_back(code); };
    TAssignFrm& form = Open(tcNone, "", false, amEvaluate);
    EXPECT_EQ(form.windowTitle().toStdString(), "Enter Expression to Evaluate");
    EXPECT_FALSE(form.EvalEdit->isHidden());
    EXPECT_FALSE(form.CheckBox1->isHidden());
    EXPECT_EQ(form.Panel1->y(), 212);
    DoubleClick(form.LocalView, FindNode(form.LocalView, {"count"}));
    EXPECT_EQ(form.OKBtn->text().toStdString(), "Add Watch");
    EXPECT_EQ(form.EvalEdit->text().toStdString(), "255");
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(form.EvalEdit->text().toStdString(), "000000FF");
    Debug->Value = "1.5";
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(form.EvalEdit->text().toStdString(), "1.5"); // no integer: unchanged
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(watches, (std::vector<std::string>{"@1"}));

    Project->SetCodeDebug(nullptr);
    TAssignFrm& idle = Open(tcNone, "", false, amEvaluate);
    idle.SetByteCode("7");
    EXPECT_EQ(idle.EvalEdit->text().toStdString(), "debugger inactive");
}

TEST_F(AssignFrmTest, HelpKeysAskForTheSymbolTypeAndTheConstant)
{
    std::vector<std::string> asked;
    ChartHooks().ShowHelpOnType = [&](const TMosType& t) { asked.push_back("type " + t.ClassName); };
    ChartHooks().ShowHelpOnMember = [&](const std::string& m, const TMosType& t) {
        asked.push_back(m + " of " + t.ClassName);
    };
    TAssignFrm& form = Open(tcString);
    form.LocalView->SetSelected(FindNode(form.LocalView, {"name"}));
    QTest::keyClick(form.LocalView, Qt::Key_F1);
    form.tvTypes->SetSelected(FindNode(form.tvTypes, {"acme", "Colors"}));
    form.lbConst->setCurrentRow(0);
    QTest::keyClick(form.lbConst, Qt::Key_F1);
    EXPECT_EQ(asked, (std::vector<std::string>{"type java.lang.String", "NAME of acme.Colors"}));
}

// ------------------------------------------------------------ the chart's Evaluate item

using ChartEvaluateTest = ChartControlTest;

TEST_F(ChartEvaluateTest, EvaluateItemOpensTheBuilderInEvaluateMode)
{
    TSymbolTable locals;
    Main.Locals = &locals;
    Main.Globals = Unit->GetSymbols();
    Chart->CreateStartAndEnd("");
    Open();
    std::vector<std::string> opened;
    SetModalAnswerer([&](QWidget& widget) {
        auto& form = dynamic_cast<TAssignFrm&>(widget);
        opened.push_back(std::to_string(form.GetMode()) + " " + std::to_string(form.TargetType.TypeCode));
        return static_cast<int>(mrCancel);
    });
    EXPECT_TRUE(Control->GetEvaluateItem()->isEnabled());
    Control->GetEvaluateItem()->trigger();
    SetModalAnswerer({});
    EXPECT_EQ(opened, (std::vector<std::string>{"7 9"}));
}

// Two values with no operator between them are refused where the second is
// typed, saying why, whichever side of the other it would stand on; with an
// operator between them they are taken.
TEST_F(AssignFrmTest, AValueTypedBesideAnotherWithoutAnOperatorIsRefusedSayingWhy)
{
    struct TCase {
        const char* Name;
        std::uint8_t Code;
        std::vector<std::string> Steps; // typed values, "<" moves the cursor to the first token
        std::string Built;
        std::string Refused; // the value refused, "" for none
    };
    const std::vector<TCase> cases{
        {"1E3 then 1.5", tcFloat, {"1E3", "1.5"}, "1E3", "1.5"},
        {"before the first", tcFloat, {"1E3", "<", "1.5"}, "1E3", "1.5"},
        {"after an operator", tcFloat, {"1E3", "+", "1.5"}, "1E3 + 1.5", ""},
        {"inside brackets", tcInteger, {"(", "2", ")", "3"}, "( 2 )", "3"},
        {"a text after a text", tcString, {"a", "b"}, "\"a\"", "\"b\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        TAssignFrm& form = Open(c.Code);
        Leave();
        for (const std::string& step : c.Steps) {
            if (step == "<") {
                form.ExprView->SetPos(0);
                continue;
            }
            if (step.size() == 1 && std::string("+-*/()").find(step) != std::string::npos) {
                Leave();
                Type(step);
                continue;
            }
            QLineEdit* box = form.ConstNum->isHidden() ? form.ConstEdit : static_cast<QLineEdit*>(form.ConstNum);
            box->setFocus(Qt::TabFocusReason);
            box->setText(QString::fromStdString(step));
            Leave();
        }
        EXPECT_EQ(Code(), c.Built);
        if (c.Refused.empty()) {
            EXPECT_TRUE(Boxes.empty()) << BoxTexts().front();
            EXPECT_EQ(form.OKBtn->text().toStdString(), "Finished");
            continue;
        }
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(Boxes.front().Type, mtError);
        EXPECT_EQ(BoxTexts().front().rfind(c.Refused + " would stand beside ", 0), 0u) << BoxTexts().front();
        EXPECT_NE(BoxTexts().front().find("no operator between them"), std::string::npos);
        EXPECT_EQ(form.OKBtn->text().toStdString(), "Finished") << "what was built still parses";
    }
}
