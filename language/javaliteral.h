#pragma once
// Java literal text: typed constants are written into token text as Java
// literals and read back from them.
#include <string>

std::string EscapeJavaChar(char c);
std::string QuoteJavaString(const std::string& text);
std::string QuoteJavaChar(char c);
// The text between matching double or single quotes, with the escapes of
// the two quotes and of the backslash resolved and other escapes kept as
// written; any other text unchanged.
std::string UnquoteJavaLiteral(const std::string& text);

// The numbers a typed value of a number type may be: what the Java type the
// program writes it as holds, or a field's own narrower range.
struct TNumberRange {
    std::string TypeName; // with its article: "an Integer"
    long double Min = 0;
    long double Max = 0;
    bool Whole = true;
};
// Byte, Short, Integer (Java's int) and Float (Java's float); false for a
// type code that is no number.
bool JavaNumberRange(int typeCode, TNumberRange& range);
// The message that refuses a typed number outside the range, naming the
// range; "" for a number inside it and for a text that is no number at all
// (the expression's own checks take that).
std::string NumberRangeRefusal(const std::string& text, const TNumberRange& range);
