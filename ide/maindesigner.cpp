// The window designer in the main window: the default designer and its
// palette in the "Component Palette" tab, the selected control's
// properties and events in two grids written back on edit, the hosted
// property editors, the Forms menus and the designer's messages. Designers
// come from the installed factory, so a window without one still works.
#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flowchart/flowchartmodel.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/vdflowchart.h"
#include "foundation/flagguard.h"
#include "foundation/ststrl.h"
#include "ide/envopts.h"
#include "ide/formwindowplace.h"
#include "ide/javarename.h"
#include "ide/mainform.h"
#include "ide/newunit.h"
#include "ide/parametergrid.h"
#include "ide/propertyparent.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/panelcraft.h"
#include "javatools/vdjavavm.h"
#include "language/javaliteral.h"
#include "language/parsearena.h"
#include "language/scanner.h"
#include "model/flag.h"
#include "model/formcachebase.h"
#include "model/identifiers.h"
#include "model/inlinecode.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/unitusers.h"
#include "model/symbolutils.h"
#include "model/vdoptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/radiogroup.h"
#include "platform/win/javawindows/javawindows.h"

namespace {

constexpr const char* NoDesignerText = "The window designer is not installed.";
constexpr const char* PaletteOwnWindowText = "The component palette is shown in its own window.";
constexpr const char* PaletteEmbeddedProperty = "Korvex.palette.embedded";
constexpr const char* EmptyNameText = "You must enter a name";
constexpr const char* FormCreationError = "Form creation error: ";
constexpr const char* NoFormUnitText =
    "Form creation error: no form unit was made (no free form name, or the form class is not in the class registry).";
constexpr int NameTaken = 255;
// The designer makes its windows later on its own event thread.
constexpr int WindowSearchMs = 2000;
// A property editor the user asked for is waited for longer: on a busy
// machine Java may take seconds to show it, and one not found then would
// float unhosted beside the IDE.
constexpr int EditorSearchMs = 20000;

bool IsJavaIdentifier(const std::string& text)
{
    const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
    return !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0])) && std::all_of(text.begin(), text.end(), part);
}

// The form is its unit: a name its files cannot carry, or one another unit
// of the project has.
std::string FormNameRefusal(const std::string& name)
{
    const std::string refusal = UnitNameRefusal("form", name);
    return refusal.empty() ? SUnitNameInUse : refusal;
}

// A handler typed as a Java name keeps its spelling, so the chart and the
// generated listener name the method the user wrote; other text is made a
// method name word by word.
std::string HandlerMethodName(const std::string& typed)
{
    return IsJavaIdentifier(typed) ? typed : CaptionToMethodName(typed);
}
// A palette later than that (a loaded machine) is still taken into its tab.
constexpr int LatePaletteStepMs = 250;
// How often a form's window is looked for after the designer was told to show it.
constexpr int FormWindowStepMs = 100;
// How long a window Java's event thread or another process shows is looked
// for: a loaded machine (a sanitizer build beside other builds) delays
// Java's frames by many seconds, and each look ends once its window came.
constexpr int LateWindowMs = 60000;
// Room between the property grid and an editor opened beside it.
constexpr int EditorGap = 4;

// A message parameter that is the natives' modified UTF-8 text, copied.
std::string ParamText(LPARAM param)
{
    const auto* chars = reinterpret_cast<const char*>(param);
    return chars ? Utf8ToLatin1(chars) : std::string();
}

// Nothing for a text that is no number: taken as 0, a word typed into a
// size made the form or the control vanish.
std::optional<long> IntegerOf(const std::string& text)
{
    const std::string trimmed = Trim(text);
    char* end = nullptr;
    const long value = std::strtol(trimmed.c_str(), &end, 10);
    return !trimmed.empty() && end && *end == '\0' ? std::optional<long>(value) : std::nullopt;
}

std::optional<float> FloatOf(const std::string& text)
{
    const std::string trimmed = Trim(text);
    char* end = nullptr;
    const float value = std::strtof(trimmed.c_str(), &end);
    return !trimmed.empty() && end && *end == '\0' ? std::optional<float>(value) : std::nullopt;
}

// Calls check on the owner's thread each time a hold's connection
// (descriptor, -1 without a display) has events to read.
void CheckOnHoldEvents(QObject& owner, int descriptor, const std::function<void()>& check)
{
    if (descriptor < 0)
        return;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, &owner); // owned by the owner
    QObject::connect(notifier, &QSocketNotifier::activated, &owner, check);
}

// Keeps an embedded Java window (the palette, a property editor) on its
// container's area (in the container's top-level window, its parent): Java
// moves and re-sizes its frame by itself after the reparenting, and Qt,
// which takes the place it gave last as still true, would not put it back.
// A window manager that framed the window unmaps it when it lets it go,
// after it showed in its container: it is mapped again while its container
// shows. One that saw the unmapping before the reparenting puts it on the
// root: it is taken back.
class TEmbeddedHold : public QObject {
public:
    TEmbeddedHold(QWidget& container, unsigned long window, const char* name)
        : QObject(&container), Container(container), Hold(window)
    {
        setObjectName(name);
        container.installEventFilter(this);
        CheckOnHoldEvents(*this, Hold.Descriptor(), [this] { Place(); });
        Place();
        Hold.SetShown(container.isVisible());
        RetryWhileQueued();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide)
            Place();
        if (type == QEvent::Show || type == QEvent::Hide) {
            Hold.SetShown(type == QEvent::Show);
            RetryWhileQueued();
        }
        return false;
    }

private:
    void Place()
    {
        const qreal ratio = Container.devicePixelRatioF();
        if (const WId parent = Container.window()->internalWinId())
            Hold.SetParent(static_cast<unsigned long>(parent));
        const QPoint at = Container.mapTo(Container.window(), QPoint(0, 0));
        Hold.SetPlace(qRound(at.x() * ratio), qRound(at.y() * ratio), qRound(Container.width() * ratio),
                      qRound(Container.height() * ratio));
        RetryWhileQueued();
    }

    // A window that kept changing outlasts one check: the rest waits in
    // the queue, which the descriptor no longer tells of.
    void RetryWhileQueued()
    {
        if (Hold.HasQueuedEvents())
            QTimer::singleShot(HoldRetryMs, this, [this] { Place(); });
    }

    static constexpr int HoldRetryMs = 100;

    QWidget& Container;
    TJavaWindowHold Hold;
};

// Keeps a form's window above the main window for as long as the window
// lives; gone with it.
class TFormOwnerHold : public QObject {
public:
    TFormOwnerHold(QObject& main, unsigned long window, unsigned long owner)
        : QObject(&main), Hold(window, owner)
    {
        setObjectName(NameFor(window));
        CheckOnHoldEvents(*this, Hold.Descriptor(), [this] { Check(); });
        Check();
    }

    static QString NameFor(unsigned long window) { return QStringLiteral("FormOwnerHold%1").arg(window); }

private:
    void Check()
    {
        if (!Hold.Check())
            deleteLater();
    }

    TJavaWindowOwnerHold Hold;
};

