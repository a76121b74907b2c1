#include "model/classnodeinfo.h"

#include "model/classinfo.h"
#include "model/identifiers.h"
#include "model/mosunit.h"
#include "platform/rtl/stream.h"
#include "platform/ui/treeview.h"

std::vector<std::string> SplitDots(const std::string& name)
{
    std::vector<std::string> words(1);
    for (const char c : name) {
        if (c == '.')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

TClassNodeInfo::TClassNodeInfo(std::int32_t position, bool useClassName, TTreeNode* rootNode, const TMosUnit* unit)
    : Position(position), RootNode(rootNode)
{
    if (!unit)
        return;
    Name = useClassName ? unit->GetClassName() : unit->GetName();
    Text = unit->GetName();
    if (const TClassNodeInfo* root = NodeInfo(rootNode)) {
        Image = root->Image;
        SetKey(root->Name);
    } else {
        SetKey(unit->GetName());
    }
}

TClassNodeInfo::TClassNodeInfo() = default;
TClassNodeInfo::~TClassNodeInfo() = default;

void TClassNodeInfo::SetKey(const std::string& prefix) { Key = prefix + std::to_string(Position); }

bool TClassNodeInfo::SaveToStream(TStream* stream) const
{
    WriteStringToStream(Name, stream);
    WriteStringToStream(Text, stream);
    WriteStringToStream(ThirdText, stream);
    Flags.SaveToStream(stream);
    stream->WriteInt32(Position);
    stream->WriteInt32(Image);
    return true;
}

bool TClassNodeInfo::LoadFromStream(TStream* stream, const std::string& keyPrefix)
{
    Name = ReadStringFromStream(stream);
    Text = ReadStringFromStream(stream);
    ThirdText = ReadStringFromStream(stream);
    Flags.LoadFromStream(stream);
    Position = stream->ReadInt32();
    Image = stream->ReadInt32();
    SetKey(keyPrefix);
    RootNode = nullptr;
    RootStream.reset();
    return true;
}

TClassNodeInfo* NodeInfo(const TTreeNode* node)
{
    return node ? static_cast<TClassNodeInfo*>(node->GetData()) : nullptr;
}

void WriteIndexHeader(const TIndexHeader& header, TStream* stream)
{
    stream->WriteBuffer(header.Signature.data(), 8);
    stream->WriteDouble(header.Version);
    stream->WriteDouble(header.CreationTime);
    stream->WriteBuffer(header.Reserved.data(), 64);
}

void ReadIndexHeader(TIndexHeader& header, TStream* stream)
{
    stream->ReadBuffer(header.Signature.data(), 8);
    header.Version = stream->ReadDouble();
    header.CreationTime = stream->ReadDouble();
    stream->Seek(64, soFromCurrent);
}
