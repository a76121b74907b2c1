#pragma once
// The program's 8-bit text holds a character beyond Latin-1 as Java's own
// unicode escape, \uXXXX (a pair of them outside the basic plane), read by
// Java's rule: a backslash starts one only when an even number of
// backslashes stands right before it. So stored files stay 8-bit text that
// older versions read, and the Java written from them means those
// characters. A typed backslash that would start an escape is held as
// \u005c, so it stays a backslash.
#include <string>

// The UTF-16 characters the text means.
std::u16string EscapedToUtf16(const std::string& text);
// The text that means these characters: Latin-1 as bytes, the rest escaped.
std::string Utf16ToEscaped(const std::u16string& text);
