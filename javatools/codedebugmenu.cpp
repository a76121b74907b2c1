#include "javatools/codedebugmenu.h"

#include <QAction>

namespace {
void Enable(QAction* item, bool enabled)
{
    if (item)
        item->setEnabled(enabled);
}
} // namespace

VDCodeDebugMenu::VDCodeDebugMenu(QAction* run, QAction* stepOver, QAction* traceInto, QAction* programReset)
    : Run3(run), StepOver1(stepOver), TraceInto1(traceInto), ProgramReset1(programReset)
{
    DisableAll();
}

void VDCodeDebugMenu::EnableRun(bool enabled)
{
    Enable(Run3, enabled);
    Enable(StepOver1, enabled);
    Enable(TraceInto1, enabled);
}

bool VDCodeDebugMenu::IsRunEnabled() const { return Run3 && Run3->isEnabled(); }

void VDCodeDebugMenu::EnableReset(bool enabled) { Enable(ProgramReset1, enabled); }

bool VDCodeDebugMenu::IsResetEnabled() const { return ProgramReset1 && ProgramReset1->isEnabled(); }

void VDCodeDebugMenu::DisableAll()
{
    EnableRun(false);
    EnableReset(false);
}
