// The commands and the default key map: every binding runs its command,
// and the commands move the caret and change the text as they should.
#include <QClipboard>

#include "editor/engine/keymap.h"
#include "memoinput.h"

namespace {

class TMemoCommands : public TMemoInput {
protected:
    void SetUp() override
    {
        TMemoInput::SetUp();
        Memo->OnCommandRecognised = [this](TObject*, int& action) {
            Recognised.push_back(action);
            if (Cancel)
                action = -1; // recorded, not run
        };
    }
    std::vector<int> Recognised;
    bool Cancel = false;
};

struct TBinding {
    Qt::Key Key1;
    Qt::KeyboardModifiers Mods1;
    Qt::Key Key2; // Qt::Key_unknown: none
    int Action;
};

} // namespace

TEST_F(TMemoCommands, EveryDefaultBindingReachesItsCommand)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    std::vector<TBinding> bindings = {
        {Qt::Key_Backspace, ctrl, Qt::Key_unknown, caDELPREVWORD},
        {Qt::Key_Delete, ctrl, Qt::Key_unknown, caDELNEXTWORD},
        {Qt::Key_Left, {}, Qt::Key_unknown, caLEFT},
        {Qt::Key_Right, {}, Qt::Key_unknown, caRIGHT},
        {Qt::Key_Home, {}, Qt::Key_unknown, caLINEHOME},
        {Qt::Key_End, {}, Qt::Key_unknown, caLINEEND},
        {Qt::Key_Up, {}, Qt::Key_unknown, caUP},
        {Qt::Key_Down, {}, Qt::Key_unknown, caDOWN},
        {Qt::Key_PageUp, {}, Qt::Key_unknown, caPAGEUP},
        {Qt::Key_PageDown, {}, Qt::Key_unknown, caPAGEDOWN},
        {Qt::Key_Left, ctrl, Qt::Key_unknown, caWORDLEFT},
        {Qt::Key_Right, ctrl, Qt::Key_unknown, caWORDRIGHT},
        {Qt::Key_Home, ctrl, Qt::Key_unknown, caDOCSTART},
        {Qt::Key_End, ctrl, Qt::Key_unknown, caDOCEND},
        {Qt::Key_X, ctrl, Qt::Key_unknown, caCUT},
        {Qt::Key_C, ctrl, Qt::Key_unknown, caCOPY},
        {Qt::Key_V, ctrl, Qt::Key_unknown, caPASTE},
        {Qt::Key_Delete, {}, Qt::Key_unknown, caDELETE},
        {Qt::Key_Backspace, {}, Qt::Key_unknown, caBACKSPACE},
        {Qt::Key_K, ctrl, Qt::Key_I, caBLOCKIND},
        {Qt::Key_K, ctrl, Qt::Key_U, caBLOCKUND},
        {Qt::Key_Insert, {}, Qt::Key_unknown, caINSTOGGLE},
        {Qt::Key_Y, ctrl, Qt::Key_unknown, caDELETELINE},
        {Qt::Key_Z, ctrl, Qt::Key_unknown, caUNDO},
        {Qt::Key_Z, ctrl | Qt::ShiftModifier, Qt::Key_unknown, caREDO},
        {Qt::Key_K, ctrl, Qt::Key_P, caPRINTSEL},
        {Qt::Key_Up, ctrl, Qt::Key_unknown, caSCROLLUP},
        {Qt::Key_Down, ctrl, Qt::Key_unknown, caSCROLLDOWN},
    };
    for (int n = 0; n <= 9; ++n) {
        bindings.push_back({Qt::Key_K, ctrl, static_cast<Qt::Key>(Qt::Key_0 + n), caSETBOOKMARK0 + n});
        bindings.push_back({Qt::Key_Q, ctrl, static_cast<Qt::Key>(Qt::Key_0 + n), caGOTOBOOKMARK0 + n});
    }
    Put("some text\r");
    Cancel = true;
    for (const TBinding& b : bindings) {
        SCOPED_TRACE(b.Action);
        Recognised.clear();
        Key(b.Key1, b.Mods1);
        if (b.Key2 != Qt::Key_unknown) {
            EXPECT_TRUE(Recognised.empty()) << "the first key of a sequence runs nothing";
            Key(b.Key2);
        }
        EXPECT_EQ(Recognised, std::vector<int>{b.Action});
    }
    // Every command has its name.
    EXPECT_EQ(defKeyController().GetActionCodeName(caLEFT), "Cursor left");
    EXPECT_EQ(defKeyController().GetActionCodeName(caSETBOOKMARK7), "Set Bookmark 7");
    EXPECT_EQ(defKeyController().GetActionCodeName(caSCROLLDOWN), "Scroll display down one line");
    EXPECT_EQ(Text(), "some text\r") << "nothing typed by the swallowed characters";
}

