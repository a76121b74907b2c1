#include "modeltest.h"
#include "memorystore.h"

#include "model/classlookup.h"
#include "model/inlinecode.h"
#include "model/inlinecodestore.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"

namespace {

struct UnitEvents {
    TMosUnitListener Listener;
    std::vector<int> Events;
    TMosUnit* Unit;
    explicit UnitEvents(TMosUnit& u) : Unit(&u)
    {
        Listener.UserData = this;
        Listener.Callback = [](void* self, TMosUnit*, int event, TMosProcedure*) {
            static_cast<UnitEvents*>(self)->Events.push_back(event);
        };
        u.AddListener(&Listener);
    }
    ~UnitEvents() { Unit->RemoveListener(&Listener); }
};

class UnitTest : public ModelTest {};

TEST_F(UnitTest, NewUnitIsNotModified)
{
    TMosUnit u("Main", "app.Main", true, ukFlowchart, "java.lang.Object");
    EXPECT_FALSE(u.IsModified());
    EXPECT_TRUE(u.IsMainUnit());
    EXPECT_TRUE(u.GetNotify());
    EXPECT_TRUE(u.GetSymbols()->GetNotify());
    EXPECT_EQ(u.GetClassType(), TMosType(tcClass, "app.Main", false));
}

TEST_F(UnitTest, ProceduresGetIdsAndEvents)
{
    TMosUnit u("Main", "Main", false, ukFlowchart, "");
    UnitEvents events(u);
    TMosProcedure* a = u.CreateProcedure("a", "A", true, true, acPrivate, nullptr);
    TMosProcedure* b = u.CreateProcedure("b", "B", false, false, acPublic, nullptr);
    EXPECT_EQ(a->GetId(), 1);
    EXPECT_EQ(b->GetId(), 2);
    EXPECT_TRUE(a->GetFlags().Test(pfFinal));
    EXPECT_TRUE(a->GetFlags().Test(pfConstructor));
    EXPECT_EQ(a->GetAccess(), acPrivate);
    EXPECT_TRUE(u.IsModified());
    EXPECT_EQ(u.FindProcedure(2), b);
    auto extra = std::make_unique<TMosProcedure>(nullptr, "c", 77, acPublic, nullptr, "C");
    TMosProcedure* c = u.AddProcedure(std::move(extra));
    EXPECT_EQ(c->GetId(), 3);
    EXPECT_EQ(c->GetReference(), "$3");
    EXPECT_EQ(c->GetUnit(), &u);
    EXPECT_TRUE(u.RemoveProcedure(b));
    EXPECT_EQ(u.FindProcedure(2), nullptr);
    EXPECT_EQ(events.Events, (std::vector<int>{2, 2, 2, 3}));
}

TEST_F(UnitTest, RemovingAnotherUnitsProcedureIsRefusedSilently)
{
    TMosUnit u("A", "A", false, ukFlowchart, "");
    TMosUnit v("B", "B", false, ukFlowchart, "");
    TMosProcedure* p = v.CreateProcedure("p", "P", false, false, acPublic, nullptr);
    UnitEvents events(u);
    EXPECT_FALSE(u.RemoveProcedure(p));
    EXPECT_TRUE(events.Events.empty());
    EXPECT_EQ(v.FindProcedure(p->GetId()), p);
}

TEST_F(UnitTest, FindBySignatureComparesSanitisedNames)
{
    TMosUnit u("A", "A", false, ukFlowchart, "");
    TMosProcedure* p = u.CreateProcedure("my_proc", "My Proc", false, false, acPublic, nullptr);
    auto n = Sym("n", scParameter, tcInteger);
    p->GetLocals()->AddSymbol(n);
    EXPECT_EQ(u.FindProcedureBySignature("my proc", "I"), p);
    EXPECT_EQ(u.FindProcedureBySignature("my proc", ""), nullptr);
    TProcList found;
    u.FindProceduresByName(&found, "my_proc");
    u.FindProceduresByName(&found, "my proc");
    EXPECT_EQ(found, TProcList{p});
}

TEST_F(UnitTest, ConstantsSymbol)
{
    TMosUnit u("A", "A", false, ukFlowchart, "");
    u.CreateConstantsSymbol("Constants");
    TSymbol* c = u.GetConstantsSymbol();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsWritable());
    EXPECT_EQ(c->GetScope(), scPublic);
    EXPECT_EQ(c->GetTypeCode(), tcClass);
    EXPECT_EQ(c->GetTypeName(), "Constants");
    const auto& value = c->GetValueStream()->Bytes();
    EXPECT_EQ(std::string(value.begin(), value.end()), std::string("\x02\x00\x00\x00()", 6));
    EXPECT_EQ(ObjectManager().GetUseCount(c), 1);
    u.CreateConstantsSymbol("Other");
    EXPECT_EQ(u.GetSymbols()->GetCount(), 1);

