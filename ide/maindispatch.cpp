// The main window's numbered messages: each handled number reaches its
// handler once; every other message gets the inherited handling (result 0).
// Handlers copy what they keep before they return: the senders' texts are
// theirs.
#include <QAction>
#include <QCheckBox>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "flowchart/vdflownode.h"
#include "flowchart/vdsyntaxmemo.h"
#include "foundation/ststrl.h"
#include "ide/mainform.h"
#include "ide/startup.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/vdjavavm.h"
#include "language/codedebug.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/flag.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/startupfrm.h"
#include "model/vdoptions.h"
#include "platform/rtl/params.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/radiogroup.h"

void TfrmMain::WndProc(TMessage& message)
{
    Dispatch(message);
}

void TfrmMain::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case MsgOpenCalledProcedure: OnOpenCalledProcedure(message); return;
    case MsgOpenProcedure: OnOpenProcedure(message); return;
    case MsgUnitRegistered:
    case MsgReserved:
    case MsgCurrentFormResized: return; // nothing to do
    case MsgStartup: OnStartup(message); return;
    case MsgSetCurrentControl: OnSetCurrentControl(message); return;
    case MsgTriggerDefaultEventHandler: OnTriggerDefaultEventHandler(message); return;
    case MsgTriggerDefaultPropertyEditor: OnTriggerDefaultPropertyEditor(message); return;
    case MsgNewControl: OnNewControl(message); return;
    case MsgRemoveCurrentControl: OnRemoveCurrentControl(message); return;
    case MsgPropertyEditorResult: OnPropertyEditorResult(message); return;
    case MsgCreateNewForm: OnCreateNewForm(message); return;
    case MsgFormChanged: OnFormChanged(message); return;
    case MsgDeleteControl: OnDeleteControl(message); return;
    case MsgIsControlKept: OnIsControlKept(message); return;
    case MsgEditorStateChanged: OnEditorStateChanged(); return;
    case MsgUpdateSymbolNameTable: OnUpdateSymbolNameTable(message); return;
    case MsgDebugBreakpoint: OnDebugBreakpoint(message); return;
    case MsgDebugStarted: OnDebugStarted(message); return;
    case MsgDebugTerminated: OnDebugTerminated(message); return;
    case MsgStartRemoteConsole: OnStartRemoteConsole(message); return;
    case MsgDatabaseDesignerClosed: OnDatabaseDesignerClosed(message); return;
    default: TWinControl::WndProc(message);
    }
}

void TfrmMain::OnOpenCalledProcedure(TMessage& message)
{
    const auto* node = reinterpret_cast<const VDFlowNode*>(message.LParam);
    // Without a chart page shown there is no unit to look in.
    if (!FCurrentUnit || !node)
        return;
    // A call of the unit's own procedure: "$", the method id, the arguments.
    // A call on a variable names the variable first and opens nothing.
    const std::string& text = node->GetByteCode();
    if (text.empty() || text.front() != '$')
        return;
    const int id = StrToIntDef(ExtractWordL(1, text, "@#$("), -1);
    const TMethodInfo* method = FClassRegistry ? FClassRegistry->FindMethodById(FCurrentUnit->GetClassName(), id)
                                               : nullptr;
    if (!method) {
        ShowInformation("Unable to find Procedure within the class registry");
        return;
    }
    for (TMosProcedure* procedure : FCurrentUnit->GetProcedures()) {
        if (procedure->GetCaption() == method->GetCaption()) {
            OpenProcedurePage(procedure);
            return;
        }
    }
}

void TfrmMain::OnOpenProcedure(TMessage& message)
{
    auto* procedure = reinterpret_cast<TMosProcedure*>(message.WParam);
    if (!procedure)
        return;
    procedure->GetFlags().Set(pfAlwaysMethod);
    TMosUnit* unit = procedure->GetUnit();
    if (unit)
        unit->Notify(2, procedure);
    if (unit && !(FProject && FProject->ContainsUnit(unit)) && !TakeUnitIntoProject(unit))
        return;
    OpenProcedurePage(procedure);
    show();
    raise();
    activateWindow();
}