std::string ParameterTypesOf(const TVDEventInfo* info)
{
    return info && info->Parameters ? ParameterTypesText(info->Parameters->GetSymbolList()) : std::string();
}

bool HasEnumeration(const TVDJavaType* type)
{
    return type && type->EnumValues && type->EnumValues->GetCount() > 0;
}

bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The texts of the string and character constants of an element's code, as
// its words show them.
std::vector<std::string> ShownConstants(const std::string& code)
{
    ParseArena arena;
    TTokenScanner scanner(pmSimpleExpression, code.c_str(), arena);
    std::vector<std::string> shown;
    for (int token = scanner.Next(); token != tokEnd; token = scanner.Next())
        if (token == tokString || token == tokChar)
            shown.push_back(UnquoteJavaLiteral(scanner.GetValue()));
    return shown;
}

// Where the name stands as a whole word in the text, left to right.
std::vector<std::size_t> WholeWordsAt(const std::string& text, const std::string& name)
{
    std::vector<std::size_t> found;
    if (name.empty())
        return found;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !IsNamePart(text[at - 1])) && (end >= text.size() || !IsNamePart(text[end]))) {
            found.push_back(at);
            at = end;
            continue;
        }
        ++at;
    }
    return found;
}

// The name's whole words that an element's words show, in the order its
// code has them: true for a use of the symbol of that id (or a word of the
// code), false for the name inside a string or character constant's text.
std::vector<bool> NamesShownByCode(const std::string& code, const std::string& name, std::int32_t id)
{
    ParseArena arena;
    TTokenScanner scanner(pmSimpleExpression, code.c_str(), arena);
    std::vector<bool> names;
    int previous = tokEnd;
    for (int token = scanner.Next(); token != tokEnd; previous = token, token = scanner.Next()) {
        const std::string value = scanner.GetValue() ? scanner.GetValue() : "";
        if (token == tokString || token == tokChar)
            names.insert(names.end(), WholeWordsAt(UnquoteJavaLiteral(value), name).size(), false);
        else if (token == tokUnitRef && previous != tokDot && value == std::to_string(id))
            names.push_back(true);
        else if (token == tokIdentifier)
            names.insert(names.end(), WholeWordsAt(value, name).size(), true);
    }
    return names;
}

// An element's words with every whole-word use of the name given the new
// one, except in the texts of its code's constants: those are what the
// program prints, and keep the old name as the code does. When the words
// show the name exactly as often as the code has it, each stands for its
// place in the code; otherwise (words written by hand) the constants are
// found last to first, each before the one after it, since a name shown
// before a constant (a call's target) may read as the constant's text.
std::string RenameInWords(const std::string& words, const std::string& code, const std::string& oldName,
                          const std::string& newName, std::int32_t id)
{
    const std::vector<std::size_t> shown = WholeWordsAt(words, oldName);
    const std::vector<bool> names = NamesShownByCode(code, oldName, id);
    std::vector<bool> kept(words.size(), false);
    if (shown.size() == names.size()) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!names[i])
                std::fill_n(kept.begin() + static_cast<std::ptrdiff_t>(shown[i]), oldName.size(), true);
    } else {
        std::size_t before = words.size();
        const std::vector<std::string> constants = ShownConstants(code);
        for (auto constant = constants.rbegin(); constant != constants.rend(); ++constant) {
            if (constant->empty() || constant->size() > before)
                continue;
            const std::size_t at = words.rfind(*constant, before - constant->size());
            if (at == std::string::npos)
                continue;
            std::fill(kept.begin() + static_cast<std::ptrdiff_t>(at),
                      kept.begin() + static_cast<std::ptrdiff_t>(at + constant->size()), true);
            before = at;
        }
    }
    std::string result;
    std::size_t from = 0;
    for (const std::size_t at : shown) {
        if (kept[at])
            continue;
        result += words.substr(from, at - from) + newName;
        from = at + oldName.size();
    }
    return result + words.substr(from);
}

// Whether a node of the chart uses the unit's own symbol of that id (a
// "#id" after a dot is a member of another class).
bool ChartUses(const VDProcFlowChartModel& chart, std::int32_t id)
{
    for (const VDFlowNodeModel* node : chart.GetNodes())
        if (ByteCodeUsesSymbol(node->ByteCode, id))
            return true;
    return false;
}

// The charts of the unit whose elements use its own symbol of that id.
std::vector<std::string> ChartUsers(const TMosUnit& unit, std::int32_t id)
{
    std::vector<std::string> users;
    for (TMosProcedure* procedure : unit.GetProcedures()) {
        TMosProcedurePeerBase* peer = procedure->GetPeer();
        const VDProcFlowChartModel* chart = peer ? peer->GetChartModel() : nullptr;
        if (chart && ChartUses(*chart, id))
            users.push_back("the chart of " + unit.GetName() + "." + procedure->GetCaption());
    }
    return users;
}

// The elements that call or read a renamed control read its new name.
void RenameInCharts(TMosUnit& unit, const std::string& oldName, const std::string& newName)
{
    const TSymbol* symbol = unit.GetSymbols()->FindByName(CaptionToIdentifier(newName));
    if (!symbol || oldName.empty() || oldName == newName)
        return;
    for (TMosProcedure* procedure : unit.GetProcedures()) {
        TMosProcedurePeerBase* peer = procedure->GetPeer();
        VDProcFlowChartModel* chart = peer ? peer->GetChartModel() : nullptr;
        if (!chart || !ChartUses(*chart, symbol->GetId()))
            continue;
        bool changed = false;
        for (VDFlowNodeModel* node : chart->GetNodes()) {
            std::string renamed = RenameInWords(node->Description, node->ByteCode, oldName, newName, symbol->GetId());
            if (renamed == node->Description)
                continue;
            node->Description = std::move(renamed);
            changed = true;
        }
        if (!changed)
            continue;
        chart->SetModified(true);
        if (VDFlowChart* view = peer->GetFlowChart())
            view->ShowEdited();
    }
}

// What holds a name a control of the form cannot take, in the user's words
// (empty when nothing does). A control is a member of its form's class: the
// code generated for a procedure of the unit cannot tell it from a local,
// a parameter or a method of the same Java name, nor from another member.
std::string DesignerNameHolder(const TMosUnit* unit, const std::string& caption, bool members)
{
    if (!unit)
        return {};
    const std::string identifier = CaptionToIdentifier(caption);
    const auto named = [&](const TSymbol& symbol) {
        return symbol.GetName() == identifier || symbol.GetCaption() == caption;
    };
    if (const TSymbolTable* table = members ? unit->GetSymbols() : nullptr)
        for (const auto& [id, symbol] : table->GetSymbolList())
            if (named(*symbol))
                return symbol->GetTypeCode() == tcClass && symbol->GetScope() == scPublic
                           ? "the control " + symbol->GetCaption() + " of the form " + unit->GetName()
                           : "the variable " + symbol->GetCaption() + " of the unit " + unit->GetName();
    for (TMosProcedure* procedure : unit->GetProcedures()) {
        if (procedure->GetName() == identifier || procedure->GetCaption() == caption)
            return "the procedure " + procedure->GetCaption() + " of the unit " + unit->GetName();
        if (!procedure->GetLocals())
            continue;
        for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList())
            if (named(*symbol))
                return (symbol->GetScope() == scParameter ? "a parameter of the procedure "
                                                          : "a local variable of the procedure ") +
                       procedure->GetCaption();
    }
    return {};
}

