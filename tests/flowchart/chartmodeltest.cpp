#include "charttest.h"

#include "language/ptoken.h"
#include "model/inlinecode.h"
#include "model/objectmanager.h"
#include "model/symbol.h"
#include "model/symboltable.h"

namespace {

class ChartModelTest : public ChartTest {};

TEST_F(ChartModelTest, StartAndEndOfANewProcedure)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* start = Chart->GetFirstNode();
    EXPECT_EQ(start->Name, "Start");
    EXPECT_EQ(start->Description, "calc");
    EXPECT_EQ(start->Icon, 20);
    EXPECT_EQ(start->Shape, 1);
    EXPECT_EQ(end->Name, "End");
    EXPECT_EQ(end->Icon, 11);
    EXPECT_EQ(end->PrevID, start->ID);
    EXPECT_EQ(IdsFrom(start), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(Chart->IsModified());
    EXPECT_TRUE(Proc->IsModified());

    // Ids go on after a clearing.
    Chart->Clear();
    EXPECT_EQ(Chart->GetFirstNode(), nullptr);
    EXPECT_TRUE(Chart->GetNodes().empty());
    EXPECT_EQ(IdsFrom(Chart->CreateStartAndEnd("named")), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(Chart->GetFirstNode()->Description, "named");
}

struct BlockCase {
    std::uint8_t Kind;
    std::string StartName, EndName;
    int EndKind, StartIcon, EndIcon;
    bool CodeOnEnd;
};

TEST_F(ChartModelTest, EveryBlockIsInsertedBeforeTheAnchor)
{
    const std::vector<BlockCase> cases = {
        {veDecision, "Make Decision", "End Decision.", veEndDecision, 14, 13, false},
        {veRepeatForCount, "Repeat For Count...", "End Repeat For Count.", veEndRepeatForCount, 17, 18, false},
        {veRepeatWhile, "Repeat While...", "End Repeat While.", veEndRepeatWhile, 17, 18, false},
        {veRepeatUntil, "Repeat Until...", "End Repeat Until.", veEndRepeatUntil, 17, 18, true},
        {veFindMatch, "Find A Match For...", "End Of Match", veEndOfMatch, 21, 22, false},
    };
    for (const BlockCase& c : cases) {
        Chart->Clear();
        VDFlowNodeModel* end = NewChart();
        VDFlowNodeModel* start = Chart->InsertBlock("caption", "(@1>0)", end, 5, c.Kind);
        ASSERT_NE(start, nullptr) << int(c.Kind);
        VDFlowNodeModel* blockEnd = start->GetNext();
        EXPECT_EQ(KindsFrom(Chart->GetFirstNode()), (std::vector<int>{veStart, c.Kind, c.EndKind, veEnd}));
        EXPECT_EQ(start->Name, c.StartName);
        EXPECT_EQ(blockEnd->Name, c.EndName);
        EXPECT_EQ(start->Icon, c.StartIcon);
        EXPECT_EQ(blockEnd->Icon, c.EndIcon);
        EXPECT_EQ(start->ByteCode, c.CodeOnEnd ? "" : "(@1>0)");
        EXPECT_EQ(blockEnd->ByteCode, c.CodeOnEnd ? "(@1>0)" : "");
        EXPECT_EQ(start->Description, "caption");
        EXPECT_EQ(blockEnd->AuxID, 5);
        EXPECT_EQ(blockEnd->PrevID, start->ID);
        EXPECT_EQ(end->PrevID, blockEnd->ID);
        EXPECT_EQ(blockEnd->ID, start->ID + 1);
    }
}

TEST_F(ChartModelTest, IfElseIsFourNodesInTwoChains)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* d = Chart->InsertDecision("if", "(@1>0)", end);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(KindsFrom(Chart->GetFirstNode()), (std::vector<int>{veStart, veDecision, veEndDecision, veEnd}));
    VDFlowNodeModel* nd = d->GetBranch();
    ASSERT_NE(nd, nullptr);
    EXPECT_EQ(KindsFrom(nd), (std::vector<int>{veNoDecision, veEndNoDecision, veEndDecision, veEnd}));
    EXPECT_EQ(nd->PrevID, 0);
    EXPECT_EQ(d->GetNext()->Name, "End Make Decision");
    EXPECT_EQ(nd->Name, "No Decision");
    EXPECT_EQ(nd->Icon, 15);
    EXPECT_EQ(nd->GetNext()->Name, "End No Decision");
    for (const VDFlowNodeModel* n : {d, d->GetNext(), nd, nd->GetNext()})
        EXPECT_EQ(n->ByteCode, "(@1>0)");
}

TEST_F(ChartModelTest, SingleElementsAndInlineCode)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* assign = Chart->InsertElement("Put A Value Into x", "x = 1", end, 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* method = Chart->InsertElement("Make A Method Call", "call", end, 1, veMethodCall, "@2$4()");
    VDFlowNodeModel* call = Chart->InsertElement("Make A Procedure Call", "proc", end, 7, veProcedureCall, "$7()");
    VDFlowNodeModel* code = Chart->InsertInlineCode("x++;", 3, end);
    EXPECT_EQ(KindsFrom(Chart->GetFirstNode()),
              (std::vector<int>{veStart, veAssignment, veMethodCall, veProcedureCall, veInlineCode, veEnd}));
    EXPECT_EQ(assign->Icon, 19);
    EXPECT_EQ(method->Icon, 10);
    EXPECT_EQ(method->AuxID, 1);
    EXPECT_EQ(call->AuxID, 7);
    EXPECT_EQ(code->Name, "Inline Code");
    EXPECT_EQ(code->Description, "User inserted inline source code");
    EXPECT_EQ(code->AuxID, 3);
    EXPECT_EQ(code->Icon, 10);
    // Only the listed kinds are single elements.
    EXPECT_EQ(Chart->InsertElement("x", "x", end, 0, veDecision, ""), nullptr);
    EXPECT_EQ(Chart->InsertBlock("x", "", end, 0, veAssignment), nullptr);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ChartModelTest, CaseRulesRefuseWithTheirMessages)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* match = Chart->InsertBlock("match", "(@1)", end, 1, veFindMatch);
    VDFlowNodeModel* endMatch = match->GetNext();
    VDFlowNodeModel* firstCase = Chart->InsertElement("Case ", "1", endMatch, 10, veCase, "(1)");
    ASSERT_NE(firstCase, nullptr);
    EXPECT_NE(Chart->InsertElement("Case ", "2", firstCase, 11, veCase, "(2)"), nullptr);
    const size_t nodes = Chart->GetNodes().size();
    const std::vector<int> chain = KindsFrom(Chart->GetFirstNode());

