#pragma once
// Parse trees shown in words, and tied back to the program model: which
// symbol a reference stands for, which project procedure a call reaches and
// which type an expression has. Locals resolve "@N", globals "#N"; either may
// be null, and a reference into a null table does not resolve.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/symbol.h"

class P_Constant;
class P_MethodCall;
class P_ProcedureCall;
class P_Token;
class P_TokenList;
class TClassInfo;
class TMethodInfo;
class TMosProcedure;
class TMosUnit;
class TSymbol;
class TSymbolTable;
struct TMemberStep;

// The words an operator is shown as, else its text.
std::string OperatorDisplayText(const std::string& op);

// While it lives, display text made on this thread shows a call of one of
// the unit's procedures by its caption and arguments; elsewhere such calls
// are shown by their dialogs. A build sets it, so that its messages name
// what they refuse.
class TShownProcedures {
public:
    explicit TShownProcedures(const TMosUnit* unit);
    ~TShownProcedures();
    TShownProcedures(const TShownProcedures&) = delete;
    TShownProcedures& operator=(const TShownProcedures&) = delete;

private:
    const TMosUnit* Saved;
};

std::string& TokenToDisplayText(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals, std::string& out);
std::string TokenToDisplayText(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals);
std::string& TokenListToDisplayText(const P_TokenList* owner, TSymbolTable* locals, TSymbolTable* globals,
                                    std::string& out);
std::string TokenListToDisplayText(const P_TokenList* owner, TSymbolTable* locals, TSymbolTable* globals);
std::string& MethodDisplayText(const P_ProcedureCall* call, TSymbolTable* locals, TSymbolTable* globals,
                               std::string& out, const std::string& className);

// The class registry's lookups, null without a registry. The registry loads
// a class's record on first use, so lookups from several threads (units
// generated side by side) take turns.
TClassInfo* FindRegisteredClass(const std::string& className);
const TMethodInfo* FindRegisteredMethod(const std::string& className, std::int32_t id);

// Whether a value of the class is one of the wanted class or interface, as
// the registry knows their ancestors (an Object is no String).
bool RegisteredClassIsA(const std::string& className, const std::string& wanted);

TSymbol* ResolveSymbol(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals);
TMosProcedure* FindCalledProcedure(const P_ProcedureCall* call, const std::string& className);
TMosProcedure* FindCalledMethod(const P_MethodCall* call, TSymbolTable* locals, TSymbolTable* globals);

// What ResolveSymbol follows in a token, kept without its parse tree: the
// variable it starts from, then the ids of the members taken in turn.
struct TSymbolPath {
    bool Named = false; // false: the token names no variable
    bool Local = false;
    std::int32_t Id = 0;
    std::vector<std::int32_t> Members;
};
TSymbolPath SymbolPathOf(const P_Token* token);
// The symbol ResolveSymbol finds for the token the path was taken from;
// steps, when given, gets each member taken through an object on the way.
TSymbol* ResolveSymbolPath(const TSymbolPath& path, TSymbolTable* locals, TSymbolTable* globals,
                           std::vector<TMemberStep>* steps = nullptr);
// FindCalledProcedure of a call of that procedure id.
TMosProcedure* FindCalledProcedureById(std::int32_t procedureId, const std::string& className);

TMosType& GetExpressionType(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals, TMosType& out);
TMosType GetExpressionType(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals);
TMosType& GetTokenListType(const P_TokenList* owner, TSymbolTable* locals, TSymbolTable* globals, TMosType& out);
TMosType GetTokenListType(const P_TokenList* owner, TSymbolTable* locals, TSymbolTable* globals);

// The constant a text holds, possibly inside casts; null otherwise.
std::unique_ptr<P_Constant> ParseLiteral(const char* text);
std::unique_ptr<P_Constant> ParseLiteral(const std::string& text);

extern const char* const UnknownSymbolText; // "UNKNOWN_SYMBOL"
extern const char* const UnknownMethodText; // "UNKNOWN_METHOD"
