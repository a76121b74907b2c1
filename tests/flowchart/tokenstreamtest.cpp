#include "charttest.h"

namespace {

class TokenStreamTest : public ChartTest {
protected:
    // Every element kind, each once, in chart order.
    void BuildEveryKind()
    {
        VDFlowNodeModel* end = NewChart();
        Chart->InsertElement("Put A Value Into x", "x = 1", end, 0, veAssignment, "(@1=1)");
        Chart->InsertElement("Make A Method Call", "call", end, 0, veMethodCall, "@2$4(1)");
        Chart->InsertElement("Make A Procedure Call", "proc", end, 3, veProcedureCall, "$3()");
        VDFlowNodeModel* plain = Chart->InsertBlock("if", "(@1>0)", end, 0, veDecision);
        Chart->InsertElement("Put", "x = 2", plain->GetNext(), 0, veAssignment, "(@1=2)");
        VDFlowNodeModel* ifElse = Chart->InsertDecision("if else", "(@1<0)", end);
        Chart->InsertElement("Put", "x = 3", ifElse->GetNext(), 0, veAssignment, "(@1=3)");
        Chart->InsertElement("Put", "x = 4", ifElse->GetBranch()->GetNext(), 0, veAssignment, "(@1=4)");
        Chart->InsertBlock("for", "@1=0;@1<3;@1=@1+1", end, 0, veRepeatForCount);
        Chart->InsertBlock("while", "(@1>1)", end, 0, veRepeatWhile);
        Chart->InsertBlock("until", "(@1==0)", end, 0, veRepeatUntil);
        VDFlowNodeModel* match = Chart->InsertBlock("match", "(@1)", end, 1, veFindMatch);
        Body = Proc->CreateCaseBranch("1");
        Chart->InsertElement("Case ", "1", match->GetNext(), Body->GetId(), veCase, "(1)");
        Chart->InsertInlineCode("x++;", 7, end);
        Chart->CompileByteCode();
    }

    TMosProcedure* Body = nullptr;
};

TEST_F(TokenStreamTest, NewProcedureIsStartAndEnd)
{
    NewChart();
    Chart->CompileByteCode();
    EXPECT_EQ(Hex(CodeOf(Proc)), "01 02");
    EXPECT_FALSE(Chart->IsModified());
}

TEST_F(TokenStreamTest, EveryElementKindPinnedByteForByte)
{
    BuildEveryKind();
    Bytes b;
    b.U8(1);
    Text(b.U8(18), "(@1=1)");
    Text(b.U8(19), "@2$4(1)");
    Text(b.U8(19), "$3()");
    Text(b.U8(3), "(@1>0)").U8(0);
    Text(b.U8(18), "(@1=2)");
    b.U8(4);
    Text(b.U8(3), "(@1<0)").U8(0);
    Text(b.U8(18), "(@1=3)");
    b.U8(4).U8(5);
    Text(b.U8(18), "(@1=4)");
    b.U8(6);
    Text(b.U8(8), "@1=0;@1<3;@1=@1+1").U8(0);
    b.U8(9);
    Text(b.U8(10), "(@1>1)").U8(0);
    b.U8(11);
    b.U8(12);
    Text(b.U8(13), "(@1==0)").U8(0);
    Text(b.U8(14), "(@1)").U8(0);
    Text(b.U8(15), "(1)").U8(0).I32(Body->GetId());
    b.U8(17);
    Text(b.U8(22), "x++;");
    b.U8(2);
    EXPECT_EQ(Hex(CodeOf(Proc)), Hex(b.Data));
}

TEST_F(TokenStreamTest, EveryNodeIsMappedAtItsOpcode)
{
    BuildEveryKind();
    const std::string code = CodeOf(Proc);
    const ByteCodeToLineNumberMap& offsets = PeerOf(Proc)->GetCodeOffsets();
    EXPECT_EQ(offsets.size(), Chart->GetNodes().size());
    for (const auto& [offset, element] : offsets) {
        ASSERT_LT(static_cast<size_t>(offset), code.size());
        const VDFlowNodeModel* node = Chart->FindNode(element->GetElementID());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(static_cast<std::uint8_t>(code[offset]), node->EmitByteCode()[0]) << node->Name;
        EXPECT_EQ(element->GetCodeOffset(), offset);
        EXPECT_EQ(element->GetLine(), -1);
    }
}

TEST_F(TokenStreamTest, CaseBodyHasItsOwnCurrentStream)
{
    BuildEveryKind();
    EXPECT_EQ(CodeOf(Body), ""); // an empty chart keeps what the stream held
    VDFlowNodeModel* bodyEnd = NewChart(ChartOf(Body));
    ChartOf(Body)->InsertElement("Put", "x = 9", bodyEnd, 0, veAssignment, "(@1=9)");
    Chart->SetModified(true);
    Chart->CompileByteCode();
    Bytes b;
    Text(b.U8(1).U8(18), "(@1=9)").U8(2);
    EXPECT_EQ(Hex(CodeOf(Body)), Hex(b.Data));
    EXPECT_FALSE(ChartOf(Body)->IsModified());
    EXPECT_EQ(CodeOf(Proc).find("(@1=9)"), std::string::npos);
}

TEST_F(TokenStreamTest, StatementAfterANestedIfElseStaysInsideItsBlock)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* outer = Chart->InsertBlock("outer", "(a)", end, 0, veDecision);
    VDFlowNodeModel* outerEnd = outer->GetNext();
    Chart->InsertDecision("inner", "(b)", outerEnd);
    Chart->InsertElement("Put", "x", outerEnd, 0, veAssignment, "(@1=5)");
    Chart->CompileByteCode();
    Bytes b;
    b.U8(1);
    Text(b.U8(3), "(a)").U8(0);
    Text(b.U8(3), "(b)").U8(0);
    b.U8(4).U8(5).U8(6);
    Text(b.U8(18), "(@1=5)");
    b.U8(4).U8(2);
    EXPECT_EQ(Hex(CodeOf(Proc)), Hex(b.Data));
    // The outer end has its own entry.
    const VDFlowElementPeer* outerPeer = PeerOf(Proc)->GetChartPeer()->FindElementPeer(outerEnd->ID);
    ASSERT_NE(outerPeer, nullptr);
    EXPECT_EQ(outerPeer->GetCodeOffset(), static_cast<std::int32_t>(b.Data.size() - 2));
}

TEST_F(TokenStreamTest, DamagedLinksEndTheWalk)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* loop = Chart->InsertBlock("loop", "(a)", end, 0, veRepeatWhile);
    VDFlowNodeModel* put = Chart->InsertElement("Put", "x", loop->GetNext(), 0, veAssignment, "(@1=1)");
    put->NextID = loop->ID; // back into the loop
    Chart->CompileByteCode();
    Bytes b;
    b.U8(1);
    Text(b.U8(10), "(a)").U8(0);
    Text(b.U8(18), "(@1=1)");
    EXPECT_EQ(Hex(CodeOf(Proc)), Hex(b.Data));
    // A decision's branch naming the Start node.
    Chart->Clear();
    end = NewChart();
    VDFlowNodeModel* d = Chart->InsertDecision("d", "(a)", end);
    d->BranchID = Chart->GetFirstNode()->ID;
    Chart->CompileByteCode();
    EXPECT_EQ(Hex(CodeOf(Proc)).substr(0, 2), "01");
}

} // namespace
