#include "model/unitusers.h"

#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/symbolutils.h"

std::vector<std::string> UsersOfUnit(const TMosApplication& project, const TMosUnit& unit)
{
    const auto ofUnit = [&unit](const TSymbol* symbol) {
        const std::string className = GetSymbolMosType(symbol).ClassName;
        return className == unit.GetName() || (!unit.GetClassName().empty() && className == unit.GetClassName());
    };
    std::vector<std::string> users;
    for (const TMosUnit* other : project.GetUnits()) {
        if (other == &unit)
            continue;
        for (const auto& [id, symbol] : other->GetSymbols()->GetSymbolList()) {
            if (!ofUnit(symbol))
                continue;
            if (other->IsMainUnit() && symbol->GetName() == "MainForm")
                users.push_back("the program's main form, which " + other->GetName() + "'s Run creates");
            else
                users.push_back("the variable " + symbol->GetCaption() + " of " + other->GetName());
        }
        for (const TMosProcedure* procedure : other->GetProcedures()) {
            if (!procedure->GetLocals() || procedure->GetLocals()->IsView())
                continue;
            for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList())
                if (ofUnit(symbol))
                    users.push_back("the variable " + symbol->GetCaption() + " of " + other->GetName() + "." +
                                    procedure->GetCaption());
        }
    }
    return users;
}
