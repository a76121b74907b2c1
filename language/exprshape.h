#pragma once
// The shape of an expression tree as the Java writer reads it: its lone
// term or number, its operand chains, and the symbol tables it resolves in.
#include <vector>

class P_Constant;
class P_PrimitiveTerm;
class P_SimpleExpression;
class TMosProcedure;
class TMosUnit;
class TSymbol;
class TSymbolTable;

TSymbolTable* LocalsOf(TMosProcedure* procedure);
TSymbolTable* GlobalsOf(TMosUnit* unit);

// The joined lists of an operand list from the whole down its left side,
// walked without recursion: long chains stay shallow.
template <class List>
std::vector<const List*> LeftSpine(const List* node)
{
    std::vector<const List*> chain;
    for (const List* at = node; at; at = at->IsJoined() ? at->GetLeft() : nullptr)
        chain.push_back(at);
    return chain;
}

bool IsJoinedExpression(const P_SimpleExpression* node);
// One operand of no operator at all: a term that Java cannot split.
bool IsSingleTerm(const P_SimpleExpression* node);
// The single primitive term of an expression, or null.
const P_PrimitiveTerm* SingleTermOf(const P_SimpleExpression* node);
// The number a term is, or null.
const P_Constant* NumberOf(const P_PrimitiveTerm* term);
// The number an expression is alone, also in brackets, or null.
const P_Constant* LoneNumber(const P_SimpleExpression* node);
// The parameters of a procedure's locals or of a method record, in order.
std::vector<const TSymbol*> ParametersOf(const TSymbolTable* table);
