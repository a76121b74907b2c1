#include "editor/engine/reparser.h"

#include <gtest/gtest.h>

#include "editor/engine/edstream.h"
#include "editor/engine/textstore.h"
#include <random>
#include <regex>


namespace {

// A document and a stream bound at a position, as the editor binds it at
// the caret before a search.
struct TSearchText {
    TTextStore Store;
    std::unique_ptr<TEdStream> Stream;

    explicit TSearchText(const std::string& text, std::int32_t at = 0)
    {
        Store.InsertText(0, text.data(), static_cast<std::int32_t>(text.size()));
        Stream = std::make_unique<TEdStream>(&Store);
        std::int32_t start = 0;
        const TLine* line = Store.LineFromPos(at, &start);
        Stream->UseBuffer(line, at - start, start);
    }
};

struct TFound {
    bool Matched = false;
    std::int32_t Start = -1;
    std::int32_t End = -1;
};

TFound Find(TREParser& re, const std::string& text, bool forward = true, std::int32_t at = 0)
{
    TSearchText t(text, at);
    TFound f;
    f.Matched = re.Search(t.Stream.get(), forward);
    if (f.Matched) {
        f.Start = re.GetMatchPos(0);
        f.End = re.GetMatchPos(re.GetNextSlot());
    }
    return f;
}

std::vector<std::int32_t> Slots(TREParser& re)
{
    std::vector<std::int32_t> slots;
    for (int i = 0; i <= re.GetNextSlot(); ++i)
        slots.push_back(re.GetMatchPos(i));
    return slots;
}

} // namespace

TEST(REParser, MatchTable)
{
    const struct {
        const char* pattern;
        std::string text;
        bool matched;
        std::int32_t start;
        std::int32_t end;
    } cases[] = {
        {"abc", "xxabcxx", true, 2, 5},
        {"a{2,3}", "xaaaay", true, 1, 4},
        {"a{2,}b", "ab", false, -1, -1},
        {"a{2,}b", "xaaab", true, 1, 5},
        {"a{,2}", "xaaaay", true, 0, 0},
        {"xa{,2}", "xaaaay", true, 0, 3},
        {"a{3}", "aa aaaa", true, 3, 6},
        {"ab{1,2}c", "abbbc\rabbc", true, 6, 10},
        {"^ab", "ab\rab", true, 3, 5},
        {"ab$", "xab\r", true, 1, 3},
        {"ab$", "xab", false, -1, -1},
        {"a.", "xa", false, -1, -1},
        {"a.c", "a\rc abc", true, 4, 7},
        {"ab|ac", "ac", true, 0, 2},
        {"(a)(b)(c)", "xabc", true, 1, 4},
        {"\\x41", "zA", true, 1, 2},
        {"\\101", "zA", true, 1, 2},
        {"\\x9z", "a\tz", true, 1, 3},
        {"a\\nb", "a\rb", true, 0, 3},
        {"\\X41\\T", "A\t", true, 0, 2},
        {"\\d+", "ab123c", true, 2, 5},
        {"\\D\\d", "12a3", true, 2, 4},
        {"\\w+", "  foo_1 ", true, 2, 7},
        {"\\W", "ab-c", true, 2, 3},
        {"\\s\\S", "ab c", true, 2, 4},
        {"[a-c]+", "xxbcaz", true, 2, 5},
        {"[^a-c]", "abcd", true, 3, 4},
        {"[\\d]", "1d", true, 1, 2},
        {"[\\]]", "a]", true, 1, 2},
        {"\"a*b\"", "aab a*b", true, 4, 7},
        {"\"a\\tb\"", "a\tb", true, 0, 3},
        {"x*", "yyy", true, 0, 0},
        {"ba*", "baaa", true, 0, 4},
        {"ba+c", "bc bac", true, 3, 6},
        {"colou?r", "color", true, 0, 5},
        {"(ab)*c", "ababc", true, 0, 5},
        {"(ab)+c", "c abc", true, 2, 5},
        {"(ab)?c", "abc", true, 0, 3},
        {"(a|b){2}", "xba", true, 1, 3},
        {"(ab){2,3}", "abababab", true, 0, 6},
        {"a||b", "ba", true, 0, 2},
        {"a||b", "ab", true, 0, 2},
        {"a||b", "b", true, 0, 1},
        {"a+{", "aa{", true, 0, 3},
        {"{a", "{a", true, 0, 2},
        {"a{2}{3}", "aa{3}", true, 0, 5},
        {"a\\ b", "a b", true, 0, 3},
        {".*", "ab\rcd", true, 0, 2},
        {"a[0-9]*1", "a1231", true, 0, 5},
    };
    for (const auto& c : cases) {
        TREParser re;
        ASSERT_TRUE(re.SetExpression(c.pattern)) << c.pattern << ": " << REErrorText(re.GetErrorCode());
        const TFound f = Find(re, c.text);
        EXPECT_EQ(f.Matched, c.matched) << c.pattern;
        EXPECT_EQ(f.Start, c.start) << c.pattern;
        EXPECT_EQ(f.End, c.end) << c.pattern;
    }
}

