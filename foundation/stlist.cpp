#include "foundation/stlist.h"

#include <climits>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/stconst.h"
#include "platform/rtl/filer.h"

namespace {

std::unique_ptr<TStNode> CreateListNode(void* data) { return std::make_unique<TStListNode>(data); }
std::unique_ptr<TStList> CreateList(TStNodeClass nodeClass) { return std::make_unique<TStList>(nodeClass); }

const TStNodeClassInfo ListNodeClassInfo{"TStListNode", TStNode::StaticClass(), CreateListNode};
const TStListClassInfo ListClassInfo{"TStList", nullptr, CreateList};

// Operations on two lists take it before either list's lock.
std::recursive_mutex& ListJoinLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void RegisterListClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass(ListClassInfo.Name);
        RegisterClass(ListNodeClassInfo.Name);
    });
}

bool AppendPointer(TStContainer*, void* data, void* otherData)
{
    static_cast<TStList*>(otherData)->Append(data);
    return true;
}

bool ListClassChainHas(TStListClass cls, const std::string& name)
{
    for (; cls; cls = cls->Parent)
        if (name == cls->Name)
            return true;
    return false;
}

TStNodeClass NodeClassInChain(TStNodeClass cls, const std::string& name)
{
    for (; cls; cls = cls->Parent)
        if (name == cls->Name)
            return cls;
    return nullptr;
}

} // namespace

TStNodeClass TStListNode::StaticClass() { return &ListNodeClassInfo; }
TStListClass TStList::StaticClass() { return &ListClassInfo; }

TStList::TStList(TStNodeClass nodeClass) : TStContainer(nodeClass, 0)
{
    RegisterListClasses();
    if (!nodeClass || !IsOrInheritsFrom(TStListNode::StaticClass(), nodeClass))
        RaiseContainerError(stscIncompatibleClass);
}

TStList::~TStList()
{
    if (NodeProtection == 0)
        Clear();
}

void TStList::Assign(const TPersistent* source)
{
    std::lock_guard guard(CSLock);
    if (!AssignPointers(const_cast<TPersistent*>(source), AppendPointer))
        TStContainer::Assign(source);
}

void TStList::ForEachPointer(TIteratePointerFunc action, void* otherData)
{
    std::lock_guard guard(CSLock);
    for (TStListNode* n = FHead; n; n = n->FNext)
        if (!action(this, n->Data, otherData))
            break;
}

void TStList::Clear()
{
    std::lock_guard guard(CSLock);
    if (Count > 0) {
        for (TStListNode* n = FHead; n;) {
            TStListNode* next = n->FNext;
            DestroyNode(this, n, nullptr);
            n = next;
        }
        Count = 0;
    }
    FHead = FTail = nullptr;
    LastNode = nullptr;
    LastIndex = -1;
}

TStListNode* TStList::NewNode(void* data)
{
    std::unique_ptr<TStNode> node = NodeClass->Create(data);
    auto* listNode = dynamic_cast<TStListNode*>(node.get());
    if (!listNode)
        RaiseContainerError(stscIncompatibleClass);
    node.release();
    return listNode;
}

void TStList::CheckNode(TStListNode* p) const
{
    if (!IsOrInheritsFrom(NodeClass, p->ClassType()))
        RaiseContainerError(stscIncompatibleClass);
}

void TStList::LinkAfter(TStListNode* n, TStListNode* after)
{
    n->FPrev = after;
    n->FNext = after ? after->FNext : FHead;
    if (n->FNext)
        n->FNext->FPrev = n;
    else
        FTail = n;
    if (after)
        after->FNext = n;
    else
        FHead = n;
    ++Count;
}

void TStList::LinkBefore(TStListNode* n, TStListNode* before) { LinkAfter(n, before ? before->FPrev : FTail); }

TStListNode* TStList::Append(void* data)
{
    std::lock_guard guard(CSLock);
    TStListNode* n = NewNode(data);
    LinkAfter(n, FTail);
    return n;
}

TStListNode* TStList::Insert(void* data)
{
    std::lock_guard guard(CSLock);
    TStListNode* n = NewNode(data);
    LinkAfter(n, nullptr);
    LastIndex = -1;
    return n;
}

TStListNode* TStList::InsertSorted(void* data)
{
    std::lock_guard guard(CSLock);
    for (TStListNode* n = FHead; n; n = n->FNext)
        if (DoCompare(data, n->Data) < 0)
            return PlaceBefore(data, n);
    TStListNode* n = NewNode(data);
    LinkAfter(n, FTail);
    LastIndex = -1;
    return n;
}

