#include "language/ptoken.h"

#include <new>

const char* const OperatorTexts[15] = {"&&", "||", "==", "!=", "<", "<=", ">", ">=",
                                       "&",  "|",  "+",  "-",  "%", "*",  "/"};

namespace {

void Append(P_TokenVector& out, const P_TokenVector& list) { out.insert(out.end(), list.begin(), list.end()); }

// Freed node blocks by size in steps of 16 bytes, up to 256; a thread's
// lists die with it, and a node freed after that goes straight back.
constexpr std::size_t BlockStep = 16;
constexpr std::size_t BlockSizes = 17;
constexpr std::size_t KeptPerSize = 4096;
// A sanitised build allocates every node alone, so it sees a stale one.
#ifdef __SANITIZE_ADDRESS__
constexpr bool KeepBlocks = false;
#else
constexpr bool KeepBlocks = true;
#endif

thread_local bool BlocksGone = false;

struct TNodeBlocks {
    std::vector<void*> Free[BlockSizes];
    ~TNodeBlocks()
    {
        BlocksGone = true;
        for (std::vector<void*>& list : Free)
            for (void* block : list)
                ::operator delete(block);
    }
};

// The thread's free list for blocks of that size, or null when none is kept.
std::vector<void*>* FreeBlocks(std::size_t size)
{
    const std::size_t step = (size + BlockStep - 1) / BlockStep;
    if (!KeepBlocks || step >= BlockSizes || BlocksGone)
        return nullptr;
    thread_local TNodeBlocks blocks;
    return &blocks.Free[step];
}

} // namespace

// ------------------------------------------------------------------- P_Node

void* P_Node::operator new(std::size_t size)
{
    // Whole steps, so that any kept block of a step serves any node of it,
    // whichever thread made it.
    std::vector<void*>* kept = FreeBlocks(size);
    if (!kept || kept->empty())
        return ::operator new((size + BlockStep - 1) / BlockStep * BlockStep);
    void* block = kept->back();
    kept->pop_back();
    return block;
}

void P_Node::operator delete(void* block, std::size_t size) noexcept
{
    std::vector<void*>* kept = FreeBlocks(size);
    if (!kept || kept->size() >= KeptPerSize) {
        ::operator delete(block);
        return;
    }
    // The list grows only while it holds fewer than its bound.
    try {
        kept->push_back(block);
    } catch (const std::bad_alloc&) {
        ::operator delete(block);
    }
}

// ------------------------------------------------------------------ P_Token

std::string& P_Token::ToString(std::string& out) const
{
    out.clear();
    Print(out);
    return out;
}

std::string P_Token::ToString() const
{
    std::string out;
    Print(out);
    return out;
}

P_Token* P_Token::Unwrap() const { return Self(); }

// --------------------------------------------------------------- P_Variable

P_Variable::P_Variable(std::uint8_t scope, std::int32_t id) : Scope(scope), Id(id), Tokens{this} {}

void P_Variable::Print(std::string& out) const
{
    out += Scope == vsLocal ? '@' : '#';
    out += std::to_string(Id);
}

// --------------------------------------------------------------- P_Constant

P_Constant::P_Constant(std::string text, std::uint8_t constantKind)
    : Text(std::move(text)), Tokens{this}, ConstantKind(constantKind)
{
}

// ---------------------------------------------------------- P_ProcedureCall

P_ProcedureCall::P_ProcedureCall(std::int32_t id, std::unique_ptr<P_Parameters> arguments)
    : Id(id), Arguments(std::move(arguments)), Tokens{this}
{
}

P_ProcedureCall::~P_ProcedureCall() = default;

void P_ProcedureCall::Print(std::string& out) const
{
    out += '$';
    out += std::to_string(Id);
    out += '(';
    if (Arguments)
        Arguments->Print(out);
    out += ')';
}

void P_ProcedureCall::CollectReferences(P_References& found) const
{
    found.ProcedureCalls.push_back(const_cast<P_ProcedureCall*>(this));
    if (Arguments)
        Arguments->CollectReferences(found);
}

// --------------------------------------------------------------- P_CastTerm

P_CastTerm::P_CastTerm(std::string typeName, std::unique_ptr<P_PrimitiveTerm> operand)
    : TypeName(std::move(typeName)), Operand(std::move(operand)), Tokens{this}
{
}

P_CastTerm::~P_CastTerm() = default;

