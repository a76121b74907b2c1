#include "editor/engine/undostack.h"

#include <gtest/gtest.h>

#include <random>

#include "editor/engine/textstore.h"
#include "storecheck.h"

namespace {

// A plain stack recording what it discards.
struct TRecordingStack : TStack {
    std::vector<std::intptr_t> Discarded;
    TRecordingStack()
    {
        OnClearUp = [this](std::intptr_t i) { Discarded.push_back(i); };
    }
    // The base's destructor runs after Discarded is gone.
    ~TRecordingStack() override { OnClearUp = nullptr; }
};

std::vector<std::intptr_t> Items(const TStack& s)
{
    std::vector<std::intptr_t> items;
    for (const TStackEntry* e = s.GetBottom(); e; e = e->Above)
        items.push_back(e->Item);
    return items;
}

} // namespace

TEST(Stack, PushAfterUndoDiscardsTheRedoPart)
{
    TRecordingStack s;
    s.Push('a', 0);
    s.Push('b', 0);
    EXPECT_EQ(s.PopLeave(), 'b');
    s.Push('c', 0);
    EXPECT_EQ(s.Discarded, (std::vector<std::intptr_t>{'b'}));
    EXPECT_EQ(Items(s), (std::vector<std::intptr_t>{'a', 'c'}));
    EXPECT_EQ(s.CursorItem(), 'c');
    EXPECT_EQ(s.GetCount(), 2);
}

TEST(Stack, PushAfterEverythingWasUndone)
{
    TRecordingStack s;
    s.Push('a', 5);
    s.PopLeave();
    EXPECT_EQ(s.GetCursor(), nullptr);
    EXPECT_EQ(s.GetCount(), 0);
    s.Push('b', 0);
    EXPECT_EQ(s.Discarded, (std::vector<std::intptr_t>{'a'}));
    EXPECT_EQ(Items(s), (std::vector<std::intptr_t>{'b'}));
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_EQ(s.GetMemUsed(), StackEntryCharge);
}

TEST(Stack, PopThenPush)
{
    TRecordingStack s;
    s.Push('a', 1);
    s.Push('b', 2);
    EXPECT_EQ(s.Pop(), 'b');
    s.Push('c', 3);
    EXPECT_EQ(Items(s), (std::vector<std::intptr_t>{'a', 'c'}));
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_EQ(s.GetMemUsed(), 2 * StackEntryCharge + 4);
    EXPECT_TRUE(s.Discarded.empty());
}

TEST(Stack, UnderflowAtEitherEndLeavesTheStackAlone)
{
    TRecordingStack s;
    EXPECT_THROW(s.Pop(), Exception);
    EXPECT_THROW(s.PopLeave(), Exception);
    EXPECT_THROW(s.LiftLeave(), Exception);
    EXPECT_THROW(s.SetStackTopItem(1), Exception);
    s.Push('a', 0);
    try {
        s.LiftLeave();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Stack underflow");
    }
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_EQ(s.PopLeave(), 'a');
    EXPECT_EQ(s.LiftLeave(), 'a');
    EXPECT_TRUE(s.InsAtTop());
}

TEST(Stack, SynchMakesTheNewestCurrent)
{
    TRecordingStack s;
    s.Push(1, 0);
    s.Push(2, 0);
    s.Push(3, 0);
    s.PopLeave();
    s.PopLeave();
    s.Synch();
    EXPECT_EQ(s.CursorItem(), 3);
    EXPECT_EQ(s.GetCount(), 2);
}

TEST(UndoStack, ModifiedFollowsTheSavePoint)
{
    TUndoStack s;
    EXPECT_FALSE(s.GetModified());
    auto marker = std::make_unique<TDoUndoItem>();
    marker->Kind = ukMarker;
    s.PushItem(std::move(marker));
    EXPECT_TRUE(s.GetModified());
    s.MarkSavePoint();
    EXPECT_FALSE(s.GetModified());
    s.PopLeave();
    EXPECT_TRUE(s.GetModified());
    s.LiftLeave();
    EXPECT_FALSE(s.GetModified());
    s.ClearHistory();
    EXPECT_FALSE(s.GetModified());
    EXPECT_EQ(s.SavePointCount, -1);
    EXPECT_EQ(s.GetMemUsed(), 0);
}

