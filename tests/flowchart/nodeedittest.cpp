// The node edit operations, the double click on a chart's nodes that uses
// them, and Edit on a token of the expression strip.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <set>

#include "controls/tooledit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/nodeedit.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/simpleexpression.h"
#include "model/classinfo.h"
#include "tests/flowchart/dialogtest.h"

namespace {

using TEditOperation = std::function<bool(std::string& byteCode, std::string& caption)>;

class NodeEditTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        auto nums = std::make_unique<TSymbol>("nums", true, false, true, scLocal, "Integer", tcInteger, "nums");
        ASSERT_TRUE(Locals.AddSymbol(nums)); // @5
        Owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        Owner.reset();
        DialogTest::TearDown();
    }
    TMosUnit* UnitOf(const std::string& className) const
    {
        for (const auto& unit : Units)
            if (unit->GetClassName() == className)
                return unit.get();
        return nullptr;
    }
    // The seven operations over the fixture's tables; the case value is of
    // Integer type and procedure calls go through the Store unit.
    std::vector<std::pair<std::string, TEditOperation>> Operations()
    {
        QWidget* owner = Owner.get();
        TMosUnit* store = UnitOf("acme.Store");
        return {
            {"for", [=, this](std::string& b, std::string& c) { return EditForLoop(owner, b, c, &Globals, &Locals); }},
            {"assignment",
             [=, this](std::string& b, std::string& c) { return EditAssignment(owner, b, c, &Globals, &Locals); }},
            {"condition",
             [=, this](std::string& b, std::string& c) { return EditCondition(owner, b, c, &Globals, &Locals); }},
            {"case",
             [=, this](std::string& b, std::string& c) {
                 return EditCaseValue(owner, b, c, tcInteger, "Integer", false, &Globals, &Locals);
             }},
            {"procedure",
             [=, this](std::string& b, std::string& c) { return EditProcedureCall(owner, b, c, store, &Locals); }},
            {"method",
             [=, this](std::string& b, std::string& c) { return EditMethodCall(owner, b, c, &Globals, &Locals); }},
            {"index",
             [=, this](std::string& b, std::string& c) { return EditArrayIndex(owner, b, c, &Globals, &Locals); }},
        };
    }
    TEditOperation Operation(const std::string& name)
    {
        for (auto& [each, operation] : Operations())
            if (each == name)
                return operation;
        return {};
    }

    // Every dialog is recorded; the answer acts on it as a user would
    // ("" cancels, "!" gives a result no user could build).
    void AnswerWith(const std::string& answer)
    {
        SetModalAnswerer([this, answer](QWidget& shown) {
            if (auto* params = dynamic_cast<TfrmParams*>(&shown)) {
                Shown.push_back("params " + params->windowTitle().toStdString() + " " +
                                (params->GetRowCount() ? params->GetParamInfo(0).ByteCode : ""));
                if (answer.empty())
                    return int(mrCancel);
                params->SetByteCode(answer);
                params->OKBtn->click();
                return params->result();
            }
            if (auto* loop = dynamic_cast<TfrmForLoops*>(&shown)) {
                Shown.push_back("loop " + loop->StartExpr->GetText());
                if (answer.empty())
                    return int(mrCancel);
                loop->OKBtn->click();
                return loop->result();
            }
            if (auto* condition = dynamic_cast<TIfExprFrm*>(&shown)) {
                Shown.push_back("condition " + std::to_string(condition->GetMode()) + " " +
                                std::to_string(condition->GetRowCount()));
                if (answer.empty())
                    return int(mrCancel);
                condition->OKBtn->click();
                return condition->result();
            }
            auto& builder = dynamic_cast<TAssignFrm&>(shown);
            Shown.push_back("builder " + builder.windowTitle().toStdString() + " " + std::to_string(builder.GetMode()) +
                            " " + std::to_string(builder.TargetType.TypeCode) + " " +
                            builder.ExprView->getByteCode() + " / " + builder.SourceLabel->text().toStdString());
            if (answer.empty())
                return int(mrCancel);
            if (answer.front() == '!') {
                builder.ResultByteCode = builder.ResultCaption = answer.substr(1);
                return int(mrOk);
            }
            builder.ExprView->SetPos(0);
            while (builder.ExprView->GetCount() > 0)
                builder.DeleteToken();
            builder.SetByteCode(answer);
            builder.OKBtn->click();
            return builder.result();
        });
    }

    std::unique_ptr<QWidget> Owner;
    std::vector<std::string> Shown;
};

} // namespace

