#include "editor/engine/keywords.h"

#include <gtest/gtest.h>

#include "editor/engine/edstream.h"
#include "editor/engine/textstore.h"
#include "platform/rtl/stream.h"

namespace {

TSM_CharGroup Group(const std::string& text)
{
    TSM_CharGroup g;
    int pos = 1;
    if (!text.empty())
        TSM_CharGroup_SetFromString(text, pos, g);
    return g;
}

const TSet256 State0 = TSet256::Of({0});

// Matches forward at the start of text; answers the value (-1: none), the
// length and where the stream ended.
struct TMatch {
    std::intptr_t Value;
    std::int32_t Len;
    std::int32_t After;
};

TMatch MatchAt(TKeywords& k, const std::string& text, std::int32_t pos = 0, bool forward = true,
               bool caseSensitive = false)
{
    TTextStore store;
    store.InsertText(0, text.c_str());
    TEdStream s(&store);
    std::int32_t start = 0;
    const TLine* line = store.LineFromPos(pos, &start);
    s.UseBuffer(line, pos - start, start);
    std::int32_t offset = 0, startPos = 0, len = 0;
    const TKeywordDef* d = k.MatchStream(s, caseSensitive, forward, offset, startPos, len);
    return {d ? d->Value : -1, len, s.GetYYpos()};
}

} // namespace

TEST(Keywords, LongestValidKeywordWins)
{
    TKeywords k;
    k.ActiveStates = State0;
    k.Add("in", false, TSM_CharGroup(), State0, 1);
    k.Add("int", false, TSM_CharGroup(), State0, 2);
    const TMatch integer = MatchAt(k, "integer");
    EXPECT_EQ(integer.Value, 2);
    EXPECT_EQ(integer.Len, 3);
    EXPECT_EQ(integer.After, 3);
    const TMatch inx = MatchAt(k, "inx");
    EXPECT_EQ(inx.Value, 1);
    EXPECT_EQ(inx.Len, 2);
}

TEST(Keywords, EndGroupDecidesWhatMayFollow)
{
    const TSM_CharGroup nonLetters = Group("[^a-zA-Z]");
    TKeywords strict;
    strict.ActiveStates = State0;
    strict.Add("in", false, nonLetters, State0, 1);
    strict.Add("int", false, nonLetters, State0, 2);
    EXPECT_EQ(MatchAt(strict, "int;").Value, 2);
    const TMatch none = MatchAt(strict, "intx");
    EXPECT_EQ(none.Value, -1);
    EXPECT_EQ(none.Len, 1);
    EXPECT_EQ(none.After, 1);

    TKeywords loose;
    loose.ActiveStates = State0;
    loose.Add("in", false, Group("[t-z]"), State0, 1);
    loose.Add("int", false, nonLetters, State0, 2);
    EXPECT_EQ(MatchAt(loose, "intx").Value, 1);
}

TEST(Keywords, StatesAndCase)
{
    TKeywords k;
    k.Add("begin", false, TSM_CharGroup(), State0, 7);
    EXPECT_EQ(MatchAt(k, "begin").Value, -1); // no active state
    k.ActiveStates = State0;
    EXPECT_EQ(MatchAt(k, "BEGIN").Value, 7);
    TKeywords cs;
    cs.ActiveStates = State0;
    cs.Add("begin", true, TSM_CharGroup(), State0, 7);
    EXPECT_EQ(MatchAt(cs, "BEGIN", 0, true, true).Value, -1);
    EXPECT_EQ(MatchAt(cs, "begin", 0, true, true).Value, 7);
}

TEST(Keywords, DuplicatesInOverlappingStates)
{
    TKeywords k;
    k.Add("if", false, TSM_CharGroup(), TSet256::Of({0, 1}), 1);
    try {
        k.Add("IF", false, TSM_CharGroup(), TSet256::Of({1, 2}), 2);
        FAIL();
    } catch (const EKeywords& e) {
        EXPECT_STREQ(e.what(), "Duplicate keyword - 'if'");
    }
    k.Add("if", false, TSM_CharGroup(), TSet256::Of({2}), 3);
    k.ActiveStates = TSet256::Of({2});
    EXPECT_EQ(MatchAt(k, "if").Value, 3);
}

