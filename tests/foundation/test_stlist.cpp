#include <algorithm>
#include <climits>
#include <random>

#include "foundation/stlist.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"

namespace {

void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }
std::intptr_t V(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

std::int32_t CompareInts(void* a, void* b)
{
    return V(a) < V(b) ? -1 : (V(a) > V(b) ? 1 : 0);
}

std::vector<std::intptr_t> Forward(TStList& l)
{
    std::vector<std::intptr_t> out;
    for (TStListNode* n = l.Head(); n; n = l.Next(n))
        out.push_back(V(n->Data));
    return out;
}

std::vector<std::intptr_t> Backward(TStList& l)
{
    std::vector<std::intptr_t> out;
    for (TStListNode* n = l.Tail(); n; n = l.Prev(n))
        out.push_back(V(n->Data));
    return out;
}

// Forward and backward walks agree with each other and with Count.
void ExpectLinks(TStList& l, const std::vector<std::intptr_t>& expected)
{
    EXPECT_EQ(Forward(l), expected);
    std::vector<std::intptr_t> back = Backward(l);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected);
    EXPECT_EQ(l.GetCount(), static_cast<int>(expected.size()));
}

void Fill(TStList& l, std::initializer_list<std::intptr_t> values)
{
    for (auto v : values)
        l.Append(P(v));
}

// A derived list and node, as a later subsystem would declare them.
class TMyNode : public TStListNode {
public:
    using TStListNode::TStListNode;
    static TStNodeClass StaticClass();
    TStNodeClass ClassType() const override { return StaticClass(); }
};

class TMyList : public TStList {
public:
    explicit TMyList(TStNodeClass nodeClass = TMyNode::StaticClass()) : TStList(nodeClass) {}
    static TStListClass StaticClass();
    TStListClass ClassType() const override { return StaticClass(); }
};

const TStNodeClassInfo MyNodeInfo{"TMyNode", TStListNode::StaticClass(),
                                  [](void* d) -> std::unique_ptr<TStNode> { return std::make_unique<TMyNode>(d); }};
const TStListClassInfo MyListInfo{"TMyList", TStList::StaticClass(),
                                  [](TStNodeClass nc) -> std::unique_ptr<TStList> { return std::make_unique<TMyList>(nc); }};
TStNodeClass TMyNode::StaticClass() { return &MyNodeInfo; }
TStListClass TMyList::StaticClass() { return &MyListInfo; }

void StoreInt(TWriter& w, void* data) { w.WriteInteger(static_cast<std::int32_t>(V(data))); }
void* LoadInt(TReader& r) { return P(r.ReadInteger()); }

} // namespace

TEST(StList, InsertionsKeepBothDirections)
{
    TStList l;
    TStListNode* two = l.Append(P(2));
    l.Insert(P(1));
    TStListNode* four = l.Append(P(4));
    l.Place(P(3), two);
    l.PlaceBefore(P(0), l.Head());
    l.Place(P(5), four);
    l.Place(P(-1), nullptr);
    ExpectLinks(l, {-1, 0, 1, 2, 3, 4, 5});
    l.Delete(l.Head());
    l.Delete(l.Tail());
    l.Delete(two);
    ExpectLinks(l, {0, 1, 3, 4});
    l.MoveToHead(four);
    ExpectLinks(l, {4, 0, 1, 3});
    l.MoveToHead(l.Tail());
    ExpectLinks(l, {3, 4, 0, 1});
    l.Delete(nullptr);
    l.Clear();
    ExpectLinks(l, {});
    EXPECT_EQ(l.Head(), nullptr);
}

TEST(StList, PositionalAccessWithCache)
{
    TStList l;
    EXPECT_EQ(l.Nth(0), nullptr);
    for (int i = 0; i < 10; ++i)
        l.Append(P(i));
    EXPECT_EQ(l.Nth(10), nullptr);
    EXPECT_EQ(l.Nth(-1), nullptr);
    for (const int probe : {6, 9, 2, 0, 5})
        for (const int after : {0, 3, 5, 9}) {
            ASSERT_EQ(V(l.Nth(after)->Data), after);
            ASSERT_EQ(V(l.Nth(probe)->Data), probe) << "after " << after;
        }
    // The cache is dropped when positions change.
    l.Nth(5);
    l.Insert(P(-1));
    EXPECT_EQ(V(l.Nth(5)->Data), 4);
    l.Nth(3);
    l.Delete(l.Nth(1));
    EXPECT_EQ(V(l.Nth(3)->Data), 3);
    EXPECT_EQ(V(l.NthFrom(l.Head(), 2)->Data), 2);
    EXPECT_EQ(V(l.NthFrom(l.Tail(), -1)->Data), 8);
    EXPECT_EQ(l.NthFrom(l.Tail(), 1), nullptr);
    EXPECT_EQ(l.NthFrom(nullptr, 1), nullptr);
    EXPECT_EQ(l.Posn(l.Tail()), l.GetCount() - 1);
    EXPECT_EQ(l.Posn(nullptr), -1);
}