    EXPECT_EQ(Chart->InsertElement("Case ", "3", end, 12, veCase, "(3)"), nullptr);
    EXPECT_EQ(Chart->InsertElement("Put", "x", firstCase, 0, veAssignment, "(@1=1)"), nullptr);
    EXPECT_EQ(Chart->InsertBlock("loop", "(@1>0)", endMatch, 0, veRepeatWhile), nullptr);
    EXPECT_EQ(Chart->InsertDecision("if", "(@1>0)", firstCase), nullptr);
    EXPECT_EQ(Chart->InsertInlineCode("x;", 1, endMatch), nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"You can not insert a Case Element here!",
                                                    "You can only insert a Case Element here!",
                                                    "You can only insert a Case Element here!",
                                                    "You can only insert a Case Element here!",
                                                    "You can only insert a Case Element here!"}));
    for (const TDialogRequest& r : Dialogs.Requests) {
        EXPECT_EQ(r.Type, mtError);
        EXPECT_EQ(r.Buttons, static_cast<TMsgDlgButtons>(mbAbort));
    }
    EXPECT_EQ(Chart->GetNodes().size(), nodes);
    EXPECT_EQ(KindsFrom(Chart->GetFirstNode()), chain);
}

TEST_F(ChartModelTest, AnchorWithoutPredecessorOrOfAnotherChartIsRefused)
{
    VDFlowNodeModel* end = NewChart();
    EXPECT_EQ(Chart->InsertElement("Put", "x", Chart->GetFirstNode(), 0, veAssignment, "(@1=1)"), nullptr);
    VDFlowNodeModel* d = Chart->InsertDecision("if", "(@1>0)", end);
    EXPECT_EQ(Chart->InsertElement("Put", "x", d->GetBranch(), 0, veAssignment, "(@1=1)"), nullptr);
    TMosProcedure* other = Unit->CreateProcedure("other", "Other", false, false, acPublic, nullptr);
    VDFlowNodeModel* otherEnd = NewChart(ChartOf(other));
    EXPECT_EQ(Chart->InsertElement("Put", "x", otherEnd, 0, veAssignment, "(@1=1)"), nullptr);
    EXPECT_EQ(KindsFrom(Chart->GetFirstNode()), (std::vector<int>{veStart, veDecision, veEndDecision, veEnd}));
}

