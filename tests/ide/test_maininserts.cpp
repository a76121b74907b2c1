// The "Flowchart Elements" buttons: the dialog each opens and the element
// the main window inserts from its result.
#include <QAction>
#include <QTest>
#include <QWindow>

#include "flowchart/assignfrm.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/insertprocfrm.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/variabledialogs.h"
#include "flowchart/variablesfrm.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/treeutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/treeview.h"
#include "tests/ide/mainpagestest.h"
#include "tests/eventwait.h"

namespace {

class TMainInsertTest : public TMainPagesFixture {
protected:
    void SetUp() override
    {
        TMainPagesFixture::SetUp();
        auto symbol = std::make_unique<TSymbol>("count", true, false, false, scLocal, "Integer", tcInteger, "Count");
        TSymbol* raw = symbol.get();
        ASSERT_TRUE(Calc->GetLocals()->AddSymbol(symbol));
        Count = raw;
        Window->OpenProcedurePage(Calc);
    }
    void TearDown() override
    {
        SetModalAnswerer({});
        TMainPagesFixture::TearDown();
    }
    // A match on the subject, with its end selected.
    void SelectEndOfMatch(const std::string& subject)
    {
        Chart()->setSelected(Chart()->GetChartEndNode());
        ASSERT_NE(Chart()->InsertRepeat("Count", subject, veFindMatch, 0), nullptr);
        Chart()->Invalidate();
        for (VDFlowNode* node : Chart()->GetFlowNodes())
            if (node->GetKind() == veEndOfMatch)
                Chart()->setSelected(node);
    }
    std::vector<const VDFlowNodeModel*> NodesOfKind(std::uint8_t kind) const
    {
        std::vector<const VDFlowNodeModel*> found;
        for (VDFlowNode* node : Chart()->GetFlowNodes())
            if (node->GetKind() == kind)
                found.push_back(node->GetModel());
        return found;
    }
    TSymbol* Add(TSymbolTable* table, const std::string& name, std::uint8_t scope, bool isArray)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, isArray, scope, "Integer", tcInteger, name);
        TSymbol* raw = symbol.get();
        return table->AddSymbol(symbol) ? raw : nullptr;
    }
    // Answers the picker with the symbol and each builder with the next of
    // the values (recording the builders' titles, variable names and types).
    void Answer(TSymbol* picked, std::vector<std::string> values)
    {
        SetModalAnswerer([this, picked, values](QWidget& shown) mutable {
            if (auto* picker = dynamic_cast<TfrmSetValue*>(&shown)) {
                Shown.push_back("picker");
                if (!picked)
                    return int(mrCancel);
                picker->SelectedSymbol = picked;
                picker->SelectedCaption = picked->GetCaption();
                return int(mrOk);
            }
            auto* builder = dynamic_cast<TAssignFrm*>(&shown);
            if (!builder)
                return int(mrCancel);
            Shown.push_back(FromQString(builder->windowTitle()) + " / " +
                            FromQString(builder->SourceLabel->text()) + " / " +
                            std::to_string(builder->TargetType.TypeCode));
            ArrayTargets.push_back(builder->TargetType.IsArray);
            if (values.empty())
                return int(mrCancel);
            const std::string value = values.front();
            values.erase(values.begin());
            if (value.empty())
                return int(mrCancel);
            builder->ResultByteCode = builder->ResultCaption = value;
            return int(mrOk);
        });
    }
    std::vector<std::string> Shown;
    std::vector<bool> ArrayTargets; // of each builder shown
    TSymbol* Count = nullptr;
};

