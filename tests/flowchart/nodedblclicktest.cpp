// A double click on a drawn node reopens the dialog of the construct that
// holds its text and writes the result back to the right nodes.
#include <QPushButton>
#include <QTest>
#include <map>
#include <set>

#include "controls/tooledit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/paramsfrm.h"
#include "model/classinfo.h"
#include "platform/ui/dialogs.h"
#include "tests/flowchart/controltest.h"

namespace {

class NodeDblClickTest : public ChartControlTest {
protected:
    void SetUp() override
    {
        ChartControlTest::SetUp();
        ASSERT_TRUE(Registry->RegisterUnit(Unit.get(), true));
        Tool = MakeUnit("Tool", "app.Tool");
        ASSERT_TRUE(Registry->RegisterUnit(Tool.get(), true));
        Count = AddSymbol(*Proc->GetLocals(), "count", scLocal, tcInteger, "Integer");
        TSymbol* saw = AddSymbol(*Proc->GetLocals(), "saw", scLocal, tcClass, "app.Tool");
        ASSERT_TRUE(Count && saw);
        const std::string count = Count->GetReference();
        const std::string cut = "$" + std::to_string(ProcNamed(Unit.get(), "cut")->GetId());
        const std::string toolCut = "$" + std::to_string(ProcNamed(Tool.get(), "cut")->GetId());
        Chart->CreateStartAndEnd("");
        VDFlowNodeModel* end = End();
        D = Chart->InsertDecision("d", count + "<10", end);
        PD = Chart->InsertBlock("pd", count + "==3", end, 0, veDecision);
        W = Chart->InsertBlock("w", count + "<5", end, 0, veRepeatWhile);
        U = Chart->InsertBlock("u", count + ">0", end, 0, veRepeatUntil);
        F = Chart->InsertBlock("f", count + "=0;" + count + "<10;" + count + "=" + count + " + 1", end, 0,
                               veRepeatForCount);
        M = Chart->InsertBlock("m", "(" + count + ")", end, Count->GetId(), veFindMatch);
        Body = Proc->CreateCaseBranch("5");
        C = Chart->InsertElement("", "5", M->GetNext(), Body->GetId(), veCase, "(5)");
        A = Chart->InsertElement("count", "1", end, 0, veAssignment, "(" + count + "=1)");
        P = Chart->InsertElement("", "cut", end, 0, veProcedureCall, cut + "(1)");
        MC = Chart->InsertElement("", "saw.cut", end, 0, veMethodCall, saw->GetReference() + toolCut + "(1)");
        I = Chart->InsertInlineCode("x = 1;", 0, end);
        ASSERT_TRUE(D && PD && W && U && F && M && C && A && P && MC && I);
        Open(700, 500);
    }
    void TearDown() override
    {
        SetModalAnswerer({});
        Registry->UnregisterTemporary("app.Tool");
        Registry->UnregisterTemporary("app.Shop");
        ChartControlTest::TearDown();
        Tool.reset();
    }
    static TMosProcedure* ProcNamed(TMosUnit* unit, const std::string& name)
    {
        TProcList found;
        unit->FindProceduresByName(&found, name);
        return found.empty() ? nullptr : found.front();
    }
    // Every dialog is answered with a result made from Round; "" cancels.
    void Answer(bool accept)
    {
        SetModalAnswerer([this, accept](QWidget& shown) {
            const std::string n = std::to_string(Round);
            if (auto* condition = dynamic_cast<TIfExprFrm*>(&shown)) {
                Shown.push_back("condition " + std::to_string(condition->GetMode()));
                condition->ResultByteCode = accept ? Count->GetReference() + "<" + n : "";
                condition->ResultCaption = "cap" + n;
            } else if (auto* loop = dynamic_cast<TfrmForLoops*>(&shown)) {
                Shown.push_back("loop");
                loop->LoopByteCode = accept ? Count->GetReference() + "=" + n + ";@1<2;@1=@1 + 1" : "";
                loop->StartExpr->SetText("cap" + n);
                loop->EndExpr->SetText("e");
                loop->StepExpr->SetText("s");
            } else if (auto* params = dynamic_cast<TfrmParams*>(&shown)) {
                Shown.push_back("params");
                params->CallByteCode = accept ? "$" + std::to_string(params->GetMethod()->GetId()) + "(" + n + ")" : "";
                params->CallDisplayText = "cap" + n;
            } else if (auto* builder = dynamic_cast<TAssignFrm*>(&shown)) {
                Shown.push_back("builder " + std::to_string(builder->GetMode()) + " " +
                                std::to_string(builder->TargetType.TypeCode));
                builder->ResultByteCode = accept ? n : "";
                builder->ResultCaption = "cap" + n;
            }
            return int(mrOk);
        });
    }
    // Code, Description and Name of every node.
    std::map<std::int32_t, std::vector<std::string>> Snapshot() const
    {
        std::map<std::int32_t, std::vector<std::string>> nodes;
        for (const VDFlowNode* node : Control->GetFlowNodes())
            nodes[node->GetID()] = {node->GetByteCode(), node->GetDescription(), node->GetName()};
        return nodes;
    }
    void DoubleClick(const VDFlowNodeModel* node)
    {
        VDFlowNode* drawn = Drawn(node);
        ASSERT_NE(drawn, nullptr);
        QTest::mouseDClick(Control, Qt::LeftButton, Qt::NoModifier, Centre(drawn));
        QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, Centre(drawn));
    }
    std::unique_ptr<TMosUnit> Tool;
    TSymbol* Count = nullptr;
    TMosProcedure* Body = nullptr;
    VDFlowNodeModel *D = nullptr, *PD = nullptr, *W = nullptr, *U = nullptr, *F = nullptr, *M = nullptr,
                    *C = nullptr, *A = nullptr, *P = nullptr, *MC = nullptr, *I = nullptr;
    int Round = 100;
    std::vector<std::string> Shown;
};

} // namespace