TEST_F(NodeEditTest, EachOperationTakesOnlyItsOwnKindOfText)
{
    const std::vector<std::pair<std::string, std::string>> texts{
        {"for", "@1=0;@1<10;@1=@1 + 1"},
        {"assignment", "(@1=@1 + 1)"},
        {"condition", "@1<10"},
        {"case", "(5)"},
        {"procedure", "$2(1)"},
        {"method", "@3$2(1)"},
        {"index", "@5[@1]"},
        {"", "@1"},             // a plain term is no index
        {"", "(@1<10"},         // incomplete
        {"", std::string("\x01\xfe\x7f;;)(", 7)},
        {"", ""},
    };
    AnswerWith("");
    for (auto& [operationName, operation] : Operations()) {
        for (const auto& [kind, text] : texts) {
            SCOPED_TRACE(operationName + " on " + text);
            Shown.clear();
            std::string code = text;
            std::string caption = "old caption";
            const bool mine = kind == operationName;
            EXPECT_EQ(operation(code, caption), mine);
            EXPECT_EQ(code, mine ? "" : text);
            EXPECT_EQ(caption, "old caption");
            EXPECT_EQ(Shown.size(), mine ? 1u : 0u);
        }
    }
}

TEST_F(NodeEditTest, AcceptedEditsGiveTheNewTextAndCaption)
{
    struct TCase {
        std::string Operation;
        std::string Given;
        std::string Answer;
        std::string Shown; // the dialog and what it was opened with
        std::string ByteCode;
        std::string Caption;
    };
    const std::vector<TCase> cases{
        {"assignment", "(@1=@1 + 1)", "#1 * 2",
         "builder Put Value Into Variable 0 4 @1 + 1 / Put Expression into Variable count", "(@1=#1 * 2)",
         "total * 2"},
        {"assignment", "(@5[@1]=3)", "@1", "builder Put Value Into Variable 0 4 3 / Put Expression into Variable nums [ count ] ",
         "(@5[@1]=@1)", "count"},
        {"case", "(5)", "7", "builder Put Value Into Variable 6 4 5 /  Put Expression into Variable", "(7)", "7"},
        {"index", "@5[0]", "@1", "builder Enter element index for array. 0 4 0 / Put Expression into Variable Index",
         "@5[@1]", "nums [ count ] "},
        {"method", "@3$2(1)", "$2(@1)", "params Enter Parameters for plus 1", "@3$2(@1)", "store.plus (count)"},
        {"method", "@4.#1$2(1)", "$2(#1)", "params Enter Parameters for plus 1", "@4.#1$2(#1)",
         "shop.store.plus (total)"},
        {"procedure", "$2(1)", "$2(@1)", "params Enter Parameters for plus 1", "$2(@1)", "plus (count)"},
        {"for", "@1=0;@1<10;@1=@1+1", "ok", "loop count = 0", "@1=0;@1<10;@1=@1 + 1",
         "count = 0 To count Is Less Than 10 By count = count + 1"},
        {"condition", "(@1<10)&&(#1==0)", "ok", "condition 3 2", "(@1<10)&&(#1==0)",
         "( count Is Less Than 10 ) AND ( total Is Equal To 0 )"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Operation + " " + c.Given);
        Shown.clear();
        AnswerWith(c.Answer);
        std::string code = c.Given;
        std::string caption;
        ASSERT_TRUE(Operation(c.Operation)(code, caption));
        EXPECT_EQ(Shown, std::vector<std::string>{c.Shown});
        EXPECT_EQ(code, c.ByteCode);
        EXPECT_EQ(caption, c.Caption);
        // Cancelled, the same edit gives no text and leaves the caption.
        AnswerWith("");
        code = c.Given;
        caption = "kept";
        EXPECT_TRUE(Operation(c.Operation)(code, caption));
        EXPECT_EQ(code, "");
        EXPECT_EQ(caption, "kept");
    }
}

// The class lists its public methods only: a call of one of the unit's
// private procedures opens its dialog from the procedure itself.
TEST_F(NodeEditTest, ACallOfAPrivateProcedureOfTheUnitOpensItsDialog)
{
    TMosUnit* store = UnitOf("acme.Store");
    TMosProcedure* hidden = store->CreateProcedure("hidden", "hidden", false, false, acPrivate, nullptr);
    auto amount = std::make_unique<TSymbol>("amount", true, false, false, scParameter, "Integer", tcInteger, "amount");
    ASSERT_TRUE(hidden->GetLocals()->AddSymbol(amount));
    const std::string id = "$" + std::to_string(hidden->GetId());
    AnswerWith(id + "(@1)");
    std::string code = id + "(1)";
    std::string caption;
    ASSERT_TRUE(Operation("procedure")(code, caption));
    EXPECT_EQ(Shown, std::vector<std::string>{"params Enter Parameters for hidden 1"});
    EXPECT_EQ(code, id + "(@1)");
    EXPECT_EQ(caption, "hidden (count)");
}