TEST_F(TMainInsertTest, InsertCaseAsksTheBuilderForAValueOfTheSubjectsTypeAndAddsTheBranch)
{
    SelectEndOfMatch("(@" + std::to_string(Count->GetId()) + ")");
    ASSERT_TRUE(Enabled("btnInsertCase"));
    int asked = 0;
    SetModalAnswerer([&](QWidget& shown) {
        auto* builder = dynamic_cast<TAssignFrm*>(&shown);
        if (!builder)
            return int(mrCancel);
        ++asked;
        EXPECT_EQ(builder->GetMode(), amCase);
        EXPECT_EQ(builder->TargetType, TMosType(tcInteger, "Integer", false));
        builder->ResultByteCode = "7";
        builder->ResultCaption = "7";
        return int(mrOk);
    });
    const std::size_t procedures = Shop->GetProcedures().size();
    Window->Item("btnInsertCase")->trigger();
    EXPECT_EQ(asked, 1);
    const std::vector<const VDFlowNodeModel*> cases = NodesOfKind(veCase);
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(cases[0]->ByteCode, "(7)");
    ASSERT_EQ(Shop->GetProcedures().size(), procedures + 1) << "the case body";
    const TMosProcedure* body = Shop->GetProcedures().back();
    EXPECT_EQ(cases[0]->AuxID, body->GetId());

    // With a case selected the subject is still the match's.
    for (VDFlowNode* node : Chart()->GetFlowNodes())
        if (node->GetKind() == veCase)
            Chart()->setSelected(node);
    Window->Item("btnInsertCase")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(NodesOfKind(veCase).size(), 2u);
}

TEST_F(TMainInsertTest, InsertCaseAddsNothingWhenCancelledOrWhenTheSubjectIsUnknown)
{
    struct TCase {
        std::string Subject;
        int Answer;
        int Asked;
    };
    const std::vector<TCase> cases = {
        {"(@" + std::to_string(Count->GetId()) + ")", mrCancel, 1},
        {"(@999)", mrOk, 0},
    };
    for (const TCase& c : cases) {
        Chart()->setSelected(Chart()->GetChartEndNode());
        SelectEndOfMatch(c.Subject);
        int asked = 0;
        SetModalAnswerer([&](QWidget&) {
            ++asked;
            return c.Answer;
        });
        const std::size_t procedures = Shop->GetProcedures().size();
        Window->Item("btnInsertCase")->trigger();
        EXPECT_EQ(asked, c.Asked) << c.Subject;
        EXPECT_TRUE(NodesOfKind(veCase).empty()) << c.Subject;
        EXPECT_EQ(Shop->GetProcedures().size(), procedures) << c.Subject;
    }
}

TEST_F(TMainInsertTest, InsertPutValueIntoPicksTheTargetThenBuildsTheValue)
{
    TSymbol* nums = Add(Calc->GetLocals(), "nums", scLocal, true);
    TSymbol* total = Add(Shop->GetSymbols(), "total", scPublic, false);
    ASSERT_TRUE(nums && total);
    const std::string count = "@" + std::to_string(Count->GetId());
    const std::string numsRef = "@" + std::to_string(nums->GetId());
    const std::string totalRef = "#" + std::to_string(total->GetId());
    struct TCase {
        TSymbol* Target;
        std::vector<std::string> Values;
        std::string ByteCode; // empty: nothing inserted
        std::size_t Dialogs;
    };
    const std::vector<TCase> cases = {
        {Count, {"1"}, "(" + count + "=1)", 2},
        {total, {"@" + std::to_string(Count->GetId())}, "(" + totalRef + "=" + count + ")", 2},
        {nums, {"2", "5"}, "(" + numsRef + "[2]=5)", 3},
        {nums, {"", "7"}, "(" + numsRef + "=7)", 3}, // index cancelled: the whole array
        {nums, {"", ""}, "", 3},                     // index and value cancelled
        {Count, {""}, "", 2},                        // value cancelled
        {nullptr, {"1"}, "", 1},                     // picker cancelled
    };
    for (const TCase& c : cases) {
        Shown.clear();
        Chart()->setSelected(Chart()->GetChartEndNode());
        const std::size_t before = NodesOfKind(veAssignment).size();
        Answer(c.Target, c.Values);
        Window->Item("btnInsertAssignment")->trigger();
        const std::string name = c.Target ? c.Target->GetName() : "(none)";
        EXPECT_EQ(Shown.size(), c.Dialogs) << name;
        const std::vector<const VDFlowNodeModel*> nodes = NodesOfKind(veAssignment);
        if (c.ByteCode.empty()) {
            EXPECT_EQ(nodes.size(), before) << name;
            continue;
        }
        ASSERT_EQ(nodes.size(), before + 1) << name;
        EXPECT_EQ(nodes.back()->ByteCode, c.ByteCode) << name;
        EXPECT_GE(Chart()->GetElementByID(nodes.back()->ID)->OrderIndex, 0) << name;
    }
}

