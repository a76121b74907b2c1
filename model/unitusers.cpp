#include "model/unitusers.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "model/identifiers.h"
#include "model/inlinecode.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/symbolutils.h"
#include "platform/rtl/stringlist.h"

namespace {

constexpr const char* MainFormSymbolName = "MainForm";

TJavaNameLines& JavaNameFinder()
{
    static TJavaNameLines finder;
    return finder;
}

bool OfUnitsClass(const TMosUnit& unit, const TSymbol* symbol)
{
    const std::string className = GetSymbolMosType(symbol).ClassName;
    return className == unit.GetName() || (!unit.GetClassName().empty() && className == unit.GetClassName());
}

bool IsMainFormSymbol(const TMosUnit& owner, const TSymbol* symbol)
{
    return owner.IsMainUnit() && symbol->GetName() == MainFormSymbolName;
}

std::string InlineCodeText(const TStrings& lines)
{
    std::string text;
    for (int i = 0; i < lines.GetCount(); ++i)
        text += (i ? "\n" : "") + lines.Get(i);
    return text;
}

std::string LinesText(const std::vector<int>& lines)
{
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
    return text;
}

} // namespace

std::vector<std::string> UsersOfUnit(const TMosApplication& project, const TMosUnit& unit)
{
    return UsersOfClass(project, [&unit](const std::string& className) {
        return className == unit.GetName() || (!unit.GetClassName().empty() && className == unit.GetClassName());
    }, &unit);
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
    return symbol && OfUnitsClass(unit, symbol) ? main : nullptr;
}

std::string MainFormClass(const TMosApplication& project)
{
    const TMosUnit* main = project.GetMainUnit();
    const TSymbol* symbol = main ? main->GetSymbols()->FindByName(MainFormSymbolName) : nullptr;
    return symbol ? GetSymbolMosType(symbol).ClassName : std::string();
}

void SetJavaNameFinder(TJavaNameLines finder) { JavaNameFinder() = std::move(finder); }

const TJavaNameLines& GetJavaNameFinder() { return JavaNameFinder(); }

namespace {

// The unit's inline Java blocks (those of one procedure, or all) naming it.
std::vector<std::string> InlineJavaUsersIn(const TMosUnit& unit, const TMosProcedure* only,
                                           const std::string& javaName, const TJavaNameLines& find)
{
    std::vector<std::string> users;
    if (!find || javaName.empty())
        return users;
    std::set<std::int32_t> done;
    for (const auto& code : unit.GetInlineCodes()) {
        TStrings* lines = done.insert(code->GetId()).second ? unit.GetInlineCodeLines(code->GetId()) : nullptr;
        if (!lines || lines->GetCount() == 0)
            continue;
        const TMosProcedure* procedure = code->GetProcedure();
        if (only && procedure != only)
            continue;
        const std::string where =
            "the inline Java of " + unit.GetName() + (procedure ? "." + procedure->GetCaption() : std::string());
        const std::optional<std::vector<int>> found = find(InlineCodeText(*lines), javaName);
        // Text the lexer cannot read may name it: the user looks there.
        if (!found)
            users.push_back(where + ", which could not be read to tell");
        else if (!found->empty())
            users.push_back(where + ", " + LinesText(*found));
    }
    return users;
}

} // namespace

std::vector<std::string> InlineJavaUsers(const TMosUnit& unit, const std::string& javaName,
                                         const TJavaNameLines& find)
{
    return InlineJavaUsersIn(unit, nullptr, javaName, find);
}

std::vector<std::string> InlineJavaUsersOfSymbol(const TMosApplication& project, const TSymbol& symbol,
                                                 const TJavaNameLines& find)
{
    const std::string javaName = SanitizeIdentifier(symbol.GetName());
    const TSymbolTable* owner = symbol.GetOwner();
    for (const TMosUnit* unit : project.GetUnits()) {
        if (owner == unit->GetSymbols())
            return InlineJavaUsersIn(*unit, nullptr, javaName, find);
        for (const TMosProcedure* procedure : unit->GetProcedures())
            if (owner == procedure->GetLocals())
                return InlineJavaUsersIn(*unit, procedure, javaName, find);
    }
    return InlineJavaUsersInProject(project, javaName, find);
}

std::vector<std::string> InlineJavaUsersInProject(const TMosApplication& project, const std::string& javaName,
                                                  const TJavaNameLines& find, const TMosUnit* leftOut)
{
    std::vector<std::string> users;
    for (const TMosUnit* unit : project.GetUnits()) {
        if (unit == leftOut)
            continue;
        const std::vector<std::string> found = InlineJavaUsers(*unit, javaName, find);
        users.insert(users.end(), found.begin(), found.end());
    }
    return users;
}

std::vector<std::string> AllUsersOfUnit(const TMosApplication& project, const TMosUnit& unit,
                                        const TJavaNameLines& find)
{
    std::vector<std::string> users = UsersOfUnit(project, unit);
    std::set<std::string> javaNames{SanitizeIdentifier(unit.GetName())};
    // A class name with a package is named by its last part in the code of
    // the same package.
    if (const std::string& className = unit.GetClassName(); !className.empty())
        javaNames.insert(SanitizeIdentifier(className.substr(className.rfind('.') + 1)));
    for (const std::string& javaName : javaNames)
        for (const std::string& user : InlineJavaUsersInProject(project, javaName, find, &unit))
            if (std::find(users.begin(), users.end(), user) == users.end())
                users.push_back(user);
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
                                           const std::vector<std::string>& absentJavaNames,
                                           const TJavaNameLines& find)
{
    std::vector<std::string> refusals;
    for (const std::string& javaName : absentJavaNames) {
        std::vector<std::string> users = UsersOfClass(
            project, [&javaName](const std::string& className) { return SanitizeIdentifier(className) == javaName; });
        const std::vector<std::string> inJava = InlineJavaUsersInProject(project, javaName, find);
        users.insert(users.end(), inJava.begin(), inJava.end());
        if (!users.empty())
            refusals.push_back("The program uses " + javaName + ", which is not in the project: " +
                               UsersText(users) + ".");
    }
    return refusals;
}

bool ByteCodeUsesSymbol(const std::string& byteCode, std::int32_t id)
{
    const std::string reference = "#" + std::to_string(id);
    for (std::size_t at = byteCode.find(reference); at != std::string::npos; at = byteCode.find(reference, at + 1)) {
        const std::size_t end = at + reference.size();
        const bool member = at > 0 && byteCode[at - 1] == '.';
        const bool longer = end < byteCode.size() && std::isdigit(static_cast<unsigned char>(byteCode[end]));
        if (!member && !longer)
            return true;
    }
    return false;
}