TEST_F(NodeDblClickTest, EveryKindEditsTheNodeThatHoldsItsText)
{
    VDFlowNodeModel* ed = D->GetNext();
    VDFlowNodeModel* nd = D->GetBranch();
    VDFlowNodeModel* end = nd->GetNext();
    VDFlowNodeModel* ped = PD->GetNext();
    VDFlowNodeModel* ew = W->GetNext();
    VDFlowNodeModel* eu = U->GetNext();
    VDFlowNodeModel* ef = F->GetNext();
    VDFlowNodeModel* em = C->GetNext();
    const std::string count = Count->GetReference();
    struct TCase {
        const char* Title;
        VDFlowNodeModel* Clicked;
        std::string Dialog;
        VDFlowNodeModel* Holder;                 // null: nothing changes
        std::string Code;                        // N stands for the round
        std::set<VDFlowNodeModel*> Captioned;
    };
    const std::vector<TCase> cases{
        {"decision", D, "condition 3", D, count + "<N", {D, ed, nd, end}},
        {"end decision", ed, "condition 3", D, count + "<N", {D, ed, nd, end}},
        {"no decision", nd, "condition 3", D, count + "<N", {D, ed, nd, end}},
        {"end no decision", end, "condition 3", D, count + "<N", {D, ed, nd, end}},
        {"plain decision", PD, "condition 3", PD, count + "<N", {PD, ped}},
        {"end of plain decision", ped, "condition 3", PD, count + "<N", {PD, ped}},
        {"repeat while", W, "condition 3", W, count + "<N", {W, ew}},
        {"end repeat while", ew, "condition 3", W, count + "<N", {W, ew}},
        {"repeat until", U, "condition 3", eu, count + "<N", {U, eu}},
        {"end repeat until", eu, "condition 3", eu, count + "<N", {U, eu}},
        {"for count", F, "loop", F, count + "=N;@1<2;@1=@1 + 1", {F, ef}},
        {"end for count", ef, "loop", F, count + "=N;@1<2;@1=@1 + 1", {F, ef}},
        {"case", C, "builder 6 4", C, "(N)", {C}},
        {"assignment", A, "builder 0 4", A, "(" + count + "=N)", {A}},
        {"procedure call", P, "params", P, "$" + std::to_string(ProcNamed(Unit.get(), "cut")->GetId()) + "(N)", {P}},
        {"method call", MC, "params", MC,
         Proc->GetLocals()->FindByName("saw")->GetReference() + "$" +
             std::to_string(ProcNamed(Tool.get(), "cut")->GetId()) + "(N)",
         {MC}},
        {"start", Chart->GetFirstNode(), "", nullptr, "", {}},
        {"end", End(), "", nullptr, "", {}},
        {"find a match for", M, "", nullptr, "", {}},
        {"end of match", em, "", nullptr, "", {}},
        {"inline code", I, "", nullptr, "", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        ++Round;
        Shown.clear();
        Answer(true);
        const auto before = Snapshot();
        DoubleClick(c.Clicked);
        EXPECT_EQ(Shown, c.Dialog.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Dialog});
        const auto after = Snapshot();
        std::string code = c.Code;
        if (const auto at = code.find('N'); at != std::string::npos)
            code.replace(at, 1, std::to_string(Round));
        for (const auto& [id, texts] : after) {
            const VDFlowNodeModel* node = Chart->FindNode(id);
            const bool holder = node == c.Holder;
            EXPECT_EQ(texts[0], holder ? code : before.at(id)[0]) << node->Name;
            EXPECT_EQ(texts[2], before.at(id)[2]) << "the title line never changes";
            const bool captioned = c.Captioned.count(const_cast<VDFlowNodeModel*>(node)) > 0;
            std::string caption = "cap" + std::to_string(Round);
            if (c.Dialog == "loop")
                caption += " To e By s";
            if (c.Dialog == "params" && node == MC)
                caption = "saw." + caption;
            EXPECT_EQ(texts[1], captioned ? caption : before.at(id)[1]) << node->Name;
        }
    }
    // The case body is renamed after the new caption.
    EXPECT_EQ(Body->GetName(), "Case " + C->Description);
    EXPECT_EQ(Body->GetCaption(), Body->GetName());
}