void TfrmMain::OnStartup(TMessage&)
{
    const int count = ParamCount();
    AddMessage("Initialising System" + std::string(static_cast<std::size_t>(std::max(count, 0)), '.'));
    // Told once the window is up: the registry is made behind the splash.
    for (const std::string& refused : FClassRegistry->GetRefusedIndexes())
        ShowError(refused);
    if (OfferRecoveredWork())
        return;
    if (count >= 1) {
        AddMessage("Loading " + ParamStr(1));
        OpenProject(ParamStr(1));
        return;
    }
    if (!FShowStartup)
        return;
    QAction* chosen = nullptr;
    {
        TStartupFrm form(this);
        int result = mrCancel;
        do
            result = ShowModal(form);
        while (result == mrOk && form.StartupOptions->GetItemIndex() < 0);
        // Kept for the next start too: a user who unticks the box means it.
        FShowStartup = form.ShowChk->isChecked();
        if (VDOptions* options = GetOptions())
            options->ShowStartupScreen = FShowStartup;
        if (result == mrOk) {
            static const char* const Commands[] = {"NewApplication1", "NewConsoleApplication1", "NewJavaApplet1",
                                                   "LoadApplication1"};
            const int index = form.StartupOptions->GetItemIndex();
            if (index >= 0 && index < 4)
                chosen = Item(Commands[index]);
        }
    }
    if (chosen)
        StartProjectCommand(chosen);
}

void TfrmMain::OnUpdateSymbolNameTable(TMessage& message)
{
    const auto* pair = reinterpret_cast<const TNamePair*>(message.LParam);
    if (!FProject || !pair || !pair->Name || !pair->Type)
        return;
    FProject->UpdateSymbolNameTable(reinterpret_cast<void*>(message.WParam), Utf8ToLatin1(pair->Name),
                                    Utf8ToLatin1(pair->Type));
}


void TfrmMain::OnDebugBreakpoint(TMessage& message)
{
    VDCodeDebug* debug = GetCodeDebug(FProject.get());
    if (!debug) {
        AddMessage(NoDebugger);
        return;
    }
    TDebugMessage record;
    record.Msg = message.Msg;
    record.WParam = static_cast<unsigned long>(message.WParam);
    record.LParam = static_cast<long>(message.LParam);
    debug->BreakpointReached(record, FMessageLines.get());
    // A stop is the user's to act on: F7, F8 and F9 reach this window. (An
    // in-process debugger's event may have let the program go on.)
    if (!Item("Run3")->isEnabled())
        return;
    ++FProgramStops;
    BringIdeForward();
}

void TfrmMain::OnDebugStarted(TMessage&)
{
    if (VDCodeDebug* debug = GetCodeDebug(FProject.get()))
        debug->ProgramStarted();
    else
        AddMessage(NoDebugger);
}

void TfrmMain::OnDebugTerminated(TMessage&)
{
    VDCodeDebug* debug = GetCodeDebug(FProject.get());
    if (!debug) {
        AddMessage(NoDebugger);
        return;
    }
    // A console program's terminal stays with its last lines: show them.
    const long process = ProgramProcess();
    debug->ProgramTerminated();
    if (process > 0)
        BringProgramForward(process, false);
}

void TfrmMain::OnStartRemoteConsole(TMessage&)
{
    VDOptions* options = GetOptions();
    if (!options)
        return;
    const std::string program = RemoteConsoleProgram(options->GetJREPath());
    const std::string arguments = RemoteConsoleArguments(GetJavaVM()->GetClassPathOption());
    if (LaunchProgram(program, arguments))
        return;
    const int error = ::access(program.c_str(), X_OK) == 0 ? 0 : errno;
    AddMessage("Unable to start " + program + ": " +
               (error ? std::string(std::strerror(error)) : std::string("the program could not be started")));
}

void TfrmMain::OnDatabaseDesignerClosed(TMessage&)
{
    FTableEditor = nullptr;
}
