#include "editor/engine/keymap.h"

#include <gtest/gtest.h>

#include "platform/rtl/stream.h"

namespace {

struct KeyMapTest : ::testing::Test {
    TKeyboardActionContoller Map;
    std::vector<int> Fired;

    void SetUp() override
    {
        Map.OnKeyboardAction = [this](TObject*, int& action) { Fired.push_back(action); };
    }

    // Feeds one key; answers whether the map took it.
    bool Press(std::uint16_t key, TShiftState shift = 0)
    {
        bool handled = false;
        std::uint16_t k = key;
        TShiftState s = shift;
        Map.KeyPressed(k, s, handled);
        if (handled) {
            EXPECT_EQ(k, 0);
            EXPECT_EQ(s, 0u);
        } else {
            EXPECT_EQ(k, key);
            EXPECT_EQ(s, shift);
        }
        return handled;
    }
};

std::string BytesOf(const TMemoryStream& s) { return std::string(s.Bytes().begin(), s.Bytes().end()); }

} // namespace

TEST_F(KeyMapTest, TwoKeySequence)
{
    Map.DefineKeyAction(ShortCut('K', ssCtrl), 'B', 5);
    EXPECT_TRUE(Press('K', ssCtrl));
    EXPECT_TRUE(Fired.empty());
    EXPECT_TRUE(Press('B', ssCtrl)); // modifiers of the second key are dropped
    EXPECT_EQ(Fired, (std::vector<int>{5}));
    EXPECT_FALSE(Press('B'));
    EXPECT_EQ(Map.GetStore().LastAction, 5);
}

TEST_F(KeyMapTest, UnboundSecondKeyEndsTheSequence)
{
    Map.DefineKeyAction(ShortCut('K', ssCtrl), 'B', 5);
    Map.DefineKeyAction(ShortCut(VK_F1, 0), 0, 9);
    EXPECT_TRUE(Press('K', ssCtrl));
    EXPECT_FALSE(Press('X'));
    EXPECT_TRUE(Press(VK_F1));
    EXPECT_EQ(Fired, (std::vector<int>{9}));
}

TEST_F(KeyMapTest, ConflictingBindingsNameBothActions)
{
    Map.SetActionCodeName(5, "Block");
    Map.SetActionCodeName(6, "Kill");
    Map.DefineKeyAction(ShortCut('K', ssCtrl), 'B', 5);
    try {
        Map.DefineKeyAction(ShortCut('K', ssCtrl), 0, 6);
        FAIL();
    } catch (const EAmbigiousKeyPair& e) {
        EXPECT_STREQ(e.what(), "Duplicate key sequence definition for\r\n\"Kill\" and \"Block\"");
    }
    Map.DefineKeyAction(ShortCut('L', ssCtrl), 0, 6);
    EXPECT_THROW(Map.DefineKeyAction(ShortCut('L', ssCtrl), 'B', 5), EAmbigiousKeyPair);
    EXPECT_THROW(Map.DefineKeyAction(ShortCut('L', ssCtrl), 0, 5), EAmbigiousKeyPair);
    EXPECT_THROW(Map.DefineKeyAction(ShortCut('K', ssCtrl), 'B', 6), EAmbigiousKeyPair);
}

TEST_F(KeyMapTest, PairsOfOneAction)
{
    Map.DefineKeyAction(ShortCut('C', ssCtrl), 0, 3);
    Map.DefineKeyAction(ShortCut('K', ssCtrl), 'C', 3);
    Map.DefineKeyAction(ShortCut(VK_INSERT, ssCtrl), 0, 4);
    EXPECT_EQ(Map.GetNumKeyPairs(3), 2);
    TShortCut k1 = 1, k2 = 1;
    ASSERT_TRUE(Map.GetFirstKeyPair(3, k1, k2));
    EXPECT_EQ(k1, ShortCut('C', ssCtrl));
    EXPECT_EQ(k2, 0);
    ASSERT_TRUE(Map.GetNextKeyPair(3, k1, k2));
    EXPECT_EQ(k1, ShortCut('K', ssCtrl));
    EXPECT_EQ(k2, 'C');
    EXPECT_FALSE(Map.GetNextKeyPair(3, k1, k2));
    EXPECT_EQ(k1, 0);
    EXPECT_EQ(k2, 0);
    std::int32_t action = 0;
    EXPECT_TRUE(Map.IsKeyActionDefined(ShortCut('K', ssCtrl), 'C', action));
    EXPECT_EQ(action, 3);
    EXPECT_TRUE(Map.IsKeyActionDefined(ShortCut('C', ssCtrl), 0, action));
    EXPECT_EQ(action, 3);
    EXPECT_FALSE(Map.IsKeyActionDefined(ShortCut('Q', ssCtrl), 0, action));
    EXPECT_EQ(action, -1);
}