TEST_F(TMemoCommands, UnboundKeysAndUnboundSecondKeysRunNothing)
{
    Put("abc");
    Select(1, 1);
    Key(Qt::Key_F7);
    Key(Qt::Key_K, Qt::ControlModifier);
    Key(Qt::Key_F7); // no second key of Ctrl+K: the sequence is forgotten
    EXPECT_TRUE(Recognised.empty());
    Key(Qt::Key_I); // and I alone is typed again
    EXPECT_TRUE(Recognised.empty());
    EXPECT_EQ(Text(), "aibc");
}

struct TMoveCase {
    const char* Name;
    std::int32_t Anchor;
    std::int32_t Caret;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    TChRange After;
};

// "ab cd\r" 0-5, "xy\r" 6-8, "  ef" 9-12.
TEST_F(TMemoCommands, MovementKeysPlaceTheCaretAndShiftExtends)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const TMoveCase cases[] = {
        {"left", 3, 3, Qt::Key_Left, {}, {2, 2}},
        {"left at the start", 0, 0, Qt::Key_Left, {}, {0, 0}},
        {"right", 3, 3, Qt::Key_Right, {}, {4, 4}},
        {"right at the end", 13, 13, Qt::Key_Right, {}, {13, 13}},
        {"shift right extends", 3, 3, Qt::Key_Right, shift, {3, 4}},
        {"shift left from a selection", 2, 4, Qt::Key_Left, shift, {2, 3}},
        {"right collapses a selection", 1, 4, Qt::Key_Right, {}, {5, 5}},
        {"home", 4, 4, Qt::Key_Home, {}, {0, 0}},
        {"shift end", 1, 1, Qt::Key_End, shift, {1, 5}},
        {"end stops before the line break", 7, 7, Qt::Key_End, {}, {8, 8}},
        {"up keeps the column", 7, 7, Qt::Key_Up, {}, {1, 1}},
        {"down keeps the column", 1, 1, Qt::Key_Down, {}, {7, 7}},
        {"down to a shorter line", 4, 4, Qt::Key_Down, {}, {8, 8}},
        {"shift down", 1, 1, Qt::Key_Down, shift, {1, 7}},
        {"word left inside a word", 4, 4, Qt::Key_Left, ctrl, {3, 3}},
        {"word left from a word start", 3, 3, Qt::Key_Left, ctrl, {0, 0}},
        {"word right", 0, 0, Qt::Key_Right, ctrl, {3, 3}},
        {"word right over a line break", 3, 3, Qt::Key_Right, ctrl, {6, 6}},
        {"document start", 8, 8, Qt::Key_Home, ctrl, {0, 0}},
        {"document end with shift", 8, 8, Qt::Key_End, ctrl | shift, {8, 13}},
        {"page down to the last line", 1, 1, Qt::Key_PageDown, {}, {10, 10}},
        {"page up to the first line", 10, 10, Qt::Key_PageUp, {}, {1, 1}},
    };
    for (const TMoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Put("ab cd\rxy\r  ef");
        Select(c.Anchor, c.Caret);
        Key(c.Key, c.Mods);
        EXPECT_EQ(Selection(), c.After);
        EXPECT_EQ(Text(), "ab cd\rxy\r  ef");
    }
}

