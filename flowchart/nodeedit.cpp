#include "flowchart/nodeedit.h"

#include <memory>

#include "flowchart/assignfrm.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/paramsfrm.h"
#include "language/displaytext.h"
#include "language/pstatement.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosunit.h"
#include "model/symbolutils.h"
#include "platform/ui/dialogs.h"

// A dialog's OK with an empty result counts as Cancel: the parts around it
// would otherwise be written without it.

namespace {

TMethodInfo* FindMethod(const std::string& className, std::int32_t id)
{
    TClassRegistry* registry = GetClassRegistry();
    return registry ? registry->FindMethodById(className, id) : nullptr;
}

} // namespace

bool EditProcedureCall(QWidget* owner, std::string& byteCode, std::string& caption, TMosUnit* unit,
                       TSymbolTable* locals)
{
    const std::unique_ptr<P_ProcedureCall> call = P_ProcedureCall::Parse(byteCode);
    if (!call)
        return false;
    byteCode.clear();
    const TMethodInfo* method = unit ? FindMethod(unit->GetClassName(), call->GetId()) : nullptr;
    // The class lists its public methods only; a call of one of the unit's
    // private procedures is edited from the procedure itself.
    std::unique_ptr<TMethodInfo> own;
    if (const TMosProcedure* procedure = !method && unit ? unit->FindProcedure(call->GetId()) : nullptr) {
        own = std::make_unique<TMethodInfo>(procedure);
        method = own.get();
    }
    if (!method)
        return true;
    TfrmParams params(owner, unit->GetSymbols(), locals, method);
    params.SetByteCode(call->ToString());
    if (ShowModal(params) != mrOk || params.CallByteCode.empty())
        return true;
    byteCode = params.CallByteCode;
    caption = params.CallDisplayText;
    return true;
}

bool EditMethodCall(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                    TSymbolTable* locals)
{
    const std::unique_ptr<P_MethodCall> call = P_MethodCall::Parse(byteCode);
    if (!call)
        return false;
    byteCode.clear();
    const TSymbol* target = ResolveSymbol(call->GetTarget(), locals, globals);
    if (!target)
        return true;
    const TMethodInfo* method = FindMethod(GetSymbolMosType(target).ClassName, call->GetCall()->GetId());
    if (!method)
        return true;
    TfrmParams params(owner, globals, locals, method);
    params.SetByteCode(call->GetCall()->ToString());
    if (ShowModal(params) != mrOk || params.CallByteCode.empty())
        return true;
    byteCode = call->GetTarget()->ToString() + params.CallByteCode;
    caption = TokenToDisplayText(call->GetTarget(), locals, globals) + "." + params.CallDisplayText;
    return true;
}

bool EditAssignment(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                    TSymbolTable* locals)
{
    const std::unique_ptr<P_AssignmentStatement> assignment = P_AssignmentStatement::Parse(byteCode);
    if (!assignment)
        return false;
    byteCode.clear();
    const P_ArrayTerm* target = assignment->GetTarget();
    const TMosType type = GetExpressionType(target, locals, globals);
    TAssignFrm builder(owner, globals, locals, amAssign, type.TypeCode, type.ClassName, type.IsArray);
    builder.SetVariableName(TokenToDisplayText(target, locals, globals));
    builder.SetByteCode(assignment->GetValue()->ToString());
    if (ShowModal(builder) != mrOk || builder.ResultByteCode.empty())
        return true;
    byteCode = "(" + target->ToString() + "=" + builder.ResultByteCode + ")";
    caption = builder.ResultCaption;
    return true;
}

bool EditForLoop(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                 TSymbolTable* locals)
{
    const std::unique_ptr<P_ForStatement> loop = P_ForStatement::Parse(byteCode);
    if (!loop)
        return false;
    byteCode.clear();
    TfrmForLoops dialog(owner, globals, locals);
    dialog.SetByteCode(loop->ToString());
    if (ShowModal(dialog) != mrOk)
        return true;
    byteCode = dialog.LoopByteCode;
    caption = dialog.GetCaption();
    return true;
}

bool EditCondition(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                   TSymbolTable* locals)
{
    const std::unique_ptr<P_BooleanExpression> condition = P_BooleanExpression::Parse(byteCode);
    if (!condition)
        return false;
    byteCode.clear();
    TIfExprFrm dialog(owner, globals, locals, amRepeatUntil);
    dialog.SetByteCode(condition->ToString());
    if (ShowModal(dialog) != mrOk)
        return true;
    byteCode = dialog.ResultByteCode;
    caption = dialog.ResultCaption;
    return true;
}

bool EditArrayIndex(QWidget* owner, std::string& byteCode, std::string& caption, TSymbolTable* globals,
                    TSymbolTable* locals)
{
    const std::unique_ptr<P_ArrayTerm> term = P_ArrayTerm::Parse(byteCode);
    if (!term || term->GetAlternative() != P_ArrayTerm::Indexed)
        return false;
    byteCode.clear();
    TAssignFrm prompt(owner, globals, locals, amAssign, tcInteger, "", false);
    prompt.SetVariableName("Index");
    prompt.SetIndexPrompt(true);
    prompt.setWindowTitle(QStringLiteral("Enter element index for array."));
    prompt.SetByteCode(term->GetIndex()->ToString());
    if (ShowModal(prompt) != mrOk || prompt.ResultByteCode.empty())
        return true;
    const std::unique_ptr<P_ArrayTerm> edited =
        P_ArrayTerm::Parse(term->GetArray()->ToString() + "[" + prompt.ResultByteCode + "]");
    if (!edited)
        return true;
    byteCode = edited->ToString();
    caption = TokenToDisplayText(edited.get(), locals, globals);
    return true;
}

bool EditCaseValue(QWidget* owner, std::string& byteCode, std::string& caption, std::uint8_t typeCode,
                   const std::string& className, bool isArray, TSymbolTable* globals, TSymbolTable* locals)
{
    const std::unique_ptr<P_CaseStatement> value = P_CaseStatement::Parse(byteCode);
    if (!value)
        return false;
    byteCode.clear();
    TAssignFrm builder(owner, globals, locals, amCase, typeCode, className, isArray);
    builder.SetByteCode(value->GetValue()->ToString());
    if (ShowModal(builder) != mrOk || builder.ResultByteCode.empty())
        return true;
    byteCode = "(" + builder.ResultByteCode + ")";
    caption = builder.ResultCaption;
    return true;
}
