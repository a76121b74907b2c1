#include "flowchart/flownodemodel.h"

#include <cstring>

#include "flowchart/flowchartmodel.h"
#include "language/pstatement.h"
#include "language/ptoken.h"
#include "model/identifiers.h"
#include "platform/rtl/stream.h"

namespace {

struct TFragmentShape {
    std::uint8_t Opcode = 0; // 0: no fragment
    bool HasText = false;
    bool ZeroByte = false;
    bool AuxId = false;
};

TFragmentShape FragmentShapeOf(std::uint8_t kind)
{
    switch (kind) {
    case veStart: return {1};
    case veEnd: return {2};
    case veDecision: return {3, true, true};
    case veEndDecision: return {4};
    case veNoDecision: return {5};
    case veEndNoDecision: return {6};
    case veRepeatForCount: return {8, true, true};
    case veEndRepeatForCount: return {9};
    case veRepeatWhile: return {10, true, true};
    case veEndRepeatWhile: return {11};
    case veRepeatUntil: return {12};
    case veEndRepeatUntil: return {13, true, true};
    case veFindMatch: return {14, true, true};
    case veCase: return {15, true, true, true};
    case veUnusedOpcode16: return {16};
    case veEndOfMatch: return {17};
    case veAssignment: return {18, true};
    case veMethodCall: return {19, true};
    case veProcedureCall: return {19, true};
    case veInlineCode: return {22, true};
    default: return {};
    }
}

// Maximal runs of bytes other than the separator.
std::vector<std::string> CodeWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c != CodeTextSeparator) {
            word += c;
            continue;
        }
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

void PutInt32(std::uint8_t* at, std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

std::uint8_t* PutText(std::uint8_t* at, const std::string& text)
{
    PutInt32(at, static_cast<std::int32_t>(text.size()));
    std::memcpy(at + 4, text.data(), text.size());
    return at + 4 + text.size();
}


void SkipInt32(TStream& stream, int count)
{
    for (int i = 0; i < count; ++i)
        stream.ReadInt32();
}

} // namespace

