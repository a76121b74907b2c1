#include "model/unitusers.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>

#include "model/identifiers.h"
#include "model/inlinecode.h"
#include "model/javaservices.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/symbolutils.h"
#include "platform/rtl/stringlist.h"

namespace {

constexpr const char* MainFormSymbolName = "MainForm";

bool OfUnitsClass(const TMosUnit& unit, const std::string& className)
{
    return className == unit.GetName() || (!unit.GetClassName().empty() && className == unit.GetClassName());
}

bool IsMainFormSymbol(const TMosUnit& owner, const TSymbol* symbol)
{
    return owner.IsMainUnit() && symbol->GetName() == MainFormSymbolName;
}

std::string LinesText(const TStrings& lines)
{
    std::string text;
    for (int i = 0; i < lines.GetCount(); ++i)
        text += (i ? "\n" : "") + lines.Get(i);
    return text;
}

std::string LineNumbersText(const std::vector<int>& lines)
{
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
    return text;
}

void AddOnce(std::vector<std::string>& users, const std::vector<std::string>& more)
{
    for (const std::string& user : more)
        if (std::find(users.begin(), users.end(), user) == users.end())
            users.push_back(user);
}

// One piece of Java the project holds: an inline Java block, or the whole
// text of a Java class unit or loaded Java file.
struct TJavaText {
    const TMosUnit* Unit = nullptr;
    const TMosProcedure* Procedure = nullptr;
    std::string Where;
    std::string Text;
};

void AddInlineTexts(const TMosUnit& unit, std::vector<TJavaText>& texts)
{
    std::set<std::int32_t> done;
    for (const auto& code : unit.GetInlineCodes()) {
        TStrings* lines = done.insert(code->GetId()).second ? unit.GetInlineCodeLines(code->GetId()) : nullptr;
        if (!lines || lines->GetCount() == 0)
            continue;
        const TMosProcedure* procedure = code->GetProcedure();
        texts.push_back({&unit, procedure,
                         "the inline Java of " + unit.GetName() +
                             (procedure ? "." + procedure->GetCaption() : std::string()),
                         LinesText(*lines)});
    }
}

std::vector<TJavaText> JavaTextsOf(const TMosUnit& unit)
{
    std::vector<TJavaText> texts;
    AddInlineTexts(unit, texts);
    if (const TStrings* lines = unit.IsJavaSource() ? unit.GetJavaLines() : nullptr; lines && lines->GetCount())
        texts.push_back({&unit, nullptr, "the Java of " + unit.GetName(), LinesText(*lines)});
    return texts;
}

// Where each text names what the query asks, by the project's finder; a
// text the finder cannot read may name it: the user looks there.
std::vector<std::string> JavaUsers(const TMosApplication& project, const std::vector<TJavaText>& texts,
                                   const TJavaNameQuery& query)
{
    std::vector<std::string> users;
    const TJavaNameLines& find = project.GetJavaNameFinder();
    if (!find || query.Name.empty())
        return users;
    for (const TJavaText& text : texts) {
        const std::optional<std::vector<int>> found = find(text.Text, query);
        if (!found)
            users.push_back(text.Where + ", which could not be read to tell");
        else if (!found->empty())
            users.push_back(text.Where + ", " + LineNumbersText(*found));
    }
    return users;
}

std::vector<TJavaText> ProjectJavaTexts(const TMosApplication& project, const TMosUnit* leftOut)
{
    std::vector<TJavaText> texts;
    for (const TMosUnit* unit : project.GetUnits()) {
        if (unit == leftOut)
            continue;
        std::vector<TJavaText> own = JavaTextsOf(*unit);
        std::move(own.begin(), own.end(), std::back_inserter(texts));
    }
    return texts;
}

// The Java names of the project's variables whose class is the unit's.
std::vector<std::string> ObjectsOfUnit(const TMosApplication& project, const TMosUnit& unit)
{
    std::set<std::string> names;
    const auto take = [&](const TSymbolTable* table) {
        for (const auto& [id, symbol] : table->GetSymbolList())
            if (OfUnitsClass(unit, GetSymbolMosType(symbol).ClassName))
                names.insert(SanitizeIdentifier(symbol->GetName()));
    };
    for (const TMosUnit* other : project.GetUnits()) {
        take(other->GetSymbols());
        for (const TMosProcedure* procedure : other->GetProcedures())
            if (procedure->GetLocals() && !procedure->GetLocals()->IsView())
                take(procedure->GetLocals());
    }
    return {names.begin(), names.end()};
}

// Whether Java has a class of that name where the unit's Java stands:
// java.lang's, or one of a package the unit imports.
bool JavaHasClassFor(const TMosUnit& unit, const std::string& name)
{
    std::vector<std::string> imports = unit.GetImports();
    if (const TStrings* lines = unit.IsJavaSource() ? unit.GetJavaLines() : nullptr)
        for (int i = 0; i < lines->GetCount(); ++i)
            if (const std::string line = lines->Get(i); line.rfind("import ", 0) == 0)
                imports.push_back(line.substr(7));
    TJavaServices& java = GetJavaServices();
    if (java.HasJavaClass("java.lang." + name))
        return true;
    for (std::string import : imports) {
        import.erase(std::remove_if(import.begin(), import.end(),
                                    [](unsigned char c) { return std::isspace(c) || c == ';'; }),
                     import.end());
        if (import.rfind("import", 0) == 0)
            import.erase(0, 6);
        const std::size_t dot = import.rfind('.');
        if (dot == std::string::npos)
            continue;
        const std::string last = import.substr(dot + 1);
        if ((last == name || last == "*") && java.HasJavaClass(import.substr(0, dot) + "." + name))
            return true;
    }
    return false;
}


// "#id" (a symbol) or "$id" (a procedure) of the unit's own: not after a
// dot (a member of another class), not the start of a longer id.
bool ByteCodeNames(const std::string& byteCode, char kind, std::int32_t id)
{
    const std::string reference = kind + std::to_string(id);
    for (std::size_t at = byteCode.find(reference); at != std::string::npos; at = byteCode.find(reference, at + 1)) {
        const std::size_t end = at + reference.size();
        const bool member = at > 0 && byteCode[at - 1] == '.';
        const bool longer = end < byteCode.size() && std::isdigit(static_cast<unsigned char>(byteCode[end]));
        if (!member && !longer)
            return true;
    }
    return false;
}

std::string ChartName(const TMosUnit& unit, const TMosProcedure& procedure)
{
    return "the chart of " + unit.GetName() + "." + procedure.GetCaption();
}

std::vector<std::string> ChartUsers(const TMosUnit& unit, char kind, std::int32_t id)
{
    std::vector<std::string> users;
    for (TMosProcedure* procedure : unit.GetProcedures()) {
        TMosProcedurePeerBase* peer = procedure->GetPeer();
        if (!peer)
            continue;
        for (const TChartElement& element : peer->GetChartElements())
            if (ByteCodeNames(element.ByteCode, kind, id)) {
                users.push_back(ChartName(unit, *procedure));
                break;
            }
    }
    return users;
}

// The charts of the project one of whose elements, as the expression
// language resolves what it names, passes the test.
std::vector<std::string> ChartsWhere(const TMosApplication& project,
                                     const std::function<bool(const TNodeReferences&)>& uses)
{
    std::vector<std::string> users;
    for (const TMosUnit* unit : project.GetUnits())
        for (TMosProcedure* procedure : unit->GetProcedures()) {
            TMosProcedurePeerBase* peer = procedure->GetPeer();
            VDProcFlowChartModel* chart = peer ? peer->GetChartModel() : nullptr;
            if (!chart)
                continue;
            for (const TChartElement& element : peer->GetChartElements())
                if (uses(NodeReferences(chart, element.Node))) {
                    AddOnce(users, {ChartName(*unit, *procedure)});
                    break;
                }
        }
    return users;
}

// Whether one of the steps takes the unit's member of that id.
bool HasStep(const std::vector<TMemberStep>& steps, const TMosUnit& unit, std::int32_t id)
{
    return std::any_of(steps.begin(), steps.end(), [&unit, id](const TMemberStep& step) {
        return step.Id == id && OfUnitsClass(unit, step.ClassName);
    });
}

// The unit whose member the symbol is; null for a local.
const TMosUnit* MemberUnit(const TMosApplication& project, const TSymbol& symbol)
{
    for (const TMosUnit* unit : project.GetUnits())
        if (symbol.GetOwner() == unit->GetSymbols())
            return unit;
    return nullptr;
}

bool TableHas(const TSymbolTable* table, const std::string& javaName)
{
    if (!table)
        return false;
    for (const auto& [id, symbol] : table->GetSymbolList())
        if (SanitizeIdentifier(symbol->GetName()) == javaName)
            return true;
    return false;
}

int ParameterCount(const TMosProcedure& procedure)
{
    const auto& symbols = procedure.GetLocals()->GetSymbolList();
    return static_cast<int>(std::count_if(symbols.begin(), symbols.end(), [](const auto& entry) {
        return entry.second->GetScope() == scParameter;
    }));
}

// A member of the unit as the other units' Java reaches it: through an
// object of the unit's class, or the class itself for a static one.
TJavaNameQuery ForeignQuery(const TMosApplication& project, const TMosUnit& unit, const std::string& javaName)
{
    std::vector<std::string> objects = ObjectsOfUnit(project, unit);
    const std::vector<std::string> classes = UnitJavaNames(unit);
    objects.insert(objects.end(), classes.begin(), classes.end());
    return TJavaNameQuery(javaName, objects, classes);
}

// The Java that calls the unit's procedure of that name with that many
// arguments: its own unit's and the other units' through its objects.
std::vector<std::string> JavaCalls(const TMosApplication& project, const TMosUnit& unit, const std::string& javaName,
                                   int arguments)
{
    TJavaNameQuery own(javaName);
    own.Arguments = arguments;
    std::vector<std::string> users = JavaUsers(project, JavaTextsOf(unit), own);
    TJavaNameQuery foreign = ForeignQuery(project, unit, javaName);
    foreign.Arguments = arguments;
    AddOnce(users, JavaUsers(project, ProjectJavaTexts(project, &unit), foreign));
    return users;
}

// Whether the unit has what was removed again (a member, a local of the
// same procedure, or a procedure that takes the calls' arguments).
bool HasMemberNamed(const TMosUnit& unit, const TRemovedMember& member)
{
    const std::string& javaName = member.JavaName;
    if (member.Arguments >= 0)
        return std::any_of(unit.GetProcedures().begin(), unit.GetProcedures().end(), [&](const TMosProcedure* p) {
            return SanitizeIdentifier(p->GetName()) == javaName && ParameterCount(*p) == member.Arguments;
        });
    if (!member.ProcedureName.empty())
        return std::any_of(unit.GetProcedures().begin(), unit.GetProcedures().end(), [&](const TMosProcedure* p) {
            return p->GetName() == member.ProcedureName && TableHas(p->GetLocals(), javaName);
        });
    return TableHas(unit.GetSymbols(), javaName) ||
           std::any_of(unit.GetProcedures().begin(), unit.GetProcedures().end(), [&](const TMosProcedure* p) {
               return SanitizeIdentifier(p->GetName()) == javaName;
           });
}

std::vector<std::string> UsersOfRemoved(const TMosApplication& project, const TMosUnit& unit,
                                        const TRemovedMember& member)
{
    if (member.Arguments >= 0)
        return JavaCalls(project, unit, member.JavaName, member.Arguments);
    if (member.ProcedureName.empty()) {
        std::vector<std::string> users = member.ProcedureId ? ChartUsers(unit, '$', member.ProcedureId)
                                                            : std::vector<std::string>{};
        if (member.ProcedureId)
            AddOnce(users, ChartsWhere(project, [&unit, &member](const TNodeReferences& found) {
                        return HasStep(found.Calls, unit, member.ProcedureId);
                    }));
        // Charts name a member by its id: one of that id again is theirs.
        const bool idGone = member.SymbolId && !unit.GetSymbols()->FindById(member.SymbolId);
        AddOnce(users, UsersOfMember(project, unit, member.JavaName, idGone ? member.SymbolId : 0));
        return users;
    }
    std::vector<TJavaText> texts = JavaTextsOf(unit);
    std::erase_if(texts, [&member](const TJavaText& text) {
        return !text.Procedure || text.Procedure->GetName() != member.ProcedureName;
    });
    return JavaUsers(project, texts, member.JavaName);
}

} // namespace

