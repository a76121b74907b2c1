#include "charttest.h"

#include "model/objectmanager.h"
#include "model/symbol.h"
#include "platform/rtl/exception.h"

namespace {

Bytes& NodeRecord(Bytes& b, const std::string& name, const std::string& description, const std::string& code,
                  std::uint8_t kind, std::uint8_t shape, std::int32_t icon, std::int32_t id, std::int32_t aux,
                  std::int32_t prev, std::int32_t next, std::int32_t branch)
{
    b.Fill(24, '\0').Str(name).Str(description).Str(code).Str("").I32(0);
    return b.U8(kind).U8(shape).I32(icon).I32(id).I32(aux).I32(prev).I32(next).I32(branch).I32(0).I32(0);
}

// Start (id 5) and End (id 9) with the stream 01 02, element peers of both.
std::string Blob1025()
{
    Bytes b;
    b.I32(10).U8(1).U8(2);
    const std::int32_t nodeCount = 2;
    Bytes nodes;
    NodeRecord(nodes, "Start", "calc", "", veStart, 1, 20, 5, 0, 0, 9, 0);
    NodeRecord(nodes, "End", "calc", "", veEnd, 1, 11, 9, 0, 5, 0, 0);
    const std::int32_t peers = static_cast<std::int32_t>(10 + 28 + nodes.Data.size());
    b.I32(peers);
    b.I32(nodeCount).I32(1025).I32(0).Fill(16, '\0').Raw(nodes.Data);
    b.I32(5).I32(0).I32(12).U8(1);
    b.I32(9).I32(1).I32(-1).U8(0);
    return b.Data;
}

Bytes& Element1024(Bytes& b, bool longHeader, std::uint32_t flags, std::int32_t aux, std::int32_t selected,
                   std::int32_t id, const std::string& name, const std::string& description, const std::string& code,
                   std::uint8_t kind)
{
    if (longHeader)
        b.I32(1024).I32(aux).Fill(16, '\0');
    b.I32(static_cast<std::int32_t>(flags)).I32(selected).I32(id).Str(name).Str(description).Str(code);
    return b.U8(0).I32(0).U8(kind).U8(0);
}

class ChartStorageTest : public ChartTest {
protected:
    void Load(const std::string& blob)
    {
        TMemoryStream stream;
        LoadStream(stream, blob);
        PeerOf(Proc)->LoadFlowChart(stream);
    }
    std::string Save()
    {
        TMemoryStream stream;
        PeerOf(Proc)->SaveFlowChart(stream);
        return std::string(stream.Bytes().begin(), stream.Bytes().end());
    }
    TempDir Dir;
};

TEST_F(ChartStorageTest, Format1025FixtureReadsAndWritesBackTheSameBytes)
{
    Load(Blob1025());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Hex(CodeOf(Proc)), "01 02");
    EXPECT_EQ(IdsFrom(Chart->GetFirstNode()), (std::vector<std::int32_t>{5, 9}));
    EXPECT_EQ(Chart->GetMaxID(), 9);
    EXPECT_TRUE(Chart->IsModified());
    const ByteCodeToLineNumberMap& offsets = PeerOf(Proc)->GetCodeOffsets();
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets.at(0)->GetElementID(), 5);
    EXPECT_EQ(offsets.at(0)->GetLine(), 12);
    EXPECT_TRUE(offsets.at(0)->HasBreakpoint());
    EXPECT_EQ(offsets.at(1)->GetElementID(), 9);
    EXPECT_FALSE(offsets.at(1)->HasBreakpoint());
    EXPECT_EQ(PeerOf(Proc)->GetChartPeer()->FindElementPeer(9), offsets.at(1));
    EXPECT_EQ(Hex(Save()), Hex(Blob1025()));
    // New nodes go on after the highest id read.
    EXPECT_EQ(Chart->InsertElement("Put", "x", Chart->FindNode(9), 0, veAssignment, "(@1=1)")->ID, 10);
}

