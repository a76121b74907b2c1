#include "model/symboltable.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/stdict.h"
#include "model/identifiers.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

namespace {

constexpr int NameBins = 127;

// Stored names that clash become x1, x12, x123, ... (each candidate appends
// its try number to the one before). Walking those candidates again for
// every symbol of one name costs the square of their number in probes of
// ever longer names; so each stored name keeps where its walk stopped, and
// which candidates behind that point became free again (a later symbol of
// the same id replaced their holder).
class TClashRepair {
public:
    explicit TClashRepair(TStDictionary& names) : Names(names) {}
    // The first candidate of the stored name that no symbol holds, for the
    // symbol that takes it.
    std::string FreeName(const std::string& stored, const TSymbol* taker);
    // The symbol leaves the index: the candidates it held are free again.
    void Released(const TSymbol* symbol);

private:
    struct TWalk {
        const std::string* Stored = nullptr;
        int Tries = 0;
        std::string Candidate; // the candidate of Tries
        std::map<int, std::string> Freed;
    };
    struct TPassed {
        TWalk* Walk;
        int Tries;
    };
    bool Taken(const std::string& candidate, TWalk& walk, int tries);

    TStDictionary& Names;
    std::unordered_map<std::string, TWalk> Walks;
    std::unordered_map<const TSymbol*, std::vector<TPassed>> Holders;
};

bool TClashRepair::Taken(const std::string& candidate, TWalk& walk, int tries)
{
    void* holder = nullptr;
    if (!Names.Exists(candidate, holder))
        return false;
    Holders[static_cast<const TSymbol*>(holder)].push_back({&walk, tries});
    return true;
}

std::string TClashRepair::FreeName(const std::string& stored, const TSymbol* taker)
{
    void* holder = nullptr;
    if (!Names.Exists(stored, holder))
        return stored;
    auto [entry, fresh] = Walks.try_emplace(stored);
    TWalk& walk = entry->second;
    if (fresh) {
        walk.Stored = &entry->first;
        walk.Candidate = stored;
    }
    while (!walk.Freed.empty()) {
        auto first = walk.Freed.begin();
        const int tries = first->first;
        std::string candidate = std::move(first->second);
        walk.Freed.erase(first);
        if (!Taken(candidate, walk, tries)) {
            // Behind the walk's end: its new holder must be known.
            Holders[taker].push_back({&walk, tries});
            return candidate;
        }
    }
    while (Taken(walk.Candidate, walk, walk.Tries)) {
        ++walk.Tries;
        walk.Candidate += std::to_string(walk.Tries);
    }
    return walk.Candidate;
}

void TClashRepair::Released(const TSymbol* symbol)
{
    const auto found = Holders.find(symbol);
    if (found == Holders.end())
        return;
    for (const TPassed& passed : found->second) {
        if (passed.Tries >= passed.Walk->Tries || passed.Walk->Freed.count(passed.Tries))
            continue;
        std::string candidate = *passed.Walk->Stored;
        for (int i = 1; i <= passed.Tries; ++i)
            candidate += std::to_string(i);
        passed.Walk->Freed.emplace(passed.Tries, std::move(candidate));
    }
    Holders.erase(found);
}

} // namespace

TSymbolTable::TSymbolTable() : Names(std::make_unique<TStDictionary>(NameBins))
{
    Names->dySetEqual(AnsiCompareStr);
    // Names are case-sensitive: so is the hash, which spares the case-blind
    // default an upper-cased copy of every name looked up.
    Names->dySetHash(AnsiHashStr);
}

TSymbolTable::~TSymbolTable()
{
    Listeners.Free();
    DropAll();
}

void TSymbolTable::DropAll()
{
    const symbol_list symbols = std::move(Symbols);
    Symbols.clear();
    Names->Clear();
    if (View)
        return;
    for (const auto& [id, symbol] : symbols)
        delete symbol;
}

bool TSymbolTable::AddSymbol(std::unique_ptr<TSymbol>& symbol)
{
    if (!View) {
        ++LastId;
        symbol->SetId(LastId);
        symbol->SetOwner(this);
    }
    void* existing = nullptr;
    if (Names->Exists(symbol->GetName(), existing))
        return false;
    TSymbol* added = symbol.release();
    Enter(added);
    Notify(teSymbolAdded, added);
    return true;
}

bool TSymbolTable::AddSymbolKeepingId(std::unique_ptr<TSymbol>& symbol)
{
    void* existing = nullptr;
    if (Names->Exists(symbol->GetName(), existing))
        return false;
    if (!View) {
        LastId = std::max(LastId, symbol->GetId());
        symbol->SetOwner(this);
    }
    TSymbol* added = symbol.release();
    Enter(added);
    Notify(teSymbolAdded, added);
    return true;
}

// Name index and list; an id already listed gives way to the newcomer.
void TSymbolTable::Enter(TSymbol* symbol)
{
    Names->Add(symbol->GetName(), symbol);
    const auto found = Symbols.find(symbol->GetId());
    if (found != Symbols.end() && found->second != symbol) {
        TSymbol* replaced = found->second;
        Unindex(replaced);
        if (!View)
            delete replaced;
    }
    Symbols[symbol->GetId()] = symbol;
}