std::vector<std::string> UsersOfUnit(const TMosApplication& project, const TMosUnit& unit)
{
    return UsersOfClass(project, [&unit](const std::string& className) { return OfUnitsClass(unit, className); },
                        &unit);
}

std::vector<std::string> UsersOfClass(const TMosApplication& project,
                                      const std::function<bool(const std::string&)>& isClass, const TMosUnit* leftOut)
{
    const auto ofClass = [&isClass](const TSymbol* symbol) { return isClass(GetSymbolMosType(symbol).ClassName); };
    std::vector<std::string> users;
    for (const TMosUnit* other : project.GetUnits()) {
        if (other == leftOut)
            continue;
        for (const auto& [id, symbol] : other->GetSymbols()->GetSymbolList())
            if (ofClass(symbol) && !IsMainFormSymbol(*other, symbol))
                users.push_back("the variable " + symbol->GetCaption() + " of " + other->GetName());
        for (const TMosProcedure* procedure : other->GetProcedures()) {
            if (!procedure->GetLocals() || procedure->GetLocals()->IsView())
                continue;
            for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList())
                if (ofClass(symbol))
                    users.push_back("the variable " + symbol->GetCaption() + " of " + other->GetName() + "." +
                                    procedure->GetCaption());
        }
    }
    return users;
}