TEST(Keywords, BackwardMatchAtTheStartOfTheText)
{
    TKeywords k;
    k.ActiveStates = State0;
    std::string reversed;
    ReverseKeyword("for", reversed);
    k.Add(reversed, false, Group("[^]"), State0, 9);
    const TMatch m = MatchAt(k, "for", 2, false);
    EXPECT_EQ(m.Value, 9);
    EXPECT_EQ(m.Len, 3);
    EXPECT_EQ(m.After, 0);
    const TMatch mid = MatchAt(k, "x for", 4, false);
    EXPECT_EQ(mid.Value, 9);
    EXPECT_EQ(mid.After, 2);
}

TEST(Keywords, MatchKeywordReportsHowFarTheWordGot)
{
    TKeywords k;
    k.Add("print", false, TSM_CharGroup(), State0, 1);
    const struct {
        std::string word;
        char node;
        int reached;
    } cases[] = {{"pri", 'i', 4}, {"print", 't', 6}, {"prx", 'r', 3}, {"PRINT", 't', 6}};
    for (const auto& c : cases) {
        int reached = 0;
        const TKeywordNode* n = k.MatchKeyword(c.word, reached, false);
        ASSERT_NE(n, nullptr) << c.word;
        EXPECT_EQ(n->Ch, c.node) << c.word;
        EXPECT_EQ(reached, c.reached) << c.word;
    }
    int reached = 0;
    EXPECT_EQ(k.MatchKeyword("", reached, false), nullptr);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(k.MatchKeyword("zzz", reached, false), nullptr);
}

TEST(Keywords, ClearHandsEveryValueToOnNodeKill)
{
    TKeywords k;
    std::vector<std::intptr_t> killed;
    k.OnNodeKill = [&](std::intptr_t v) { killed.push_back(v); };
    k.Add("a", false, TSM_CharGroup(), State0, 1);
    k.Add("a", false, TSM_CharGroup(), TSet256::Of({1}), 2);
    k.Add("b", false, TSM_CharGroup(), State0, 3);
    k.Clear();
    EXPECT_EQ(killed, (std::vector<std::intptr_t>{2, 1, 3}));
    EXPECT_EQ(k.Root, nullptr);
}

TEST(SyntaxKeywords, EmptyTableFixture)
{
    TSyntaxKeywords k;
    TMemoryStream s;
    k.SaveToStream(s);
    EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().end()), std::string(9, '\0'));
}

TEST(SyntaxKeywords, RoundTripKeepsWordsGroupsStatesAndValues)
{
    TSyntaxKeywords k;
    k.Add("While", true, Group("[^a-z]"), TSet256::Of({0, 3}), 11);
    k.Add("do", true, TSM_CharGroup(), TSet256::Of({200}), 12);
    TMemoryStream s;
    k.SaveToStream(s);
    s.SetPosition(0);
    TSyntaxKeywords back;
    back.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
    ASSERT_EQ(back.Words.GetCount(), 2);
    EXPECT_TRUE(back.CaseSensitive);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.Words.Get(i), k.Words.Get(i));
        const auto* a = static_cast<TEndStyleObject*>(k.Words.GetObject(i));
        const auto* b = static_cast<TEndStyleObject*>(back.Words.GetObject(i));
        EXPECT_TRUE(a->Group.EqualTo(b->Group));
        EXPECT_EQ(a->States, b->States);
        EXPECT_EQ(a->Value, b->Value);
    }
    back.ActiveStates = TSet256::Of({3});
    EXPECT_EQ(MatchAt(back, "While(", 0, true, true).Value, 11);
}

TEST(SyntaxKeywords, TruncatedStreamIsAReadError)
{
    TSyntaxKeywords k;
    k.Add("word", false, TSM_CharGroup(), State0, 1);
    TMemoryStream s;
    k.SaveToStream(s);
    const auto& bytes = s.Bytes();
    for (size_t cut : {size_t(3), size_t(10), bytes.size() - 1}) {
        TMemoryStream part;
        part.WriteBuffer(bytes.data(), static_cast<std::int64_t>(cut));
        part.SetPosition(0);
        TSyntaxKeywords back;
        EXPECT_THROW(back.LoadFromStream(part), EReadError) << cut;
    }
}
