#pragma once
// VDObjectManager: the one count of how often each symbol, procedure and
// class name is used (by chart nodes, the window designer, procedures,
// units and symbols). A count going from 0 to 1 or back tells the object's
// owner (table event 4, unit event 4). The clean-up removes unused locals
// and members. Units are read on several threads at once, so the counts
// are guarded; an owner's event runs on the thread that changed the count.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class TMosProcedure;
class TMosApplication;
class TMosUnit;
class TStDictionary;
class TSymbol;
class TSymbolTable;
// Subsystems above the model, only passed through here.
class CJavaPanelcraft;
class VDFlowNodeModel;
class VDProcFlowChartModel;

// User and object kinds.
enum : int {
    okSymbol = 1,
    okNode = 2,
    okDesigner = 3,
    okProcedure = 4,
    okUnit = 5,
    okClassName = 6,
};

class VDObjectManager {
public:
    VDObjectManager();
    ~VDObjectManager();
    VDObjectManager(const VDObjectManager&) = delete;
    VDObjectManager& operator=(const VDObjectManager&) = delete;

    void AddReference(const void* user, int userKind, int objectKind, const void* object);
    void ReleaseReference(const void* user, int userKind, int objectKind, const void* object);
    // The count, 0 when the object has no entry.
    std::int32_t GetUseCount(const void* object) const;
    bool HasEntry(const void* object) const;
    bool IsUnused(const void* object) const { return GetUseCount(object) == 0; }
    // One stable key per distinct name (names compare case-sensitively).
    const std::string* InternName(const std::string& name);
    void Clear();
    // Drops the entry of an object that is being freed, so that a later
    // object at the same address does not inherit its uses. No event.
    void Forget(const void* object);

private:
    void OnUseChanged(const void* object, int objectKind, bool firstUse);

    // Recursive: an owner's event may count again.
    mutable std::recursive_mutex Guard;
    std::unordered_map<const void*, std::int32_t> Counts;
    std::unique_ptr<TStDictionary> Names;
    std::vector<std::unique_ptr<std::string>> NameKeys;
};

// The process-wide instance.
VDObjectManager& ObjectManager();
// Forget on the instance while it exists (objects may outlive it at exit).
void ForgetObjectUses(const void* object);

void AddTypeReference(TSymbol* symbol);
void RemoveTypeReference(TSymbol* symbol);
void AddTableTypeReferences(TSymbolTable* table);
void RemoveTableTypeReferences(TSymbolTable* table);
void AddProcedureSymbolReference(TMosProcedure* procedure, TSymbol* symbol);
void RemoveProcedureSymbolReference(TMosProcedure* procedure, TSymbol* symbol);
void AddUnitSymbolReference(TMosUnit* unit, TSymbol* symbol);
void RemoveUnitSymbolReference(TMosUnit* unit, TSymbol* symbol);
void AddDesignerSymbolReference(CJavaPanelcraft* designer, TSymbol* symbol);
void RemoveDesignerSymbolReference(CJavaPanelcraft* designer, TSymbol* symbol);
void AddDesignerProcedureReference(CJavaPanelcraft* designer, TMosProcedure* procedure);
void RemoveDesignerProcedureReference(CJavaPanelcraft* designer, TMosProcedure* procedure);

// What a chart node's expressions name, resolved by the expression language:
// the procedures its method calls and procedure calls reach and the symbols
// its variables name (null where nothing was found), each in order.
// A member a path takes through an object: the object's class and the
// member's id, which name the member even once it is gone.
struct TMemberStep {
    std::string ClassName;
    std::int32_t Id = 0;
};
struct TNodeReferences {
    std::vector<TMosProcedure*> MethodCalls;
    std::vector<TMosProcedure*> ProcedureCalls;
    std::vector<TSymbol*> Variables;
    // Of the variables and the call targets, each member taken through an
    // object whose class is known.
    std::vector<TMemberStep> Members;
    // Each method call whose target's class is known, by that class and the
    // called procedure's id.
    std::vector<TMemberStep> Calls;
};

// Collection in two halves, installed by the flowchart editor: the scan
// reads a node's expressions and touches nothing shared, so it may run on
// the thread reading a unit, and appends what it found to a buffer; the
// resolver finds what such a scan names. A node with nothing to scan
// appends nothing.
using TNodeScan = std::vector<std::int32_t>;
using TNodeScanner = std::function<void(VDFlowNodeModel* node, TNodeScan& out)>;
// The resolver fills found, which it is given empty.
using TNodeResolver = std::function<void(VDProcFlowChartModel* chart, const std::int32_t* scan, std::size_t size,
                                         TNodeReferences& found)>;
// Empty functions remove them; without a resolver a node names nothing.
void SetNodeReferenceScanner(TNodeScanner scanner, TNodeResolver resolver);
void ScanNode(VDFlowNodeModel* node, TNodeScan& out);
// What the node names now, as its uses are counted; nothing without them.
TNodeReferences NodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node);
// While a load deferral is open on the thread (TLoadDeferral), the node is
// scanned and kept there, counted when the deferral is applied.
void AddNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node);
void AddScannedNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node, const std::int32_t* scan,
                              std::size_t size);
// A node still kept by the thread's deferral is only dropped from it.
void RemoveNodeReferences(VDProcFlowChartModel* chart, VDFlowNodeModel* node);

bool IsSymbolProtected(const TSymbol* symbol);
bool IsProcedureProtected(const TMosProcedure* procedure);
bool IsUnitProtected(const TMosUnit* unit);
bool IsSymbolUnused(const TSymbol* symbol);
bool IsProcedureUnused(const TMosProcedure* procedure);
bool IsUnitUnused(const TMosUnit* unit);

void RemoveUnusedSymbols(TSymbolTable* table);
void RemoveUnusedProcedureSymbols(TMosProcedure* procedure);
void RemoveUnusedUnitSymbols(TMosUnit* unit);
// Every unit of the project, in the order of its unit names.
void RemoveUnusedApplicationSymbols(const TMosApplication* project);
