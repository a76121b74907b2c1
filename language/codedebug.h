#pragma once
// VDCodeDebug: what a debugger of the built program offers. The element and
// chart peers pass breakpoints through it; the main window drives runs and
// forwards the debugger's window messages; the watch list evaluates. The
// Java tools implement it; the project owns the current one.
#include <string>

#include "model/codedebug.h"

class P_Token;
class TMosApplication;
class TStrings;
class TSymbolTable;
class VDFlowChartPeer;
class VDFlowElementPeer;

// The window-message record handed to BreakpointReached.
struct TDebugMessage {
    unsigned Msg = 0;
    unsigned long WParam = 0;
    long LParam = 0;
    long Result = 0;
};

class VDCodeDebug : public VDCodeDebugBase {
public:
    virtual void Run() = 0;
    virtual void StepOver() = 0;
    virtual void TraceInto() = 0;
    virtual void ProgramReset() = 0;
    virtual void SetBreakpoint(VDFlowElementPeer* element) = 0;
    virtual void ClearBreakpoint(VDFlowElementPeer* element) = 0;
    virtual void SetProcedureBreakpoint(VDFlowChartPeer* chart) = 0;
    virtual void ClearProcedureBreakpoint(VDFlowChartPeer* chart) = 0;
    virtual void BreakpointReached(TDebugMessage& message, TStrings* messageLines) = 0;
    virtual void ProgramStarted() = 0;
    virtual void ProgramTerminated() = 0;
    virtual VDFlowElementPeer* GetCurrentElement() = 0;
    virtual void Evaluate(P_Token* expression, TSymbolTable* locals, TSymbolTable* globals, std::string& value) = 0;
};

// The project's current debugger, or null (also when the project holds a
// debugger that is not one of these).
VDCodeDebug* GetCodeDebug(const TMosApplication* project);
