#include "javatools/javadebug.h"

#include <filesystem>

#include "foundation/ststrl.h"
#include "javatools/codedebugmenu.h"
#include "javatools/javadebug2.h"
#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "language/displaytext.h"
#include "language/flowchartpeer.h"
#include "language/ptoken.h"
#include "language/unitbuilder.h"
#include "language/unitpeer.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

struct VDJavaDebug::TMethod {
    const char* Name;
    const char* Signature;
    const char* Missing;
};

namespace {
using TMethod = VDJavaDebug::TMethod;

constexpr const char* MethodBreakpointSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
// The property that tells VDTTY the terminal a console program runs in.
constexpr const char* ConsoleProperty = "vardane.tools.VDTTY.console";

#define KORVEX_VDTTY_MISSING(call) "Unable to load vardane.tools.VDTTY." call

const TMethod Cont{"cont", "()V", KORVEX_VDTTY_MISSING("cont()")};
const TMethod NextLine{"next", "()V", KORVEX_VDTTY_MISSING("next()")};
const TMethod StopAt{"stopat", "(Ljava/lang/String;I)V", KORVEX_VDTTY_MISSING("stopat()")};
const TMethod ClearAt{"clearat", "(Ljava/lang/String;I)V", KORVEX_VDTTY_MISSING("clearat()")};
const TMethod StopIn{"stopin", MethodBreakpointSignature, KORVEX_VDTTY_MISSING("stopin(String, String, String)")};
const TMethod ClearIn{"clearin", MethodBreakpointSignature, KORVEX_VDTTY_MISSING("clearin(String, String, String)")};
const TMethod Close{"close", "()V", KORVEX_VDTTY_MISSING("close()")};
const TMethod ClearStack{"clearStack", "()V", KORVEX_VDTTY_MISSING("clearStack()")};
const TMethod PushVar{"pushVar", "(Ljava/lang/String;)Z", KORVEX_VDTTY_MISSING("pushVar(String)")};
const TMethod PushInt{"pushInt", "(I)V", KORVEX_VDTTY_MISSING("pushInt(int)")};
const TMethod EvalFieldOf{"evalField", "(Ljava/lang/String;)Z", KORVEX_VDTTY_MISSING("evalField(String)")};
const TMethod EvalArray{"evalArray", "()Z", KORVEX_VDTTY_MISSING("evalArray()")};
const TMethod GetValue{"getValue", "()Ljava/lang/String;", KORVEX_VDTTY_MISSING("getValue()")};
const TMethod GetVar{"getVarValue", "(Ljava/lang/String;)Ljava/lang/String;",
                     KORVEX_VDTTY_MISSING("getVarValue(String)")};
const TMethod GetLength{"getArrayLength", "(Ljava/lang/String;)I", KORVEX_VDTTY_MISSING("getArrayLength(String)")};
const TMethod GetElement{"getArrayValue", "(Ljava/lang/String;I)Ljava/lang/String;",
                         KORVEX_VDTTY_MISSING("getArrayValue(String, int)")};

#undef KORVEX_VDTTY_MISSING

// The folder the program runs in and whose classes it loads.
std::string ProjectFolder(const TMosApplication* project)
{
    std::string folder = project ? project->GetProjectFolder() : std::string();
    std::error_code gone;
    if (folder.empty() || folder == "/")
        folder = std::filesystem::current_path(gone).string();
    return folder;
}

// The element a line of the unit's Java was built from; empty when none
// (or when it was deleted since).
std::weak_ptr<VDFlowElementPeer> ElementAtLine(TMosUnitPeer* peer, int line)
{
    const auto* builder = dynamic_cast<const VDUnitBuilder*>(peer);
    if (!builder)
        return {};
    const VDLineMap& lines = builder->GetLineMap();
    const auto found = lines.find(line);
    return found == lines.end() ? std::weak_ptr<VDFlowElementPeer>() : found->second;
}

// A case branch shares its parent's locals: it is no Java method of its own.
bool IsJavaMethod(VDFlowChartPeer* chart)
{
    const TMosProcedure* procedure = chart ? chart->GetProcedure() : nullptr;
    return procedure && !procedure->IsCaseBranch();
}

} // namespace