// The index entry that holds the symbol, also when its name was changed by
// hand since it was entered.
void TSymbolTable::Unindex(TSymbol* symbol)
{
    void* data = nullptr;
    if (Names->Exists(symbol->GetName(), data) && data == symbol) {
        Names->Delete(symbol->GetName());
        return;
    }
    std::string indexed;
    if (Names->Find(symbol, indexed))
        Names->Delete(indexed);
}

TSymbol* TSymbolTable::FindById(std::int32_t id) const
{
    const auto found = Symbols.find(id);
    return found == Symbols.end() ? nullptr : found->second;
}

TSymbol* TSymbolTable::FindByName(const std::string& name)
{
    void* data = nullptr;
    if (!Names->Exists(name, data))
        return nullptr;
    return FindById(static_cast<TSymbol*>(data)->GetId());
}

std::int32_t TSymbolTable::GetIdByName(const std::string& name)
{
    const TSymbol* symbol = FindByName(name);
    return symbol ? symbol->GetId() : 0;
}

bool TSymbolTable::Contains(const std::string& name) { return FindByName(name) != nullptr; }

bool TSymbolTable::RemoveById(std::int32_t id)
{
    const auto found = Symbols.find(id);
    if (found == Symbols.end())
        return false;
    std::unique_ptr<TSymbol> owned;
    TSymbol* symbol = found->second;
    if (!View)
        owned.reset(symbol);
    Unindex(symbol);
    Symbols.erase(found);
    Notify(teSymbolRemoved, symbol);
    return true;
}

void TSymbolTable::RemoveSymbol(TSymbol* symbol)
{
    if (symbol && FindById(symbol->GetId()) == symbol)
        RemoveById(symbol->GetId());
}

bool TSymbolTable::RenameSymbol(TSymbol* symbol, const std::string& newName)
{
    if (!symbol || FindById(symbol->GetId()) != symbol)
        return false;
    void* holder = nullptr;
    if (Names->Exists(newName, holder) && holder != symbol)
        return false;
    Unindex(symbol);
    symbol->SetName(newName);
    Names->Add(newName, symbol);
    return true;
}

void TSymbolTable::Clear()
{
    const bool wasOn = NotifyOn;
    SetNotify(false);
    DropAll();
    SetNotify(wasOn);
}

std::unique_ptr<TSymbolTable> TSymbolTable::MakeView(const TSymbolTable& source,
                                                     const std::function<bool(const TSymbol&)>& take)
{
    auto view = std::make_unique<TSymbolTable>();
    view->View = true;
    for (const auto& [id, symbol] : source.Symbols) {
        if (!take(*symbol))
            continue;
        void* existing = nullptr;
        if (!view->Names->Exists(symbol->GetName(), existing))
            view->Enter(symbol);
    }
    view->LastId = source.LastId;
    return view;
}

std::unique_ptr<TSymbolTable> TSymbolTable::FilterByScope(std::uint8_t scope) const
{
    return MakeView(*this, [scope](const TSymbol& s) { return s.GetScope() == scope; });
}

std::unique_ptr<TSymbolTable> TSymbolTable::FilterByType(int typeCode, const std::string& className, int mode) const
{
    return MakeView(*this, [&](const TSymbol& s) { return s.MatchesType(typeCode, className, mode); });
}

void TSymbolTable::SaveToStream(TStream* stream, bool compact) const
{
    stream->WriteInt32(GetCount());
    for (const auto& [id, symbol] : Symbols)
        symbol->SaveToStream(stream, compact);
}

void TSymbolTable::LoadFromStream(TStream* stream, bool renumber, bool convert)
{
    LastId = 0;
    const std::int32_t count = stream->ReadInt32();
    if (count < 0)
        throw Exception("the file is damaged (a count of " + std::to_string(count) + ")");
    std::int32_t highest = 0;
    TClashRepair repair(*Names);
    for (std::int32_t i = 0; i < count; ++i) {
        auto symbol = std::make_unique<TSymbol>();
        symbol->LoadFromStream(stream, renumber);
        if (convert && symbol->GetName() == CaptionToOldIdentifier(symbol->GetCaption()))
            symbol->SetName(CaptionToIdentifier(symbol->GetCaption()));
        if (renumber)
            symbol->SetId(++LastId);
        symbol->SetOwner(this);
        symbol->SetName(repair.FreeName(symbol->GetName(), symbol.get()));
        if (!renumber && symbol->GetId() > MaxStoredId)
            throw Exception("the file is damaged (symbol id " + std::to_string(symbol->GetId()) + ")");
        highest = i == 0 ? symbol->GetId() : std::max(highest, symbol->GetId());
        const TSymbol* replaced = FindById(symbol->GetId());
        if (replaced)
            repair.Released(replaced);
        Enter(symbol.release());
    }
    // The next symbol added gets the highest id read + 2.
    if (count > 0 && !renumber)
        LastId = highest + 1;
}

void TSymbolTable::SetNotify(bool on)
{
    if (on == NotifyOn)
        return;
    if (!on) {
        Notify(teNotifyOff, nullptr);
        NotifyOn = false;
        return;
    }
    NotifyOn = true;
    Notify(teNotifyOn, nullptr);
}

void TSymbolTable::Notify(int event, TSymbol* symbol)
{
    if (!NotifyOn)
        return;
    Listeners.Walk([&](TSymbolTableListener* listener) {
        if (listener->Callback)
            listener->Callback(listener->UserData, this, event, symbol);
    });
}
