#include "editor/engine/custombookmarks.h"

#include <gtest/gtest.h>

#include "editor/engine/textstore.h"

namespace {

struct BookmarksTest : ::testing::Test {
    std::vector<std::string> Freed; // outlives the list, which reports to it
    TCustomBookmarks Marks;
    void SetUp() override
    {
        Marks.OnFree = [this](TObject* sender, const std::string& name) {
            EXPECT_EQ(sender, &Marks);
            Freed.push_back(name);
        };
    }
    // The chain in order, checked against the names.
    std::vector<std::pair<std::string, std::int32_t>> Chain() const
    {
        std::vector<std::pair<std::string, std::int32_t>> out;
        const TCustBookmark* prev = nullptr;
        for (const TCustBookmark* b = Marks.GetBookmarks(); b; prev = b, b = b->Next) {
            EXPECT_EQ(b->Prev, prev);
            if (prev) {
                EXPECT_LE(prev->Position, b->Position);
            }
            EXPECT_EQ(Marks.SeekBookmarkByName(b->bmName), b->Position) << b->bmName;
            out.emplace_back(b->bmName, b->Position);
        }
        EXPECT_EQ(Marks.GetNames().GetCount(), static_cast<int>(out.size()));
        return out;
    }
    using Chain_t = std::vector<std::pair<std::string, std::int32_t>>;
};

} // namespace

TEST_F(BookmarksTest, InsertionsMoveBookmarksAtOrAfterTheOffset)
{
    Marks.AddBookmark("a", 10);
    Marks.AddBookmark("b", 20);
    Marks.Adding(5, 10);
    EXPECT_EQ(Chain(), (Chain_t{{"a", 15}, {"b", 25}}));
    Marks.Adding(5, 16);
    EXPECT_EQ(Chain(), (Chain_t{{"a", 15}, {"b", 30}}));
}

TEST_F(BookmarksTest, DeletionsFreeBookmarksInsideAndMoveLaterOnes)
{
    Marks.AddBookmark("a", 10);
    Marks.AddBookmark("b", 14);
    Marks.AddBookmark("c", 20);
    Marks.Removing(5, 12);
    EXPECT_EQ(Chain(), (Chain_t{{"a", 10}, {"c", 15}}));
    EXPECT_EQ(Freed, (std::vector<std::string>{"b"}));
    EXPECT_EQ(Marks.SeekBookmarkByName("b"), -1);
}

TEST_F(BookmarksTest, AddingAnExistingNameReplacesIt)
{
    Marks.AddBookmark("a", 10);
    Marks.AddBookmark("b", 5);
    Marks.AddBookmark("a", 3);
    EXPECT_EQ(Chain(), (Chain_t{{"a", 3}, {"b", 5}}));
    EXPECT_EQ(Marks.SeekBookmarkByName("zz"), -1);
    EXPECT_TRUE(Freed.empty());
    Marks.DeleteBookmark("zz"); // unknown: ignored
    EXPECT_EQ(Chain().size(), 2u);
}

TEST_F(BookmarksTest, TwoAtOnePositionAreDeletedByName)
{
    Marks.AddBookmark("x", 7);
    Marks.AddBookmark("y", 7);
    Marks.DeleteBookmark("x");
    EXPECT_EQ(Chain(), (Chain_t{{"y", 7}}));
    Marks.AddBookmark("x", 7);
    Marks.DeleteBookmark("y");
    EXPECT_EQ(Chain(), (Chain_t{{"x", 7}}));
    EXPECT_TRUE(Freed.empty()); // deleting by name tells nobody
}

TEST_F(BookmarksTest, RangeDeletionAndClearKeepNamesInStep)
{
    Marks.AddBookmark("a", 1);
    Marks.AddBookmark("b", 5);
    Marks.AddBookmark("c", 9);
    Marks.DeleteBookmarkRange(9, 5);
    EXPECT_EQ(Chain(), (Chain_t{{"a", 1}}));
    EXPECT_EQ(Freed, (std::vector<std::string>{"b", "c"}));
    Marks.AddBookmark("d", 4);
    TStringList listed;
    Marks.RetrieveBookmarks(listed);
    EXPECT_EQ(listed.GetText(), "a\r\nd\r\n");
    Marks.ClearAll();
    EXPECT_EQ(Chain().size(), 0u);
    EXPECT_EQ(Freed, (std::vector<std::string>{"b", "c", "a", "d"}));
}

TEST_F(BookmarksTest, FollowTheStoreThroughEdits)
{
    TTextStore store;
    store.InsertText(0, "first\rsecond\rthird\r");
    TCustomBookmarks& marks = store.GetBookmarks();
    marks.AddBookmark("second", 6);
    marks.AddBookmark("third", 13);
    // The editor tells the list of each insertion and deletion.
    store.InsertText(0, "new\r");
    marks.Adding(4, 0);
    EXPECT_EQ(store.GetText(marks.SeekBookmarkByName("second"), marks.SeekBookmarkByName("second") + 6), "second");
    store.DeleteText(4, 17); // "first\rsecond\r"
    marks.Removing(13, 4);
    EXPECT_EQ(marks.SeekBookmarkByName("second"), -1);
    EXPECT_EQ(marks.SeekBookmarkByName("third"), 4);
    EXPECT_EQ(store.GetText(4, 9), "third");
}