TEST_F(ChartStorageTest, Format1025RoundTripOfEveryKind)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* d = Chart->InsertDecision("if", "(@1>0)", end);
    Chart->InsertElement("Put", "x", d->GetBranch()->GetNext(), 0, veAssignment, "(@1=1)");
    Chart->InsertBlock("for", "@1=0;@1<3;@1=@1+1", end, 4, veRepeatForCount);
    Chart->InsertBlock("until", "(@1==0)", end, 0, veRepeatUntil);
    VDFlowNodeModel* m = Chart->InsertBlock("m", "(@1)", end, -2, veFindMatch);
    Chart->InsertElement("Case ", "1", m->GetNext(), 77, veCase, "(1)");
    Chart->InsertElement("Make A Method Call", "c", end, 1, veMethodCall, "@2$3()");
    Chart->InsertElement("Make A Procedure Call", "p", end, 3, veProcedureCall, "$3()");
    Chart->InsertInlineCode("x++;", 6, end);
    Chart->GetFirstNode()->Remark = "kept";
    Chart->CompileByteCode();
    const std::string blob = Save();
    std::vector<std::string> records;
    for (const VDFlowNodeModel* node : Chart->GetNodes()) {
        TMemoryStream one;
        node->WriteRecord(one);
        records.emplace_back(one.Bytes().begin(), one.Bytes().end());
    }
    const std::string code = CodeOf(Proc);

    TMosProcedure* copy = Unit->CreateProcedure("calc", "Calc", false, false, acPublic, nullptr);
    TMemoryStream stream;
    LoadStream(stream, blob);
    PeerOf(copy)->LoadFlowChart(stream);
    VDProcFlowChartModel* loaded = ChartOf(copy);
    ASSERT_EQ(loaded->GetNodes().size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        TMemoryStream one;
        loaded->GetNodes()[i]->WriteRecord(one);
        EXPECT_EQ(std::string(one.Bytes().begin(), one.Bytes().end()), records[i]) << i;
    }
    EXPECT_EQ(loaded->GetFirstNode()->Kind, veStart);
    EXPECT_EQ(loaded->GetMaxID(), Chart->GetMaxID());
    EXPECT_EQ(CodeOf(copy), code);
    EXPECT_EQ(PeerOf(copy)->GetCodeOffsets().size(), PeerOf(Proc)->GetCodeOffsets().size());
}

TEST_F(ChartStorageTest, Format1024FixtureIsReplayed)
{
    // What the chart held before goes, and so do its ids.
    Chart->InsertElement("Put", "x", NewChart(), 0, veAssignment, "(@1=9)");
    Bytes elements;
    elements.I32(5);
    Element1024(elements, true, 0, 0, 0, 1, "Start", "old", "", veStart);
    Element1024(elements, false, 0, 0, 1, 3, "Put A Value Into x", "x = 1", "(@1=1)", veAssignment);
    Element1024(elements, true, 1, 0, 1, 4, "Make Decision", "if", "(@1>0)", veDecision);
    Element1024(elements, false, 0, 0, 1, 8, "Make A Procedure Call", "p", "$3()", veProcedureCall);
    Element1024(elements, false, 0, 0, 50, 9, "Put A Value Into y", "y = 1", "(@2=1)", veAssignment);
    Bytes blob;
    blob.I32(7).U8(1).U8(18).U8(2).Raw(elements.Data);
    Load(blob.Data);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Hex(CodeOf(Proc)), "01 12 02");
    EXPECT_EQ(KindsFrom(Chart->GetFirstNode()),
              (std::vector<int>{veStart, veAssignment, veDecision, veEndDecision, veEnd}));
    EXPECT_EQ(Chart->GetFirstNode()->Description, "old");
    EXPECT_EQ(Chart->GetFirstNode()->GetNext()->ByteCode, "(@1=1)");
    EXPECT_NE(Chart->GetFirstNode()->GetNext()->GetNext()->GetBranch(), nullptr);
    EXPECT_EQ(Chart->GetNodes().size(), 7u);
    EXPECT_TRUE(Chart->IsModified());
    EXPECT_TRUE(PeerOf(Proc)->GetCodeOffsets().empty());
}

TEST_F(ChartStorageTest, SmallBlobsAndEmptyStreams)
{
    EXPECT_EQ(Save(), ""); // nothing compiled yet: n = 0
    for (const std::string& blob : {std::string(), std::string(6, '\x01')}) {
        Load(blob);
        EXPECT_EQ(Chart->GetFirstNode(), nullptr);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ChartStorageTest, UnknownVersionOrOffsetIsReportedAndLoadsNothing)
{
    std::string otherVersion = Blob1025();
    otherVersion[10 + 4] = 2; // 1026
    Bytes offsetOutside;
    offsetOutside.I32(1000).Fill(20, '\0');
    Bytes noCode;
    noCode.I32(8).I32(0).I32(0).I32(1025).Fill(40, '\0');
    for (const std::string& blob : {otherVersion, offsetOutside.Data, noCode.Data}) {
        Dialogs.Requests.clear();
        Load(blob);
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Unable to load flowchart Shop.calc."}));
        EXPECT_EQ(Chart->GetFirstNode(), nullptr);
        EXPECT_EQ(CodeOf(Proc), "");
    }
}

TEST_F(ChartStorageTest, DamagedChartsRaiseNamingTheProcedureAndKeepNothing)
{
    // Offsets in the End record (name "End", description "calc", two empty texts).
    const size_t endRecord = Blob1025().find(std::string("\x04\0\0\0End\0", 8)) - 24;
    const size_t endId = endRecord + 61;
    const size_t endNext = endId + 12;
    std::string circle = Blob1025();
    circle[endNext] = 5; // End leads back to Start
    std::string repeated = Blob1025();
    repeated[endId] = 5;
    std::string longString = Blob1025();
    longString[10 + 28 + 24] = 100;
    std::string negativeCount = Blob1025();
    negativeCount[10] = '\xff', negativeCount[11] = '\xff', negativeCount[12] = '\xff', negativeCount[13] = '\xff';
    const std::string partialPeer = Blob1025().substr(0, Blob1025().size() - 3);
    std::string countPastEnd = Blob1025();
    countPastEnd[11] = 4; // 1026 nodes
    for (const std::string& blob : {circle, repeated, longString, negativeCount, partialPeer, countPastEnd}) {
        try {
            Load(blob);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find("Shop.calc"), std::string::npos) << e.GetMessage();
        }
        EXPECT_EQ(Chart->GetFirstNode(), nullptr);
        EXPECT_TRUE(Chart->GetNodes().empty());
        EXPECT_EQ(CodeOf(Proc), "");
    }
}

