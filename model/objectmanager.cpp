#include "model/objectmanager.h"

#include <atomic>
#include <set>

#include "foundation/stdict.h"
#include "model/loaddeferral.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symbolutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

namespace {

constexpr int NameBins = 1999;

std::atomic<bool> ManagerAlive{false};

TNodeScanner& Scanner()
{
    static TNodeScanner scanner;
    return scanner;
}

TNodeResolver& Resolver()
{
    static TNodeResolver resolver;
    return resolver;
}

void ForEachParameter(const TMosProcedure* procedure, const std::function<void(TSymbol*)>& call)
{
    for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList()) {
        if (symbol->GetScope() == scParameter)
            call(symbol);
    }
}

} // namespace

VDObjectManager::VDObjectManager() : Names(std::make_unique<TStDictionary>(NameBins))
{
    Names->dySetEqual(AnsiCompareStr);
    ManagerAlive = true;
}

VDObjectManager::~VDObjectManager() { ManagerAlive = false; }

void VDObjectManager::AddReference(const void*, int, int objectKind, const void* object)
{
    const std::lock_guard lock(Guard);
    if (Counts[object]++ == 0)
        OnUseChanged(object, objectKind, true);
}

void VDObjectManager::ReleaseReference(const void*, int, int objectKind, const void* object)
{
    const std::lock_guard lock(Guard);
    const auto found = Counts.find(object);
    if (found == Counts.end())
        return;
    if (--found->second > 0)
        return;
    Counts.erase(found);
    OnUseChanged(object, objectKind, false);
}

std::int32_t VDObjectManager::GetUseCount(const void* object) const
{
    const std::lock_guard lock(Guard);
    const auto found = Counts.find(object);
    return found == Counts.end() ? 0 : found->second;
}

bool VDObjectManager::HasEntry(const void* object) const
{
    const std::lock_guard lock(Guard);
    return Counts.count(object) != 0;
}

void VDObjectManager::Forget(const void* object)
{
    const std::lock_guard lock(Guard);
    Counts.erase(object);
}

const std::string* VDObjectManager::InternName(const std::string& name)
{
    const std::lock_guard lock(Guard);
    void* data = nullptr;
    if (Names->Exists(name, data))
        return static_cast<const std::string*>(data);
    NameKeys.push_back(std::make_unique<std::string>(name));
    Names->Add(name, NameKeys.back().get());
    return NameKeys.back().get();
}

void VDObjectManager::Clear()
{
    const std::lock_guard lock(Guard);
    Counts.clear();
    Names->Clear();
    NameKeys.clear();
}

void VDObjectManager::OnUseChanged(const void* object, int objectKind, bool firstUse)
{
    if (objectKind == okSymbol) {
        auto* symbol = static_cast<TSymbol*>(const_cast<void*>(object));
        if (TSymbolTable* owner = symbol->GetOwner())
            owner->Notify(teUseChanged, symbol);
        return;
    }
    if (objectKind != okProcedure)
        return;
    auto* procedure = static_cast<TMosProcedure*>(const_cast<void*>(object));
    ForEachParameter(procedure, [&](TSymbol* parameter) {
        if (firstUse)
            AddReference(procedure, okProcedure, okSymbol, parameter);
        else
            ReleaseReference(procedure, okProcedure, okSymbol, parameter);
    });
    if (TMosUnit* unit = procedure->GetUnit())
        unit->Notify(ueProcedureUseChanged, procedure);
}

VDObjectManager& ObjectManager()
{
    static VDObjectManager manager;
    return manager;
}

void ForgetObjectUses(const void* object)
{
    if (ManagerAlive)
        ObjectManager().Forget(object);
}

// ------------------------------------------------------------ wrappers

void AddTypeReference(TSymbol* symbol)
{
    if (!symbol || symbol->IsBuiltIn())
        return;
    VDObjectManager& manager = ObjectManager();
    manager.AddReference(symbol, okSymbol, okClassName, manager.InternName(GetSymbolMosType(symbol).ClassName));
}