TEST_F(TMainInsertTest, TheArrayIndexIsAskedAsAnIntegerAndTheValueForTheElementsType)
{
    TSymbol* nums = Add(Calc->GetLocals(), "nums", scLocal, true);
    ASSERT_NE(nums, nullptr);
    Chart()->setSelected(Chart()->GetChartEndNode());
    Answer(nums, {"2", "5"});
    Window->Item("btnInsertAssignment")->trigger();
    ASSERT_EQ(Shown.size(), 3u);
    EXPECT_EQ(Shown[1].substr(0, Shown[1].find(" / ")), "Enter element index for array.");
    EXPECT_TRUE(Shown[1].ends_with(" / 4")) << Shown[1];
    EXPECT_TRUE(Shown[2].ends_with(" / 4")) << Shown[2];
    EXPECT_EQ(ArrayTargets, (std::vector<bool>{false, false})) << "an element";

    // Without an index the value is one for the whole array.
    Shown.clear();
    ArrayTargets.clear();
    Chart()->setSelected(Chart()->GetChartEndNode());
    Answer(nums, {"", "9"});
    Window->Item("btnInsertAssignment")->trigger();
    ASSERT_EQ(Shown.size(), 3u);
    EXPECT_TRUE(Shown[2].ends_with(" / 4")) << Shown[2];
    EXPECT_EQ(ArrayTargets, (std::vector<bool>{false, true}));
}

TEST_F(TMainInsertTest, InsertFindMatchForTakesTheSubjectsReferenceAndSignedId)
{
    TSymbol* total = Add(Shop->GetSymbols(), "total", scPublic, false);
    ASSERT_NE(total, nullptr);
    const std::vector<std::pair<TSymbol*, std::string>> cases = {
        {Count, "(@" + std::to_string(Count->GetId()) + ")"},
        {total, "(#" + std::to_string(total->GetId()) + ")"},
    };
    for (const auto& [subject, byteCode] : cases) {
        Chart()->setSelected(Chart()->GetChartEndNode());
        Answer(subject, {});
        Window->Item("btnInsertSwitch")->trigger();
        const std::vector<const VDFlowNodeModel*> matches = NodesOfKind(veFindMatch);
        ASSERT_FALSE(matches.empty());
        const VDFlowNodeModel* match = matches.back();
        for (const VDFlowNodeModel* m : matches)
            if (m->ByteCode == byteCode)
                match = m;
        EXPECT_EQ(match->ByteCode, byteCode);
        EXPECT_EQ(match->AuxID, subject == Count ? Count->GetId() : -total->GetId());
        EXPECT_GE(Chart()->GetElementByID(match->ID)->OrderIndex, 0) << "laid out at once";
    }
    Chart()->setSelected(Chart()->GetChartEndNode());
    const std::size_t before = NodesOfKind(veFindMatch).size();
    Answer(nullptr, {});
    Window->Item("btnInsertSwitch")->trigger();
    EXPECT_EQ(NodesOfKind(veFindMatch).size(), before);
}

// ------------------------------------------------------------ calls and the variable manager

