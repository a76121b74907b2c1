#pragma once
// The token text's scanner. It cuts a text into the grammar's terminals by
// longest match (earlier rule on a tie), skipping every character that no
// rule matches, so it never fails. The first token of a parse is the start
// token of its parse mode.
#include <cstddef>
#include <cstdint>
#include <string>

class ParseArena;

// Token codes.
enum : int {
    tokEnd = 0,
    tokSemicolon = 257,    // ";"
    tokLParen = 258,       // "("
    tokRParen = 259,       // ")"
    tokComma = 260,        // ","
    tokLocalRef = 261,     // "@" digits; value the digits
    tokUnitRef = 262,      // "#" digits; value the digits
    tokDot = 263,          // "."
    tokAndAnd = 264,       // "&&"
    tokOrOr = 265,         // "||"
    tokEqual = 266,        // "=="
    tokNotEqual = 267,     // "!="
    tokLess = 268,         // "<"
    tokLessEqual = 269,    // "<="
    tokGreater = 270,      // ">"
    tokGreaterEqual = 271, // ">="
    tokAssign = 272,       // "="
    tokAnd = 273,          // "&"
    tokOr = 274,           // "|"
    tokPlus = 275,         // "+"
    tokMinus = 276,        // "-"
    tokPercent = 277,      // "%"
    tokStar = 278,         // "*"
    tokSlash = 279,        // "/"
    tokLBracket = 280,     // "["
    tokRBracket = 281,     // "]"
    tokCastOpen = 282,     // "\("
    tokCastClose = 283,    // "\)"
    tokIdentifier = 284,   // value the lexeme
    tokString = 285,       // value the lexeme, quotes and escapes kept
    tokNumber = 286,       // value the lexeme
    tokProcedureRef = 287, // "$" digits; value the digits
    tokChar = 288,         // value the lexeme, quotes kept
    tokStartBase = 289,    // start tokens are 289 + (mode - 33): 290..310
};

// Parse modes.
enum : int {
    pmForStatement = 34,
    pmAssignmentStatement = 35,
    pmSwitchStatement = 36,
    pmCaseStatement = 37,
    pmParameters = 38,
    pmNonEmptyParameters = 39,
    pmVariable = 40,
    pmCompoundVariable = 41,
    pmBooleanExpression = 42,
    pmSimpleBooleanExpression = 43,
    pmAssignmentExpression = 44,
    pmSimpleExpression = 45,
    pmBoolTerm = 46,
    pmAddTerm = 47,
    pmMultTerm = 48,
    pmArrayTerm = 49,
    pmPrimitiveTerm = 50,
    pmCastTerm = 51,
    pmConstant = 52,
    pmProcedureCall = 53,
    pmMethodCall = 54,
};

constexpr bool IsParseMode(int mode) { return mode >= pmForStatement && mode <= pmMethodCall; }

// One scanner over one text. The text is read up to its first NUL and must
// stay unchanged while the scanner reads it; values are copied into the
// arena.
class TTokenScanner {
public:
    TTokenScanner(int mode, const char* text, ParseArena& arena);

    // The next token code, 0 at the end (and on every call after it).
    int Next();
    // The value of the last value-carrying token, NUL-terminated, in the arena.
    const char* GetValue() const { return Value; }

private:
    int Scan();
    int Give(int code, std::size_t length);
    int GiveValue(int code, std::size_t skip, std::size_t length);
    std::size_t ReferenceLength() const;
    std::size_t NumberLength() const;
    std::size_t IdentifierLength() const;
    std::size_t QuotedLength(char quote, bool single) const;

    const char* Text;
    std::size_t Pos = 0;
    int PendingStart;
    ParseArena& Arena;
    const char* Value = nullptr;
};

// The process-wide scanner of a parse: SetParseInput prepares it for the
// text (dropping whatever was left of an earlier one and releasing the
// process-wide arena), NextToken reads it, GetTokenValue is the value slot.
void SetParseInput(int mode, const char* text);
int NextToken();
const char* GetTokenValue();