namespace {

struct MarkListTest : ::testing::Test {
    std::vector<TMarkObject*> Changed;
    std::vector<std::pair<std::int32_t, std::int32_t>> Freed;
    TObjectList List{[this](TMarkObject* m) { Changed.push_back(m); },
                     [this](TMarkObject* m) { Freed.emplace_back(m->StartPos, m->EndPos); }};

    std::vector<std::pair<std::int32_t, std::int32_t>> Ranges() const
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const TMarkObject* m = List.GetHead(); m; m = m->Next)
            out.emplace_back(m->StartPos, m->EndPos);
        return out;
    }
    using R = std::vector<std::pair<std::int32_t, std::int32_t>>;
};

} // namespace

TEST_F(MarkListTest, DeletionShiftsShrinksAndFrees)
{
    List.AddMark({30, 40}, 1, 0);
    List.AddMark({20, 2}, 2, 0); // put in order
    EXPECT_EQ(Ranges(), (R{{2, 20}, {30, 40}}));
    List.Removing({5, 10}, true);
    EXPECT_EQ(Ranges(), (R{{2, 15}, {25, 35}}));
    EXPECT_EQ(Changed.size(), 2u);
    List.Removing({0, 50}, true);
    EXPECT_EQ(Ranges(), R{});
    EXPECT_EQ(Freed, (R{{2, 15}, {25, 35}}));
}

TEST_F(MarkListTest, InsertionMovesLaterMarksAndGrowsOnesEndingThere)
{
    List.AddMark({2, 20}, 1, 0);
    List.AddMark({30, 40}, 1, 0);
    List.Adding(20, 3);
    EXPECT_EQ(Ranges(), (R{{2, 23}, {33, 43}}));
    List.Adding(100, 3);
    EXPECT_EQ(Changed.size(), 2u);
}

TEST_F(MarkListTest, PartlyDeletedMarksKeepTheirTextOutsideTheRange)
{
    List.AddMark({2, 8}, 1, 0);
    List.AddMark({10, 20}, 1, 0);
    List.Removing({6, 12}, true);
    EXPECT_EQ(Ranges(), (R{{2, 6}, {6, 14}}));
    EXPECT_TRUE(Freed.empty());
}

TEST_F(MarkListTest, NextInRangeWalksTheOverlappingMarks)
{
    TMarkObject* a = List.AddMark({2, 15}, 1, 7);
    TMarkObject* b = List.AddMark({13, 20}, 2, 8);
    List.AddMark({30, 31}, 3, 9);
    const TChRange range{12, 14};
    EXPECT_EQ(List.NextInRange(range, nullptr), a);
    EXPECT_EQ(List.NextInRange(range, a), b);
    EXPECT_EQ(List.NextInRange(range, b), nullptr);
    EXPECT_EQ(b->Id, 2);
    EXPECT_EQ(b->UserData, 8);
}

TEST_F(MarkListTest, MoveMarkRelinksInOrderAndDestructionFreesAll)
{
    TMarkObject* a = List.AddMark({1, 2}, 1, 0);
    List.AddMark({5, 6}, 1, 0);
    List.AddMark({9, 10}, 1, 0);
    List.MoveMark(a, 5, 7);
    EXPECT_EQ(Ranges(), (R{{5, 6}, {5, 7}, {9, 10}}));
    std::vector<std::int32_t> freed;
    auto other = std::make_unique<TObjectList>(nullptr, [&](TMarkObject* m) { freed.push_back(m->StartPos); });
    other->AddMark({1, 2}, 0, 0);
    other->AddMark({3, 4}, 0, 0);
    other->AddMark({5, 6}, 0, 0);
    other.reset();
    EXPECT_EQ(freed, (std::vector<std::int32_t>{5, 3, 1}));
}

TEST(LineMarks, ExpandContractAndLookup)
{
    TLineMarks marks;
    marks.AddMark(10, 5, 1);
    marks.AddMark(2, 3, 2);
    marks.AddMark(20, 2, 3);
    marks.Expand(12, 4); // inside the first: it grows; later ones move
    TChRange r;
    ASSERT_TRUE(marks.IsMarkPresent(11, 7, r));
    EXPECT_EQ(r, (TChRange{10, 9}));
    EXPECT_FALSE(marks.IsMarkPresent(11, 9, r));
    marks.Expand(24, 1); // at a mark's offset: left as it is
    ASSERT_TRUE(marks.IsMarkPresent(24, 2, r));
    marks.Contract(3, 10); // cuts the tail of [2,5) and the head of [10,19)
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    for (const TLineMark* m = marks.GetHead(); m; m = m->Next)
        seen.emplace_back(m->Offset, m->Length);
    EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}, {3, 6}, {14, 2}}));
    marks.RemoveMark(3);
    seen.clear();
    for (const TLineMark* m = marks.GetHead(); m; m = m->Next)
        seen.emplace_back(m->Offset, m->Length);
    EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{14, 2}}));
}