TEST(StList, DistanceAndFind)
{
    TStList l;
    Fill(l, {1, 2, 3, 4});
    TStList other;
    Fill(other, {9});
    EXPECT_EQ(l.Distance(l.Head(), l.Head()), 0);
    EXPECT_EQ(l.Distance(l.Tail(), l.Head()), -3);
    EXPECT_EQ(l.Distance(l.Head(), l.Tail()), 3);
    EXPECT_EQ(l.Distance(l.Nth(1), nullptr), 3);
    EXPECT_EQ(l.Distance(l.Head(), other.Head()), INT_MAX);
    EXPECT_EQ(l.Posn(other.Head()), -1);
    EXPECT_EQ(l.Find(P(3)), l.Nth(2));
    EXPECT_EQ(l.Find(P(7)), nullptr);
}

TEST(StList, SortedInsertionKeepsEqualsInOrder)
{
    TStList l;
    l.SetCompare(CompareInts);
    for (auto v : {1, 3, 5})
        l.Append(P(v));
    TStListNode* firstThree = l.Nth(1);
    TStListNode* added = l.InsertSorted(P(3));
    EXPECT_EQ(l.Prev(added), firstThree);
    l.InsertSorted(P(0));
    l.InsertSorted(P(9));
    ExpectLinks(l, {0, 1, 3, 3, 5, 9});
    TStList noCompare;
    noCompare.Append(P(1));
    EXPECT_THROW(noCompare.InsertSorted(P(2)), EStContainerError);
}

TEST(StList, SortExchangesDataAndLeavesNodesInPlace)
{
    TStList l;
    l.SetCompare(CompareInts);
    std::vector<TStListNode*> nodes;
    for (int i = 1000; i >= 1; --i)
        nodes.push_back(l.Append(P(i)));
    l.Sort();
    std::vector<std::intptr_t> ascending(1000);
    for (int i = 0; i < 1000; ++i)
        ascending[static_cast<size_t>(i)] = i + 1;
    ExpectLinks(l, ascending);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(l.Nth(i), nodes[static_cast<size_t>(i)]);

    std::mt19937 rng(7);
    for (const int size : {2, 3, 17, 500}) {
        TStList r;
        r.SetCompare(CompareInts);
        std::vector<std::intptr_t> values;
        for (int i = 0; i < size; ++i) {
            values.push_back(static_cast<std::intptr_t>(rng() % 20));
            r.Append(P(values.back()));
        }
        r.Sort();
        std::sort(values.begin(), values.end());
        ExpectLinks(r, values);
    }
    TStList unsorted;
    Fill(unsorted, {2, 1});
    EXPECT_THROW(unsorted.Sort(), EStContainerError);
}

TEST(StList, IterateBothWaysMayFreeNodes)
{
    TStList l;
    Fill(l, {1, 2, 3, 4});
    std::vector<std::intptr_t> seen;
    auto record = [](TStContainer*, TStNode* n, void* other) {
        static_cast<std::vector<std::intptr_t>*>(other)->push_back(V(n->Data));
        return V(n->Data) != 2;
    };
    EXPECT_EQ(V(l.Iterate(record, true, &seen)->Data), 2);
    EXPECT_EQ(seen, (std::vector<std::intptr_t>{1, 2}));
    seen.clear();
    EXPECT_EQ(V(l.Iterate(record, false, &seen)->Data), 2);
    EXPECT_EQ(seen, (std::vector<std::intptr_t>{4, 3, 2}));
    auto deleteOdd = [](TStContainer* c, TStNode* n, void*) {
        if (V(n->Data) % 2)
            static_cast<TStList*>(c)->Delete(static_cast<TStListNode*>(n));
        return true;
    };
    EXPECT_EQ(l.Iterate(deleteOdd, true, nullptr), nullptr);
    ExpectLinks(l, {2, 4});
}

TEST(StList, SplitAndJoin)
{
    TStList l;
    Fill(l, {1, 2, 3, 4, 5});
    l.SetCompare(CompareInts);
    auto tail = l.Split(l.Nth(3));
    ASSERT_TRUE(tail);
    ExpectLinks(l, {1, 2, 3});
    ExpectLinks(*tail, {4, 5});
    EXPECT_EQ(tail->GetCompare(), &CompareInts);

    auto all = l.Split(l.Head());
    ExpectLinks(l, {});
    ExpectLinks(*all, {1, 2, 3});
    TStList stranger;
    Fill(stranger, {7});
    EXPECT_EQ(all->Split(stranger.Head()), nullptr);

    all->Join(all->Tail(), std::move(tail));
    ExpectLinks(*all, {1, 2, 3, 4, 5});
    all->Append(P(6));
    ExpectLinks(*all, {1, 2, 3, 4, 5, 6});
    all->Join(all->Head(), std::make_unique<TStList>());
    auto middle = std::make_unique<TStList>();
    middle->Append(P(10));
    middle->Append(P(11));
    all->Join(all->Nth(1), std::move(middle));
    ExpectLinks(*all, {1, 2, 10, 11, 3, 4, 5, 6});
}

