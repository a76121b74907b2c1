// The "Flowchart Elements" tool bar: each button opens its element's dialog
// with the current page's tables and inserts what the dialog built before
// the selected node. Buttons whose dialogs this build lacks stay unattached
// and so disabled.
#include <QAction>

#include "flowchart/assignfrm.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/insertprocfrm.h"
#include "flowchart/variabledialogs.h"
#include "flowchart/vdflowchart.h"
#include "ide/mainform.h"
#include "language/displaytext.h"
#include "language/pstatement.h"
#include "language/ptoken.h"
#include "model/mosprocedure.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/ui/dialogs.h"

void TfrmMain::AttachInsertCommands()
{
    AttachCommand("btnInsertSwitch", [this] { btnInsertSwitchClick(); });
    AttachCommand("btnInsertCase", [this] { btnInsertCaseClick(); });
    AttachCommand("btnInsertAssignment", [this] { btnInsertAssignmentClick(); });
    AttachCommand("InsertProcedureCall", [this] { InsertProcedureCallClick(); });
    AttachCommand("tbInsertMethod", [this] { tbInsertMethodClick(); });
    AttachCommand("btnInsertLoop", [this] { btnInsertLoopClick(); });
    AttachCommand("btnInsertRepeatUntil", [this] { btnInsertRepeatUntilClick(); });
    AttachCommand("btnInsertRepeatWhile", [this] { btnInsertRepeatWhileClick(); });
    AttachCommand("btnInsertIf", [this] { btnInsertIfClick(); });
    AttachCommand("btnInsertIfElse", [this] { btnInsertIfElseClick(); });
}

// The variable picker over the current page's tables: the chosen symbol
// (null when none was chosen) and its caption.
TSymbol* TfrmMain::PickVariable(std::string& caption)
{
    const TSymbolTable* locals = GetCurrentLocals();
    const TSymbolTable* globals = GetCurrentGlobals();
    TfrmSetValue picker(this, locals ? &locals->GetSymbolList() : nullptr,
                        globals ? &globals->GetSymbolList() : nullptr);
    if (ShowModal(picker) != mrOk)
        return nullptr;
    caption = picker.SelectedCaption;
    return picker.SelectedSymbol;
}

void TfrmMain::btnInsertSwitchClick()
{
    if (!FCurrentChart)
        return;
    std::string caption;
    TSymbol* subject = PickVariable(caption);
    if (!subject)
        return;
    const std::string reference = subject->GetReference();
    const std::int32_t value = reference.starts_with("@") ? subject->GetId() : -subject->GetId();
    FCurrentChart->InsertRepeat(caption, "(" + reference + ")", veFindMatch, value);
}

void TfrmMain::btnInsertAssignmentClick()
{
    if (!FCurrentChart)
        return;
    std::string caption;
    TSymbol* symbol = PickVariable(caption);
    if (!symbol)
        return;
    std::string target = symbol->GetReference();
    if (symbol->IsArray()) {
        TAssignFrm index(this, GetCurrentGlobals(), GetCurrentLocals(), amAssign, tcInteger, "", false);
        index.SetVariableName("Index");
        index.SetIndexPrompt(true);
        index.setWindowTitle("Enter element index for array.");
        // Without an index the value goes to the whole array.
        if (ShowModal(index) == mrOk)
            target += "[" + index.ResultByteCode + "]";
    }
    TMosType type;
    std::string display;
    {
        const std::unique_ptr<P_ArrayTerm> term = P_ArrayTerm::Parse(target);
        if (!term)
            return;
        type = GetExpressionType(term.get(), GetCurrentLocals(), GetCurrentGlobals());
        display = TokenToDisplayText(term.get(), GetCurrentLocals(), GetCurrentGlobals());
    }
    TAssignFrm builder(this, GetCurrentGlobals(), GetCurrentLocals(), amAssign, type.TypeCode, type.ClassName,
                       type.IsArray);
    builder.SetVariableName(display);
    if (ShowModal(builder) != mrOk)
        return;
    FCurrentChart->InsertMethodCall(display, builder.ResultCaption, "(" + target + "=" + builder.ResultByteCode + ")",
                                    veAssignment, 0);
}

