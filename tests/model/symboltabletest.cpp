#include "modeltest.h"

#include <map>
#include <set>

#include "model/identifiers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace {

std::unique_ptr<TSymbol> ScopedVar(const std::string& name, std::uint8_t scope = scLocal, std::uint8_t code = tcInteger)
{
    return std::make_unique<TSymbol>(name, true, false, false, scope, "", code, name);
}

void Add(TSymbolTable& t, const std::string& name, std::uint8_t scope = scLocal)
{
    auto s = ScopedVar(name, scope);
    ASSERT_TRUE(t.AddSymbol(s)) << name;
}

struct EventLog {
    TSymbolTableListener Listener;
    std::vector<std::pair<int, std::string>> Events;

    TSymbolTable* Table;
    explicit EventLog(TSymbolTable& t) : Table(&t)
    {
        Listener.UserData = this;
        Listener.Callback = [](void* self, TSymbolTable*, int event, TSymbol* s) {
            static_cast<EventLog*>(self)->Events.emplace_back(event, s ? s->GetName() : "");
        };
        t.AddListener(&Listener);
    }
    ~EventLog() { Table->RemoveListener(&Listener); }
};

// A table stored by hand: symbols with the given names and ids, full form.
std::unique_ptr<TMemoryStream> Stored(const std::vector<std::pair<std::string, std::int32_t>>& symbols)
{
    auto out = std::make_unique<TMemoryStream>();
    TMemoryStream& s = *out;
    s.WriteInt32(static_cast<std::int32_t>(symbols.size()));
    for (const auto& [name, id] : symbols) {
        TSymbol sym(name, true, false, false, scLocal, "", tcInteger, name);
        sym.SetId(id);
        sym.SaveToStream(&s, false);
    }
    s.SetPosition(0);
    return out;
}

class SymbolTableTest : public ModelTest {};

TEST_F(SymbolTableTest, NamesAreCaseSensitiveAndRefusedNamesUseUpIds)
{
    TSymbolTable t;
    Add(t, "a");
    Add(t, "A");
    auto again = ScopedVar("a");
    TSymbol* raw = again.get();
    EXPECT_FALSE(t.AddSymbol(again));
    EXPECT_EQ(again.get(), raw); // still the caller's
    EXPECT_EQ(t.GetLastId(), 3);
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.FindByName("A")->GetId(), 2);
    EXPECT_EQ(t.GetIdByName("b"), 0);
    EXPECT_EQ(t.FindById(1)->GetOwner(), &t);
}

TEST_F(SymbolTableTest, RenamedSymbolIsFoundByItsNewNameOnly)
{
    TSymbolTable t;
    Add(t, "okButton");
    Add(t, "cancelButton");
    TSymbol* symbol = t.FindByName("okButton");
    ASSERT_TRUE(t.RenameSymbol(symbol, "goButton"));
    EXPECT_EQ(t.FindByName("goButton"), symbol);
    EXPECT_EQ(symbol->GetId(), 1);
    EXPECT_EQ(t.FindByName("okButton"), nullptr);
    auto reuse = ScopedVar("okButton");
    EXPECT_TRUE(t.AddSymbol(reuse)) << "the old name is free again";
    auto clash = ScopedVar("goButton");
    EXPECT_FALSE(t.AddSymbol(clash)) << "the new name is taken";
    EXPECT_FALSE(t.RenameSymbol(symbol, "cancelButton"));
    EXPECT_EQ(symbol->GetName(), "goButton");
    t.RemoveSymbol(symbol);
    EXPECT_EQ(t.FindByName("goButton"), nullptr);
    TSymbol other("stranger", true, false, false, scLocal, "", tcInteger, "stranger");
    EXPECT_FALSE(t.RenameSymbol(&other, "x")) << "a symbol of no table";
}

TEST_F(SymbolTableTest, StoredClashesAreRenamed)
{
    auto s = Stored({{"a", 1}, {"a", 2}, {"a", 3}});
    TSymbolTable t;
    t.LoadFromStream(s.get(), false, false);
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.FindById(1)->GetName(), "a");
    EXPECT_EQ(t.FindById(2)->GetName(), "a1");
    EXPECT_EQ(t.FindById(3)->GetName(), "a12");
    EXPECT_TRUE(t.Contains("a12"));
}

