// Find and replace in the editor control: by message, programmatic, and
// through the Find and Replace dialogs driven by their fields and buttons.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

#include "editor/engine/edstream.h"
#include "editor/engine/skiptable.h"
#include "memohelp.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/finddialog.h"
#include "storecheck.h"

namespace {

class TMemoFind : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        SetDialogAnswerer([this](TDialogRequest& r) {
            Asked.push_back(r);
            if (Answers.empty())
                return int{mrOk};
            const int a = Answers.front();
            Answers.erase(Answers.begin());
            return a;
        });
    }
    void TearDown() override
    {
        SetDialogAnswerer(nullptr);
        TMemoTest::TearDown();
    }
    std::string Text() const { return StoreText(*Memo->GetTextBuffer()); }
    std::int32_t Find(unsigned options, const char* text)
    {
        return static_cast<std::int32_t>(Memo->Perform(SMM_FIND, options, reinterpret_cast<LPARAM>(text)));
    }
    TReplaceDialog& OpenReplace(const std::string& find, const std::string& with)
    {
        Memo->Perform(SMM_REPLACE, 0, 0);
        TReplaceDialog& d = *Memo->GetReplaceDialog();
        d.FindEdit()->setText(QString::fromStdString(find));
        d.ReplaceEdit()->setText(QString::fromStdString(with));
        return d;
    }

    std::vector<TDialogRequest> Asked;
    std::vector<int> Answers;
};

TEST_F(TMemoFind, SearchTable)
{
    // "cat" inside "concatenate", alone, and at the very end glued to a word.
    const std::string text = "concatenate Cat cat\rcats";
    struct TCase {
        unsigned Options;
        const char* Pattern;
        std::int32_t From; // caret
        std::int32_t Expected;
    };
    const unsigned now = sfoSearchNow;
    const TCase cases[] = {
        {now, "cat", 0, 3},
        {now | sfoMatchCase, "Cat", 0, 12},
        {now, "Cat", 4, 12},
        {now | sfoWholeWord, "cat", 0, 12},
        {now | sfoWholeWord | sfoMatchCase, "cat", 0, 16},
        {now | sfoWholeWord | sfoMatchCase, "cat", 17, -1}, // "cats" at the end is no whole word
        {now, "cats", 0, 20},
        {now, "s", 0, 23},                                 // the last character
        {now | sfoBackward, "cat", 24, 20},
        {now | sfoBackward | sfoMatchCase, "Cat", 24, 12},
        {now | sfoBackward | sfoWholeWord, "cat", 19, 16},
        {now | sfoBackward | sfoWholeWord, "cat", 18, 12},
        {now | sfoBackward, "cat", 3, -1},
        {now, "dog", 0, -1},
        {now | sfoRegExpr, "c[a-z]+e", 0, 0},
        {now | sfoRegExpr, "^cats", 0, 20},
        {now | sfoRegExpr | sfoBackward, "ca", 24, 20},
        {now | sfoRegExpr, "zz+", 0, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Pattern) + " from " + std::to_string(c.From));
        SetText(text);
        Select(c.From, c.From);
        EXPECT_EQ(Find(c.Options, c.Pattern), c.Expected);
    }
    EXPECT_TRUE(Asked.empty());
}

TEST_F(TMemoFind, APlainFindAnswersTheIndexAndLeavesTheSelection)
{
    SetText("int a;\rint b;\r");
    Select(2, 1);
    EXPECT_EQ(Find(sfoSearchNow, "int"), 7);
    EXPECT_EQ(Selection(), (TChRange{2, 1}));
    EXPECT_EQ(Memo->GetLastFind(), "int");
}

TEST_F(TMemoFind, NoTextOrAnEmptyDocumentFindsNothing)
{
    EXPECT_EQ(Find(sfoSearchNow, "x"), -1);
    SetText("abc");
    EXPECT_EQ(Find(sfoSearchNow, nullptr), -1);
    EXPECT_EQ(Find(sfoSearchNow, ""), -1);
    std::int32_t pos = 7;
    EXPECT_FALSE(Memo->FindText("", pos, sfoSearchNow));
    EXPECT_EQ(pos, 7);
}