TStListNode* TStList::Place(void* data, TStListNode* p)
{
    std::lock_guard guard(CSLock);
    if (!p)
        return Insert(data);
    if (p == FTail)
        return Append(data);
    TStListNode* n = NewNode(data);
    LinkAfter(n, p);
    LastIndex = -1;
    return n;
}

TStListNode* TStList::PlaceBefore(void* data, TStListNode* p)
{
    std::lock_guard guard(CSLock);
    if (!p || p == FHead)
        return Insert(data);
    TStListNode* n = NewNode(data);
    LinkBefore(n, p);
    LastIndex = -1;
    return n;
}

void TStList::Delete(TStListNode* p)
{
    std::lock_guard guard(CSLock);
    if (!p || Count == 0)
        return;
    CheckNode(p);
    (p->FPrev ? p->FPrev->FNext : FHead) = p->FNext;
    (p->FNext ? p->FNext->FPrev : FTail) = p->FPrev;
    DestroyNode(this, p, nullptr);
    --Count;
    LastIndex = -1;
}

void TStList::MoveToHead(TStListNode* p)
{
    std::lock_guard guard(CSLock);
    if (!p || p == FHead)
        return;
    p->FPrev->FNext = p->FNext;
    (p->FNext ? p->FNext->FPrev : FTail) = p->FPrev;
    --Count;
    LinkAfter(p, nullptr);
    LastIndex = -1;
}

TStListNode* TStList::Walk(TStListNode* p, int steps)
{
    for (; p && steps > 0; --steps)
        p = p->FNext;
    for (; p && steps < 0; ++steps)
        p = p->FPrev;
    return p;
}

TStListNode* TStList::Nth(int index)
{
    std::lock_guard guard(CSLock);
    if (index < 0 || index >= Count)
        return nullptr;
    TStListNode* start = FHead;
    int steps = index;
    if (LastIndex >= 0) {
        if (LastIndex >= index) {
            if (index > LastIndex - index) {
                start = LastNode;
                steps = index - LastIndex;
            }
        } else if (index - LastIndex < Count - 1 - index) {
            start = LastNode;
            steps = index - LastIndex;
        } else {
            start = FTail;
            steps = index - (Count - 1);
        }
    }
    TStListNode* result = Walk(start, steps);
    LastIndex = index;
    LastNode = result;
    return result;
}

TStListNode* TStList::NthFrom(TStListNode* p, int index)
{
    std::lock_guard guard(CSLock);
    if (!p)
        return nullptr;
    CheckNode(p);
    return Walk(p, index);
}

int TStList::Posn(TStListNode* p)
{
    std::lock_guard guard(CSLock);
    if (!p)
        return -1;
    CheckNode(p);
    int index = 0;
    for (TStListNode* n = FHead; n; n = n->FNext, ++index)
        if (n == p)
            return index;
    return -1;
}

int TStList::Distance(TStListNode* p1, TStListNode* p2)
{
    std::lock_guard guard(CSLock);
    if (!p1)
        return INT_MAX;
    int steps = 0;
    for (TStListNode* n = p1; n; n = n->FNext, ++steps)
        if (n == p2)
            return steps;
    if (!p2)
        return steps;
    steps = 0;
    for (TStListNode* n = p1; n; n = n->FPrev, ++steps)
        if (n == p2)
            return -steps;
    return INT_MAX;
}

TStListNode* TStList::Find(void* data)
{
    std::lock_guard guard(CSLock);
    for (TStListNode* n = FHead; n; n = n->FNext)
        if (n->Data == data)
            return n;
    return nullptr;
}

TStListNode* TStList::Iterate(TIterateFunc action, bool up, void* otherData)
{
    std::lock_guard guard(CSLock);
    for (TStListNode* n = up ? FHead : FTail; n;) {
        TStListNode* following = up ? n->FNext : n->FPrev;
        if (!action(this, n, otherData))
            return n;
        n = following;
    }
    return nullptr;
}

