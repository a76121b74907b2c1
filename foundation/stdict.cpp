#include "foundation/stdict.h"

#include <bit>
#include <mutex>

#include "foundation/stconst.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

namespace {

// A stored bin count beyond this is damage, not a dictionary: honouring it
// would allocate gigabytes before the first entry is read.
constexpr int MaxStoredHashSize = 1 << 24;

std::unique_ptr<TStNode> CreateDictNode(void* data) { return std::make_unique<TStDictNode>(std::string(), data); }

const TStNodeClassInfo DictNodeClassInfo{"TStDictNode", TStNode::StaticClass(), CreateDictNode};

// Operations on two dictionaries take it before either dictionary's lock.
std::recursive_mutex& DictJoinLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void RegisterDictionaryClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass("TStDictionary");
        RegisterClass(DictNodeClassInfo.Name);
    });
}

} // namespace

// ------------------------------------------------------------ hash functions

int AnsiHashStr(const std::string& s, int size)
{
    if (size <= 0)
        return 0;
    std::uint32_t h = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        h ^= std::rotl(static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])), static_cast<int>(i % 32));
    return static_cast<int>(h % static_cast<std::uint32_t>(size));
}

int AnsiHashText(const std::string& s, int size) { return AnsiHashStr(AnsiUpperCase(s), size); }

