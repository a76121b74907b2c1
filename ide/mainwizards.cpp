// The main window's blackbox header wizard command.
#include "ide/mainform.h"

#include "javatools/bbxheaderwizard.h"
#include "model/blackboxmanager.h"
#include "model/classregistry.h"
#include "model/mosunit.h"
#include "platform/ui/dialogs.h"

// Tools > Blackbox Header Wizard: the wizard packs the class into its
// package; a header saved to be installed now is loaded with the
// registry's version and registered for good; a class already installed is
// replaced only when the user agrees.
void TfrmMain::BlackboxWizard1Click()
{
    TVDBBXHeaderWizard wizard(this, true);
    if (ShowModal(wizard) == mrOk)
        InstallBlackboxHeader(wizard.SavedPath);
}

void TfrmMain::InstallBlackboxHeader(const std::string& headerFile)
{
    TMosUnit unit(headerFile, nullptr, static_cast<float>(FClassRegistry->GetVersion()));
    if (FClassRegistry->FindNode(unit.GetClassName()) &&
        AskYesNo("The class " + unit.GetClassName() + " is already installed.\nDo you want to replace it?") != mrYes)
        return;
    std::string refusal;
    if (!FClassRegistry->RegisterUnit(&unit, false, &refusal))
        ShowError(ClassRefusedError(unit.GetClassName(), headerFile, refusal));
}
