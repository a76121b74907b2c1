#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/stconst.h"
#include "foundation/stdict.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "stcontainertest.h"

namespace {

int Num(void* p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }

std::vector<std::string> Names(TStDictionary& dict)
{
    std::vector<std::string> names;
    dict.Iterate(
        [](TStContainer*, TStNode* node, void* other) {
            static_cast<std::vector<std::string>*>(other)->push_back(static_cast<TStDictNode*>(node)->GetName());
            return true;
        },
        &names);
    return names;
}

std::map<std::string, int> Contents(TStDictionary& dict)
{
    TStringList lines;
    dict.GetItems(lines);
    std::map<std::string, int> out;
    for (int i = 0; i < lines.GetCount(); ++i)
        out[lines.Get(i)] = Num(lines.GetObject(i));
    return out;
}

// Data are heap-allocated numbers the dictionary owns through its hooks;
// every allocation and disposal is counted.
struct TOwnedData {
    int Live = 0;
    int Disposed = 0;

    void Attach(TStDictionary& dict)
    {
        dict.OnDisposeData = [this](TObject*, void* data) {
            ++Disposed;
            --Live;
            delete static_cast<int*>(data);
        };
        dict.OnLoadData = [this](TObject*, TReader& reader, void*& data) {
            data = new int(reader.ReadInteger());
            ++Live;
        };
        dict.OnStoreData = [](TObject*, TWriter& writer, void* data) { writer.WriteInteger(*static_cast<int*>(data)); };
    }
    void* Make(int value)
    {
        ++Live;
        return new int(value);
    }
};

std::vector<std::uint8_t> Stored(TStDictionary& dict)
{
    TMemoryStream stream;
    dict.StoreToStream(stream);
    return stream.Bytes();
}

void LoadBytes(TStDictionary& dict, const std::vector<std::uint8_t>& bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    dict.LoadFromStream(stream);
}

std::vector<std::uint8_t> Header(const std::string& cls, const std::string& node, std::uint8_t size)
{
    std::vector<std::uint8_t> out;
    auto str = [&](const std::string& s) {
        out.push_back(6);
        out.push_back(static_cast<std::uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    };
    str(cls);
    str(node);
    out.push_back(2);
    out.push_back(size);
    return out;
}

int CaseSensitive(const std::string& a, const std::string& b) { return a.compare(b); }

} // namespace

TEST(DictHash, KnownValues)
{
    EXPECT_EQ(AnsiHashText("abc", 127), 76);
    EXPECT_EQ(AnsiHashText("abc", 1999), 457);
    EXPECT_EQ(AnsiHashStr("ABC", 1999), 457);
    EXPECT_NE(AnsiHashStr("abc", 1999), 457);
    EXPECT_EQ(AnsiHashStr("", 127), 0);
    // Rotation, not shift: a high bit comes round, and index 32 rotates by 0.
    EXPECT_EQ(AnsiHashStr(std::string(31, '\0') + "\x80", 1999), 64);
    EXPECT_EQ(AnsiHashStr(std::string(33, '\x01'), 1999), 1851);

    EXPECT_EQ(AnsiELFHashStr("abc", 1999), 512);
    EXPECT_EQ(AnsiELFHashStr("the quick brown fox jumps", 1999), 1046);
    EXPECT_EQ(AnsiELFHashText("the quick brown fox jumps", 1999), 67);
    EXPECT_EQ(AnsiELFHashText("abc", 1999), AnsiELFHashStr("ABC", 1999));
}

TEST(Dictionary, CaseBlindByDefault)
{
    TStDictionary dict(127);
    dict.Add("abc", Ptr(1));
    void* data = nullptr;
    EXPECT_TRUE(dict.Exists("ABC", data));
    EXPECT_EQ(data, Ptr(1));
    EXPECT_EQ(ErrorCodeOf([&] { dict.Add("ABC", Ptr(2)); }), 54);
    try {
        dict.Add("aBc", Ptr(2));
    } catch (const EStContainerError& e) {
        EXPECT_EQ(e.GetMessage(), "Attempt to add duplicate node to TStTree");
    }
    EXPECT_EQ(dict.GetCount(), 1);

    data = Ptr(77);
    EXPECT_FALSE(dict.Exists("abd", data));
    EXPECT_EQ(data, Ptr(77));
}

TEST(Dictionary, LookupMovesFoundNodeToFront)
{
    TStDictionary dict(1);
    dict.Add("first", Ptr(1));
    dict.Add("second", Ptr(2));
    dict.Add("third", Ptr(3));
    EXPECT_EQ(Names(dict), (std::vector<std::string>{"third", "second", "first"}));
    void* data = nullptr;
    ASSERT_TRUE(dict.Exists("first", data));
    EXPECT_EQ(Names(dict), (std::vector<std::string>{"first", "third", "second"}));
    ASSERT_TRUE(dict.Exists("second", data));
    EXPECT_EQ(Names(dict), (std::vector<std::string>{"second", "first", "third"}));
    ASSERT_TRUE(dict.Exists("second", data));
    EXPECT_EQ(Names(dict), (std::vector<std::string>{"second", "first", "third"}));
    EXPECT_EQ(dict.BinCount(0), 3);
}

TEST(Dictionary, EqualityAndHashChangeOnlyWhenEmpty)
{
    TStDictionary dict(127);
    dict.Add("abc", Ptr(1));
    dict.dySetEqual(CaseSensitive);
    dict.dySetHash(AnsiHashStr);
    void* data = nullptr;
    EXPECT_TRUE(dict.Exists("ABC", data));

    TStDictionary strict(127);
    strict.dySetEqual(CaseSensitive);
    strict.dySetHash(AnsiHashStr);
    strict.Add("abc", Ptr(1));
    strict.Add("ABC", Ptr(2));
    EXPECT_TRUE(strict.Exists("ABC", data));
    EXPECT_EQ(data, Ptr(2));
    EXPECT_FALSE(strict.Exists("Abc", data));
}

TEST(Dictionary, EqualEventAndNoEquality)
{
    TStDictionary dict(1);
    std::vector<std::pair<std::string, std::string>> calls;
    dict.OnEqual = [&](TObject* sender, const std::string& a, const std::string& b, int& result) {
        EXPECT_EQ(sender, &dict);
        calls.emplace_back(a, b);
        result = a.size() == b.size() ? 0 : 1;
    };
    dict.Add("one", Ptr(1));
    void* data = nullptr;
    EXPECT_TRUE(dict.Exists("xyz", data)); // same length counts as equal
    EXPECT_EQ(calls.back(), (std::pair<std::string, std::string>{"xyz", "one"}));

    TStDictionary anything(5);
    anything.dySetEqual(nullptr);
    anything.dySetHash([](const std::string&, int) { return 0; });
    anything.Add("a", Ptr(1));
    EXPECT_EQ(ErrorCodeOf([&] { anything.Add("b", Ptr(2)); }), 54);
}

TEST(Dictionary, BinCountChanges)
{
    std::vector<void*> disposed; // outlives the dictionary, whose end disposes
    TStDictionary dict(1);
    dict.OnDisposeData = [&](TObject*, void* d) { disposed.push_back(d); };
    for (const char* name : {"a", "b", "c"})
        dict.Add(name, Ptr(name[0]));
    dict.dySetHashSize(1);
    EXPECT_EQ(Names(dict), (std::vector<std::string>{"c", "b", "a"}));

    // A rehash takes each chain from its head and adds at the head: the
    // order inside a bin turns round.
    TStDictionary one(1);
    one.dySetHash([](const std::string&, int) { return 0; });
    for (const char* name : {"a", "b", "c"})
        one.Add(name, Ptr(name[0]));
    one.dySetHashSize(2);
    EXPECT_EQ(Names(one), (std::vector<std::string>{"a", "b", "c"}));
    one.dySetHashSize(3);
    EXPECT_EQ(Names(one), (std::vector<std::string>{"c", "b", "a"}));

    dict.dySetHashSize(1999);
    EXPECT_EQ(dict.GetHashSize(), 1999);
    EXPECT_EQ(dict.GetCount(), 3);
    EXPECT_EQ(dict.BinCount(AnsiHashText("b", 1999)), 1);
    EXPECT_EQ(Contents(dict), (std::map<std::string, int>{{"a", 'a'}, {"b", 'b'}, {"c", 'c'}}));
    EXPECT_TRUE(disposed.empty());

    EXPECT_EQ(ErrorCodeOf([&] { dict.dySetHashSize(0); }), 53);
    EXPECT_EQ(ErrorCodeOf([&] { dict.dySetHashSize(-3); }), 53);
    EXPECT_EQ(dict.GetHashSize(), 1999);
    EXPECT_EQ(dict.GetCount(), 3);
    EXPECT_EQ(ErrorCodeOf([] { TStDictionary bad(0); }), 53);
    EXPECT_EQ(dict.BinCount(1999), 0);
    EXPECT_EQ(dict.BinCount(-1), 0);
}

TEST(Dictionary, UpdateDeleteAndFind)
{
    std::vector<void*> disposed;
    TStDictionary dict(127);
    dict.OnDisposeData = [&](TObject*, void* d) { disposed.push_back(d); };
    dict.Add("a", Ptr(1));
    dict.Add("b", Ptr(2));

    dict.Update("missing", Ptr(9));
    dict.Delete("missing");
    EXPECT_EQ(dict.GetCount(), 2);
    EXPECT_TRUE(disposed.empty());

    dict.Update("A", Ptr(10));
    EXPECT_TRUE(disposed.empty()); // the old data is not disposed
    std::string name = "stale";
    EXPECT_TRUE(dict.Find(Ptr(10), name));
    EXPECT_EQ(name, "a");
    EXPECT_FALSE(dict.Find(Ptr(1), name));
    EXPECT_EQ(name, "");

    dict.Delete("B");
    EXPECT_EQ(disposed, std::vector<void*>{Ptr(2)});
    EXPECT_EQ(dict.GetCount(), 1);
    void* data = nullptr;
    EXPECT_FALSE(dict.Exists("b", data));
}

TEST(Dictionary, ClearDisposesEveryDataOnce)
{
    TOwnedData owned;
    {
        TStDictionary dict(3);
        owned.Attach(dict);
        for (int i = 0; i < 20; ++i)
            dict.Add("n" + std::to_string(i), owned.Make(i));
        dict.Clear();
        EXPECT_EQ(dict.GetCount(), 0);
        EXPECT_EQ(owned.Disposed, 20);
        dict.Add("again", owned.Make(1));
    }
    EXPECT_EQ(owned.Disposed, 21);
    EXPECT_EQ(owned.Live, 0);
}

TEST(Dictionary, IterateMayFreeTheVisitedNode)
{
    auto dict = std::make_unique<TStDictionary>(2);
    for (int i = 0; i < 7; ++i)
        dict->Add("n" + std::to_string(i), Ptr(i));
    int visited = 0;
    EXPECT_EQ(dict->Iterate(
                  [](TStContainer* c, TStNode* node, void* other) {
                      ++*static_cast<int*>(other);
                      return DestroyNode(c, node, nullptr);
                  },
                  &visited),
              nullptr);
    EXPECT_EQ(visited, 7);
    dict->IncNodeProtection(); // its chains now point at freed nodes
    dict.reset();
}

TEST(Dictionary, IterateStopsAtFalse)
{
    TStDictionary dict(1);
    dict.Add("a", Ptr(1));
    dict.Add("b", Ptr(2));
    TStNode* stop = dict.Iterate([](TStContainer*, TStNode* node, void*) { return node->Data != Ptr(1); }, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(static_cast<TStDictNode*>(stop)->GetName(), "a");
    EXPECT_EQ(TStDictionary(3).Iterate([](TStContainer*, TStNode*, void*) { return false; }, nullptr), nullptr);
}

TEST(Dictionary, ItemsRoundTrip)
{
    TStDictionary dict(7);
    for (int i = 0; i < 10; ++i)
        dict.Add("key" + std::to_string(i), Ptr(i));
    TStringList lines;
    dict.GetItems(lines);
    EXPECT_EQ(lines.GetCount(), 10);

    TStDictionary copy(13);
    copy.Add("old", Ptr(99));
    copy.SetItems(lines);
    EXPECT_EQ(Contents(copy), Contents(dict));

    lines.AddObject("KEY3", Ptr(5));
    EXPECT_EQ(ErrorCodeOf([&] { copy.SetItems(lines); }), 54);
}

TEST(Dictionary, Assign)
{
    TStDictionary source(5);
    source.Add("x", Ptr(1));
    source.Add("y", Ptr(2));
    TStDictionary target(11);
    target.Add("z", Ptr(3));
    target.Assign(&source);
    EXPECT_EQ(Contents(target), Contents(source));
    EXPECT_EQ(target.GetHashSize(), 11);

    target.Assign(&target);
    EXPECT_EQ(target.GetCount(), 2);

    TStringList lines;
    lines.AddObject("p", Ptr(7));
    target.Assign(lines);
    EXPECT_EQ(Contents(target), (std::map<std::string, int>{{"p", 7}}));

    TStNode node(nullptr);
    EXPECT_THROW(target.Assign(&node), EConvertError);
}

TEST(DictionaryJoin, MovesNodesAndFreesTheSource)
{
    TOwnedData owned;
    TStDictionary target(7);
    owned.Attach(target);
    target.Add("a", owned.Make(1));
    auto source = std::make_unique<TStDictionary>(3);
    owned.Attach(*source);
    source->Add("b", owned.Make(2));
    source->Add("c", owned.Make(3));

    target.Join(source, false);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(owned.Disposed, 0);
    EXPECT_EQ(target.GetCount(), 3);
    void* data = nullptr;
    ASSERT_TRUE(target.Exists("C", data));
    EXPECT_EQ(*static_cast<int*>(data), 3);
    target.Clear();
    EXPECT_EQ(owned.Live, 0);
}

TEST(DictionaryJoin, DuplicateLeavesBothAsTheyWere)
{
    TOwnedData owned;
    {
        TStDictionary target(1);
        owned.Attach(target);
        target.Add("shared", owned.Make(1));
        target.Add("t", owned.Make(2));
        auto source = std::make_unique<TStDictionary>(1);
        owned.Attach(*source);
        for (const char* name : {"s1", "s2", "SHARED", "s3"})
            source->Add(name, owned.Make(10));
        const auto sourceNames = Names(*source);
        const auto targetNames = Names(target);

        EXPECT_EQ(ErrorCodeOf([&] { target.Join(source, false); }), 54);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(Names(*source), sourceNames);
        EXPECT_EQ(Names(target), targetNames);
        EXPECT_EQ(source->GetCount(), 4);
        EXPECT_EQ(target.GetCount(), 2);
    }
    // Each dictionary disposed its own data once: nothing is shared.
    EXPECT_EQ(owned.Disposed, 6);
    EXPECT_EQ(owned.Live, 0);
}

TEST(DictionaryJoin, NamesThatCollideOnlyUnderTheTargetsEquality)
{
    TStDictionary target(5);
    auto source = std::make_unique<TStDictionary>(5);
    source->dySetEqual(CaseSensitive);
    source->dySetHash(AnsiHashStr);
    source->Add("name", Ptr(1));
    source->Add("NAME", Ptr(2));
    EXPECT_EQ(ErrorCodeOf([&] { target.Join(source, false); }), 54);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(target.GetCount(), 0);
    EXPECT_EQ(Names(target).size(), 0u);
    EXPECT_EQ(source->GetCount(), 2);
    void* data = nullptr;
    EXPECT_TRUE(source->Exists("NAME", data));
    EXPECT_TRUE(source->Exists("name", data));
}

TEST(DictionaryJoin, IgnoredDuplicatesKeepTheTargetsData)
{
    std::vector<void*> disposed;
    TStDictionary target(7);
    target.OnDisposeData = [&](TObject*, void* d) { disposed.push_back(d); };
    target.Add("same", Ptr(1));
    auto source = std::make_unique<TStDictionary>(7);
    source->OnDisposeData = [&](TObject*, void* d) { disposed.push_back(d); };
    source->Add("SAME", Ptr(2));
    source->Add("new", Ptr(3));

    target.Join(source, true);
    EXPECT_EQ(source, nullptr);
    EXPECT_TRUE(disposed.empty());
    EXPECT_EQ(Contents(target), (std::map<std::string, int>{{"new", 3}, {"same", 1}}));
}

TEST(DictionaryJoin, SelfAndNull)
{
    auto dict = std::make_unique<TStDictionary>(7);
    dict->Add("a", Ptr(1));
    std::unique_ptr<TStDictionary> none;
    dict->Join(none, false);
    EXPECT_EQ(dict->GetCount(), 1);

    TStDictionary* const raw = dict.get();
    EXPECT_EQ(ErrorCodeOf([&] { raw->Join(dict, true); }), 52);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->GetCount(), 1);
}

TEST(Dictionary, SharedBetweenThreads)
{
    TStDictionary dict(31);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&dict, t] {
            for (int i = 0; i < 500; ++i) {
                const std::string name = std::to_string(t) + "/" + std::to_string(i);
                dict.Add(name, Ptr(i));
                void* data = nullptr;
                dict.Exists(name, data);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(dict.GetCount(), 2000);
    EXPECT_EQ(Names(dict).size(), 2000u);
}

// ------------------------------------------------------------------ streams

TEST(DictionaryStream, ByteLayout)
{
    TOwnedData owned;
    TStDictionary dict(127);
    owned.Attach(dict);
    dict.Add("abc", owned.Make(5));
    std::vector<std::uint8_t> expected = Header("TStDictionary", "TStDictNode", 127);
    const std::uint8_t entries[] = {1, 6, 3, 'a', 'b', 'c', 2, 5, 0};
    expected.insert(expected.end(), std::begin(entries), std::end(entries));
    EXPECT_EQ(Stored(dict), expected);

    TStDictionary big(1999);
    owned.Attach(big);
    const auto bytes = Stored(big);
    const std::uint8_t sizeTag[] = {3, 0xCF, 0x07};
    EXPECT_TRUE(std::search(bytes.begin(), bytes.end(), std::begin(sizeTag), std::end(sizeTag)) != bytes.end());
}

TEST(DictionaryStream, RoundTripKeepsOrderAndSize)
{
    TOwnedData owned;
    TStDictionary dict(13);
    owned.Attach(dict);
    for (int i = 0; i < 40; ++i)
        dict.Add("name" + std::to_string(i), owned.Make(i * 1000));
    dict.Add(std::string(300, 'L'), owned.Make(-7)); // a long-string tag
    void* data = nullptr;
    dict.Exists("name3", data);

    TStDictionary copy(2);
    owned.Attach(copy);
    copy.Add("dropped", owned.Make(1));
    LoadBytes(copy, Stored(dict));
    EXPECT_EQ(copy.GetHashSize(), 13);
    EXPECT_EQ(copy.GetCount(), 41);
    ASSERT_TRUE(copy.Exists(std::string(300, 'l'), data));
    EXPECT_EQ(*static_cast<int*>(data), -7);
    ASSERT_TRUE(copy.Exists("name39", data));
    EXPECT_EQ(*static_cast<int*>(data), 39000);
    EXPECT_FALSE(copy.Exists("dropped", data));
    EXPECT_EQ(owned.Disposed, 1);
}

TEST(DictionaryStream, FileRoundTripAndFailedStoreKeepsOldFile)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("korvex-stdict-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "dict.bin").string();

    TOwnedData owned;
    TStDictionary dict(7);
    owned.Attach(dict);
    dict.Add("k", owned.Make(42));
    dict.StoreToFile(file);
    const auto before = std::filesystem::file_size(file);

    TStDictionary noHooks(7);
    noHooks.Add("x", Ptr(1));
    EXPECT_EQ(ErrorCodeOf([&] { noHooks.StoreToFile(file); }), 59);
    EXPECT_EQ(std::filesystem::file_size(file), before);

    TStDictionary loaded(3);
    owned.Attach(loaded);
    loaded.LoadFromFile(file);
    void* data = nullptr;
    ASSERT_TRUE(loaded.Exists("K", data));
    EXPECT_EQ(*static_cast<int*>(data), 42);

    TStDictionary noLoad(3);
    EXPECT_EQ(ErrorCodeOf([&] { noLoad.LoadFromFile(file); }), 60);
    std::filesystem::remove_all(dir);
}

TEST(DictionaryStream, WrongClassNames)
{
    struct {
        const char* Class;
        const char* Node;
        int Code;
        const char* Message;
    } const cases[] = {
        {"TStFoo", "TStDictNode", 57, "Container class name TStFoo read from stream is unregistered"},
        {"TStDictNode", "TStDictNode", 61, "Class name on stream differs from object's class"},
        {"tstdictionary", "TStDictNode", 57, "Container class name tstdictionary read from stream is unregistered"},
        {"TStDictionary", "TStBar", 58, "Node class name TStBar read from stream is unregistered"},
        {"TStDictionary", "TStDictionary", 62, "Node class name on stream differs from object's node class"},
    };
    for (const auto& c : cases) {
        TStDictionary dict(7);
        dict.Add("kept?", Ptr(1));
        auto bytes = Header(c.Class, c.Node, 7);
        bytes.push_back(1);
        bytes.push_back(0);
        try {
            LoadBytes(dict, bytes);
            ADD_FAILURE() << c.Class << " " << c.Node << " loaded";
        } catch (const EStContainerError& e) {
            EXPECT_EQ(e.ErrorCode, c.Code);
            EXPECT_EQ(e.GetMessage(), c.Message);
        }
        EXPECT_EQ(dict.GetCount(), 0);
    }
}

TEST(DictionaryStream, BadSizesAndDuplicates)
{
    TOwnedData owned;
    TStDictionary dict(7);
    owned.Attach(dict);

    auto zero = Header("TStDictionary", "TStDictNode", 0);
    EXPECT_EQ(ErrorCodeOf([&] { LoadBytes(dict, zero); }), 53);

    // 0x7FFFFFFF bins.
    std::vector<std::uint8_t> huge = Header("TStDictionary", "TStDictNode", 0);
    huge.resize(huge.size() - 2);
    for (const int b : {4, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0})
        huge.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(ErrorCodeOf([&] { LoadBytes(dict, huge); }), 53);

    auto dup = Header("TStDictionary", "TStDictNode", 7);
    for (const int b : {1, 6, 1, int('a'), 2, 1, 6, 1, int('A'), 2, 2, 0})
        dup.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(ErrorCodeOf([&] { LoadBytes(dict, dup); }), 54);
    EXPECT_EQ(dict.GetCount(), 0);
    EXPECT_EQ(owned.Live, 0); // the second 'a' was disposed, and the first by the clean-up
}

TEST(DictionaryStream, TruncatedStreamsRaiseAndLeaveNothing)
{
    TOwnedData owned;
    TStDictionary dict(5);
    owned.Attach(dict);
    for (int i = 0; i < 6; ++i)
        dict.Add("entry" + std::to_string(i), owned.Make(i));
    const auto bytes = Stored(dict);

    for (std::size_t len = 0; len < bytes.size(); ++len) {
        TStDictionary target(5);
        owned.Attach(target);
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(len));
        EXPECT_THROW(LoadBytes(target, cut), Exception) << "length " << len;
        EXPECT_EQ(target.GetCount(), 0);
    }
    dict.Clear();
    EXPECT_EQ(owned.Live, 0);
}

TEST(DictionaryStream, HugeStoredNameLengthIsRefused)
{
    TStDictionary dict(5);
    dict.SetLoadData([](TReader& r) { return Ptr(r.ReadInteger()); });
    auto bytes = Header("TStDictionary", "TStDictNode", 5);
    for (const int b : {1, 12, 0xFF, 0xFF, 0xFF, 0x7F, int('a')})
        bytes.push_back(static_cast<std::uint8_t>(b));
    EXPECT_THROW(LoadBytes(dict, bytes), EReadError);
    EXPECT_EQ(dict.GetCount(), 0);
}
