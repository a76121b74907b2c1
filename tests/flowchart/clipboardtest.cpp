#include "charttest.h"

#include "model/objectmanager.h"
#include "model/symbol.h"
#include "model/symboltable.h"

namespace {

class ClipboardTest : public ChartTest {
protected:
    // The nodes of the chain from first to last, in order.
    static TFlowNodeList Run(VDFlowNodeModel* first, VDFlowNodeModel* last)
    {
        TFlowNodeList nodes;
        for (VDFlowNodeModel* n = first; n; n = n->GetNext()) {
            nodes.push_back(n);
            if (n == last)
                break;
        }
        return nodes;
    }
    void Copy(VDFlowNodeModel* first, VDFlowNodeModel* last) { Chart->CopyToClipboard(Run(first, last), first, last); }
};

TEST_F(ClipboardTest, PastingTwiceGivesTwoIndependentCopies)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* put = Chart->InsertElement("Put", "x", end, 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* loop = Chart->InsertBlock("loop", "(@1>0)", end, 2, veRepeatWhile);
    Chart->InsertElement("Put", "y", loop->GetNext(), 0, veAssignment, "(@1=2)");
    Copy(put, loop->GetNext()->GetNext());
    EXPECT_TRUE(Chart->PasteFromClipboard(end));
    EXPECT_TRUE(Chart->PasteFromClipboard(end));
    const std::vector<int> once = {veAssignment, veRepeatWhile, veAssignment, veEndRepeatWhile};
    std::vector<int> expected = {veStart};
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back(veEnd);
    EXPECT_EQ(KindsFrom(Chart->GetFirstNode()), expected);
    const std::vector<std::int32_t> ids = IdsFrom(Chart->GetFirstNode());
    EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(Chart->GetNodes().size(), ids.size());
    const VDFlowNodeModel* pastedLoop = Chart->FindNode(ids[6]);
    EXPECT_EQ(pastedLoop->ByteCode, "(@1>0)");
    EXPECT_EQ(pastedLoop->AuxID, 2);
    EXPECT_EQ(pastedLoop->GetNext()->ByteCode, "(@1=2)");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ClipboardTest, PastedCasesGetTheirOwnBodies)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* match = Chart->InsertBlock("m", "(@1)", end, 1, veFindMatch);
    TMosProcedure* body = Proc->CreateCaseBranch("one");
    VDFlowNodeModel* theCase = Chart->InsertElement("Case ", "one", match->GetNext(), body->GetId(), veCase, "(1)");
    VDFlowNodeModel* bodyEnd = NewChart(ChartOf(body));
    ChartOf(body)->InsertElement("Put", "y", bodyEnd, 0, veAssignment, "(@1=2)");
    Copy(theCase, theCase);
    EXPECT_TRUE(Chart->PasteFromClipboard(match->GetNext()->GetNext()));
    EXPECT_TRUE(Chart->PasteFromClipboard(theCase));
    EXPECT_EQ(KindsFrom(Chart->GetFirstNode()),
              (std::vector<int>{veStart, veFindMatch, veCase, veCase, veCase, veEndOfMatch, veEnd}));
    ASSERT_EQ(Unit->GetProcedures().size(), 4u);
    std::set<std::int32_t> bodies;
    for (const VDFlowNodeModel* n = match->GetNext(); n->Kind == veCase; n = n->GetNext()) {
        bodies.insert(n->AuxID);
        TMosProcedure* pasted = Unit->FindProcedure(n->AuxID);
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(KindsFrom(ChartOf(pasted)->GetFirstNode()), (std::vector<int>{veStart, veAssignment, veEnd}));
        EXPECT_EQ(ChartOf(pasted)->GetFirstNode()->GetNext()->ByteCode, "(@1=2)");
        EXPECT_EQ(pasted->GetLocals(), Proc->GetLocals());
    }
    EXPECT_EQ(bodies.size(), 3u);
    // Changing one copy leaves the others alone.
    ChartOf(body)->Clear();
    EXPECT_EQ(ChartOf(Unit->GetProcedures()[3])->GetNodes().size(), 3u);
}