TEST_F(TMainInsertTest, InsertProcedureCallLetsTheDialogInsertTheCall)
{
    Chart()->setSelected(Chart()->GetChartEndNode());
    ASSERT_TRUE(Enabled("InsertProcedureCall"));
    std::vector<std::string> listed;
    SetModalAnswerer([&listed](QWidget& shown) {
        if (auto* params = dynamic_cast<TfrmParams*>(&shown)) {
            params->OKBtn->click();
            return params->result();
        }
        auto& dialog = dynamic_cast<TfrmInsertProc&>(shown);
        for (TTreeNode* node : dialog.ExistingProcList->Items().GetNodes())
            listed.push_back(node->GetText());
        dialog.ExistingProcList->SetSelected(FindTreeNodeByPath(&dialog.ExistingProcList->Items(), "Print"));
        dialog.OKBtn->click();
        return dialog.result();
    });
    Window->Item("InsertProcedureCall")->trigger();
    EXPECT_EQ(listed, (std::vector<std::string>{"Calc", "Print", "Total"}));
    const std::vector<const VDFlowNodeModel*> calls = NodesOfKind(veProcedureCall);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->AuxID, Print->GetId());
    EXPECT_EQ(calls[0]->ByteCode, Print->GetReference() + "()");
}

TEST_F(TMainInsertTest, InsertMethodCallInsertsWhatTheDialogBuiltWithItsFlag)
{
    Chart()->setSelected(Chart()->GetChartEndNode());
    ASSERT_TRUE(Enabled("tbInsertMethod"));
    int answer = mrCancel;
    SetModalAnswerer([&answer](QWidget& shown) {
        auto& dialog = dynamic_cast<TfrmInsertMethod&>(shown);
        dialog.ResultByteCode = "@1$2(5)";
        dialog.ResultCaption = "Count.Add 5";
        dialog.ResultFlag = true;
        return answer;
    });
    Window->Item("tbInsertMethod")->trigger();
    EXPECT_TRUE(NodesOfKind(veMethodCall).empty());
    answer = mrOk;
    Window->Item("tbInsertMethod")->trigger();
    const std::vector<const VDFlowNodeModel*> calls = NodesOfKind(veMethodCall);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->ByteCode, "@1$2(5)");
    EXPECT_EQ(calls[0]->Description, "Count.Add 5");
    EXPECT_EQ(calls[0]->AuxID, 1);
}

TEST_F(TMainInsertTest, VariableManagerFollowsThePageShownAndGoesWithTheWindow)
{
    Window->Item("tbVariables")->trigger();
    TfrmVariables* manager = VariablesWindow();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_EQ(manager->GetLocals(), Calc->GetLocals());
    EXPECT_EQ(manager->GetGlobals(), Shop->GetSymbols());
    EXPECT_EQ(manager->GetEditor(), nullptr);
    Window->OpenProcedurePage(Print);
    EXPECT_EQ(manager->GetLocals(), Print->GetLocals());
    Window->Item("VariableManager1")->trigger();
    Window->Item("MakeaNewVariable1")->trigger();
    EXPECT_EQ(VariablesWindow(), manager);
    while (Tabs().count() > 0)
        Window->ClosePage(Window->ActivePage());
    EXPECT_EQ(manager->GetLocals(), nullptr);
    EXPECT_EQ(manager->GetGlobals(), nullptr);
    Window.reset();
    EXPECT_EQ(VariablesWindow(), nullptr);
}

