#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/stbase.h"
#include "foundation/stconst.h"
#include "foundation/stdict.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"
#include "stcontainertest.h"

namespace {

// The smallest concrete container: a vector of nodes, pointers only.
class TPointerBag : public TStContainer {
public:
    TPointerBag() : TStContainer(TStNode::StaticClass(), 0) {}
    ~TPointerBag() override
    {
        if (NodeProtection == 0)
            Clear();
    }

    bool StoresPointers() const override { return true; }
    void ForEachPointer(TIteratePointerFunc action, void* otherData) override
    {
        for (auto& node : Nodes)
            if (!action(this, node->Data, otherData))
                return;
    }
    void Clear() override
    {
        for (auto& node : Nodes)
            DestroyNode(this, node.release(), nullptr);
        Nodes.clear();
        Count = 0;
    }
    void LoadFromStream(TStream&) override {}
    void StoreToStream(TStream&) override {}

    void Add(void* data)
    {
        Nodes.push_back(NodeClass->Create(data));
        ++Count;
    }
    std::vector<void*> Pointers() const
    {
        std::vector<void*> out;
        for (const auto& node : Nodes)
            out.push_back(node->Data);
        return out;
    }

private:
    std::vector<std::unique_ptr<TStNode>> Nodes;
};

// Stores nothing as pointers: the base answers.
class TOtherBag : public TPointerBag {
public:
    bool StoresPointers() const override { return false; }
};

bool AddPointer(TStContainer* container, void* data, void* otherData)
{
    static_cast<TPointerBag*>(otherData)->Add(data);
    (void)container;
    return true;
}

std::vector<void*> Disposed;
void RecordDispose(void* data) { Disposed.push_back(data); }

std::int32_t CompareAsNumbers(void* a, void* b)
{
    return static_cast<std::int32_t>(reinterpret_cast<intptr_t>(a) - reinterpret_cast<intptr_t>(b));
}

template <typename F>
EStException Caught(F f)
{
    try {
        f();
    } catch (const EStException& e) {
        return e;
    }
    ADD_FAILURE() << "no EStException";
    return EStException(-1);
}

} // namespace

TEST(Container, DefaultCompareRaisesWithoutErrorCode)
{
    TPointerBag bag;
    const EStException e = Caught([&] { bag.DoCompare(Ptr(1), Ptr(2)); });
    EXPECT_EQ(e.GetMessage(), "Compare property must be set");
    EXPECT_EQ(e.ErrorCode, 0);
    EXPECT_THROW(bag.DoCompare(Ptr(1), Ptr(2)), EStContainerError);
}

TEST(Container, CompareHooks)
{
    TPointerBag bag;
    bag.SetCompare(nullptr);
    EXPECT_EQ(bag.DoCompare(Ptr(1), Ptr(2)), 0);

    bag.SetCompare(CompareAsNumbers);
    EXPECT_LT(bag.DoCompare(Ptr(1), Ptr(2)), 0);

    TObject* sender = nullptr;
    bag.OnCompare = [&](TObject* s, void*, void*, int& result) {
        sender = s;
        result = 7;
    };
    EXPECT_EQ(bag.DoCompare(Ptr(1), Ptr(2)), 7);
    EXPECT_EQ(sender, &bag);
}

TEST(Container, DisposeEventTakesPrecedence)
{
    Disposed.clear();
    std::vector<void*> byEvent;
    {
        TPointerBag bag;
        bag.SetDisposeData(RecordDispose);
        bag.OnDisposeData = [&](TObject*, void* data) { byEvent.push_back(data); };
        bag.Add(Ptr(1));
        bag.Add(Ptr(2));
    }
    EXPECT_TRUE(Disposed.empty());
    EXPECT_EQ(byEvent, (std::vector<void*>{Ptr(1), Ptr(2)}));
}

TEST(Container, NodeProtectionKeepsNodesAtDestruction)
{
    Disposed.clear();
    auto dict = std::make_unique<TStDictionary>(7);
    dict->SetDisposeData(RecordDispose);
    dict->Add("kept", Ptr(5));
    // The nodes go somewhere else first, as a join does.
    TStNode* const moved = dict->Iterate([](TStContainer*, TStNode*, void*) { return false; }, nullptr);
    ASSERT_NE(moved, nullptr);
    std::unique_ptr<TStNode> owner(moved);
    dict->IncNodeProtection();
    dict.reset();
    EXPECT_TRUE(Disposed.empty());
    EXPECT_EQ(owner->Data, Ptr(5));
    EXPECT_EQ(static_cast<TStDictNode*>(owner.get())->GetName(), "kept");
}

TEST(Container, MissingLoadAndStoreHooks)
{
    TPointerBag bag;
    TMemoryStream stream;
    TWriter writer(stream);
    const EStException store = Caught([&] { bag.DoStoreData(writer, nullptr); });
    EXPECT_EQ(store.GetMessage(), "Container's StoreData property is unassigned");
    EXPECT_EQ(store.ErrorCode, 59);

    TReader reader(stream);
    const EStException load = Caught([&] { bag.DoLoadData(reader); });
    EXPECT_EQ(load.GetMessage(), "Container's LoadData property is unassigned");
    EXPECT_EQ(load.ErrorCode, 60);
}