// The repair as stated: walk x, x1, x12, ... from the start for every
// symbol; a later symbol of the same id replaces the earlier one.
std::map<std::int32_t, std::string> RepairedByTheRule(const std::vector<std::pair<std::string, std::int32_t>>& stored)
{
    std::map<std::int32_t, std::string> byId;
    std::set<std::string> taken;
    for (const auto& [stored_name, id] : stored) {
        std::string name = stored_name;
        for (int retry = 1; taken.count(name); ++retry)
            name += std::to_string(retry);
        if (byId.count(id))
            taken.erase(byId[id]);
        byId[id] = name;
        taken.insert(name);
    }
    return byId;
}

TEST_F(SymbolTableTest, StoredClashesGetTheNamesOfTheWalkWhateverTheMix)
{
    std::vector<std::pair<std::string, std::int32_t>> many;
    for (int i = 1; i <= 300; ++i)
        many.emplace_back("x", i);
    // Stored names that are themselves candidates of another name.
    const std::vector<std::pair<std::string, std::int32_t>> candidates = {
        {"x1", 1}, {"x", 2}, {"x", 3}, {"x12", 4}, {"x", 5}, {"x1", 6}, {"x", 7}, {"x123", 8}, {"x", 9}};
    // Ids met again free the names their first symbols held.
    std::vector<std::pair<std::string, std::int32_t>> replaced;
    const char* const names[] = {"x", "x1", "x12", "y", "x", "x"};
    std::uint32_t seed = 12345;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        replaced.emplace_back(names[(seed >> 8) % 6], static_cast<std::int32_t>((seed >> 16) % 60 + 1));
    }
    const std::pair<const char*, std::vector<std::pair<std::string, std::int32_t>>> cases[] = {
        {"one name many times", many},
        {"stored candidates", candidates},
        {"replaced symbols", replaced},
    };
    for (const auto& [what, stored] : cases) {
        SCOPED_TRACE(what);
        auto s = Stored(stored);
        TSymbolTable t;
        t.LoadFromStream(s.get(), false, false);
        const auto expected = RepairedByTheRule(stored);
        ASSERT_EQ(t.GetCount(), static_cast<std::int32_t>(expected.size()));
        for (const auto& [id, name] : expected) {
            ASSERT_NE(t.FindById(id), nullptr) << id;
            EXPECT_EQ(t.FindById(id)->GetName(), name) << id;
            EXPECT_EQ(t.FindByName(name), t.FindById(id)) << name;
        }
    }
}

TEST_F(SymbolTableTest, NextIdAfterLoadIsHighestPlusTwo)
{
    auto s = Stored({{"x", 4}, {"y", 9}});
    TSymbolTable t;
    t.LoadFromStream(s.get(), false, false);
    auto z = ScopedVar("z");
    ASSERT_TRUE(t.AddSymbol(z));
    EXPECT_EQ(t.FindByName("z")->GetId(), 11);
}

TEST_F(SymbolTableTest, RenumberGivesIdsInStoredOrder)
{
    TMemoryStream s;
    s.WriteInt32(3);
    for (const std::pair<const char*, int>& p : {std::pair{"p", 40}, {"q", 7}, {"r", 12}}) {
        TSymbol sym(p.first, true, false, false, scPublic, "", tcInteger, p.first);
        sym.SetId(p.second);
        sym.SaveToStream(&s, true);
    }
    s.SetPosition(0);
    TSymbolTable t;
    t.LoadFromStream(&s, true, false);
    EXPECT_EQ(t.FindById(1)->GetName(), "p");
    EXPECT_EQ(t.FindById(2)->GetName(), "q");
    EXPECT_EQ(t.FindById(3)->GetName(), "r");
    EXPECT_EQ(t.FindById(3)->GetReference(), "#3");
    EXPECT_EQ(t.GetLastId(), 3);
}

TEST_F(SymbolTableTest, ConvertRenamesOnlyNamesOfTheOldRule)
{
    TMemoryStream s;
    s.WriteInt32(2);
    TSymbol old("_myVar", true, false, false, scLocal, "", tcInteger, "My var");
    old.SetId(1);
    old.SaveToStream(&s, false);
    TSymbol byHand("counter", true, false, false, scLocal, "", tcInteger, "My count");
    byHand.SetId(2);
    byHand.SaveToStream(&s, false);
    s.SetPosition(0);
    TSymbolTable t;
    t.LoadFromStream(&s, false, true);
    EXPECT_EQ(t.FindById(1)->GetName(), CaptionToIdentifier("My var"));
    EXPECT_EQ(t.FindById(1)->GetName(), "_My_var_");
    EXPECT_EQ(t.FindById(2)->GetName(), "counter");
}

