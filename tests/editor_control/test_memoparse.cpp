// Incremental re-highlighting with the Java tables and small scripts.
#include <functional>
#include <algorithm>

#include "lexhelp.h"
#include "memohelp.h"
#include "storecheck.h"

namespace {

class TMemoParse : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        LoadJava(Parser);
        Memo->SetParser1(&Parser);
    }
    void TearDown() override
    {
        // Removing the parser re-lexes: a test's handler must not outlive what it captured.
        Memo->OnTokenSeen = nullptr;
        Memo->SetParser1(nullptr);
        TMemoTest::TearDown();
    }
    TTextStore& Store() const { return *Memo->GetTextBuffer(); }
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
    }
    std::vector<const std::uint8_t*> Formats() const
    {
        std::vector<const std::uint8_t*> out;
        for (const TLine* line = Store().GetBuffer(); line; line = line->Next)
            out.push_back(line->Format.get());
        return out;
    }
    void ClearRepaint()
    {
        for (TLine* line = Store().GetBuffer(); line; line = line->Next)
            line->Flags &= ~lfRepaint;
    }
    std::uint8_t StyleAt(std::int32_t index) const
    {
        std::int32_t start = 0;
        const TLine* line = Store().LineFromPos(index, &start);
        return line->Format ? line->Format[index - start] : 255;
    }
    static std::string Lines(int n)
    {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "int value" + std::to_string(i) + " = " + std::to_string(i) + ";\r";
        return text;
    }

    TSyntaxMemoParser Parser{nullptr};
};

TEST_F(TMemoParse, TypingInsideAWordRelexesItsRecordOnly)
{
    Put(Lines(40));
    for (const TLine* line = Store().GetBuffer(); line; line = line->Next)
        ASSERT_NE(line->Format, nullptr);
    const auto before = Formats();
    ClearRepaint();
    const std::int32_t at = Store().StartOfLine(Store().LineFromIndex(20)) + 6; // inside "value20"
    Memo->SetSelStart(at);
    Memo->SetSelText("x");
    const auto after = Formats();
    for (size_t i = 0; i < after.size(); ++i) {
        if (i >= 19 && i <= 20)
            continue;
        EXPECT_EQ(after[i], before[i]) << "record " << i;
        EXPECT_EQ(Store().LineFromIndex(static_cast<std::int32_t>(i))->Flags & lfRepaint, 0u) << "record " << i;
    }
    EXPECT_EQ(StyleAt(at), 7);
    EXPECT_EQ(Memo->GetParseFrom(), nullptr);
}

TEST_F(TMemoParse, OpeningABlockCommentRelexesToItsEnd)
{
    Put(Lines(5) + "x = 1; */ y;\r" + Lines(5));
    const auto before = Formats();
    const std::int32_t closeLine = 5;
    Memo->SetSelStart(Store().StartOfLine(Store().LineFromIndex(1)));
    Memo->SetSelText("/*");
    for (std::int32_t i = 1; i <= closeLine; ++i)
        EXPECT_EQ(StyleAt(Store().StartOfLine(Store().LineFromIndex(i)) + 2), 3) << "record " << i;
    const auto after = Formats();
    EXPECT_EQ(after[7], before[7]);
    EXPECT_EQ(after.back(), before.back());
    EXPECT_NE(StyleAt(Store().StartOfLine(Store().LineFromIndex(closeLine)) + 10), 3); // "y" after the comment
}

TEST_F(TMemoParse, TokenSeenCanChangeTheStoredValue)
{
    std::vector<int> calls;
    Memo->OnTokenSeen = [&calls](TObject*, int& value, std::int32_t start, std::int32_t) {
        calls.push_back(value);
        if (start == 0)
            value = 7;
    };
    Put("int x;");
    EXPECT_EQ(StyleAt(0), 7);
    EXPECT_EQ(StyleAt(2), 7);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), -1);
    EXPECT_EQ(calls.back(), -2);
}