    TMosUnit v("B", "B", false, ukFlowchart, "");
    auto s = Sym("K", scPublic, tcClass, "K");
    v.GetSymbols()->AddSymbol(s);
    v.SetConstantsSymbol("K");
    EXPECT_EQ(v.GetConstantsSymbol(), v.GetSymbols()->FindByName("K"));
    EXPECT_EQ(ObjectManager().GetUseCount(v.GetConstantsSymbol()), 1);
}

TEST_F(UnitTest, ReopenProcedurePagesAsksTheMainWindow)
{
    struct Provider : TMainWindowProvider {
        std::vector<TMosProcedure*> Opened;
        void OpenProcedurePage(TMosProcedure* p) override { Opened.push_back(p); }
    } provider;
    TMosUnit u("A", "A", false, ukFlowchart, "");
    TMosProcedure* a = u.CreateProcedure("a", "A", false, false, acPublic, nullptr);
    u.CreateProcedure("b", "B", false, false, acPublic, nullptr);
    TMosProcedure* c = u.CreateProcedure("c", "C", false, false, acPublic, nullptr);
    a->GetFlags().Set(pfPageOpen);
    c->GetFlags().Set(pfPageOpen);
    u.ReopenProcedurePages(); // no main window: nothing happens
    SetMainWindowProvider(&provider);
    u.ReopenProcedurePages();
    SetMainWindowProvider(nullptr);
    EXPECT_EQ(provider.Opened, (std::vector<TMosProcedure*>{a, c}));
}

// A class registry stand-in with one class.
class OneClass : public TClassLookup, public TMainWindowProvider {
public:
    OneClass()
    {
        Members = std::make_unique<TSymbolTable>();
        auto pub = Sym("width", scPublic, tcInteger);
        auto priv = Sym("secret", scPrivate, tcInteger);
        Members->AddSymbol(pub);
        Members->AddSymbol(priv);
        Params = std::make_unique<TSymbolTable>();
        auto p = Sym("g", scParameter, tcClass, "java.awt.Graphics");
        Params->AddSymbol(p);
        Result = Sym("Result", scLocal, tcInteger);
    }
    TClassInfo* FindClass(const std::string& name) override
    {
        return name == "base.Form" ? reinterpret_cast<TClassInfo*>(this) : nullptr;
    }
    bool IsInterface(const std::string&) override { return false; }
    bool Implements(const std::string&, TClassInfo*) override { return false; }
    bool DescribeClass(TClassInfo*, TClassView& view) override
    {
        view.ClassName = "base.Form";
        view.AncestorList = "java.lang.Object";
        view.Members = Members.get();
        TClassMethodView ctor;
        ctor.Name = "Form";
        ctor.Caption = "Form";
        ctor.Flags.Set(pfConstructor);
        TClassMethodView paint;
        paint.Name = "paint";
        paint.Caption = "Paint";
        paint.Flags.Set(pfAbstract);
        paint.Parameters = Params.get();
        TClassMethodView size;
        size.Name = "size";
        size.Caption = "Size";
        size.Flags.Set(pfFinal);
        size.Result = Result.get();
        view.Methods = {ctor, paint, size};
        return true;
    }
    TClassLookup* GetClassLookup() override { return this; }

    std::unique_ptr<TSymbolTable> Members;
    std::unique_ptr<TSymbolTable> Params;
    std::unique_ptr<TSymbol> Result;
};