TEST(REParser, SlotsCutTheMatchIntoSections)
{
    TREParser re;
    ASSERT_TRUE(re.SetExpression("ab|ac"));
    ASSERT_TRUE(Find(re, "ac").Matched);
    EXPECT_EQ(Slots(re), (std::vector<std::int32_t>{0, 1, 2}));

    ASSERT_TRUE(re.SetExpression("(a)(b)(c)"));
    ASSERT_TRUE(Find(re, "xabc").Matched);
    EXPECT_EQ(Slots(re), (std::vector<std::int32_t>{1, 1, 2, 2, 3, 3, 4}));

    // A depth-1 group backed out of by a later failure leaves no slots behind.
    ASSERT_TRUE(re.SetExpression("(a|b)c"));
    ASSERT_TRUE(Find(re, "bc").Matched);
    EXPECT_EQ(Slots(re), (std::vector<std::int32_t>{0, 0, 1, 2}));
}

TEST(REParser, CompileErrorsGiveTheTextAndPosition)
{
    const struct {
        const char* pattern;
        int code;
        std::int32_t pos;
    } cases[] = {
        {"", RE_INVALID_PARAMETER, 0},
        {"(a{2}){3}", RE_INVALID_REPEAT, 6},
        {"a**", RE_NESTED_REPEAT, 2},
        {"a{2}+", RE_NESTED_REPEAT, 4},
        {"a+?", RE_NESTED_REPEAT, 2},
        {"[z-a]", RE_INVALID_RANGE, 4},
        {"[a-]", RE_INVALID_RANGE, 3},
        {"[]", RE_UNMATCHED_BRACKET, 1},
        {"[ab", RE_UNMATCHED_BRACKET, 3},
        {"((((((((((a))))))))))", RE_TOO_MANY_SUBEXPRESSIONS, 10},
        {"a)", RE_UNMATCHED_PARENTHESIS, 1},
        {"(a", RE_UNMATCHED_PARENTHESIS, 2},
        {"*a", RE_INVALID_REPEAT, 0},
        {"a|+b", RE_INVALID_REPEAT, 2},
        {"^*", RE_INVALID_REPEAT, 1},
        {"a*{2}", RE_INVALID_REPEAT, 2},
        {"a?{2}", RE_INVALID_REPEAT, 2},
        {"x{,}", RE_INVALID_RANGE, 3},
        {"a{", RE_INVALID_RANGE, 2},
        {"x{3,2}", RE_INVALID_RANGE, 5},
        {"x{2", RE_INVALID_RANGE, 3},
        {"x{,0}", RE_INVALID_RANGE, 5},
        {"x{70000}", RE_INVALID_RANGE, 6},
        {"\\xg", RE_HEX_DIGIT_EXPECTED, 2},
        {"\"abc", RE_QUOTE_EXPECTED, 4},
    };
    for (const auto& c : cases) {
        TREParser re;
        EXPECT_FALSE(re.SetExpression(c.pattern)) << c.pattern;
        EXPECT_EQ(re.GetErrorCode(), c.code) << c.pattern << ": " << REErrorText(re.GetErrorCode());
        EXPECT_EQ(re.GetErrorPos(), c.pos) << c.pattern;
        EXPECT_EQ(re.GetPatternText(), "") << c.pattern;
        // Nothing half-compiled is ever run.
        TSearchText t("abc");
        EXPECT_THROW(re.Search(t.Stream.get(), true), Exception) << c.pattern;
    }
}

