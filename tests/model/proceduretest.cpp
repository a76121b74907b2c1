#include "modeltest.h"

#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"

namespace {

void AddParam(TMosProcedure* p, const std::string& name, std::uint8_t code, const std::string& typeName = "")
{
    auto s = Sym(name, scParameter, code, typeName);
    ASSERT_TRUE(p->GetLocals()->AddSymbol(s));
}

struct UnitEvents {
    TMosUnitListener Listener;
    std::vector<std::pair<int, TMosProcedure*>> Events;
    std::vector<std::string> OldNames;

    TMosUnit* Unit;
    explicit UnitEvents(TMosUnit& u) : Unit(&u)
    {
        Listener.UserData = this;
        Listener.Callback = [](void* self, TMosUnit*, int event, TMosProcedure* p) {
            auto* me = static_cast<UnitEvents*>(self);
            me->Events.emplace_back(event, p);
            if (event == ueNameChanged)
                me->OldNames.push_back(ProcedureOldName);
        };
        u.AddListener(&Listener);
    }
    ~UnitEvents() { Unit->RemoveListener(&Listener); }
    int Count(int event) const
    {
        int n = 0;
        for (const auto& e : Events)
            n += e.first == event;
        return n;
    }
};

class ProcedureTest : public ModelTest {
protected:
    TMosUnit Unit{"Main", "Main", true, ukFlowchart, ""};
};

TEST_F(ProcedureTest, ReferenceFromId)
{
    TMosProcedure p(&Unit, "run", 12, acPublic, nullptr, "Run");
    EXPECT_EQ(p.GetReference(), "$12");
    TMemoryStream s;
    p.SaveToStream(&s);
    s.SetPosition(0);
    TMosProcedure loaded(&Unit);
    loaded.LoadFromStream(&s, false);
    EXPECT_EQ(loaded.GetReference(), "$12");
    EXPECT_EQ(loaded.GetId(), 12);
}

TEST_F(ProcedureTest, SignatureAndDeclaration)
{
    TMosProcedure* f = Unit.CreateProcedure("calc", "Calc", false, false, acPublic, Sym("Result", scLocal, tcInteger));
    AddParam(f, "n", tcInteger);
    AddParam(f, "s", tcClass, "java.lang.String");
    EXPECT_TRUE(f->GetFlags().Test(pfHasResult));
    EXPECT_EQ(f->GetParameterTypes(), "I java.lang.String");
    EXPECT_EQ(f->GetSignature(), "I(I java.lang.String)");

    TMosProcedure* ctor = Unit.CreateProcedure("Main", "Main", false, true, acPublic, nullptr);
    EXPECT_EQ(ctor->GetSignature(), "()");
    EXPECT_EQ(ctor->GetDeclarationText(), "Main.Main()");

    TMosProcedure* run = Unit.CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    EXPECT_EQ(run->GetSignature(), "void()");
    EXPECT_EQ(run->GetDeclarationText(), "void Main.Run()");

    TMosProcedure* g = Unit.CreateProcedure("g", "G", false, false, acPublic, Sym("Result", scLocal, tcClass, "a.B"));
    AddParam(g, "x", tcInteger, "int");
    AddParam(g, "y", tcClass, "a.C");
    EXPECT_EQ(g->GetDeclarationText(), "a.B Main.G(int x, a.C y)");
}

TEST_F(ProcedureTest, CaptionAndNameEvents)
{
    TMosProcedure* p = Unit.CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    UnitEvents unitEvents(Unit);
    std::vector<int> procEvents;
    TMosProcedureListener listener;
    listener.Callback = [&](void*, TMosProcedure*, int e) { procEvents.push_back(e); };
    p->AddListener(&listener);

    p->SetCaption("Run");
    p->SetName("run");
    EXPECT_TRUE(procEvents.empty());
    EXPECT_TRUE(unitEvents.Events.empty());

    p->SetCaption("Go");
    p->SetName("go");
    EXPECT_EQ(procEvents, std::vector<int>{peCaptionChanged});
    ASSERT_EQ(unitEvents.Events.size(), 2u);
    EXPECT_EQ(unitEvents.Events[0], std::make_pair(int(ueCaptionChanged), p));
    EXPECT_EQ(unitEvents.Events[1], std::make_pair(int(ueNameChanged), p));
    EXPECT_EQ(unitEvents.OldNames, std::vector<std::string>{"run"});
    p->RemoveListener(&listener);
}

TEST_F(ProcedureTest, ParameterChangesTellProcedureAndUnit)
{
    TMosProcedure* p = Unit.CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    UnitEvents unitEvents(Unit);
    Unit.SetModified(false);
    p->SetModified(false);
    auto local = Sym("l", scLocal, tcInteger);
    p->GetLocals()->AddSymbol(local);
    EXPECT_TRUE(p->IsModified());
    EXPECT_TRUE(Unit.IsModified());
    EXPECT_EQ(unitEvents.Count(ueParametersChanged), 0);
    AddParam(p, "n", tcInteger);
    EXPECT_EQ(unitEvents.Count(ueParametersChanged), 1);
    p->GetLocals()->RemoveById(p->GetLocals()->GetIdByName("n"));
    EXPECT_EQ(unitEvents.Count(ueParametersChanged), 2);
}

TEST_F(ProcedureTest, DestructionTellsListeners)
{
    int destroyed = 0;
    TMosProcedureListener listener;
    listener.Callback = [&](void*, TMosProcedure*, int e) { destroyed += e == peDestroyed; };
    {
        TMosProcedure p(&Unit, "x", 1, acPublic, nullptr, "X");
        p.AddListener(&listener);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ProcedureTest, LoadingConstructorMarksUnitModified)
{
    Unit.SetModified(false);
    UnitEvents unitEvents(Unit);
    TMosProcedure p(&Unit);
    EXPECT_TRUE(p.IsModified());
    EXPECT_TRUE(Unit.IsModified());
    EXPECT_EQ(unitEvents.Count(ueParametersChanged), 1);
}

TEST_F(ProcedureTest, CaseBranchSharesLocalsAndSavesAnEmptyTable)
{
    TMosProcedure* parent = Unit.CreateProcedure("match", "Match", false, false, acPublic, nullptr);
    auto local = Sym("x", scLocal, tcInteger);
    parent->GetLocals()->AddSymbol(local);
    TMosProcedure* branch = parent->CreateCaseBranch("1");
    EXPECT_EQ(branch->GetName(), "Case 1");
    EXPECT_EQ(branch->GetCaption(), "Case 1");
    EXPECT_EQ(branch->GetAccess(), 0);
    EXPECT_TRUE(branch->IsCaseBranch());
    EXPECT_EQ(branch->GetLocals(), parent->GetLocals());
    EXPECT_EQ(branch->GetDeclarationText(), "Main.Case 1");

    TMemoryStream s;
    branch->SaveToStream(&s);
    s.SetPosition(0);
    TMosProcedure loaded(&Unit);
    loaded.LoadFromStream(&s, false);
    EXPECT_EQ(loaded.GetLocals()->GetCount(), 0);
    EXPECT_TRUE(loaded.IsCaseBranch());

    // The branch outlives its parent without freeing the table twice.
    ASSERT_TRUE(Unit.RemoveProcedure(parent));
    EXPECT_EQ(branch->GetLocals()->FindByName("x")->GetName(), "x");
}

TEST_F(ProcedureTest, RecordRoundTripKeepsChartBytesAndFields)
{
    TMosProcedure* p = Unit.CreateProcedure("calc", "Calc", true, false, acPrivate, Sym("Result", scLocal, tcFloat));
    AddParam(p, "n", tcInteger);
    p->SetThirdText("about");
    p->GetFlags().Set(pfPageOpen);
    // A chart blob as the editor would have stored it.
    TMemoryStream chart;
    chart.WriteBytes(std::string("\x01\x04\x00\x00" "chart" "\x00" "data", 13));
    chart.SetPosition(0);
    p->GetPeer()->LoadFlowChart(chart);

    TMemoryStream s;
    p->SaveToStream(&s);
    EXPECT_FALSE(p->IsModified());
    s.SetPosition(0);
    TMosProcedure loaded(&Unit);
    loaded.LoadFromStream(&s, false);
    EXPECT_EQ(loaded.GetName(), "calc");
    EXPECT_EQ(loaded.GetCaption(), "Calc");
    EXPECT_EQ(loaded.GetThirdText(), "about");
    EXPECT_EQ(loaded.GetAccess(), acPrivate);
    EXPECT_TRUE(loaded.GetFlags().Test(pfFinal));
    EXPECT_TRUE(loaded.GetFlags().Test(pfPageOpen));
    ASSERT_NE(loaded.GetResult(), nullptr);
    EXPECT_EQ(loaded.GetResult()->GetName(), "Result");
    EXPECT_EQ(loaded.GetSignature(), "F(I)");
    auto* peer = dynamic_cast<TStoredChartPeer*>(loaded.GetPeer());
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(std::string(peer->GetChartBytes().begin(), peer->GetChartBytes().end()),
              std::string("\x01\x04\x00\x00" "chart" "\x00" "data", 13));

    // Written again, the record is byte for byte the same.
    TMemoryStream again;
    loaded.SaveToStream(&again);
    EXPECT_EQ(again.Bytes(), s.Bytes());
}

TEST_F(ProcedureTest, DamagedChartLengthIsRefused)
{
    for (const std::int32_t n : {-1, 1 << 30}) {
        Bytes b;
        b.Str("p").Str("P").Str("").I32(1).I32(0).I32(n).Raw("xx");
        TMemoryStream s;
        s.WriteBytes(b.Data);
        s.SetPosition(0);
        TMosProcedure p(&Unit);
        EXPECT_THROW(p.LoadFromStream(&s, false), Exception) << n;
    }
}

} // namespace
