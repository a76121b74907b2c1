// The "Flowchart Elements" buttons: the dialog each opens and the element
// the main window inserts from its result.
#include <QAction>

#include "flowchart/assignfrm.h"
#include "flowchart/flownodemodel.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/ui/dialogs.h"
#include "tests/ide/mainpagestest.h"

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

} // namespace
