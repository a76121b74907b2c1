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
// (Texts hold characters beyond Latin-1 as Java's unicode escapes,
// platform/rtl/unicodetext.h: quoting and unquoting work on the characters
// they mean, so a typed backslash stays one.)

// What was typed for a Character as its Java char literal: one character,
// or an escape a char constant is shown with (\n, \t, \b, \f, \r, \', \",
// \\); "" for an empty text and for anything else.
std::string TypedCharacterLiteral(const std::string& text);
// The message that refuses a text typed for a Character, naming it; "" for
// a text taken and for an empty one.
std::string CharacterBoxRefusal(const std::string& text);

// The numbers a typed value of a number type may be: what the Java type the
// program writes it as holds, or a field's own narrower range.
struct TNumberRange {
    std::string TypeName; // with its article: "an Integer"
    long double Min = 0;  // of whole numbers
    long double Max = 0;
    bool Whole = true;
    bool Double = false; // a decimal number held in Java's double, not float
};
// Byte, Short, Integer (Java's int) and Float (Java's float); false for a
// type code that is no number. The Java type a class description names
// (a library symbol's third text) widens Integer to "long" and Float to
// "double".
bool JavaNumberRange(int typeCode, TNumberRange& range, const std::string& javaType = {});
// The message that refuses a typed number: a whole one written with a
// leading zero, which Java reads as octal, or one outside the range (a
// decimal one as Java rounds it: to infinity, or to 0 while it is not 0);
// "" for a number taken and for a text that is no number at all (the
// expression's own checks take that).
std::string TypedNumberRefusal(const std::string& text, const TNumberRange& range);
// The range part of TypedNumberRefusal alone: a number a chart already
// holds with leading zeros is written without them. A decimal number (a
// point or an exponent) is outside every whole range.
std::string NumberRangeRefusal(const std::string& text, const TNumberRange& range);
// What the range takes, as a refusal says it: "it takes whole numbers from
// -128 to 127".
std::string RangeText(const TNumberRange& range);
// The range of a Java number type ("byte" ... "double", and "char" as the
// numbers a Character holds); false for another.
bool JavaTypeRange(const std::string& javaType, TNumberRange& range);
// The message that refuses a typed text that is no number at all, such as
// "1,5" with a decimal comma; "" for a number and for an empty text.
std::string NumberTextRefusal(const std::string& text);
// The message that refuses what was typed into a number box or row of the
// range: a text that is no number at all, or no whole number where the
// range is whole, then TypedNumberRefusal; "" for a number taken and for
// an empty text.
std::string NumberBoxRefusal(const std::string& text, const TNumberRange& range);
// Whether the text is a number without a point or an exponent.
bool IsWholeNumber(const std::string& text);
// Whether the text reads as a number (digits, a sign, a point, an
// exponent), so that a text of it is told apart by its quotes.
bool ReadsAsNumber(const std::string& text);
// A typed number as token text holds it: "E" for "e", no "+", a digit on
// each side of a point ("0.5" for ".5"); any other text unchanged.
std::string TypedNumberText(const std::string& text);
// The Java number type of a type code: "byte", "short", "int" or the
// "long" a class description names, "float" or the "double" it names; ""
// for a type code that is no number.
std::string JavaNumberType(int typeCode, const std::string& javaType = {});
// A number of token text as a literal of the Java number type, so that it
// is that type's value and picks that type's overload: "(short) 7", "12L",
// "1.5F", "12D", "(char) 65"; "" for a decimal number given a whole type
// and for a text that is no number.
std::string NumberToJavaType(const std::string& text, const std::string& javaType);
// A number of token text as Java source writes it: a whole number without
// leading zeros, which Java would read as octal, with "L" where Java's int
// cannot hold it and as a decimal number where its long cannot either.
std::string NumberToJava(const std::string& text);