const TMosUnit* MainFormCreator(const TMosApplication& project, const TMosUnit& unit)
{
    const TMosUnit* main = project.GetMainUnit();
    if (!main || main == &unit)
        return nullptr;
    const TSymbol* symbol = main->GetSymbols()->FindByName(MainFormSymbolName);
    return symbol && OfUnitsClass(unit, GetSymbolMosType(symbol).ClassName) ? main : nullptr;
}

std::string MainFormClass(const TMosApplication& project)
{
    const TMosUnit* main = project.GetMainUnit();
    const TSymbol* symbol = main ? main->GetSymbols()->FindByName(MainFormSymbolName) : nullptr;
    return symbol ? GetSymbolMosType(symbol).ClassName : std::string();
}

std::vector<std::string> UnitJavaNames(const TMosUnit& unit)
{
    std::vector<std::string> names{SanitizeIdentifier(unit.GetName())};
    // A class name with a package is named by its last part in the code of
    // the same package.
    if (const std::string& className = unit.GetClassName(); !className.empty()) {
        const std::string last = SanitizeIdentifier(className.substr(className.rfind('.') + 1));
        if (last != names.front())
            names.push_back(last);
    }
    return names;
}

std::vector<std::string> JavaUsersOfUnit(const TMosApplication& project, const TMosUnit& unit)
{
    std::vector<std::string> users;
    const std::vector<TJavaText> texts = ProjectJavaTexts(project, &unit);
    for (const std::string& javaName : UnitJavaNames(unit))
        AddOnce(users, JavaUsers(project, texts, javaName));
    return users;
}

