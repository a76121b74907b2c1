// Removing from the class wizard's structure page: "Remove Method",
// "Remove Parameter" and the Delete key in the member and method trees.
// For a class the project holds, what still uses the method, parameter or
// member is said first through the project's finder, and the removal is
// noted so that the next build names what still uses it.
#include "ide/classwizard.h"
#include "ide/procedureremoval.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/symbol.h"
#include "model/unitusers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/treeview.h"

namespace {

constexpr const char* NoLongerBuilds = ". Removed, the program no longer builds where it is used. ";

// The parameter's own uses in its method's Java, and the calls of the
// method that pass a value for it (a chart's call keeps the method from
// the wizard's parameter commands).
bool MayRemoveParameter(const TMosApplication& project, const TMosProcedure& procedure, const TSymbol& parameter)
{
    const std::vector<std::string> uses = JavaUsersOfSymbol(project, parameter);
    const std::vector<std::string> calls = JavaCallsOfProcedure(project, procedure);
    if (uses.empty() && calls.empty())
        return true;
    const std::string caption = parameter.GetCaption();
    std::string text = uses.empty() ? std::string() : UsedByText(caption, uses) + ". ";
    if (!calls.empty())
        text += procedure.GetCaption() + " is called by " + UsersText(calls) + ", with a value for " + caption + ". ";
    text.erase(text.size() - 2);
    return AskYesNo(text + NoLongerBuilds + "Remove Parameter: " + caption + "?") == mrYes;
}

} // namespace

TMosApplication* TClassWizard::ProjectOfClass() const
{
    TMosApplication* project = FUnit ? GetCurrentApp() : nullptr;
    return project && project->ContainsUnit(FUnit) ? project : nullptr;
}

void TClassWizard::RemoveMethodClick()
{
    TMosProcedure* procedure = SelectedRemovableMethod();
    if (!procedure)
        return;
    if (TMosApplication* project = ProjectOfClass())
        RemoveProcedureAsked(*project, *procedure, "Remove Method");
    else
        procedure->GetUnit()->RemoveProcedure(procedure);
}

void TClassWizard::RemoveParameterClick()
{
    TSymbol* parameter = SelectedParameter();
    TMosProcedure* procedure = parameter ? SelectedMethod() : nullptr;
    if (!procedure)
        return;
    if (TMosApplication* project = ProjectOfClass()) {
        // The question may have outlived the parameter.
        if (!MayRemoveParameter(*project, *procedure, *parameter) || SelectedParameter() != parameter)
            return;
        NoteRemovedParameter(*project, *procedure, *parameter);
    }
    procedure->GetLocals()->RemoveSymbol(parameter);
}

void TClassWizard::MemberDelete(TTreeView* tree)
{
    if (tree == PublMethView || tree == PrivMethView) {
        RemoveMethodClick();
        return;
    }
    TTreeNode* node = tree->GetSelected();
    auto* symbol = FUnit && node ? static_cast<TSymbol*>(node->GetData()) : nullptr;
    if (!symbol)
        return;
    TMosApplication* project = ProjectOfClass();
    const std::vector<std::string> users =
        project ? UsersOfMember(*project, *FUnit, SanitizeIdentifier(symbol->GetName()), symbol->GetId())
                : ChartUsersOfSymbol(*FUnit, symbol->GetId());
    const std::string caption = symbol->GetCaption();
    if (!users.empty() && AskYesNo(UsedByText(caption, users) + NoLongerBuilds + "Remove " + caption + "?") != mrYes)
        return;
    // The question may have outlived the member.
    const TTreeNode* selected = tree->GetSelected();
    if (!FUnit || !selected || selected->GetData() != symbol)
        return;
    if (project)
        NoteRemovedSymbol(*project, *symbol);
    FUnit->GetSymbols()->RemoveSymbol(symbol);
}
