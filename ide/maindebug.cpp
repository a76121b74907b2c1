// The main window's side of debugging: the Run menu group's commands, the
// watch list of the current project and the hooks through which the
// flowchart editor shows it and adds watches.
#include <QAction>

#include "flowchart/charthooks.h"
#include "ide/mainform.h"
#include "javatools/javadebug2.h"
#include "javatools/watchlist.h"
#include "language/displaytext.h"
#include "language/ptoken.h"
#include "model/mosapplication.h"

void TfrmMain::AttachDebugCommands()
{
    // The four Run items are the build commands' (mainbuild.cpp).
    AttachBuildCommands();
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
    // A Build enables Distribute for its project only.
    if (QAction* distribute = Item("Distribute1"))
        distribute->setEnabled(false);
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