TEST_F(TMemoCommands, LineEndAndLastLineEdges)
{
    Put("ab  \rcd");
    Select(0, 0);
    Memo->ExecuteCommand(caLINEEND, 0, false);
    EXPECT_EQ(Selection(), (TChRange{2, 2})) << "after the last non-blank";
    Select(6, 6);
    Memo->ExecuteCommand(caDOWN, 0, false);
    EXPECT_EQ(Selection(), (TChRange{6, 6})) << "a last line without a break stays";
    Memo->SelectAll();
    EXPECT_EQ(Selection(), (TChRange{0, 7})) << "and leaves no column behind for the next selection";
    Put("ab\rcd\r");
    Select(4, 4);
    Memo->ExecuteCommand(caDOWN, 0, false);
    EXPECT_EQ(Selection(), (TChRange{6, 6})) << "below a final break: the end of the text";
    Memo->ExecuteCommand(caUP, 0, false);
    EXPECT_EQ(Selection(), (TChRange{3, 3})) << "up from there: the last record's start";
}

TEST_F(TMemoCommands, PageDownWithExtendKeepsTheAnchorAndScrollsAPage)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line\r";
    Put(text);
    SetClientSize(300, 10 * Memo->GetLineHeight());
    const std::int32_t rows = Memo->GetVisibleRows();
    ASSERT_GT(rows, 1);
    Select(2, 2);
    Memo->ExecuteCommand(caPAGEDOWN, 0, true);
    EXPECT_EQ(Selection().Start, 2);
    EXPECT_EQ(Selection().End, rows * 5) << "the start of the row a page down";
    EXPECT_EQ(Memo->GetTopLineNo(), rows);
}

TEST_F(TMemoCommands, BackspaceAtTheStartLeavesNoOpenTransaction)
{
    Put("xy");
    Memo->ExecuteCommand(caBACKSPACE, 0, false);
    EXPECT_EQ(Text(), "xy");
    EXPECT_FALSE(Memo->GetModified());
    Select(2, 2);
    Type("a");
    Memo->ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(Text(), "xy") << "the typing is undone, nothing else";
    EXPECT_FALSE(Memo->Perform(EM_CANUNDO, 0, 0));
}

TEST_F(TMemoCommands, DeleteAtTheEndLeavesTheTextUnmodified)
{
    Put("ab");
    Select(2, 2);
    Memo->ExecuteCommand(caDELETE, 0, false);
    EXPECT_EQ(Text(), "ab");
    EXPECT_FALSE(Memo->GetModified()) << "an empty transaction leaves nothing behind";
    EXPECT_FALSE(Memo->Perform(EM_CANUNDO, 0, 0));
    Select(1, 1);
    Memo->ExecuteCommand(caDELETE, 0, false);
    EXPECT_EQ(Text(), "a");
    Put("ab\rcd");
    Select(2, 2);
    Memo->ExecuteCommand(caDELETE, 0, false);
    EXPECT_EQ(Text(), "abcd") << "a line break deleted joins the lines";
}

TEST_F(TMemoCommands, DeletePreviousWordIsUndoneInOneStep)
{
    Put("one two three");
    Select(8, 8); // at the start of "three"
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(Text(), "one three");
    EXPECT_EQ(Selection(), (TChRange{4, 4}));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "one two three");
    Select(4, 4);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Text(), "one three");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "one two three");
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), "one three") << "redo";
}

TEST_F(TMemoCommands, ReadOnlyEditorsRunNoEditingCommand)
{
    Put("one two\rthree");
    Memo->ReadOnly = true;
    Select(5, 5);
    const int editing[] = {caDELETE, caBACKSPACE, caDELETELINE, caDELPREVWORD, caDELNEXTWORD, caCUT, caPASTE};
    for (const int action : editing) {
        SCOPED_TRACE(action);
        Select(5, 5);
        Memo->ExecuteCommand(action, 0, false);
        EXPECT_EQ(Text(), "one two\rthree");
    }
    Select(0, 13);
    Memo->ExecuteCommand(caBLOCKIND, 0, false);
    Type("x");
    EXPECT_EQ(Text(), "one two\rthree");
    EXPECT_FALSE(Memo->GetModified()) << "the word deletions leave no transaction behind";
    EXPECT_FALSE(Memo->Perform(EM_CANUNDO, 0, 0));
    Select(0, 0);
    Memo->ExecuteCommand(caRIGHT, 0, false);
    EXPECT_EQ(Selection(), (TChRange{1, 1})) << "moving still works";
}

