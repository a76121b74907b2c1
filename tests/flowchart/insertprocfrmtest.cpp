// The procedure-call and method-call dialogs: what they list, what they
// insert or hand back, and the main-window commands they reach.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "flowchart/charthooks.h"
#include "flowchart/insertprocfrm.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/variabledialogs.h"
#include "flowchart/variablesfrm.h"
#include "model/treeutils.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/treeview.h"
#include "tests/flowchart/controltest.h"
#include "tests/flowchart/dialogtest.h"

namespace {

std::vector<std::string> Texts(TTreeView* tree)
{
    std::vector<std::string> texts;
    for (TTreeNode* node : tree->Items().GetNodes())
        texts.push_back(node->GetText());
    return texts;
}

bool Select(TTreeView* tree, const std::string& text)
{
    TTreeNode* node = FindTreeNodeByPath(&tree->Items(), text);
    tree->SetSelected(node);
    return node != nullptr;
}

// The parameters dialog answered with OK (or the given result); what it
// built is kept.
struct TParamsAnswer {
    int Result = mrOk;
    int Asked = 0;
    std::string Call;
    std::string Display;
    std::string ForMethod;

    void Install()
    {
        SetModalAnswerer([this](QWidget& widget) {
            auto& params = dynamic_cast<TfrmParams&>(widget);
            ++Asked;
            ForMethod = params.GetMethod() ? params.GetMethod()->GetName() : "";
            if (Result != mrOk)
                return Result;
            params.OKBtn->click();
            Call = params.CallByteCode;
            Display = params.CallDisplayText;
            return params.result();
        });
    }
};

// ------------------------------------------------------------ TfrmInsertProc

class InsertProcTest : public ChartControlTest {
protected:
    void SetUp() override
    {
        ChartControlTest::SetUp();
        Beta = Unit->CreateProcedure("beta", "Beta", false, false, acPublic, nullptr);
        Alpha = Unit->CreateProcedure("alpha", "Alpha", true, false, acPublic, nullptr);
        Unit->CreateProcedure("Shop", "Shop", false, true, acPublic, nullptr);
        Proc->CreateCaseBranch("One");
        Open();
        Control->setSelected(Drawn(End()));
    }
    void TearDown() override
    {
        Form.reset();
        SetModalAnswerer({});
        ChartControlTest::TearDown();
    }
    TfrmInsertProc& OpenForm()
    {
        Form = std::make_unique<TfrmInsertProc>(nullptr, Proc->GetLocals(), Unit->GetSymbols(), Unit.get(), Control);
        return *Form;
    }
    std::vector<const VDFlowNodeModel*> Calls() const
    {
        std::vector<const VDFlowNodeModel*> calls;
        for (const VDFlowNodeModel* n = Chart->GetFirstNode(); n && calls.size() < 100; n = n->GetNext())
            if (n->Kind == veProcedureCall)
                calls.push_back(n);
        return calls;
    }

    TMosProcedure* Beta = nullptr;
    TMosProcedure* Alpha = nullptr;
    std::unique_ptr<TfrmInsertProc> Form;
    TParamsAnswer Params;
};

TEST_F(InsertProcTest, ListsLeaveOutCaseBodiesAndConstructorsAndFinalsOnlyWhenOverriding)
{
    TfrmInsertProc& form = OpenForm();
    EXPECT_EQ(form.windowTitle().toStdString(), "Insert Procedure into Flowchart");
    EXPECT_TRUE(form.InsertProc->isChecked());
    const std::vector<std::string> insertable{"Alpha", "Beta", "Calc", "Cut Wood", "Hidden"};
    EXPECT_EQ(Texts(form.ExistingProcList), insertable);
    form.OverideProc->click();
    EXPECT_EQ(Texts(form.ExistingProcList), (std::vector<std::string>{"Beta", "Calc", "Cut Wood", "Hidden"}));
    EXPECT_TRUE(form.GroupBox1->isEnabled());
    form.InsertProc->click();
    EXPECT_EQ(Texts(form.ExistingProcList), insertable);
    form.CreateProc->click();
    EXPECT_FALSE(form.GroupBox1->isEnabled());
    form.InsertProc->click();
    EXPECT_TRUE(form.GroupBox1->isEnabled());
    EXPECT_EQ(Texts(form.ExistingProcList), insertable);
}

TEST_F(InsertProcTest, InsertingGivesAProcedureCallWhoseBodyButtonOpensTheProcedure)
{
    TfrmInsertProc& form = OpenForm();
    ASSERT_TRUE(Select(form.ExistingProcList, "Beta"));
    Params.Install();
    form.OKBtn->click();
    EXPECT_EQ(Params.Asked, 1);
    EXPECT_EQ(Params.ForMethod, "beta");
    EXPECT_EQ(form.result(), mrOk);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->AuxID, Beta->GetId());
    EXPECT_EQ(calls[0]->Name, "Make A Procedure Call");
    EXPECT_EQ(calls[0]->Description, Params.Display);
    EXPECT_EQ(calls[0]->ByteCode, Params.Call);
    EXPECT_EQ(calls[0]->ByteCode, Beta->GetReference() + "()");
    EXPECT_EQ(calls[0]->GetNext(), End());
    VDFlowNode* drawn = Drawn(calls[0]);
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn->GetBodyButton(), nullptr);
    drawn->GetBodyButton()->click();
    EXPECT_EQ(Main.OpenedProcedures, std::vector<TMosProcedure*>{Beta});
}