TEST_F(NodeDblClickTest, CancelOrAnEmptyResultChangesNothingAndKeepsTheLayout)
{
    const std::vector<VDFlowNodeModel*> nodes{D, W, U->GetNext(), F, C, A, P, MC};
    for (VDFlowNodeModel* node : nodes) {
        SCOPED_TRACE(node->Name);
        Chart->SetModified(false);
        Shown.clear();
        // An empty result, through the dialog's OK as much as through Cancel.
        Answer(false);
        const auto before = Snapshot();
        Control->setSelectedInterval(0, 2);
        ASSERT_EQ(Control->getStartSelectedInterval(), 0);
        Drawn(node)->OpenEditor();
        EXPECT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(Chart->IsModified());
        EXPECT_EQ(Control->getStartSelectedInterval(), 0) << "no relayout";
        SetModalAnswerer([](QWidget&) { return int(mrCancel); });
        Drawn(node)->OpenEditor();
        EXPECT_EQ(Snapshot(), before);
        EXPECT_FALSE(Chart->IsModified());
        EXPECT_EQ(Control->getStartSelectedInterval(), 0) << "no relayout";
    }
    // An accepted edit lays the chart out again.
    Answer(true);
    Control->setSelectedInterval(0, 2);
    Drawn(A)->OpenEditor();
    EXPECT_TRUE(Chart->IsModified());
    EXPECT_EQ(Control->getStartSelectedInterval(), -1);
}

