#pragma once
// TMosProcedure: one procedure of a unit, one Java method: names, id and
// reference, locals and parameters, the result symbol, the compiled token
// stream, flags and the peer that holds the flowchart. A case branch shares
// its parent's locals.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/flag.h"
#include "model/listenerset.h"
#include "model/symboltable.h"

class TMemoryStream;
class TMosProcedurePeerBase;
class TMosUnit;
class TStream;
class TSymbol;
class VDInlineCode;
class TMosProcedure;

// Procedure events.
enum : int {
    peDestroyed = 0,
    peCaptionChanged = 1,
    peParametersChanged = 2,
};

// Access bytes.
enum : std::uint8_t { acPublic = 2, acPrivate = 3 };

struct TMosProcedureListener {
    using TCallback = std::function<void(void* userData, TMosProcedure* procedure, int event)>;
    void* UserData = nullptr;
    TCallback Callback;
};

// One recorded call (the unit file's procedure-call section); only stored.
struct TProcCall {
    std::int32_t ProcedureId = 0;
    std::array<std::string, 3> Texts;
};
using TProcTable = std::vector<TProcCall>;

// The previous name of the procedure whose SetName is notifying (event 20).
extern std::string ProcedureOldName;

// Tree-node data that names a procedure (not owned).
class TMosProcedureObject {
public:
    explicit TMosProcedureObject(TMosProcedure* procedure) : Procedure(procedure) {}
    TMosProcedure* Procedure;
};

constexpr int ProcedureReservedSize = 252;

class TMosProcedure {
public:
    // The form used for loading: marked modified at once (its locals'
    // notifications go on), which also marks the unit.
    explicit TMosProcedure(TMosUnit* unit);
    TMosProcedure(TMosUnit* unit, const std::string& name, std::int32_t id, std::uint8_t access,
                  std::unique_ptr<TSymbol> result, const std::string& caption);
    ~TMosProcedure();
    TMosProcedure(const TMosProcedure&) = delete;
    TMosProcedure& operator=(const TMosProcedure&) = delete;

    TMosUnit* GetUnit() const { return Unit; }
    void SetUnit(TMosUnit* unit) { Unit = unit; }
    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name);
    const std::string& GetCaption() const { return Caption; }
    void SetCaption(const std::string& caption);
    const std::string& GetThirdText() const { return ThirdText; }
    void SetThirdText(const std::string& text) { ThirdText = text; }
    const std::string& GetReference() const { return Reference; }
    std::int32_t GetId() const { return Id; }
    void SetId(std::int32_t id);
    void BuildReference();
    TSymbolTable* GetLocals() const { return Locals.get(); }
    TSymbol* GetResult() const { return Result; }
    TMemoryStream& GetCode() const { return *Code; }
    std::uint8_t GetAccess() const { return Access; }
    void SetAccess(std::uint8_t access) { Access = access; }
    std::int32_t GetReservedValue() const { return ReservedValue; }
    TFlag& GetFlags() { return Flags; }
    const TFlag& GetFlags() const { return Flags; }
    const TProcTable& GetCalls() const { return Calls; }
    void AddCall(const TProcCall& call) { Calls.push_back(call); }
    TMosProcedurePeerBase* GetPeer() const { return Peer.get(); }

    bool IsCaseBranch() const { return Flags.Test(pfCaseBranch); }
    bool IsConstructor() const { return Flags.Test(pfConstructor); }
    bool IsModified() const { return Flags.Test(pfModified); }
    void SetModified(bool modified);
    void ParametersChanged();

    std::string GetParameterTypes() const;
    std::string GetSignature() const;
    std::string GetDeclarationText() const;

    // A new procedure "Case " + name of the unit that shares these locals.
    TMosProcedure* CreateCaseBranch(const std::string& name);
    // Drops its own locals and shares the parent's (flag bit 6).
    void ShareLocals(TMosProcedure* parent);
    VDInlineCode* NewInlineCodePage();

    void AddListener(TMosProcedureListener* listener) { Listeners.Add(listener); }
    void RemoveListener(TMosProcedureListener* listener) { Listeners.Remove(listener); }
    void Notify(int event);

    void SaveToStream(TStream* stream);
    void LoadFromStream(TStream* stream, bool convert);

private:
    void RegisterLocalsListener();
    void OnLocalsEvent(int event, TSymbol* symbol);
    void NotifyUnit(int event);

    TMosUnit* Unit = nullptr;
    std::string Name;
    std::string Caption;
    std::string ThirdText;
    std::string Reference;
    std::int32_t Id = 0;
    std::shared_ptr<TSymbolTable> Locals; // shared by case branches
    TSymbolTableListener LocalsListener;
    TSymbol* Result = nullptr;
    std::unique_ptr<TMemoryStream> Code;
    std::uint8_t Access = acPublic;
    std::int32_t ReservedValue = 0;
    TFlag Flags;
    std::array<std::uint8_t, ProcedureReservedSize> Reserved{};
    TProcTable Calls;
    std::unique_ptr<TMosProcedurePeerBase> Peer;
    TListenerSet<TMosProcedureListener> Listeners;
};