TEST(REParser, ErrorTexts)
{
    EXPECT_EQ(REErrorText(RE_NESTED_REPEAT), "Nested repeat");
    EXPECT_EQ(REErrorText(RE_QUOTE_EXPECTED), "' expected");
    TREParser re;
    ASSERT_TRUE(re.SetExpression("a"));
    EXPECT_EQ(re.GetErrorCode(), RE_NO_ERRORS);
    try {
        re.GetMatchPos(256);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Index range error");
        EXPECT_EQ(re.GetErrorCode(), RE_INDEX_RANGE);
    }
}

TEST(REParser, SearchWithoutProgramOrStreamIsInvalid)
{
    TREParser fresh;
    TSearchText t("abc");
    EXPECT_THROW(fresh.Search(t.Stream.get(), true), Exception);
    TREParser re;
    ASSERT_TRUE(re.SetExpression("a"));
    try {
        re.Search(nullptr, true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid parameter");
    }
}

TEST(REParser, AnUnchangedPatternIsKeptAndAFailedOneCompilesAgain)
{
    TREParser re;
    ASSERT_TRUE(re.SetExpression("a+"));
    EXPECT_TRUE(re.SetExpression("a+"));
    EXPECT_FALSE(re.SetExpression("a**"));
    EXPECT_FALSE(re.SetExpression("a**"));
    EXPECT_EQ(re.GetErrorCode(), RE_NESTED_REPEAT);
}

TEST(REParser, ForwardAndBackwardSearchStarts)
{
    TREParser re;
    ASSERT_TRUE(re.SetExpression("c"));
    // From the last character: found there; from the end: nothing further.
    TFound f = Find(re, "abc", true, 2);
    EXPECT_TRUE(f.Matched);
    EXPECT_EQ(f.Start, 2);
    EXPECT_FALSE(Find(re, "abc", true, 3).Matched);

    ASSERT_TRUE(re.SetExpression("b"));
    f = Find(re, "abcb", false, 4); // steps back first: finds the b at 3
    EXPECT_EQ(f.Start, 3);
    f = Find(re, "abcb", false, 3);
    EXPECT_EQ(f.Start, 1);
    EXPECT_FALSE(Find(re, "abcb", false, 0).Matched);
    EXPECT_FALSE(Find(re, "abcb", false, 1).Matched);
}

TEST(REParser, TooManySlotsIsAnIndexRangeError)
{
    TREParser re;
    ASSERT_TRUE(re.SetExpression("a{300}"));
    TSearchText t(std::string(300, 'a'));
    try {
        re.Search(t.Stream.get(), true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Index range error");
    }
}

TEST(REParser, RunawayPatternsOnAMegabyteLineEndWithAnError)
{
    // Nested runs backtrack without end; group loops overflow the slots
    // first. Either way the search ends with the engine's error.
    const std::string line(1 << 20, 'a');
    const char* patterns[] = {"a*a*a*a*b", "[a-z]*a*\\d", "(a|aa)*b", "(a|b)+c"};
    for (const char* p : patterns) {
        TREParser re;
        ASSERT_TRUE(re.SetExpression(p)) << p;
        TSearchText t(line);
        EXPECT_THROW(re.Search(t.Stream.get(), true), Exception) << p;
        EXPECT_TRUE(re.GetErrorCode() == RE_TOO_COMPLEX || re.GetErrorCode() == RE_INDEX_RANGE) << p;
    }
    TREParser re;
    ASSERT_TRUE(re.SetExpression("a*a*a*b"));
    TSearchText t(line);
    try {
        re.Search(t.Stream.get(), true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Expression too complex");
    }
    // A plain greedy run over the whole line still works.
    ASSERT_TRUE(re.SetExpression("a+$"));
    TSearchText ended(line + "\r");
    ASSERT_TRUE(re.Search(ended.Stream.get(), true));
    EXPECT_EQ(re.GetMatchPos(0), 0);
    EXPECT_EQ(re.GetMatchPos(re.GetNextSlot()), 1 << 20);
}

TEST(REParser, LongEitherOrderChainsAreRefused)
{
    std::string p = "a";
    for (int i = 0; i < 30; ++i)
        p += "||a";
    TREParser re;
    EXPECT_FALSE(re.SetExpression(p));
    EXPECT_EQ(re.GetErrorCode(), RE_TOO_COMPLEX);
}

TEST(REParser, BoundedRepeatsCountOnlyThePathBeingTried)
{
    // Backtracking into an earlier iteration takes back the iterations it
    // had counted; the spans are those of a greedy repeat with backtracking.
    const struct {
        const char* pattern;
        std::string text;
        bool matched;
        std::int32_t start;
        std::int32_t end;
    } cases[] = {
        {"(c+){2}", "cc", true, 0, 2},
        {"(c+){2}", "c", false, -1, -1},
        {"(c+){2,3}d", "cccd", true, 0, 4},
        {"(ab{,1}){2}", "a", false, -1, -1},
        {"(ab{,1}){2}", "aab", true, 0, 3},
        {"(a|.){0,1}b", "a b", true, 1, 3},
        {"(a|.){,2}b", "aaab", true, 1, 4},
        {"(\\D|\\Sx{,1}){2}c", "b-x-__b-_x-_bc", true, 11, 14},
        {"(a|ab){2}c", "aabc", true, 0, 4},
        {"(a|ab)(c|bcd){2,}", "abcbcd", true, 0, 6},
        {"(a+){2,}b", "aab", true, 0, 3},
        {"(aa|a){3}$", "aaaa\r", true, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        TREParser re;
        ASSERT_TRUE(re.SetExpression(c.pattern)) << REErrorText(re.GetErrorCode());
        const TFound f = Find(re, c.text);
        EXPECT_EQ(f.Matched, c.matched);
        EXPECT_EQ(f.Start, c.start);
        EXPECT_EQ(f.End, c.end);
    }
}

TEST(REParser, TrulyExponentialBoundedRepeatsStillEndWithAnError)
{
    TREParser re;
    ASSERT_TRUE(re.SetExpression("(a|a){2,}b"));
    TSearchText t(std::string(40, 'a'));
    EXPECT_THROW(re.Search(t.Stream.get(), true), Exception);
    EXPECT_EQ(re.GetErrorCode(), RE_TOO_COMPLEX);
}

namespace {

// Small patterns over "abc" in the syntax both engines share, and what they
// look like to the C++ library's ECMAScript engine (the same greedy,
// leftmost, backtracking meaning).
class TPatternMaker {
public:
    explicit TPatternMaker(unsigned seed) : Random(seed) {}

    struct TMade {
        std::string Ours;
        std::string Theirs;
        bool HasWidth = true;
    };

    TMade Expression(int depth)
    {
        TMade made = Sequence(depth);
        if (Pick(4) == 0) {
            const TMade right = Sequence(depth);
            made.Ours += "|" + right.Ours;
            made.Theirs += "|" + right.Theirs;
            made.HasWidth = made.HasWidth && right.HasWidth;
        }
        return made;
    }

    std::string Text()
    {
        std::string text(static_cast<std::size_t>(Pick(12)), ' ');
        for (char& c : text)
            c = "abc"[Pick(3)];
        return text;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }

    TMade Sequence(int depth)
    {
        TMade made{"", "", false};
        const int pieces = 1 + Pick(3);
        for (int i = 0; i < pieces; ++i) {
            const TMade piece = Piece(depth);
            made.Ours += piece.Ours;
            made.Theirs += piece.Theirs;
            made.HasWidth = made.HasWidth || piece.HasWidth;
        }
        return made;
    }

    TMade Piece(int depth)
    {
        TMade atom = Atom(depth);
        static const char* const ours[] = {"", "", "*", "+", "?", "{2}", "{3}", "{1,2}", "{2,3}", "{,2}", "{0,1}", "{2,}"};
        static const char* const theirs[] = {"", "", "*", "+", "?", "{2}", "{3}", "{1,2}", "{2,3}", "{0,2}", "{0,1}", "{2,}"};
        const int q = Pick(12);
        // Only atoms that cannot match nothing are repeated: an empty
        // iteration is where the two engines' rules part.
        if (q == 0 || q == 1 || !atom.HasWidth)
            return atom;
        atom.Ours += ours[q];
        atom.Theirs += theirs[q];
        atom.HasWidth = atom.HasWidth && q == 3;
        return atom;
    }

    TMade Atom(int depth)
    {
        const int choice = depth > 0 ? Pick(7) : Pick(5);
        switch (choice) {
        case 0: return {"a", "a", true};
        case 1: return {"b", "b", true};
        case 2: return {".", ".", true};
        case 3: return {"[ab]", "[ab]", true};
        case 4: return {"c", "c", true};
        default: {
            const TMade inner = Expression(depth - 1);
            return {"(" + inner.Ours + ")", "(" + inner.Theirs + ")", inner.HasWidth};
        }
        }
    }

    std::mt19937 Random;
};

} // namespace

TEST(REParser, AgreesWithTheLibrarysEngineOnRandomPatterns)
{
    TPatternMaker maker(20261213);
    int compared = 0;
    int bounded = 0;
    int tooComplex = 0;
    for (int round = 0; round < 3000; ++round) {
        const TPatternMaker::TMade pattern = maker.Expression(2);
        TREParser re;
        // Forms our syntax refuses (a repeat after a repeat's group) are skipped.
        if (!re.SetExpression(pattern.Ours))
            continue;
        const std::regex theirs(pattern.Theirs, std::regex::ECMAScript);
        for (int t = 0; t < 4; ++t) {
            const std::string text = maker.Text();
            std::smatch m;
            const bool expected = std::regex_search(text, m, theirs);
            TFound f;
            try {
                f = Find(re, text);
            } catch (const Exception&) {
                // Nested repeats that split a text in very many ways reach
                // the step limit, as they should.
                ASSERT_EQ(re.GetErrorCode(), RE_TOO_COMPLEX) << pattern.Ours << " on \"" << text << "\"";
                ++tooComplex;
                continue;
            }
            ASSERT_EQ(f.Matched, expected) << pattern.Ours << " on \"" << text << "\"";
            if (expected) {
                ASSERT_EQ(f.Start, m.position(0)) << pattern.Ours << " on \"" << text << "\"";
                ASSERT_EQ(f.End, m.position(0) + m.length(0)) << pattern.Ours << " on \"" << text << "\"";
            }
            ++compared;
        }
        if (pattern.Ours.find('{') != std::string::npos)
            ++bounded;
    }
    // The comparison covered many bounded repeats, not only plain ones.
    EXPECT_GT(compared, 4000);
    EXPECT_GT(bounded, 500);
    EXPECT_LT(tooComplex, 20);
}

TEST(REParser, BoundedRepeatsInsideLoopsCostWhatTheirUnrolledFormsCost)
{
    // Each pattern beside the form it equals; on these lines neither
    // matches, and neither may give up as too complex.
    const struct {
        const char* bounded;
        const char* unrolled;
        std::string text;
    } cases[] = {
        {"(x{,1}x)*a", "(x?x)*a", std::string(17, 'x')},
        {"(x{0,1}x)*a", "(x?x)*a", std::string(24, 'x')},
        {"(c{0,1}\\W{,1}.)+b", "(c?\\W?.)+b", "ccc1c1xa- \r"},
        {"(.{,1}.)+a", "(.?.)+a", std::string(17, 'x')},
        {"(.{,1}.)+a", "(.?.)+a", std::string(24, 'x')},
        {"(x{2}x{1,2}x)*a", "(xxxx?x)*a", std::string(40, 'x')},
        {"(x{2,2}x|x)+a", "(xxx|x)+a", std::string(24, 'x')},
    };
    for (const auto& c : cases) {
        for (const char* pattern : {c.unrolled, c.bounded}) {
            SCOPED_TRACE(pattern);
            TREParser re;
            ASSERT_TRUE(re.SetExpression(pattern));
            TFound f;
            ASSERT_NO_THROW(f = Find(re, c.text)) << REErrorText(re.GetErrorCode());
            EXPECT_FALSE(f.Matched);
        }
    }
}

namespace {

// Loops over bounded repeats, "(a{0,1}.)*c" and the like, with the form
// each equals written without bounds ("(a?.)*c") and the library's form.
class TLoopMaker {
public:
    explicit TLoopMaker(unsigned seed) : Random(seed) {}

    struct TMade {
        std::string Bounded;
        std::string Unrolled;
        std::string Theirs;
    };

    TMade Pattern()
    {
        TMade made;
        // The plain piece gives the loop's body its width.
        Add(made, "(", "(", "(");
        const bool plainFirst = Pick(2) == 0;
        if (plainFirst)
            PlainPiece(made);
        BoundedPiece(made);
        if (!plainFirst)
            PlainPiece(made);
        const char* loops[] = {")*", ")+"};
        const char* loop = loops[Pick(2)];
        Add(made, loop, loop, loop);
        const char* tails[] = {"c", "b", "a"};
        const char* tail = tails[Pick(3)];
        Add(made, tail, tail, tail);
        return made;
    }

    // Long enough that a repeat reached on more paths than its unrolled form
    // runs into the step limit.
    std::string Text()
    {
        std::string text(static_cast<std::size_t>(16 + Pick(8)), ' ');
        for (char& c : text)
            c = "ab"[Pick(4) == 0 ? 1 : 0];
        if (Pick(4) == 0)
            text.back() = 'c';
        return text;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }

    static void Add(TMade& made, const std::string& bounded, const std::string& unrolled, const std::string& theirs)
    {
        made.Bounded += bounded;
        made.Unrolled += unrolled;
        made.Theirs += theirs;
    }

    std::string Atom()
    {
        const char* atoms[] = {"a", "b", ".", "[ab]", "(ab)", "(a|b)"};
        return atoms[Pick(6)];
    }

    void BoundedPiece(TMade& made)
    {
        const std::string x = Atom();
        switch (Pick(6)) {
        case 0: Add(made, x + "{0,1}", x + "?", x + "{0,1}"); break;
        case 1: Add(made, x + "{,1}", x + "?", x + "{0,1}"); break;
        case 2: Add(made, x + "{2}", x + x, x + "{2}"); break;
        case 3: Add(made, x + "{2,2}", x + x, x + "{2,2}"); break;
        case 4: Add(made, x + "{1,2}", x + x + "?", x + "{1,2}"); break;
        default: Add(made, x + "{3}", x + x + x, x + "{3}"); break;
        }
    }

    void PlainPiece(TMade& made)
    {
        const std::string x = Atom();
        Add(made, x, x, x);
    }

    std::mt19937 Random;
};

} // namespace

TEST(REParser, LoopsOverBoundedRepeatsAgreeWithTheLibraryAndTheirUnrolledForms)
{
    TLoopMaker maker(20261214);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        const TLoopMaker::TMade pattern = maker.Pattern();
        TREParser bounded;
        TREParser unrolled;
        ASSERT_TRUE(bounded.SetExpression(pattern.Bounded)) << pattern.Bounded;
        ASSERT_TRUE(unrolled.SetExpression(pattern.Unrolled)) << pattern.Unrolled;
        const std::regex theirs(pattern.Theirs, std::regex::ECMAScript);
        for (int t = 0; t < 3; ++t) {
            const std::string text = maker.Text();
            const std::string shown = pattern.Bounded + " on \"" + text + "\"";
            TFound plain;
            try {
                plain = Find(unrolled, text);
            } catch (const Exception&) {
                continue; // too complex written out as well
            }
            TFound f;
            ASSERT_NO_THROW(f = Find(bounded, text)) << shown << ": " << REErrorText(bounded.GetErrorCode());
            std::smatch m;
            const bool expected = std::regex_search(text, m, theirs);
            ASSERT_EQ(f.Matched, expected) << shown;
            ASSERT_EQ(plain.Matched, expected) << shown;
            if (expected) {
                ASSERT_EQ(f.Start, m.position(0)) << shown;
                ASSERT_EQ(f.End, m.position(0) + m.length(0)) << shown;
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 900);
}
