#include "platform/ui/qtstring.h"

#include <gtest/gtest.h>

TEST(QtString, EveryLatin1ByteRoundTrips)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const QString q = ToQString(all);
    ASSERT_EQ(q.size(), 256);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(q[c].unicode(), c);
    EXPECT_EQ(FromQString(q), all);
}

TEST(QtString, CharactersBeyondLatin1BecomeOneQuestionMarkEach)
{
    const struct {
        const char* Utf8;
        std::string Expected;
    } cases[] = {
        {"caf\u00e9", "caf\xE9"},
        {"5 \u20ac", "5 ?"},
        {"a\U0001F600b", "a?b"}, // outside the basic plane: one character, one '?'
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Utf8);
        EXPECT_EQ(FromQString(QString::fromUtf8(c.Utf8)), c.Expected);
    }
}
