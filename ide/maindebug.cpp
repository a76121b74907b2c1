// The main window's side of debugging: the Run menu group's commands, the
// watch list of the current project and the hooks through which the
// flowchart editor shows it and adds watches.
#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "flowchart/charthooks.h"
#include "ide/mainform.h"
#include "javatools/javadebug2.h"
#include "javatools/watchlist.h"
#include "language/displaytext.h"
#include "language/ptoken.h"
#include "model/mosapplication.h"
#include "platform/win/javawindows/javawindows.h"

namespace {

// A terminal takes a moment to map its window; after it came, a window
// manager may still place it for a while.
constexpr int ProgramWindowSettleMs = 5000;
constexpr int ProgramWindowStepMs = 100;
// Looks in a row in which the program leaves the keyboard alone, after a
// stop, before the IDE stops watching it.
constexpr int KeyboardSettleLooks = 5;

// The chart area's top-right corner: the menu and the tool bars stay in
// sight. On the screen, whatever the main window's place.
QPoint WatchListPlace(const QMainWindow& window, const QSize& size)
{
    const QWidget* chart = window.centralWidget();
    const QRect area = chart ? QRect(chart->mapToGlobal(QPoint(0, 0)), chart->size()) : window.frameGeometry();
    const QScreen* screen = window.screen();
    const QRect room = screen ? screen->availableGeometry() : area;
    const int left = std::max(room.left(), std::min(area.right() + 1 - size.width(), room.right() + 1 - size.width()));
    const int top = std::max(room.top(), std::min(area.top(), room.bottom() + 1 - size.height()));
    return {left, top};
}

} // namespace

long TfrmMain::ProgramProcess() const
{
    const auto* debug = dynamic_cast<const VDJavaDebug2*>(GetCodeDebug(FProject.get()));
    return debug ? static_cast<long>(debug->GetProcess()) : -1;
}

QPoint PlaceBesideFrame(const QRect& frame, const QRect& screen, const QSize& size)
{
    // Beside the frame on one axis, and whole on the screen on both: a
    // frame near the screen's bottom or right edge does not take the
    // terminal over it. One larger than the screen shows its top-left
    // (its title bar) there.
    const auto onScreen = [&screen, &size](int left, int top) {
        return QPoint(std::max(screen.left(), std::min(left, screen.right() + 1 - size.width())),
                      std::max(screen.top(), std::min(top, screen.bottom() + 1 - size.height())));
    };
    if (frame.right() + 1 + size.width() <= screen.right() + 1)
        return onScreen(frame.right() + 1, frame.top());
    if (frame.bottom() + 1 + size.height() <= screen.bottom() + 1)
        return onScreen(frame.left(), frame.bottom() + 1);
    if (frame.left() - size.width() >= screen.left())
        return onScreen(frame.left() - size.width(), frame.top());
    // No room beside it: the corner far from the project tree and the
    // chart's top-left.
    return onScreen(screen.right() + 1 - size.width(), screen.bottom() + 1 - size.height());
}

QPoint TfrmMain::ProgramWindowPlace(const TJavaWindowRect& shown) const
{
    const QScreen* screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return PlaceBesideFrame(frameGeometry(), area, QSize(shown.Width, shown.Height));
}

bool TfrmMain::PlaceProgramWindow(long process)
{
    TJavaWindowRect shown;
    if (!ProcessWindowRect(process, shown))
        return false;
    const QPoint at = ProgramWindowPlace(shown);
    // Where no room is left beside this window (a maximized IDE), the
    // terminal stays above it: the IDE comes forward at every stop.
    if (QRect(at, QSize(shown.Width, shown.Height)).intersects(frameGeometry()))
        KeepProcessWindowAbove(process, static_cast<unsigned long>(winId()));
    return MoveProcessWindow(process, at.x(), at.y());
}

void TfrmMain::TakeKeyboard()
{
    raise();
    activateWindow();
    // As the user's click does, also where the window manager would refuse
    // an application that asks for itself.
    ActivateJavaWindow(static_cast<unsigned long>(winId()));
}

void TfrmMain::BringIdeForward()
{
    if (QGuiApplication::platformName() != "xcb")
        return;
    TakeKeyboard();
    // The program's toolkit may take the keyboard back a moment later (a
    // focus request of its own still under way when it stopped): the IDE
    // takes it again until the program leaves it alone, for as long as
    // this stop lasts.
    const long process = ProgramProcess();
    const int stops = FProgramStops;
    auto quietLooks = std::make_shared<int>(0);
    LookUntilDone(ProgramWindowStepMs, [this, process, stops, quietLooks] {
        if (FProgramStops != stops || !Item("Run3")->isEnabled())
            return true;
        if (!ProcessHoldsKeyboard(process))
            return ++*quietLooks >= KeyboardSettleLooks;
        *quietLooks = 0;
        TakeKeyboard();
        return false;
    });
}

void TfrmMain::BringProgramForward(long process, bool newRun)
{
    if (QGuiApplication::platformName() != "xcb")
        return;
    // A new console program's terminal stands beside the IDE; once the
    // program stopped, the IDE keeps the keyboard whenever the program's
    // window comes.
    const bool place = newRun && FProject && FProject->GetKind() == akConsoleApplication;
    const int stops = FProgramStops;
    // Started when the window came.
    auto shownSince = std::make_shared<QElapsedTimer>();
    const auto bring = [this, process, place, stops, shownSince] {
        TJavaWindowRect shown;
        if (!ProcessWindowRect(process, shown))
            return false;
        if (place)
            PlaceProgramWindow(process);
        if (!shownSince->isValid()) {
            shownSince->start();
            if (FProgramStops == stops)
                RaiseProcessWindow(process);
            else
                BringIdeForward();
        }
        // The window manager may still place the terminal after it came,
        // and frame it (which makes it larger): keep putting it back until
        // it stands where it belongs with its frame, clear of this window,
        // for a while (later the user may put it anywhere).
        if (!place || !ProcessWindowRect(process, shown) || shownSince->elapsed() >= ProgramWindowSettleMs)
            return true;
        const QRect seen(shown.Left, shown.Top, shown.Width, shown.Height);
        return seen.topLeft() == ProgramWindowPlace(shown) && !seen.intersects(frameGeometry());
    };
    if (bring())
        return;
    LookUntilDone(ProgramWindowStepMs, bring);
}

void TfrmMain::AttachDebugCommands()
{
    // The four Run items are the build commands' (mainbuild.cpp).
    AttachBuildCommands();
    SetDebuggerMessages(FMessageLines.get());
    ChartHooks().ShowStatusLine = [this](const std::string& text) { ShowStatusLine(text); };
}

void TfrmMain::DetachDebugCommands()
{
    TChartHooks& hooks = ChartHooks();
    hooks.ShowWatchList = {};
    hooks.AddWatch = {};
    hooks.ShowStatusLine = {};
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
    hooks.ShowWatchList = [this, watches, placed = false]() mutable {
        watches->show();
        // Placed once shown, when its frame is known.
        if (!placed)
            watches->move(WatchListPlace(*this, watches->frameGeometry().size()));
        placed = true;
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