VDJavaDebug::VDJavaDebug(std::string target, int kind, VDCodeDebugMenu* menu, TMosApplication* project)
    : Target(std::move(target)), Kind(kind), Menu(menu), Project(project)
{
    Env = GetJavaVM()->GetEnv();
    if (!Env)
        throw Exception("Unable to load JVM");
    const TJniLocalFrame frame(Env);
    const jclass found = Env->FindClass("vardane/tools/VDTTY");
    if (ClearJavaException(Env) || !found)
        throw Exception("Unable to load vardane.tools.VDTTY");
    const jmethodID loaded = Env->GetStaticMethodID(found, "loadLibrarySuccess", "()Z");
    if (ClearJavaException(Env) || !loaded)
        throw Exception("Unable to load vardane.tools.loadLibrarySuccess()");
    const jboolean success = Env->CallStaticBooleanMethod(found, loaded);
    if (ClearJavaException(Env) || success != 1)
        throw Exception("Unable to load VDJavaNativeDebug native library");
    const std::string command = Kind == akApplet ? "sun.applet.AppletViewer -nosecurity " + Target : Target;
    const jmethodID init = Env->GetMethodID(found, "<init>", "(Ljava/lang/String;Ljava/lang/String;Z)V");
    if (ClearJavaException(Env) || !init)
        throw Exception("Unable to load vardane.tools.VDTTY.<init>()");
    // VDTTY runs the program in the class path's last folder: the project
    // folder goes last, after the folder the classes are loaded from.
    const std::string folder = AddBackSlashL(ProjectFolder(GetProject()));
    ClassPath = ProgramClassPath(folder) + ":" + folder;
    const jobject made = Env->NewObject(found, init, Arg(command), Arg(ClassPath),
                                        static_cast<jboolean>(Kind == akConsoleApplication));
    if (ClearJavaException(Env) || !made)
        throw Exception("Unable to create vardane.tools.VDTTY");
    Class = static_cast<jclass>(Env->NewGlobalRef(found));
    Object = Env->NewGlobalRef(made);
    ResetState();
}

VDJavaDebug::~VDJavaDebug()
{
    if (!Object)
        return;
    {
        const TJniLocalFrame frame(Env);
        if (const jmethodID close = Env->GetMethodID(Class, Close.Name, Close.Signature))
            Env->CallVoidMethod(Object, close);
        ClearJavaException(Env);
    }
    Env->DeleteGlobalRef(Object);
    Env->DeleteGlobalRef(Class);
}

TMosApplication* VDJavaDebug::GetProject() const { return Project ? Project : GetCurrentApp(); }

// ---- the calls on VDTTY: each looks its method up again

jmethodID VDJavaDebug::Find(const TMethod& method) const
{
    const jmethodID id = Env->GetMethodID(Class, method.Name, method.Signature);
    if (ClearJavaException(Env) || !id)
        throw Exception(method.Missing);
    return id;
}

jstring VDJavaDebug::Arg(const std::string& text) const { return TextToJString(Env, text); }

template <typename... TArgs>
void VDJavaDebug::CallVoid(const TMethod& method, const TArgs&... args)
{
    const TJniLocalFrame frame(Env);
    const jmethodID id = Find(method);
    Env->CallVoidMethod(Object, id, Arg(args)...);
    ClearJavaException(Env);
}

template <typename... TArgs>
bool VDJavaDebug::CallBool(const TMethod& method, const TArgs&... args)
{
    const TJniLocalFrame frame(Env);
    const jmethodID id = Find(method);
    const jboolean result = Env->CallBooleanMethod(Object, id, Arg(args)...);
    return !ClearJavaException(Env) && result == 1;
}

template <typename... TArgs>
jint VDJavaDebug::CallInt(const TMethod& method, const TArgs&... args)
{
    const TJniLocalFrame frame(Env);
    const jmethodID id = Find(method);
    const jint result = Env->CallIntMethod(Object, id, Arg(args)...);
    return ClearJavaException(Env) ? 0 : result;
}

template <typename... TArgs>
std::string VDJavaDebug::CallString(const TMethod& method, const TArgs&... args)
{
    const TJniLocalFrame frame(Env);
    const jmethodID id = Find(method);
    const auto result = static_cast<jstring>(Env->CallObjectMethod(Object, id, Arg(args)...));
    if (ClearJavaException(Env))
        return {};
    return JStringToText(Env, result);
}

