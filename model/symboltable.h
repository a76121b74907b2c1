#pragma once
// TSymbolTable: the symbols of one scope by id (ascending) and by name
// (case-sensitive). It gives ids, stores and loads itself, repairs name
// clashes in stored data and tells its listeners of changes. A view lists a
// subset of another table's symbols without owning them or giving ids.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "model/listenerset.h"

class TStDictionary;
class TStream;
class TSymbol;
class TSymbolTable;

using symbol_list = std::map<std::int32_t, TSymbol*>;

// Table events.
enum : int {
    teNotifyOff = 0,
    teNotifyOn = 1,
    teSymbolAdded = 2,
    teSymbolRemoved = 3,
    teUseChanged = 4,
};

struct TSymbolTableListener {
    using TCallback = std::function<void(void* userData, TSymbolTable* table, int event, TSymbol* symbol)>;
    void* UserData = nullptr;
    TCallback Callback;
};

class TSymbolTable {
public:
    TSymbolTable();
    ~TSymbolTable();
    TSymbolTable(const TSymbolTable&) = delete;
    TSymbolTable& operator=(const TSymbolTable&) = delete;

    // Gives the symbol the next id (even when its name is refused) and takes
    // it. A name already present: false, and the symbol stays the caller's.
    bool AddSymbol(std::unique_ptr<TSymbol>& symbol);
    // The same for a copy that keeps the id it has (a live class's members
    // are its unit's, named by the same ids).
    bool AddSymbolKeepingId(std::unique_ptr<TSymbol>& symbol);
    TSymbol* FindById(std::int32_t id) const;
    TSymbol* FindByName(const std::string& name);
    std::int32_t GetIdByName(const std::string& name);
    bool Contains(const std::string& name);
    // Event 3, then the symbol is freed (a view only drops it).
    bool RemoveById(std::int32_t id);
    void RemoveSymbol(TSymbol* symbol);
    // Gives a symbol of this table a new name with the index following;
    // false (nothing changed) when another symbol holds that name.
    bool RenameSymbol(TSymbol* symbol, const std::string& newName);
    // Frees every symbol without event 3; the last id stays.
    void Clear();

    const symbol_list& GetSymbolList() const { return Symbols; }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(Symbols.size()); }
    std::int32_t GetLastId() const { return LastId; }
    bool IsView() const { return View; }

    // Views in id order; the caller frees them, the symbols stay here.
    static std::unique_ptr<TSymbolTable> MakeView(const TSymbolTable& source,
                                                  const std::function<bool(const TSymbol&)>& take);
    std::unique_ptr<TSymbolTable> FilterByScope(std::uint8_t scope) const;
    std::unique_ptr<TSymbolTable> FilterByType(int typeCode, const std::string& className, int mode) const;

    void SaveToStream(TStream* stream, bool compact) const;
    // Into an empty table; sends no event. Renumber reads compact records
    // and gives ids 1..n; convert renames symbols named by the old rule.
    void LoadFromStream(TStream* stream, bool renumber, bool convert);

    void AddListener(TSymbolTableListener* listener) { Listeners.Add(listener); }
    void RemoveListener(TSymbolTableListener* listener) { Listeners.Remove(listener); }
    bool HasListeners() const { return Listeners.Exists(); }
    bool GetNotify() const { return NotifyOn; }
    void SetNotify(bool on);
    void Notify(int event, TSymbol* symbol);

private:
    void Enter(TSymbol* symbol);
    void Unindex(TSymbol* symbol);
    void DropAll();

    symbol_list Symbols;
    std::unique_ptr<TStDictionary> Names;
    bool View = false;
    TListenerSet<TSymbolTableListener> Listeners;
    bool NotifyOn = false;
    std::int32_t LastId = 0;
};