void RemoveTypeReference(TSymbol* symbol)
{
    if (!symbol || symbol->IsBuiltIn())
        return;
    VDObjectManager& manager = ObjectManager();
    manager.ReleaseReference(symbol, okSymbol, okClassName, manager.InternName(GetSymbolMosType(symbol).ClassName));
}

void AddTableTypeReferences(TSymbolTable* table)
{
    for (const auto& [id, symbol] : table->GetSymbolList())
        AddTypeReference(symbol);
}

void RemoveTableTypeReferences(TSymbolTable* table)
{
    for (const auto& [id, symbol] : table->GetSymbolList())
        RemoveTypeReference(symbol);
}

void AddProcedureSymbolReference(TMosProcedure* procedure, TSymbol* symbol)
{
    if (symbol)
        ObjectManager().AddReference(procedure, okProcedure, okSymbol, symbol);
}

void RemoveProcedureSymbolReference(TMosProcedure* procedure, TSymbol* symbol)
{
    if (symbol)
        ObjectManager().ReleaseReference(procedure, okProcedure, okSymbol, symbol);
}

void AddUnitSymbolReference(TMosUnit* unit, TSymbol* symbol)
{
    if (symbol)
        ObjectManager().AddReference(unit, okUnit, okSymbol, symbol);
}

void RemoveUnitSymbolReference(TMosUnit* unit, TSymbol* symbol)
{
    if (symbol)
        ObjectManager().ReleaseReference(unit, okUnit, okSymbol, symbol);
}

void AddDesignerSymbolReference(CJavaPanelcraft* designer, TSymbol* symbol)
{
    ObjectManager().AddReference(designer, okDesigner, okSymbol, symbol);
}

void RemoveDesignerSymbolReference(CJavaPanelcraft* designer, TSymbol* symbol)
{
    ObjectManager().ReleaseReference(designer, okDesigner, okSymbol, symbol);
}

void AddDesignerProcedureReference(CJavaPanelcraft* designer, TMosProcedure* procedure)
{
    ObjectManager().AddReference(designer, okDesigner, okProcedure, procedure);
}

void RemoveDesignerProcedureReference(CJavaPanelcraft* designer, TMosProcedure* procedure)
{
    ObjectManager().ReleaseReference(designer, okDesigner, okProcedure, procedure);
}

// ------------------------------------------------------------ chart nodes

void SetNodeReferenceScanner(TNodeScanner scanner, TNodeResolver resolver)
{
    Scanner() = std::move(scanner);
    Resolver() = std::move(resolver);
}

void ScanNode(VDFlowNodeModel* node, TNodeScan& out)
{
    if (Scanner())
        Scanner()(node, out);
}

TNodeReferences NodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node)
{
    TNodeReferences found;
    if (!Resolver())
        return found;
    TNodeScan scan;
    ScanNode(node, scan);
    Resolver()(chart, scan.data(), scan.size(), found);
    return found;
}

namespace {

bool CollectsReferences() { return static_cast<bool>(Resolver()); }

// The lists of a change, kept by the thread: a load counts tens of
// thousands of nodes. A change made by an owner's event while the lists are
// in use gets lists of its own.
class TReferencesLease {
public:
    TReferencesLease()
    {
        thread_local TNodeReferences kept;
        thread_local bool busy = false;
        if (busy) {
            Found = &Own;
            return;
        }
        busy = true;
        Busy = &busy;
        Found = &kept;
        Found->MethodCalls.clear();
        Found->ProcedureCalls.clear();
        Found->Variables.clear();
    }
    ~TReferencesLease()
    {
        if (Busy)
            *Busy = false;
    }
    TReferencesLease(const TReferencesLease&) = delete;
    TReferencesLease& operator=(const TReferencesLease&) = delete;
    TNodeReferences& operator*() const { return *Found; }

private:
    TNodeReferences Own;
    TNodeReferences* Found = nullptr;
    bool* Busy = nullptr;
};

void ChangeNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node, const std::int32_t* scan,
                          std::size_t size, bool add)
{
    const TReferencesLease lease;
    TNodeReferences& found = *lease;
    Resolver()(chart, scan, size, found);
    VDObjectManager& manager = ObjectManager();
    const auto change = [&](int kind, const void* object) {
        if (add)
            manager.AddReference(node, okNode, kind, object);
        else
            manager.ReleaseReference(node, okNode, kind, object);
    };
    for (TMosProcedure* procedure : found.MethodCalls) {
        if (procedure && !IsProcedureProtected(procedure))
            change(okProcedure, procedure);
    }
    for (TMosProcedure* procedure : found.ProcedureCalls) {
        if (procedure && !IsProcedureProtected(procedure))
            change(okProcedure, procedure);
    }
    for (TSymbol* symbol : found.Variables) {
        if (symbol && !IsSymbolProtected(symbol))
            change(okSymbol, symbol);
    }
}

void ChangeNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node, bool add)
{
    TNodeScan scan;
    ScanNode(node, scan);
    ChangeNodeReferences(chart, node, scan.data(), scan.size(), add);
}

} // namespace

void AddNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node)
{
    if (!CollectsReferences())
        return;
    if (TLoadDeferral* deferral = TLoadDeferral::Current()) {
        deferral->KeepNode(chart, node);
        return;
    }
    ChangeNodeReferences(chart, node, true);
}

void AddScannedNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node, const std::int32_t* scan,
                              std::size_t size)
{
    if (CollectsReferences())
        ChangeNodeReferences(chart, node, scan, size, true);
}

void RemoveNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node)
{
    if (!CollectsReferences())
        return;
    if (TLoadDeferral* deferral = TLoadDeferral::Current(); deferral && deferral->DropNode(node))
        return;
    ChangeNodeReferences(chart, node, false);
}

// ------------------------------------------------------------ tests

bool IsSymbolProtected(const TSymbol* symbol) { return !symbol->IsAssignable() || symbol->GetScope() >= scGlobal; }

bool IsProcedureProtected(const TMosProcedure* procedure)
{
    return procedure->GetFlags().Test(pfInherited) || procedure->GetFlags().Test(pfAlwaysMethod);
}

bool IsUnitProtected(const TMosUnit* unit) { return unit->IsMainUnit(); }

bool IsSymbolUnused(const TSymbol* symbol) { return !IsSymbolProtected(symbol) && ObjectManager().IsUnused(symbol); }

bool IsProcedureUnused(const TMosProcedure* procedure)
{
    return !IsProcedureProtected(procedure) && ObjectManager().IsUnused(procedure);
}

bool IsUnitUnused(const TMosUnit* unit)
{
    VDObjectManager& manager = ObjectManager();
    return !IsUnitProtected(unit) && manager.IsUnused(manager.InternName(unit->GetName()));
}

// ------------------------------------------------------------ clean-up

void RemoveUnusedSymbols(TSymbolTable* table)
{
    std::set<TSymbol*> unused;
    for (const auto& [id, symbol] : table->GetSymbolList()) {
        const std::uint8_t scope = symbol->GetScope();
        if ((scope == scLocal || scope == scPublic || scope == scPrivate) && IsSymbolUnused(symbol))
            unused.insert(symbol);
    }
    if (unused.empty())
        return;
    const bool wasOn = table->GetNotify();
    table->SetNotify(false);
    for (TSymbol* symbol : unused)
        symbol->GetOwner()->RemoveSymbol(symbol);
    table->SetNotify(wasOn);
}

void RemoveUnusedProcedureSymbols(TMosProcedure* procedure) { RemoveUnusedSymbols(procedure->GetLocals()); }

void RemoveUnusedUnitSymbols(TMosUnit* unit)
{
    RemoveUnusedSymbols(unit->GetSymbols());
    for (TMosProcedure* procedure : TProcList(unit->GetProcedures()))
        RemoveUnusedProcedureSymbols(procedure);
}

void RemoveUnusedApplicationSymbols(const TMosApplication* project)
{
    if (!project)
        return;
    const auto names = project->GetUnitNames();
    for (int i = 0; i < names->GetCount(); ++i)
        if (TMosUnit* unit = project->FindUnit(names->Get(i)))
            RemoveUnusedUnitSymbols(unit);
}