// The box for a name a control or a form cannot take: what holds it, and
// that the old name stays.
std::string DesignerNameRefusal(const std::string& typed, const std::string& why, const std::string& kept)
{
    return "\"" + typed + "\" cannot be the name: " + why + ". " + kept + " keeps its name.";
}

// The lines of a text cut at its line breaks.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

// Inline Java names a control as it names every variable ("_label1"): its
// lines follow a rename, so the build does not break over the old name.
// A block is lexed whole, since a comment or a text block may span lines.
// A block the lexer cannot read place for place is left as it was, and
// the user is told where the old name stays.
void RenameInInlineCode(TMosUnit& unit, TSyntaxMemoParser& javaParser, const std::string& oldName,
                        const std::string& newName)
{
    if (oldName.empty() || oldName == newName)
        return;
    const std::string oldJava = CaptionToIdentifier(oldName);
    const std::string newJava = CaptionToIdentifier(newName);
    std::set<std::int32_t> done;
    bool changed = false;
    int leftAsTheyWere = 0;
    for (const auto& code : unit.GetInlineCodes()) {
        TStrings* lines = done.insert(code->GetId()).second ? unit.GetInlineCodeLines(code->GetId()) : nullptr;
        if (!lines || lines->GetCount() == 0)
            continue;
        std::string text = lines->Get(0);
        for (int i = 1; i < lines->GetCount(); ++i)
            text += "\n" + lines->Get(i);
        const std::optional<std::string> whole = RenameJavaName(javaParser, text, oldJava, newJava);
        const std::vector<std::string> renamed = whole ? SplitLines(*whole) : std::vector<std::string>();
        if (static_cast<int>(renamed.size()) != lines->GetCount()) {
            ++leftAsTheyWere;
            continue;
        }
        for (int i = 0; i < lines->GetCount(); ++i) {
            if (renamed[i] == lines->Get(i))
                continue;
            lines->Put(i, renamed[i]);
            changed = true;
        }
    }
    if (changed)
        unit.SetModified(true);
    if (leftAsTheyWere > 0)
        MessageDlg("The inline Java of " + unit.GetName() + " still names " + oldJava + " in " +
                       std::to_string(leftAsTheyWere) +
                       " block(s): the text there could not be read place for place (a carriage return next to a "
                       "line break), so it was left as it was. Rename it there by hand.",
                   mtWarning, mbOK);
}

} // namespace

void TfrmMain::TRecordsFree::operator()(TStringList* list) const
{
    for (int i = 0; i < list->GetCount(); ++i)
        delete static_cast<TObject*>(list->GetObject(i));
    delete list;
}

// Building and freeing ------------------------------------------------------

