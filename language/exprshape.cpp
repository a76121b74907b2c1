#include "language/exprshape.h"

#include "language/ptoken.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"

TSymbolTable* LocalsOf(TMosProcedure* procedure) { return procedure ? procedure->GetLocals() : nullptr; }

TSymbolTable* GlobalsOf(TMosUnit* unit) { return unit ? unit->GetSymbols() : nullptr; }

bool IsJoinedExpression(const P_SimpleExpression* node)
{
    return node && node->GetOperands() && node->GetOperands()->IsJoined();
}

bool IsSingleTerm(const P_SimpleExpression* node)
{
    const P_BoolTerm* bools = node ? node->GetOperands() : nullptr;
    const P_AddTerm* sums = bools && !bools->IsJoined() ? bools->GetOperand() : nullptr;
    const P_MultTerm* products = sums && !sums->IsJoined() ? sums->GetOperand() : nullptr;
    return products && !products->IsJoined();
}

const P_PrimitiveTerm* SingleTermOf(const P_SimpleExpression* node)
{
    if (!IsSingleTerm(node))
        return nullptr;
    const P_ArrayTerm* term = node->GetOperands()->GetOperand()->GetOperand()->GetOperand();
    return term && term->GetAlternative() == P_ArrayTerm::Plain ? term->GetTerm() : nullptr;
}

const P_Constant* NumberOf(const P_PrimitiveTerm* term)
{
    const P_Constant* constant =
        term && term->GetAlternative() == P_PrimitiveTerm::Constant ? term->GetConstant() : nullptr;
    return constant && constant->GetConstantKind() == ckNumber ? constant : nullptr;
}

const P_Constant* LoneNumber(const P_SimpleExpression* node)
{
    const P_PrimitiveTerm* term = SingleTermOf(node);
    while (term && term->GetAlternative() == P_PrimitiveTerm::Parenthesised)
        term = SingleTermOf(term->GetExpression());
    return NumberOf(term);
}

std::vector<const TSymbol*> ParametersOf(const TSymbolTable* table)
{
    std::vector<const TSymbol*> parameters;
    if (!table)
        return parameters;
    for (const auto& [id, symbol] : table->GetSymbolList())
        if (symbol->GetScope() == scParameter)
            parameters.push_back(symbol);
    return parameters;
}
