#include "editor/engine/edstream.h"

#include <gtest/gtest.h>

#include "editor/engine/textstore.h"

namespace {

struct EdStreamTest : ::testing::Test {
    TTextStore Store;
    void SetUp() override { Store.InsertText(0, "ab\rc"); }
    std::unique_ptr<TEdStream> Bound(std::int32_t pos)
    {
        auto s = std::make_unique<TEdStream>(&Store);
        std::int32_t start = 0;
        const TLine* line = Store.LineFromPos(pos, &start);
        s->UseBuffer(line, pos - start, start);
        return s;
    }
};

} // namespace

TEST_F(EdStreamTest, ReadsCharactersAcrossRecords)
{
    auto sOwned = Bound(0);
    TEdStream& s = *sOwned;
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.GetYYpos(), i);
        EXPECT_FALSE(s.yyeof());
        seen += s.GetYYchar();
        s.yyadvance();
    }
    EXPECT_EQ(seen, "ab\rc");
    EXPECT_EQ(s.GetYYpos(), 4);
    EXPECT_TRUE(s.yyeof());
    EXPECT_EQ(s.GetYYchar(), '\0');
    s.yyadvance();
    EXPECT_EQ(s.GetYYpos(), 4);
}

TEST_F(EdStreamTest, StepsBackOverTheLineBreak)
{
    auto sOwned = Bound(3);
    TEdStream& s = *sOwned;
    s.yyretard();
    EXPECT_EQ(s.GetYYpos(), 2);
    EXPECT_EQ(s.GetYYchar(), '\r');
    auto startOwned = Bound(0);
    TEdStream& start = *startOwned;
    start.yyretard();
    EXPECT_EQ(start.GetYYpos(), 0);
    EXPECT_EQ(start.GetYYchar(), 'a');
}

TEST_F(EdStreamTest, PositionsBeyondEitherEndAreClampedButRecorded)
{
    auto sOwned = Bound(1);
    TEdStream& s = *sOwned;
    s.SetYYpos(100);
    EXPECT_EQ(s.GetYYpos(), 100);
    EXPECT_TRUE(s.yyeof());
    EXPECT_EQ(s.GetYYchar(), '\0');
    s.SetYYpos(-5);
    EXPECT_EQ(s.GetYYpos(), -5);
    EXPECT_EQ(s.GetYYchar(), 'a');
    s.SetYYpos(3);
    EXPECT_EQ(s.GetYYchar(), 'c');
    s.SetYYpos(1);
    EXPECT_EQ(s.GetYYchar(), 'b');
}

TEST_F(EdStreamTest, ReadAndSeek)
{
    auto sOwned = Bound(1);
    TEdStream& s = *sOwned;
    char buffer[10] = {};
    EXPECT_EQ(s.Read(buffer, 10), 3);
    EXPECT_EQ(std::string(buffer, 3), "b\rc");
    EXPECT_EQ(s.Seek(0, soFromEnd), 4);
    EXPECT_EQ(s.Seek(-2, soFromCurrent), 2);
    EXPECT_EQ(s.GetYYchar(), '\r');
    EXPECT_EQ(s.Seek(1, soFromBeginning), 1);
    try {
        s.Write("x", 1);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Cannot write to a read-only stream");
    }
}

TEST(EdStream, EmptyTextAndUnboundStream)
{
    TTextStore empty;
    TEdStream s(&empty);
    EXPECT_EQ(s.GetYYchar(), '\0');
    s.yyadvance();
    s.SetYYpos(7);
    EXPECT_EQ(s.GetYYpos(), 0); // unbound: nothing moves
    s.UseBuffer(nullptr, 0, 0);
    EXPECT_EQ(s.GetNumChars(), 0);
    EXPECT_FALSE(s.yyeof()); // callers check for an empty text first
    TEdStream none(nullptr);
    char c;
    EXPECT_EQ(none.Read(&c, 1), 0);
    EXPECT_EQ(none.Seek(0, soFromEnd), 0);
}