// Once the main window is active again the manager is behind it; each of
// its commands brings it to the front, above the main window it belongs to.
TEST_F(TMainInsertTest, VariableManagerCommandsBringItToTheFrontAndActivateIt)
{
    Window->showMaximized();
    const auto activeIs = [](QWidget* window) {
        return WaitForEvent("the window active", [window] { return QApplication::activeWindow() == window; });
    };
    for (const char* command : {"VariableManager1", "MakeaNewVariable1", "tbVariables", "VariableManager1"}) {
        // A click in the main window activates it.
        QTest::mouseClick(Window->tabFlowViewer, Qt::LeftButton);
        Window->activateWindow();
        ASSERT_TRUE(activeIs(Window.get())) << command;
        Window->Item(command)->trigger();
        TfrmVariables* manager = VariablesWindow();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(activeIs(manager)) << command;
        EXPECT_TRUE(manager->isVisible());
        ASSERT_NE(manager->windowHandle(), nullptr);
        EXPECT_EQ(manager->windowHandle()->transientParent(), Window->windowHandle()) << command;
    }
}

TEST_F(TMainInsertTest, ConditionAndLoopButtonsInsertWhatTheirDialogsBuilt)
{
    const std::string count = "@" + std::to_string(Count->GetId());
    const std::string condition = count + "<10";
    const std::string loop = count + "=0;" + condition + ";" + count + "=" + count + " + 1";
    struct TCase {
        std::string Button;
        std::string Dialog;
        std::vector<int> Kinds;          // the nodes inserted, in chain order
        std::vector<std::string> Codes;  // their texts
        std::string Caption;
    };
    const std::string words = "Count Is Less Than 10";
    const std::vector<TCase> cases{
        {"btnInsertLoop", "loop", {veRepeatForCount, veEndRepeatForCount}, {loop, ""},
         "Count = 0 To Count Is Less Than 10 By Count = Count + 1"},
        {"btnInsertRepeatUntil", "condition 3", {veRepeatUntil, veEndRepeatUntil}, {"", condition}, words},
        {"btnInsertRepeatWhile", "condition 3", {veRepeatWhile, veEndRepeatWhile}, {condition, ""}, words},
        {"btnInsertIf", "condition 1", {veDecision, veEndDecision}, {condition, ""}, words},
        {"btnInsertIfElse", "condition 1", {veDecision, veEndDecision}, {condition, condition}, words},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        for (const bool accept : {false, true}) {
            Chart()->setSelected(Chart()->GetChartEndNode());
            const VDFlowNodeModel* before = Chart()->GetChartEndNode()->GetPrev()->GetModel();
            Shown.clear();
            SetModalAnswerer([&](QWidget& shown) {
                if (auto* dialog = dynamic_cast<TfrmForLoops*>(&shown)) {
                    Shown.push_back("loop");
                    dialog->SetByteCode(loop);
                    dialog->OKBtn->click();
                    return accept ? dialog->result() : int(mrCancel);
                }
                auto& dialog = dynamic_cast<TIfExprFrm&>(shown);
                Shown.push_back("condition " + std::to_string(dialog.GetMode()));
                dialog.SetByteCode(condition);
                dialog.OKBtn->click();
                return accept ? dialog.result() : int(mrCancel);
            });
            Window->Item(c.Button)->trigger();
            EXPECT_EQ(Shown, std::vector<std::string>{c.Dialog});
            VDFlowNodeModel* first = before->GetNext();
            if (!accept) {
                EXPECT_EQ(first, Chart()->GetChartEndNode()->GetModel()) << "cancelled: nothing inserted";
                continue;
            }
            const VDFlowNodeModel* second = first->GetNext();
            ASSERT_NE(second, nullptr);
            EXPECT_EQ((std::vector<int>{first->Kind, second->Kind}), c.Kinds);
            EXPECT_EQ((std::vector<std::string>{first->ByteCode, second->ByteCode}), c.Codes);
            EXPECT_EQ(first->Description, c.Caption);
            EXPECT_EQ(second->Description, c.Caption);
            EXPECT_EQ(first->GetBranch() != nullptr, c.Button == "btnInsertIfElse");
            // Laid out at once: the new nodes have their places in the chart.
            EXPECT_GE(Chart()->GetElementByID(first->ID)->OrderIndex, 0);
        }
    }
}

} // namespace
