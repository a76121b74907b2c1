// Word wrap: paragraphs re-flowed into screen-line records and back.
#include "memohelp.h"
#include "storecheck.h"

namespace {

class TMemoWrap : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        ASSERT_TRUE(Memo->GetFixedPitch());
    }
    TTextStore& Store() const { return *Memo->GetTextBuffer(); }
    std::string Text() const { return StoreText(Store()); }
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
    }
    std::vector<std::string> Records() const
    {
        std::vector<std::string> out;
        for (const TLine* line = Store().GetBuffer(); line; line = line->Next)
            out.emplace_back(line->Text.get(), line->Len);
        return out;
    }
    void WrapAt(std::int32_t column)
    {
        Memo->SetWrapAtColumn(column);
        Memo->SetWordWrap(true);
    }
};

TEST_F(TMemoWrap, SixWordsWrapAfterTheFourthAtColumnTwenty)
{
    Put("aaaa bbbb cccc dddd eeee ffff\rnext");
    WrapAt(20);
    EXPECT_EQ(Records(), (std::vector<std::string>{"aaaa bbbb cccc dddd ", "eeee ffff\r", "next"}));
    ExpectStoreHolds(Store(), "aaaa bbbb cccc dddd eeee ffff\rnext");
    EXPECT_EQ(Memo->UnwrappedCharOffset(2, 1), 30);
    std::int32_t column = 0;
    std::int32_t line = 0;
    Memo->UnwrappedToCurrentView(1, 23, column, line);
    EXPECT_EQ((TPoint{column, line}), (TPoint{3, 2}));
    Memo->CurrentViewToUnwrapped(2, 3, column, line);
    EXPECT_EQ((TPoint{column, line}), (TPoint{23, 1}));

    Memo->SetWordWrap(false);
    EXPECT_EQ(Records(), (std::vector<std::string>{"aaaa bbbb cccc dddd eeee ffff\r", "next"}));
    EXPECT_EQ(Memo->UnwrappedCharOffset(2, 1), 30);
}

TEST_F(TMemoWrap, TypingInAWrappedParagraphReflowsIt)
{
    WrapAt(20);
    Put("aaaa bbbb cccc dddd eeee");
    Memo->SetSelStart(0);
    Memo->SetSelText("zz ");
    EXPECT_EQ(Records(), (std::vector<std::string>{"zz aaaa bbbb cccc ", "dddd eeee"}));
    Memo->SetSelStart(2);
    Memo->SetSelLength(1);
    Memo->ClearSelection();
    EXPECT_EQ(Records(), (std::vector<std::string>{"zzaaaa bbbb cccc ", "dddd eeee"}));
    ExpectStoreHolds(Store(), "zzaaaa bbbb cccc dddd eeee");
}

TEST_F(TMemoWrap, ALongLineWithoutBlanksIsCutAtTheWindowWidth)
{
    std::string text(5000, 'w');
    text.append("\rend");
    Put(text);
    // Inserted text is cut at the record limit.
    EXPECT_EQ(Store().LineFromIndex(0)->Len, 2047);
    Memo->UpdateFormat(nullptr, nullptr);
    const std::int32_t width = Memo->WrapWidth() / Memo->GetCharWidth() - (Memo->WrapWidth() % Memo->GetCharWidth() ? 0 : 1);
    ExpectStoreHolds(Store(), text);
    EXPECT_EQ(Store().LineFromIndex(0)->Len, std::max(1, width));
    EXPECT_EQ(Store().GetLastLine()->Marks & LineContinuationMark, 0);
}

TEST_F(TMemoWrap, AnOverrideMarkKeepsAParagraphWhole)
{
    Memo->SetOptions(Memo->GetOptions() | smoWrapOverride);
    Memo->SetWrapOverride(">");
    Put("> quoted line that is long enough to wrap\rplain line that is long enough to wrap");
    WrapAt(10);
    const std::vector<std::string> records = Records();
    EXPECT_EQ(records.front(), "> quoted line that is long enough to wrap\r");
    EXPECT_GT(records.size(), 3u);
}

TEST_F(TMemoWrap, StyleBytesSurviveRewrapping)
{
    Put("abcd efgh ijkl");
    std::vector<std::uint8_t> styles(14);
    for (size_t i = 0; i < styles.size(); ++i)
        styles[i] = static_cast<std::uint8_t>(i + 1);
    Memo->Perform(SMM_SETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(styles.data()));
    WrapAt(8);
    ASSERT_EQ(Records(), (std::vector<std::string>{"abcd ", "efgh ", "ijkl"}));
    std::vector<std::uint8_t> back(14);
    Memo->Perform(SMM_GETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(back.data()));
    EXPECT_EQ(back, styles);
    EXPECT_NE(Store().LineFromIndex(1)->Format, nullptr);
}

TEST_F(TMemoWrap, ATabBeyondTheWrapWidthEndsItsScreenLine)
{
    Memo->SetDefTabStop(8);
    Put("abcdef\t  next word");
    WrapAt(8);
    EXPECT_EQ(Records().front(), "abcdef\t  ");
    EXPECT_EQ(Records()[1].front(), 'n');
}

TEST_F(TMemoWrap, ASeventyThousandCharacterLineWrapsAndUnwrapsIntact)
{
    std::string line;
    while (line.size() < 70000)
        line += "word" + std::to_string(line.size() % 97) + " ";
    line += "\rtail";
    Put(line);
    WrapAt(60);
    ExpectStoreHolds(Store(), line);
    EXPECT_GT(Store().GetNumLines(), 1000);
    Memo->SetWordWrap(false);
    ExpectStoreHolds(Store(), line);
    for (const TLine* l = Store().GetBuffer(); l; l = l->Next)
        ASSERT_LE(l->Len, 60);
}

TEST_F(TMemoWrap, WordBreakRuleAndItsReplacement)
{
    const char text[] = "ab  cd ef";
    EXPECT_EQ(Memo->DoWordBreakTest(text, 2, 9, 0), 4);
    EXPECT_EQ(Memo->DoWordBreakTest(text, 5, 9, 0), 4);
    EXPECT_EQ(Memo->DoWordBreakTest(text, 1, 9, 0), 1);
    EXPECT_EQ(Memo->DoWordBreakTest(text, 0, 9, 1), 4);
    EXPECT_EQ(Memo->DoWordBreakTest(text, 2, 9, 2), 1);
    EXPECT_EQ(Memo->DoWordBreakTest(text, 0, 9, 7), 0);
    Memo->OnWordBreakProc = [](void*, int pos, int, int) { return pos > 3 ? 3 : pos; };
    WrapAt(10);
    Put("abcdefghijklmnop");
    EXPECT_EQ(Records().front(), "abc");
}

} // namespace
