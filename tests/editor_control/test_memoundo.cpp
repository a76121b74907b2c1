// Undo and redo in the editor control: groups, transactions, the Modified
// flag and a history in a bad state.
#include "memohelp.h"
#include "storecheck.h"

namespace {

class TMemoUndo : public TMemoTest {
protected:
    TTextStore& Store() const { return *Memo->GetTextBuffer(); }
    std::string Text() const { return StoreText(Store()); }
    TUndoStack& Stack() const { return *Memo->GetUndoStack(); }
    void Type(const std::string& text) { Memo->SetSelText(text); }
};

TEST_F(TMemoUndo, AReplacementIsUndoneAndRedone)
{
    Type("abc");
    Select(1, 2);
    Type("XY\n");
    EXPECT_EQ(Text(), "aXY\rc");
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 1);
    Memo->Perform(EM_UNDO, 0, 0);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Selection(), (TChRange{1, 2}));
    EXPECT_EQ(Memo->Perform(SMM_CANREDO, 0, 0), 1);
    Memo->Perform(SMM_REDO, 0, 0);
    EXPECT_EQ(Text(), "aXY\rc");
    EXPECT_EQ(Selection(), (TChRange{4, 4}));
    Memo->DoUndo();
    Memo->DoUndo();
    EXPECT_EQ(Text(), "");
    Memo->DoUndo(); // nothing left
    EXPECT_EQ(Text(), "");
    ExpectStoreHolds(Store(), "");
}

TEST_F(TMemoUndo, TypingThreeKeysIsUndoneKeyByKey)
{
    for (const char* key : {"a", "b", "c"}) {
        Memo->UndoTransBegin(utTyping);
        Type(key);
        Memo->UndoTransEnd(utTyping);
    }
    for (const char* expected : {"ab", "a", ""}) {
        Memo->DoUndo();
        EXPECT_EQ(Text(), expected);
    }
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
}

TEST_F(TMemoUndo, ATransactionIsUndoneAsOneStepWithTheGroupsInsideIt)
{
    Type("start ");
    Memo->UndoTransBegin(utReplace);
    Type("one ");
    Memo->UndoTransBegin(utTyping); // ignored: transactions do not nest
    Type("two ");
    Memo->UndoTransEnd(utTyping); // another id: ignored
    Select(0, 1);
    Type("S");
    Memo->UndoTransEnd(utReplace);
    EXPECT_EQ(Text(), "Start one two ");
    Memo->DoUndo();
    EXPECT_EQ(Text(), "start ");
    EXPECT_EQ(Selection(), (TChRange{6, 6}));
    Memo->DoReDo();
    EXPECT_EQ(Text(), "Start one two ");
}

TEST_F(TMemoUndo, CutIsUndoneInOneStepWithItsSelection)
{
    Type("one\rtwo\rthree");
    Select(2, 9);
    Memo->CutToClipboard();
    EXPECT_EQ(Text(), "onhree");
    Memo->DoUndo();
    EXPECT_EQ(Text(), "one\rtwo\rthree");
    EXPECT_EQ(Selection(), (TChRange{2, 9}));
}

TEST_F(TMemoUndo, ANewEditDiscardsWhatWasUndone)
{
    Type("a");
    Type("b");
    Memo->DoUndo();
    Type("c");
    EXPECT_EQ(Memo->Perform(SMM_CANREDO, 0, 0), 0);
    Memo->DoReDo();
    EXPECT_EQ(Text(), "ac");
}

TEST_F(TMemoUndo, ModifiedFollowsTheSavePointAndTheHistory)
{
    EXPECT_FALSE(Memo->GetModified());
    Type("text");
    EXPECT_TRUE(Memo->GetModified());
    Stack().MarkSavePoint();
    EXPECT_FALSE(Memo->GetModified());
    Memo->DoUndo();
    EXPECT_TRUE(Memo->GetModified());
    Memo->DoReDo();
    EXPECT_FALSE(Memo->GetModified());
    Type("!");
    Memo->Perform(SMM_MODIFIED, SMM_SET, 1); // true changes nothing
    EXPECT_TRUE(Memo->GetModified());
    EXPECT_EQ(Memo->Perform(SMM_MODIFIED, 0, 0), 1);
    Memo->SetModified(false);
    EXPECT_FALSE(Memo->GetModified());
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
    EXPECT_EQ(Memo->Perform(SMM_CANREDO, 0, 0), 0);
    Type("?");
    Memo->Perform(EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_EQ(Memo->Perform(EM_GETMODIFY, 0, 0), 0);
    EXPECT_EQ(Text(), "text!?");
}

TEST_F(TMemoUndo, AnEditThatChangesNothingRecordsNothing)
{
    Type("abc");
    Memo->DoUndo();
    const std::int32_t used = Memo->GetUndoMemUsed();
    Memo->ClearSelection();
    Memo->Perform(SMM_REPLACESEL, 0, 0);
    Memo->Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
    EXPECT_FALSE(Memo->GetModified());
    EXPECT_EQ(Memo->GetUndoMemUsed(), used);
    // What was undone can still be redone.
    Memo->DoReDo();
    EXPECT_EQ(Text(), "abc");
    Stack().MarkSavePoint();
    Memo->UndoTransBegin(utDelete);
    Memo->ClearSelection();
    Memo->UndoTransEnd(utDelete);
    EXPECT_FALSE(Memo->GetModified());
}

TEST_F(TMemoUndo, EditsWithRecordingOffLeaveTheHistoryAlone)
{
    Type("a");
    const std::int32_t used = Memo->GetUndoMemUsed();
    Memo->DoUndoNotify(7, 0, nullptr);
    Type("b");
    Memo->DoUndoNotify(6, 0, nullptr);
    EXPECT_EQ(Memo->GetUndoMemUsed(), used);
    Memo->DoUndo();
    EXPECT_EQ(Text(), "b");
}

TEST_F(TMemoUndo, AHistoryInABadStateIsClearedWithoutACrash)
{
    Type("keep");
    // A marker group that was never closed, then a stray range record.
    Memo->PushDoUndoOp(ukMarker, 1, 0);
    Memo->PushDoUndoOp(ukRange, 0, 2);
    Memo->DoUndo();
    EXPECT_EQ(Text(), "keep");
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
    EXPECT_EQ(Stack().GetMemUsed(), 0);

    Type("!");
    Memo->PushDoUndoOp(ukMarker, 30, utTransBegin);
    Memo->DoReDo(); // nothing above the cursor
    Memo->DoUndo();
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);

    // Phases out of order.
    Type("x");
    EXPECT_THROW(Memo->DoUndoNotify(1, 2, nullptr), ESyntaxMemo);
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
    Memo->DoUndoNotify(1, 1, nullptr);
    try {
        Memo->DoUndoNotify(1, 1, nullptr);
        FAIL() << "no error";
    } catch (const ESyntaxMemo& e) {
        EXPECT_EQ(std::string(e.what()), "Bad transaction log entry");
    }
    Type("y"); // the control goes on working
    EXPECT_EQ(Text(), "keep!xy");
    Memo->DoUndo();
    EXPECT_EQ(Text(), "keep!x");
}