TEST_F(ChartModelTest, RenamingTouchesStartAndEndOnly)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* put = Chart->InsertElement("Put", "calc", end, 0, veAssignment, "(@1=1)");
    Proc->SetName("total");
    Chart->SetModified(false);
    Chart->UpdateProcedureName();
    EXPECT_EQ(Chart->GetFirstNode()->Description, "total");
    EXPECT_EQ(end->Description, "total");
    EXPECT_EQ(put->Description, "calc");
    EXPECT_TRUE(Chart->IsModified());
    // Naming them again, as showing the page does, changes nothing.
    Chart->SetModified(false);
    Chart->UpdateProcedureName();
    EXPECT_FALSE(Chart->IsModified());
}

TEST_F(ChartModelTest, DeletingAMatchDeletesEveryCaseBody)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* match = Chart->InsertBlock("match", "(@1)", end, 1, veFindMatch);
    TMosProcedure* body1 = Proc->CreateCaseBranch("1");
    TMosProcedure* body2 = Proc->CreateCaseBranch("2");
    VDFlowNodeModel* case1 = Chart->InsertElement("Case ", "1", match->GetNext(), body1->GetId(), veCase, "(1)");
    VDFlowNodeModel* case2 = Chart->InsertElement("Case ", "2", match->GetNext(), body2->GetId(), veCase, "(2)");
    // A case inside a case body goes with it.
    VDFlowNodeModel* bodyEnd = NewChart(ChartOf(body1));
    VDFlowNodeModel* inner = ChartOf(body1)->InsertBlock("m", "(@1)", bodyEnd, 1, veFindMatch);
    TMosProcedure* nested = Proc->CreateCaseBranch("n");
    ChartOf(body1)->InsertElement("Case ", "n", inner->GetNext(), nested->GetId(), veCase, "(3)");
    const std::int32_t nestedId = nested->GetId();
    ASSERT_EQ(Unit->GetProcedures().size(), 4u);

    VDFlowNodeModel* endMatch = match->GetNext()->GetNext()->GetNext();
    match->GetPrevious()->SetNext(end);
    end->SetPrevious(match->GetPrevious());
    Chart->DeleteNodes({match, case1, case2, endMatch});
    EXPECT_EQ(Unit->GetProcedures().size(), 1u);
    EXPECT_EQ(Unit->FindProcedure(nestedId), nullptr);
    EXPECT_EQ(KindsFrom(Chart->GetFirstNode()), (std::vector<int>{veStart, veEnd}));
    EXPECT_EQ(Chart->GetNodes().size(), 2u);
}

TEST_F(ChartModelTest, DeletingACaseWhoseBodyNamesItselfEnds)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* match = Chart->InsertBlock("match", "(@1)", end, 1, veFindMatch);
    TMosProcedure* body = Proc->CreateCaseBranch("1");
    VDFlowNodeModel* theCase = Chart->InsertElement("Case ", "1", match->GetNext(), body->GetId(), veCase, "(1)");
    // A damaged body whose case leads back to the procedure and to itself.
    VDFlowNodeModel* bodyEnd = NewChart(ChartOf(body));
    VDFlowNodeModel* m = ChartOf(body)->InsertBlock("m", "(@1)", bodyEnd, 1, veFindMatch);
    ChartOf(body)->InsertElement("Case ", "x", m->GetNext(), Proc->GetId(), veCase, "(1)");
    ChartOf(body)->InsertElement("Case ", "y", m->GetNext(), body->GetId(), veCase, "(2)");
    const auto bodyId = body->GetId();
    const auto caseId = theCase->ID;
    Chart->DeleteNodes({theCase, theCase}); // the second is already gone
    EXPECT_EQ(Unit->FindProcedure(bodyId), nullptr);
    EXPECT_EQ(Unit->FindProcedure(Proc->GetId()), Proc);
    EXPECT_EQ(Chart->FindNode(caseId), nullptr);
}