// ---- running

bool VDJavaDebug::CanRun() const { return Menu && Menu->IsRunEnabled(); }

bool VDJavaDebug::BeginRunning()
{
    if (!CanRun())
        return false;
    Menu->EnableRun(false);
    Menu->EnableReset(true);
    return true;
}

void VDJavaDebug::Continue()
{
    if (!Running) {
        // The terminal a console program gets is chosen as it starts.
        std::string console;
        const TMosApplication* project = GetProject();
        const std::string name = project && !project->GetTitle().empty() ? project->GetTitle() : Target;
        if (Kind == akConsoleApplication)
            for (const std::string& word : InConsoleWindow({}, name))
                console += (console.empty() ? "" : "\n") + word;
        GetJavaVM()->SetProperty(ConsoleProperty, console);
    }
    Running = true;
    CallVoid(Cont);
}

void VDJavaDebug::Next()
{
    if (!Running) {
        Continue();
        return;
    }
    CallVoid(NextLine);
}

void VDJavaDebug::Run()
{
    if (!BeginRunning())
        return;
    MarkRunning();
    ClearProcedureBreakpoints();
    Continue();
}

void VDJavaDebug::StepOver()
{
    if (!BeginRunning())
        return;
    if (GetCurrentElement()) {
        ClearProcedureBreakpoints();
        Next();
    } else {
        SetProcedureBreakpoints();
        Continue();
    }
}

void VDJavaDebug::TraceInto()
{
    if (!BeginRunning())
        return;
    SetProcedureBreakpoints();
    if (GetCurrentElement())
        Next();
    else
        Continue();
}

void VDJavaDebug::ProgramReset()
{
    CallVoid(Close);
    ResetState();
}

void VDJavaDebug::ResetState()
{
    ProcedureBreakpoints = false;
    CurrentElement.reset();
    if (Menu) {
        Menu->EnableRun(true);
        Menu->EnableReset(false);
    }
    Started = false;
    Running = false;
    MarkRunning();
}

void VDJavaDebug::MarkRunning() { ShowProgramRunning(); }

void VDJavaDebug::ShowStop() { ShowProgramStopped(GetCurrentElement()); }

// ---- breakpoints

void VDJavaDebug::SetBreakpoint(VDFlowElementPeer* element)
{
    if (Started && element)
        CallVoid(StopAt, element->GetJavaClassName(), element->GetLine());
}

void VDJavaDebug::ClearBreakpoint(VDFlowElementPeer* element)
{
    if (Started && element)
        CallVoid(ClearAt, element->GetJavaClassName(), element->GetLine());
}

void VDJavaDebug::SetProcedureBreakpoint(VDFlowChartPeer* chart)
{
    if (Started && IsJavaMethod(chart))
        CallVoid(StopIn, chart->GetJavaClassName(), chart->GetMethodName(), chart->GetParameterTypes());
}

void VDJavaDebug::ClearProcedureBreakpoint(VDFlowChartPeer* chart)
{
    if (Started && IsJavaMethod(chart))
        CallVoid(ClearIn, chart->GetJavaClassName(), chart->GetMethodName(), chart->GetParameterTypes());
}

void VDJavaDebug::SetProcedureBreakpoints()
{
    if (ProcedureBreakpoints)
        return;
    if (Started)
        VDFlowChartPeer::ForEachChartPeer([](VDFlowChartPeer* chart) { chart->SetMethodBreakpoint(); });
    ProcedureBreakpoints = true;
}

void VDJavaDebug::ClearProcedureBreakpoints()
{
    if (!ProcedureBreakpoints)
        return;
    ProcedureBreakpoints = false;
    if (Started)
        VDFlowChartPeer::ForEachChartPeer([](VDFlowChartPeer* chart) { chart->ClearMethodBreakpoint(); });
}

// ---- the program's events

void VDJavaDebug::ProgramStarted()
{
    // A start that arrives after its run was closed starts nothing.
    if (!Running || Started)
        return;
    Started = true;
    const bool tracing = ProcedureBreakpoints;
    ProcedureBreakpoints = false;
    VDFlowChartPeer::ForEachElementPeer([](VDFlowElementPeer* element) { element->ApplyBreakpoint(); });
    if (tracing)
        SetProcedureBreakpoints();
}