TEST_F(TMemoUndo, AnotherStackCanBeSetAndTakenBack)
{
    Type("a");
    TUndoStack* original = Memo->GetUndoStack();
    auto fresh = TCustomSyntaxMemo::MakeUnDoStack();
    TUndoStack* second = fresh.get();
    Memo->SetUndoStack(std::move(fresh));
    EXPECT_EQ(Memo->Perform(SMM_UNDOSTACK, 0, 0), reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
    Type("b");
    Memo->Perform(SMM_UNDOSTACK, SMM_SET, 0); // no recording
    Type("c");
    EXPECT_FALSE(Memo->GetModified());
    Memo->DoUndo();
    EXPECT_EQ(Text(), "abc");
    Memo->Perform(SMM_UNDOSTACK, SMM_SET, reinterpret_cast<LPARAM>(original));
    Memo->DoUndo();
    EXPECT_EQ(Text(), "bc");
}

} // namespace

namespace {

// The closing marker of each of three typed groups: "a", "b" and "c".
class TMemoExecuteTo : public TMemoUndo {
protected:
    void SetUp() override
    {
        TMemoUndo::SetUp();
        for (const char* key : {"a", "b", "c"}) {
            Type(key);
            Ends.push_back(Stack().GetTop());
        }
        ASSERT_EQ(Text(), "abc");
    }
    void ExecuteTo(const TStackEntry* entry)
    {
        TMemoUndoReplay editor(*Memo);
        Stack().ExecuteTo(entry, editor);
    }
    std::vector<const TStackEntry*> Ends;
};

} // namespace

TEST_F(TMemoExecuteTo, UndoesDownThroughTheEntrysOperationAndRedoesUpToIt)
{
    ExecuteTo(Ends[1]);
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(Stack().GetCursor(), Ends[0]);
    ExecuteTo(Ends[2]);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Stack().GetCursor(), Ends[2]);
    ExecuteTo(Ends[0]);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(Stack().GetCursor(), nullptr);
    // With everything undone the entry lies above the cursor.
    ExecuteTo(Ends[0]);
    EXPECT_EQ(Text(), "a");
    ExpectStoreHolds(Store(), "a");
}

TEST_F(TMemoExecuteTo, AnEntryInsideAGroupStopsTheWalkOnceItIsPassed)
{
    ExecuteTo(Ends[2]->Below);
    EXPECT_EQ(Text(), "ab");
    ExecuteTo(Ends[0]);
    ExecuteTo(Ends[1]->Below);
    EXPECT_EQ(Text(), "ab");
}

TEST_F(TMemoExecuteTo, AnEntryOutsideTheStackDoesNothing)
{
    const TStackEntry stranger;
    ExecuteTo(&stranger);
    ExecuteTo(nullptr);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Stack().GetCursor(), Ends[2]);
}

TEST_F(TMemoExecuteTo, TheReplayRunsInsideTheLinesUpdateWhileTheEditorRedraws)
{
    std::vector<bool> redrawing;
    Memo->OnChange = [&](TObject*) { redrawing.push_back(Memo->GetRedrawOn()); };
    ExecuteTo(Ends[1]);
    // Two undo steps inside the bracket: one change told, as it closes.
    EXPECT_EQ(redrawing, std::vector<bool>{true});
    EXPECT_TRUE(Memo->GetRedrawOn());

    // An editor that does not redraw is left so.
    Memo->Perform(WM_SETREDRAW, 0, 0);
    redrawing.clear();
    ExecuteTo(Ends[2]);
    EXPECT_EQ(Text(), "abc");
    EXPECT_TRUE(redrawing.empty());
    EXPECT_FALSE(Memo->GetRedrawOn());
    Memo->Perform(WM_SETREDRAW, 1, 0);
    Memo->OnChange = nullptr;
}