void P_CastTerm::Print(std::string& out) const
{
    out += "\\(\\(";
    out += TypeName;
    out += "\\) ";
    if (Operand)
        Operand->Print(out);
    out += "\\)";
}

void P_CastTerm::CollectReferences(P_References& found) const
{
    if (Operand)
        Operand->CollectReferences(found);
}

// ------------------------------------------------------- P_SimpleExpression

P_SimpleExpression::P_SimpleExpression(std::unique_ptr<P_BoolTerm> operands) : Operands(std::move(operands)) {}

P_SimpleExpression::~P_SimpleExpression() = default;

const P_TokenVector& P_SimpleExpression::GetTokens() const { return Operands->GetTokens(); }

void P_SimpleExpression::Print(std::string& out) const { Operands->Print(out); }

P_Token* P_SimpleExpression::Unwrap() const
{
    if (P_Token* inner = Operands->Unwrap())
        return inner;
    return Self();
}

void P_SimpleExpression::CollectReferences(P_References& found) const { Operands->CollectReferences(found); }

// ------------------------------------------------------------ operand lists

template <class Self, class Operand>
P_OperandList<Self, Operand>::~P_OperandList()
{
    // A long chain is freed from its far end, one link at a time, so that
    // freeing never recurses along the chain.
    std::unique_ptr<Self> next = std::move(Left);
    while (next) {
        std::unique_ptr<Self> after = std::move(next->Left);
        next.reset();
        next = std::move(after);
    }
}

template <class Self, class Operand>
const P_TokenVector& P_OperandList<Self, Operand>::GetTokens() const
{
    if (!IsJoined())
        return Right->GetTokens();
    return Tokens.Get([this](P_TokenVector& list) { AppendTokens(list); });
}

template <class Self, class Operand>
void P_OperandList<Self, Operand>::AppendTokens(P_TokenVector& out) const
{
    if (!IsJoined()) {
        Append(out, Right->GetTokens());
        return;
    }
    Left->AppendTokens(out);
    out.push_back(Op.get());
    Append(out, Right->GetTokens());
}

template <class Self, class Operand>
void P_OperandList<Self, Operand>::Print(std::string& out) const
{
    if (IsJoined()) {
        Left->Print(out);
        out += ' ';
        Op->Print(out);
        out += ' ';
    }
    Right->Print(out);
}

template <class Self, class Operand>
std::string& P_OperandList<Self, Operand>::ToString(std::string& out) const
{
    out.clear();
    Print(out);
    return out;
}

template <class Self, class Operand>
P_Token* P_OperandList<Self, Operand>::Unwrap() const
{
    if (IsJoined())
        return nullptr;
    return Right->Unwrap();
}

template <class Self, class Operand>
void P_OperandList<Self, Operand>::CollectReferences(P_References& found) const
{
    if (IsJoined())
        Left->CollectReferences(found);
    Right->CollectReferences(found);
}

template class P_OperandList<P_MultTerm, P_ArrayTerm>;
template class P_OperandList<P_AddTerm, P_MultTerm>;
template class P_OperandList<P_BoolTerm, P_AddTerm>;

P_MultTerm::P_MultTerm(std::unique_ptr<P_ArrayTerm> operand) : P_OperandList(Single, std::move(operand)) {}
P_MultTerm::P_MultTerm(std::unique_ptr<P_MultTerm> left, std::unique_ptr<P_ArrayTerm> right,
                       std::unique_ptr<P_Operator> op)
    : P_OperandList(Joined, std::move(left), std::move(right), std::move(op))
{
}

P_AddTerm::P_AddTerm(std::unique_ptr<P_MultTerm> operand) : P_OperandList(Single, std::move(operand)) {}
P_AddTerm::P_AddTerm(std::unique_ptr<P_AddTerm> left, std::unique_ptr<P_MultTerm> right,
                     std::unique_ptr<P_Operator> op)
    : P_OperandList(Joined, std::move(left), std::move(right), std::move(op))
{
}

P_BoolTerm::P_BoolTerm(std::unique_ptr<P_AddTerm> operand) : P_OperandList(Single, std::move(operand)) {}
P_BoolTerm::P_BoolTerm(std::unique_ptr<P_BoolTerm> left, std::unique_ptr<P_AddTerm> right,
                       std::unique_ptr<P_Operator> op)
    : P_OperandList(Joined, std::move(left), std::move(right), std::move(op))
{
}

// -------------------------------------------------------------- P_ArrayTerm

