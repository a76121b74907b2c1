#pragma once
// The four Run-menu items a debugger switches: Run, Step Over, Trace Into
// and Program Reset. The main window owns the items and the group.
class QAction;

class VDCodeDebugMenu {
public:
    // Items may be null (a window without one of them); all start disabled.
    VDCodeDebugMenu(QAction* run, QAction* stepOver, QAction* traceInto, QAction* programReset);

    // Run, Step Over and Trace Into together.
    void EnableRun(bool enabled);
    bool IsRunEnabled() const;
    void EnableReset(bool enabled);
    bool IsResetEnabled() const;
    void DisableAll();

private:
    QAction* Run3;
    QAction* StepOver1;
    QAction* TraceInto1;
    QAction* ProgramReset1;
};