TEST_F(NodeEditTest, CallsThatNameNothingKnownOpenNoDialog)
{
    TMosUnit* loose = Unit("Loose", "acme.Loose"); // never registered
    struct TCase {
        std::string Given;
        std::function<bool(std::string&, std::string&)> Operation;
    };
    QWidget* owner = Owner.get();
    const auto method = [&](std::string& b, std::string& c) { return EditMethodCall(owner, b, c, &Globals, &Locals); };
    const std::vector<TCase> cases{
        {"@3$99()", method},                   // the class lacks the method
        {"@99$2(1)", method},                  // the target does not resolve
        {"#1$2(1)", method},                   // an Integer has no methods
        {"@2.@7$2(1)", method},                // a member the class lacks
        {"$2(1)", [&](std::string& b, std::string& c) { return EditProcedureCall(owner, b, c, loose, &Locals); }},
        {"$99(1)", [&](std::string& b, std::string& c) {
             return EditProcedureCall(owner, b, c, UnitOf("acme.Store"), &Locals);
         }},
        {"$2(1)", [&](std::string& b, std::string& c) { return EditProcedureCall(owner, b, c, nullptr, &Locals); }},
    };
    AnswerWith("$2(5)");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Given);
        std::string code = c.Given;
        std::string caption = "kept";
        EXPECT_TRUE(c.Operation(code, caption));
        EXPECT_EQ(code, "");
        EXPECT_EQ(caption, "kept");
    }
    EXPECT_TRUE(Shown.empty());
}

TEST_F(NodeEditTest, AnIndexThatSpoilsTheTermChangesNothing)
{
    AnswerWith("!1]");
    std::string code = "@5[0]";
    std::string caption = "kept";
    EXPECT_TRUE(Operation("index")(code, caption));
    EXPECT_EQ(code, "");
    EXPECT_EQ(caption, "kept");
}

TEST_F(NodeEditTest, EditOnAStripTokenReopensItsDialogAndReplacesTheToken)
{
    TSimpleExpression strip(Owner.get(), &Globals, &Locals);
    strip.resize(400, 25);
    std::vector<std::string> constants;
    int changes = 0;
    strip.OnEditConstant = [&](TObject*, const std::string& text) { constants.push_back(text); };
    strip.OnChange = [&](TObject*) { ++changes; };
    strip.Add("@3$2(1)", "store.plus (1)");
    strip.AddOperator("+", "+");
    strip.Add("@5[0]", "nums [ 0 ] ");
    strip.Add("7", "7");
    strip.Add("@1", "count");
    ASSERT_EQ(strip.GetCount(), 4); // no validator: the operator is refused
    changes = 0;

    AnswerWith("$2(@1)");
    strip.SetPos(0);
    strip.Edit();
    AnswerWith("@1");
    strip.SetPos(1);
    strip.Edit();
    EXPECT_EQ(Shown, (std::vector<std::string>{"params Enter Parameters for plus 1",
                                                "builder Enter element index for array. 0 4 0 / Put Expression "
                                                "into Variable Index"}));
    EXPECT_EQ(strip.getByteCode(), "@3$2(@1) @5[@1] 7 @1");
    EXPECT_EQ(strip.GetTokens()[0]->Caption, "store.plus (count)");
    EXPECT_EQ(strip.GetTokens()[1]->Caption, "nums [ count ] ");
    EXPECT_EQ(strip.GetTokens()[0]->Box.Width(), strip.BoxWidth("store.plus (count)"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(strip.GetPos(), 1);

    // Cancelled: the token stays; a constant goes to the builder's value
    // box; a variable opens nothing.
    Shown.clear();
    AnswerWith("");
    for (int i = 0; i < 4; ++i) {
        strip.SetPos(i);
        strip.Edit();
    }
    EXPECT_EQ(Shown.size(), 2u);
    EXPECT_EQ(strip.getByteCode(), "@3$2(@1) @5[@1] 7 @1");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(constants, std::vector<std::string>{"7"});
}
