#include "language/pstatement.h"

#include "language/parsebytecode.h"
#include "language/scanner.h"

namespace {

bool IsTrimmed(unsigned char c) { return c <= ' '; }

} // namespace

// ----------------------------------------------------------- P_ForStatement

P_ForStatement::P_ForStatement(std::unique_ptr<P_AssignmentExpression> init,
                               std::unique_ptr<P_BooleanExpression> condition,
                               std::unique_ptr<P_AssignmentExpression> step)
    : Init(std::move(init)), Condition(std::move(condition)), Step(std::move(step)), First(MakeOperator(";")),
      Second(MakeOperator(";")), Tokens{Init.get(), First.get(), Condition.get(), Second.get(), Step.get()}
{
}

P_ForStatement::~P_ForStatement() = default;

std::unique_ptr<P_ForStatement> P_ForStatement::Parse(const char* text)
{
    return ParseAs<P_ForStatement>(pmForStatement, text);
}

void P_ForStatement::Print(std::string& out) const
{
    Init->Print(out);
    out += ';';
    Condition->Print(out);
    out += ';';
    Step->Print(out);
}

std::string& P_ForStatement::ToString(std::string& out) const
{
    out.clear();
    Print(out);
    return out;
}

std::string P_ForStatement::ToString() const
{
    std::string out;
    Print(out);
    return out;
}

void P_ForStatement::CollectReferences(P_References& found) const
{
    Init->CollectReferences(found);
    Condition->CollectReferences(found);
    Step->CollectReferences(found);
}

// ---------------------------------------------------- P_AssignmentStatement

P_AssignmentStatement::P_AssignmentStatement(std::unique_ptr<P_AssignmentExpression> assignment)
    : Assignment(std::move(assignment)), Open(MakeOperator("(")), Close(MakeOperator(")")),
      Tokens{Open.get(), Assignment.get(), Close.get()}
{
}

P_AssignmentStatement::~P_AssignmentStatement() = default;

std::unique_ptr<P_AssignmentStatement> P_AssignmentStatement::Parse(const char* text)
{
    return ParseAs<P_AssignmentStatement>(pmAssignmentStatement, text);
}

P_ArrayTerm* P_AssignmentStatement::GetTarget() const { return Assignment->GetTarget(); }

P_SimpleExpression* P_AssignmentStatement::GetValue() const { return Assignment->GetValue(); }

void P_AssignmentStatement::Print(std::string& out) const
{
    out += '(';
    Assignment->Print(out);
    out += ')';
}

std::string P_AssignmentStatement::ToString() const
{
    std::string out;
    Print(out);
    return out;
}

void P_AssignmentStatement::CollectReferences(P_References& found) const { Assignment->CollectReferences(found); }

// -------------------------------------------------------- P_SwitchStatement

P_SwitchStatement::P_SwitchStatement(std::unique_ptr<P_Variable> subject)
    : Subject(std::move(subject)), Open(MakeOperator("(")), Close(MakeOperator(")")),
      Tokens{Open.get(), Subject.get(), Close.get()}
{
}

P_SwitchStatement::~P_SwitchStatement() = default;

std::unique_ptr<P_SwitchStatement> P_SwitchStatement::Parse(const char* text)
{
    return ParseAs<P_SwitchStatement>(pmSwitchStatement, text);
}

void P_SwitchStatement::Print(std::string& out) const
{
    out += '(';
    Subject->Print(out);
    out += ')';
}

std::string P_SwitchStatement::ToString() const
{
    std::string out;
    Print(out);
    return out;
}

// ---------------------------------------------------------- P_CaseStatement

P_CaseStatement::P_CaseStatement(std::unique_ptr<P_SimpleExpression> value)
    : Value(std::move(value)), Open(MakeOperator("(")), Close(MakeOperator(")")),
      Tokens{Open.get(), Value.get(), Close.get()}
{
}

P_CaseStatement::~P_CaseStatement() = default;

std::unique_ptr<P_CaseStatement> P_CaseStatement::Parse(const char* text)
{
    return ParseAs<P_CaseStatement>(pmCaseStatement, text);
}

void P_CaseStatement::Print(std::string& out) const
{
    out += '(';
    Value->Print(out);
    out += ')';
}

std::string P_CaseStatement::ToString() const
{
    std::string out;
    Print(out);
    return out;
}

// ------------------------------------------------------------------- P_Call

P_Call::P_Call(std::unique_ptr<P_Parameters> arguments) : Arguments(std::move(arguments)), Tokens{this} {}

P_Call::~P_Call() = default;

std::unique_ptr<P_Call> P_Call::Parse(const char* text)
{
    const std::string all = text ? text : "";
    std::size_t first = 0;
    std::size_t last = all.size();
    while (first < last && IsTrimmed(static_cast<unsigned char>(all[first])))
        ++first;
    while (last > first && IsTrimmed(static_cast<unsigned char>(all[last - 1])))
        --last;
    if (last - first < 2 || all[first] != '(' || all[last - 1] != ')')
        return nullptr;
    auto arguments = P_Parameters::Parse(all.substr(first + 1, last - first - 2));
    if (!arguments)
        return nullptr;
    return std::make_unique<P_Call>(std::move(arguments));
}

void P_Call::Print(std::string& out) const
{
    out += '(';
    Arguments->Print(out);
    out += ')';
}
