#pragma once
// VDFlowNodeModel: one element of a procedure's flowchart, also the Start
// and End of the procedure and the end marker of every block. Nodes name
// their neighbours by id (0 for none) and are found again through the chart
// model that owns them; they store themselves as one node record and turn
// themselves into their fragment of the procedure's token stream.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class P_Node;
struct P_References;
class TMemoryStream;
class TStream;
class VDFlowChartModel;

// A string of a stored node record, cut at its first NUL; a length that is
// negative or runs past the stream's end raises the unrecoverable error.
std::string ReadNodeRecordString(TStream& stream);

// The node kinds (VDElement, the Kind byte).
enum VDElement : std::uint8_t {
    veStart = 0,
    veEnd = 1,
    veDecision = 2,
    veEndDecision = 3,
    veNoDecision = 4,
    veEndNoDecision = 5,
    veRepeatForCount = 7,
    veEndRepeatForCount = 8,
    veRepeatWhile = 9,
    veEndRepeatWhile = 10,
    veRepeatUntil = 11,
    veEndRepeatUntil = 12,
    veFindMatch = 13,
    veCase = 14,
    veUnusedOpcode16 = 15,
    veEndOfMatch = 16,
    veAssignment = 17,
    veMethodCall = 18,
    veProcedureCall = 19,
    veInlineCode = 22,
    veNoKind = 23,
};

// The separator of a split token text.
constexpr char CodeTextSeparator = '\x14';

class VDFlowNodeModel {
public:
    // A node read from one node record, added to the owner once read whole.
    // A damaged record raises and nothing is added.
    static VDFlowNodeModel* Read(VDFlowChartModel* owner, TStream& stream);
    // The same, not yet added: the caller checks it before adding it.
    static std::unique_ptr<VDFlowNodeModel> ReadUnadded(VDFlowChartModel* owner, TStream& stream);
    // A new node with the fields given and no links, added to the owner.
    static VDFlowNodeModel* Create(VDFlowChartModel* owner, const std::string& name, std::int32_t auxId,
                                   std::int32_t id, std::int32_t icon, std::uint8_t shape, std::uint8_t kind,
                                   const std::string& remark, const std::string& byteCode,
                                   const std::string& description);
    ~VDFlowNodeModel() = default;
    VDFlowNodeModel(const VDFlowNodeModel&) = delete;
    VDFlowNodeModel& operator=(const VDFlowNodeModel&) = delete;

    VDFlowChartModel* GetOwner() const { return Owner; }
    VDFlowNodeModel* GetPrevious() const;
    VDFlowNodeModel* GetNext() const;
    VDFlowNodeModel* GetBranch() const;
    void SetPrevious(const VDFlowNodeModel* node) { PrevID = node ? node->ID : 0; }
    void SetNext(const VDFlowNodeModel* node) { NextID = node ? node->ID : 0; }
    void SetBranch(const VDFlowNodeModel* node) { BranchID = node ? node->ID : 0; }

    // The same node, links included, in another chart.
    VDFlowNodeModel* Clone(VDFlowChartModel* other) const;

    // The node's fragment of the token stream; empty for kinds without one.
    std::vector<std::uint8_t> EmitByteCode() const;
    // The text operand, whole or split at the separator, written at the
    // start of the buffer.
    void WriteCodeText(std::uint8_t* buffer) const;
    // Whether ByteCode is written in the split form.
    bool IsSplitText() const;

    void WriteRecord(TStream& stream) const;
    void ReadRecord(TStream& stream);

    bool IsBlockStart() const;
    // Parses ByteCode by kind and lets the tree add what it names; the tree
    // is the caller's, null when the kind has none or the text does not parse.
    std::unique_ptr<P_Node> CollectReferences(P_References& found) const;

    std::int32_t ID = 0;
    std::string Name;
    std::string Description;
    std::string ByteCode;
    std::string Remark;
    std::uint8_t Kind = veNoKind;
    std::uint8_t Shape = 0;
    std::int32_t Icon = 0;
    std::int32_t AuxID = 0;
    std::int32_t PrevID = 0;
    std::int32_t NextID = 0;
    std::int32_t BranchID = 0;

private:
    explicit VDFlowNodeModel(VDFlowChartModel* owner) : Owner(owner) {}
    // False, with the stream where it was, when the record does not fit.
    bool ReadRecordBytes(TMemoryStream& stream);

    VDFlowChartModel* Owner;
};

// The size of a node record without its four strings.
constexpr int NodeRecordFixedSize = 62;
