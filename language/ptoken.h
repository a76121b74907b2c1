#pragma once
// The parse trees of the token text: one class per grammar symbol. Every
// node prints itself back as token text, and the nodes that are tokens
// (P_Token) tell their kind and the innermost node they only wrap; nodes
// with a token list (P_TokenList) give their tokens in source order. A node
// owns its children and the operator nodes it holds; token lists never own.
// Trees are built by a parse (language/parsebytecode.h) or, for operators
// and casts, by hand, and are not changed afterwards.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class P_Token;
class P_Operator;
class P_Variable;
class P_Constant;
class P_ProcedureCall;
class P_CastTerm;
class P_SimpleExpression;
class P_BoolTerm;
class P_AddTerm;
class P_MultTerm;
class P_ArrayTerm;
class P_PrimitiveTerm;
class P_Parameters;
class P_NonEmptyParameters;
class P_MethodCall;
class P_SimpleBooleanExpression;
class P_AssignmentExpression;
class P_BooleanExpression;
class P_CompoundVariable;
class TTreeBuilder;

using P_TokenVector = std::vector<P_Token*>;

// What a walk for references finds, in the order met, duplicates kept.
struct P_References {
    std::vector<P_CompoundVariable*> Variables;
    std::vector<P_MethodCall*> MethodCalls;
    std::vector<P_ProcedureCall*> ProcedureCalls;
};

// TokenKind.
enum : std::uint8_t {
    tkVariable = 1,
    tkOperator = 2,
    tkConstant = 3,
    tkProcedureCall = 4,
    tkCastTerm = 5,
    tkSimpleExpression = 6,
    tkPrimitiveTerm = 7,
    tkParameters = 8,
    tkNonEmptyParameters = 9,
    tkMethodCall = 10,
    tkSimpleBooleanExpression = 11,
    tkArrayTerm = 12,
    tkAssignmentExpression = 13,
    tkBooleanExpression = 14,
    tkCall = 15,
    tkCompoundVariable = 16,
};

// Constant kinds.
enum : std::uint8_t { ckCharacter = 0, ckString = 1, ckNumber = 2 };

// Variable scopes: "@" the procedure's locals, "#" the unit-level table.
enum : std::uint8_t { vsLocal = 0, vsUnit = 1 };

// The root of every tree: what a parse returns and its owner destroys.
// A build parses every element's text and drops the tree at once, tens of
// nodes a text: nodes come from blocks each thread keeps for reuse.
class P_Node {
public:
    virtual ~P_Node() = default;
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
};

class P_TokenList : public virtual P_Node {
public:
    virtual const P_TokenVector& GetTokens() const = 0;
};

class P_Token : public virtual P_Node {
public:
    // Appends the node's token text.
    virtual void Print(std::string& out) const = 0;
    // The node's token text into out; returns out.
    std::string& ToString(std::string& out) const;
    std::string ToString() const;
    virtual std::uint8_t Kind() const = 0;
    // The innermost node when this one only wraps a single child.
    virtual P_Token* Unwrap() const;
    // The node's token list when it has one, else null.
    virtual const P_TokenVector* GetTokenList() const { return nullptr; }

protected:
    P_Token* Self() const { return const_cast<P_Token*>(this); }
};

// A lazily made token list: lists of joined nodes are made when first asked
// for, so long operator chains cost no copies until a list is wanted.
class P_LazyTokens {
public:
    template <class F>
    const P_TokenVector& Get(F fill) const
    {
        if (!Made) {
            fill(List);
            Made = true;
        }
        return List;
    }

private:
    mutable P_TokenVector List;
    mutable bool Made = false;
};

class P_Variable : public P_Token {
public:
    P_Variable(std::uint8_t scope, std::int32_t id);
    std::uint8_t GetScope() const { return Scope; }
    std::int32_t GetId() const { return Id; }
    const P_TokenVector& GetTokens() const { return Tokens; }
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkVariable; }
    const P_TokenVector* GetTokenList() const override { return &Tokens; }
    void CollectReferences(P_References&) const {}

private:
    std::uint8_t Scope;
    std::int32_t Id;
    P_TokenVector Tokens;
};

class P_Operator : public P_Token {
public:
    explicit P_Operator(std::string text) : Text(std::move(text)) {}
    const std::string& GetText() const { return Text; }
    void Print(std::string& out) const override { out += Text; }
    std::uint8_t Kind() const override { return tkOperator; }
    void CollectReferences(P_References&) const {}

private:
    std::string Text;
};

