// The main window's side of debugging: the Run menu group's commands, the
// watch list of the current project and the hooks through which the
// flowchart editor shows it and adds watches.
#include <QAction>

#include "flowchart/charthooks.h"
#include "ide/mainform.h"
#include "ide/pieces.h"
#include "javatools/javadebug2.h"
#include "javatools/watchlist.h"
#include "language/codedebug.h"
#include "language/displaytext.h"
#include "language/ptoken.h"
#include "model/mosapplication.h"

void TfrmMain::RunCommand(void (VDCodeDebug::*command)())
{
    if (VDCodeDebug* debug = GetCodeDebug(FProject.get())) {
        (debug->*command)();
        return;
    }
    // Without a debugger the command would build first.
    AddMessage(PieceAbsentText(TIdePiece::BuildCommands));
}

void TfrmMain::AttachDebugCommands()
{
    const auto attach = [this](const char* name, void (VDCodeDebug::*command)()) {
        QObject::connect(Item(name), &QAction::triggered, this, [this, command] { RunCommand(command); });
    };
    attach("Run3", &VDCodeDebug::Run);
    attach("StepOver1", &VDCodeDebug::StepOver);
    attach("TraceInto1", &VDCodeDebug::TraceInto);
    attach("ProgramReset1", &VDCodeDebug::ProgramReset);
    SetDebuggerMessages(FMessageLines.get());
}

void TfrmMain::DetachDebugCommands()
{
    TChartHooks& hooks = ChartHooks();
    hooks.ShowWatchList = {};
    hooks.AddWatch = {};
    SetDebuggerMessages(nullptr);
    SetWatchListFrm(nullptr);
    FWatchList.reset();
}

void TfrmMain::ProjectChangedForDebugger()
{
    TChartHooks& hooks = ChartHooks();
    hooks.ShowWatchList = {};
    hooks.AddWatch = {};
    SetWatchListFrm(nullptr);
    FWatchList.reset();
    if (!FDebugMenu)
        return;
    if (!FProject) {
        FDebugMenu->DisableAll();
        return;
    }
    FWatchList = std::make_unique<TWatchListFrm>(this, FProject.get());
    SetWatchListFrm(FWatchList.get());
    FDebugMenu->EnableRun(true);
    FDebugMenu->EnableReset(false);
    // "Display Watch" and the expression builder's "Add Watch" reach this
    // project's watch list.
    TWatchListFrm* watches = FWatchList.get();
    hooks.ShowWatchList = [watches] {
        watches->show();
        watches->raise();
        watches->activateWindow();
    };
    hooks.AddWatch = [this, watches](const std::string& expression) {
        TSymbolTable* locals = GetCurrentLocals();
        TSymbolTable* globals = GetCurrentGlobals();
        std::unique_ptr<P_Token> tree = P_SimpleExpression::Parse(expression);
        const std::string text = tree ? TokenToDisplayText(tree.get(), locals, globals) : expression;
        watches->AddWatch(text, std::move(tree), locals, globals);
    };
}
