#include <gtest/gtest.h>

#include "language/codedebug.h"
#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "language/unitpeer.h"
#include "model/javaservices.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "tests/model/modeltest.h"

namespace {

// Records the breakpoint calls in order.
class RecordingDebug : public VDCodeDebug {
public:
    void Run() override {}
    void StepOver() override {}
    void TraceInto() override {}
    void ProgramReset() override {}
    void SetBreakpoint(VDFlowElementPeer* e) override { Calls.push_back("set " + std::to_string(e->GetElementID())); }
    void ClearBreakpoint(VDFlowElementPeer* e) override
    {
        Calls.push_back("clear " + std::to_string(e->GetElementID()));
    }
    void SetProcedureBreakpoint(VDFlowChartPeer* c) override { Calls.push_back("method " + c->GetMethodName()); }
    void ClearProcedureBreakpoint(VDFlowChartPeer* c) override { Calls.push_back("unmethod " + c->GetMethodName()); }
    void BreakpointReached(TDebugMessage&, TStrings*) override {}
    void ProgramStarted() override {}
    void ProgramTerminated() override {}
    VDFlowElementPeer* GetCurrentElement() override { return nullptr; }
    void Evaluate(P_Token*, TSymbolTable*, TSymbolTable*, std::string&) override {}
    std::vector<std::string>& Calls;
    explicit RecordingDebug(std::vector<std::string>& calls) : Calls(calls) {}
};

class PeerTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        SetProcedurePeerFactory([](TMosProcedure* procedure) -> std::unique_ptr<TMosProcedurePeerBase> {
            return std::make_unique<TMosProcedurePeer>(procedure);
        });
        Unit = std::make_unique<TMosUnit>("Shop Floor", "app.ShopFloor", false, ukFlowchart, "java.lang.Object");
        Proc = Unit->CreateProcedure("calc total", "Calc", false, false, acPublic, nullptr);
        Peer = static_cast<TMosProcedurePeer*>(Proc->GetPeer());
    }
    void TearDown() override
    {
        Unit.reset();
        Project.reset();
        SetJavaServices(nullptr);
        ModelTest::TearDown();
    }
    void AttachDebugger()
    {
        Project = std::make_unique<TMosApplication>();
        Unit->SetProject(Project.get());
        Project->SetCodeDebug(std::make_unique<RecordingDebug>(Calls));
    }
    static void Load(TMosProcedurePeer* peer, const std::string& bytes)
    {
        TMemoryStream stream;
        stream.WriteBytes(bytes);
        peer->LoadElementPeers(stream);
    }

    std::unique_ptr<TMosApplication> Project;
    std::unique_ptr<TMosUnit> Unit;
    TMosProcedure* Proc = nullptr;
    TMosProcedurePeer* Peer = nullptr;
    std::vector<std::string> Calls;
};

// A chart blob whose node section holds count nodes (no records) and whose
// element-peer section is the given bytes.
std::string BlobWithPeers(std::int32_t count, const std::string& peers)
{
    Bytes b;
    b.I32(10).U8(1).U8(2).I32(38).I32(count).I32(1025).I32(0).Fill(16, '\0').Raw(peers);
    return b.Data;
}

std::string PeerRecord(std::int32_t id, std::int32_t offset, std::int32_t line, std::uint8_t breakpoint)
{
    Bytes b;
    b.I32(id).I32(offset).I32(line).U8(breakpoint);
    return b.Data;
}

TEST_F(PeerTest, ElementPeerRecordIsThirteenBytes)
{
    Load(Peer, BlobWithPeers(2, PeerRecord(4, 0, 17, 1) + PeerRecord(6, 5, -1, 0)));
    ASSERT_EQ(Peer->GetCodeOffsets().size(), 2u);
    VDFlowElementPeer* first = Peer->FindByCodeOffset(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetElementID(), 4);
    EXPECT_EQ(first->GetLine(), 17);
    EXPECT_TRUE(first->HasBreakpoint());
    EXPECT_EQ(Peer->GetChartPeer()->FindElementPeer(6), Peer->FindByCodeOffset(5));
    TMemoryStream out;
    Peer->SaveElementPeers(out);
    EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), PeerRecord(4, 0, 17, 1) + PeerRecord(6, 5, -1, 0));
}

TEST_F(PeerTest, RepeatedOffsetsAndIdsKeepTheLaterOne)
{
    Load(Peer, BlobWithPeers(3, PeerRecord(4, 0, 1, 0) + PeerRecord(5, 0, 2, 0) + PeerRecord(5, 9, 3, 0)));
    EXPECT_EQ(Peer->FindByCodeOffset(0)->GetElementID(), 5);
    EXPECT_EQ(Peer->GetChartPeer()->FindElementPeer(5)->GetLine(), 3);
    // The replaced peers go with their chart without touching the later ones.
    Unit->RemoveProcedure(Proc);
    EXPECT_TRUE(VDFlowChartPeer::GetAllChartPeers().empty());
}

