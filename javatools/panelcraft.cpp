#include "javatools/panelcraft.h"

#include <array>
#include <string_view>

#include "foundation/stbase.h"
#include "foundation/stconst.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"

// ------------------------------------------------------------ property types

std::unique_ptr<TVDJavaType> TVDJavaType::FromJavaName(const std::string& javaName)
{
    static const std::array<std::pair<std::string_view, std::uint8_t>, 8> primitives{{
        {"int", tcInteger},
        {"long", tcInteger},
        {"float", tcFloat},
        {"double", tcFloat},
        {"boolean", tcBoolean},
        {"byte", tcByte},
        {"char", tcCharacter},
        {"short", tcShort},
    }};
    auto type = std::make_unique<TVDJavaType>();
    type->TypeName = javaName;
    for (const auto& [name, code] : primitives) {
        if (javaName == name) {
            type->TypeCode = code;
            return type;
        }
    }
    if (javaName == "java.lang.String") {
        type->TypeCode = tcString;
        return type;
    }
    type->TypeCode = tcClass;
    const std::size_t elementStart = javaName.find_first_not_of('[');
    if (elementStart == std::string::npos)
        throw EJavaTypeNameError("\"" + javaName + "\" names no Java type");
    type->IsArray = elementStart > 0;
    type->TypeName = javaName.substr(elementStart);
    return type;
}

// ------------------------------------------------------------ the designer

CPanelcraft::CPanelcraft() = default;

CPanelcraft::CPanelcraft(TMosUnit* unit) : Unit(unit)
{
    if (!Unit)
        return;
    UnitListener = std::make_unique<TMosUnitListener>();
    UnitListener->UserData = this;
    UnitListener->Callback = [](void* self, TMosUnit*, int event, TMosProcedure* procedure) {
        static_cast<CPanelcraft*>(self)->OnUnitEvent(event, procedure);
    };
    Unit->AddListener(UnitListener.get());
}

CPanelcraft::~CPanelcraft()
{
    if (Unit)
        Unit->RemoveListener(UnitListener.get());
}

void CPanelcraft::OnUnitEvent(int event, TMosProcedure* procedure)
{
    switch (event) {
    case ueNameChanged:
        if (procedure)
            RenameComponentEventHandlers(ProcedureOldName, procedure->GetName());
        break;
    case ueDestroyed:
        // A unit that goes first has already dropped its listeners.
        Unit = nullptr;
        break;
    default:
        break;
    }
}

void CPanelcraft::SetLookAndFeel(int) {}

void CPanelcraft::ShowFormAt(std::int32_t, std::int32_t) {}

bool CPanelcraft::FormWindowInside(std::array<std::int32_t, 4>&) { return false; }

unsigned long CPanelcraft::FormWindowHandle() { return 0; }

TSymbol* CPanelcraft::AddComponent(void*, const std::string& componentName, const std::string& className)
{
    if (!Unit)
        return nullptr;
    auto symbol = std::make_unique<TSymbol>(CaptionToIdentifier(componentName), true, false, false, scPublic,
                                            className, tcClass, componentName);
    // Constructed without arguments.
    TMemoryStream* value = symbol->GetValueStream();
    value->WriteInt32(2);
    value->WriteBuffer("()", 2);
    value->SetPosition(0);
    TSymbol* added = symbol.get();
    if (!Unit->GetSymbols()->AddSymbol(symbol))
        RaiseContainerError(stscDuplicateNode); // the refused symbol goes with `symbol`
    return added;
}

bool CPanelcraft::RenameForm(const std::string& newName)
{
    TMosApplication* project = Unit ? Unit->GetProject() : nullptr;
    return project && project->RenameUnit(Unit, newName);
}

TSymbol* CPanelcraft::FindComponentSymbol(const std::string& componentName, const std::string& className) const
{
    if (!Unit)
        return nullptr;
    const auto view = Unit->GetSymbols()->FilterByType(tcClass, className, mmExact);
    TSymbol* found = nullptr;
    for (const auto& [id, symbol] : view->GetSymbolList()) {
        if (symbol->GetCaption() == componentName)
            found = symbol;
    }
    return found;
}

namespace {

TPanelcraftFactory& FactorySlot()
{
    static TPanelcraftFactory factory;
    return factory;
}

} // namespace

void SetPanelcraftFactory(TPanelcraftFactory factory)
{
    FactorySlot() = std::move(factory);
}

const TPanelcraftFactory& GetPanelcraftFactory()
{
    return FactorySlot();
}