TEST_F(KeyMapTest, ActionNamesReplaceTheLastEntry)
{
    Map.SetActionCodeName(1, "One");
    Map.SetActionCodeName(2, "Two");
    Map.SetActionCodeName(1, "Uno");
    EXPECT_EQ(Map.GetActionCodeName(1), "Uno");
    EXPECT_EQ(Map.GetActionNames().GetCount(), 2);
    EXPECT_EQ(Map.GetActionCodeName(3), "");
}

TEST_F(KeyMapTest, StreamFormFixtureAndRoundTrip)
{
    Map.SetActionCodeName(5, "Go");
    Map.DefineKeyAction(ShortCut('K', ssCtrl), 'B', 5);
    Map.DefineKeyAction(ShortCut(VK_F1, 0), 0, 9);
    TMemoryStream s;
    Map.SaveToStream(s);
    const std::string expected = std::string("\x01\0\0\0"
                                             "\x05\0\0\0"
                                             "\x02Go"
                                             "\x02\0\0\0"
                                             "\x70\0\0\0\x09\0\0\0"
                                             "\x4B\x40\x42\0\x05\0\0\0",
                                             31);
    EXPECT_EQ(BytesOf(s), expected);

    s.SetPosition(0);
    TKeyboardActionContoller back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.GetActionCodeName(5), "Go");
    std::int32_t action = 0;
    EXPECT_TRUE(back.IsKeyActionDefined(ShortCut('K', ssCtrl), 'B', action));
    EXPECT_EQ(action, 5);
    TMemoryStream again;
    back.SaveToStream(again);
    EXPECT_EQ(BytesOf(again), expected);

    TKeyboardActionContoller assigned;
    assigned.Assign(&Map);
    EXPECT_EQ(assigned.GetNumKeyPairs(9), 1);
}

TEST_F(KeyMapTest, BadStreamsRaiseAndNeverCrash)
{
    Map.DefineKeyAction(ShortCut('K', ssCtrl), 'B', 5);
    TMemoryStream s;
    Map.SaveToStream(s);
    const auto& bytes = s.Bytes();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream part;
        part.WriteBuffer(bytes.data(), static_cast<std::int64_t>(cut));
        part.SetPosition(0);
        TKeyboardActionContoller back;
        EXPECT_THROW(back.LoadFromStream(part), EReadError) << cut;
    }
    // The same pair twice: the conflict of DefineKeyAction.
    TMemoryStream twice;
    SWriteLongint(twice, 0);
    SWriteLongint(twice, 2);
    for (int i = 0; i < 2; ++i) {
        SWriteWord(twice, 'A');
        SWriteWord(twice, 0);
        SWriteLongint(twice, i);
    }
    twice.SetPosition(0);
    TKeyboardActionContoller back;
    EXPECT_THROW(back.LoadFromStream(twice), EAmbigiousKeyPair);
}

TEST(KeyMap, AssignFromAnotherClassRaises)
{
    TKeyboardActionContoller map;
    TObject other;
    try {
        map.Assign(&other);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TObject to a TKeyboardActionContoller");
    }
}

TEST(KeyMap, ALongFirstLevelIsWalkedWithoutDeepRecursion)
{
    TKeyboardActionContoller map;
    for (int modifiers = 0; modifiers < 8; ++modifiers)
        for (int vk = 1; vk < 256; ++vk)
            map.DefineKeyAction(static_cast<TShortCut>(vk | (modifiers << 13)), 0, vk);
    EXPECT_EQ(map.GetNumKeyPairs(65), 8);
    TMemoryStream s;
    map.SaveToStream(s);
    s.SetPosition(0);
    TKeyboardActionContoller back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.GetNumKeyPairs(200), 8);
}

TEST(KeyMap, MapsWithSeveralSequenceKeysStoreAgainAsRead)
{
    TKeyboardActionContoller map;
    map.DefineKeyAction(ShortCut('K', ssCtrl), 'I', 1);
    map.DefineKeyAction(VK_LEFT, 0, 2);
    map.DefineKeyAction(ShortCut('Q', ssCtrl), '0', 3);
    map.DefineKeyAction(ShortCut('K', ssCtrl), 'U', 4);
    map.DefineKeyAction(ShortCut('W', ssCtrl), 'X', 5);
    TMemoryStream first;
    map.SaveToStream(first);
    first.SetPosition(0);
    TKeyboardActionContoller back;
    back.LoadFromStream(first);
    TMemoryStream second;
    back.SaveToStream(second);
    EXPECT_EQ(second.Bytes(), first.Bytes());
    std::int32_t action = 0;
    EXPECT_TRUE(back.IsKeyActionDefined(ShortCut('Q', ssCtrl), '0', action));
    EXPECT_EQ(action, 3);
}