TEST_F(UnitTest, InheritFromClassCopiesMethodsAndPublicMembersQuietly)
{
    OneClass registry;
    SetMainWindowProvider(&registry);
    TMosUnit u("MyForm", "MyForm", false, ukFlowchart, "base.Form");
    auto own = Sym("count", scPrivate, tcClass, "base.Form");
    u.GetSymbols()->AddSymbol(own);
    UnitEvents events(u);
    std::vector<int> tableEvents;
    TSymbolTableListener tableListener;
    tableListener.Callback = [&](void*, TSymbolTable*, int e, TSymbol*) { tableEvents.push_back(e); };
    u.GetSymbols()->AddListener(&tableListener);

    u.InheritFromClass(registry.FindClass("base.Form"));
    SetMainWindowProvider(nullptr);

    EXPECT_EQ(tableEvents, (std::vector<int>{teNotifyOff, teNotifyOn}));
    EXPECT_EQ(events.Events, (std::vector<int>{ueNotifyOff, ueNotifyOn}));
    ASSERT_EQ(u.GetProcedures().size(), 3u);
    const TMosProcedure* ctor = u.GetProcedures()[0];
    EXPECT_EQ(ctor->GetName(), "MyForm");
    EXPECT_TRUE(ctor->IsConstructor());
    EXPECT_TRUE(ctor->GetFlags().Test(pfInherited));
    const TMosProcedure* paint = u.GetProcedures()[1];
    EXPECT_FALSE(paint->GetFlags().Test(pfInherited)); // abstract: nothing to call
    EXPECT_EQ(paint->GetParameterTypes(), "java.awt.Graphics");
    const TMosProcedure* size = u.GetProcedures()[2];
    EXPECT_TRUE(size->GetFlags().Test(pfFinal));
    EXPECT_EQ(size->GetSignature(), "I()");
    EXPECT_EQ(size->GetAccess(), acPublic);
    EXPECT_TRUE(u.GetSymbols()->Contains("width"));
    EXPECT_FALSE(u.GetSymbols()->Contains("secret"));
    // Each class-name use recorded exactly once: the copy and the own symbol.
    EXPECT_EQ(ObjectManager().GetUseCount(ObjectManager().InternName("int")), 0);
    EXPECT_EQ(ObjectManager().GetUseCount(ObjectManager().InternName("")), 1);
    EXPECT_EQ(ObjectManager().GetUseCount(ObjectManager().InternName("base.Form")), 1);
    u.GetSymbols()->RemoveListener(&tableListener);
}

TEST_F(UnitTest, InheritWithoutClassLookupDoesNothing)
{
    TMosUnit u("A", "A", false, ukFlowchart, "base.Form");
    u.InheritFromClass(reinterpret_cast<TClassInfo*>(&u));
    EXPECT_TRUE(u.GetProcedures().empty());
}

TEST_F(UnitTest, InlineCodePagesGoThroughTheInstalledStore)
{
    {
        TMosUnit bare("A", "A", false, ukFlowchart, "");
        TMosProcedure* p = bare.CreateProcedure("p", "P", false, false, acPublic, nullptr);
        EXPECT_EQ(p->NewInlineCodePage(), nullptr);
        EXPECT_EQ(bare.GetInlineCodeLines(1), nullptr);
    }
    SetInlineCodeStoreFactory([](TMosUnit*) { return std::make_unique<MemoryStore>(); });
    TMosUnit u("A", "A", false, ukFlowchart, "");
    SetInlineCodeStoreFactory({});
    TMosProcedure* p = u.CreateProcedure("p", "P", false, false, acPublic, nullptr);
    VDInlineCode* first = p->NewInlineCodePage();
    VDInlineCode* second = p->NewInlineCodePage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    EXPECT_EQ(first->GetProcedure(), p);
    EXPECT_EQ(u.FindInlineCode(2), second);
    TStrings* lines = u.GetInlineCodeLines(1);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->GetCount(), 4);
    EXPECT_EQ(lines->Get(0), "/* WARNING!  Anything that follows this comment block has been added");
    EXPECT_EQ(lines->Get(3), "** Java syntax for your program to compile correctly. */");
}

TEST_F(UnitTest, DestructionSendsEventNine)
{
    std::vector<int> events;
    TMosUnitListener listener;
    listener.Callback = [&](void*, TMosUnit*, int e, TMosProcedure*) { events.push_back(e); };
    {
        TMosUnit u("A", "A", false, ukFlowchart, "");
        u.AddListener(&listener);
    }
    EXPECT_EQ(events, std::vector<int>{ueDestroyed});
}

TEST_F(UnitTest, JavaSourceCreatesThePeerThroughItsFactory)
{
    TMosUnit u("A", "A", false, ukExternal, "");
    TStringList lines;
    u.SetJavaSource(&lines);
    EXPECT_EQ(u.GetPeer(), nullptr); // no generator installed
    EXPECT_EQ(u.GetJavaLines(), &lines);
    struct Peer : TMosUnitPeerBase {};
    SetUnitPeerFactory([](TMosUnit*) { return std::make_unique<Peer>(); });
    u.SetJavaSource(&lines);
    SetUnitPeerFactory({});
    EXPECT_NE(dynamic_cast<Peer*>(u.GetPeer()), nullptr);
}

} // namespace