void VDJavaDebug::BreakpointReached(TDebugMessage& message, TStrings* messageLines)
{
    if (!Started)
        return;
    // The sender's text lives only while the message is handled.
    const auto* sent = reinterpret_cast<const char*>(message.WParam);
    const std::string className = sent ? sent : "";
    const int line = static_cast<int>(message.LParam);
    const TMosApplication* project = GetProject();
    const TMosUnit* unit = project ? project->FindUnitByJavaName(className) : nullptr;
    if (auto* peer = unit ? dynamic_cast<TMosUnitPeer*>(unit->GetPeer()) : nullptr) {
        CurrentElement = ElementAtLine(peer, line);
        if (!GetCurrentElement()) {
            Next();
            return;
        }
        if (Menu)
            Menu->EnableRun(true);
        if (messageLines)
            messageLines->Add("Breakpoint reached");
        ShowStop();
        return;
    }
    CurrentElement.reset();
    if (messageLines)
        messageLines->Add("Program waiting");
    MarkRunning();
    SetProcedureBreakpoints();
    Continue();
}

void VDJavaDebug::ProgramTerminated()
{
    // An end that arrives after its run was closed ends nothing.
    if (Running)
        ResetState();
}

// ---- watches

void VDJavaDebug::Evaluate(P_Token* expression, TSymbolTable* locals, TSymbolTable* globals, std::string& value)
{
    CallVoid(ClearStack);
    value = EvaluateTree(expression, locals, globals) ? CallString(GetValue) : "???";
}

void VDJavaDebug::GetVarValue(const std::string& name, std::string& value) { value = CallString(GetVar, name); }

void VDJavaDebug::GetArrayLength(const std::string& name, int& result) { result = CallInt(GetLength, name); }

void VDJavaDebug::GetArrayValue(const std::string& name, int index, std::string& value)
{
    value = CallString(GetElement, name, index);
}

// A member is named by its sanitised name, as the generated field is.
bool VDJavaDebug::EvalField(const TSymbol* symbol)
{
    return CallBool(EvalFieldOf, SanitizeIdentifier(symbol->GetName()));
}

bool VDJavaDebug::EvaluateTree(P_Token* token, TSymbolTable* locals, TSymbolTable* globals)
{
    token = token ? token->Unwrap() : nullptr;
    if (!token)
        return false;
    switch (token->Kind()) {
    case tkCastTerm:
        return EvaluateTree(static_cast<P_CastTerm*>(token)->GetOperand(), locals, globals);
    case tkArrayTerm: {
        auto* array = static_cast<P_ArrayTerm*>(token);
        if (!array->GetIndex() || !EvaluateTree(array->GetArray(), locals, globals) ||
            !EvaluateTree(array->GetIndex(), locals, globals))
            return false;
        return CallBool(EvalArray);
    }
    case tkCompoundVariable: {
        auto* compound = static_cast<P_CompoundVariable*>(token);
        if (!compound->GetQualifier())
            return EvaluateTree(compound->GetVariable(), locals, globals);
        if (!EvaluateTree(compound->GetQualifier(), locals, globals))
            return false;
        // The member resolves in its qualifier's class: through the whole term.
        const TSymbol* member = ResolveSymbol(compound, locals, globals);
        return member && EvalField(member);
    }
    case tkConstant: {
        auto* constant = static_cast<P_Constant*>(token);
        if (constant->GetConstantKind() != ckNumber)
            return false;
        CallVoid(PushInt, StrToInt(constant->GetText()));
        return true;
    }
    case tkVariable: {
        const TSymbol* symbol = ResolveSymbol(token, locals, globals);
        if (!symbol)
            return false;
        const std::string name = SanitizeIdentifier(symbol->GetName());
        switch (symbol->GetScope()) {
        case 0:
        case 1:
            return CallBool(PushVar, name);
        case 2:
        case 3:
            if (!CallBool(PushVar, std::string("this")))
                return false;
            return name == "this" || EvalField(symbol);
        default:
            return false;
        }
    }
    default:
        return false;
    }
}