std::vector<std::string> AllUsersOfUnit(const TMosApplication& project, const TMosUnit& unit)
{
    std::vector<std::string> users = UsersOfUnit(project, unit);
    AddOnce(users, JavaUsersOfUnit(project, unit));
    return users;
}

std::vector<std::string> ChartUsersOfSymbol(const TMosUnit& unit, std::int32_t id)
{
    return ChartUsers(unit, '#', id);
}

std::vector<std::string> UsersOfMember(const TMosApplication& project, const TMosUnit& unit,
                                       const std::string& javaName, std::int32_t symbolId)
{
    std::vector<std::string> users = symbolId ? ChartUsersOfSymbol(unit, symbolId) : std::vector<std::string>{};
    if (symbolId)
        AddOnce(users, ChartUsersThroughObjects(project, unit, symbolId));
    AddOnce(users, JavaUsers(project, JavaTextsOf(unit), javaName));
    AddOnce(users, ForeignUsersOfMember(project, unit, javaName));
    return users;
}

std::vector<std::string> ForeignUsersOfMember(const TMosApplication& project, const TMosUnit& unit,
                                              const std::string& javaName)
{
    return JavaUsers(project, ProjectJavaTexts(project, &unit), ForeignQuery(project, unit, javaName));
}

bool IsProcedureRemovable(const TMosProcedure& procedure)
{
    if (procedure.GetFlags().Test(pfInherited))
        return false;
    const TMosUnit* unit = procedure.GetUnit();
    if (!unit)
        return true;
    return !(unit->IsMainUnit() && procedure.GetName() == "run") &&
           !(unit->GetFlags().Test(ufFormUnit) && procedure.GetName() == "Initialize");
}