TEST(UndoStack, SavePointWithRedoEntriesAbove)
{
    TUndoStack s;
    for (int i = 0; i < 3; ++i) {
        auto marker = std::make_unique<TDoUndoItem>();
        marker->Kind = ukMarker;
        s.PushItem(std::move(marker));
    }
    s.PopLeave();
    s.MarkSavePoint(); // saved after an undo
    EXPECT_FALSE(s.GetModified());
    s.LiftLeave();
    EXPECT_TRUE(s.GetModified());
    s.PopLeave();
    EXPECT_FALSE(s.GetModified());
    // Undo, then a different edit of the same depth.
    s.PopLeave();
    auto other = std::make_unique<TDoUndoItem>();
    other->Kind = ukMarker;
    s.PushItem(std::move(other));
    EXPECT_TRUE(s.GetModified());
}

TEST(UndoStore, EditsUndoRedoAndTheSavePoint)
{
    TTextStore store;
    TChRange sel{0, 0};
    sel = store.ReplaceText(sel, "hello");
    sel = store.ReplaceText(TChRange{5, 5}, " world");
    store.GetUndoStack()->MarkSavePoint();
    EXPECT_FALSE(store.GetModified());
    sel = store.ReplaceText(TChRange{0, 5}, "goodbye\ncruel");
    EXPECT_EQ(sel, (TChRange{13, 13}));
    ExpectStoreHolds(store, "goodbye\rcruel world");
    EXPECT_TRUE(store.GetModified());

    ASSERT_TRUE(store.Undo(sel));
    ExpectStoreHolds(store, "hello world");
    EXPECT_EQ(sel, (TChRange{0, 5}));
    EXPECT_FALSE(store.GetModified());
    ASSERT_TRUE(store.Undo(sel));
    ExpectStoreHolds(store, "hello");
    EXPECT_TRUE(store.GetModified());
    ASSERT_TRUE(store.Redo(sel));
    ASSERT_TRUE(store.Redo(sel));
    ExpectStoreHolds(store, "goodbye\rcruel world");
    EXPECT_FALSE(store.Redo(sel));

    store.Undo(sel);
    store.Undo(sel);
    store.Undo(sel);
    ExpectStoreHolds(store, "");
    EXPECT_FALSE(store.Undo(sel));
    // A new edit after undo discards what could have been redone.
    store.ReplaceText(TChRange{0, 0}, "new");
    EXPECT_FALSE(store.CanRedo());
    EXPECT_FALSE(store.Redo(sel));
    ExpectStoreHolds(store, "new");
}

TEST(UndoStore, TransactionUndoesAsOneStep)
{
    TTextStore store;
    TChRange sel = store.ReplaceText(TChRange{0, 0}, "abc");
    store.UndoTransBegin(14, sel);
    store.UndoTransBegin(16, sel); // transactions do not nest
    sel = store.ReplaceText(sel, "d");
    sel = store.ReplaceText(TChRange{0, 1}, "");
    store.UndoTransEnd(16, sel); // not the open one: ignored
    sel = store.ReplaceText(sel, "e");
    store.UndoTransEnd(14, sel);
    ExpectStoreHolds(store, "ebcd");
    ASSERT_TRUE(store.Undo(sel));
    ExpectStoreHolds(store, "abc");
    EXPECT_EQ(sel, (TChRange{3, 3}));
    ASSERT_TRUE(store.Redo(sel));
    ExpectStoreHolds(store, "ebcd");
    EXPECT_EQ(sel, (TChRange{1, 1}));
}

TEST(UndoStore, RecordingOffLeavesTheHistory)
{
    TTextStore store;
    store.UndoRecording = false;
    store.ReplaceText(TChRange{0, 0}, "abc");
    EXPECT_FALSE(store.GetModified());
    EXPECT_FALSE(store.CanUndo());
}

TEST(UndoStore, AHistoryInABadStateIsClearedNotFollowed)
{
    TTextStore store;
    TChRange sel = store.ReplaceText(TChRange{0, 0}, "abc");
    // A stray text record where a marker belongs.
    auto stray = std::make_unique<TDoUndoItem>();
    stray->Kind = ukText;
    store.GetUndoStack()->PushItem(std::move(stray));
    EXPECT_FALSE(store.Undo(sel));
    EXPECT_EQ(store.GetUndoStack()->GetTop(), nullptr);
    ExpectStoreHolds(store, "abc");
}

