#include <gtest/gtest.h>

#include "platform/rtl/component.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/list.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"

namespace {

TEST(StringList, TextSplitsAtEveryLineBreakForm)
{
    TStringList list;
    list.SetText("a\r\nb\nc\rd\r\n\r\ne");
    ASSERT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list[0], "a");
    EXPECT_EQ(list[3], "d");
    EXPECT_EQ(list[4], "");
    EXPECT_EQ(list[5], "e");
    EXPECT_EQ(list.GetText(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
}

TEST(StringList, SortedListKeepsOrderAndDuplicateRule)
{
    TStringList list;
    list.SetSorted(true);
    list.Add("pear");
    list.Add("Apple");
    list.Add("banana");
    EXPECT_EQ(list.GetCommaText(), "Apple,banana,pear");
    EXPECT_EQ(list.Add("APPLE"), 0); // dupIgnore answers the existing index
    EXPECT_EQ(list.GetCount(), 3);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("PEAR"), EStringListError);
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    int index = -1;
    EXPECT_FALSE(list.Find("cherry", index));
    EXPECT_EQ(index, 2);
}

TEST(StringList, CaseSensitivityAffectsLookup)
{
    TStringList list;
    list.Add("Name");
    EXPECT_EQ(list.IndexOf("NAME"), 0);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("NAME"), -1);
}

TEST(StringList, NamesValuesAndObjects)
{
    TStringList list;
    int a = 1;
    list.AddObject("Item_1=first", &a);
    list.SetValue("User_1", "me");
    EXPECT_EQ(list.GetValue("item_1"), "first");
    EXPECT_EQ(list.GetName(1), "User_1");
    EXPECT_EQ(list.GetObject(0), &a);
    EXPECT_EQ(list.IndexOfObject(&a), 0);
    list.SetValue("Item_1", "");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_THROW(list.Get(5), EStringListError);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt)
{
    TStringList list;
    list.SetCommaText(R"(a, "b c", "d""e",,f)");
    ASSERT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list[1], "b c");
    EXPECT_EQ(list[2], "d\"e");
    EXPECT_EQ(list[3], "");
    EXPECT_EQ(list.GetCommaText(), R"(a,"b c","d""e","",f)");
}

TEST(StringList, StreamRoundTrip)
{
    TStringList list;
    list.Add("one");
    list.Add("two");
    TMemoryStream s;
    list.SaveToStream(s);
    s.SetPosition(0);
    TStringList back;
    back.LoadFromStream(s);
    EXPECT_TRUE(back.Equals(list));
}

TEST(StringList, ChangeEventsAreDeferredDuringUpdate)
{
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TStringList*) { ++changes; };
    list.Add("a");
    EXPECT_EQ(changes, 1);
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    EXPECT_EQ(changes, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
}

TEST(List, IndexErrorsAndReordering)
{
    TList list;
    int a, b, c;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Move(0, 2);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[2], &a);
    list.Exchange(0, 1);
    EXPECT_EQ(list[0], &c);
    EXPECT_EQ(list.Remove(&b), 1);
    EXPECT_EQ(list.Remove(&b), -1);
    try {
        list.Get(2);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (2)");
    }
    list.Put(0, nullptr);
    list.Pack();
    EXPECT_EQ(list.GetCount(), 1);
}

struct RecordingComponent : TComponent {
    RecordingComponent(TComponent* owner, std::vector<std::string>& log, std::string name)
        : TComponent(owner), Log(log)
    {
        SetName(std::move(name));
    }
    ~RecordingComponent() override { Log.push_back("free " + GetName()); }
    std::vector<std::string>& Log;
};

TEST(Component, OwnerFreesWhatItOwnsLastCreatedFirst)
{
    std::vector<std::string> log;
    {
        RecordingComponent owner(nullptr, log, "owner");
        new RecordingComponent(&owner, log, "first");
        auto* second = new RecordingComponent(&owner, log, "second");
        EXPECT_EQ(owner.GetComponentCount(), 2);
        EXPECT_EQ(owner.FindComponent("SECOND"), second);
        delete second; // leaves its owner's list
        EXPECT_EQ(owner.GetComponentCount(), 1);
    }
    const std::vector<std::string> expected{"free second", "free owner", "free first"};
    EXPECT_EQ(log, expected);
}

} // namespace