TEST_F(TMemoFind, AForwardSearchFromTheEndReportsNotFoundWithoutSearching)
{
    SetText("ab ab");
    Select(0, 5);
    EXPECT_EQ(Find(sfoSearchNow, "ab"), -1);
    Select(0, 0);
    EXPECT_EQ(Find(sfoSearchNow | sfoBackward, "ab"), -1);
}

TEST_F(TMemoFind, APatternLongerThan255CharactersIsFound)
{
    const std::string pattern = std::string(150, 'x') + std::string(150, 'y');
    SetText(std::string(400, 'y') + pattern + "tail");
    Select(0, 0);
    EXPECT_EQ(Find(sfoSearchNow, pattern.c_str()), 400);
    Select(800, 800);
    EXPECT_EQ(Find(sfoSearchNow | sfoBackward, pattern.c_str()), 400);
}

TEST_F(TMemoFind, FindNextFindsTheFollowingAndBackwardThePrecedingMatch)
{
    SetText("one two one two one");
    std::int32_t pos = -1;
    ASSERT_TRUE(Memo->FindText("one", pos, sfoSearchNow));
    EXPECT_EQ(pos, 0);
    Select(0, 3);
    ASSERT_TRUE(Memo->FindNext(pos));
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(Selection(), (TChRange{8, 11}));
    ASSERT_TRUE(Memo->FindNext(pos));
    EXPECT_EQ(pos, 16);
    EXPECT_FALSE(Memo->FindNext(pos));
    EXPECT_EQ(pos, 16);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, "Search string \"one\" not found.");

    ASSERT_TRUE(Memo->FindText("two", pos, sfoSearchNow | sfoBackward));
    EXPECT_EQ(pos, 12);
    Select(12, 15);
    ASSERT_TRUE(Memo->FindNext(pos));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(Selection(), (TChRange{4, 7}));

    std::string failed;
    Memo->OnSearchFail = [&](TObject*, const std::string& text) { failed = text; };
    EXPECT_FALSE(Memo->FindNext(pos));
    EXPECT_EQ(failed, "two");
    EXPECT_EQ(Asked.size(), 1u);
}

TEST_F(TMemoFind, ARegularExpressionFindSelectsTheMatch)
{
    SetText("x = foo12 + bar7;");
    std::int32_t pos = -1;
    ASSERT_TRUE(Memo->FindText("[a-z]+[0-9]+", pos, sfoSearchNow | sfoRegExpr));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(Selection(), (TChRange{4, 9}));
    ASSERT_TRUE(Memo->FindNext(pos));
    EXPECT_EQ(Selection(), (TChRange{12, 16}));
}

TEST_F(TMemoFind, AnInvalidExpressionShowsTheMessagePatternAndCaret)
{
    SetText("abc");
    EXPECT_EQ(Find(sfoSearchNow | sfoRegExpr, "ab(c"), -1);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Type, mtError);
    const std::string& t = Asked[0].Text;
    const auto first = t.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_FALSE(t.substr(0, first).empty());
    EXPECT_EQ(t.substr(first + 2), "ab(c\r\n   ^");
}

TEST_F(TMemoFind, FindReplaceSelectsTheMatchAndGivesTheReplacement)
{
    SetText("key=value");
    std::string with;
    std::int32_t pos = -1;
    EXPECT_FALSE(Memo->FindReplace("key", "k", sfoNoSearch, with, pos));
    EXPECT_EQ(Selection(), (TChRange{0, 0}));

    ASSERT_TRUE(Memo->FindReplace("=", ":", 0, with, pos));
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(with, ":");
    EXPECT_EQ(Selection(), (TChRange{3, 4}));

    Select(0, 0);
    ASSERT_TRUE(Memo->FindReplace("([a-z]+)=([a-z]+)", "%2", sfoRegExpr, with, pos));
    EXPECT_EQ(Selection(), (TChRange{0, 9}));
    EXPECT_FALSE(with.empty());
}