TEST(UndoStore, MemoryLimitDropsWholeOldestGroups)
{
    TTextStore store;
    TUndoStack& undo = *store.GetUndoStack();
    undo.MemLimit = 2000;
    TChRange sel{0, 0};
    for (int i = 0; i < 200; ++i) {
        sel = store.ReplaceText(sel, "word ");
        EXPECT_LE(undo.GetMemUsed(), undo.MemLimit);
    }
    // Whatever is left starts with a group's opening marker and undoes cleanly.
    const TDoUndoItem* bottom = UndoItemOf(undo.GetBottom()->Item);
    EXPECT_EQ(bottom->Kind, ukMarker);
    const std::int32_t groups = undo.GetCount() / 6;
    EXPECT_EQ(undo.GetCount() % 6, 0);
    for (int i = 0; i < groups; ++i)
        ASSERT_TRUE(store.Undo(sel));
    EXPECT_EQ(store.GetNumChars(), (200 - groups) * 5);
    EXPECT_FALSE(store.CanUndo());
}

TEST(UndoStore, MemoryLimitWhileEverythingIsUndoneKeepsRedoIntact)
{
    TTextStore store;
    TUndoStack& undo = *store.GetUndoStack();
    TChRange sel{0, 0};
    sel = store.ReplaceText(sel, "one ");
    sel = store.ReplaceText(sel, "two ");
    store.Undo(sel);
    store.Undo(sel);
    undo.MemLimit = undo.GetMemUsed() - 1;
    undo.ConstrainMemoryUse();
    EXPECT_EQ(undo.GetCount(), 0);
    EXPECT_EQ(undo.GetCursor(), nullptr);
    ASSERT_TRUE(store.Redo(sel));
    ExpectStoreHolds(store, "two ");
}

TEST(UndoStore, RandomEditsUndoneAndRedoneCompletely)
{
    std::mt19937 rng(77);
    TTextStore store;
    store.InsertText(0, "line one\rline two\rline three\r");
    const std::string original = StoreText(store);
    std::vector<std::string> states{original};
    TChRange sel{0, 0};
    for (int i = 0; i < 300; ++i) {
        const auto n = store.GetNumChars();
        const std::int32_t a = static_cast<std::int32_t>(rng() % (n + 1));
        const std::int32_t b = std::min<std::int32_t>(n, a + static_cast<std::int32_t>(rng() % 8));
        const char* texts[] = {"", "x", "yz\r", "\r\r", "tab\there"};
        const char* text = texts[rng() % 5];
        sel = store.ReplaceText(TChRange{b, a}, text);
        // An edit that changed nothing is no undo step.
        if (a != b || *text)
            states.push_back(StoreText(store));
    }
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(store.Undo(sel));
        ASSERT_EQ(StoreText(store), states[i - 1]) << i;
    }
    ExpectStoreHolds(store, original);
    for (size_t i = 1; i < states.size(); ++i)
        ASSERT_TRUE(store.Redo(sel));
    ExpectStoreHolds(store, states.back());
}

TEST(UndoStack, IteratorStepsOverTransactions)
{
    TTextStore store;
    TChRange sel{0, 0};
    store.UndoTransBegin(14, sel);
    sel = store.ReplaceText(sel, "a");
    store.UndoTransEnd(14, sel);
    store.UndoTransBegin(15, sel);
    sel = store.ReplaceText(sel, "b");
    store.UndoTransEnd(15, sel);
    TUndoStack& undo = *store.GetUndoStack();
    std::intptr_t out = 0;
    EXPECT_EQ(undo.Iterator(1, out), 8000);
    EXPECT_EQ(undo.Iterator(4, out), 1);
    EXPECT_EQ(out, 15);
    EXPECT_EQ(undo.Iterator(16, out), 15);
    EXPECT_EQ(undo.Iterator(16, out), 14);
    EXPECT_EQ(undo.Iterator(16, out), 8002);
    EXPECT_EQ(undo.Iterator(99, out), 8001);
}