std::vector<std::string> UsersOfProcedure(const TMosApplication& project, const TMosProcedure& procedure)
{
    std::vector<std::string> users =
        procedure.GetUnit() ? ChartUsers(*procedure.GetUnit(), '$', procedure.GetId()) : std::vector<std::string>{};
    const auto calls = [&procedure](const std::vector<TMosProcedure*>& called) {
        return std::find(called.begin(), called.end(), &procedure) != called.end();
    };
    AddOnce(users, ChartsWhere(project, [&calls](const TNodeReferences& found) {
                return calls(found.MethodCalls) || calls(found.ProcedureCalls);
            }));
    if (const TMosUnit* unit = procedure.GetUnit())
        AddOnce(users, UsersOfMember(project, *unit, SanitizeIdentifier(procedure.GetName()), 0));
    return users;
}

std::vector<std::string> JavaCallsOfProcedure(const TMosApplication& project, const TMosProcedure& procedure)
{
    const TMosUnit* unit = procedure.GetUnit();
    return unit ? JavaCalls(project, *unit, SanitizeIdentifier(procedure.GetName()), ParameterCount(procedure))
                : std::vector<std::string>{};
}

std::vector<std::string> JavaUsersOfSymbol(const TMosApplication& project, const TSymbol& symbol)
{
    const std::string javaName = SanitizeIdentifier(symbol.GetName());
    const TSymbolTable* owner = symbol.GetOwner();
    for (const TMosUnit* unit : project.GetUnits()) {
        if (owner == unit->GetSymbols())
            return UsersOfMember(project, *unit, javaName, 0);
        for (const TMosProcedure* procedure : unit->GetProcedures())
            if (owner == procedure->GetLocals()) {
                std::vector<TJavaText> texts = JavaTextsOf(*unit);
                std::erase_if(texts, [procedure](const TJavaText& text) { return text.Procedure != procedure; });
                return JavaUsers(project, texts, javaName);
            }
    }
    return JavaUsers(project, ProjectJavaTexts(project, nullptr), javaName);
}

std::vector<std::string> ChartUsersThroughObjects(const TMosApplication& project, const TMosUnit& unit,
                                                  std::int32_t id)
{
    return ChartsWhere(project,
                       [&unit, id](const TNodeReferences& found) { return HasStep(found.Members, unit, id); });
}

std::vector<std::string> ChartsUsingSymbol(const TMosApplication& project, const TSymbol& symbol)
{
    std::vector<std::string> users = ChartsWhere(project, [&symbol](const TNodeReferences& found) {
        return std::find(found.Variables.begin(), found.Variables.end(), &symbol) != found.Variables.end();
    });
    if (const TMosUnit* unit = MemberUnit(project, symbol)) {
        AddOnce(users, ChartUsersOfSymbol(*unit, symbol.GetId()));
        AddOnce(users, ChartUsersThroughObjects(project, *unit, symbol.GetId()));
    }
    return users;
}