TEST_F(TMemoFind, ReplacementTemplates)
{
    SetText("first-second");
    std::int32_t pos = -1;
    ASSERT_TRUE(Memo->FindText("ab|ac|fi", pos, sfoSearchNow | sfoRegExpr)); // slots 0, 1, 2 cut "fi"
    ASSERT_EQ(Memo->GetFindRESectionCount(), 2);
    struct TCase {
        const char* Template;
        const char* Expected;
    };
    const TCase cases[] = {
        {"%1-%2", "f-i"},
        {"\\x41", "A"},
        {"\\101", "A"},
        {"%%", "%"},
        {"50%", "50%"},
        {"%q", "q"},
        {"%300x", "x"},      // no section of that number
        {"a\\xg", "a"},      // no hexadecimal digit ends it
        {"a\\400b", "a"},    // a code of 256 or more ends it
        {"\\t\\n\\r\\s\\\\", "\t\r\n \\"},
        {"end\\", "end\\"},
        {"\\q", "q"},
    };
    for (const TCase& c : cases) {
        std::string result = "old";
        Memo->FormReplaceText(c.Template, result);
        EXPECT_EQ(result, c.Expected) << c.Template;
    }
    EXPECT_EQ(Selection(), (TChRange{0, 2}));
}

TEST_F(TMemoFind, ReplaceAllIsOneUndoStepAndShiftsLaterMatches)
{
    SetText("a+a\r");
    Memo->Perform(EM_EMPTYUNDOBUFFER, 0, 0);
    Memo->DoReplaceAll(0, Memo->GetNumChars() - 1, "a", "bb", true, false, *GetTextStream(*Memo->GetTextBuffer(), 0, 0));
    EXPECT_EQ(Text(), "bb+bb\r");
    EXPECT_EQ(Memo->GetSelStart(), 3);
    Memo->Perform(EM_UNDO, 0, 0);
    EXPECT_EQ(Text(), "a+a\r");
}

TEST_F(TMemoFind, ReplaceAllTakesAMatchAtTheLastCharacter)
{
    SetText("xax");
    Memo->DoReplaceAll(0, Memo->GetNumChars() - 1, "x", "yz", true, false, *GetTextStream(*Memo->GetTextBuffer(), 0, 0));
    EXPECT_EQ(Text(), "yzayz");
}

TEST_F(TMemoFind, PromptedReplaceWithNoAllAndCancel)
{
    SetText("a1 a2 a3 a4");
    TReplaceDialog& d = OpenReplace("a", "b");
    Select(0, 0);
    Answers = {mrNo, mrYes, mrCancel};
    d.ReplaceButton()->click();
    EXPECT_EQ(Text(), "a1 b2 a3 a4");
    ASSERT_EQ(Asked.size(), 3u);
    EXPECT_EQ(Asked[0].Text, "Replace this occurence of 'a' with 'b' ?");
    EXPECT_EQ(Asked[0].Buttons, unsigned{mbYes | mbNo | mbCancel | mbAll});
    EXPECT_TRUE(Asked[0].Placed);
    EXPECT_EQ(Asked[0].Left, d.GetPosition().X - 10);
    EXPECT_EQ(Asked[0].Top, d.GetPosition().Y - 10);

    Asked.clear();
    Select(0, 0);
    Answers = {mrNo, mrAll};
    d.ReplaceButton()->click();
    EXPECT_EQ(Text(), "a1 b2 b3 b4");
    EXPECT_EQ(Asked.size(), 2u);
}

TEST_F(TMemoFind, PromptedReplaceTakesAMatchAtTheLastCharacter)
{
    SetText("ab a");
    TReplaceDialog& d = OpenReplace("a", "c");
    Select(0, 0);
    Answers = {mrNo, mrYes, mrOk};
    d.ReplaceButton()->click();
    EXPECT_EQ(Text(), "ab c");
    ASSERT_EQ(Asked.size(), 3u);
    EXPECT_EQ(Asked[2].Text, "Search string \"a\" not found.");
}

TEST_F(TMemoFind, ReplaceAllButtonWithMatchCaseAndWholeWord)
{
    SetText("Max max maximum max");
    TReplaceDialog& d = OpenReplace("max", "min");
    d.MatchCaseBox()->setChecked(true);
    d.WholeWordBox()->setChecked(true);
    Select(0, 0);
    d.ReplaceAllButton()->click();
    EXPECT_EQ(Text(), "Max min maximum min");
    EXPECT_TRUE(Asked.empty());
}