namespace {

// The "Find A Match For" node a case or an end of match belongs to: only
// cases stand between a match and its end, and neither of those two carries
// the subject itself.
VDFlowNode* MatchOf(VDFlowNode* node, std::size_t nodeCount)
{
    for (std::size_t steps = 0; node && steps <= nodeCount; ++steps, node = node->GetPrev())
        if (node->GetKind() == veFindMatch)
            return node;
    return nullptr;
}

} // namespace

void TfrmMain::btnInsertCaseClick()
{
    VDFlowNode* selected = FCurrentChart ? FCurrentChart->getSelected() : nullptr;
    if (!selected || !FCurrentProcedure)
        return;
    VDFlowNode* matchNode = MatchOf(selected, FCurrentChart->GetFlowNodes().size());
    if (!matchNode)
        return;
    const std::unique_ptr<P_SwitchStatement> match = P_SwitchStatement::Parse(matchNode->GetByteCode());
    if (!match)
        return;
    TSymbol* subject = ResolveSymbol(match->GetSubject(), GetCurrentLocals(), GetCurrentGlobals());
    if (!subject)
        return;
    const TMosType type = subject->GetType();
    TAssignFrm builder(this, GetCurrentGlobals(), GetCurrentLocals(), amCase, type.TypeCode, type.ClassName,
                       type.IsArray);
    if (ShowModal(builder) != mrOk)
        return;
    TMosProcedure* branch = FCurrentProcedure->CreateCaseBranch(builder.ResultCaption);
    FCurrentChart->InsertMethodCall("", builder.ResultCaption, "(" + builder.ResultByteCode + ")", veCase,
                                    branch ? branch->GetId() : 0);
}

void TfrmMain::InsertProcedureCallClick()
{
    if (!FCurrentChart)
        return;
    TfrmInsertProc dialog(this, GetCurrentLocals(), GetCurrentGlobals(), GetCurrentUnit(), FCurrentChart);
    ShowModal(dialog);
}

void TfrmMain::tbInsertMethodClick()
{
    if (!FCurrentChart)
        return;
    TfrmInsertMethod dialog(this, GetCurrentLocals(), GetCurrentGlobals());
    if (ShowModal(dialog) != mrOk)
        return;
    FCurrentChart->InsertMethodCall("", dialog.ResultCaption, dialog.ResultByteCode, veMethodCall,
                                    dialog.ResultFlag ? 1 : 0);
}

void TfrmMain::btnInsertLoopClick()
{
    if (!FCurrentChart)
        return;
    TfrmForLoops loop(this, GetCurrentGlobals(), GetCurrentLocals());
    if (ShowModal(loop) != mrOk)
        return;
    FCurrentChart->InsertRepeat(loop.GetCaption(), loop.LoopByteCode, veRepeatForCount, 0);
}

// A block or a decision whose text is a condition built in the condition
// dialog; kind veNoKind stands for the decision with an else part.
void TfrmMain::InsertCondition(int mode, std::uint8_t kind)
{
    if (!FCurrentChart)
        return;
    TIfExprFrm condition(this, GetCurrentGlobals(), GetCurrentLocals(), mode);
    if (ShowModal(condition) != mrOk)
        return;
    if (kind == veNoKind)
        FCurrentChart->InsertIfElse(condition.ResultCaption, condition.ResultByteCode);
    else
        FCurrentChart->InsertRepeat(condition.ResultCaption, condition.ResultByteCode, kind, 0);
}

void TfrmMain::btnInsertRepeatUntilClick() { InsertCondition(amRepeatUntil, veRepeatUntil); }

void TfrmMain::btnInsertRepeatWhileClick() { InsertCondition(amRepeatUntil, veRepeatWhile); }

void TfrmMain::btnInsertIfClick() { InsertCondition(amDecision, veDecision); }

void TfrmMain::btnInsertIfElseClick() { InsertCondition(amDecision, veNoKind); }
