// Renaming the class wizard's members and methods: "Rename Method" on the
// method menu and F2 in the member and method trees. A new name is held to
// the rules a new member's or method's name is; inline Java that names the
// old one is said before the rename, as it does not follow.
#include <QLineEdit>
#include <QTabWidget>

#include "flowchart/flowchartmodel.h"
#include "ide/classwizard.h"
#include "ide/frmmethods.h"
#include "ide/wizardtypes.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/objectmanager.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/unitusers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/treeview.h"

namespace {

TMosProcedure* ProcedureOfNode(const TTreeNode* node)
{
    const auto* object = node ? static_cast<const TMosProcedureObject*>(node->GetData()) : nullptr;
    return object ? object->Procedure : nullptr;
}

// Whether the user agrees to a rename the inline Java named will not follow.
bool MayRename(const std::string& caption, const std::vector<std::string>& users, const std::string& newName)
{
    if (users.empty())
        return true;
    return AskYesNo(UsedByText(caption, users) + ". Renamed, the program no longer builds where it is used. Rename " +
                    caption + " to " + newName + "?") == mrYes;
}

// The name typed for what is named old; false when none was or it is the
// old one.
bool AskNewName(const char* caption, const char* prompt, const std::string& old, std::string& name)
{
    name = old;
    return InputQuery(caption, prompt, name) && name != old;
}

} // namespace

// A method of the class itself: not inherited, not a constructor (its name
// is the class's), not the main class's Run nor a form's Initialize.
TMosProcedure* TClassWizard::SelectedRenamableMethod() const
{
    TTreeView* tree = ActiveMethodTree();
    TTreeNode* node = tree ? tree->GetSelected() : nullptr;
    TMosProcedure* procedure = node && !node->GetParent() && FUnit ? ProcedureOfNode(node) : nullptr;
    if (!procedure || procedure->IsConstructor() || procedure->GetFlags().Test(pfInherited))
        return nullptr;
    const bool kept = procedure->GetFlags().Test(pfAlwaysMethod) &&
                      (FUnit->IsMainUnit() || FUnit->GetFlags().Test(ufFormUnit));
    return kept ? nullptr : procedure;
}

void TClassWizard::RenameMethodClick()
{
    TMosProcedure* procedure = SelectedRenamableMethod();
    if (!procedure)
        return;
    const std::string old = procedure->GetCaption();
    std::string name;
    if (!AskNewName("Rename Method", "New name for the method", old, name))
        return;
    if (const std::string refusal = MethodNameRefusal(name); !refusal.empty()) {
        ShowError(refusal);
        return;
    }
    if (FUnit->FindProcedureBySignature(name, procedure->GetParameterTypes())) {
        ShowError(SDuplicateProcedure);
        return;
    }
    const TMosApplication* project = GetCurrentApp();
    const std::vector<std::string> users =
        project ? UsersOfMember(*project, *FUnit, SanitizeIdentifier(procedure->GetName()), 0)
                : std::vector<std::string>();
    if (!MayRename(old, users, name))
        return;
    procedure->SetName(name);
    procedure->SetCaption(name);
    if (VDProcFlowChartModel* chart = procedure->GetPeer() ? procedure->GetPeer()->GetChartModel() : nullptr)
        chart->UpdateProcedureName();
    FUnit->SetModified(true);
    FillMethods();
}

void TClassWizard::RenameMemberClick(TTreeView* tree)
{
    TTreeNode* node = tree->GetSelected();
    auto* symbol = node && FUnit ? static_cast<TSymbol*>(node->GetData()) : nullptr;
    if (!symbol || !symbol->IsAssignable())
        return;
    const std::string old = symbol->GetCaption();
    std::string name;
    if (!AskNewName("Rename Member", "New name for the member", old, name))
        return;
    if (const std::string problem = MethodNameProblem(name); !problem.empty()) {
        ShowError("Invalid name. The name cannot be used: " + problem + ".");
        return;
    }
    const TMosApplication* project = GetCurrentApp();
    const std::vector<std::string> users =
        project ? JavaUsersOfSymbol(*project, *symbol) : std::vector<std::string>();
    if (!MayRename(old, users, name))
        return;
    if (!FUnit->GetSymbols()->RenameSymbol(symbol, CaptionToIdentifier(name))) {
        ShowError("Duplicate variable names are not allowed");
        return;
    }
    symbol->SetCaption(name);
    FUnit->SetModified(true);
    FillMembers();
}