std::string ReadNodeRecordString(TStream& stream)
{
    const std::int32_t length = stream.ReadInt32();
    if (length < 0 || length > stream.Remaining())
        RaiseUnrecoverableError();
    std::string text = stream.ReadBytes(length);
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

VDFlowNodeModel* VDFlowNodeModel::Read(VDFlowChartModel* owner, TStream& stream)
{
    return owner->AddNode(ReadUnadded(owner, stream));
}

std::unique_ptr<VDFlowNodeModel> VDFlowNodeModel::ReadUnadded(VDFlowChartModel* owner, TStream& stream)
{
    std::unique_ptr<VDFlowNodeModel> node(new VDFlowNodeModel(owner));
    node->ReadRecord(stream);
    return node;
}

VDFlowNodeModel* VDFlowNodeModel::Create(VDFlowChartModel* owner, const std::string& name, std::int32_t auxId,
                                         std::int32_t id, std::int32_t icon, std::uint8_t shape, std::uint8_t kind,
                                         const std::string& remark, const std::string& byteCode,
                                         const std::string& description)
{
    std::unique_ptr<VDFlowNodeModel> node(new VDFlowNodeModel(owner));
    node->Name = name;
    node->AuxID = auxId;
    node->ID = id;
    node->Icon = icon;
    node->Shape = shape;
    node->Kind = kind;
    node->Remark = remark;
    node->ByteCode = byteCode;
    node->Description = description;
    return owner->AddNode(std::move(node));
}

VDFlowNodeModel* VDFlowNodeModel::GetPrevious() const { return PrevID ? Owner->FindNode(PrevID) : nullptr; }

VDFlowNodeModel* VDFlowNodeModel::GetNext() const { return NextID ? Owner->FindNode(NextID) : nullptr; }

VDFlowNodeModel* VDFlowNodeModel::GetBranch() const { return BranchID ? Owner->FindNode(BranchID) : nullptr; }

VDFlowNodeModel* VDFlowNodeModel::Clone(VDFlowChartModel* other) const
{
    VDFlowNodeModel* copy = Create(other, Name, AuxID, ID, Icon, Shape, Kind, Remark, ByteCode, Description);
    copy->PrevID = PrevID;
    copy->NextID = NextID;
    copy->BranchID = BranchID;
    return copy;
}

bool VDFlowNodeModel::IsSplitText() const { return CodeWords(ByteCode).size() != 1; }

void VDFlowNodeModel::WriteCodeText(std::uint8_t* buffer) const
{
    if (!IsSplitText()) {
        PutText(buffer, ByteCode);
        return;
    }
    // Words past the second are dropped.
    const std::vector<std::string> words = CodeWords(ByteCode);
    std::uint8_t* at = PutText(buffer, words.empty() ? std::string() : words[0]);
    *at++ = 0;
    *at++ = static_cast<std::uint8_t>(CodeTextSeparator);
    PutText(at, words.size() < 2 ? std::string() : words[1]);
}

std::vector<std::uint8_t> VDFlowNodeModel::EmitByteCode() const
{
    const TFragmentShape shape = FragmentShapeOf(Kind);
    if (shape.Opcode == 0)
        return {};
    size_t size = 1;
    if (shape.HasText)
        size += 4 + ByteCode.size() + (IsSplitText() ? 6 : 0);
    if (shape.ZeroByte)
        size += 1;
    if (shape.AuxId)
        size += 4;
    std::vector<std::uint8_t> fragment(size, 0);
    fragment[0] = shape.Opcode;
    if (shape.HasText)
        WriteCodeText(fragment.data() + 1);
    if (shape.AuxId)
        PutInt32(fragment.data() + size - 4, AuxID);
    return fragment;
}

void VDFlowNodeModel::WriteRecord(TStream& stream) const
{
    for (int i = 0; i < 6; ++i)
        stream.WriteInt32(0);
    WriteStringToStream(Name, &stream);
    WriteStringToStream(Description, &stream);
    WriteStringToStream(ByteCode, &stream);
    WriteStringToStream(Remark, &stream);
    stream.WriteInt32(0);
    stream.WriteUInt8(Kind);
    stream.WriteUInt8(Shape);
    stream.WriteInt32(Icon);
    stream.WriteInt32(ID);
    stream.WriteInt32(AuxID);
    stream.WriteInt32(PrevID);
    stream.WriteInt32(NextID);
    stream.WriteInt32(BranchID);
    stream.WriteInt32(0);
    stream.WriteInt32(0);
}

namespace {

// A record read straight from the bytes of a memory stream.
class TRecordBytes {
public:
    TRecordBytes(const std::uint8_t* at, std::int64_t size) : Left(size), At(at) {}
    bool Skip(std::int64_t n)
    {
        if (n > Left)
            return false;
        At += n;
        Left -= n;
        return true;
    }
    bool Int32(std::int32_t& value)
    {
        if (Left < 4)
            return false;
        std::uint32_t raw = 0;
        for (int i = 0; i < 4; ++i)
            raw |= static_cast<std::uint32_t>(At[i]) << (8 * i);
        value = static_cast<std::int32_t>(raw);
        return Skip(4);
    }
    bool UInt8(std::uint8_t& value)
    {
        if (Left < 1)
            return false;
        value = *At;
        return Skip(1);
    }
    bool Text(std::string& text)
    {
        std::int32_t length = 0;
        if (!Int32(length) || length < 0 || length > Left)
            return false;
        // Cut at the first NUL, like the stream read.
        const auto* begin = reinterpret_cast<const char*>(At);
        const void* nul = std::memchr(begin, '\0', static_cast<size_t>(length));
        text.assign(begin, nul ? static_cast<const char*>(nul) : begin + length);
        return Skip(length);
    }
    std::int64_t Left;

private:
    const std::uint8_t* At;
};

} // namespace

// Most records come from the memory stream of a chart blob: read them from
// its bytes. A record that does not fit is read again through the stream,
// which raises what it raises.
bool VDFlowNodeModel::ReadRecordBytes(TMemoryStream& stream)
{
    const std::int64_t start = stream.GetPosition();
    const std::int64_t size = stream.GetSize();
    if (start >= size)
        return false;
    TRecordBytes bytes(static_cast<const std::uint8_t*>(stream.Memory()) + start, size - start);
    const bool whole = bytes.Skip(24) && bytes.Text(Name) && bytes.Text(Description) && bytes.Text(ByteCode) &&
                       bytes.Text(Remark) && bytes.Skip(4) && bytes.UInt8(Kind) && bytes.UInt8(Shape) &&
                       bytes.Int32(Icon) && bytes.Int32(ID) && bytes.Int32(AuxID) && bytes.Int32(PrevID) &&
                       bytes.Int32(NextID) && bytes.Int32(BranchID) && bytes.Skip(8);
    if (whole)
        stream.SetPosition(size - bytes.Left);
    return whole;
}

void VDFlowNodeModel::ReadRecord(TStream& stream)
{
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream); memory && ReadRecordBytes(*memory))
        return;
    SkipInt32(stream, 6);
    Name = ReadNodeRecordString(stream);
    Description = ReadNodeRecordString(stream);
    ByteCode = ReadNodeRecordString(stream);
    Remark = ReadNodeRecordString(stream);
    SkipInt32(stream, 1);
    Kind = stream.ReadUInt8();
    Shape = stream.ReadUInt8();
    Icon = stream.ReadInt32();
    ID = stream.ReadInt32();
    AuxID = stream.ReadInt32();
    PrevID = stream.ReadInt32();
    NextID = stream.ReadInt32();
    BranchID = stream.ReadInt32();
    SkipInt32(stream, 2);
}

bool VDFlowNodeModel::IsBlockStart() const
{
    switch (Kind) {
    case veStart:
    case veDecision:
    case veNoDecision:
    case veRepeatForCount:
    case veRepeatWhile:
    case veRepeatUntil:
    case veFindMatch:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<P_Node> VDFlowNodeModel::CollectReferences(P_References& found) const
{
    switch (Kind) {
    case veDecision:
    case veRepeatWhile:
    case veEndRepeatUntil:
        if (auto tree = P_BooleanExpression::Parse(ByteCode)) {
            tree->CollectReferences(found);
            return tree;
        }
        return nullptr;
    case veRepeatForCount:
        if (auto tree = P_ForStatement::Parse(ByteCode)) {
            tree->CollectReferences(found);
            return tree;
        }
        return nullptr;
    case veAssignment:
        if (auto tree = P_AssignmentStatement::Parse(ByteCode)) {
            tree->CollectReferences(found);
            return tree;
        }
        return nullptr;
    case veMethodCall:
    case veProcedureCall:
        if (auto tree = P_ProcedureCall::Parse(ByteCode)) {
            tree->CollectReferences(found);
            return tree;
        }
        if (auto tree = P_MethodCall::Parse(ByteCode)) {
            tree->CollectReferences(found);
            return tree;
        }
        return nullptr;
    default:
        return nullptr;
    }
}
