#pragma once
// The in-process debugger: drives vardane.tools.VDTTY inside the embedded
// machine through JNI on the main thread. VDTTY starts and debugs the
// program; its native library reports the program's events to the main
// window, which hands them back here.
#include <jni.h>

#include <memory>
#include <string>

#include "language/codedebug.h"

class TMosApplication;
class TStrings;
class TSymbol;
class VDCodeDebugMenu;

class VDJavaDebug : public VDCodeDebug {
public:
    // kind: 0 window, 1 console, 2 applet. The project's folder ends the
    // program's class path; without a project, the main window's. Raises
    // Exception with the reason when VDTTY or its library cannot be had.
    VDJavaDebug(std::string target, int kind, VDCodeDebugMenu* menu, TMosApplication* project = nullptr);
    ~VDJavaDebug() override;
    VDJavaDebug(const VDJavaDebug&) = delete;
    VDJavaDebug& operator=(const VDJavaDebug&) = delete;

    void Run() override;
    void StepOver() override;
    void TraceInto() override;
    void ProgramReset() override;
    void SetBreakpoint(VDFlowElementPeer* element) override;
    void ClearBreakpoint(VDFlowElementPeer* element) override;
    void SetProcedureBreakpoint(VDFlowChartPeer* chart) override;
    void ClearProcedureBreakpoint(VDFlowChartPeer* chart) override;
    void BreakpointReached(TDebugMessage& message, TStrings* messageLines) override;
    void ProgramStarted() override;
    void ProgramTerminated() override;
    // Null also when the element was deleted while the program stood there.
    VDFlowElementPeer* GetCurrentElement() override { return CurrentElement.lock().get(); }
    void Evaluate(P_Token* expression, TSymbolTable* locals, TSymbolTable* globals, std::string& value) override;
    virtual void GetVarValue(const std::string& name, std::string& value);
    virtual void GetArrayLength(const std::string& name, int& result);
    virtual void GetArrayValue(const std::string& name, int index, std::string& value);

    // Ends the run (close, then idle); Build calls it before it replaces peers.
    void EndRun() { ProgramReset(); }
    bool IsStarted() const { return Started; }
    bool ProcedureBreakpointsSet() const { return ProcedureBreakpoints; }
    TMosApplication* GetProject() const;
    // The class path the program gets (the machine's, then the project folder).
    const std::string& GetClassPath() const { return ClassPath; }

    // A method of VDTTY: name, JNI signature, the text when it is missing.
    struct TMethod;

private:
    jmethodID Find(const TMethod& method) const;
    template <typename... TArgs>
    void CallVoid(const TMethod& method, const TArgs&... args);
    template <typename... TArgs>
    bool CallBool(const TMethod& method, const TArgs&... args);
    template <typename... TArgs>
    jint CallInt(const TMethod& method, const TArgs&... args);
    template <typename... TArgs>
    std::string CallString(const TMethod& method, const TArgs&... args);
    jstring Arg(const std::string& text) const;
    static jint Arg(int value) { return value; }

    bool CanRun() const;
    bool BeginRunning();
    // cont() or next(), with the terminal choice published first.
    void Continue();
    void Next();
    void ResetState();
    void MarkRunning();
    void ShowStop();
    void SetProcedureBreakpoints();
    void ClearProcedureBreakpoints();
    bool EvaluateTree(P_Token* token, TSymbolTable* locals, TSymbolTable* globals);
    bool EvalField(const TSymbol* symbol);

    std::string Target;
    int Kind;
    VDCodeDebugMenu* Menu;
    TMosApplication* Project;
    std::string ClassPath;
    JNIEnv* Env = nullptr;
    jclass Class = nullptr;   // a global reference
    jobject Object = nullptr; // a global reference
    bool ProcedureBreakpoints = false;
    bool Started = false;
    // A run was asked for (cont or next from idle) and has not ended.
    bool Running = false;
    std::weak_ptr<VDFlowElementPeer> CurrentElement;
};