TEST(Container, LoadAndStoreHooks)
{
    TPointerBag bag;
    TMemoryStream stream;
    TWriter writer(stream);
    bag.SetStoreData([](TWriter& w, void* data) { w.WriteInteger(static_cast<int>(reinterpret_cast<intptr_t>(data))); });
    bag.DoStoreData(writer, Ptr(300));
    bag.OnStoreData = [](TObject*, TWriter& w, void*) { w.WriteInteger(-1); };
    bag.DoStoreData(writer, Ptr(300));

    stream.SetPosition(0);
    TReader reader(stream);
    bag.SetLoadData([](TReader& r) { return Ptr(r.ReadInteger()); });
    EXPECT_EQ(bag.DoLoadData(reader), Ptr(300));
    bag.OnLoadData = [](TObject*, TReader& r, void*& data) { data = Ptr(r.ReadInteger() * 2); };
    EXPECT_EQ(bag.DoLoadData(reader), Ptr(-2));
}

TEST(Container, AssignPointers)
{
    TPointerBag source;
    source.Add(Ptr(1));
    source.Add(Ptr(2));
    TPointerBag target;
    target.Add(Ptr(9));

    TOtherBag refusing;
    refusing.Add(Ptr(4));
    EXPECT_FALSE(target.AssignPointers(&refusing, AddPointer));
    EXPECT_EQ(target.Pointers(), std::vector<void*>{Ptr(9)});

    EXPECT_TRUE(target.AssignPointers(&source, AddPointer));
    EXPECT_EQ(target.Pointers(), (std::vector<void*>{Ptr(1), Ptr(2)}));

    // Assigning a container to itself keeps what it holds.
    EXPECT_TRUE(target.AssignPointers(&target, AddPointer));
    EXPECT_EQ(target.Pointers(), (std::vector<void*>{Ptr(1), Ptr(2)}));
}

TEST(Container, BaseDefaults)
{
    TPointerBag bag;
    int rows = 1, cols = 2, size = 3;
    bag.GetArraySizes(rows, cols, size);
    EXPECT_EQ(rows + cols + size, 0);
    EXPECT_FALSE(bag.StoresUntypedVars());
    TPointerBag target;
    EXPECT_FALSE(target.AssignUntypedVars(&bag, nullptr));
}

TEST(Container, LoadFromMissingFileRaisesOpenError)
{
    TStDictionary dict(7);
    EXPECT_THROW(dict.LoadFromFile("/nonexistent/korvex/dict.bin"), EFOpenError);
}

TEST(StException, MessagesByNumber)
{
    EXPECT_EQ(EStException(53).GetMessage(), "Bad size parameter");
    EXPECT_EQ(EStException(53).ErrorCode, 0);
    EXPECT_EQ(EStException(41).GetMessage(), "");
    EXPECT_EQ(EStException(57, {"TFoo"}).GetMessage(), "Container class name TFoo read from stream is unregistered");
    EXPECT_EQ(EStException(14, {3}).GetMessage(), "Can not delete key which has subkeys (3)");

    const EStExprError expr(150, 12);
    EXPECT_EQ(expr.ErrorColumn, 12);
    EXPECT_FALSE(expr.GetMessage().empty());
}

TEST(StException, RaisingRoutinesSetTheCode)
{
    try {
        RaiseStError<EStRegIniError>(9);
    } catch (const EStRegIniError& e) {
        EXPECT_EQ(e.GetMessage(), "No key name specified");
        EXPECT_EQ(e.ErrorCode, 9);
    }
    const EStException fmt = Caught([] { RaiseContainerErrorFmt(58, {"TNode"}); });
    EXPECT_EQ(fmt.GetMessage(), "Node class name TNode read from stream is unregistered");
    EXPECT_EQ(fmt.ErrorCode, 58);
    const EStException plain = Caught([] { RaiseContainerError(41); });
    EXPECT_EQ(plain.GetMessage(), "");
    EXPECT_EQ(plain.ErrorCode, 41);
    EXPECT_THROW(RaiseContainerError(54), EStContainerError);
}

TEST(StNode, ClassesAndInheritance)
{
    EXPECT_TRUE(IsOrInheritsFrom(TStNode::StaticClass(), TStDictNode::StaticClass()));
    EXPECT_TRUE(IsOrInheritsFrom(TStNode::StaticClass(), TStNode::StaticClass()));
    EXPECT_FALSE(IsOrInheritsFrom(TStDictNode::StaticClass(), TStNode::StaticClass()));

    int value = 3;
    const auto node = TStDictNode::StaticClass()->Create(&value);
    EXPECT_EQ(node->ClassName(), "TStDictNode");
    EXPECT_EQ(node->Data, &value);
    EXPECT_EQ(TStNode(nullptr).ClassName(), "TStNode");
}

TEST(StComponent, VersionIsFixed)
{
    TComponent owner(nullptr);
    auto* component = new TStComponent(&owner); // owned by owner
    component->SetVersion("9.99");
    EXPECT_EQ(component->GetVersion(), "2.03");
    EXPECT_EQ(owner.GetComponentCount(), 1);
}
