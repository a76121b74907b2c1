#include "modeltest.h"

#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/symbol.h"

namespace {

TSymbol* AddTo(TSymbolTable* t, std::unique_ptr<TSymbol> s)
{
    TSymbol* raw = s.get();
    EXPECT_TRUE(t->AddSymbol(s));
    return raw;
}

class ObjectManagerTest : public ModelTest {
protected:
    TMosUnit Unit{"Main", "Main", false, ukFlowchart, ""};
    VDObjectManager& Om = ObjectManager();
    int User = 0;
};

TEST_F(ObjectManagerTest, UseStateChangesOnlyAtTheEdges)
{
    TSymbol* s = AddTo(Unit.GetSymbols(), Sym("total", scPublic));
    std::vector<std::pair<int, TSymbol*>> events;
    TSymbolTableListener listener;
    listener.Callback = [&](void*, TSymbolTable*, int e, TSymbol* sym) { events.emplace_back(e, sym); };
    Unit.GetSymbols()->AddListener(&listener);

    Om.AddReference(&User, okNode, okSymbol, s);
    Om.AddReference(&User, okNode, okSymbol, s);
    Om.ReleaseReference(&User, okNode, okSymbol, s);
    EXPECT_EQ(Om.GetUseCount(s), 1);
    EXPECT_FALSE(Om.IsUnused(s));
    Om.ReleaseReference(&User, okNode, okSymbol, s);
    EXPECT_TRUE(Om.IsUnused(s));
    EXPECT_FALSE(Om.HasEntry(s));
    const std::vector<std::pair<int, TSymbol*>> expected = {{teUseChanged, s}, {teUseChanged, s}};
    EXPECT_EQ(events, expected);

    events.clear();
    Om.ReleaseReference(&User, okNode, okSymbol, s); // never added now
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Om.HasEntry(s));
    Unit.GetSymbols()->RemoveListener(&listener);
}

TEST_F(ObjectManagerTest, FirstUseOfAProcedureUsesItsParameters)
{
    TMosProcedure* p = Unit.CreateProcedure("p", "P", false, false, acPublic, nullptr);
    TSymbol* param = AddTo(p->GetLocals(), Sym("n", scParameter));
    TSymbol* local = AddTo(p->GetLocals(), Sym("l", scLocal));
    std::vector<int> unitEvents;
    TMosUnitListener listener;
    listener.Callback = [&](void*, TMosUnit*, int e, TMosProcedure*) { unitEvents.push_back(e); };
    Unit.AddListener(&listener);

    Om.AddReference(&User, okNode, okProcedure, p);
    EXPECT_EQ(Om.GetUseCount(param), 1);
    EXPECT_EQ(Om.GetUseCount(local), 0);
    Om.ReleaseReference(&User, okNode, okProcedure, p);
    EXPECT_EQ(Om.GetUseCount(param), 0);
    // Procedure used, parameter used (its use reaches the unit as 7), and back.
    EXPECT_EQ(unitEvents, (std::vector<int>{ueParameterUseChanged, ueProcedureUseChanged, ueParameterUseChanged,
                                            ueProcedureUseChanged}));
    Unit.RemoveListener(&listener);
}

TEST_F(ObjectManagerTest, ClassNameUses)
{
    AddTo(Unit.GetSymbols(), Sym("a", scPublic, tcClass, "java.util.Date"));
    AddTo(Unit.GetSymbols(), Sym("b", scPrivate, tcClass, "java.util.Date"));
    AddTo(Unit.GetSymbols(), Sym("s", scPrivate, tcString));
    auto builtIn = std::make_unique<TSymbol>("this", false, true, false, scGlobal, "Other", tcClass, "this");
    AddTo(Unit.GetSymbols(), std::move(builtIn));
    EXPECT_EQ(Om.InternName("java.util.Date"), Om.InternName(std::string("java.util.") + "Date"));
    EXPECT_EQ(Om.GetUseCount(Om.InternName("java.util.Date")), 2);
    EXPECT_EQ(Om.GetUseCount(Om.InternName("java.lang.String")), 1);
    EXPECT_EQ(Om.GetUseCount(Om.InternName("Other")), 0); // built-ins add no use

    TMosUnit other("Other", "Other", false, ukFlowchart, "");
    EXPECT_TRUE(IsUnitUnused(&other));
    TMosUnit dateUnit("java.util.Date", "java.util.Date", false, ukFlowchart, "");
    EXPECT_FALSE(IsUnitUnused(&dateUnit));
    TMosUnit mainUnit("Nobody", "Nobody", true, ukFlowchart, "");
    EXPECT_FALSE(IsUnitUnused(&mainUnit));

    // Switching the table off and on keeps the counts balanced.
    Unit.GetSymbols()->SetNotify(false);
    EXPECT_EQ(Om.GetUseCount(Om.InternName("java.util.Date")), 0);
    Unit.GetSymbols()->SetNotify(true);
    EXPECT_EQ(Om.GetUseCount(Om.InternName("java.util.Date")), 2);
}