P_ArrayTerm::P_ArrayTerm(std::unique_ptr<P_ArrayTerm> array, std::unique_ptr<P_SimpleExpression> index)
    : Alternative(Indexed), Array(std::move(array)), Index(std::move(index)), Own{this}
{
}

P_ArrayTerm::P_ArrayTerm(std::unique_ptr<P_PrimitiveTerm> term) : Alternative(Plain), Term(std::move(term)) {}

P_ArrayTerm::~P_ArrayTerm() = default;

const P_TokenVector& P_ArrayTerm::GetTokens() const { return Alternative == Indexed ? Own : Term->GetTokens(); }

void P_ArrayTerm::Print(std::string& out) const
{
    if (Alternative == Plain) {
        Term->Print(out);
        return;
    }
    Array->Print(out);
    out += '[';
    Index->Print(out);
    out += ']';
}

P_Token* P_ArrayTerm::Unwrap() const { return Alternative == Plain ? Term->Unwrap() : Self(); }

void P_ArrayTerm::CollectReferences(P_References& found) const
{
    if (Alternative == Plain) {
        Term->CollectReferences(found);
        return;
    }
    Array->CollectReferences(found);
    Index->CollectReferences(found);
}

// ---------------------------------------------------------- P_PrimitiveTerm

P_PrimitiveTerm::P_PrimitiveTerm(std::unique_ptr<P_SimpleExpression> expression)
    : Expression(std::move(expression)), Alternative(Parenthesised), Open(MakeOperator("(")), Close(MakeOperator(")"))
{
}

P_PrimitiveTerm::P_PrimitiveTerm(std::unique_ptr<P_CastTerm> cast) : Alternative(Cast), CastChild(std::move(cast)) {}

P_PrimitiveTerm::P_PrimitiveTerm(std::unique_ptr<P_CompoundVariable> variable)
    : Alternative(CompoundVariable), Variable(std::move(variable))
{
}

P_PrimitiveTerm::P_PrimitiveTerm(std::unique_ptr<P_MethodCall> call) : Alternative(MethodCall), Method(std::move(call))
{
}

P_PrimitiveTerm::P_PrimitiveTerm(std::unique_ptr<P_ProcedureCall> call)
    : Alternative(ProcedureCall), Procedure(std::move(call))
{
}

P_PrimitiveTerm::P_PrimitiveTerm(std::unique_ptr<P_Constant> constant)
    : Alternative(Constant), ConstantChild(std::move(constant))
{
}

P_PrimitiveTerm::~P_PrimitiveTerm() = default;

P_ProcedureCall* P_PrimitiveTerm::GetProcedureCall() const
{
    if (Alternative == ProcedureCall)
        return Procedure.get();
    if (Alternative == MethodCall && Method)
        return Method->GetCall();
    return nullptr;
}

P_Token* P_PrimitiveTerm::GetChild() const
{
    switch (Alternative) {
    case Parenthesised:
        return Expression.get();
    case Cast:
        return CastChild.get();
    case CompoundVariable:
        return Variable.get();
    case MethodCall:
        return Method.get();
    case ProcedureCall:
        return Procedure.get();
    default:
        return ConstantChild.get();
    }
}

std::unique_ptr<P_Node> P_PrimitiveTerm::ReleaseChild()
{
    switch (Alternative) {
    case Parenthesised:
        return std::move(Expression);
    case Cast:
        return std::move(CastChild);
    case CompoundVariable:
        return std::move(Variable);
    case MethodCall:
        return std::move(Method);
    case ProcedureCall:
        return std::move(Procedure);
    default:
        return std::move(ConstantChild);
    }
}

const P_TokenVector& P_PrimitiveTerm::GetTokens() const
{
    if (Alternative != Parenthesised)
        return *GetChild()->GetTokenList();
    return Own.Get([this](P_TokenVector& list) {
        const P_TokenVector& inner = Expression->GetTokens();
        list.reserve(inner.size() + 2);
        list.push_back(Open.get());
        Append(list, inner);
        list.push_back(Close.get());
    });
}

void P_PrimitiveTerm::Print(std::string& out) const
{
    if (Alternative != Parenthesised) {
        GetChild()->Print(out);
        return;
    }
    out += "( ";
    Expression->Print(out);
    out += " )";
}

P_Token* P_PrimitiveTerm::Unwrap() const { return Alternative == Parenthesised ? Self() : GetChild()->Unwrap(); }