TEST_F(InsertProcTest, ACancelledParametersDialogOrNoSelectionKeepsTheDialogOpen)
{
    TfrmInsertProc& form = OpenForm();
    Params.Result = mrCancel;
    Params.Install();
    form.OKBtn->click(); // nothing selected
    EXPECT_EQ(Params.Asked, 0);
    ASSERT_TRUE(Select(form.ExistingProcList, "Alpha"));
    form.OKBtn->click();
    EXPECT_EQ(Params.Asked, 1);
    EXPECT_EQ(form.result(), mrNone);
    EXPECT_TRUE(Calls().empty());
    // A procedure gone since it was listed: nothing happens.
    ASSERT_TRUE(Unit->RemoveProcedure(Alpha));
    form.OKBtn->click();
    EXPECT_EQ(Params.Asked, 1);
    EXPECT_EQ(form.result(), mrNone);
    form.CancelBtn->click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InsertProcTest, OverrideAndCreateReachTheMainWindow)
{
    TfrmInsertProc& form = OpenForm();
    form.show();
    form.OverideProc->click();
    form.OKBtn->click(); // nothing selected
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(Select(form.ExistingProcList, "Beta"));
    form.OKBtn->click();
    EXPECT_EQ(Main.OpenedProcedures, std::vector<TMosProcedure*>{Beta});
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Main.ProceduresAdded, 0);

    TfrmInsertProc& second = OpenForm();
    second.CreateProc->click();
    second.OKBtn->click();
    EXPECT_EQ(Main.ProceduresAdded, 1);
    EXPECT_EQ(second.result(), mrOk);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InsertProcTest, CreatingFromARunningModalLoopEndsItWithOk)
{
    TfrmInsertProc& form = OpenForm();
    QTimer::singleShot(0, &form, [&form] {
        form.CreateProc->click();
        form.OKBtn->click();
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_EQ(Main.ProceduresAdded, 1);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(InsertProcTest, HelpKeyOnTheListAsksForTheSelectedProcedure)
{
    std::vector<TMosProcedure*> asked;
    ChartHooks().ShowHelpOnProcedure = [&asked](TMosProcedure* p) { asked.push_back(p); };
    TfrmInsertProc& form = OpenForm();
    QTest::keyClick(form.ExistingProcList, Qt::Key_F1);
    ASSERT_TRUE(Select(form.ExistingProcList, "Beta"));
    QTest::keyClick(form.ExistingProcList, Qt::Key_F1);
    EXPECT_EQ(asked, std::vector<TMosProcedure*>{Beta});
    ChartHooks() = TChartHooks();
}

// ------------------------------------------------------------ TfrmInsertMethod

// Method flag bit 4, handed back as ResultFlag.
constexpr int TestResultFlagBit = 4;

class InsertMethodTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        TMosUnit* tool = Unit("Tool", "acme.Tool");
        Proc(tool, "Tool", true, nullptr);
        Proc(tool, "grind", false, nullptr, {{"speed", tcInteger, "Integer"}})->GetFlags().Set(TestResultFlagBit);
        Proc(tool, "polish", false, Result(tcBoolean, "Boolean"));
        ASSERT_TRUE(Registry->RegisterUnit(tool, true));
        Add(Locals, "tool", tcClass, "acme.Tool"); // @5
        Locals.SetNotify(true);
        Globals.SetNotify(true);
    }
    void TearDown() override
    {
        Form.reset();
        FreeVariablesWindows();
        ChartHooks() = TChartHooks();
        DialogTest::TearDown();
    }
    TfrmInsertMethod& OpenForm()
    {
        Form = std::make_unique<TfrmInsertMethod>(nullptr, &Locals, &Globals);
        return *Form;
    }

    std::unique_ptr<TfrmInsertMethod> Form;
    TParamsAnswer Params;
};

TEST_F(InsertMethodTest, ListsVariablesWithCallableMethodsAndTheirMethodsSorted)
{
    TfrmInsertMethod& form = OpenForm();
    EXPECT_EQ(form.windowTitle().toStdString(), "Insert Class Method");
    EXPECT_EQ(Texts(form.MembersView), (std::vector<std::string>{"store", "tool"}));
    EXPECT_TRUE(Texts(form.MethodView).empty());
    ASSERT_TRUE(Select(form.MembersView, "store"));
    EXPECT_EQ(Texts(form.MethodView), (std::vector<std::string>{"any", "items", "mix", "plus", "three"}));
    ASSERT_TRUE(Select(form.MembersView, "tool"));
    EXPECT_EQ(Texts(form.MethodView), (std::vector<std::string>{"grind", "polish"}));
}

TEST_F(InsertMethodTest, OkGivesTheReferenceFollowedByTheCallAndTheMethodsFlag)
{
    struct TCase {
        std::string Method;
        bool Flag;
    };
    for (const TCase& c : {TCase{"grind", true}, TCase{"polish", false}}) {
        SCOPED_TRACE(c.Method);
        TfrmInsertMethod& form = OpenForm();
        ASSERT_TRUE(Select(form.MembersView, "tool"));
        ASSERT_TRUE(Select(form.MethodView, c.Method));
        Params.Install();
        form.OKBtn->click();
        EXPECT_EQ(Params.ForMethod, c.Method);
        EXPECT_EQ(form.result(), mrOk);
        ASSERT_FALSE(Params.Call.empty());
        EXPECT_EQ(form.ResultByteCode, "@5" + Params.Call);
        EXPECT_EQ(form.ResultCaption, "tool." + Params.Display);
        EXPECT_EQ(form.ResultFlag, c.Flag);
    }
}

TEST_F(InsertMethodTest, OkWithoutBothSelectionsOrWithACancelledCallKeepsTheDialog)
{
    TfrmInsertMethod& form = OpenForm();
    Params.Result = mrCancel;
    Params.Install();
    form.OKBtn->click();
    ASSERT_TRUE(Select(form.MembersView, "tool"));
    form.OKBtn->click();
    ASSERT_EQ(Boxes.size(), 2u);
    for (const TDialogRequest& box : Boxes) {
        EXPECT_EQ(box.Text, "You must select both a variable and a method.");
        EXPECT_EQ(box.Type, mtError);
        EXPECT_EQ(box.Buttons, static_cast<TMsgDlgButtons>(mbAbort));
    }
    EXPECT_EQ(Params.Asked, 0);
    ASSERT_TRUE(Select(form.MethodView, "grind"));
    form.OKBtn->click();
    EXPECT_EQ(Params.Asked, 1);
    EXPECT_EQ(form.result(), mrNone);
    EXPECT_TRUE(form.ResultByteCode.empty());
    form.BitBtn2->click();
    EXPECT_EQ(form.result(), mrCancel);
}

TEST_F(InsertMethodTest, VariablesAddedOrRemovedMeanwhileShowAtOnce)
{
    SetVariablesContext(&Locals, &Globals, nullptr);
    TfrmInsertMethod& form = OpenForm();
    std::vector<std::string> asked;
    SetModalAnswerer([&asked](QWidget& widget) -> int {
        asked.push_back(widget.objectName().toStdString());
        if (auto* manager = dynamic_cast<TfrmVariables*>(&widget)) {
            manager->PageView->setCurrentIndex(vpApplication);
            Select(manager->AppTypes, "acme");
            manager->AppTypes->SetSelected(FindTreeNodeByPath(&manager->AppTypes->Items(), "acme.Money"));
            manager->AddVariable();
            return mrOk;
        }
        if (auto* add = dynamic_cast<TAddClass*>(&widget)) {
            add->VarName->setText("Purse");
            add->ScopeGroup->SetItemIndex(1);
            add->MethodListDblClick(0);
            add->OKBtnClick();
            return add->result();
        }
        auto& params = dynamic_cast<TfrmParams&>(widget);
        params.OKBtn->click();
        return params.result();
    });
    form.BitBtn3->click();
    EXPECT_EQ(asked, (std::vector<std::string>{"frmVariables", "AddClass", "frmParams"}));
    EXPECT_EQ(Texts(form.MembersView), (std::vector<std::string>{"Purse", "store", "tool"}));

    // The selected variable goes: its methods go with it.
    ASSERT_TRUE(Select(form.MembersView, "tool"));
    ASSERT_FALSE(Texts(form.MethodView).empty());
    Locals.RemoveSymbol(Locals.FindByName("tool"));
    EXPECT_EQ(Texts(form.MembersView), (std::vector<std::string>{"Purse", "store"}));
    EXPECT_TRUE(Texts(form.MethodView).empty());
    EXPECT_EQ(form.SelectedMember(), nullptr);
}

TEST_F(InsertMethodTest, HelpKeysReachTheHelpHooks)
{
    std::vector<std::string> calls;
    ChartHooks().ShowHelpOnType = [&](const TMosType& t) { calls.push_back("type " + t.ClassName); };
    ChartHooks().ShowHelpOnMethod = [&](TMethodInfo* m, const TMosType& t) {
        calls.push_back("method " + m->GetName() + " " + t.ClassName);
    };
    TfrmInsertMethod& form = OpenForm();
    QTest::keyClick(form.MembersView, Qt::Key_F1);
    ASSERT_TRUE(Select(form.MembersView, "store"));
    QTest::keyClick(form.MembersView, Qt::Key_F1);
    QTest::keyClick(form.MethodView, Qt::Key_F1);
    ASSERT_TRUE(Select(form.MethodView, "plus"));
    QTest::keyClick(form.MethodView, Qt::Key_F1);
    EXPECT_EQ(calls, (std::vector<std::string>{"type acme.Store", "method plus acme.Store"}));
}

} // namespace