inline std::unique_ptr<P_Operator> MakeOperator(const char* text) { return std::make_unique<P_Operator>(text); }

class P_Constant : public P_Token {
public:
    P_Constant(std::string text, std::uint8_t constantKind);
    static std::unique_ptr<P_Constant> Parse(const char* text);
    static std::unique_ptr<P_Constant> Parse(const std::string& text) { return Parse(text.c_str()); }
    const std::string& GetText() const { return Text; }
    std::uint8_t GetConstantKind() const { return ConstantKind; }
    const P_TokenVector& GetTokens() const { return Tokens; }
    void Print(std::string& out) const override { out += Text; }
    std::uint8_t Kind() const override { return tkConstant; }
    const P_TokenVector* GetTokenList() const override { return &Tokens; }
    void CollectReferences(P_References&) const {}

private:
    std::string Text;
    P_TokenVector Tokens;
    std::uint8_t ConstantKind;
};

class P_ProcedureCall : public P_Token, public P_TokenList {
public:
    P_ProcedureCall(std::int32_t id, std::unique_ptr<P_Parameters> arguments);
    ~P_ProcedureCall() override;
    static std::unique_ptr<P_ProcedureCall> Parse(const char* text);
    static std::unique_ptr<P_ProcedureCall> Parse(const std::string& text) { return Parse(text.c_str()); }
    std::int32_t GetId() const { return Id; }
    P_Parameters* GetArguments() const { return Arguments.get(); }
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkProcedureCall; }
    const P_TokenVector* GetTokenList() const override { return &Tokens; }
    void CollectReferences(P_References& found) const;

private:
    std::int32_t Id;
    std::unique_ptr<P_Parameters> Arguments;
    P_TokenVector Tokens;
};

class P_CastTerm : public P_Token {
public:
    P_CastTerm(std::string typeName, std::unique_ptr<P_PrimitiveTerm> operand);
    ~P_CastTerm() override;
    const std::string& GetTypeName() const { return TypeName; }
    P_PrimitiveTerm* GetOperand() const { return Operand.get(); }
    const P_TokenVector& GetTokens() const { return Tokens; }
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkCastTerm; }
    const P_TokenVector* GetTokenList() const override { return &Tokens; }
    void CollectReferences(P_References& found) const;

private:
    std::string TypeName;
    std::unique_ptr<P_PrimitiveTerm> Operand;
    P_TokenVector Tokens;
};

class P_SimpleExpression : public P_Token, public P_TokenList {
public:
    explicit P_SimpleExpression(std::unique_ptr<P_BoolTerm> operands);
    ~P_SimpleExpression() override;
    static std::unique_ptr<P_SimpleExpression> Parse(const char* text);
    static std::unique_ptr<P_SimpleExpression> Parse(const std::string& text) { return Parse(text.c_str()); }
    P_BoolTerm* GetOperands() const { return Operands.get(); }
    const P_TokenVector& GetTokens() const override;
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkSimpleExpression; }
    P_Token* Unwrap() const override;
    const P_TokenVector* GetTokenList() const override { return &GetTokens(); }
    void CollectReferences(P_References& found) const;

private:
    std::unique_ptr<P_BoolTerm> Operands;
};

// The three operand lists: a single operand, or left operator right.
// Alternatives: P_BoolTerm and P_AddTerm 0 single, 1 joined; P_MultTerm
// 0 joined, 1 single.
template <class Self, class Operand>
class P_OperandList : public P_Node {
public:
    P_OperandList(std::uint8_t alternative, std::unique_ptr<Operand> operand)
        : Alternative(alternative), Right(std::move(operand))
    {
    }
    P_OperandList(std::uint8_t alternative, std::unique_ptr<Self> left, std::unique_ptr<Operand> right,
                  std::unique_ptr<P_Operator> op)
        : Alternative(alternative), Left(std::move(left)), Op(std::move(op)), Right(std::move(right))
    {
    }
    ~P_OperandList() override;
    std::uint8_t GetAlternative() const { return Alternative; }
    bool IsJoined() const { return Left != nullptr; }
    Self* GetLeft() const { return Left.get(); }
    P_Operator* GetOperator() const { return Op.get(); }
    // The right operand of a joined list, the operand of a single one.
    Operand* GetRight() const { return Right.get(); }
    Operand* GetOperand() const { return Right.get(); }
    const P_TokenVector& GetTokens() const;
    void AppendTokens(P_TokenVector& out) const;
    void Print(std::string& out) const;
    std::string& ToString(std::string& out) const;
    // Null when the list has an operator at any level.
    P_Token* Unwrap() const;
    void CollectReferences(P_References& found) const;

private:
    std::uint8_t Alternative;
    std::unique_ptr<Self> Left;
    std::unique_ptr<P_Operator> Op;
    std::unique_ptr<Operand> Right;
    P_LazyTokens Tokens;
};