TEST_F(PeerTest, DamagedPeerSectionsRaise)
{
    const std::string general = "General Exception! Contact Vardane if this occurs please.";
    for (const std::string& blob : {BlobWithPeers(-1, ""), BlobWithPeers(1, PeerRecord(4, 0, 1, 0).substr(0, 12))}) {
        TMosProcedure* fresh = Unit->CreateProcedure("other", "Other", false, false, acPublic, nullptr);
        try {
            Load(static_cast<TMosProcedurePeer*>(fresh->GetPeer()), blob);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), general);
        }
    }
    // No nodes: no records read; fewer records than nodes: the section ends.
    TMosProcedure* none = Unit->CreateProcedure("none", "None", false, false, acPublic, nullptr);
    Load(static_cast<TMosProcedurePeer*>(none->GetPeer()), BlobWithPeers(0, PeerRecord(4, 0, 1, 0)));
    EXPECT_TRUE(static_cast<TMosProcedurePeer*>(none->GetPeer())->GetCodeOffsets().empty());
    TMosProcedure* few = Unit->CreateProcedure("few", "Few", false, false, acPublic, nullptr);
    Load(static_cast<TMosProcedurePeer*>(few->GetPeer()), BlobWithPeers(5, PeerRecord(4, 0, 1, 0)));
    EXPECT_EQ(static_cast<TMosProcedurePeer*>(few->GetPeer())->GetCodeOffsets().size(), 1u);
}

// The mark is set and cleared at any time; the debugger hears of it while
// the element has a Java line.
TEST_F(PeerTest, ElementBreakpointsAreMarkedWithoutAJavaLineAndSentWithOne)
{
    AttachDebugger();
    VDFlowElementPeer* element = Peer->GetChartPeer()->GetElementPeer(3);
    EXPECT_EQ(Peer->GetChartPeer()->GetElementPeer(3), element);
    element->SetBreakpoint(); // never generated
    EXPECT_TRUE(element->HasBreakpoint());
    EXPECT_TRUE(Calls.empty());
    element->SetLine(12);
    element->ApplyBreakpoint(); // the next run
    element->SetBreakpoint();
    EXPECT_TRUE(element->HasBreakpoint());
    // A rebuilt stream forgets the line: clearing then tells nobody.
    Peer->MapCodeOffset(0, element);
    element->ClearBreakpoint();
    EXPECT_FALSE(element->HasBreakpoint());
    element->SetBreakpoint();
    element->SetLine(14);
    element->ClearBreakpoint();
    EXPECT_FALSE(element->HasBreakpoint());
    element->ApplyBreakpoint();
    EXPECT_EQ(Calls, (std::vector<std::string>{"set 3", "clear 3"}));
    EXPECT_THROW(element->SetLine(-1), Exception);
}

TEST_F(PeerTest, BreakpointsSetWithoutADebuggerReachTheNextOne)
{
    VDFlowElementPeer* element = Peer->GetChartPeer()->GetElementPeer(3);
    element->SetLine(12);
    element->SetBreakpoint();
    EXPECT_TRUE(element->HasBreakpoint());
    AttachDebugger();
    VDFlowChartPeer::ForEachElementPeer([](VDFlowElementPeer* e) { e->ApplyBreakpoint(); });
    EXPECT_EQ(Calls, (std::vector<std::string>{"set 3"}));
}

TEST_F(PeerTest, WalksGoByCreationThenElementId)
{
    TMosProcedure* second = Unit->CreateProcedure("second", "Second", false, false, acPublic, nullptr);
    auto* secondPeer = static_cast<TMosProcedurePeer*>(second->GetPeer());
    for (const std::int32_t id : {9, 2})
        secondPeer->GetChartPeer()->GetElementPeer(id);
    for (const std::int32_t id : {7, 1})
        Peer->GetChartPeer()->GetElementPeer(id);
    std::vector<std::int32_t> seen;
    VDFlowChartPeer::ForEachElementPeer([&](VDFlowElementPeer* e) { seen.push_back(e->GetElementID()); });
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 7, 2, 9}));
    std::vector<std::string> methods;
    VDFlowChartPeer::ForEachChartPeer([&](VDFlowChartPeer* c) { methods.push_back(c->GetMethodName()); });
    EXPECT_EQ(methods, (std::vector<std::string>{"calc_total", "second"}));
}

TEST_F(PeerTest, MethodBreakpointsOnlyForGeneratedMethods)
{
    AttachDebugger();
    Peer->GetChartPeer()->SetMethodBreakpoint();
    EXPECT_TRUE(Calls.empty());
    Peer->SetGenerated(true);
    Peer->GetChartPeer()->SetMethodBreakpoint();
    Peer->GetChartPeer()->ClearMethodBreakpoint();
    EXPECT_EQ(Calls, (std::vector<std::string>{"method calc_total", "unmethod calc_total"}));
    EXPECT_EQ(Peer->GetChartPeer()->GetJavaClassName(), "Shop_Floor");
}