TEST_F(ChartModelTest, BodiesAndInlineCodeAreConnectedAfterLoading)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* match = Chart->InsertBlock("match", "(@1)", end, 1, veFindMatch);
    TMosProcedure* body = Unit->CreateCaseProcedure("1"); // not yet sharing
    Chart->InsertElement("Case ", "1", match->GetNext(), body->GetId(), veCase, "(1)");
    Chart->InsertElement("Case ", "9", match->GetNext(), 999, veCase, "(9)"); // no such body
    Chart->InsertInlineCode("x++;", 4, end);
    ASSERT_NE(body->GetLocals(), Proc->GetLocals());
    Chart->ConnectBodies();
    EXPECT_EQ(body->GetLocals(), Proc->GetLocals());
    EXPECT_TRUE(body->IsCaseBranch());
    ASSERT_NE(Unit->FindInlineCode(4), nullptr);
    EXPECT_EQ(Unit->FindInlineCode(4)->GetProcedure(), Proc);
}

TEST_F(ChartModelTest, NodesCountAsUsesOfWhatTheirCodeNames)
{
    auto symbol = std::make_unique<TSymbol>("count", true, false, false, scLocal, "Count", tcInteger, "");
    TSymbol* count = symbol.get();
    ASSERT_TRUE(Proc->GetLocals()->AddSymbol(symbol));
    TMosProcedure* helper = Unit->CreateProcedure("helper", "Helper", false, false, acPublic, nullptr);
    const std::string countRef = "@" + std::to_string(count->GetId());
    const std::string helperCall = "$" + std::to_string(helper->GetId()) + "()";
    VDFlowNodeModel* end = NewChart();
    EXPECT_EQ(ObjectManager().GetUseCount(count), 0);
    VDFlowNodeModel* put = Chart->InsertElement("Put", "x", end, 0, veAssignment, "(" + countRef + "=1)");
    VDFlowNodeModel* call = Chart->InsertElement("Call", "h", end, helper->GetId(), veProcedureCall, helperCall);
    EXPECT_EQ(ObjectManager().GetUseCount(count), 1);
    EXPECT_EQ(ObjectManager().GetUseCount(helper), 1);
    // Kinds that name nothing, and texts that do not parse.
    Chart->InsertElement("Put", "x", end, 0, veAssignment, "(" + countRef + "=");
    Chart->InsertInlineCode(countRef, 1, end);
    EXPECT_EQ(ObjectManager().GetUseCount(count), 1);
    put->GetPrevious()->SetNext(call);
    Chart->DeleteNodes({put});
    Chart->DeleteNodes({call});
    EXPECT_EQ(ObjectManager().GetUseCount(count), 0);
    EXPECT_EQ(ObjectManager().GetUseCount(helper), 0);
}

TEST_F(ChartModelTest, CollectReferencesByKind)
{
    struct Case {
        std::uint8_t Kind;
        std::string Code;
        size_t Variables, MethodCalls, ProcedureCalls;
        bool Tree;
    };
    const std::vector<Case> cases = {
        {veDecision, "(@1>@2)", 2, 0, 0, true},
        {veRepeatWhile, "(@1>0)", 1, 0, 0, true},
        {veEndRepeatUntil, "(@1>0)", 1, 0, 0, true},
        {veRepeatUntil, "(@1>0)", 0, 0, 0, false},
        {veRepeatForCount, "@1=0;@1<3;@1=@1+1", 4, 0, 0, true},
        {veAssignment, "(@1=@2)", 2, 0, 0, true},
        {veProcedureCall, "$3(@1)", 1, 0, 1, true},
        {veMethodCall, "@2$3(@1)", 2, 1, 0, true},
        // A procedure-call node holding a method call is collected as one.
        {veProcedureCall, "@2$3()", 1, 1, 0, true},
        {veFindMatch, "(@1)", 0, 0, 0, false},
        {veCase, "(1)", 0, 0, 0, false},
        {veInlineCode, "(@1=1)", 0, 0, 0, false},
        {veAssignment, "(@1=", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        VDFlowChartModel plain;
        const VDFlowNodeModel* node = VDFlowNodeModel::Create(&plain, "n", 0, 1, 0, 0, c.Kind, "", c.Code, "");
        P_References found;
        const auto tree = node->CollectReferences(found);
        EXPECT_EQ(tree != nullptr, c.Tree) << c.Code;
        EXPECT_EQ(found.Variables.size(), c.Variables) << c.Code;
        EXPECT_EQ(found.MethodCalls.size(), c.MethodCalls) << c.Code;
        EXPECT_EQ(found.ProcedureCalls.size(), c.ProcedureCalls) << c.Code;
    }
}

} // namespace

