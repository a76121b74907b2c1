// Block indent and unindent: the lines a selection touches shift as one
// undo step.
#include "memoinput.h"

namespace {

class TMemoIndent : public TMemoInput {};

} // namespace

TEST_F(TMemoIndent, IndentTouchesTheSelectedLinesOnlyAndUndoesInOneStep)
{
    const std::string text = "l1\rl2\rl3\rl4\rl5\r";
    Put(text);
    Memo->SetIndentStep(4);
    Select(3, 12); // line 2 up to the start of line 5
    Key(Qt::Key_K, Qt::ControlModifier);
    Key(Qt::Key_I);
    EXPECT_EQ(Text(), "l1\r    l2\r    l3\r    l4\rl5\r");
    EXPECT_EQ(Selection(), (TChRange{3, 24}));
    Memo->ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(Text(), text) << "all twelve spaces in one step";
    EXPECT_FALSE(Memo->Perform(EM_CANUNDO, 0, 0));
}

TEST_F(TMemoIndent, UnindentRemovesBlanksUpToTheStepAndUndoPutsThemBack)
{
    Memo->SetIndentStep(2);
    Put("\t  a\r\rb\r   c\r");
    Select(0, 12);
    Key(Qt::Key_K, Qt::ControlModifier);
    Key(Qt::Key_U);
    EXPECT_EQ(Text(), " a\r\rb\r c\r") << "TAB and one space; the empty line untouched";
    Memo->ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(Text(), "\t  a\r\rb\r   c\r") << "the TAB comes back as a TAB";
}

TEST_F(TMemoIndent, CountsAndTabsOfTheMessages)
{
    Put("ab\rcd\r");
    Select(0, 6);
    Memo->Perform(SMM_INDENT, 3, 0);
    EXPECT_EQ(Text(), "   ab\r   cd\r");
    Memo->Perform(SMM_UNDENT, 5, 0);
    EXPECT_EQ(Text(), "ab\rcd\r") << "at most the count, only blanks";
    Select(0, 3);
    Memo->SetIndentStep(1);
    Memo->Perform(SMM_INDENT, 0, 1);
    EXPECT_EQ(Text(), "\tab\rcd\r") << "a TAB under smoUseTAB when asked";
    Options(0, smoUseTAB);
    Select(0, 3);
    Memo->Perform(SMM_INDENT, 0, 1);
    EXPECT_EQ(Text(), " \tab\rcd\r") << "spaces without smoUseTAB";
}

TEST_F(TMemoIndent, NothingSelectedChangesNothing)
{
    Put("  ab\rcd");
    Select(3, 3);
    Memo->ExecuteCommand(caBLOCKIND, 0, false);
    Memo->ExecuteCommand(caBLOCKUND, 0, false);
    EXPECT_EQ(Text(), "  ab\rcd");
    EXPECT_FALSE(Memo->GetModified());
    EXPECT_FALSE(Memo->Perform(EM_CANUNDO, 0, 0));
}

TEST_F(TMemoIndent, WrappedParagraphsShiftOnlyTheirFirstRow)
{
    Memo->SetWrapAtColumn(10);
    Options(smoWordWrap);
    Memo->SetIndentStep(2);
    Put("one two three four five\rsix");
    Select(0, Memo->GetNumChars());
    Memo->ExecuteCommand(caBLOCKIND, 0, false);
    EXPECT_EQ(Text().find("  one two"), 0u);
    std::string joined;
    for (const char c : Text())
        joined += c;
    EXPECT_NE(joined.find("\r  six"), std::string::npos);
    EXPECT_EQ(std::count(joined.begin(), joined.end(), ' ') - 4, 4) << "one indent per paragraph";
    ExpectStoreHolds(Store(), Text());
}
