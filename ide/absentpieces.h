#pragma once
// Stand-ins for the names of pieces this build does not hold (pieces.h
// records which). Each says it is absent and does nothing else; the change
// that brings a piece removes its section here.
#include <string>

class QAction;

// Debugger interface: without it the debugger menu group keeps the four
// Run items disabled.
class VDCodeDebugMenu {
public:
    VDCodeDebugMenu(QAction* run, QAction* stepOver, QAction* traceInto, QAction* programReset);
    void EnableRun(bool) {}
    void EnableReset(bool) {}
    void DisableAll();

private:
    QAction* Items[4];
};

// Page history.
class VDDisplayPageStack {};

// Variable manager and class wizard: nothing to free while they are absent.
void FreeVariablesWindows();
void FreeClassWizard();