TEST_F(TMemoFind, RegularExpressionReplaceAllUsesTheTemplate)
{
    SetText("ab ab x");
    Memo->Perform(SMM_REPLACE, sfoRegExpr, 0);
    TReplaceDialog& d = *Memo->GetReplaceDialog();
    d.FindEdit()->setText("ab|ac");
    d.ReplaceEdit()->setText("<%2%1>");
    Select(0, 0);
    d.ReplaceAllButton()->click();
    EXPECT_EQ(Text(), "<ba> <ba> x");
}

TEST_F(TMemoFind, PromptedRegularExpressionReplaceExpandsEachMatch)
{
    SetText("ab ac ab");
    Memo->Perform(SMM_REPLACE, sfoRegExpr, 0);
    TReplaceDialog& d = *Memo->GetReplaceDialog();
    d.FindEdit()->setText("ab|ac");
    d.ReplaceEdit()->setText("%2");
    Select(0, 0);
    Answers = {mrYes, mrNo, mrYes, mrOk};
    d.ReplaceButton()->click();
    EXPECT_EQ(Text(), "b ac b");
    ASSERT_EQ(Asked.size(), 4u);
    EXPECT_EQ(Asked[0].Text, "Replace this occurence of 'ab|ac' with 'b' ?");
    EXPECT_EQ(Asked[1].Text, "Replace this occurence of 'ab|ac' with 'c' ?");
    EXPECT_EQ(Asked[3].Text, "Search string \"ab|ac\" not found.");
}

TEST_F(TMemoFind, TheFindDialogSearchesFromItsFieldsAndStepsPastTheLastMatch)
{
    SetText("Beta beta BETA");
    Select(0, 0);
    Memo->Perform(SMM_FIND, 0, 0);
    TFindDialog* d = Memo->GetFindDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(Memo->HideSelection);
    d->FindEdit()->setText("beta");
    d->FindNextButton()->click();
    EXPECT_EQ(Selection(), (TChRange{0, 4}));
    d->FindNextButton()->click();
    EXPECT_EQ(Selection(), (TChRange{5, 9}));
    d->MatchCaseBox()->setChecked(true);
    d->FindNextButton()->click();
    EXPECT_EQ(Selection(), (TChRange{5, 9}));
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, "Search string \"beta\" not found.");
    d->MatchCaseBox()->setChecked(false);
    d->UpButton()->setChecked(true);
    d->FindNextButton()->click();
    EXPECT_EQ(Selection(), (TChRange{0, 4}));

    // Find next repeats the dialog's search without opening it again.
    d->DownButton()->setChecked(true);
    Select(0, 4);
    d->FindNextButton()->click();
    EXPECT_EQ(Selection(), (TChRange{5, 9}));
    d->hide();
    std::int32_t pos = -1;
    ASSERT_TRUE(Memo->FindNext(pos));
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(Selection(), (TChRange{10, 14}));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Asked.size(), 1u);

    // Opening the Replace dialog closes the Find dialog; the selection is
    // its find text.
    Select(10, 14);
    Memo->Perform(SMM_REPLACE, 0, 0);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Memo->GetReplaceDialog()->GetFindText(), "BETA");
}

TEST_F(TMemoFind, TokenTextAtPosReadsTheStyledToken)
{
    SetText("int abc;\rx");
    EXPECT_EQ(Memo->GetNumChars(), 10);
    std::int32_t start = -1;
    std::string text = "old";
    Memo->TokenTextAtPos(6, start, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(start, 6);

    // Style bytes as the lexer leaves them: 1 keyword, 2 identifier, 3 rest.
    TLine* first = Memo->GetTextBuffer()->GetBuffer();
    const std::uint8_t styles[] = {1, 1, 1, 3, 2, 2, 2, 3, 3};
    first->Format = std::make_unique<std::uint8_t[]>(first->Len);
    std::copy(std::begin(styles), std::begin(styles) + first->Len, first->Format.get());
    Memo->TokenTextAtPos(6, start, text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(start, 4);
    Memo->TokenTextAtPos(0, start, text);
    EXPECT_EQ(text, "int");
    EXPECT_EQ(start, 0);
    // The next record has no style bytes: the walk ends at it.
    Memo->TokenTextAtPos(8, start, text);
    EXPECT_EQ(text, ";\r");
    EXPECT_EQ(start, 7);
    Memo->TokenTextAtPos(9, start, text);
    EXPECT_EQ(text, "");
    Memo->TokenTextAtPos(50, start, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(start, 50);
}

} // namespace