namespace {

class ElementLifeTest : public ChartTest {
protected:
    // Inserts one element of the kind before End; returns its nodes in chain
    // order (with an if-else's no-part).
    TFlowNodeList Insert(int kind, VDFlowNodeModel* end)
    {
        switch (kind) {
        case veAssignment:
        case veMethodCall:
        case veProcedureCall:
            return {Chart->InsertElement("e", "old", end, 0, static_cast<std::uint8_t>(kind), "(@1=1)")};
        case veInlineCode:
            return {Chart->InsertInlineCode("(@1=1)", 2, end)};
        case veEndNoDecision: { // an if-else
            VDFlowNodeModel* d = Chart->InsertDecision("old", "(@1=1)", end);
            return {d, d->GetNext(), d->GetBranch(), d->GetBranch()->GetNext()};
        }
        case veCase: {
            VDFlowNodeModel* m = Chart->InsertBlock("old", "(@1=1)", end, 1, veFindMatch);
            TMosProcedure* body = Proc->CreateCaseBranch("c");
            VDFlowNodeModel* c = Chart->InsertElement("Case ", "old", m->GetNext(), body->GetId(), veCase, "(@1=1)");
            return {m, c, c->GetNext()};
        }
        default: {
            VDFlowNodeModel* start = Chart->InsertBlock("old", "(@1=1)", end, 0, static_cast<std::uint8_t>(kind));
            return {start, start->GetNext()};
        }
        }
    }
};

TEST_F(ElementLifeTest, EveryKindIsInsertedEditedAndDeleted)
{
    for (const int kind : {veAssignment, veMethodCall, veProcedureCall, veInlineCode, veDecision, veEndNoDecision,
                           veRepeatForCount, veRepeatWhile, veRepeatUntil, veCase}) {
        Chart->Clear();
        VDFlowNodeModel* end = NewChart();
        const TFlowNodeList nodes = Insert(kind, end);
        ASSERT_FALSE(nodes.empty()) << kind;
        ASSERT_NE(nodes.front(), nullptr) << kind;
        Chart->CompileByteCode();
        EXPECT_NE(CodeOf(Proc).find("(@1=1)"), std::string::npos) << kind;

        // An edit writes the node's code and caption; the chart compiles again.
        for (VDFlowNodeModel* node : nodes) {
            if (!node->ByteCode.empty())
                node->ByteCode = "(@1=2)";
            node->Description = "new";
        }
        Chart->SetModified(true);
        Chart->CompileByteCode();
        EXPECT_EQ(CodeOf(Proc).find("(@1=1)"), std::string::npos) << kind;
        EXPECT_NE(CodeOf(Proc).find("(@1=2)"), std::string::npos) << kind;

        const size_t procedures = Unit->GetProcedures().size();
        Chart->GetFirstNode()->SetNext(end);
        end->SetPrevious(Chart->GetFirstNode());
        Chart->DeleteNodes(nodes);
        EXPECT_EQ(KindsFrom(Chart->GetFirstNode()), (std::vector<int>{veStart, veEnd})) << kind;
        EXPECT_EQ(Chart->GetNodes().size(), 2u) << kind;
        EXPECT_EQ(Unit->GetProcedures().size(), procedures - (kind == veCase ? 1 : 0)) << kind;
        Chart->CompileByteCode();
        EXPECT_EQ(Hex(CodeOf(Proc)), "01 02") << kind;
    }
    EXPECT_TRUE(Messages().empty());
}

} // namespace