TEST_F(TMemoParse, TheGatheredTextIsTheReportedTokensCharacters)
{
    std::vector<std::string> gathered;
    Memo->OnTokenSeen = [&](TObject*, int& value, std::int32_t start, std::int32_t end) {
        if (value >= 0 && end > start) {
            gathered.push_back(Memo->GetGatheredTokenText());
        } else if (value == -1) {
            EXPECT_EQ(Memo->GetGatheredTokenText(), ""); // nothing yet in this run
        }
    };
    Put("int x = 10;\r/* two\rlines */");
    const std::vector<std::string> tokens(gathered.begin(), gathered.end());
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "int"), tokens.end());
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "10"), tokens.end());
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), "/* two\rlines */"), tokens.end());
    // After the run, the last token's text stays at hand.
    ASSERT_FALSE(gathered.empty());
    EXPECT_EQ(Memo->GetGatheredTokenText(), gathered.back());
    EXPECT_EQ(gathered.back(), "/* two\rlines */");
    // Without a listener there is no gathered text.
    Memo->OnTokenSeen = nullptr;
    EXPECT_EQ(Memo->GetGatheredTokenText(), "");
}

TEST_F(TMemoParse, WithoutAParserOnlyParseFromIsCleared)
{
    Memo->SetParser1(nullptr);
    Put("int x;\rint y;");
    for (const TLine* line = Store().GetBuffer(); line; line = line->Next)
        EXPECT_EQ(line->Format, nullptr);
    EXPECT_EQ(Memo->GetParseFrom(), nullptr);
    Memo->ParseAllRequired();
    EXPECT_EQ(Store().GetBuffer()->Format, nullptr);
    Put("");
    Memo->ParseAllRequired(); // an empty text: nothing
}

TEST_F(TMemoParse, InvalidatedFormatsAreRebuilt)
{
    Put(Lines(3));
    Memo->InvalidateFormats();
    EXPECT_EQ(Store().GetBuffer()->Format, nullptr);
    EXPECT_EQ(Memo->GetParseFrom(), Store().GetBuffer());
    Memo->ParseText();
    for (const TLine* line = Store().GetBuffer(); line; line = line->Next)
        EXPECT_NE(line->Format, nullptr);
}

// Each record's style bytes, one string per record.
std::vector<std::string> StyleBytes(const TTextStore& store)
{
    std::vector<std::string> out;
    for (const TLine* line = store.GetBuffer(); line; line = line->Next)
        out.emplace_back(line->Format ? std::string(reinterpret_cast<const char*>(line->Format.get()), line->Len)
                                      : std::string("none"));
    return out;
}

std::string CommentedLines(int n)
{
    std::string text = "int a;\r/* opening\r";
    for (int i = 0; i < n; ++i)
        text += (i == 27 ? "/  commented line " : "   commented line ") + std::to_string(i) + " with words\r";
    return text + "   closing */ int b;\rString s = \"\"\"\r   block\r   text\"\"\";\rint c;\r";
}

TEST_F(TMemoParse, EditsInsideMultiLineTokensEndAsAFreshParseEnds)
{
    // Each edit: the record, the column in it (-1: before its line break),
    // the typed text.
    struct TEdit {
        const char* What;
        int Record;
        int Column;
        const char* Text;
    };
    const TEdit edits[] = {
        {"a letter in the comment", 30, 5, "x"},
        {"a line break in the comment", 30, 5, "\r"},
        {"a star before a line break and a slash", 28, -1, "*"},
        {"the comment closed early", 20, 3, "*/"},
        {"a comment opened in it", 25, 3, "/*"},
        {"a letter at the comment's first line", 1, 4, "y"},
        {"a letter at its last line", 42, 1, "z"},
        {"a letter in the text block", 44, 2, "q"},
        {"the text block closed early", 44, 2, "\"\"\""},
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.What);
        Put(CommentedLines(40));
        const TLine* line = Store().LineFromIndex(edit.Record);
        ASSERT_NE(line, nullptr);
        const int column = edit.Column < 0 ? line->Len - 1 : edit.Column;
        ASSERT_LT(column, line->Len);
        Memo->SetSelStart(Store().StartOfLine(line) + column);
        Memo->SetSelText(edit.Text);
        const std::vector<std::string> incremental = StyleBytes(Store());
        Memo->InvalidateFormats();
        Memo->ParseText();
        EXPECT_EQ(incremental, StyleBytes(Store()));
    }
}

