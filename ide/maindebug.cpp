// The main window's side of debugging: the Run menu group's commands, the
// watch list of the current project and the hooks through which the
// flowchart editor shows it and adds watches.
#include <QAction>
#include <QGuiApplication>
#include <QTimer>

#include "flowchart/charthooks.h"
#include "ide/mainform.h"
#include "javatools/javadebug2.h"
#include "javatools/watchlist.h"
#include "language/displaytext.h"
#include "language/ptoken.h"
#include "model/mosapplication.h"
#include "platform/win/javawindows/javawindows.h"

namespace {

// A terminal takes a moment to map its window.
constexpr int ProgramWindowWaitMs = 5000;
constexpr int ProgramWindowStepMs = 100;

} // namespace

long TfrmMain::ProgramProcess() const
{
    const auto* debug = dynamic_cast<const VDJavaDebug2*>(GetCodeDebug(FProject.get()));
    return debug ? static_cast<long>(debug->GetProcess()) : -1;
}

void TfrmMain::BringProgramForward(long process)
{
    if (QGuiApplication::platformName() != "xcb" || RaiseProcessWindow(process))
        return;
    auto* timer = new QTimer(this); // owned by the window, gone once done
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, this, [timer, waited, process] {
        *waited += ProgramWindowStepMs;
        if (RaiseProcessWindow(process) || *waited >= ProgramWindowWaitMs)
            timer->deleteLater();
    });
    timer->start(ProgramWindowStepMs);
}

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