void P_PrimitiveTerm::CollectReferences(P_References& found) const
{
    switch (Alternative) {
    case Parenthesised:
        Expression->CollectReferences(found);
        break;
    case Cast:
        CastChild->CollectReferences(found);
        break;
    case CompoundVariable:
        Variable->CollectReferences(found);
        break;
    case MethodCall:
        Method->CollectReferences(found);
        break;
    case ProcedureCall:
        Procedure->CollectReferences(found);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------- P_Parameters

P_Parameters::P_Parameters() : Alternative(Empty) {}

P_Parameters::P_Parameters(std::unique_ptr<P_NonEmptyParameters> list) : Alternative(List), ListChild(std::move(list))
{
}

P_Parameters::~P_Parameters() = default;

P_SimpleExpression* P_Parameters::GetParameter(int index) const
{
    return ListChild ? ListChild->GetParameter(index) : nullptr;
}

int P_Parameters::GetCount() const
{
    int n = 0;
    for (const P_NonEmptyParameters* p = ListChild.get(); p; p = p->GetRest())
        ++n;
    return n;
}

void P_Parameters::Print(std::string& out) const
{
    if (ListChild)
        ListChild->Print(out);
}

void P_Parameters::CollectReferences(P_References& found) const
{
    if (ListChild)
        ListChild->CollectReferences(found);
}

// ----------------------------------------------------- P_NonEmptyParameters

P_NonEmptyParameters::P_NonEmptyParameters(std::unique_ptr<P_SimpleExpression> argument)
    : Alternative(One), Argument(std::move(argument))
{
}

P_NonEmptyParameters::P_NonEmptyParameters(std::unique_ptr<P_SimpleExpression> argument,
                                           std::unique_ptr<P_NonEmptyParameters> rest)
    : Alternative(More), Argument(std::move(argument)), Rest(std::move(rest))
{
}

P_NonEmptyParameters::~P_NonEmptyParameters()
{
    // Long lists are freed link by link rather than recursively.
    std::unique_ptr<P_NonEmptyParameters> next = std::move(Rest);
    while (next) {
        std::unique_ptr<P_NonEmptyParameters> after = std::move(next->Rest);
        next.reset();
        next = std::move(after);
    }
}

P_SimpleExpression* P_NonEmptyParameters::GetParameter(int index) const
{
    if (index < 0)
        return nullptr;
    const P_NonEmptyParameters* p = this;
    for (; p && index > 0; --index)
        p = p->Rest.get();
    return p ? p->Argument.get() : nullptr;
}

void P_NonEmptyParameters::Print(std::string& out) const
{
    for (const P_NonEmptyParameters* p = this; p; p = p->Rest.get()) {
        if (p != this)
            out += ',';
        p->Argument->Print(out);
    }
}

void P_NonEmptyParameters::CollectReferences(P_References& found) const
{
    for (const P_NonEmptyParameters* p = this; p; p = p->Rest.get())
        p->Argument->CollectReferences(found);
}

// ------------------------------------------------------------- P_MethodCall

P_MethodCall::P_MethodCall(std::unique_ptr<P_PrimitiveTerm> target, std::unique_ptr<P_ProcedureCall> call)
    : Target(std::move(target)), Call(std::move(call)), Tokens{this}
{
}

P_MethodCall::~P_MethodCall() = default;

void P_MethodCall::Print(std::string& out) const
{
    Target->Print(out);
    Call->Print(out);
}

void P_MethodCall::CollectReferences(P_References& found) const
{
    found.MethodCalls.push_back(const_cast<P_MethodCall*>(this));
    Target->CollectReferences(found);
    if (P_Parameters* arguments = Call->GetArguments())
        arguments->CollectReferences(found);
}

// ------------------------------------------------ P_SimpleBooleanExpression

P_SimpleBooleanExpression::P_SimpleBooleanExpression(std::unique_ptr<P_SimpleExpression> left,
                                                     std::unique_ptr<P_SimpleExpression> right,
                                                     std::unique_ptr<P_Operator> op)
    : Op(std::move(op)), Left(std::move(left)), Right(std::move(right)), Tokens{Left.get(), Op.get(), Right.get()}
{
}

P_SimpleBooleanExpression::~P_SimpleBooleanExpression() = default;

void P_SimpleBooleanExpression::Print(std::string& out) const
{
    Left->Print(out);
    Op->Print(out);
    Right->Print(out);
}

void P_SimpleBooleanExpression::CollectReferences(P_References& found) const
{
    Left->CollectReferences(found);
    Right->CollectReferences(found);
}

// --------------------------------------------------- P_AssignmentExpression

P_AssignmentExpression::P_AssignmentExpression(std::unique_ptr<P_ArrayTerm> target,
                                               std::unique_ptr<P_SimpleExpression> value)
    : Target(std::move(target)), Value(std::move(value)), AssignOp(MakeOperator("=")),
      Tokens{Target.get(), AssignOp.get(), Value.get()}
{
}

P_AssignmentExpression::~P_AssignmentExpression() = default;

void P_AssignmentExpression::Print(std::string& out) const
{
    Target->Print(out);
    out += '=';
    Value->Print(out);
}

void P_AssignmentExpression::CollectReferences(P_References& found) const
{
    Target->CollectReferences(found);
    Value->CollectReferences(found);
}

// ------------------------------------------------------ P_BooleanExpression

P_BooleanExpression::P_BooleanExpression(std::unique_ptr<P_SimpleBooleanExpression> comparison)
    : Alternative(Comparison), ComparisonChild(std::move(comparison))
{
}

P_BooleanExpression::P_BooleanExpression(std::unique_ptr<P_BooleanExpression> inner)
    : Alternative(Parenthesised), Inner(std::move(inner)), Open(MakeOperator("(")), Close(MakeOperator(")"))
{
}

P_BooleanExpression::P_BooleanExpression(std::unique_ptr<P_BooleanExpression> left,
                                         std::unique_ptr<P_BooleanExpression> right, std::unique_ptr<P_Operator> op)
    : Alternative(Joined), Left(std::move(left)), Right(std::move(right)), Op(std::move(op))
{
}

P_BooleanExpression::~P_BooleanExpression()
{
    // Conditions joined in a long row are freed from the far end.
    std::unique_ptr<P_BooleanExpression> next = std::move(Left);
    while (next) {
        std::unique_ptr<P_BooleanExpression> after = std::move(next->Left);
        next.reset();
        next = std::move(after);
    }
}

const P_TokenVector& P_BooleanExpression::GetTokens() const
{
    return Tokens.Get([this](P_TokenVector& list) { AppendTokens(list); });
}

void P_BooleanExpression::AppendTokens(P_TokenVector& out) const
{
    switch (Alternative) {
    case Comparison:
        out.push_back(ComparisonChild.get());
        break;
    case Parenthesised:
        out.push_back(Open.get());
        Append(out, Inner->GetTokens());
        out.push_back(Close.get());
        break;
    default:
        Left->AppendTokens(out);
        out.push_back(Op.get());
        Append(out, Right->GetTokens());
        break;
    }
}

void P_BooleanExpression::Print(std::string& out) const
{
    switch (Alternative) {
    case Comparison:
        ComparisonChild->Print(out);
        break;
    case Parenthesised:
        out += '(';
        Inner->Print(out);
        out += ')';
        break;
    default:
        Left->Print(out);
        Op->Print(out);
        Right->Print(out);
        break;
    }
}

void P_BooleanExpression::CollectReferences(P_References& found) const
{
    switch (Alternative) {
    case Comparison:
        ComparisonChild->CollectReferences(found);
        break;
    case Parenthesised:
        Inner->CollectReferences(found);
        break;
    default:
        Left->CollectReferences(found);
        Right->CollectReferences(found);
        break;
    }
}

// ------------------------------------------------------- P_CompoundVariable

P_CompoundVariable::P_CompoundVariable(std::unique_ptr<P_Variable> variable)
    : Alternative(Plain), VariableChild(std::move(variable))
{
}

P_CompoundVariable::P_CompoundVariable(std::unique_ptr<P_PrimitiveTerm> qualifier, std::unique_ptr<P_Variable> member)
    : Alternative(Member), VariableChild(std::move(member)), Qualifier(std::move(qualifier)), Own{this}
{
}

P_CompoundVariable::~P_CompoundVariable() = default;

const P_TokenVector& P_CompoundVariable::GetTokens() const
{
    return Alternative == Plain ? VariableChild->GetTokens() : Own;
}

void P_CompoundVariable::Print(std::string& out) const
{
    if (Qualifier) {
        Qualifier->Print(out);
        out += '.';
    }
    VariableChild->Print(out);
}

P_Token* P_CompoundVariable::Unwrap() const { return Alternative == Plain ? VariableChild.get() : Self(); }

void P_CompoundVariable::CollectReferences(P_References& found) const
{
    found.Variables.push_back(const_cast<P_CompoundVariable*>(this));
    if (Qualifier)
        Qualifier->CollectReferences(found);
}