std::unique_ptr<TStList> TStList::Split(TStListNode* p)
{
    std::lock_guard guard(CSLock);
    const int position = Posn(p);
    if (position == -1)
        return nullptr;
    std::unique_ptr<TStList> result = ClassType()->Create(NodeClass);
    result->SetCompare(GetCompare());
    result->SetDisposeData(GetDisposeData());
    result->SetLoadData(GetLoadData());
    result->SetStoreData(GetStoreData());
    result->OnCompare = OnCompare;
    result->OnDisposeData = OnDisposeData;
    result->OnLoadData = OnLoadData;
    result->OnStoreData = OnStoreData;
    result->FHead = p;
    result->FTail = FTail;
    result->Count = Count - position;
    if (p->FPrev) {
        FTail = p->FPrev;
        FTail->FNext = nullptr;
        p->FPrev = nullptr;
    } else {
        FHead = FTail = nullptr;
    }
    Count = position;
    LastIndex = -1;
    return result;
}

void TStList::Join(TStListNode* p, std::unique_ptr<TStList> list)
{
    if (!list)
        return;
    std::lock_guard joinGuard(ListJoinLock());
    std::lock_guard guard(CSLock);
    std::lock_guard otherGuard(list->CSLock);
    if (!p) {
        list->Clear();
        return;
    }
    if (list->Count > 0) {
        TStListNode* after = p->FNext;
        p->FNext = list->FHead;
        list->FHead->FPrev = p;
        list->FTail->FNext = after;
        (after ? after->FPrev : FTail) = list->FTail;
        Count += list->Count;
        LastIndex = -1;
        list->FHead = list->FTail = nullptr;
        list->Count = 0;
    }
    list->IncNodeProtection();
}

void TStList::Sort()
{
    std::lock_guard guard(CSLock);
    if (Count <= 1)
        return;
    LastIndex = -1;
    struct TRange {
        TStListNode* L;
        TStListNode* R;
        int D;
    };
    std::vector<TRange> stack;
    stack.reserve(32);
    stack.push_back({FHead, FTail, Count - 1});
    while (!stack.empty()) {
        auto [l, r, d] = stack.back();
        stack.pop_back();
        if (l == r)
            continue;
        while (d > 0) {
            void* pivot = Walk(l, d / 2)->Data;
            TStListNode* i = l;
            TStListNode* j = r;
            int di = d;
            int dj = d;
            do {
                while (DoCompare(i->Data, pivot) < 0)
                    i = i->FNext, --d, --di;
                while (DoCompare(pivot, j->Data) < 0)
                    j = j->FPrev, --d, --dj;
                if (d >= 0) {
                    if (i != j)
                        std::swap(i->Data, j->Data);
                    if (i->FNext)
                        i = i->FNext, --d, --di;
                    if (j->FPrev)
                        j = j->FPrev, --d, --dj;
                }
            } while (d >= 0);
            if (dj < di) {
                if (di > 0)
                    stack.push_back({i, r, di});
                r = j;
                d = dj;
            } else {
                if (dj > 0)
                    stack.push_back({l, j, dj});
                l = i;
                d = di;
            }
        }
    }
}

void TStList::StoreToStream(TStream& stream)
{
    std::lock_guard guard(CSLock);
    TWriter writer(stream, 1024);
    writer.WriteString(ClassName());
    writer.WriteString(NodeClass->Name);
    writer.WriteListBegin();
    for (TStListNode* n = FHead; n; n = n->FNext)
        DoStoreData(writer, n->Data);
    writer.WriteListEnd();
}

void TStList::LoadFromStream(TStream& stream)
{
    std::lock_guard guard(CSLock);
    Clear();
    TReader reader(stream, 1024);
    try {
        const std::string className = reader.ReadString();
        if (!IsClassRegistered(className))
            RaiseContainerErrorFmt(stscContainerClassUnregistered, {className});
        if (!ListClassChainHas(ClassType(), className))
            RaiseContainerError(stscContainerClassDiffers);
        const std::string nodeClassName = reader.ReadString();
        if (!IsClassRegistered(nodeClassName))
            RaiseContainerErrorFmt(stscNodeClassUnregistered, {nodeClassName});
        const TStNodeClass stored = NodeClassInChain(NodeClass, nodeClassName);
        if (!stored || !IsOrInheritsFrom(TStListNode::StaticClass(), stored))
            RaiseContainerError(stscNodeClassDiffers);
        LoadItems(reader);
    } catch (...) {
        Clear();
        throw;
    }
}

void TStList::LoadItems(TReader& reader)
{
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        void* data = DoLoadData(reader);
        try {
            Append(data);
        } catch (...) {
            DoDisposeData(data);
            throw;
        }
    }
    reader.ReadListEnd();
}