int AnsiELFHashStr(const std::string& s, int size)
{
    if (size <= 0)
        return 0;
    std::uint32_t h = 0;
    for (const char c : s) {
        h = (h << 4) + static_cast<unsigned char>(c);
        const std::uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    const int r = static_cast<std::int32_t>(h) % size;
    return r < 0 ? r + size : r;
}

int AnsiELFHashText(const std::string& s, int size) { return AnsiELFHashStr(AnsiUpperCase(s), size); }

// ---------------------------------------------------------------- dictionary

TStNodeClass TStDictNode::StaticClass() { return &DictNodeClassInfo; }

TStDictionary::TStDictionary(int hashSize)
    : TStContainer(TStDictNode::StaticClass(), 0), Equal(AnsiCompareText), Hash(AnsiHashText)
{
    RegisterDictionaryClasses();
    dySetHashSize(hashSize);
}

TStDictionary::~TStDictionary()
{
    if (NodeProtection == 0) {
        try {
            Clear();
        } catch (...) {
            // A dispose hook that raises cannot be reported from here.
        }
    }
    IncNodeProtection();
}

TStDictionary::TLookup TStDictionary::Lookup(const std::string& name)
{
    TLookup result;
    result.Bin = Hash(name, HashSize);
    if (result.Bin < 0 || result.Bin >= HashSize)
        RaiseContainerError(stscBadSize);
    for (TStDictNode* node = Bins[result.Bin]; node; result.Prev = node, node = node->Next) {
        if (DoEqual(name, node->Name) == 0) {
            result.Node = node;
            return result;
        }
    }
    result.Prev = nullptr;
    return result;
}

void TStDictionary::LinkAtHead(TStDictNode* node, int bin)
{
    node->Next = Bins[bin];
    Bins[bin] = node;
}

int TStDictionary::DoEqual(const std::string& string1, const std::string& string2)
{
    if (OnEqual) {
        int result = 0;
        OnEqual(this, string1, string2, result);
        return result;
    }
    return Equal ? Equal(string1, string2) : 0;
}

void TStDictionary::Add(const std::string& name, void* data)
{
    std::lock_guard guard(CSLock);
    const TLookup found = Lookup(name);
    if (found.Node)
        RaiseContainerError(stscDuplicateNode);
    auto node = std::make_unique<TStDictNode>(name, data);
    LinkAtHead(node.release(), found.Bin);
    ++Count;
}

bool TStDictionary::Exists(const std::string& name, void*& data)
{
    std::lock_guard guard(CSLock);
    const TLookup found = Lookup(name);
    if (!found.Node)
        return false;
    data = found.Node->Data;
    if (found.Prev) {
        found.Prev->Next = found.Node->Next;
        LinkAtHead(found.Node, found.Bin);
    }
    return true;
}

void TStDictionary::Update(const std::string& name, void* data)
{
    std::lock_guard guard(CSLock);
    const TLookup found = Lookup(name);
    if (found.Node)
        found.Node->Data = data;
}

void TStDictionary::Delete(const std::string& name)
{
    std::lock_guard guard(CSLock);
    const TLookup found = Lookup(name);
    if (!found.Node)
        return;
    if (found.Prev)
        found.Prev->Next = found.Node->Next;
    else
        Bins[found.Bin] = found.Node->Next;
    --Count;
    const std::unique_ptr<TStDictNode> owned(found.Node);
    DisposeNodeData(owned.get());
}

bool TStDictionary::Find(void* data, std::string& name)
{
    struct TSearch {
        void* Data;
        TStNode* Found = nullptr;
    } search{data};
    std::lock_guard guard(CSLock);
    name.clear();
    Iterate(
        [](TStContainer*, TStNode* node, void* other) {
            auto* s = static_cast<TSearch*>(other);
            if (node->Data != s->Data)
                return true;
            s->Found = node;
            return false;
        },
        &search);
    if (!search.Found)
        return false;
    name = static_cast<TStDictNode*>(search.Found)->Name;
    return true;
}

TStNode* TStDictionary::Iterate(TIterateFunc action, void* otherData)
{
    std::lock_guard guard(CSLock);
    for (int bin = 0; bin < HashSize; ++bin) {
        for (TStDictNode* node = Bins[bin]; node;) {
            TStDictNode* const next = node->Next;
            if (!action(this, node, otherData))
                return node;
            node = next;
        }
    }
    return nullptr;
}

void TStDictionary::Clear()
{
    std::lock_guard guard(CSLock);
    if (Count == 0)
        return;
    // Each node leaves its chain before its data is disposed, so a dispose
    // hook that raises leaves no freed node linked.
    for (auto& head : Bins) {
        while (TStDictNode* node = head) {
            head = node->Next;
            --Count;
            const std::unique_ptr<TStDictNode> owned(node);
            DisposeNodeData(node);
        }
    }
    Count = 0;
}

int TStDictionary::BinCount(int index)
{
    std::lock_guard guard(CSLock);
    if (index < 0 || index >= HashSize)
        return 0;
    int count = 0;
    for (const TStDictNode* node = Bins[index]; node; node = node->Next)
        ++count;
    return count;
}

void TStDictionary::GetItems(TStrings& strings)
{
    std::lock_guard guard(CSLock);
    strings.Clear();
    Iterate(
        [](TStContainer*, TStNode* node, void* other) {
            static_cast<TStrings*>(other)->AddObject(static_cast<TStDictNode*>(node)->Name, node->Data);
            return true;
        },
        &strings);
}

void TStDictionary::SetItems(const TStrings& strings)
{
    std::lock_guard guard(CSLock);
    Clear();
    for (int i = 0; i < strings.GetCount(); ++i)
        Add(strings.Get(i), strings.GetObject(i));
}

void TStDictionary::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TStDictionary*>(source);
    if (!other) {
        TStContainer::Assign(source);
        return;
    }
    if (other == this) // clearing first would lose everything
        return;
    std::lock_guard unitGuard(DictJoinLock());
    std::lock_guard guard(CSLock);
    std::lock_guard sourceGuard(other->CSLock);
    Clear();
    for (const TStDictNode* head : other->Bins)
        for (const TStDictNode* node = head; node; node = node->Next)
            Add(node->Name, node->Data);
}

void TStDictionary::Assign(const TStrings& source) { SetItems(source); }

void TStDictionary::dySetEqual(TStringCompareFunc func)
{
    std::lock_guard guard(CSLock);
    if (Count == 0)
        Equal = func;
}

void TStDictionary::dySetHash(TDictHashFunc func)
{
    std::lock_guard guard(CSLock);
    if (Count == 0)
        Hash = func;
}

void TStDictionary::dySetHashSize(int size)
{
    std::lock_guard guard(CSLock);
    if (size <= 0)
        RaiseContainerError(stscBadSize);
    if (size == HashSize)
        return;
    // Every node's new bin first, so that a hash that fails loses nothing.
    std::vector<std::pair<TStDictNode*, int>> moves;
    moves.reserve(static_cast<std::size_t>(Count));
    for (TStDictNode* head : Bins) {
        for (TStDictNode* node = head; node; node = node->Next) {
            const int bin = Hash(node->Name, size);
            if (bin < 0 || bin >= size)
                RaiseContainerError(stscBadSize);
            moves.emplace_back(node, bin);
        }
    }
    Bins.assign(static_cast<std::size_t>(size), nullptr);
    HashSize = size;
    // Taken from each old chain's head and put at the new chain's head: the
    // order inside a bin turns round, as adding them anew would.
    for (auto [node, bin] : moves)
        LinkAtHead(node, bin);
}