TEST_F(TMemoParse, TypingInsideALongCommentRelexesOnlyNearTheEdit)
{
    Put(CommentedLines(400));
    const auto before = Formats();
    ClearRepaint();
    const std::int32_t at = Store().StartOfLine(Store().LineFromIndex(200)) + 5;
    Memo->SetSelStart(at);
    Memo->SetSelText("x");
    const auto after = Formats();
    int relexed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        relexed += after[i] != before[i];
    EXPECT_LE(relexed, 3);
    EXPECT_EQ(after[100], before[100]);
    EXPECT_EQ(after[300], before[300]);
    EXPECT_EQ(StyleAt(at), 3);
    // Still one comment: the code after it keeps its styles.
    const TLine* closing = Store().LineFromIndex(402);
    EXPECT_EQ(StyleAt(Store().StartOfLine(closing) + 3), 3);
    EXPECT_EQ(StyleAt(Store().StartOfLine(closing) + 14), 47); // "int"
}

TEST_F(TMemoParse, ATokenListenerStillSeesAMultiLineCommentAsOneToken)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> comments;
    Memo->OnTokenSeen = [&comments](TObject*, int& value, std::int32_t start, std::int32_t end) {
        if (value == 3)
            comments.emplace_back(start, end);
    };
    Put("/* a\rb */ c");
    Memo->OnTokenSeen = nullptr;
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0], std::make_pair(0, 9));
}

// "(" opens state 2, which is bound, until ")"; a restart after "end"
// begins in state 1, where "end" pops.
std::string StateScript(bool bound)
{
    return std::string(R"(
%%language
Name = 'States'
Case = __sensitive
anchor = [11 20]
contextstates = (11 [1])
)") + (bound ? "boundstates = 2\n" : "") +
           R"(%%words
'begin' '[^a-z]' 10
'end'   '[^a-z]' 11 [1]
'('     ''       13
')'     ''       14 [2]
%%tokens
20 __STD_IDENTIFIER
InState 2 ( 21 '[0-9]' '[0-9]' * '[^0-9]' _discard_ )
%%states
10 push (+ [1] - [0])
11 pop ()
13 (+ [2] - [0])
14 (+ [0] - [2])
)";
}

TEST_F(TMemoParse, ABoundStateCarriesTheRunOverUnchangedRecords)
{
    for (const bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "bound" : "not bound");
        TSyntaxMemoParser states(nullptr);
        CompileScriptText(states, StateScript(bound));
        Memo->SetParser1(&states);
        Put("a\r(\r1\r2\r)\rb");
        const auto before = Formats();
        Memo->SetSelStart(0);
        Memo->SetSelText("x");
        const auto after = Formats();
        EXPECT_EQ(after[3] != before[3], bound); // "2" inside the parentheses
        EXPECT_EQ(after[5], before[5]);
        Memo->SetParser1(&Parser);
    }
}

TEST_F(TMemoParse, ALexerErrorLeavesTheRecordAndReachesTheCaller)
{
    TSyntaxMemoParser states(nullptr);
    CompileScriptText(states, StateScript(false));
    Memo->SetParser1(&states);
    Put("begin\rend\rend\r");
    TLine* second = Store().LineFromIndex(1);
    const std::vector<std::uint8_t> old(second->Format.get(), second->Format.get() + second->Len);
    Memo->SetSelStart(Store().StartOfLine(Store().LineFromIndex(2)));
    EXPECT_THROW(Memo->SetSelText("x"), Exception);
    second = Store().LineFromIndex(1);
    ASSERT_NE(second->Format, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(second->Format.get(), second->Format.get() + second->Len), old);
    EXPECT_EQ(StoreText(Store()), "begin\rend\rxend\r");
    Memo->SetParser1(&Parser);
}

