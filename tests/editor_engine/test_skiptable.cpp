#include "editor/engine/skiptable.h"

#include <gtest/gtest.h>

#include "editor/engine/edstream.h"
#include "editor/engine/stringscanner.h"
#include "editor/engine/textstore.h"

namespace {

std::int32_t Scan(const std::string& text, const std::string& pattern, std::int32_t from, bool forward,
                  bool caseSensitive = true)
{
    TTextStore store;
    store.InsertText(0, text.data(), static_cast<std::int32_t>(text.size()));
    TSkipTable table;
    MemoSearchPrepare(table, pattern);
    auto stream = GetTextStream(store, from, 0);
    const std::int32_t limit = forward ? store.GetNumChars() - 1 : from;
    return MemoSearchStream(*stream, table, static_cast<std::int32_t>(pattern.size()), limit, caseSensitive, forward);
}

} // namespace

TEST(SkipTable, TablesHoldTheLastAndFirstOccurrences)
{
    TSkipTable t;
    MemoSearchPrepare(t, "abca");
    EXPECT_EQ(t.ForwardSkip['a'], 0);
    EXPECT_EQ(t.ForwardSkip['b'], 2);
    EXPECT_EQ(t.ForwardSkip['z'], 4);
    EXPECT_EQ(t.BackwardSkip['a'], 0);
    EXPECT_EQ(t.BackwardSkip['c'], 2);
    EXPECT_EQ(t.ForwardSkipUpper['B'], 2);
    EXPECT_EQ(t.ForwardSkipUpper['b'], 4);
    EXPECT_EQ(t.UpperPattern, "ABCA");
    MemoSearchPrepare(t, "");
    EXPECT_EQ(t.ForwardSkip['a'], 0);
}

TEST(SkipTable, ScansBothWaysAndIgnoringCase)
{
    const struct {
        std::string text;
        std::string pattern;
        std::int32_t from;
        bool forward;
        bool caseSensitive;
        std::int32_t found; // -1: limit + 1
    } cases[] = {
        {"xxabcxx", "abc", 0, true, true, 2},
        {"xxabcxx", "abc", 7, false, true, 2},
        {"xxabcxx", "ABC", 0, true, false, 2},
        {"xxabcxx", "ABC", 7, false, false, 2},
        {"xxabcxx", "ABC", 0, true, true, -1},
        {"abc", "abc", 0, true, true, 0},
        {"abc", "abc", 3, false, true, 0},
        {"xxabcxx", "abc", 3, true, true, -1},
        {"xxabcxx", "abc", 4, false, true, -1},
        {"ab", "abc", 0, true, true, -1},
        {"ab", "abc", 2, false, true, -1},
        {"abcabc", "abc", 6, false, true, 3},
        {"ab\rab\rcd", "b\rc", 0, true, true, 4},
        {"aaaab", "aab", 0, true, true, 2},
    };
    for (const auto& c : cases) {
        const std::int32_t got = Scan(c.text, c.pattern, c.from, c.forward, c.caseSensitive);
        const std::int32_t limit = c.forward ? static_cast<std::int32_t>(c.text.size()) - 1 : c.from;
        EXPECT_EQ(got, c.found < 0 ? limit + 1 : c.found) << c.text << " / " << c.pattern << " from " << c.from;
    }
}

TEST(SkipTable, GetTextStreamClampsTheIndex)
{
    TTextStore store;
    store.InsertText(0, "ab\rcd");
    auto s = GetTextStream(store, -5, 3);
    EXPECT_EQ(s->GetYYpos(), 0);
    EXPECT_EQ(s->GetYYchar(), 'a');
    s = GetTextStream(store, -1, 3);
    EXPECT_EQ(s->GetYYchar(), 'c');
    s = GetTextStream(store, 99, 3);
    EXPECT_EQ(s->GetYYpos(), 5);
    EXPECT_TRUE(s->yyeof());
}

TEST(StringScanner, WalksAndStopsAtBothEnds)
{
    TStringScanner empty("");
    EXPECT_TRUE(empty.yyeof());
    EXPECT_TRUE(empty.yybof());
    EXPECT_EQ(empty.yychar(), '\0');
    TStringScanner s("ab");
    EXPECT_TRUE(s.yybof());
    EXPECT_EQ(s.yychar(), 'a');
    s.yyadvance();
    EXPECT_EQ(s.yychar(), 'b');
    s.yyadvance();
    EXPECT_TRUE(s.yyeof());
    EXPECT_EQ(s.yychar(), '\0');
    s.yyadvance();
    EXPECT_EQ(s.Pos, 3);
    s.Setyypos(1);
    s.yyretard();
    s.yyretard();
    EXPECT_EQ(s.Pos, 0);
}

TEST(StringScanner, FastMemoryStreamReadsInPlaceAndRefusesWrites)
{
    const char buffer[] = "hello";
    TFastMemoryStream s(buffer);
    EXPECT_EQ(s.GetSize(), 5);
    char got[8] = {};
    EXPECT_EQ(s.Read(got, 8), 5);
    EXPECT_STREQ(got, "hello");
    s.SetPosition(1);
    try {
        s.Write("x", 1);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Cannot write to a read-only stream");
    }
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(s.Read(got, 2), 2);
    EXPECT_EQ(std::string(got, 2), "el");
}

TEST(StringScanner, CompareAndLower)
{
    EXPECT_TRUE(TSM_CompareMem("abcdefgh1", "abcdefgh2", 8));
    EXPECT_FALSE(TSM_CompareMem("abcdefgh1", "abcdefgh2", 9));
    EXPECT_EQ(TSM_lower('Q'), 'q');
    EXPECT_EQ(LowerChar('\xC4'), '\xC4');
    EXPECT_EQ(TSM_lower('['), '[');
}
