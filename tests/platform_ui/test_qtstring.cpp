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

// Text typed as a value keeps every character as the program's 8-bit text:
// Latin-1 as bytes, the rest as Java's unicode escapes, and a typed
// backslash that would start one as an escaped backslash, so that Java and
// the way back read the same characters.
TEST(QtString, EscapedTextKeepsEveryCharacterAndEveryBackslash)
{
    const struct {
        const char* Utf8;
        std::string Held;
    } cases[] = {
        {"caf\u00e9", "caf\xE9"},
        {"\u039a\u03b1", "\\u039A\\u03B1"},
        {"a\U0001D11Eb", "a\\uD834\\uDD1Eb"},
        {"\\u0041", "\\u005Cu0041"},
        {"\\\\u0041", "\\\\u0041"},
        {"\\\u03a9", "\\u005C\\u03A9"},
        {"\\\\\u03a9", "\\\\\\u03A9"},
        {"\\uuuu00e9", "\\u005Cuuuu00e9"},
        {"\\u00e", "\\u00e"},
        {"C:\\users\\new", "C:\\users\\new"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Utf8);
        const QString typed = QString::fromUtf8(c.Utf8);
        EXPECT_EQ(EscapedFromQString(typed), c.Held);
        EXPECT_EQ(EscapedToQString(c.Held), typed);
    }
    // An older text holds plain Latin-1 and reads as it did.
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(EscapedToQString(all), ToQString(all));
}

// A path is the file system's own bytes (UTF-8), whatever its script, and
// a message shows it as those characters.
TEST(QtString, PathsAreTheFileSystemsBytesAndShowAsTheirCharacters)
{
    const char* paths[] = {
        "/tmp/\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac/Hello.mpj",
        "/home/\u0430\u043d\u044f/\u043f\u0440\u043e\u0435\u043a\u0442",
        "/srv/\u9879\u76ee \u0645\u0634\u0631\u0648\u0639",
        "/tmp/caf\u00e9",
        "/tmp/plain",
    };
    for (const char* utf8 : paths) {
        SCOPED_TRACE(utf8);
        const QString path = QString::fromUtf8(utf8);
        EXPECT_EQ(PathFromQString(path), utf8);
        EXPECT_EQ(PathToQString(utf8), path);
        EXPECT_EQ(EscapedToQString(PathForMessage(utf8)), path);
    }
}

// A typed name that fits Latin-1 is taken; one beyond it is refused by a
// text that shows it as typed.
TEST(QtString, ANameBeyondLatin1IsRefusedNamingItAsTyped)
{
    for (const char* fits : {"", "Caf\u00e9 Cr\u00e8me", "x_1"})
        EXPECT_EQ(BeyondLatin1Refusal(QString::fromUtf8(fits)), "") << fits;
    for (const char* beyond : {"\u03a9mega", "\u4f60\u597d", "\u0645\u0631\u062d\u0628\u0627", "a\U0001D11E"}) {
        SCOPED_TRACE(beyond);
        const QString typed = QString::fromUtf8(beyond);
        const std::string refusal = BeyondLatin1Refusal(typed, "title");
        EXPECT_TRUE(EscapedToQString(refusal).startsWith("The title \"" + typed + "\" cannot be used"))
            << EscapedToQString(refusal).toStdString();
    }
}