TEST_F(NodeDblClickTest, CallsTheRegistryNoLongerKnowsOpenNothing)
{
    P->ByteCode = "$999(1)";
    MC->ByteCode = "@999$1(1)";
    Answer(true);
    const auto before = Snapshot();
    DoubleClick(P);
    DoubleClick(MC);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(NodeDblClickTest, ACaseWhoseBodyIsGoneStillTakesItsValue)
{
    const std::string name = Body->GetName();
    ASSERT_TRUE(Unit->RemoveProcedure(Body));
    Answer(true);
    ++Round;
    DoubleClick(C);
    EXPECT_EQ(C->ByteCode, "(" + std::to_string(Round) + ")");
    EXPECT_EQ(C->Description, "cap" + std::to_string(Round));
    EXPECT_EQ(ProcNamed(Unit.get(), "Case cap" + std::to_string(Round)), nullptr);
}

TEST_F(NodeDblClickTest, ACaseOfAnUnknownSubjectOpensNothing)
{
    M->ByteCode = "(@999)";
    Answer(true);
    const auto before = Snapshot();
    DoubleClick(C);
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(NodeDblClickTest, TheReleaseTakenByTheEditorEndsThePress)
{
    const QPoint at = Centre(Drawn(A));
    SetModalAnswerer([&](QWidget&) {
        QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, at); // the user lets go over the dialog
        return int(mrCancel);
    });
    QTest::mouseDClick(Control, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(Control->IsMouseDown());
    // Without an editor the double click is a press as before.
    QTest::mouseDClick(Control, Qt::LeftButton, Qt::NoModifier, Centre(Drawn(M)));
    EXPECT_TRUE(Control->IsMouseDown());
    QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, Centre(Drawn(M)));
    EXPECT_FALSE(Control->IsMouseDown());
}

// The user lets go of the double click over the element's dialog, and the
// release never reaches the chart; after the dialog the next click selects
// what it hits, so an insert lands before that element.
TEST_F(NodeDblClickTest, AClickAfterAnEditorClosedSelectsWhatItHits)
{
    struct TCase {
        const char* Title;
        VDFlowNodeModel* Edited;
        VDFlowNodeModel* Clicked;
    };
    const std::vector<TCase> cases{
        {"decision", D, A},
        {"for loop", F, W},
        {"assignment", A, P},
        {"method call", MC, F},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Shown.clear();
        SetModalAnswerer([this](QWidget& shown) {
            Shown.push_back(shown.metaObject()->className());
            auto* cancel = shown.findChild<QPushButton*>(QStringLiteral("CancelBtn"));
            EXPECT_NE(cancel, nullptr);
            if (cancel)
                cancel->click();
            return int(mrCancel);
        });
        QTest::mouseDClick(Control, Qt::LeftButton, Qt::NoModifier, Centre(Drawn(c.Edited)));
        EXPECT_EQ(Shown.size(), 1u) << "the element's dialog opened";
        SetModalAnswerer({});
        Click(Drawn(c.Clicked));
        EXPECT_EQ(Control->getSelected(), Drawn(c.Clicked));
        const VDFlowNodeModel* made = Control->InsertMethodCall("Put", "new", "(" + Count->GetReference() + "=7)",
                                                                 veAssignment, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetNext(), c.Clicked) << "the new element stands before the clicked one";
    }
}

// A press whose release went to a window that opened meanwhile: the next
// press on the chart begins anew and its click selects what it hits.
TEST_F(NodeDblClickTest, APressThatLostItsReleaseDoesNotHoldTheNextClick)
{
    QTest::mousePress(Control, Qt::LeftButton, Qt::NoModifier, Centre(Drawn(D)));
    ASSERT_TRUE(Control->IsMouseDown());
    Click(Drawn(W));
    EXPECT_EQ(Control->getSelected(), Drawn(W));
    EXPECT_FALSE(Control->IsMouseDown());
}