TEST_F(TMemoCommands, DeleteLineCutAndPaste)
{
    Put("one\rtwo\rthree");
    Select(5, 5);
    Memo->ExecuteCommand(caDELETELINE, 0, false);
    EXPECT_EQ(Text(), "one\rthree");
    Select(0, 3);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), "\rthree");
    Select(6, 6);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), "\rthreeone");
    EXPECT_EQ(Selection(), (TChRange{9, 9}));
}

TEST_F(TMemoCommands, InsertTogglesOverwriteAndReportsTheChange)
{
    int changes = 0;
    Memo->OnChange = [&](TObject*) { ++changes; };
    EXPECT_TRUE(Memo->GetInsMode());
    Key(Qt::Key_Insert);
    EXPECT_FALSE(Memo->GetInsMode());
    EXPECT_GE(changes, 1);
    Memo->SetInsMode(true);
    EXPECT_TRUE(Memo->GetInsMode());
}

TEST_F(TMemoCommands, ScrollCommandsMoveTheViewAndKeepTheCaretInIt)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "line\r";
    Put(text);
    SetClientSize(300, 5 * Memo->GetLineHeight());
    Select(0, 0);
    Memo->ExecuteCommand(caSCROLLDOWN, 0, false);
    EXPECT_EQ(Memo->GetTopLineNo(), 1);
    EXPECT_EQ(Selection(), (TChRange{5, 5})) << "the caret left the top row with the view";
    Memo->ExecuteCommand(caSCROLLUP, 0, false);
    EXPECT_EQ(Memo->GetTopLineNo(), 0);
}

TEST_F(TMemoCommands, ActionsBeyondTheLastDoNothing)
{
    Put("abc");
    Select(1, 1);
    Memo->ExecuteCommand(48, 0, false);
    Memo->ExecuteCommand(255, 0, false);
    EXPECT_EQ(Selection(), (TChRange{1, 1}));
    EXPECT_EQ(Text(), "abc");
}

TEST_F(TMemoCommands, OneTypedCharacterFiresOnChangeOnce)
{
    Put("ab");
    Select(1, 1);
    int changes = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> edits;
    Memo->OnChange = [&](TObject*) { ++changes; };
    Memo->OnTextChange = [&](TObject*, std::int32_t start, std::int32_t extent) { edits.push_back({start, extent}); };
    Type("x");
    EXPECT_EQ(Text(), "axb");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edits, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}}));
    EXPECT_EQ(Selection(), (TChRange{2, 2}));
}

TEST_F(TMemoCommands, CaretAfterTheLineEndFillsWithBlanksWhenTyping)
{
    Options(smoCaretAfterEOL, smoUseTAB);
    ASSERT_TRUE(Memo->GetFixedPitch());
    struct TCase {
        const char* Name;
        const char* Text;
        std::int32_t Caret;
        const char* After;
    };
    const TCase cases[] = {
        {"line with a break", "ab\rcd", 2, "ab  x\rcd"},
        {"last line without a break", "ab\rcd", 5, "ab\rcd  x"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(c.Text);
        Select(c.Caret, c.Caret);
        Key(Qt::Key_Right);
        Key(Qt::Key_Right);
        EXPECT_EQ(Selection(), (TChRange{c.Caret, c.Caret}));
        EXPECT_EQ(Memo->GetCaretControl().GetVisibleColumn(), 5);
        Type("x");
        EXPECT_EQ(Text(), c.After);
        Key(Qt::Key_Left);
        Key(Qt::Key_Left);
        Key(Qt::Key_Left);
        EXPECT_EQ(Memo->GetCaretControl().GetVisibleColumn(), 3);
    }
}

TEST_F(TMemoCommands, ACommandKeySwallowsOnlyItsOwnCharacter)
{
    Put("ab");
    Select(2, 2);
    Key(Qt::Key_Left); // no character follows
    Type("x");
    EXPECT_EQ(Text(), "axb");
    Key(Qt::Key_Backspace); // its character 8 is swallowed, not typed
    EXPECT_EQ(Text(), "ab");
    Type("y");
    EXPECT_EQ(Text(), "ayb");
}