class P_MultTerm : public P_OperandList<P_MultTerm, P_ArrayTerm> {
public:
    enum : std::uint8_t { Joined = 0, Single = 1 };
    explicit P_MultTerm(std::unique_ptr<P_ArrayTerm> operand);
    P_MultTerm(std::unique_ptr<P_MultTerm> left, std::unique_ptr<P_ArrayTerm> right, std::unique_ptr<P_Operator> op);
};

class P_AddTerm : public P_OperandList<P_AddTerm, P_MultTerm> {
public:
    enum : std::uint8_t { Single = 0, Joined = 1 };
    explicit P_AddTerm(std::unique_ptr<P_MultTerm> operand);
    P_AddTerm(std::unique_ptr<P_AddTerm> left, std::unique_ptr<P_MultTerm> right, std::unique_ptr<P_Operator> op);
};

class P_BoolTerm : public P_OperandList<P_BoolTerm, P_AddTerm> {
public:
    enum : std::uint8_t { Single = 0, Joined = 1 };
    explicit P_BoolTerm(std::unique_ptr<P_AddTerm> operand);
    P_BoolTerm(std::unique_ptr<P_BoolTerm> left, std::unique_ptr<P_AddTerm> right, std::unique_ptr<P_Operator> op);
};

class P_ArrayTerm : public P_Token, public P_TokenList {
public:
    enum : std::uint8_t { Indexed = 0, Plain = 1 };
    P_ArrayTerm(std::unique_ptr<P_ArrayTerm> array, std::unique_ptr<P_SimpleExpression> index);
    explicit P_ArrayTerm(std::unique_ptr<P_PrimitiveTerm> term);
    ~P_ArrayTerm() override;
    static std::unique_ptr<P_ArrayTerm> Parse(const char* text);
    static std::unique_ptr<P_ArrayTerm> Parse(const std::string& text) { return Parse(text.c_str()); }
    std::uint8_t GetAlternative() const { return Alternative; }
    P_ArrayTerm* GetArray() const { return Array.get(); }
    P_SimpleExpression* GetIndex() const { return Index.get(); }
    P_PrimitiveTerm* GetTerm() const { return Term.get(); }
    const P_TokenVector& GetTokens() const override;
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkArrayTerm; }
    P_Token* Unwrap() const override;
    const P_TokenVector* GetTokenList() const override { return &GetTokens(); }
    void CollectReferences(P_References& found) const;

private:
    std::uint8_t Alternative;
    std::unique_ptr<P_ArrayTerm> Array;
    std::unique_ptr<P_SimpleExpression> Index;
    std::unique_ptr<P_PrimitiveTerm> Term;
    P_TokenVector Own;
};

class P_PrimitiveTerm : public P_Token, public P_TokenList {
public:
    enum : std::uint8_t {
        Parenthesised = 0,
        Cast = 1,
        CompoundVariable = 2,
        MethodCall = 3,
        ProcedureCall = 4,
        Constant = 5,
    };
    explicit P_PrimitiveTerm(std::unique_ptr<P_SimpleExpression> expression);
    explicit P_PrimitiveTerm(std::unique_ptr<P_CastTerm> cast);
    explicit P_PrimitiveTerm(std::unique_ptr<P_CompoundVariable> variable);
    explicit P_PrimitiveTerm(std::unique_ptr<P_MethodCall> call);
    explicit P_PrimitiveTerm(std::unique_ptr<P_ProcedureCall> call);
    explicit P_PrimitiveTerm(std::unique_ptr<P_Constant> constant);
    ~P_PrimitiveTerm() override;
    static std::unique_ptr<P_PrimitiveTerm> Parse(const char* text);
    static std::unique_ptr<P_PrimitiveTerm> Parse(const std::string& text) { return Parse(text.c_str()); }
    std::uint8_t GetAlternative() const { return Alternative; }
    P_SimpleExpression* GetExpression() const { return Expression.get(); }
    P_CastTerm* GetCast() const { return CastChild.get(); }
    P_CompoundVariable* GetCompoundVariable() const { return Variable.get(); }
    P_MethodCall* GetMethodCall() const { return Method.get(); }
    P_Constant* GetConstant() const { return ConstantChild.get(); }
    // The call of a procedure call, or the call inside a method call.
    P_ProcedureCall* GetProcedureCall() const;
    // The child of the alternative (the expression when parenthesised).
    P_Token* GetChild() const;
    const P_TokenVector& GetTokens() const override;
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkPrimitiveTerm; }
    P_Token* Unwrap() const override;
    const P_TokenVector* GetTokenList() const override { return &GetTokens(); }
    void CollectReferences(P_References& found) const;

