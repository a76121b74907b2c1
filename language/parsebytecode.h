#pragma once
// The parse entry: a token text parsed as one of the 21 kinds (parse modes
// 34-54, language/scanner.h). It gives a new tree owned by the caller, or
// null when the text is not of that kind; it never raises. Each used mode
// also has a static Parse on the class it returns (P_SimpleExpression::Parse
// and so on), which is what callers normally use.
#include <memory>

#include "language/ptoken.h"

// Trees are at most this many nodes deep (counting every node from the root
// to the deepest leaf, "@1" as an expression being 8); a deeper text gives
// null, as does a text that nests its parse deeper than this.
constexpr int MaxParseDepth = 1000;

// The root is of the mode's class: P_ForStatement for mode 34 and so on;
// modes 46-48 give the operand lists P_BoolTerm, P_AddTerm and P_MultTerm.
// A null text is the empty text; the text is read up to its first NUL.
std::unique_ptr<P_Node> ParseByteCode(int mode, const char* text);

// The same, null also when the root is not a T.
template <class T>
std::unique_ptr<T> ParseAs(int mode, const char* text)
{
    std::unique_ptr<P_Node> node = ParseByteCode(mode, text);
    if (!dynamic_cast<T*>(node.get()))
        return nullptr;
    return std::unique_ptr<T>(dynamic_cast<T*>(node.release()));
}
