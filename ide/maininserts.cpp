// The "Flowchart Elements" tool bar: each button opens its element's dialog
// with the current page's tables and inserts what the dialog built before
// the selected node. Buttons whose dialogs this build lacks stay unattached
// and so disabled.
#include <QAction>

#include "flowchart/assignfrm.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/vdflowchart.h"
#include "ide/mainform.h"
#include "language/displaytext.h"
#include "language/pstatement.h"
#include "model/mosprocedure.h"
#include "model/symbol.h"
#include "platform/ui/dialogs.h"

void TfrmMain::AttachInsertCommands()
{
    AttachCommand("btnInsertCase", [this] { btnInsertCaseClick(); });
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
