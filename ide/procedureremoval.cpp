#include "ide/procedureremoval.h"

#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/unitusers.h"
#include "platform/ui/dialogs.h"

bool RemoveProcedureAsked(TMosApplication& project, TMosProcedure& procedure, const std::string& command)
{
    TMosUnit* unit = procedure.GetUnit();
    if (!unit)
        return false;
    const std::vector<std::string> users = UsersOfProcedure(project, procedure);
    const std::string caption = procedure.GetCaption();
    if (!users.empty() && AskYesNo(UsedByText(caption, users) +
                                   ". Removed, the program no longer builds where it is used. " + command + ": " +
                                   caption + "?") != mrYes)
        return false;
    project.NoteRemovedMember({unit->GetName(), {}, SanitizeIdentifier(procedure.GetName()), caption, procedure.GetId()});
    return unit->RemoveProcedure(&procedure);
}