private:
    friend class TTreeBuilder;
    // Hands the alternative's child to the caller; the term is left empty.
    std::unique_ptr<P_Node> ReleaseChild();

    std::unique_ptr<P_SimpleExpression> Expression;
    std::uint8_t Alternative;
    std::unique_ptr<P_CastTerm> CastChild;
    std::unique_ptr<P_CompoundVariable> Variable;
    std::unique_ptr<P_ProcedureCall> Procedure;
    std::unique_ptr<P_MethodCall> Method;
    std::unique_ptr<P_Constant> ConstantChild;
    std::unique_ptr<P_Operator> Open;
    std::unique_ptr<P_Operator> Close;
    P_LazyTokens Own;
};

class P_Parameters : public P_Token {
public:
    enum : std::uint8_t { Empty = 0, List = 1 };
    P_Parameters();
    explicit P_Parameters(std::unique_ptr<P_NonEmptyParameters> list);
    ~P_Parameters() override;
    static std::unique_ptr<P_Parameters> Parse(const char* text);
    static std::unique_ptr<P_Parameters> Parse(const std::string& text) { return Parse(text.c_str()); }
    std::uint8_t GetAlternative() const { return Alternative; }
    P_NonEmptyParameters* GetList() const { return ListChild.get(); }
    // The index-th argument from 0; null outside the list.
    P_SimpleExpression* GetParameter(int index) const;
    int GetCount() const;
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkParameters; }
    void CollectReferences(P_References& found) const;

private:
    std::uint8_t Alternative;
    std::unique_ptr<P_NonEmptyParameters> ListChild;
};

class P_NonEmptyParameters : public P_Token {
public:
    enum : std::uint8_t { One = 0, More = 1 };
    explicit P_NonEmptyParameters(std::unique_ptr<P_SimpleExpression> argument);
    P_NonEmptyParameters(std::unique_ptr<P_SimpleExpression> argument, std::unique_ptr<P_NonEmptyParameters> rest);
    ~P_NonEmptyParameters() override;
    std::uint8_t GetAlternative() const { return Alternative; }
    P_SimpleExpression* GetArgument() const { return Argument.get(); }
    P_NonEmptyParameters* GetRest() const { return Rest.get(); }
    P_SimpleExpression* GetParameter(int index) const;
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkNonEmptyParameters; }
    void CollectReferences(P_References& found) const;

private:
    std::uint8_t Alternative;
    std::unique_ptr<P_SimpleExpression> Argument;
    std::unique_ptr<P_NonEmptyParameters> Rest;
};

class P_MethodCall : public P_Token, public P_TokenList {
public:
    P_MethodCall(std::unique_ptr<P_PrimitiveTerm> target, std::unique_ptr<P_ProcedureCall> call);
    ~P_MethodCall() override;
    static std::unique_ptr<P_MethodCall> Parse(const char* text);
    static std::unique_ptr<P_MethodCall> Parse(const std::string& text) { return Parse(text.c_str()); }
    P_PrimitiveTerm* GetTarget() const { return Target.get(); }
    P_ProcedureCall* GetCall() const { return Call.get(); }
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkMethodCall; }
    const P_TokenVector* GetTokenList() const override { return &Tokens; }
    void CollectReferences(P_References& found) const;

private:
    std::unique_ptr<P_PrimitiveTerm> Target;
    std::unique_ptr<P_ProcedureCall> Call;
    P_TokenVector Tokens;
};

class P_SimpleBooleanExpression : public P_Token, public P_TokenList {
public:
    P_SimpleBooleanExpression(std::unique_ptr<P_SimpleExpression> left, std::unique_ptr<P_SimpleExpression> right,
                              std::unique_ptr<P_Operator> op);
    ~P_SimpleBooleanExpression() override;
    P_Operator* GetOperator() const { return Op.get(); }
    P_SimpleExpression* GetLeft() const { return Left.get(); }
    P_SimpleExpression* GetRight() const { return Right.get(); }
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkSimpleBooleanExpression; }
    const P_TokenVector* GetTokenList() const override { return &Tokens; }
    void CollectReferences(P_References& found) const;