TEST_F(ClipboardTest, PastingIntoAnotherUnitIsRefusedWithAWarning)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* put = Chart->InsertElement("Put", "x", end, 0, veAssignment, "(@1=1)");
    Copy(put, put);
    Other = std::make_unique<TMosUnit>("Till", "app.Till", false, ukFlowchart, "java.lang.Object");
    TMosProcedure* target = Other->CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    VDFlowNodeModel* targetEnd = NewChart(ChartOf(target));
    EXPECT_FALSE(ChartOf(target)->PasteFromClipboard(targetEnd));
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    EXPECT_EQ(Dialogs.Requests[0].Text,
              "Attempting to paste from unit Shop to unit Till.\nPasting between different units is not supported.");
    EXPECT_EQ(Dialogs.Requests[0].Type, mtWarning);
    EXPECT_EQ(ChartOf(target)->GetNodes().size(), 2u);
    // Once the source unit is gone, a unit made at its place is still another unit.
    Unit.reset();
    EXPECT_FALSE(ChartOf(target)->PasteFromClipboard(targetEnd));
    EXPECT_EQ(Dialogs.Requests.size(), 2u);
    EXPECT_EQ(ChartOf(target)->GetNodes().size(), 2u);
}

TEST_F(ClipboardTest, PasteBeforeAnyCopyDoesNothing)
{
    VDFlowNodeModel* end = NewChart();
    EXPECT_FALSE(Chart->PasteFromClipboard(end));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Chart->GetNodes().size(), 2u);
}

TEST_F(ClipboardTest, UntilConditionAndInlinePageTravel)
{
    auto symbol = std::make_unique<TSymbol>("flag", true, false, false, scLocal, "Flag", tcInteger, "");
    TSymbol* flag = symbol.get();
    ASSERT_TRUE(Proc->GetLocals()->AddSymbol(symbol));
    const std::string condition = "(@" + std::to_string(flag->GetId()) + "==0)";
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* until = Chart->InsertBlock("until", condition, end, 0, veRepeatUntil);
    VDFlowNodeModel* code = Chart->InsertInlineCode("x++;", 8, end);
    EXPECT_EQ(ObjectManager().GetUseCount(flag), 1);
    Copy(until, code);
    EXPECT_TRUE(Chart->PasteFromClipboard(end));
    const std::vector<std::int32_t> ids = IdsFrom(Chart->GetFirstNode());
    ASSERT_EQ(ids.size(), 8u);
    const VDFlowNodeModel* pastedUntil = Chart->FindNode(ids[4]);
    EXPECT_EQ(pastedUntil->Kind, veRepeatUntil);
    EXPECT_EQ(pastedUntil->ByteCode, "");
    EXPECT_EQ(pastedUntil->GetNext()->ByteCode, condition);
    EXPECT_EQ(Chart->FindNode(ids[6])->AuxID, 8);
    // The pasted condition counts as a use like the copied one.
    EXPECT_EQ(ObjectManager().GetUseCount(flag), 2);
}

TEST_F(ClipboardTest, RefusedElementsAreSkippedTheRestIsPasted)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* put = Chart->InsertElement("Put", "x", end, 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* loop = Chart->InsertBlock("loop", "(@1>0)", end, 0, veRepeatWhile);
    Chart->InsertElement("Put", "y", loop->GetNext(), 0, veAssignment, "(@1=2)");
    VDFlowNodeModel* match = Chart->InsertBlock("m", "(@1)", end, 1, veFindMatch);
    TMosProcedure* body = Proc->CreateCaseBranch("one");
    VDFlowNodeModel* theCase = Chart->InsertElement("Case ", "one", match->GetNext(), body->GetId(), veCase, "(1)");
    // A selection of an element, a block and then a case.
    const std::int32_t savedNext = loop->GetNext()->GetNext()->NextID;
    loop->GetNext()->GetNext()->NextID = theCase->ID;
    Copy(put, theCase);
    loop->GetNext()->GetNext()->NextID = savedNext;
    const size_t procedures = Unit->GetProcedures().size();
    EXPECT_TRUE(Chart->PasteFromClipboard(theCase));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"You can only insert a Case Element here!",
                                                    "You can only insert a Case Element here!"}));
    EXPECT_EQ(KindsFrom(match), (std::vector<int>{veFindMatch, veCase, veCase, veEndOfMatch, veEnd}));
    EXPECT_EQ(Unit->GetProcedures().size(), procedures + 1);
    // A case refused outside a match leaves no body behind.
    Dialogs.Requests.clear();
    Copy(theCase, theCase);
    EXPECT_TRUE(Chart->PasteFromClipboard(end));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"You can not insert a Case Element here!"}));
    EXPECT_EQ(Unit->GetProcedures().size(), procedures + 1);
}

} // namespace