std::string UsersText(const std::vector<std::string>& users)
{
    std::string text;
    for (std::size_t i = 0; i < users.size(); ++i)
        text += (i == 0 ? "" : i + 1 == users.size() ? " and " : ", ") + users[i];
    return text;
}

std::string UsedByText(const std::string& name, const std::vector<std::string>& users)
{
    return name + " is used by " + UsersText(users);
}

std::string MissingMainFormText(const TMosApplication& project)
{
    const std::string className = MainFormClass(project);
    if (className.empty())
        return {};
    for (const TMosUnit* unit : project.GetUnits())
        if (unit->GetName() == className || unit->GetClassName() == className)
            return {};
    return "The program has no main form: " + className + ", which " + project.GetMainUnit()->GetName() +
           "'s Run creates, is not in the project.";
}

std::vector<std::string> UsesOfAbsentUnits(const TMosApplication& project,
                                           const std::vector<std::string>& absentJavaNames)
{
    std::vector<std::string> refusals;
    for (const std::string& javaName : absentJavaNames) {
        std::vector<std::string> users = UsersOfClass(
            project, [&javaName](const std::string& className) { return SanitizeIdentifier(className) == javaName; });
        // The folder is not on the class path as javac judges the name:
        // where Java has a class of it, the name is Java's.
        std::vector<TJavaText> texts = ProjectJavaTexts(project, nullptr);
        std::erase_if(texts, [&javaName](const TJavaText& text) { return JavaHasClassFor(*text.Unit, javaName); });
        AddOnce(users, JavaUsers(project, texts, javaName));
        if (users.empty())
            continue;
        const std::string name = project.RemovedUnitName(javaName);
        refusals.push_back("The program uses " + (name.empty() ? javaName : name) +
                           ", which is not in the project: " + UsersText(users) + ".");
    }
    return refusals;
}

std::vector<std::string> UsesOfRemovedMembers(const TMosApplication& project)
{
    std::vector<std::string> refusals;
    for (const TRemovedMember& member : project.GetRemovedMembers()) {
        const TMosUnit* unit = project.FindUnit(member.UnitName);
        // A unit gone is refused as a unit; a member made again is there.
        if (!unit || HasMemberNamed(*unit, member))
            continue;
        const std::vector<std::string> users = UsersOfRemoved(project, *unit, member);
        const std::string text = "The program uses " + unit->GetName() + "." + member.Caption +
                                 ", which is not in the project: " + UsersText(users) + ".";
        if (!users.empty() && std::find(refusals.begin(), refusals.end(), text) == refusals.end())
            refusals.push_back(text);
    }
    return refusals;
}

void NoteRemovedSymbol(TMosApplication& project, const TSymbol& symbol)
{
    const std::string javaName = SanitizeIdentifier(symbol.GetName());
    for (const TMosUnit* unit : project.GetUnits()) {
        if (symbol.GetOwner() == unit->GetSymbols()) {
            project.NoteRemovedMember({unit->GetName(), {}, javaName, symbol.GetCaption(), 0, symbol.GetId()});
            return;
        }
        for (const TMosProcedure* procedure : unit->GetProcedures())
            if (symbol.GetOwner() == procedure->GetLocals()) {
                project.NoteRemovedMember({unit->GetName(), procedure->GetName(), javaName,
                                           procedure->GetCaption() + "." + symbol.GetCaption()});
                return;
            }
    }
}

void NoteRemovedParameter(TMosApplication& project, const TMosProcedure& procedure, const TSymbol& parameter)
{
    NoteRemovedSymbol(project, parameter);
    if (const TMosUnit* unit = procedure.GetUnit())
        project.NoteRemovedMember({unit->GetName(), {}, SanitizeIdentifier(procedure.GetName()),
                                   procedure.GetCaption() + "." + parameter.GetCaption(), 0, 0,
                                   ParameterCount(procedure)});
}

bool ByteCodeUsesSymbol(const std::string& byteCode, std::int32_t id) { return ByteCodeNames(byteCode, '#', id); }

bool ByteCodeCallsProcedure(const std::string& byteCode, std::int32_t id)
{
    return ByteCodeNames(byteCode, '$', id);
}
