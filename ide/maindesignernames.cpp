// The words of a refused name: what in the form's unit or the project
// holds the name a control or a form cannot take, and that the old one stays.
#include <string>

#include "ide/mainform.h"
#include "ide/newunit.h"
#include "javatools/panelcraft.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/sysutils.h"

namespace {

constexpr const char* EmptyNameText = "You must enter a name";

constexpr int NameTaken = 255;

// The form is its unit: a name its files cannot carry, or one another unit
// of the project has.
std::string FormNameRefusal(const std::string& name)
{
    const std::string refusal = UnitNameRefusal("form", name);
    return refusal.empty() ? SUnitNameInUse : refusal;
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

// The other unit of the project whose files or Java class a form renamed
// so would clash with, or null.
const TMosUnit* FormNameHolder(const TMosApplication* project, const TMosUnit* form, const std::string& name)
{
    if (!project)
        return nullptr;
    const std::string className = SanitizeIdentifier(name);
    for (const TMosUnit* other : project->GetUnits())
        if (other != form && (other->GetName() == name || other->GetClassName() == name ||
                              SanitizeIdentifier(other->GetName()) == className))
            return other;
    return nullptr;
}

// The box for a name a control or a form cannot take: what holds it, and
// that the old name stays.
std::string DesignerNameRefusal(const std::string& typed, const std::string& why, const std::string& kept)
{
    return "\"" + typed + "\" cannot be the name: " + why + ". " + kept + " keeps its name.";
}

} // namespace

std::string TfrmMain::DesignerNameOwnRefusal(const std::string& before, const std::string& newName) const
{
    const std::string trimmed = Trim(newName);
    if (trimmed.empty())
        return EmptyNameText;
    if (IsJavaReservedWord(trimmed))
        return DesignerNameRefusal(trimmed, "it is a Java word", before);
    const TMosUnit* unit = FDesigner ? FDesigner->GetUnit() : nullptr;
    if (!unit || unit->GetName() != before || trimmed == before)
        return {};
    // The form is its unit, its files and its class, named after it.
    if (const std::string refusal = UnitNameRefusal("form", trimmed); !refusal.empty())
        return refusal;
    if (const TMosUnit* holder = FormNameHolder(FProject.get(), unit, trimmed))
        return std::string(SUnitNameInUse) + " The unit " + holder->GetName() + " has it.";
    const std::string problem = JavaNameProblem(SanitizeIdentifier(trimmed));
    return problem.empty() ? std::string() : DesignerNameRefusal(trimmed, problem, before);
}

std::string TfrmMain::DesignerNameCheck(const std::string& before, const std::string& newName) const
{
    if (std::string own = DesignerNameOwnRefusal(before, newName); !own.empty())
        return own;
    const std::string trimmed = Trim(newName);
    const TMosUnit* unit = FDesigner ? FDesigner->GetUnit() : nullptr;
    const bool renamed = trimmed != Trim(before);
    // The form is its class: its members' names are no clash for it.
    const bool form = unit && unit->GetName() == before;
    // The controls' names are the designer's to refuse: it may hold one the
    // unit's table has not seen yet.
    const std::string holder = renamed ? DesignerNameHolder(unit, trimmed, !form) : std::string();
    if (!holder.empty() && holder.rfind("the control ", 0) != 0)
        return DesignerNameRefusal(trimmed, holder + " has it", before);
    if (form && renamed && unit->GetProject() && !unit->GetProject()->MayRenameUnit(unit, newName))
        return FormNameRefusal(newName);
    return {};
}

// Renames the designer's selection unless the name is refused; the refusal
// says what holds the name.
std::string TfrmMain::DesignerRenameRefusal(const std::string& before, const std::string& newName)
{
    if (std::string refusal = DesignerNameCheck(before, newName); !refusal.empty())
        return refusal;
    const std::string trimmed = Trim(newName);
    const TMosUnit* unit = FDesigner->GetUnit();
    const bool renamed = trimmed != Trim(before);
    const bool form = unit && unit->GetName() == before;
    const std::string holder = renamed ? DesignerNameHolder(unit, trimmed, !form) : std::string();
    const int result = FDesigner->RenameSelection(newName);
    if (result == NameTaken)
        return DesignerNameRefusal(trimmed, (holder.empty() ? "another control of the form" : holder) + " has it", before);
    if (result == CPanelcraft::FormNameRefused)
        return FormNameRefusal(newName);
    return {};
}