TEST_F(SymbolTableTest, SaveLoadRoundTrip)
{
    TSymbolTable t;
    Add(t, "one");
    Add(t, "two", scParameter);
    TMemoryStream s;
    t.SaveToStream(&s, false);
    s.SetPosition(0);
    TSymbolTable back;
    back.LoadFromStream(&s, false, false);
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.FindByName("two")->GetScope(), scParameter);
    EXPECT_EQ(back.FindByName("two")->GetOwner(), &back);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
}

TEST_F(SymbolTableTest, DuplicateStoredIdKeepsTheLaterSymbolOnly)
{
    auto s = Stored({{"first", 5}, {"second", 5}});
    TSymbolTable t;
    t.LoadFromStream(s.get(), false, false);
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.FindById(5)->GetName(), "second");
    EXPECT_EQ(t.FindByName("first"), nullptr);
    Add(t, "first"); // the name is free again
}

TEST_F(SymbolTableTest, NegativeCountIsRefused)
{
    TMemoryStream s;
    s.WriteInt32(-3);
    s.SetPosition(0);
    TSymbolTable t;
    EXPECT_THROW(t.LoadFromStream(&s, false, false), Exception);
    EXPECT_EQ(t.GetCount(), 0);
}

TEST_F(SymbolTableTest, EventsOnlyWhileNotifying)
{
    TSymbolTable t;
    EventLog log(t);
    Add(t, "quiet");
    EXPECT_TRUE(log.Events.empty());
    t.SetNotify(true);
    t.SetNotify(true);
    Add(t, "x");
    t.RemoveById(t.GetIdByName("x"));
    EXPECT_FALSE(t.RemoveById(99));
    t.SetNotify(false);
    const std::vector<std::pair<int, std::string>> expected = {{1, ""}, {2, "x"}, {3, "x"}, {0, ""}};
    EXPECT_EQ(log.Events, expected);
}

TEST_F(SymbolTableTest, ClearSendsOffAndOnButNoRemovals)
{
    TSymbolTable t;
    Add(t, "a");
    Add(t, "b");
    t.SetNotify(true);
    EventLog log(t);
    t.Clear();
    const std::vector<std::pair<int, std::string>> expected = {{0, ""}, {1, ""}};
    EXPECT_EQ(log.Events, expected);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetLastId(), 2);
    EXPECT_FALSE(t.Contains("a"));
}

TEST_F(SymbolTableTest, ListenerRemovingItselfOrAnotherDuringAWalk)
{
    TSymbolTable t;
    t.SetNotify(true);
    // Two listeners; whichever is called first removes the other, so only
    // one is called per walk.
    int calls = 0;
    TSymbolTableListener a;
    TSymbolTableListener b;
    a.Callback = [&](void*, TSymbolTable* table, int, TSymbol*) {
        ++calls;
        table->RemoveListener(&b);
    };
    b.Callback = [&](void*, TSymbolTable* table, int, TSymbol*) {
        ++calls;
        table->RemoveListener(&a);
    };
    t.AddListener(&a);
    t.AddListener(&b);
    Add(t, "x");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(t.HasListeners());

    // The remaining one removes itself: the set is freed and not called again.
    calls = 0;
    TSymbolTableListener self;
    self.Callback = [&](void*, TSymbolTable* table, int, TSymbol*) {
        ++calls;
        table->RemoveListener(&self);
    };
    TSymbolTable u;
    u.SetNotify(true);
    u.AddListener(&self);
    Add(u, "y");
    Add(u, "z");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(u.HasListeners());
}

TEST_F(SymbolTableTest, ViewsListWithoutOwning)
{
    auto t = std::make_unique<TSymbolTable>();
    Add(*t, "l");
    Add(*t, "p", scParameter);
    Add(*t, "q", scParameter);
    auto view = t->FilterByScope(scParameter);
    EXPECT_TRUE(view->IsView());
    EXPECT_EQ(view->GetCount(), 2);
    EXPECT_EQ(view->GetLastId(), 3);
    EXPECT_EQ(view->FindById(2)->GetOwner(), t.get());
    EXPECT_TRUE(view->RemoveById(2)); // drops the entry only
    view.reset();
    EXPECT_EQ(t->FindById(2)->GetName(), "p");
    auto numeric = t->FilterByType(tcFloat, "", mmWidening);
    EXPECT_EQ(numeric->GetCount(), 3);
}

TEST_F(SymbolTableTest, RemovingASymbolRenamedByHand)
{
    TSymbolTable t;
    Add(t, "old");
    TSymbol* s = t.FindByName("old");
    s->SetName("new"); // the designer renames without telling the table
    EXPECT_TRUE(t.RemoveById(s->GetId()));
    Add(t, "old");
    EXPECT_EQ(t.GetCount(), 1);
}

} // namespace
