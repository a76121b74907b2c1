#include "charttest.h"

#include <cstdio>
#include <tuple>

#include "model/identifiers.h"
#include "platform/rtl/exception.h"

namespace {

// One node record laid out by hand.
Bytes NodeRecord(const std::string& name, const std::string& description, const std::string& byteCode,
                 std::uint8_t kind, std::int32_t icon, std::int32_t id, std::int32_t aux, std::int32_t prev,
                 std::int32_t next, std::int32_t branch)
{
    Bytes b;
    for (int i = 0; i < 6; ++i)
        b.I32(0x11111111); // reserved: whatever they hold is dropped
    b.Str(name).Str(description).Str(byteCode).Str("note").I32(-1);
    b.U8(kind).U8(1).I32(icon).I32(id).I32(aux).I32(prev).I32(next).I32(branch).I32(7).I32(8);
    return b;
}


class NodeModelTest : public ChartTest {};

TEST_F(NodeModelTest, RecordIsReadFieldByFieldAndWrittenBackWithZeroedReserves)
{
    const Bytes record = NodeRecord("Make Decision", "if x", "(@1>0)", veDecision, 14, 9, 3, 4, 5, 6);
    TMemoryStream in;
    LoadStream(in, record.Data);
    VDFlowChartModel plain;
    const VDFlowNodeModel* node = VDFlowNodeModel::Read(&plain, in);
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(node->Name, "Make Decision");
    EXPECT_EQ(node->Description, "if x");
    EXPECT_EQ(node->ByteCode, "(@1>0)");
    EXPECT_EQ(node->Remark, "note");
    EXPECT_EQ(node->Kind, veDecision);
    EXPECT_EQ(node->Shape, 1);
    EXPECT_EQ(node->Icon, 14);
    EXPECT_EQ(node->ID, 9);
    EXPECT_EQ(node->AuxID, 3);
    EXPECT_EQ(node->PrevID, 4);
    EXPECT_EQ(node->NextID, 5);
    EXPECT_EQ(node->BranchID, 6);
    EXPECT_EQ(plain.FindNode(9), node);

    TMemoryStream out;
    node->WriteRecord(out);
    Bytes expected;
    expected.Fill(24, '\0').Str("Make Decision").Str("if x").Str("(@1>0)").Str("note").I32(0);
    expected.U8(veDecision).U8(1).I32(14).I32(9).I32(3).I32(4).I32(5).I32(6).I32(0).I32(0);
    EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), expected.Data);
    EXPECT_EQ(expected.Data.size(), NodeRecordFixedSize + 4 * 4 + 14 + 5 + 7 + 5);
}

TEST_F(NodeModelTest, DamagedStringLengthAddsNothing)
{
    for (const std::int32_t length : {-1, 1000}) {
        Bytes b;
        b.Fill(24, '\0').I32(length).Raw("Start");
        TMemoryStream in;
        LoadStream(in, b.Data);
        VDFlowChartModel plain;
        EXPECT_THROW(VDFlowNodeModel::Read(&plain, in), Exception) << length;
        EXPECT_TRUE(plain.GetNodeMap().empty());
    }
}

TEST_F(NodeModelTest, RecordCutAnywhereAddsNothingAndAFileReadsTheSameRecord)
{
    const Bytes record = NodeRecord("Set", "add one", std::string("(@2=@2+1)\0tail", 14), veAssignment, 3, 12, 0, 11,
                                    13, 0);
    for (size_t cut = 0; cut < record.Data.size(); ++cut) {
        TMemoryStream in;
        LoadStream(in, record.Data.substr(0, cut));
        VDFlowChartModel plain;
        EXPECT_THROW(VDFlowNodeModel::Read(&plain, in), Exception) << cut;
        EXPECT_TRUE(plain.GetNodeMap().empty()) << cut;
    }
    // Two records in a row from memory and from a file: the same fields, the
    // same place after each.
    const std::string path = testing::TempDir() + "/korvex-node-record";
    WriteWhole(path, record.Data + record.Data);
    TMemoryStream memory;
    LoadStream(memory, record.Data + record.Data);
    TFileStream file(path, fmOpenRead);
    for (int i = 0; i < 2; ++i) {
        VDFlowChartModel fromMemory;
        VDFlowChartModel fromFile;
        const VDFlowNodeModel* a = VDFlowNodeModel::Read(&fromMemory, memory);
        const VDFlowNodeModel* b = VDFlowNodeModel::Read(&fromFile, file);
        EXPECT_EQ(memory.GetPosition(), file.GetPosition());
        EXPECT_EQ(a->ByteCode, "(@2=@2+1)");
        for (const VDFlowNodeModel* node : {a, b})
            EXPECT_EQ(std::make_tuple(node->Name, node->Description, node->ByteCode, node->Remark, node->Kind, node->Shape,
                                      node->Icon, node->ID, node->AuxID, node->PrevID, node->NextID, node->BranchID),
                      std::make_tuple(std::string("Set"), std::string("add one"), std::string("(@2=@2+1)"),
                                      std::string("note"), std::uint8_t{veAssignment}, std::uint8_t{1}, 3, 12, 0, 11,
                                      13, 0));
    }
    std::remove(path.c_str());
}

