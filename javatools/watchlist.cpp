#include "javatools/watchlist.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "language/codedebug.h"
#include "language/ptoken.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/rtl/exception.h"
#include "platform/ui/qtstring.h"

namespace {
TWatchListFrm* TheWatchList = nullptr;
}

TWatchListFrm* GetWatchListFrm() { return TheWatchList; }
void SetWatchListFrm(TWatchListFrm* form) { TheWatchList = form; }

WatchElement::WatchElement(std::string text, std::unique_ptr<P_Token> expression, TSymbolTable* locals,
                           TSymbolTable* globals)
    : Text(std::move(text)), Expression(std::move(expression)), Locals(locals), Globals(globals)
{
}

WatchElement::~WatchElement() = default;

TWatchListFrm::TWatchListFrm(QWidget* owner, TMosApplication* project)
    : QWidget(owner, Qt::Tool), Project(project)
{
    setObjectName("WatchListFrm");
    setWindowTitle("Watch List");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    layout->addWidget(ListBox1);
    resize(412, 158);
}

TWatchListFrm::~TWatchListFrm()
{
    if (TheWatchList == this)
        TheWatchList = nullptr;
}

bool TWatchListFrm::TablesAlive(const WatchElement& watch) const
{
    bool globalsFound = !watch.GetGlobals();
    bool localsFound = !watch.GetLocals();
    if (!Project)
        return globalsFound && localsFound;
    for (const TMosUnit* unit : Project->GetUnits()) {
        globalsFound = globalsFound || unit->GetSymbols() == watch.GetGlobals();
        for (const TMosProcedure* procedure : unit->GetProcedures())
            localsFound = localsFound || procedure->GetLocals() == watch.GetLocals();
    }
    return globalsFound && localsFound;
}

std::string TWatchListFrm::LineOf(WatchElement& watch) const
{
    std::string line = watch.GetText();
    VDCodeDebug* debug = GetCodeDebug(Project);
    if (!debug || Running || !watch.GetExpression())
        return line;
    if (watch.IsOrphaned() || !TablesAlive(watch)) {
        watch.Orphan();
        return line;
    }
    try {
        std::string value;
        debug->Evaluate(watch.GetExpression(), watch.GetLocals(), watch.GetGlobals(), value);
        line += ": " + value;
    } catch (const Exception&) {
        // A value that cannot be had leaves the watch's text alone.
    }
    return line;
}

void TWatchListFrm::UpdateWatches(bool running)
{
    Running = running;
    ListBox1->clear();
    for (const auto& watch : Watches)
        ListBox1->addItem(ToQString(LineOf(*watch))); // the program's text is Latin-1
}

void TWatchListFrm::AddWatch(const std::string& text, std::unique_ptr<P_Token> expression, TSymbolTable* locals,
                             TSymbolTable* globals)
{
    Watches.push_back(std::make_unique<WatchElement>(text, std::move(expression), locals, globals));
    UpdateWatches(Running);
}
