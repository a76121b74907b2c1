// The expression strip and the comparison row, as widgets under the
// offscreen platform over real symbol tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "flowchart/charthooks.h"
#include "flowchart/exprgroup.h"
#include "flowchart/simpleexpression.h"
#include "language/codedebug.h"
#include "language/ptoken.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/ui/application.h"

namespace {

// A debugger that answers Evaluate with the expression's text, or raises.
class TEchoDebug : public VDCodeDebug {
public:
    void Run() override {}
    void StepOver() override {}
    void TraceInto() override {}
    void ProgramReset() override {}
    void SetBreakpoint(VDFlowElementPeer*) override {}
    void ClearBreakpoint(VDFlowElementPeer*) override {}
    void SetProcedureBreakpoint(VDFlowChartPeer*) override {}
    void ClearProcedureBreakpoint(VDFlowChartPeer*) override {}
    void BreakpointReached(TDebugMessage&, TStrings*) override {}
    void ProgramStarted() override {}
    void ProgramTerminated() override {}
    VDFlowElementPeer* GetCurrentElement() override { return nullptr; }
    void Evaluate(P_Token* expression, TSymbolTable* locals, TSymbolTable*, std::string& value) override
    {
        if (Fail)
            throw std::runtime_error("no such frame");
        value = "value of " + expression->ToString();
        SeenLocals = locals;
    }
    bool Fail = false;
    TSymbolTable* SeenLocals = nullptr;
};

class TProjectProvider : public TMainWindowProvider {
public:
    TMosApplication* GetCurrentApp() override { return App; }
    TMosApplication* App = nullptr;
};

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        SetMainWindowProvider(&Provider);
        Add(Locals, "count", scLocal, tcInteger, "Integer", "Count");
        Add(Locals, "name", scLocal, tcString, "String", "Name");
        Add(Globals, "total", scPublic, tcInteger, "Integer", "Total");
    }
    void TearDown() override
    {
        Strip.reset();
        ChartHooks() = TChartHooks();
        SetMainWindowProvider(nullptr);
        QApplication::processEvents();
        App.reset();
    }

    static TSymbol* Add(TSymbolTable& table, const std::string& name, std::uint8_t scope, std::uint8_t code,
                        const std::string& typeName, const std::string& caption)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, typeName, code, caption);
        TSymbol* added = symbol.get();
        return table.AddSymbol(symbol) ? added : nullptr;
    }

    TSimpleExpression& MakeStrip(int width = 476)
    {
        Strip = std::make_unique<TSimpleExpression>(nullptr, &Globals, &Locals);
        Strip->resize(width, 25);
        Strip->OnChange = [this](TObject*) { Events += "c"; };
        Strip->OnCursorChange = [this](TObject*) { Events += "k"; };
        return *Strip;
    }

    // Tokens whose captions are their token texts.
    void AddAll(const std::vector<std::string>& codes)
    {
        for (const std::string& code : codes)
            Strip->Add(code, code);
    }

    std::vector<std::string> Codes() const
    {
        std::vector<std::string> codes;
        for (const auto& token : Strip->GetTokens())
            codes.push_back(token->ByteCode);
        return codes;
    }

    bool Black(const QImage& image, int x, int y) const { return image.pixelColor(x, y) == QColor(Qt::black); }

    int Argc = 1;
    char Arg0[8] = "korvex";
    char* Argv[2] = {Arg0, nullptr};
    std::unique_ptr<TApplication> App;
    TProjectProvider Provider;
    TSymbolTable Locals;
    TSymbolTable Globals;
    std::unique_ptr<TSimpleExpression> Strip;
    std::string Events;
};

using SimpleExpressionTest = WidgetTest;
using ExprGroupTest = WidgetTest;

} // namespace

// ------------------------------------------------------------ the strip

TEST_F(SimpleExpressionTest, EmptyStripHasNoTextAndIgnoresDeleteAndEdit)
{
    TSimpleExpression& strip = MakeStrip();
    bool edited = false;
    strip.OnEditConstant = [&](TObject*, const std::string&) { edited = true; };
    EXPECT_EQ(strip.getByteCode(), "");
    EXPECT_EQ(strip.GetPos(), 0);
    EXPECT_EQ(strip.GetCount(), 0);
    EXPECT_FALSE(strip.IsObject());
    strip.Delete();
    strip.Edit();
    EXPECT_EQ(Events, "");
    EXPECT_FALSE(edited);
    EXPECT_EQ(strip.height(), 25);
    EXPECT_TRUE(strip.focusPolicy() & Qt::TabFocus);
}