// A shown editor: a comment opened with no closer below is highlighted as
// far as the view and a little more at once, the rest in idle time; edits,
// deletions and scrolling meanwhile end as a full parse of the final text.
class TShownMemoParse : public TMemoParse {
protected:
    void SetUp() override
    {
        TMemoParse::SetUp();
        Parent->show();
        Memo->setGeometry(0, 0, 640, 480);
        Put(Lines(3000));
        QCoreApplication::processEvents();
    }
    void Type(int record, int column, const char* text)
    {
        Memo->SetSelStart(Store().StartOfLine(Store().LineFromIndex(record)) + column);
        Memo->SetSelText(text);
    }
    // Idle time until nothing waits; false when it never ends.
    bool IdleUntilDone()
    {
        for (int turn = 0; turn < 1000 && !Memo->ParseDone(); ++turn)
            QCoreApplication::processEvents();
        return Memo->ParseDone();
    }
    std::vector<std::string> FullParse()
    {
        Memo->InvalidateFormats();
        Memo->ParseAllRequired();
        return StyleBytes(Store());
    }
    std::uint8_t RecordStyle(int record, int column) const
    {
        return StyleAt(Store().StartOfLine(Store().LineFromIndex(record)) + column);
    }
};

TEST_F(TShownMemoParse, AnUnclosedCommentIsHighlightedInViewAtOnceAndBelowInIdleTime)
{
    Type(10, 0, "/*");
    EXPECT_EQ(RecordStyle(11, 0), 3);
    EXPECT_EQ(RecordStyle(10 + Memo->GetVisibleRows(), 0), 3);
    EXPECT_FALSE(Memo->ParseDone());
    EXPECT_EQ(RecordStyle(2900, 0), 47); // "int", as before the edit
    ASSERT_TRUE(IdleUntilDone());
    EXPECT_EQ(RecordStyle(2999, 0), 3);
    const std::vector<std::string> lazy = StyleBytes(Store());
    EXPECT_EQ(lazy, FullParse());
}

TEST_F(TShownMemoParse, EditsWhileTheRestWaitsEndAsAFullParse)
{
    // Each case: what happens after "/*" is typed at record 10.
    struct TCase {
        const char* What;
        std::function<void()> Then;
    };
    const TCase cases[] = {
        {"nothing", [] {}},
        {"the comment closed at once", [this] { Type(12, 0, "*/"); }},
        {"the opener undone", [this] { Memo->Perform(EM_UNDO, 0, 0); }},
        {"a letter typed far below", [this] { Type(2500, 3, "x"); }},
        {"a closer typed far below", [this] { Type(2500, 0, "*/"); }},
        {"the waiting records deleted",
         [this] {
             const std::int32_t from = Store().StartOfLine(Store().LineFromIndex(30));
             const std::int32_t to = Store().StartOfLine(Store().LineFromIndex(400));
             Memo->SetSelStart(from);
             Memo->SetSelLength(to - from);
             Memo->SetSelText("");
         }},
        {"the text replaced", [this] { Put(Lines(50)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Put(Lines(3000));
        ASSERT_TRUE(IdleUntilDone());
        Type(10, 0, "/*");
        c.Then();
        ASSERT_TRUE(IdleUntilDone());
        const std::vector<std::string> lazy = StyleBytes(Store());
        EXPECT_EQ(lazy, FullParse());
    }
}

TEST_F(TShownMemoParse, RecordsScrolledIntoViewAreHighlightedBeforeTheyAreDrawn)
{
    Type(10, 0, "/*");
    ASSERT_FALSE(Memo->ParseDone());
    Memo->Perform(SMM_TOPLINE, SMM_SET, 2950);
    Memo->repaint();
    EXPECT_EQ(RecordStyle(2960, 0), 3);
    EXPECT_EQ(RecordStyle(2999, 0), 3);
}

TEST_F(TShownMemoParse, ReadersOfStylesGetThemWhole)
{
    Type(10, 0, "/*");
    ASSERT_FALSE(Memo->ParseDone());
    std::int32_t start = 0;
    std::string token;
    Memo->TokenTextAtPos(Store().StartOfLine(Store().LineFromIndex(2990)) + 1, start, token);
    EXPECT_TRUE(Memo->ParseDone());
    EXPECT_EQ(RecordStyle(2990, 0), 3);
}

} // namespace