TEST_F(EdStreamTest, SkipsSetMembersWithinTheRecordButNeverOntoItsLastCharacter)
{
    TTextStore store;
    store.InsertText(0, "aaab\raa\ra");
    TEdStream s(&store);
    s.UseBuffer(store.GetBuffer(), 0, 0);
    const TCharFlags letters = CharFlagsOf(TSet256::Of({'a', 'b'}));
    EXPECT_EQ(s.SkipInRecord(CharFlagsOf(TSet256::Of({'a'}))), 3);
    EXPECT_EQ(s.GetYYpos(), 3);
    EXPECT_EQ(s.GetYYchar(), 'b');
    // The CR ends the record: the skip stops before it, though it is a member.
    EXPECT_EQ(s.SkipInRecord(CharFlagsOf(TSet256::Of({'b', '\r'}))), 1);
    EXPECT_EQ(s.GetYYchar(), '\r');
    EXPECT_EQ(s.SkipInRecord(letters), 0);
    s.yyadvance();
    EXPECT_EQ(s.SkipInRecord(letters), 2);
    EXPECT_EQ(s.GetYYpos(), 7);
    s.SetYYpos(2); // back across a record, then within one
    EXPECT_EQ(s.GetYYchar(), 'a');
    s.SetYYpos(6);
    EXPECT_EQ(s.GetYYchar(), 'a');
    s.SetYYpos(8);
    EXPECT_EQ(s.GetYYchar(), 'a');
    EXPECT_EQ(s.SkipInRecord(letters), 0); // the last record's only character
    s.yyadvance();
    EXPECT_TRUE(s.yyeof());
}

// A scan over the record's text may take only what single steps would
// take as plain moves: never the record's last character, never past the
// end of the text the stream knows, nothing after a move was clamped.
TEST_F(EdStreamTest, RoomInRecordEndsBeforeTheLastCharacterAndTheEndOfTheText)
{
    TTextStore store;
    store.InsertText(0, "aaab\raa\ra");
    TEdStream s(&store);
    s.UseBuffer(store.GetBuffer(), 0, 0);
    const struct {
        std::int32_t Pos;
        std::int32_t Room;
    } cases[] = {{0, 4}, {3, 1}, {4, 0}, {5, 2}, {7, 0}, {8, 0}, {9, 0}};
    for (const auto& c : cases) {
        s.SetYYpos(c.Pos);
        EXPECT_EQ(s.RoomInRecord(), c.Room) << c.Pos;
    }
    s.SetYYpos(0);
    s.StepInRecord(3);
    EXPECT_EQ(s.GetYYpos(), 3);
    EXPECT_EQ(s.GetYYchar(), 'b');
    s.yyadvance();
    EXPECT_EQ(s.GetYYchar(), '\r');
    s.SetYYpos(-2); // clamped at the first character: a step is no plain move
    EXPECT_EQ(s.GetYYchar(), 'a');
    EXPECT_EQ(s.RoomInRecord(), 0);

    // Text added after binding lies past the end the stream knows. The
    // record grows in place: an insertion through the store would replace
    // the record the stream holds.
    TTextStore grown;
    grown.InsertText(0, "ab");
    TEdStream g(&grown);
    g.UseBuffer(grown.GetBuffer(), 0, 0);
    TLine* record = grown.GetBuffer();
    record->SetText("abcd\r", 5);
    grown.LineLengthChanged(record);
    EXPECT_EQ(g.RoomInRecord(), 2);
}

TEST_F(EdStreamTest, SkipsToACharacterWithinTheRecordButNeverOntoItsLastCharacter)
{
    TTextStore store;
    store.InsertText(0, "ab*c*\rxyz\r*");
    TEdStream s(&store);
    s.UseBuffer(store.GetBuffer(), 0, 0);
    EXPECT_EQ(s.SkipInRecordTo('*'), 2);
    EXPECT_EQ(s.GetYYpos(), 2);
    EXPECT_EQ(s.SkipInRecordTo('*'), 0); // already there
    s.yyadvance();
    EXPECT_EQ(s.SkipInRecordTo('*'), 1);
    EXPECT_EQ(s.GetYYpos(), 4);
    s.yyadvance();
    EXPECT_EQ(s.SkipInRecordTo('*'), 0); // on the CR, the record's last
    s.yyadvance();
    EXPECT_EQ(s.SkipInRecordTo('*'), 3); // not in the record: up to its CR
    EXPECT_EQ(s.GetYYchar(), '\r');
    s.yyadvance();
    EXPECT_EQ(s.SkipInRecordTo('*'), 0); // the last record's only character
    EXPECT_EQ(s.GetYYchar(), '*');
}
