#pragma once
// The program's 8-bit text holds a character beyond Latin-1 as Java's own
// unicode escape, \uXXXX (a pair of them outside the basic plane), read by
// Java's rule: a backslash starts one only when an even number of
// backslashes stands right before it. So stored files stay 8-bit text that
// older versions read, and the Java written from them means those
// characters. A typed backslash that would start an escape is held as
// \u005c, so it stays a backslash.
#include <cstddef>
#include <string>
#include <string_view>

// The length of the unicode escape that begins at the text's position, 0
// where none does: a backslash after an even run of backslashes, one or
// more 'u' and four hex digits.
std::size_t UnicodeEscapeAt(std::string_view text, std::size_t at);
// Whether the text's leading backslashes end in a unicode escape, which an
// odd run of backslashes before the text would stop being read as one.
bool StartsWithEscapeRead(std::string_view text);
// Whether the characters' Java source (Utf16ToJavaSource) starts with an
// escape it wrote: leading backslashes, then a character beyond Latin-1.
bool LeadsWithEscapedCharacter(std::u16string_view text);

// The UTF-16 characters of UTF-8 bytes; a byte that starts no well-formed
// character is the Latin-1 character of its value.
std::u16string Utf8ToUtf16(const std::string& bytes);
// The UTF-16 characters the text means.
std::u16string EscapedToUtf16(const std::string& text);
// The text that means these characters: Latin-1 as bytes, the rest escaped.
std::string Utf16ToEscaped(const std::u16string& text);
// Java source for the 8-bit text: the characters beyond Latin-1 escaped, the
// rest as it is, so an escape written in the source stays Java's escape.
// Only a backslash that would keep the next escape from being read is
// written as \u005c.
std::string Utf16ToJavaSource(const std::u16string& text);