TEST_F(ChartStorageTest, DanglingLinksAndUnknownKindsLoadAndCompile)
{
    std::string blob = Blob1025();
    const size_t endRecord = blob.find(std::string("\x04\0\0\0End\0", 8)) - 24;
    blob[endRecord + 24 + 8 + 9 + 5 + 5 + 4] = '\xc8'; // End's kind: 200
    const size_t startNext = 10 + 28 + 24 + 10 + 9 + 5 + 5 + 4 + 1 + 1 + 4 + 4 + 4 + 4;
    Load(blob);
    EXPECT_EQ(Chart->GetNodes().size(), 2u);
    Chart->CompileByteCode();
    EXPECT_EQ(Hex(CodeOf(Proc)), "01");
    blob[startNext] = 42; // names no node
    Chart->Clear();
    Load(blob);
    Chart->CompileByteCode();
    EXPECT_EQ(Hex(CodeOf(Proc)), "01");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ChartStorageTest, FewerPeerRecordsThanNodesEndTheSection)
{
    const std::string blob = Blob1025();
    Load(blob.substr(0, blob.size() - 13));
    EXPECT_EQ(Chart->GetNodes().size(), 2u);
    EXPECT_EQ(PeerOf(Proc)->GetCodeOffsets().size(), 1u);
}

TEST_F(ChartStorageTest, UnitFileWithChartsSavesAndLoadsEqual)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* d = Chart->InsertDecision("if", "(@1>0)", end);
    Chart->InsertElement("Put", "x", d->GetNext(), 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* m = Chart->InsertBlock("m", "(@1)", end, 1, veFindMatch);
    TMosProcedure* body = Proc->CreateCaseBranch("one");
    Chart->InsertElement("Case ", "one", m->GetNext(), body->GetId(), veCase, "(1)");
    Chart->InsertInlineCode("x++;", 3, end);
    VDFlowNodeModel* bodyEnd = NewChart(ChartOf(body));
    ChartOf(body)->InsertElement("Put", "y", bodyEnd, 0, veAssignment, "(@1=2)");
    Unit->GenerateTokenStreams();
    VDFlowElementPeer* marked = PeerOf(Proc)->GetChartPeer()->FindElementPeer(d->GetNext()->GetNext()->ID);
    ASSERT_NE(marked, nullptr);
    marked->SetLine(40);
    marked->SetBreakpoint();
    const std::string path = Dir.File("Shop.kxc");
    ASSERT_EQ(Unit->SaveToFile(path), 1);

    TMosUnit back("", nullptr, 0);
    back.LoadFromFile(path, nullptr, 0);
    ASSERT_EQ(back.GetProcedures().size(), Unit->GetProcedures().size());
    for (size_t i = 0; i < back.GetProcedures().size(); ++i) {
        TMosProcedure* original = Unit->GetProcedures()[i];
        TMosProcedure* read = back.GetProcedures()[i];
        EXPECT_EQ(CodeOf(read), CodeOf(original));
        const TFlowNodeList& a = ChartOf(original)->GetNodes();
        const TFlowNodeList& b = ChartOf(read)->GetNodes();
        ASSERT_EQ(a.size(), b.size());
        for (size_t n = 0; n < a.size(); ++n) {
            TMemoryStream x, y;
            a[n]->WriteRecord(x);
            b[n]->WriteRecord(y);
            EXPECT_EQ(x.Bytes(), y.Bytes());
        }
        std::map<std::int32_t, std::int32_t> want, got;
        for (const auto& [offset, element] : PeerOf(original)->GetCodeOffsets())
            want[offset] = element->GetElementID();
        for (const auto& [offset, element] : PeerOf(read)->GetCodeOffsets())
            got[offset] = element->GetElementID();
        EXPECT_EQ(got, want);
    }
    TMosProcedure* readBody = back.GetProcedures()[1];
    EXPECT_EQ(readBody->GetLocals(), back.GetProcedures()[0]->GetLocals());
    EXPECT_NE(back.FindInlineCode(3), nullptr);
    const VDFlowElementPeer* readMark = PeerOf(back.GetProcedures()[0])->GetChartPeer()->FindElementPeer(marked->GetElementID());
    ASSERT_NE(readMark, nullptr);
    EXPECT_EQ(readMark->GetLine(), 40);
    EXPECT_TRUE(readMark->HasBreakpoint());
}

