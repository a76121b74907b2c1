#include "ide/absentpieces.h"

#include <QAction>

#include "ide/pieces.h"
#include "platform/rtl/exception.h"

VDCodeDebugMenu::VDCodeDebugMenu(QAction* run, QAction* stepOver, QAction* traceInto, QAction* programReset)
    : Items{run, stepOver, traceInto, programReset}
{
    DisableAll();
}

void VDCodeDebugMenu::DisableAll()
{
    for (QAction* item : Items)
        if (item)
            item->setEnabled(false);
}

void FreeVariablesWindows() {}

void FreeClassWizard() {}