TEST_F(PeerTest, DeletingAProcedureTakesItsPeersAndCurrentElement)
{
    VDFlowElementPeer* element = Peer->GetChartPeer()->GetElementPeer(3);
    Peer->MapCodeOffset(6, element);
    element->SetCurrent();
    EXPECT_EQ(VDFlowElementPeer::GetCurrent(), element);
    ASSERT_EQ(VDFlowChartPeer::GetAllChartPeers().size(), 1u);
    Unit->RemoveProcedure(Proc);
    EXPECT_TRUE(VDFlowChartPeer::GetAllChartPeers().empty());
    EXPECT_EQ(VDFlowElementPeer::GetCurrent(), nullptr);
}

TEST_F(PeerTest, AnElementLosingItsOffsetLeavesTheNewOwnerMapped)
{
    VDFlowElementPeer* old = Peer->GetChartPeer()->GetElementPeer(3);
    VDFlowElementPeer* later = Peer->GetChartPeer()->GetElementPeer(4);
    Peer->MapCodeOffset(0, old);
    Peer->MapCodeOffset(0, later);
    Peer->UnmapCodeOffset(0, old);
    EXPECT_EQ(Peer->FindByCodeOffset(0), later);
}

// The offsets form an ordered map whatever order the records come in.
TEST_F(PeerTest, PeersStoredOutOfOffsetOrderAreFoundAndSavedInOrder)
{
    Load(Peer, BlobWithPeers(3, PeerRecord(7, 9, -1, 0) + PeerRecord(4, 0, 2, 0) + PeerRecord(5, 4, 3, 0)));
    EXPECT_EQ(Peer->FindByCodeOffset(9)->GetElementID(), 7);
    EXPECT_EQ(Peer->FindByCodeOffset(4)->GetElementID(), 5);
    EXPECT_EQ(Peer->FindByCodeOffset(1), nullptr);
    TMemoryStream out;
    Peer->SaveElementPeers(out);
    EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()),
              PeerRecord(4, 0, 2, 0) + PeerRecord(5, 4, 3, 0) + PeerRecord(7, 9, -1, 0));
    // One leaving the middle leaves the others found.
    Peer->UnmapCodeOffset(4, Peer->FindByCodeOffset(4));
    EXPECT_EQ(Peer->FindByCodeOffset(4), nullptr);
    EXPECT_EQ(Peer->FindByCodeOffset(0)->GetElementID(), 4);
    EXPECT_EQ(Peer->FindByCodeOffset(9)->GetElementID(), 7);
    EXPECT_THROW(Peer->GetCodeOffsets().at(4), std::out_of_range);
}

class RecordingJava : public TJavaServices {
public:
    int CompileJava(const std::string& source, const std::string& folder, TStringList* messages) override
    {
        Source = source;
        Folder = folder;
        for (const std::string& line : Lines)
            messages->Add(line);
        return 0;
    }
    std::string Source, Folder;
    std::vector<std::string> Lines;
};

TEST_F(PeerTest, UnitPeerCompilesItsJavaFile)
{
    TempDir dir;
    TMosUnitPeer peer(Unit.get());
    peer.SetOutputFolder(dir.Path.string() + "/");
    EXPECT_EQ(peer.GetJavaFileName(), dir.Path.string() + "/Shop_Floor.java");
    EXPECT_EQ(peer.GetClassFileName(), dir.Path.string() + "/Shop_Floor.class");
    EXPECT_EQ(peer.GetElementAtLine(1), nullptr);

    TStringList log, messages;
    peer.Compile(&log, &messages);
    EXPECT_EQ(log.GetCount(), 2);
    EXPECT_EQ(log.Get(0), "Executing JavaC: Shop Floor");
    EXPECT_EQ(log.Get(1), "The Java compiler is not available in this build");
    EXPECT_EQ(messages.GetCount(), 1);

    RecordingJava java;
    SetJavaServices(&java);
    TStringList cleanLog, none;
    peer.Compile(&cleanLog, &none);
    EXPECT_EQ(java.Source, dir.Path.string() + "/Shop_Floor.java");
    EXPECT_EQ(java.Folder, dir.Path.string() + "/");
    EXPECT_EQ(cleanLog.Get(1), "JavaC Completed: Shop Floor");
    // A folder that does not exist is still named.
    peer.SetOutputFolder(dir.Path.string() + "/gone/");
    TStringList goneLog, gone;
    peer.Compile(&goneLog, &gone);
    EXPECT_EQ(java.Source, dir.Path.string() + "/gone/Shop_Floor.java");
    peer.SetOutputFolder(dir.Path.string() + "/");
    java.Lines = {"ShopFloor.java:3: error"};
    TStringList errorLog, errors;
    peer.Compile(&errorLog, &errors);
    EXPECT_EQ(errorLog.GetCount(), 2);
    EXPECT_EQ(errorLog.Get(1), "ShopFloor.java:3: error");
    EXPECT_EQ(errors.GetCount(), 1);
}

} // namespace