TEST_F(NodeModelTest, LinksResolveOnlyInsideTheOwner)
{
    VDFlowNodeModel* end = NewChart();
    VDFlowNodeModel* start = Chart->GetFirstNode();
    EXPECT_EQ(start->GetPrevious(), nullptr);
    EXPECT_EQ(end->GetNext(), nullptr);
    EXPECT_EQ(start->GetNext(), end);
    end->NextID = 99; // names no node
    EXPECT_EQ(end->GetNext(), nullptr);

    VDFlowChartModel other;
    VDFlowNodeModel* startCopy = start->Clone(&other);
    EXPECT_EQ(startCopy->ID, start->ID);
    EXPECT_EQ(startCopy->NextID, end->ID);
    EXPECT_EQ(startCopy->GetNext(), nullptr); // End was not cloned there
    VDFlowNodeModel* endCopy = end->Clone(&other);
    EXPECT_EQ(startCopy->GetNext(), endCopy);
    EXPECT_EQ(endCopy->Description, "calc");
    EXPECT_EQ(endCopy->Shape, 1);
    EXPECT_EQ(endCopy->Icon, 11);
}

TEST_F(NodeModelTest, BlockStarts)
{
    for (int kind = 0; kind <= veNoKind; ++kind) {
        VDFlowChartModel plain;
        const VDFlowNodeModel* node = VDFlowNodeModel::Create(&plain, "n", 0, 1, 0, 0, static_cast<std::uint8_t>(kind),
                                                              "", "", "");
        const bool expected = kind == 0 || kind == 2 || kind == 4 || kind == 7 || kind == 9 || kind == 11 ||
                              kind == 13;
        EXPECT_EQ(node->IsBlockStart(), expected) << kind;
    }
}

struct FragmentCase {
    int Kind;
    std::string ByteCode;
    std::int32_t Aux;
    std::string Expected; // hexadecimal
};

TEST_F(NodeModelTest, FragmentOfEveryKind)
{
    const std::vector<FragmentCase> cases = {
        {0, "", 0, "01"},
        {1, "", 0, "02"},
        {2, "ab", 0, "03 02 00 00 00 61 62 00"},
        {3, "ab", 0, "04"},
        {4, "ab", 0, "05"},
        {5, "ab", 0, "06"},
        {6, "ab", 0, ""},
        {7, "ab", 0, "08 02 00 00 00 61 62 00"},
        {8, "", 0, "09"},
        {9, "ab", 0, "0a 02 00 00 00 61 62 00"},
        {10, "", 0, "0b"},
        {11, "ab", 0, "0c"},
        {12, "ab", 0, "0d 02 00 00 00 61 62 00"},
        {13, "ab", 0, "0e 02 00 00 00 61 62 00"},
        {14, "ab", 0x01020304, "0f 02 00 00 00 61 62 00 04 03 02 01"},
        {15, "ab", 0, "10"},
        {16, "", 0, "11"},
        {17, "ab", 0, "12 02 00 00 00 61 62"},
        {18, "ab", 0, "13 02 00 00 00 61 62"},
        {19, "ab", 0, "13 02 00 00 00 61 62"},
        {20, "ab", 0, ""},
        {21, "ab", 0, ""},
        {22, "ab", 0, "16 02 00 00 00 61 62"},
        {23, "ab", 0, ""},
    };
    for (const FragmentCase& c : cases) {
        VDFlowChartModel plain;
        const VDFlowNodeModel* node =
            VDFlowNodeModel::Create(&plain, "n", c.Aux, 1, 0, 0, static_cast<std::uint8_t>(c.Kind), "", c.ByteCode, "");
        const std::vector<std::uint8_t> fragment = node->EmitByteCode();
        EXPECT_EQ(Hex(std::string(fragment.begin(), fragment.end())), c.Expected) << "kind " << c.Kind;
    }
}

TEST_F(NodeModelTest, SplitTexts)
{
    const std::vector<FragmentCase> cases = {
        // The worked example: two words.
        {2, std::string("a\x14" "b"), 0, "03 01 00 00 00 61 00 14 01 00 00 00 62 00 00"},
        // An empty text is split into two empty words.
        {2, "", 0, "03 00 00 00 00 00 14 00 00 00 00 00"},
        {17, "", 0, "12 00 00 00 00 00 14 00 00 00 00"},
        // A separator only at the start or the end leaves one word: whole.
        {17, std::string("\x14" "ab"), 0, "12 03 00 00 00 14 61 62"},
        {17, std::string("ab\x14"), 0, "12 03 00 00 00 61 62 14"},
        // A run of separators is one; a third word is dropped; the rest is zero.
        {17, std::string("a\x14\x14" "b\x14" "c"), 0, "12 01 00 00 00 61 00 14 01 00 00 00 62 00 00 00 00"},
        // The case body id keeps the last four bytes.
        {14, std::string("a\x14" "b"), 9, "0f 01 00 00 00 61 00 14 01 00 00 00 62 00 00 09 00 00 00"},
    };
    for (const FragmentCase& c : cases) {
        VDFlowChartModel plain;
        const VDFlowNodeModel* node =
            VDFlowNodeModel::Create(&plain, "n", c.Aux, 1, 0, 0, static_cast<std::uint8_t>(c.Kind), "", c.ByteCode, "");
        const std::vector<std::uint8_t> fragment = node->EmitByteCode();
        EXPECT_EQ(Hex(std::string(fragment.begin(), fragment.end())), c.Expected) << Hex(c.ByteCode);
    }
}

} // namespace
