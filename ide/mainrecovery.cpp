// The main window's kept copies: keeping the unsaved work where nobody can
// be asked, and at the next start listing every copy, restoring one into
// its own project or discarding it, and saying what was lost.
#include "foundation/ststrl.h"
#include "ide/classwizard.h"
#include "ide/mainform.h"
#include "ide/recovery/keptcopieslist.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/vdjavavm.h"
#include "platform/ui/dialogs.h"

bool TfrmMain::KeepUnsavedWork(const std::string& ended)
{
    TKeptClass wizardClass;
    if (TClassWizard* wizard = ClassWizard();
        wizard && wizard->OwnsUnit() && wizard->GetUnit() && wizard->GetUnit()->IsModified())
        wizardClass = {wizard->GetUnit(), wizard->GetUnitFile()};
    if (!FProject || (!FProject->IsModified() && !wizardClass.Unit))
        return true;
    try {
        const TKeptCopyRecord& kept = FKeptCopy.Keep(*FProject, ended, wizardClass);
        TheDebugLog().Log("Unsaved project kept in " + kept.Folder);
        return true;
    } catch (const std::exception& e) {
        NoteLostWork(*FProject, ended, e.what());
        return false;
    }
}

bool TfrmMain::CommitSessionData(bool mayAsk)
{
    if (!mayAsk)
        return KeepUnsavedWork();
    return FormCloseQuery();
}

bool TfrmMain::OfferRecoveredWork()
{
    for (const TLostWorkNote& lost : LostWorkNotes()) {
        AddNote(LostWorkText(lost));
        ShowMessage(LostWorkText(lost));
        ForgetLostWork(lost);
    }
    std::vector<TKeptCopyRecord> copies = KeptCopies();
    if (copies.empty())
        return false;
    TfrmKeptCopies list(this, std::move(copies));
    // Closed unanswered (the program ended meanwhile): all are listed again.
    if (ShowModal(list) != mrOk)
        return false;
    bool restored = false;
    for (std::size_t row = 0; row < list.GetCopies().size(); ++row) {
        const TKeptCopyRecord& kept = list.GetCopies()[row];
        switch (list.GetAnswer(row)) {
        case TKeptCopyAnswer::Discard:
            DiscardKeptCopy(kept);
            AddMessage("Kept copy discarded: " + kept.Folder);
            break;
        case TKeptCopyAnswer::Restore:
            restored = RestoreKeptCopy(kept) || restored;
            break;
        case TKeptCopyAnswer::Later:
            break;
        }
    }
    return restored;
}

bool TfrmMain::RestoreKeptCopy(const TKeptCopyRecord& kept)
{
    if (const std::string refusal = KeptCopyRefusal(kept); !refusal.empty()) {
        ShowError(refusal);
        return false;
    }
    // The copy's own files are no backup of the project.
    if (!OpenProject(kept.CopyFile, false))
        return false;
    FProject->TakeOverAs(kept.ProjectPath, kept.DiskState);
    if (!kept.ProjectPath.empty()) {
        // The designer's Java side finds the project's files through it.
        GetJavaVM()->SetProperty("project.path", JustPathnameL(kept.ProjectPath));
        AddRecentProject(kept.ProjectPath);
    }
    UpdateTitle();
    if (!kept.ClassCopy.empty()) {
        ShowClassWizard();
        if (TClassWizard* wizard = ClassWizard())
            wizard->RestoreKeptClass(kept.ClassCopy, kept.ClassFile);
    }
    // Held as this window's current copy: kept until the project is saved.
    if (!FKeptCopy.Adopt(kept))
        TheDebugLog().Log("Kept copy " + kept.Folder + " is held by another window");
    AddMessage("Restored from " + kept.Folder + ": " + KeptProjectName(kept) +
               (kept.ProjectPath.empty() ? "" : "; Save writes it there"));
    return true;
}