void TStDictionary::Join(std::unique_ptr<TStDictionary>& d, bool ignoreDups)
{
    if (!d)
        return;
    if (d.get() == this)
        RaiseContainerError(stscIncompatibleClass);
    {
        std::lock_guard unitGuard(DictJoinLock());
        std::lock_guard guard(CSLock);
        std::lock_guard sourceGuard(d->CSLock);
        IgnoreDups = ignoreDups;
        struct TResetFlag {
            bool& Flag;
            ~TResetFlag() { Flag = false; }
        } reset{IgnoreDups};
        MoveNodesFrom(*d, IgnoreDups);
        d->IncNodeProtection();
    }
    d.reset();
}

void TStDictionary::MoveNodesFrom(TStDictionary& d, bool ignoreDups)
{
    struct TMoved {
        TStDictNode* Node;
        TStDictNode* OldNext;
        int Bin;
    };
    std::vector<TStDictNode*> nodes;
    nodes.reserve(static_cast<std::size_t>(d.Count));
    for (TStDictNode* head : d.Bins)
        for (TStDictNode* node = head; node; node = node->Next)
            nodes.push_back(node);

    std::vector<TMoved> moved;
    std::vector<TStDictNode*> dropped;
    try {
        for (TStDictNode* node : nodes) {
            const TLookup found = Lookup(node->Name);
            if (found.Node && !ignoreDups)
                RaiseContainerError(stscDuplicateNode);
            if (found.Node) {
                dropped.push_back(node);
                continue;
            }
            moved.push_back({node, node->Next, found.Bin});
            LinkAtHead(node, found.Bin);
            ++Count;
        }
    } catch (...) {
        // Undo in reverse: each moved node is then the head of its bin here.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            Bins[it->Bin] = it->Node->Next;
            it->Node->Next = it->OldNext;
            --Count;
        }
        throw;
    }
    for (TStDictNode* node : dropped)
        delete node;
    d.Bins.assign(d.Bins.size(), nullptr);
    d.Count = 0;
}

// -------------------------------------------------------------------- streams

void TStDictionary::StoreToStream(TStream& stream)
{
    std::lock_guard guard(CSLock);
    TWriter writer(stream, 1024);
    writer.WriteString(ClassName());
    writer.WriteString(NodeClass->Name);
    writer.WriteInteger(HashSize);
    writer.WriteListBegin();
    for (TStDictNode* head : Bins) {
        for (TStDictNode* node = head; node; node = node->Next) {
            writer.WriteString(node->Name);
            DoStoreData(writer, node->Data);
        }
    }
    writer.WriteListEnd();
}

void TStDictionary::LoadFromStream(TStream& stream)
{
    std::lock_guard guard(CSLock);
    Clear();
    TReader reader(stream, 1024);
    try {
        const std::string className = reader.ReadString();
        if (!IsClassRegistered(className))
            RaiseContainerErrorFmt(stscContainerClassUnregistered, {className});
        if (className != ClassName())
            RaiseContainerError(stscContainerClassDiffers);
        const std::string nodeClassName = reader.ReadString();
        if (!IsClassRegistered(nodeClassName))
            RaiseContainerErrorFmt(stscNodeClassUnregistered, {nodeClassName});
        if (nodeClassName != NodeClass->Name)
            RaiseContainerError(stscNodeClassDiffers);
        const int size = reader.ReadInteger();
        if (size > MaxStoredHashSize)
            RaiseContainerError(stscBadSize);
        dySetHashSize(size);
        LoadEntries(reader);
    } catch (...) {
        Clear();
        throw;
    }
}

void TStDictionary::LoadEntries(TReader& reader)
{
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const std::string name = reader.ReadString();
        void* data = DoLoadData(reader);
        try {
            Add(name, data);
        } catch (...) {
            DoDisposeData(data);
            throw;
        }
    }
    reader.ReadListEnd();
}