// A chart read from a unit file counts the uses a drawn one does: a call of
// a procedure stored after the caller's, and a case body's use of the
// locals it shares with its parent.
TEST_F(ChartStorageTest, ReadChartsCountTheUsesOfDrawnOnes)
{
    const auto add = [](TSymbolTable* table, const std::string& name, std::uint8_t scope) {
        auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, "Integer", tcInteger, name);
        TSymbol* added = symbol.get();
        table->AddSymbol(symbol);
        return added;
    };
    const std::string k = add(Proc->GetLocals(), "k", scLocal)->GetReference();
    TMosProcedure* later = Unit->CreateProcedure("later", "Later", false, false, acPublic, nullptr);
    add(later->GetLocals(), "p", scParameter);
    NewChart(ChartOf(later));
    VDFlowNodeModel* end = NewChart();
    const std::string call = "$" + std::to_string(later->GetId()) + "(" + k + ")";
    Chart->InsertElement("Call", "later", end, later->GetId(), veProcedureCall, call);
    VDFlowNodeModel* match = Chart->InsertBlock("m", "(" + k + ")", end, 1, veFindMatch);
    TMosProcedure* body = Proc->CreateCaseBranch("one");
    Chart->InsertElement("Case ", "one", match->GetNext(), body->GetId(), veCase, "(1)");
    ChartOf(body)->InsertElement("Put", "k", NewChart(ChartOf(body)), 0, veAssignment, "(" + k + "=2)");
    const auto uses = [](TMosUnit& unit) {
        TMosProcedure* calc = unit.GetProcedures()[0];
        TMosProcedure* called = unit.GetProcedures()[1];
        return std::vector<std::int32_t>{ObjectManager().GetUseCount(calc->GetLocals()->FindByName("k")),
                                         ObjectManager().GetUseCount(called),
                                         ObjectManager().GetUseCount(called->GetLocals()->FindByName("p"))};
    };
    const std::vector<std::int32_t> drawn = uses(*Unit);
    EXPECT_EQ(drawn, (std::vector<std::int32_t>{2, 1, 1}));
    Unit->GenerateTokenStreams();
    const std::string path = Dir.File("Shop.kxc");
    ASSERT_EQ(Unit->SaveToFile(path), 1);

    TMosUnit back(path, nullptr, 0);
    EXPECT_EQ(uses(back), drawn);
    // Read aside and finished, as a project reads its units.
    std::unique_ptr<TMosUnit> aside = TMosUnit::ReadAside(path, nullptr, 0);
    EXPECT_EQ(uses(*aside), (std::vector<std::int32_t>{0, 0, 0})) << "nothing counted before it is finished";
    aside->FinishReading();
    EXPECT_EQ(uses(*aside), drawn);
}

TEST_F(ChartStorageTest, DamagedChartMakesTheUnitFileUnreadableNamingFileAndProcedure)
{
    NewChart();
    Unit->GenerateTokenStreams();
    const std::string path = Dir.File("Shop.kxc");
    Unit->SaveToFile(path);
    std::string bytes = ReadWhole(path);
    // The End record's NextID leads back to Start.
    const size_t at = bytes.find(std::string("\x04\0\0\0End\0", 8));
    ASSERT_NE(at, std::string::npos);
    const size_t next = at - 24 + 73;
    bytes[next] = 1;
    WriteWhole(path, bytes);
    TMosUnit back("", nullptr, 0);
    try {
        back.LoadFromFile(path, nullptr, 0);
        ADD_FAILURE() << "no exception";
    } catch (const EUnitFileError& e) {
        EXPECT_NE(e.GetMessage().find("Shop.kxc"), std::string::npos);
        EXPECT_NE(e.GetMessage().find("Shop.calc"), std::string::npos) << e.GetMessage();
    }
    EXPECT_TRUE(back.GetProcedures().empty());
}

} // namespace