TEST(StList, JoinWithoutNodeDisposesTheOtherList)
{
    static int disposed = 0;
    auto other = std::make_unique<TStList>();
    other->SetDisposeData([](void*) { ++disposed; });
    other->Append(P(1));
    other->Append(P(2));
    TStList l;
    Fill(l, {5});
    l.Join(nullptr, std::move(other));
    EXPECT_EQ(disposed, 2);
    ExpectLinks(l, {5});
}

TEST(StList, DisposeHookRunsForDeletedAndClearedNodes)
{
    std::vector<std::intptr_t> disposed;
    {
        TStList l;
    Fill(l, {1, 2, 3});
        l.OnDisposeData = [&](TObject*, void* d) { disposed.push_back(V(d)); };
        l.Delete(l.Nth(1));
        EXPECT_EQ(disposed, (std::vector<std::intptr_t>{2}));
    }
    EXPECT_EQ(disposed, (std::vector<std::intptr_t>{2, 1, 3}));
}

TEST(StList, AssignFromAnotherListCopiesPointers)
{
    TStList source;
    Fill(source, {4, 5});
    TStList target;
    Fill(target, {9});
    target.Assign(&source);
    ExpectLinks(target, {4, 5});
    ExpectLinks(source, {4, 5});
}

TEST(StList, NodeClassChecks)
{
    TStList l;
    Fill(l, {1});
    EXPECT_THROW(TStList bad(TStNode::StaticClass()), EStContainerError);
    TMyList mine;
    TStListNode* myNode = mine.Append(P(1));
    EXPECT_NO_THROW(l.Posn(myNode)); // a descendant of the list's node class
    TStListNode foreign(P(1));
    try {
        mine.Posn(&foreign);
        FAIL();
    } catch (const EStContainerError& e) {
        EXPECT_EQ(e.ErrorCode, 52);
    }
    EXPECT_EQ(mine.ClassName(), "TMyList");
    auto part = mine.Split(myNode);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->ClassName(), "TMyList");
    EXPECT_EQ(part->Head()->ClassName(), "TMyNode");
}

TEST(StList, StreamRoundTripAndClassChecks)
{
    RegisterClass("TMyList");
    RegisterClass("TMyNode");
    TStList plain;
    Fill(plain, {3, 1, 2});
    plain.SetStoreData(StoreInt);
    TMemoryStream stream;
    plain.StoreToStream(stream);
    // Layout: class name, node class name, list begin, items, list end.
    const auto& b = stream.Bytes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0], vaString);
    EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 2 + b[1]), "TStList");
    EXPECT_EQ(b.back(), vaNull);

    TStList loaded;
    Fill(loaded, {99});
    loaded.SetLoadData(LoadInt);
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    ExpectLinks(loaded, {3, 1, 2});

    // A derived list's stream loads into that class but not into TStList.
    TMyList mine;
    mine.Append(P(8));
    mine.SetStoreData(StoreInt);
    TMemoryStream derived;
    mine.StoreToStream(derived);
    TMyList mine2;
    mine2.SetLoadData(LoadInt);
    derived.SetPosition(0);
    mine2.LoadFromStream(derived);
    ExpectLinks(mine2, {8});
    derived.SetPosition(0);
    try {
        loaded.LoadFromStream(derived);
        FAIL();
    } catch (const EStContainerError& e) {
        EXPECT_EQ(e.ErrorCode, 61);
    }
    ExpectLinks(loaded, {});
    // A plain list's stream loads into a derived list.
    stream.SetPosition(0);
    mine2.LoadFromStream(stream);
    ExpectLinks(mine2, {3, 1, 2});
}

TEST(StList, BadStreamsLeaveTheListEmpty)
{
    TMemoryStream unknown;
    {
        TWriter w(unknown);
        w.WriteString("TNoSuchList");
    }
    TStList l;
    Fill(l, {1});
    l.SetLoadData(LoadInt);
    unknown.SetPosition(0);
    try {
        l.LoadFromStream(unknown);
        FAIL();
    } catch (const EStContainerError& e) {
        EXPECT_EQ(e.ErrorCode, 57);
    }
    EXPECT_EQ(l.GetCount(), 0);

    TStList source;
    Fill(source, {1, 2});
    source.SetStoreData(StoreInt);
    TMemoryStream s;
    source.StoreToStream(s);
    const auto bytes = s.Bytes();
    TMemoryStream cut;
    cut.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size() - 3));
    cut.SetPosition(0);
    EXPECT_THROW(l.LoadFromStream(cut), EReadError);
    EXPECT_EQ(l.GetCount(), 0);
    TStList noHook;
    s.SetPosition(0);
    try {
        noHook.LoadFromStream(s);
        FAIL();
    } catch (const EStContainerError& e) {
        EXPECT_EQ(e.ErrorCode, 60);
    }
}
