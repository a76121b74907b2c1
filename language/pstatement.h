#pragma once
// The statement nodes of the token text (counted loop, assignment, match
// subject, case value), which are token lists only, and P_Call, a
// parenthesised argument list such as a member's constructor arguments.
#include <memory>
#include <string>

#include "language/ptoken.h"

class P_ForStatement : public P_TokenList {
public:
    P_ForStatement(std::unique_ptr<P_AssignmentExpression> init, std::unique_ptr<P_BooleanExpression> condition,
                   std::unique_ptr<P_AssignmentExpression> step);
    ~P_ForStatement() override;
    static std::unique_ptr<P_ForStatement> Parse(const char* text);
    static std::unique_ptr<P_ForStatement> Parse(const std::string& text) { return Parse(text.c_str()); }
    P_AssignmentExpression* GetInit() const { return Init.get(); }
    P_BooleanExpression* GetCondition() const { return Condition.get(); }
    P_AssignmentExpression* GetStep() const { return Step.get(); }
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const;
    std::string& ToString(std::string& out) const;
    std::string ToString() const;
    void CollectReferences(P_References& found) const;

private:
    std::unique_ptr<P_AssignmentExpression> Init;
    std::unique_ptr<P_BooleanExpression> Condition;
    std::unique_ptr<P_AssignmentExpression> Step;
    std::unique_ptr<P_Operator> First;
    std::unique_ptr<P_Operator> Second;
    P_TokenVector Tokens;
};

class P_AssignmentStatement : public P_TokenList {
public:
    explicit P_AssignmentStatement(std::unique_ptr<P_AssignmentExpression> assignment);
    ~P_AssignmentStatement() override;
    static std::unique_ptr<P_AssignmentStatement> Parse(const char* text);
    static std::unique_ptr<P_AssignmentStatement> Parse(const std::string& text) { return Parse(text.c_str()); }
    P_AssignmentExpression* GetAssignment() const { return Assignment.get(); }
    P_ArrayTerm* GetTarget() const;
    P_SimpleExpression* GetValue() const;
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const;
    std::string ToString() const;
    void CollectReferences(P_References& found) const;

private:
    std::unique_ptr<P_AssignmentExpression> Assignment;
    std::unique_ptr<P_Operator> Open;
    std::unique_ptr<P_Operator> Close;
    P_TokenVector Tokens;
};

class P_SwitchStatement : public P_TokenList {
public:
    explicit P_SwitchStatement(std::unique_ptr<P_Variable> subject);
    ~P_SwitchStatement() override;
    static std::unique_ptr<P_SwitchStatement> Parse(const char* text);
    static std::unique_ptr<P_SwitchStatement> Parse(const std::string& text) { return Parse(text.c_str()); }
    P_Variable* GetSubject() const { return Subject.get(); }
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const;
    std::string ToString() const;

private:
    std::unique_ptr<P_Variable> Subject;
    std::unique_ptr<P_Operator> Open;
    std::unique_ptr<P_Operator> Close;
    P_TokenVector Tokens;
};

class P_CaseStatement : public P_TokenList {
public:
    explicit P_CaseStatement(std::unique_ptr<P_SimpleExpression> value);
    ~P_CaseStatement() override;
    static std::unique_ptr<P_CaseStatement> Parse(const char* text);
    static std::unique_ptr<P_CaseStatement> Parse(const std::string& text) { return Parse(text.c_str()); }
    P_SimpleExpression* GetValue() const { return Value.get(); }
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const;
    std::string ToString() const;

private:
    std::unique_ptr<P_SimpleExpression> Value;
    std::unique_ptr<P_Operator> Open;
    std::unique_ptr<P_Operator> Close;
    P_TokenVector Tokens;
};

class P_Call : public P_Token, public P_TokenList {
public:
    explicit P_Call(std::unique_ptr<P_Parameters> arguments);
    ~P_Call() override;
    // Blanks and control characters around the text are dropped; then it
    // must be "(" arguments ")".
    static std::unique_ptr<P_Call> Parse(const char* text);
    static std::unique_ptr<P_Call> Parse(const std::string& text) { return Parse(text.c_str()); }
    P_Parameters* GetArguments() const { return Arguments.get(); }
    const P_TokenVector& GetTokens() const override { return Tokens; }
    void Print(std::string& out) const override;
    std::uint8_t Kind() const override { return tkCall; }
    const P_TokenVector* GetTokenList() const override { return &Tokens; }

private:
    std::unique_ptr<P_Parameters> Arguments;
    P_TokenVector Tokens;
};