private:
    std::unique_ptr<P_Operator> Op;
    std::unique_ptr<P_SimpleExpression> Left;
    std::unique_ptr<P_SimpleExpression> Right;
    P_TokenVector Tokens;
};

class P_AssignmentExpression : public P_Token, public P_TokenList {
public:
    P_AssignmentExpression(std::unique_ptr<P_ArrayTerm> target, std::unique_ptr<P_SimpleExpression> value);
    ~P_AssignmentExpression() override;
    P_ArrayTerm* GetTarget() const { return Target.get(); }
    P_SimpleExpression* GetValue() const { return Value.get(); }
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkAssignmentExpression; }
    const P_TokenVector* GetTokenList() const override { return &Tokens; }
    void CollectReferences(P_References& found) const;

private:
    std::unique_ptr<P_ArrayTerm> Target;
    std::unique_ptr<P_SimpleExpression> Value;
    std::unique_ptr<P_Operator> AssignOp;
    P_TokenVector Tokens;
};

class P_BooleanExpression : public P_Token, public P_TokenList {
public:
    enum : std::uint8_t { Comparison = 0, Parenthesised = 1, Joined = 2 };
    explicit P_BooleanExpression(std::unique_ptr<P_SimpleBooleanExpression> comparison);
    explicit P_BooleanExpression(std::unique_ptr<P_BooleanExpression> inner);
    P_BooleanExpression(std::unique_ptr<P_BooleanExpression> left, std::unique_ptr<P_BooleanExpression> right,
                        std::unique_ptr<P_Operator> op);
    ~P_BooleanExpression() override;
    static std::unique_ptr<P_BooleanExpression> Parse(const char* text);
    static std::unique_ptr<P_BooleanExpression> Parse(const std::string& text) { return Parse(text.c_str()); }
    std::uint8_t GetAlternative() const { return Alternative; }
    P_SimpleBooleanExpression* GetComparison() const { return ComparisonChild.get(); }
    P_BooleanExpression* GetLeft() const { return Left.get(); }
    P_BooleanExpression* GetRight() const { return Right.get(); }
    P_Operator* GetOperator() const { return Op.get(); }
    P_BooleanExpression* GetInner() const { return Inner.get(); }
    const P_TokenVector& GetTokens() const override;
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkBooleanExpression; }
    const P_TokenVector* GetTokenList() const override { return &GetTokens(); }
    void CollectReferences(P_References& found) const;

private:
    void AppendTokens(P_TokenVector& out) const;

    std::uint8_t Alternative;
    std::unique_ptr<P_SimpleBooleanExpression> ComparisonChild;
    std::unique_ptr<P_BooleanExpression> Left;
    std::unique_ptr<P_BooleanExpression> Right;
    std::unique_ptr<P_Operator> Op;
    std::unique_ptr<P_BooleanExpression> Inner;
    std::unique_ptr<P_Operator> Open;
    std::unique_ptr<P_Operator> Close;
    P_LazyTokens Tokens;
};

class P_CompoundVariable : public P_Token, public P_TokenList {
public:
    enum : std::uint8_t { Plain = 0, Member = 1 };
    explicit P_CompoundVariable(std::unique_ptr<P_Variable> variable);
    P_CompoundVariable(std::unique_ptr<P_PrimitiveTerm> qualifier, std::unique_ptr<P_Variable> member);
    ~P_CompoundVariable() override;
    std::uint8_t GetAlternative() const { return Alternative; }
    // The plain variable, or the member of a member access.
    P_Variable* GetVariable() const { return VariableChild.get(); }
    P_PrimitiveTerm* GetQualifier() const { return Qualifier.get(); }
    const P_TokenVector& GetTokens() const override;
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkCompoundVariable; }
    P_Token* Unwrap() const override;
    const P_TokenVector* GetTokenList() const override { return &GetTokens(); }
    void CollectReferences(P_References& found) const;

private:
    std::uint8_t Alternative;
    std::unique_ptr<P_Variable> VariableChild;
    std::unique_ptr<P_PrimitiveTerm> Qualifier;
    P_TokenVector Own;
};

// Operator texts by the grammar's operator index.
extern const char* const OperatorTexts[15];