TEST_F(ObjectManagerTest, CleanUpRemovesUnusedLocalsAndMembersOnly)
{
    TSymbol* usedMember = AddTo(Unit.GetSymbols(), Sym("used", scPublic));
    AddTo(Unit.GetSymbols(), Sym("unusedMember", scPrivate));
    AddTo(Unit.GetSymbols(), Sym("global", scGlobal));
    AddTo(Unit.GetSymbols(), Sym("constant", scConstant));
    auto readOnly = std::make_unique<TSymbol>("ro", false, false, false, scPublic, "", tcInteger, "ro");
    AddTo(Unit.GetSymbols(), std::move(readOnly));
    TMosProcedure* p = Unit.CreateProcedure("p", "P", false, false, acPublic, nullptr);
    AddTo(p->GetLocals(), Sym("param", scParameter));
    AddTo(p->GetLocals(), Sym("unusedLocal", scLocal));
    Om.AddReference(&User, okNode, okSymbol, usedMember);

    std::vector<int> events;
    TSymbolTableListener listener;
    listener.Callback = [&](void*, TSymbolTable*, int e, TSymbol*) { events.push_back(e); };
    Unit.GetSymbols()->AddListener(&listener);
    RemoveUnusedUnitSymbols(&Unit);
    Unit.GetSymbols()->RemoveListener(&listener);

    TSymbolTable* members = Unit.GetSymbols();
    EXPECT_TRUE(members->Contains("used"));
    EXPECT_FALSE(members->Contains("unusedMember"));
    EXPECT_TRUE(members->Contains("global"));
    EXPECT_TRUE(members->Contains("constant"));
    EXPECT_TRUE(members->Contains("ro"));
    EXPECT_TRUE(p->GetLocals()->Contains("param"));
    EXPECT_FALSE(p->GetLocals()->Contains("unusedLocal"));
    EXPECT_EQ(events, (std::vector<int>{teNotifyOff, teNotifyOn})); // removals go unannounced
}

TEST_F(ObjectManagerTest, ProtectionRules)
{
    TMosProcedure* p = Unit.CreateProcedure("p", "P", false, false, acPublic, nullptr);
    EXPECT_TRUE(IsProcedureUnused(p));
    p->GetFlags().Set(pfAlwaysMethod);
    EXPECT_TRUE(IsProcedureProtected(p));
    EXPECT_FALSE(IsProcedureUnused(p));
    p->GetFlags().Reset(pfAlwaysMethod);
    p->GetFlags().Set(pfInherited);
    EXPECT_TRUE(IsProcedureProtected(p));
    const auto local = Sym("x", scLocal);
    EXPECT_FALSE(IsSymbolProtected(local.get()));
    const auto global = Sym("g", scGlobal);
    EXPECT_TRUE(IsSymbolProtected(global.get()));
}

TEST_F(ObjectManagerTest, ResultSymbolIsUsedByItsProcedure)
{
    TMosProcedure* f = Unit.CreateProcedure("f", "F", false, false, acPublic, Sym("Result", scLocal));
    TSymbol* result = f->GetResult();
    EXPECT_EQ(Om.GetUseCount(result), 1);
    RemoveUnusedProcedureSymbols(f);
    EXPECT_EQ(f->GetResult(), result);
    Unit.RemoveProcedure(f);
    EXPECT_FALSE(Om.HasEntry(result));
}

TEST_F(ObjectManagerTest, AFreedObjectLeavesNoUseBehind)
{
    TSymbol* s = AddTo(Unit.GetSymbols(), Sym("x", scPublic));
    Om.AddReference(&User, okNode, okSymbol, s);
    Unit.GetSymbols()->RemoveSymbol(s);
    EXPECT_FALSE(Om.HasEntry(s));
}

TEST_F(ObjectManagerTest, NodeReferencesThroughTheCollector)
{
    TMosProcedure* called = Unit.CreateProcedure("called", "Called", false, false, acPublic, nullptr);
    TMosProcedure* protectedProc = Unit.CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    protectedProc->GetFlags().Set(pfAlwaysMethod);
    TSymbol* var = AddTo(Unit.GetSymbols(), Sym("v", scPublic));
    TSymbol* global = AddTo(Unit.GetSymbols(), Sym("g", scGlobal));
    auto* node = reinterpret_cast<VDFlowNodeModel*>(&User);

    AddNodeReferences(nullptr, node); // no resolver: nothing
    EXPECT_TRUE(Om.IsUnused(var));

    // The scan marks the node it read; the resolver answers for that mark.
    const auto scan = [&](VDFlowNodeModel* n, TNodeScan& out) { out.push_back(n == node ? 7 : 0); };
    SetNodeReferenceScanner(scan, [&](VDProcFlowChartModel*, const std::int32_t* marks, std::size_t size,
                                      TNodeReferences& r) {
        EXPECT_EQ(size, 1u);
        EXPECT_EQ(marks[0], 7);
        EXPECT_TRUE(r.MethodCalls.empty() && r.ProcedureCalls.empty() && r.Variables.empty());
        r.MethodCalls = {called, nullptr};
        r.ProcedureCalls = {protectedProc, called};
        r.Variables = {var, global, nullptr};
    });
    AddNodeReferences(nullptr, node);
    EXPECT_EQ(Om.GetUseCount(called), 2);
    EXPECT_EQ(Om.GetUseCount(protectedProc), 0);
    EXPECT_EQ(Om.GetUseCount(var), 1);
    EXPECT_EQ(Om.GetUseCount(global), 0);
    RemoveNodeReferences(nullptr, node);
    SetNodeReferenceScanner({}, {});
    EXPECT_TRUE(Om.IsUnused(called));
    EXPECT_TRUE(Om.IsUnused(var));
}

} // namespace