TEST_F(SimpleExpressionTest, ByteCodeJoinsTokensWithSingleBlanks)
{
    MakeStrip();
    AddAll({"@3", "+", "1"});
    EXPECT_EQ(Strip->getByteCode(), "@3 + 1");
    EXPECT_EQ(Strip->GetCount(), 3);
    EXPECT_EQ(Events, "kckckc"); // cursor change, then change, per appended token
}

TEST_F(SimpleExpressionTest, CursorOperationsAsATable)
{
    struct TCase {
        const char* Name;
        std::function<void(TSimpleExpression&)> Steps;
        std::vector<std::string> Codes;
        int Pos;
    };
    const std::vector<TCase> cases{
        {"add at the end", [](TSimpleExpression&) {}, {"a", "b", "c"}, 3},
        {"add before the cursor token keeps the cursor",
         [](TSimpleExpression& s) {
             s.SetPos(0);
             s.Add("x", "x");
         },
         {"x", "a", "b", "c"}, 1},
        {"delete moves to the following token",
         [](TSimpleExpression& s) {
             s.SetPos(1);
             s.Delete();
         },
         {"a", "c"}, 1},
        {"delete of the last token goes to the end",
         [](TSimpleExpression& s) {
             s.SetPos(2);
             s.Delete();
         },
         {"a", "b"}, 2},
        {"delete at the end does nothing", [](TSimpleExpression& s) { s.Delete(); }, {"a", "b", "c"}, 3},
        {"set past the count is the end", [](TSimpleExpression& s) { s.SetPos(9); }, {"a", "b", "c"}, 3},
        {"set negative is the end", [](TSimpleExpression& s) { s.SetPos(-1); }, {"a", "b", "c"}, 3},
        {"shift left from the end stays",
         [](TSimpleExpression& s) { s.ShiftCursor(drLeft); }, {"a", "b", "c"}, 3},
        {"shift left from the first stays",
         [](TSimpleExpression& s) {
             s.SetPos(0);
             s.ShiftCursor(drLeft);
         },
         {"a", "b", "c"}, 0},
        {"shift left", [](TSimpleExpression& s) {
             s.SetPos(2);
             s.ShiftCursor(drLeft);
         },
         {"a", "b", "c"}, 1},
        {"shift right after the last is the end",
         [](TSimpleExpression& s) {
             s.SetPos(2);
             s.ShiftCursor(drRight);
         },
         {"a", "b", "c"}, 3},
        {"shift right at the end stays", [](TSimpleExpression& s) { s.ShiftCursor(drRight); }, {"a", "b", "c"}, 3},
        {"move marked b before a",
         [](TSimpleExpression& s) {
             s.SetPos(1);
             ASSERT_TRUE(s.MarkForMove());
             s.SetPos(0);
             s.CompleteMove();
         },
         {"b", "a", "c"}, 1},
        {"move marked b to the end",
         [](TSimpleExpression& s) {
             s.SetPos(1);
             ASSERT_TRUE(s.MarkForMove());
             s.SetPos(3);
             s.CompleteMove();
         },
         {"a", "c", "b"}, 3},
        {"move onto itself changes nothing",
         [](TSimpleExpression& s) {
             s.SetPos(1);
             ASSERT_TRUE(s.MarkForMove());
             s.CompleteMove();
         },
         {"a", "b", "c"}, 1},
        {"mark at the end is no mark",
         [](TSimpleExpression& s) {
             EXPECT_FALSE(s.MarkForMove());
             s.SetPos(0);
             s.CompleteMove();
         },
         {"a", "b", "c"}, 0},
        {"a deleted mark is forgotten",
         [](TSimpleExpression& s) {
             s.SetPos(1);
             ASSERT_TRUE(s.MarkForMove());
             s.Delete();
             s.SetPos(0);
             s.CompleteMove();
         },
         {"a", "c"}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeStrip();
        AddAll({"a", "b", "c"});
        c.Steps(*Strip);
        EXPECT_EQ(Codes(), c.Codes);
        EXPECT_EQ(Strip->GetPos(), c.Pos);
    }
}

TEST_F(SimpleExpressionTest, InsertNeedsACursorToken)
{
    MakeStrip();
    AddAll({"a"});
    auto token = std::make_unique<SymObject>();
    token->ByteCode = "x";
    EXPECT_FALSE(Strip->Insert(token));
    EXPECT_NE(token, nullptr); // still the caller's
    Strip->SetPos(0);
    EXPECT_TRUE(Strip->Insert(token));
    EXPECT_EQ(Codes(), (std::vector<std::string>{"x", "a"}));
}

TEST_F(SimpleExpressionTest, OperatorsNeedTheValidationHandler)
{
    MakeStrip();
    EXPECT_FALSE(Strip->AddOperator("+", "+"));
    std::vector<std::string> asked;
    Strip->OnValidateOp = [&](TObject*, const std::string& op, bool& valid, std::string& code) {
        asked.push_back(op);
        EXPECT_FALSE(valid);
        EXPECT_EQ(code, "");
        valid = op != "-";
        code = "ignored";
    };
    EXPECT_FALSE(Strip->AddOperator("-", "-"));
    EXPECT_TRUE(Strip->AddOperator("%", "MOD"));
    EXPECT_EQ(asked, (std::vector<std::string>{"-", "MOD"}));
    EXPECT_EQ(Strip->getByteCode(), "%");
    EXPECT_EQ(Strip->GetTokens()[0]->Caption, "MOD");
}

TEST_F(SimpleExpressionTest, TokensOfAParseTreeTakeTheirDisplayText)
{
    MakeStrip();
    Strip->OnValidateOp = [](TObject*, const std::string&, bool& valid, std::string&) { valid = true; };
    const auto tree = P_SimpleExpression::Parse("@1 % #1");
    ASSERT_NE(tree, nullptr);
    for (const P_Token* token : tree->GetTokens())
        Strip->AddToken(token);
    EXPECT_EQ(Strip->getByteCode(), "@1 % #1");
    std::vector<std::string> captions;
    for (const auto& token : Strip->GetTokens())
        captions.push_back(token->Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Count", "MOD", "Total"}));
    EXPECT_TRUE(Strip->ParseExpr());
    Strip->Add("+", "+");
    EXPECT_FALSE(Strip->ParseExpr());
}

TEST_F(SimpleExpressionTest, ClicksPlaceTheCursorOnABoxOrAtTheEnd)
{
    MakeStrip();
    AddAll({"alpha", "beta"});
    const int first = Strip->GetTokens()[0]->Box.Width();
    const int second = Strip->GetTokens()[1]->Box.Width();
    struct TCase {
        int X, Y;
        int Pos;
    };
    const std::vector<TCase> cases{
        {4, 12, 0},                        // the first box's left edge
        {4 + first, 12, 0},                // its right edge
        {4 + first + 2, 12, 2},            // the gap: the end
        {8 + first, 12, 1},                // the second box's left edge
        {8 + first + second + 1, 12, 2},   // right of the last box
        {10, 1, 2},                        // above the rows
        {10, 23, 0},                       // the bottom row, edge included
        {10, 24, 2},                       // below the rows
        {2, 12, 2},                        // the gap before the first box
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.X * 100 + c.Y);
        Strip->SetPos(1);
        Strip->DoClick(mbLeft, TShiftState(), c.X, c.Y);
        EXPECT_EQ(Strip->GetPos(), c.Pos);
    }
    Strip->SetPos(1);
    Strip->DoClick(mbRight, TShiftState(), 10, 12);
    EXPECT_EQ(Strip->GetPos(), 1);
}

TEST_F(SimpleExpressionTest, EmptyStripPaintsOneBoxAtTheLeft)
{
    MakeStrip(200);
    const QImage image = Strip->grab().toImage();
    EXPECT_TRUE(Black(image, 2, 12));
    EXPECT_TRUE(Black(image, 22, 12)); // right edge of (2, 2)-(23, 23)
    EXPECT_TRUE(Black(image, 12, 2));
    EXPECT_FALSE(Black(image, 12, 12));
    EXPECT_FALSE(Black(image, 40, 12));
}

TEST_F(SimpleExpressionTest, EndBoxFollowsTheTokensWhenTheyFit)
{
    MakeStrip(300);
    AddAll({"a"});
    const int right = 4 + Strip->GetTokens()[0]->Box.Width();
    const QImage image = Strip->grab().toImage();
    EXPECT_TRUE(Black(image, right + 4, 12)); // the end box's left edge
    EXPECT_TRUE(Black(image, right + 24, 12)); // its right edge (x + H - 1)
    EXPECT_FALSE(Black(image, 290, 12));
}

TEST_F(SimpleExpressionTest, CursorBeyondTheWidthPaintsBackwardFromTheRightEdge)
{
    MakeStrip(120);
    AddAll({"first", "second", "third", "fourth", "fifth", "sixth"});
    const QImage atEnd = Strip->grab().toImage();
    EXPECT_TRUE(Black(atEnd, 120 - 25, 12)); // the end box from width - H
    EXPECT_TRUE(Black(atEnd, 120 - 5, 12));  // to width - 4
    // The cursor token drawn with its frame ending at width - 4.
    Strip->SetPos(5);
    const QImage onLast = Strip->grab().toImage();
    EXPECT_TRUE(Black(onLast, 120 - 5, 3));
    EXPECT_TRUE(Black(onLast, 120 - 4 - Strip->GetTokens()[5]->Box.Width(), 3));
    // With the cursor on the first token the strip paints forward.
    Strip->SetPos(0);
    const QImage forward = Strip->grab().toImage();
    EXPECT_TRUE(Black(forward, 4, 3));
    EXPECT_TRUE(Black(forward, 4 + Strip->GetTokens()[0]->Box.Width() - 1, 3));
}

TEST_F(SimpleExpressionTest, EditHandsAConstantBackAsItsDisplayText)
{
    MakeStrip();
    std::vector<std::string> handed;
    Strip->OnEditConstant = [&](TObject*, const std::string& text) { handed.push_back(text); };
    AddAll({"\"say \\\"hi\\\"\"", "@1", "\\(\\(byte\\) 7\\)"});
    for (int i = 0; i < 3; ++i) {
        Strip->SetPos(i);
        Strip->Edit();
    }
    EXPECT_EQ(handed, (std::vector<std::string>{"say \"hi\"", "7"}));
    EXPECT_EQ(Strip->GetCount(), 3); // the strip itself changes nothing
}

TEST_F(SimpleExpressionTest, EvaluateAsksTheProjectsDebugger)
{
    MakeStrip();
    AddAll({"@1", "+", "1"});
    EXPECT_EQ(Strip->Evaluate(), "debugger inactive"); // no project
    TMosApplication project;
    Provider.App = &project;
    EXPECT_EQ(Strip->Evaluate(), "debugger inactive"); // no debugger
    auto owned = std::make_unique<TEchoDebug>();
    TEchoDebug* debug = owned.get();
    project.SetCodeDebug(std::move(owned));
    EXPECT_EQ(Strip->Evaluate(), "value of @1 + 1");
    EXPECT_EQ(debug->SeenLocals, &Locals);
    debug->Fail = true;
    EXPECT_EQ(Strip->Evaluate(), "no such frame");
    debug->Fail = false;
    Strip->Add("+", "+");
    EXPECT_EQ(Strip->Evaluate(), "");
    Provider.App = nullptr;
}

TEST_F(SimpleExpressionTest, WatchIsAddedOnlyForAnExpression)
{
    MakeStrip();
    std::vector<std::string> watched;
    Strip->AddWatch("nothing"); // no hook, no tokens: nothing happens
    ChartHooks().AddWatch = [&](const std::string& code) { watched.push_back(code); };
    AddAll({"@1", "*"});
    Strip->AddWatch("Count *");
    Strip->Delete();
    Strip->SetPos(1);
    Strip->Delete();
    AddAll({"*", "2"});
    Strip->AddWatch("Count * 2");
    EXPECT_EQ(watched, (std::vector<std::string>{"@1 * 2"}));
}

TEST_F(SimpleExpressionTest, VariableReferencesComeFromTheTablesByName)
{
    MakeStrip();
    TSymbol* name = Locals.FindByName("name");
    TSymbol* total = Globals.FindByName("total");
    EXPECT_EQ(Strip->BuildVarByteCode(name, "@"), "@2");
    EXPECT_EQ(Strip->BuildVarByteCode(total, "#"), "#1");
    EXPECT_EQ(Strip->BuildVarByteCode(total, "@"), "@0"); // not among the locals
    EXPECT_EQ(Strip->GetSourceByteCode(1), "");
    Strip->OnGetSourceByteCode = [](TObject*, std::uint8_t op, std::string& code) { code = "op" + std::to_string(op); };
    EXPECT_EQ(Strip->GetSourceByteCode(3), "op3");
}

// ------------------------------------------------------------ the row

namespace {

std::vector<std::string> Entries(const QComboBox* box)
{
    std::vector<std::string> entries;
    for (int i = 0; i < box->count(); ++i)
        entries.push_back(box->itemText(i).toStdString());
    return entries;
}

} // namespace

TEST_F(ExprGroupTest, RowStartsWithPlaceholdersAndTheEqualityEntries)
{
    TExprGroup row(nullptr);
    EXPECT_EQ(row.size(), QSize(585, 105));
    EXPECT_EQ(row.GetLeftCaption(), "This expression needs to be filled out");
    EXPECT_EQ(row.GetRightCaption(), "This expression needs to be filled out");
    EXPECT_TRUE(row.GetLeftField()->isReadOnly());
    EXPECT_EQ(row.GetLeftField()->geometry().top(), 10);
    EXPECT_EQ(row.GetRightField()->geometry().top(), 74);
    EXPECT_EQ(row.GetLeftField()->width(), 575);
    EXPECT_FALSE(row.GetCompareBox()->isEditable());
    EXPECT_EQ(row.GetCompareOp(), coEqual);
    EXPECT_EQ(row.GetSourceType(), TMosType(tcNone, "", false));
    row.Show();
    EXPECT_EQ(Entries(row.GetCompareBox()), (std::vector<std::string>{"Is Equal To", "Is Not Equal To"}));
    EXPECT_EQ(row.GetCompareBox()->currentIndex(), 0);
}

TEST_F(ExprGroupTest, HandlerSetGivesEntriesWhoseIndexIsTheOperator)
{
    TExprGroup row(nullptr);
    row.OnGetCompareOperators = [](TObject*, TCmpOpSet& ops) {
        EXPECT_TRUE(ops.none());
        for (int op = coEqual; op <= coGreaterOrEqual; ++op)
            ops.set(static_cast<size_t>(op));
    };
    row.SetCompareOp(coLessOrEqual);
    const std::vector<std::string> expected{"Is Equal To",          "Is Not Equal To",
                                            "Is Less Than",         "Is Less Than or Equal To",
                                            "Is Greater Than",      "Is Greater Than or Equal To"};
    EXPECT_EQ(Entries(row.GetCompareBox()), expected);
    for (int op = coEqual; op <= coGreaterOrEqual; ++op)
        EXPECT_EQ(CompareOpCaption(static_cast<TCmpOp>(op)), expected[static_cast<size_t>(op)]);
    EXPECT_EQ(row.GetCompareBox()->currentIndex(), coLessOrEqual);
    row.SetCompareOp(coNone);
    EXPECT_EQ(row.GetCompareBox()->currentText().toStdString(), "Is Equal To");
}

TEST_F(ExprGroupTest, ChoosingAnEntrySetsTheOperatorAndOpeningKeepsIt)
{
    TExprGroup row(nullptr);
    int asked = 0;
    row.OnGetCompareOperators = [&](TObject*, TCmpOpSet& ops) {
        ++asked;
        ops.set();
    };
    row.Show();
    QComboBox* box = row.GetCompareBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(row.GetCompareOp(), coLess);
    const int before = asked;
    box->showPopup();
    box->hidePopup();
    EXPECT_EQ(asked, before + 1);
    EXPECT_EQ(box->currentIndex(), 2);
    // A narrower set on opening: the remembered entry is gone, entry 0 is chosen.
    row.OnGetCompareOperators = [](TObject*, TCmpOpSet& ops) { ops.set(coEqual).set(coNotEqual); };
    box->showPopup();
    box->hidePopup();
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST_F(ExprGroupTest, ClickingAnOperandAsksForItAndFocusesTheList)
{
    TExprGroup row(nullptr);
    std::vector<int> reasons;
    row.OnEditExpression = [&](TObject*, TExprPoint reason) { reasons.push_back(reason); };
    row.Show();
    QApplication::setActiveWindow(&row);
    QTest::mouseClick(row.GetRightField(), Qt::LeftButton);
    QTest::mouseClick(row.GetLeftField(), Qt::LeftButton);
    EXPECT_EQ(reasons, (std::vector<int>{epRight, epLeft}));
    row.SetLeftCaption("Count");
    EXPECT_EQ(row.GetLeftCaption(), "Count");
    row.setSourceType(tcClass, "acme.Money", true);
    EXPECT_EQ(row.GetSourceType(), TMosType(tcClass, "acme.Money", true));
}

TEST_F(ExprGroupTest, DecodeExpressionSplitsAtTheFirstOperator)
{
    struct TCase {
        std::string Text, Left, Right, Op;
    };
    const std::vector<TCase> cases{
        {"a<=b", "a", "b", "<="},
        {"x == y", "x ", " y", "=="},
        {"@1!=#2", "@1", "#2", "!="},
        {"a<b", "a", "b", "<"},
        {"a>=b", "a", "b", ">="},
        {"a>b>=c", "a", "b>=c", ">"},
        {"a=b", "a=b", "", ""},
        {"@1 + 2", "@1 + 2", "", ""},
        {"", "", "", ""},
        {"<", "", "", "<"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        std::string text = c.Text;
        std::string right = "stale";
        std::string op = "stale";
        TExprGroup::DecodeExpression(text, right, op);
        EXPECT_EQ(text, c.Left);
        EXPECT_EQ(right, c.Right);
        EXPECT_EQ(op, c.Op);
    }
}
