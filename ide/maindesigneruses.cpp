// The questions the designer asks before it takes away or renames what
// the program uses: a control deleted, a form renamed.
#include <exception>
#include <string>
#include <vector>

#include "ide/designermessage.h"
#include "ide/mainform.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/panelcraft.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/unitusers.h"
#include "platform/ui/dialogs.h"

bool TfrmMain::MayRenameForm(const std::string& oldName, const std::string& newName)
{
    TMosUnit* unit = FDesigner ? FDesigner->GetUnit() : nullptr;
    if (!unit || !FProject || oldName != unit->GetName() || newName == oldName || newName.empty())
        return true;
    // The variables of its class follow a rename; Java text does not.
    const std::vector<std::string> users = JavaUsersOfUnit(*FProject, *unit);
    if (users.empty())
        return true;
    return AskYesNo(UsedByText(oldName, users) + ". Renamed, the program no longer builds where it is used. Rename " +
                    oldName + " to " + newName + "?") == mrYes;
}

bool TfrmMain::MayRenameControl(const std::string& oldName, const std::string& newName)
{
    TMosUnit* unit = FDesigner ? FDesigner->GetUnit() : nullptr;
    if (!unit || !FProject || oldName == unit->GetName() || newName == oldName || newName.empty())
        return true;
    // Its own unit's charts and Java follow a rename; other units' Java
    // reaching it through an object of the form does not.
    const std::string javaName = CaptionToIdentifier(oldName);
    const std::vector<std::string> users = ForeignUsersOfMember(*FProject, *unit, javaName);
    if (users.empty())
        return true;
    if (AskYesNo(UsedByText(oldName, users) + ". Renamed, the program no longer builds where it is used. Rename " +
                 oldName + " to " + newName + "?") != mrYes)
        return false;
    FProject->NoteRemovedMember({unit->GetName(), {}, javaName, oldName});
    return true;
}

void TfrmMain::OnIsControlKept(TMessage& message)
{
    message.Result = 0;
    try {
        SyncDesignerForm();
        TMosUnit* unit = LiveDesigner() ? FDesigner->GetUnit() : nullptr;
        if (!unit || !FProject || !message.LParam)
            return;
        const std::string name = ParamText(message.LParam);
        const std::string javaName = CaptionToIdentifier(name);
        const TSymbol* symbol = unit->GetSymbols()->FindByName(javaName);
        const std::vector<std::string> users = UsersOfMember(*FProject, *unit, javaName, symbol ? symbol->GetId() : 0);
        if (users.empty())
            return;
        const std::string question = UsedByText(name, users) +
                                     ". Deleted, the program no longer builds where it is used. Delete " + name + "?";
        message.Result = AskYesNo(question) == mrYes ? 0 : 1;
        // The build looks again before it compiles.
        if (message.Result == 0)
            FProject->NoteRemovedMember({unit->GetName(), {}, javaName, name, 0, symbol ? symbol->GetId() : 0});
    } catch (const std::exception& e) {
        // Nothing is taken away on a question that could not be asked.
        TheDebugLog().Log(std::string("Main OnIsControlKept: ") + e.what());
        message.Result = 1;
    }
}