void TfrmMain::BuildDesignerGrids()
{
    PropertyGrid = new TParameterGrid(ScrollBox1); // owned by the scroll box
    PropertyGrid->setObjectName("PropertyGrid");
    PropertyGrid->SetRowCount(0);
    ScrollBox1->setWidget(PropertyGrid);
    ScrollBox1->setWidgetResizable(true);
    EventGrid = new TParameterGrid(EventView); // owned by the page
    EventGrid->setObjectName("EventGrid");
    EventGrid->SetRowCount(0);
    EventView->layout()->addWidget(EventGrid);
    // A property's or an event's name is the designer's: an edited one
    // reached no property, and the value typed beside it was dropped.
    PropertyGrid->SetCanEdit1(false);
    EventGrid->SetCanEdit1(false);
    // Two forms' controls may have the same name: the grids say whose they are.
    FPropertyGridForm = new QLabel(Parameters); // owned by the page
    FPropertyGridForm->setObjectName("PropertyGridForm");
    static_cast<QVBoxLayout*>(Parameters->layout())->insertWidget(0, FPropertyGridForm);
    FEventGridForm = new QLabel(EventView); // owned by the page
    FEventGridForm->setObjectName("EventGridForm");
    static_cast<QVBoxLayout*>(EventView->layout())->insertWidget(0, FEventGridForm);
    // One line each; the grids take the rest of their pages.
    for (QLabel* line : {FPropertyGridForm, FEventGridForm}) {
        line->setContentsMargins(3, 2, 3, 2);
        line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    static_cast<QVBoxLayout*>(EventView->layout())->setStretchFactor(EventGrid, 1);
    ShowGridsForm();
    PropertyGrid->ShowHeader("Property", "Value");
    EventGrid->ShowHeader("Event", "Handler");
    PropertyGrid->OnCellChanged = [this](TObject*, int col, int row) { PropertyGridCellChanged(col, row); };
    PropertyGrid->OnCellDblClick = [this](TObject*, int col, int row) { PropertyGridCellDblClick(col, row); };
    PropertyGrid->OnGridButtonPress = [this](TObject*, int, int row) { PropertyGridGridButtonPress(row); };
    EventGrid->OnCellChanged = [this](TObject*, int col, int row) { EventGridCellChanged(col, row); };
    EventGrid->OnCellDblClick = [this](TObject*, int col, int row) {
        if (col == 1)
            EventGridGridButtonPress(row);
    };
    EventGrid->OnGridButtonPress = [this](TObject*, int, int row) { EventGridGridButtonPress(row); };
}

void TfrmMain::AttachDesignerCommands()
{
    AttachCommand("Form1", [this] { tbNewFormClick(); });
    AttachCommand("NewForm1", [this] { tbNewFormClick(); });
    AttachCommand("tbNewForm", [this] { tbNewFormClick(); });
    AttachCommand("AddaComponent1", [this] { Guarded([this] { AddaComponent1Click(); }); });
    AttachCommand("AddPackage1", [this] { Guarded([this] { AddPackage1Click(); }); });
    FFormsDropDown = new QMenu(this); // owned by the window
    FFormsDropDown->setObjectName("FormsDropDown");
    QObject::connect(FFormsDropDown, &QMenu::aboutToShow, this, [this] { FormsMenuPopup(); });
    QAction* button = Item("tbNewForm");
    button->setMenu(FFormsDropDown);
    if (auto* tool = qobject_cast<QToolButton*>(StandardTB->widgetForAction(button)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
}

void TfrmMain::ShowPaletteNote(const std::string& text)
{
    if (!FPaletteNote) {
        FPaletteNote = new QLabel; // owned by the tab
        FPaletteNote->setObjectName("PaletteNote");
        PalleteTab->layout()->addWidget(FPaletteNote);
    }
    FPaletteNote->setText(ToQString(text));
    FPaletteNote->show();
}

void TfrmMain::BuildComponentPalette()
{
    FDesigner = nullptr;
    FDefaultDesigner.reset();
    const TPanelcraftFactory& factory = GetPanelcraftFactory();
    std::string note = PaletteOwnWindowText;
    if (!factory.CreateDefault) {
        note = NoDesignerText;
    } else {
        // An embedded palette must come without decorations: with them, Java
        // shifts its painting away after every reparenting into the window.
        if (QGuiApplication::platformName() == "xcb")
            GetJavaVM()->SetProperty(PaletteEmbeddedProperty, "true");
        try {
            FDefaultDesigner = factory.CreateDefault();
        } catch (const std::exception& e) {
            note = std::string("The window designer could not be started: ") + e.what();
        }
    }
    FDesigner = FDefaultDesigner.get();
    if (FDefaultDesigner && FindJavaWindow(jwkPalette, WindowSearchMs))
        EmbedPalette();
    if (!FPaletteEmbedded)
        ShowPaletteNote(note);
    if (!FDefaultDesigner || FPaletteEmbedded || QGuiApplication::platformName() != "xcb")
        return;
    LookUntilDone(LatePaletteStepMs, [this] {
        if (!FPaletteEmbedded && FDefaultDesigner && !FDragDockObject) {
            FPaletteWnd = ::FindJavaWindow(jwkPalette);
            if (FPaletteWnd)
                EmbedPalette();
        }
        return FPaletteEmbedded || !FDefaultDesigner;
    });
}

void TfrmMain::LookUntilDone(int stepMs, std::function<bool()> look)
{
    auto* timer = new QTimer(this); // owned by the window, gone once done
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, this, [timer, clock, look = std::move(look)] {
        if (look() || clock->elapsed() >= LateWindowMs)
            timer->deleteLater();
    });
    timer->start(stepMs);
}

void TfrmMain::FreeDesigners()
{
    ReleasePalette(true);
    FDesigner = nullptr;
    // The cells point at the records.
    if (PropertyGrid)
        PropertyGrid->SetRowCount(0);
    if (EventGrid)
        EventGrid->SetRowCount(0);
    if (PropertyGrid)
        ShowGridsForm();
    FPropertyList.reset();
    FEventList.reset();
    FDefaultDesigner.reset();
}

CPanelcraft* TfrmMain::LiveDesigner()
{
    if (!FDesigner || FDesigner == FDefaultDesigner.get())
        return FDesigner;
    // A form's designer lives as long as its entry in the project's cache.
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    for (int i = 0; cache && i < cache->GetCount(); ++i)
        if (cache->GetDesigner(cache->GetUnitAt(i)) == FDesigner)
            return FDesigner;
    FDesigner = FDefaultDesigner.get();
    return FDesigner;
}

// The palette and the editors' windows --------------------------------------

bool TfrmMain::FindJavaWindow(int kind, int waitMs)
{
    unsigned long& found = kind == jwkPalette ? FPaletteWnd : FPropertyEditorWnd;
    // An earlier editor's window may be gone or reused: only this search counts.
    found = 0;
    if (QGuiApplication::platformName() != "xcb")
        return false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        found = ::FindJavaWindow(static_cast<TJavaWindowKind>(kind));
        if (found)
            return true;
        if (timer.elapsed() >= waitMs)
            return false;
        // The designer's sent messages wait for the main thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

void TfrmMain::EmbedPalette()
{
    if (!FPaletteWnd || FPaletteEmbedded)
        return;
    // Embedded again after a hand-back: the same window keeps its wrapper.
    if (!FPaletteForeign || FPaletteForeign->winId() != FPaletteWnd)
        FPaletteForeign = QWindow::fromWinId(FPaletteWnd);
    if (!FPaletteForeign)
        return;
    FPaletteContainer = QWidget::createWindowContainer(FPaletteForeign, PalleteTab);
    FPaletteContainer->setObjectName("PaletteContainer");
    new TEmbeddedHold(*FPaletteContainer, FPaletteWnd, "PaletteHold"); // owned by the container
    PalleteTab->layout()->addWidget(FPaletteContainer);
    FPaletteContainer->show();
    FPaletteForeign->show();
    FPaletteEmbedded = true;
    if (FPaletteNote)
        FPaletteNote->hide();
}

void TfrmMain::ReleasePalette(bool shown)
{
    if (!FPaletteEmbedded)
        return;
    FPaletteEmbedded = false;
    delete FPaletteContainer->findChild<QObject*>("PaletteHold", Qt::FindDirectChildrenOnly);
    // Back to the desktop before the container goes, which would take the
    // designer's window with it.
    FPaletteForeign->hide();
    FPaletteForeign->setParent(nullptr);
    delete FPaletteContainer;
    FPaletteContainer = nullptr;
    // Every designer of the machine shares the one palette: a window made
    // later finds it shown.
    if (shown)
        FPaletteForeign->show();
}

void TfrmMain::GiveBackEditor()
{
    if (!FEditorForeign)
        return;
    if (FPropertyParent)
        delete FPropertyParent->findChild<QObject*>("EditorHold");
    // Back to the desktop before the host goes (which would take Java's
    // window with it), hidden: a shown window of the process keeps its
    // event loop running after the main window closed.
    FEditorForeign->hide();
    FEditorForeign->setParent(nullptr);
    delete std::exchange(FEditorForeign, nullptr);
}

namespace {

// Beside the grid's row (right of it, else left of it), on the screen.
QRect EditorPlace(const QWidget& grid, int rowTop, const QSize& size)
{
    const QRect area(grid.mapToGlobal(QPoint(0, 0)), grid.size());
    const int top = std::max(area.top(), std::min(area.top() + rowTop, area.bottom() - size.height()));
    QRect place(QPoint(area.right() + EditorGap, top), size);
    const QScreen* screen = grid.screen();
    if (!screen)
        return place;
    const QRect room = screen->availableGeometry();
    if (place.right() > room.right())
        place.moveLeft(std::max(room.left(), area.left() - EditorGap - size.width()));
    if (place.bottom() > room.bottom())
        place.moveBottom(room.bottom());
    if (place.top() < room.top())
        place.moveTop(room.top());
    return place;
}

} // namespace

void TfrmMain::HostPropertyEditor()
{
    TJavaWindowRect rect;
    if (!FPropertyEditorWnd || !JavaWindowRect(FPropertyEditorWnd, rect))
        return;
    TPropertyParent host(this);
    // Java opens its editor wherever it likes (the screen's corner): it goes
    // beside the row it edits.
    const int rowTop = std::min(PropertyGrid->GetRow(), PropertyGrid->GetRowCount()) * PropertyGrid->GetRowHeight();
    const QPoint gridOrigin = PropertyGrid->mapTo(ScrollBox1, QPoint(0, 0));
    host.setGeometry(EditorPlace(*ScrollBox1, rowTop + gridOrigin.y(), QSize(rect.Width, rect.Height)));
    FEditorForeign = QWindow::fromWinId(FPropertyEditorWnd);
    if (!FEditorForeign)
        return;
    auto* layout = new QVBoxLayout(&host); // owned by the host
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* container = QWidget::createWindowContainer(FEditorForeign, &host);
    container->setObjectName("EditorContainer");
    layout->addWidget(container);
    // A window manager frames the editor before it is taken in, and lets
    // go of it (unmapping it) a moment later: the host would stay empty.
    new TEmbeddedHold(*container, FPropertyEditorWnd, "EditorHold"); // owned by the container
    FPropertyParent = &host;
    struct TForget {
        TfrmMain& Main;
        ~TForget()
        {
            Main.GiveBackEditor();
            Main.FPropertyParent = nullptr;
        }
    } forget{*this};
    ShowModal(host);
}

// Filling the grids ---------------------------------------------------------

void TfrmMain::FillPropertyGrid(TStringList* list)
{
    if (!list)
        return;
    const TFlagGuard updating(FGridUpdating);
    PropertyGrid->SetRowCount(list->GetCount());
    SyncDesignerForm();
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* type = static_cast<TVDJavaType*>(list->GetObject(i));
        const std::string name = list->Get(i);
        PropertyGrid->SetCellStr(0, i, name);
        PropertyGrid->SetCellObj(1, i, type);
        if (!type)
            continue;
        PropertyGrid->SetCellStr(1, i, type->CurrentValue);
        switch (type->TypeCode) {
        case 1:
        case 3:
        case 4:
        case 5:
            PropertyGrid->SetCellAlign(1, i, taRightJustify);
            PropertyGrid->SetCellStyle(1, i, gcsSimple);
            break;
        case 2:
        case 6: PropertyGrid->SetCellStyle(1, i, gcsSimple); break;
        case 8: PropertyGrid->SetCellStyle(1, i, gcsEllipsis); break;
        default: break;
        }
        if (type->TypeCode < 8 && FDesigner && FDesigner->SupportsCustomEditor(name))
            PropertyGrid->SetCellStyle(1, i, gcsEllipsis);
        if (HasEnumeration(type)) {
            PropertyGrid->SetCellAlign(1, i, taLeftJustify);
            PropertyGrid->SetCellStyle(1, i, gcsPickList);
            if (TGridCell* cell = PropertyGrid->GetCell(1, i); cell && cell->PickList)
                cell->PickList->Assign(*type->EnumValues);
        }
    }
}

void TfrmMain::FillEventGrid(TStringList* list)
{
    if (!list)
        return;
    const TFlagGuard updating(FGridUpdating);
    EventGrid->SetRowCount(list->GetCount());
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* info = static_cast<TVDEventInfo*>(list->GetObject(i));
        const std::string name = list->Get(i);
        EventGrid->SetCellStr(0, i, name);
        EventGrid->SetCellObj(1, i, info);
        EventGrid->SetCellStyle(1, i, gcsEllipsis);
        if (!FDesigner)
            continue;
        if (TMosProcedure* handler = FDesigner->GetSelectedEventHandler(name, ParameterTypesOf(info)))
            EventGrid->SetCellStr(1, i, handler->GetCaption());
    }
    EventGrid->FitNames();
}

void TfrmMain::FillPropertyGridFromDesigner()
{
    if (!FDesigner)
        return;
    std::unique_ptr<TStringList, TRecordsFree> properties(new TStringList);
    FDesigner->GetProperties(properties.get());
    TheDebugLog().Log("Total properties returned to stringlist: " + std::to_string(properties->GetCount()));
    FillPropertyGrid(properties.get());
    // The grid points at the new records now.
    FPropertyList = std::move(properties);
    PropertyGrid->update();
    ShowGridsForm();
}

void TfrmMain::FillEventGridFromDesigner()
{
    if (!FDesigner)
        return;
    std::unique_ptr<TStringList, TRecordsFree> events(new TStringList);
    FDesigner->GetEvents(events.get());
    FillEventGrid(events.get());
    FEventList = std::move(events);
    EventGrid->update();
}

void TfrmMain::FillGridsFromDesigner()
{
    FillPropertyGridFromDesigner();
    FillEventGridFromDesigner();
}

void TfrmMain::ShowGridsForm()
{
    const TMosUnit* unit = FDesigner && PropertyGrid->GetRowCount() > 0 ? FDesigner->GetUnit() : nullptr;
    const QString text = unit ? ToQString("Form: " + unit->GetName()) : QString();
    for (QLabel* label : {FPropertyGridForm, FEventGridForm}) {
        if (!label)
            continue;
        label->setText(text);
        label->setVisible(!text.isEmpty());
    }
}

// Following the designer's form ---------------------------------------------

void TfrmMain::SyncDesignerForm()
{
    if (!LiveDesigner())
        return;
    const std::string form = FDesigner->GetActiveForm();
    if (!form.empty())
        SelectFormUnit(form);
}

void TfrmMain::SelectFormUnit(const std::string& formName)
{
    LiveDesigner();
    if (FDesigner && FDesigner->GetUnit() && FDesigner->GetUnit()->GetName() == formName)
        return;
    TMosUnit* unit = FProject ? FProject->FindUnit(formName) : nullptr;
    if (!unit) {
        TheDebugLog().Log("No unit for form: " + formName + " found...");
        return;
    }
    VDFormCacheBase* cache = FProject->GetFormCache();
    if (CPanelcraft* designer = cache ? cache->GetDesigner(unit) : nullptr)
        FDesigner = designer;
}

// Editing in the grids ------------------------------------------------------

void TfrmMain::PropertyGridCellChanged(int col, int row)
{
    if (col != 1 || FGridUpdating || row < 0 || row >= PropertyGrid->GetRowCount())
        return;
    SyncDesignerForm();
    const auto* type = static_cast<const TVDJavaType*>(PropertyGrid->GetCellObj(1, row));
    if (!FDesigner || !type)
        return;
    const std::string name = PropertyGrid->GetCellStr(0, row);
    const std::string text = PropertyGrid->GetCellStr(1, row);
    if (HasEnumeration(type)) {
        FDesigner->SetAsString(name, text);
        return;
    }
    const std::optional<long> integer = IntegerOf(text);
    const std::optional<float> number = FloatOf(text);
    const bool integral = type->TypeCode == 1 || type->TypeCode == 3 || type->TypeCode == 4;
    if ((integral && !integer) || (type->TypeCode == 5 && !number)) {
        RefuseValue(name, text, type->CurrentValue);
        return;
    }
    switch (type->TypeCode) {
    case 0: FDesigner->SetBoolValue(name, text == "True"); return;
    case 1: FDesigner->SetByteValue(name, static_cast<std::uint8_t>(*integer)); return;
    case 2:
        if (!text.empty())
            FDesigner->SetCharValue(name, text.front());
        return;
    case 3: FDesigner->SetShortValue(name, static_cast<std::int16_t>(*integer)); return;
    case 4: FDesigner->SetIntValue(name, static_cast<std::int32_t>(*integer)); return;
    case 5: FDesigner->SetFloatValue(name, *number); return;
    case 6:
        if (LowerCase(name) != "name") {
            FDesigner->SetStringValue(name, text);
            return;
        }
        RenameDesignerSelection(type->CurrentValue, text);
        return;
    case 8: SetClassValue(name, text, type->CurrentValue); return;
    default: return;
    }
}

void TfrmMain::RefuseValue(const std::string& name, const std::string& text, const std::string& kept)
{
    // Copied: refilling the grid frees the records the texts may live in.
    const std::string message = "\"" + text + "\" is not a value of " + name + "; it keeps " + kept + ".";
    FillPropertyGridFromDesigner();
    ShowError(message);
}

void TfrmMain::SetClassValue(const std::string& name, const std::string& text, const std::string& before)
{
    // The designer reads the value from its text, or leaves it as it was.
    const std::string typed = text;
    const std::string kept = before;
    FDesigner->SetAsString(name, typed);
    FillPropertyGridFromDesigner();
    const auto bare = [](std::string value) {
        value.erase(std::remove_if(value.begin(), value.end(), [](unsigned char c) { return std::isspace(c); }),
                    value.end());
        return value;
    };
    if (PropertyGridValue(name) == kept && bare(typed) != bare(kept))
        RefuseValue(name, typed, kept);
}

void TfrmMain::RenameDesignerSelection(const std::string& oldName, const std::string& newName)
{
    // Copied: the grid's records (and their texts) are freed when it is filled again.
    const std::string before = oldName;
    // A name refused for itself is refused before anyone is asked about uses.
    const std::string trimmed = Trim(newName);
    const bool mayBeAName = !trimmed.empty() && !IsJavaReservedWord(trimmed);
    if (mayBeAName && !MayRenameForm(before, trimmed)) {
        FillPropertyGridFromDesigner();
        return;
    }
    const std::string refusal = DesignerRenameRefusal(before, newName);
    if (!refusal.empty()) {
        ShowError(refusal);
        FillPropertyGridFromDesigner();
        return;
    }
    if (TMosUnit* unit = FDesigner->GetUnit()) {
        RenameInCharts(*unit, before, newName);
        RenameInInlineCode(*unit, *JavaParser, before, newName);
    }
    // The grid's records hold the name they were filled with.
    FillPropertyGridFromDesigner();
}

bool TfrmMain::MayRenameForm(const std::string& oldName, const std::string& newName)
{
    TMosUnit* unit = FDesigner ? FDesigner->GetUnit() : nullptr;
    if (!unit || !FProject || oldName != unit->GetName() || newName == oldName || newName.empty())
        return true;
    // The variables of its class follow a rename; Java text does not.
    const std::vector<std::string> users =
        InlineJavaUsersInProject(*FProject, SanitizeIdentifier(oldName), JavaNameFinder(), unit);
    if (users.empty())
        return true;
    return AskYesNo(UsedByText(oldName, users) + ". Renamed, the program no longer builds where it is used. Rename " +
                    oldName + " to " + newName + "?") == mrYes;
}

// Renames the designer's selection unless the name is refused; the refusal
// says what holds the name.
std::string TfrmMain::DesignerRenameRefusal(const std::string& before, const std::string& newName)
{
    const std::string trimmed = Trim(newName);
    if (trimmed.empty())
        return EmptyNameText;
    if (IsJavaReservedWord(trimmed))
        return DesignerNameRefusal(trimmed, "it is a Java word", before);
    const TMosUnit* unit = FDesigner->GetUnit();
    const bool renamed = trimmed != Trim(before);
    // The form is its class: its members' names are no clash for it.
    const bool form = unit && unit->GetName() == before;
    // The controls' names are the designer's to refuse: it may hold one the
    // unit's table has not seen yet.
    const std::string holder = renamed ? DesignerNameHolder(unit, trimmed, !form) : std::string();
    if (!holder.empty() && holder.rfind("the control ", 0) != 0)
        return DesignerNameRefusal(trimmed, holder + " has it", before);
    const int result = FDesigner->RenameSelection(newName);
    if (result == NameTaken)
        return DesignerNameRefusal(trimmed, (holder.empty() ? "another control of the form" : holder) + " has it", before);
    if (result == CPanelcraft::FormNameRefused)
        return FormNameRefusal(newName);
    return {};
}

void TfrmMain::PropertyGridCellDblClick(int col, int row)
{
    if (col != 1 || row < 0 || row >= PropertyGrid->GetRowCount())
        return;
    SyncDesignerForm();
    const std::string name = PropertyGrid->GetCellStr(0, row);
    if (FDesigner && FDesigner->SupportsCustomEditor(name)) {
        PropertyGridGridButtonPress(row, true);
        return;
    }
    const auto* type = static_cast<const TVDJavaType*>(PropertyGrid->GetCellObj(1, row));
    if (!HasEnumeration(type))
        return;
    const TStringList& values = *type->EnumValues;
    int index = -1;
    const std::string current = PropertyGrid->GetCellStr(1, row);
    for (int i = 0; i < values.GetCount() && index < 0; ++i)
        if (values.Get(i) == current)
            index = i;
    const int next = index < 0 || index + 1 >= values.GetCount() ? 0 : index + 1;
    PropertyGrid->SetCellStr(1, row, values.Get(next));
    // The stepped value reaches the designer as a typed one does.
    PropertyGridCellChanged(1, row);
}

void TfrmMain::PropertyGridGridButtonPress(int row, bool fromMain)
{
    if (row < 0 || row >= PropertyGrid->GetRowCount())
        return;
    const auto* type = static_cast<const TVDJavaType*>(PropertyGrid->GetCellObj(1, row));
    TGridCell* cell = PropertyGrid->GetCell(1, row);
    if (!type || !cell)
        return;
    const std::string name = PropertyGrid->GetCellStr(0, row);
    if (cell->EditStyle == gcsEllipsis || fromMain) {
        SyncDesignerForm();
        if (!FDesigner)
            return;
        FDesigner->InvokeClassPropertyEditor(name, type->TypeName, PropertyGrid->GetCellStr(1, row));
        if (FindJavaWindow(jwkPropertyEditor, EditorSearchMs))
            HostPropertyEditor();
        return;
    }
    if (type->TypeCode == 0 || cell->EditStyle != gcsPickList || !cell->PickList)
        return;
    cell->PickList->Clear();
    SyncDesignerForm();
    std::unique_ptr<TStringList> tags = FDesigner ? FDesigner->GetCurrentTags(name) : nullptr;
    // A designer without tags for it leaves the enumeration's own values.
    if (tags && tags->GetCount() > 0)
        cell->PickList->Assign(*tags);
    else if (HasEnumeration(type))
        cell->PickList->Assign(*type->EnumValues);
}

void TfrmMain::EventGridCellChanged(int col, int row)
{
    // The designer calls back while it attaches a handler.
    static bool entered = false;
    if (col != 1 || FGridUpdating || entered || row < 0 || row >= EventGrid->GetRowCount())
        return;
    const TFlagGuard guard(entered);
    const std::string caption = EventGrid->GetCellStr(1, row);
    const std::string eventName = EventGrid->GetCellStr(0, row);
    SyncDesignerForm();
    const auto* info = static_cast<const TVDEventInfo*>(EventGrid->GetCellObj(1, row));
    if (!FDesigner || !info || !info->Parameters)
        return;
    TMosProcedure* handler = FDesigner->AttachEventHandler(eventName, HandlerMethodName(caption),
                                                           info->Parameters->GetSymbolList(), caption);
    if (handler)
        OpenProcedurePage(handler);
}

void TfrmMain::EventGridGridButtonPress(int row)
{
    if (FGridUpdating || row < 0 || row >= EventGrid->GetRowCount())
        return;
    SyncDesignerForm();
    if (!FDesigner)
        return;
    const std::string eventName = EventGrid->GetCellStr(0, row);
    const auto* info = static_cast<const TVDEventInfo*>(EventGrid->GetCellObj(1, row));
    if (TMosProcedure* handler = FDesigner->GetSelectedEventHandler(eventName, ParameterTypesOf(info))) {
        OpenProcedurePage(handler);
        return;
    }
    std::string name;
    for (int i = 0; i < PropertyGrid->GetRowCount(); ++i)
        if (PropertyGrid->GetCellStr(0, i) == "name")
            name = PropertyGrid->GetCellStr(1, i);
    EventGrid->SetCellStr(1, row, name + "_" + eventName);
    EventGridCellChanged(1, row);
}

// Forms ---------------------------------------------------------------------

CPanelcraft* TfrmMain::MakeFormDesigner(TMosUnit* unit, bool startForm)
{
    const TPanelcraftFactory& factory = GetPanelcraftFactory();
    if (!factory.CreateForm)
        throw Exception(NoDesignerText);
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    if (!cache)
        throw Exception("The project keeps no form designers.");
    std::unique_ptr<CPanelcraft> made = factory.CreateForm(unit->GetName(), unit, startForm);
    if (!made)
        throw Exception(NoDesignerText);
    CPanelcraft* designer = made.get();
    cache->SetDesigner(unit, made.release());
    FDesigner = designer;
    unit->GetFlags().Set(ufFormUnit);
    return designer;
}

void TfrmMain::tbNewFormClick()
{
    if (!FProject)
        return;
    TMosUnit* unit = FProject->AddNewForm();
    if (!unit) {
        AddMessage(NoFormUnitText);
        return;
    }
    try {
        CPanelcraft* designer = MakeFormDesigner(unit, true);
        RebuildEditFormMenu();
        designer->SetStringValue("name", unit->GetName());
        FillGridsFromDesigner();
        KeepFormsAbove(PropertyGridValue("title"), false);
    } catch (const std::exception& e) {
        AddMessage(FormCreationError + std::string(e.what()));
    }
}

// A form unit comes with its form, read from beside the file it came from,
// as opening the project would read it.
void TfrmMain::OpenAddedForm(TMosUnit& unit, const std::string& formFile)
{
    try {
        CPanelcraft* designer = FProject->LoadForm(&unit, formFile);
        if (!designer)
            return;
        FDesigner = designer;
        RebuildEditFormMenu();
        ApplyLookAndFeel();
        FillGridsFromDesigner();
        KeepFormsAbove(PropertyGridValue("title"), false);
    } catch (const std::exception& e) {
        AddMessage(FormCreationError + std::string(e.what()));
    }
}

std::string TfrmMain::PropertyGridValue(const std::string& name) const
{
    for (int row = 0; row < PropertyGrid->GetRowCount(); ++row)
        if (PropertyGrid->GetCellStr(0, row) == name)
            return PropertyGrid->GetCellStr(1, row);
    return {};
}

namespace {

// How far a form window's rectangle as its designer knows it is from one
// shown on the screen.
int Distance(const std::array<std::int32_t, 4>& known, const TJavaWindowRect& shown)
{
    return std::abs(known[0] - shown.Left) + std::abs(known[1] - shown.Top) + std::abs(known[2] - shown.Width) +
           std::abs(known[3] - shown.Height);
}

// The shown form window that is the designer's: the one nearest to where
// the designer knows its window. Forms may share a title, and windows with
// the same rectangle take the same place.
const TJavaWindowRect* WindowAt(const std::array<std::int32_t, 4>& known, const std::vector<TJavaWindowRect>& shown)
{
    const TJavaWindowRect* nearest = nullptr;
    for (const TJavaWindowRect& rect : shown)
        if (!nearest || Distance(known, rect) < Distance(known, *nearest))
            nearest = &rect;
    return nearest;
}

} // namespace

std::vector<CPanelcraft*> TfrmMain::FormDesigners() const
{
    std::vector<CPanelcraft*> designers;
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    for (int i = 0; cache && i < cache->GetCount(); ++i)
        if (CPanelcraft* designer = cache->GetDesigner(cache->GetUnitAt(i)))
            designers.push_back(designer);
    return designers;
}

void TfrmMain::KeepFormsAbove(const std::string& title, bool activate)
{
    if (QGuiApplication::platformName() != "xcb")
        return;
    const unsigned long owner = static_cast<unsigned long>(winId());
    auto placed = std::make_shared<std::set<const CPanelcraft*>>();
    auto activated = std::make_shared<bool>(!activate);
    const auto look = [this, placed, activated, owner, title] {
        const std::vector<unsigned long> frames = FindJavaFrames(title);
        for (const unsigned long frame : frames)
            if (!findChild<TFormOwnerHold*>(TFormOwnerHold::NameFor(frame), Qt::FindDirectChildrenOnly))
                new TFormOwnerHold(*this, frame, owner); // owned by the window
        // Every form window of the project, each through its own designer
        // (where the IDE shows a form is no move of the form), beside the
        // panels, never over them: the free area is what the docked panels
        // leave of the window, as it is now.
        std::vector<TJavaWindowRect> shown;
        for (const unsigned long frame : FindJavaFrames(""))
            if (TJavaWindowRect rect; JavaWindowRect(frame, rect))
                shown.push_back(rect);
        std::vector<std::pair<CPanelcraft*, std::array<std::int32_t, 4>>> known;
        bool all = true;
        for (CPanelcraft* designer : FormDesigners()) {
            std::array<std::int32_t, 4> inside{};
            if (designer->FormWindowInside(inside))
                known.emplace_back(designer, inside);
            else if (!placed->count(designer))
                all = false;
        }
        // A window the designer shows may not be on the screen yet: it
        // would be taken for another's.
        if (shown.size() < known.size()) {
            known.clear();
            all = false;
        }
        const QRect free(Flowchart->mapToGlobal(QPoint(0, 0)), Flowchart->size());
        for (const auto& [designer, inside] : known) {
            const TJavaWindowRect* window = WindowAt(inside, shown);
            if (placed->count(designer) || !window)
                continue;
            const QRect at(window->Left, window->Top, window->Width, window->Height);
            const QPoint place = FormWindowPlace(at, free);
            if (place != at.topLeft())
                designer->ShowFormAt(place.x(), place.y());
            placed->insert(designer);
        }
        // Once: the look goes on while another form's window is to come.
        if (!*activated && !frames.empty())
            *activated = ActivateJavaWindow(frames.front());
        return !frames.empty() && all;
    };
    LookUntilDone(FormWindowStepMs, look);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    TForm<QMainWindow>::resizeEvent(event);
    // A smaller window (a maximized one restored) leaves the form windows
    // placed in the larger one over its panels: they are placed again once
    // the panels have their new places.
    const QSize now = event->size();
    const QSize before = event->oldSize();
    if (before.isValid() && (now.width() < before.width() || now.height() < before.height()) &&
        !FormDesigners().empty())
        QTimer::singleShot(FormWindowStepMs, this, [this] { KeepFormsAbove("", false); });
}

void TfrmMain::FillFormsMenu(QMenu* menu)
{
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    for (int i = 0; cache && i < cache->GetCount(); ++i) {
        TMosUnit* unit = cache->GetUnitAt(i);
        if (!unit)
            continue;
        QAction* item = menu->addAction(ToQString(unit->GetName()));
        item->setProperty("Tag", QVariant::fromValue(static_cast<void*>(unit)));
        QObject::connect(item, &QAction::triggered, this, [this, item] { FormMenuItemClick(item); });
    }
}

void TfrmMain::RebuildEditFormMenu()
{
    QMenu* menu = Menu("EditForm1");
    FillFormsMenu(menu);
    Item("EditForm1")->setEnabled(!menu->actions().isEmpty());
}

void TfrmMain::FormsMenuPopup()
{
    FillFormsMenu(FFormsDropDown);
}

void TfrmMain::FormMenuItemClick(QAction* item)
{
    if (item)
        EditForm(static_cast<TMosUnit*>(item->property("Tag").value<void*>()));
}

bool TfrmMain::EditForm(TMosUnit* unit)
{
    SyncDesignerForm();
    VDFormCacheBase* cache = FProject ? FProject->GetFormCache() : nullptr;
    // A menu item may outlive its form.
    if (!unit || !cache || !FProject->ContainsUnit(unit))
        return false;
    CPanelcraft* designer = cache->GetDesigner(unit);
    if (!designer)
        return false;
    FDesigner = designer;
    // Also a window the user closed comes back.
    FDesigner->SetFormActive(unit->GetName());
    FillGridsFromDesigner();
    KeepFormsAbove(PropertyGridValue("title"), true);
    return true;
}

void TfrmMain::ApplyLookAndFeel()
{
    VDOptions* options = GetOptions();
    if (FDesigner && options)
        FDesigner->SetLookAndFeel(options->LookAndFeel);
}

// The designer's messages ---------------------------------------------------

void TfrmMain::OnSetCurrentControl(TMessage&)
{
    SyncDesignerForm();
    FillGridsFromDesigner();
}

void TfrmMain::OnTriggerDefaultEventHandler(TMessage&)
{
    SyncDesignerForm();
    if (!FDesigner)
        return;
    const int row = FDesigner->GetDefaultEventRow();
    if (row < 0 || row >= EventGrid->GetRowCount())
        return; // no default, or one left from another control
    EventGrid->SetRow(row);
    EventGridGridButtonPress(row);
    EventGridCellChanged(1, row);
}

void TfrmMain::OnTriggerDefaultPropertyEditor(TMessage&)
{
    SyncDesignerForm();
    if (!FDesigner)
        return;
    const int row = FDesigner->GetDefaultPropertyRow();
    if (row < 0 || row >= PropertyGrid->GetRowCount())
        return;
    PropertyGrid->SetRow(row);
    PropertyGrid->setFocus();
    const auto* type = static_cast<const TVDJavaType*>(PropertyGrid->GetCellObj(1, row));
    if (type && type->TypeCode == 8)
        PropertyGridGridButtonPress(row, true);
}

void TfrmMain::OnNewControl(TMessage& message)
{
    message.Result = 0;
    try {
        if (message.WParam) {
            SyncDesignerForm();
            const auto* pair = reinterpret_cast<const TNamePair*>(message.LParam);
            if (!FDesigner || !pair || !pair->Name || !pair->Type)
                return;
            FDesigner->AddComponent(reinterpret_cast<void*>(message.WParam), Utf8ToLatin1(pair->Name),
                                    Utf8ToLatin1(pair->Type));
            return;
        }
        // A name query: is the name, as a member name, taken in the form's unit?
        TMosUnit* unit = LiveDesigner() ? FDesigner->GetUnit() : nullptr;
        if (!message.LParam || !unit || !unit->GetSymbols())
            return;
        message.Result = unit->GetSymbols()->Contains(CaptionToIdentifier(ParamText(message.LParam))) ? 1 : 0;
    } catch (const std::exception& e) {
        TheDebugLog().Log(std::string("Main OnNewControl: ") + e.what());
        message.Result = 0;
    }
}

void TfrmMain::OnRemoveCurrentControl(TMessage& message)
{
    const auto control = reinterpret_cast<jobject>(message.LParam);
    if (!control)
        return;
    // The natives handed over a global reference: it goes whatever happens.
    struct TDeleteReference {
        jobject Reference;
        ~TDeleteReference()
        {
            if (JNIEnv* env = GetJavaVM()->GetEnv())
                env->DeleteGlobalRef(Reference);
        }
    } reference{control};
    SyncDesignerForm();
    if (FDesigner)
        FDesigner->RemoveComponent(control);
}

void TfrmMain::OnPropertyEditorResult(TMessage& message)
{
    // The texts are the sender's: copied before anything else.
    const bool given = message.WParam && message.LParam;
    const std::string property = ParamText(static_cast<LPARAM>(message.WParam));
    const std::string value = ParamText(message.LParam);
    if (FPropertyParent) {
        GiveBackEditor();
        PostMessage(FPropertyParent->Handle(), TPropertyParent::WM_CLOSEPROPERTYEDITOR, 0, given ? 1 : 0);
    }
    if (!given)
        return;
    for (int row = 0; row < PropertyGrid->GetRowCount(); ++row) {
        if (PropertyGrid->GetCellStr(0, row) != property)
            continue;
        PropertyGrid->SetCellStr(1, row, value);
        PropertyGrid->update();
        return;
    }
}

void TfrmMain::OnCreateNewForm(TMessage&)
{
    tbNewFormClick();
}

void TfrmMain::OnFormChanged(TMessage& message)
{
    if (message.LParam)
        SelectFormUnit(ParamText(message.LParam));
}

void TfrmMain::OnIsControlKept(TMessage& message)
{
    message.Result = 0;
    try {
        SyncDesignerForm();
        TMosUnit* unit = LiveDesigner() ? FDesigner->GetUnit() : nullptr;
        if (!unit || !message.LParam)
            return;
        const std::string name = ParamText(message.LParam);
        const std::string javaName = CaptionToIdentifier(name);
        std::vector<std::string> users;
        if (const TSymbol* symbol = unit->GetSymbols()->FindByName(javaName))
            users = ChartUsers(*unit, symbol->GetId());
        const std::vector<std::string> inJava = InlineJavaUsers(*unit, javaName, JavaNameFinder());
        users.insert(users.end(), inJava.begin(), inJava.end());
        if (users.empty())
            return;
        const std::string question = UsedByText(name, users) +
                                     ". Deleted, the program no longer builds where it is used. Delete " + name + "?";
        message.Result = AskYesNo(question) == mrYes ? 0 : 1;
    } catch (const std::exception& e) {
        // Nothing is taken away on a question that could not be asked.
        TheDebugLog().Log(std::string("Main OnIsControlKept: ") + e.what());
        message.Result = 1;
    }
}

void TfrmMain::OnDeleteControl(TMessage& message)
{
    try {
        SyncDesignerForm();
        if (FDesigner && message.LParam)
            FDesigner->DeleteComponent(ParamText(message.LParam));
    } catch (...) {
        // The designer goes on whatever the symbol table said.
    }
}
