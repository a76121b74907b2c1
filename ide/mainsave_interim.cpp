// Saving the project until the project commands bring the full command.
#include "ide/mainform.h"
#include "model/mosapplication.h"

void TfrmMain::SaveProject()
{
    if (FProject)
        FProject->Save(FProjectsFolder);
}
