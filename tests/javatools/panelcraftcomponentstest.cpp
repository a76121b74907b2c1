// The form unit's members and event handlers kept in step with the real
// designer class: components placed by the designer arrive through a
// stand-in main window, a small bean of the palette carries one property of
// each kind and an event with a result, and handlers are attached, renamed,
// moved and withdrawn through the bridge. (The file name keeps these after
// the machine's own checks in one run: the designer's library empties the
// shared debug log when it loads.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/messages/korvexmessages.h"
#include "javatools/javapanelcraft.h"
#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "designerfixtures.h"
#include "javatoolstest.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/symbol.h"
#include "model/symbolutils.h"
#include "model/vdoptions.h"
#include "platform/rtl/stringlist.h"

namespace {

const char* const GaugeClass = "probe.Gauge";
const char* const ReadingEventClass = "probe.Gauge$ReadingEvent";

// One property of each kind the setters reach, an event whose handler
// returns a value and one that does not, and a property whose reading
// calls back into the test (the native is bound by the test).
const TFiles GaugeSources{{"probe/Gauge.java", R"(package probe;

public class Gauge extends javax.swing.JComponent {
    public static class ReadingEvent extends java.util.EventObject {
        public ReadingEvent(Object source) { super(source); }
    }
    public interface ReadingListener extends java.util.EventListener {
        boolean readingChecked(ReadingEvent e);
        void readingTaken(ReadingEvent e);
    }
    private byte level;
    private char mark = 'a';
    private boolean lit;
    private short tone;
    private int count;
    private long total;
    private float ratio;
    private double scale;
    private String label = "";
    public byte getLevel() { return level; }
    public void setLevel(byte v) { level = v; }
    public char getMark() { return mark; }
    public void setMark(char v) { mark = v; }
    public boolean isLit() { return lit; }
    public void setLit(boolean v) { lit = v; }
    public short getTone() { return tone; }
    public void setTone(short v) { tone = v; }
    public int getCount() { return count; }
    public void setCount(int v) { count = v; }
    public long getTotal() { return total; }
    public void setTotal(long v) { total = v; }
    public float getRatio() { return ratio; }
    public void setRatio(float v) { ratio = v; }
    public double getScale() { return scale; }
    public void setScale(double v) { scale = v; }
    public String getLabel() { return label; }
    public void setLabel(String v) { label = v; }
    public int getProbe() { probeRead(); return 0; }
    public void setProbe(int v) {}
    public void addReadingListener(ReadingListener l) {}
    public void removeReadingListener(ReadingListener l) {}
    static native void probeRead();
}
)"}};

std::function<void()>& ProbeHook()
{
    static std::function<void()> hook;
    return hook;
}

void JNICALL ProbeRead(JNIEnv*, jclass)
{
    if (ProbeHook())
        ProbeHook()();
}

// The bean's archive, made once per process.
const std::string& GaugeJar()
{
    static const std::string jar = [] {
        const std::string made = MakeScratchFolder("beans") + "/gauge.jar";
        MakeClassArchive(made, GaugeSources);
        return made;
    }();
    return jar;
}

// The bean on the class path that the designer's palette reads, for one
// scope (the machine's other users see the path it started with).
class TGaugeOnClassPath {
public:
    TGaugeOnClassPath() : Before(JavaProperty("java.class.path"))
    {
        SetJavaProperty("java.class.path", Before + ":" + GaugeJar());
    }
    ~TGaugeOnClassPath() { SetJavaProperty("java.class.path", Before); }
    TGaugeOnClassPath(const TGaugeOnClassPath&) = delete;
    TGaugeOnClassPath& operator=(const TGaugeOnClassPath&) = delete;

private:
    std::string Before;
};

class DesignerBookkeepingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(EmbeddedMachine().GetErrorCode(), 0);
        ClassPath = std::make_unique<TGaugeOnClassPath>();
        auto unit = std::make_unique<TMosUnit>("frmGauges", "frmGauges", false, ukFlowchart, FormClass);
        unit->GetFlags().Set(ufFormUnit);
        Unit = unit.get();
        Project.AddUnit(std::move(unit));
        Designer = NewJavaPanelcraft("frmGauges", Unit, true);
        Main.Designer = Designer.get();
        Designer->AddComponentToPallete("Probe", GaugeClass, "");
    }
    void TearDown() override
    {
        ProbeHook() = nullptr;
        GetOptions()->ShowLayoutManagerProperty = false;
        Main.Designer = nullptr;
        Designer.reset();
        ClassPath.reset();
    }

    // A component of the palette class placed on the form and selected.
    std::unique_ptr<TGlobalRef> Place(const char* className, int x = 10, int y = 10)
    {
        JNIEnv* env = MachineEnv();
        const jstring name = env->NewStringUTF(className);
        const jobject placed =
            CallObject(*Designer, "placeComponent", "(Ljava/lang/String;II)Ljava/awt/Component;", name, x, y);
        env->DeleteLocalRef(name);
        auto global = std::make_unique<TGlobalRef>(placed);
        env->DeleteLocalRef(placed);
        return global;
    }
    void BindProbe(jobject gauge)
    {
        JNIEnv* env = MachineEnv();
        const jclass cls = env->GetObjectClass(gauge);
        JNINativeMethod method{const_cast<char*>("probeRead"), const_cast<char*>("()V"),
                               reinterpret_cast<void*>(&ProbeRead)};
        ASSERT_EQ(env->RegisterNatives(cls, &method, 1), 0);
        env->DeleteLocalRef(cls);
    }
    // The event's parameters as the event grid passes them.
    std::string Signature(const std::string& eventName)
    {
        TEvents events;
        Designer->GetEvents(&events.List);
        const TVDEventInfo* info = events.Find(eventName);
        return info ? ParameterTypesText(info->Parameters->GetSymbolList()) : "<no event>";
    }
    TMosProcedure* Attach(const std::string& eventName, const std::string& handler, const std::string& caption)
    {
        TEvents events;
        Designer->GetEvents(&events.List);
        const TVDEventInfo* info = events.Find(eventName);
        if (!info)
            return nullptr;
        return Designer->AttachEventHandler(eventName, handler, info->Parameters->GetSymbolList(), caption);
    }
    TMosProcedure* Bound(const std::string& eventName)
    {
        return Designer->GetSelectedEventHandler(eventName, Signature(eventName));
    }
    static int Uses(const void* object) { return ObjectManager().GetUseCount(object); }

    std::unique_ptr<TGaugeOnClassPath> ClassPath;
    TMosApplication Project;
    TMosUnit* Unit = nullptr;
    TStandInMain Main{&Project};
    std::unique_ptr<CJavaPanelcraft> Designer;
};

TEST_F(DesignerBookkeepingTest, PlacedComponentArrivesAsAMappedMember)
{
    const auto first = Place(GaugeClass);
    ASSERT_NE(first->Get(), nullptr);
    TSymbol* symbol = Designer->MappedComponent("gauge1");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol, Unit->GetSymbols()->FindByName(CaptionToIdentifier("gauge1")));
    EXPECT_EQ(symbol->GetCaption(), "gauge1");
    EXPECT_EQ(symbol->GetTypeName(), GaugeClass);
    EXPECT_EQ(Uses(symbol), 1);
    EXPECT_EQ(Designer->GetSelectedName(), "gauge1");

    // A member of the next free name makes the designer skip it.
    auto taken = std::make_unique<TSymbol>(CaptionToIdentifier("gauge2"), true, false, false, scPublic, "int",
                                           tcInteger, "gauge2");
    ASSERT_TRUE(Unit->GetSymbols()->AddSymbol(taken));
    const auto second = Place(GaugeClass, 10, 60);
    EXPECT_EQ(Designer->GetSelectedName(), "gauge3");
    EXPECT_NE(Designer->MappedComponent("gauge3"), nullptr);
    EXPECT_TRUE(Main.Refused.empty());
}

TEST_F(DesignerBookkeepingTest, EachSetterComesBackThroughTheBeansProperties)
{
    const auto gauge = Place(GaugeClass);
    Designer->SetByteValue("level", 200);
    Designer->SetCharValue("mark", '\xe9');
    Designer->SetBoolValue("lit", true);
    Designer->SetShortValue("tone", -7);
    Designer->SetIntValue("count", 123456);
    Designer->SetLongValue("total", -1);
    Designer->SetFloatValue("ratio", 1.5f);
    Designer->SetDoubleValue("scale", 0.25);
    Designer->SetStringValue("label", "Caf\xe9");

    TProperties properties;
    Designer->GetProperties(&properties.List);
    const struct {
        const char* Name;
        const char* Value;
        std::uint8_t Code;
        const char* Type;
    } cases[] = {
        {"level", "-56", tcByte, "byte"},          {"mark", "\xe9", tcCharacter, "char"},
        {"lit", "true", tcBoolean, "boolean"},     {"tone", "-7", tcShort, "short"},
        {"count", "123456", tcInteger, "int"},     {"total", "-1", tcInteger, "long"},
        {"ratio", "1.5", tcFloat, "float"},        {"scale", "0.25", tcFloat, "double"},
        {"label", "Caf\xe9", tcString, "java.lang.String"},
    };
    for (const auto& c : cases) {
        const TVDJavaType* record = properties.Find(c.Name);
        ASSERT_NE(record, nullptr) << c.Name;
        EXPECT_EQ(record->CurrentValue, c.Value) << c.Name;
        EXPECT_EQ(record->TypeCode, c.Code) << c.Name;
        EXPECT_EQ(record->TypeName, c.Type) << c.Name;
    }
    Designer->SetAsString("count", "77");
    TProperties again;
    Designer->GetProperties(&again.List);
    EXPECT_EQ(again.Find("count")->CurrentValue, "77");
}

TEST_F(DesignerBookkeepingTest, LayoutManagerPropertyOnlyWhenTheOptionSaysSo)
{
    const auto gauge = Place(GaugeClass);
    TProperties hidden;
    Designer->GetProperties(&hidden.List);
    EXPECT_EQ(hidden.Find("layout"), nullptr);
    EXPECT_NE(hidden.Find("count"), nullptr);

    GetOptions()->ShowLayoutManagerProperty = true;
    TProperties shown;
    Designer->GetProperties(&shown.List);
    ASSERT_NE(shown.Find("layout"), nullptr);
    EXPECT_EQ(shown.Find("layout")->TypeName, "java.awt.LayoutManager");
    EXPECT_EQ(shown.List.GetCount(), hidden.List.GetCount() + 1);
}

TEST_F(DesignerBookkeepingTest, EventWithAResultListsItFirst)
{
    const auto gauge = Place(GaugeClass);
    TEvents events;
    Designer->GetEvents(&events.List);
    const TVDEventInfo* checked = events.Find("readingChecked");
    const TVDEventInfo* taken = events.Find("readingTaken");
    ASSERT_NE(checked, nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(checked->Listener, "probe.Gauge$ReadingListener");

    std::vector<std::string> names;
    for (const auto& [id, symbol] : checked->Parameters->GetSymbolList())
        names.push_back(symbol->GetName() + ":" + symbol->GetTypeName());
    EXPECT_EQ(names, (std::vector<std::string>{"Result:boolean", std::string("e:") + ReadingEventClass}));
    EXPECT_EQ(checked->Parameters->FindByName("Result")->GetTypeCode(), tcBoolean);

    names.clear();
    for (const auto& [id, symbol] : taken->Parameters->GetSymbolList())
        names.push_back(symbol->GetName() + ":" + symbol->GetTypeName());
    EXPECT_EQ(names, std::vector<std::string>{std::string("e:") + ReadingEventClass});
    for (const auto& [id, symbol] : taken->Parameters->GetSymbolList())
        EXPECT_EQ(symbol->GetScope(), scParameter);
}

// The grid's change handlers may call back while the list is read: the
// designer must not change under its own reading.
TEST_F(DesignerBookkeepingTest, SettersChangeNothingWhileThePropertiesAreRead)
{
    const auto gauge = Place(GaugeClass);
    BindProbe(gauge->Get());
    Designer->SetIntValue("count", 5);
    bool busy = false;
    int renamed = -1;
    ProbeHook() = [&] {
        busy = Designer->IsBusy();
        Designer->SetIntValue("count", 99);
        Designer->SetStringValue("label", "changed");
        Designer->SetAsString("tone", "12");
        Designer->SetLongValue("total", 8);
        renamed = Designer->RenameSelection("other");
    };
    TProperties during;
    Designer->GetProperties(&during.List);
    ProbeHook() = nullptr;
    EXPECT_TRUE(busy);
    EXPECT_EQ(renamed, 1);
    EXPECT_FALSE(Designer->IsBusy());

    TProperties after;
    Designer->GetProperties(&after.List);
    EXPECT_EQ(after.Find("count")->CurrentValue, "5");
    EXPECT_EQ(after.Find("label")->CurrentValue, "");
    EXPECT_EQ(after.Find("tone")->CurrentValue, "0");
    EXPECT_EQ(after.Find("total")->CurrentValue, "0");
    EXPECT_EQ(Designer->GetSelectedName(), "gauge1");
    Designer->SetIntValue("count", 6);
    TProperties later;
    Designer->GetProperties(&later.List);
    EXPECT_EQ(later.Find("count")->CurrentValue, "6") << "setters work again afterwards";
}

TEST_F(DesignerBookkeepingTest, RenamingTheSelectedComponentMovesItsMemberAndEntry)
{
    const auto first = Place(GaugeClass);
    const auto second = Place(GaugeClass, 10, 60);
    ASSERT_EQ(Designer->GetSelectedName(), "gauge2");
    TSymbol* symbol = Designer->MappedComponent("gauge2");
    ASSERT_NE(symbol, nullptr);
    const std::int32_t id = symbol->GetId();

    EXPECT_EQ(Designer->RenameSelection("gauge1"), 255) << "another component's name";
    EXPECT_EQ(Designer->GetPreviousName(), "gauge2");
    EXPECT_EQ(Designer->RenameSelection("gauge2"), 0) << "its own name";
    EXPECT_EQ(Designer->GetSelectedName(), "gauge2");

    EXPECT_EQ(Designer->RenameSelection("Level meter"), 0);
    EXPECT_EQ(Designer->GetSelectedName(), "Level meter");
    EXPECT_EQ(Designer->MappedComponent("gauge2"), nullptr);
    EXPECT_EQ(Designer->MappedComponent("Level meter"), symbol);
    EXPECT_EQ(symbol->GetCaption(), "Level meter");
    EXPECT_EQ(symbol->GetName(), CaptionToIdentifier("Level meter"));
    EXPECT_EQ(symbol->GetId(), id);
    TSymbolTable* table = Unit->GetSymbols();
    EXPECT_EQ(table->FindByName(CaptionToIdentifier("Level meter")), symbol);
    EXPECT_EQ(table->FindByName(CaptionToIdentifier("gauge2")), nullptr) << "the old name is free again";

    // A member that is no component holds the name: the table refuses it.
    auto other = std::make_unique<TSymbol>(CaptionToIdentifier("limit"), true, false, false, scPublic, "int",
                                           tcInteger, "limit");
    ASSERT_TRUE(table->AddSymbol(other));
    EXPECT_EQ(Designer->RenameSelection("limit"), 255);
    EXPECT_EQ(Designer->GetSelectedName(), "Level meter");
    EXPECT_EQ(Designer->MappedComponent("Level meter"), symbol);
}

TEST_F(DesignerBookkeepingTest, AttachingMakesRenamesMovesAndWithdrawsHandlers)
{
    const auto gauge = Place(GaugeClass);
    const std::size_t before = Unit->GetProcedures().size();

    TMosProcedure* made = Attach("readingTaken", "gaugeTaken", "gauge taken");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Unit->GetProcedures().size(), before + 1);
    EXPECT_EQ(made->GetName(), "gaugeTaken");
    EXPECT_EQ(made->GetCaption(), "gauge taken");
    EXPECT_EQ(made->GetAccess(), acPrivate);
    EXPECT_EQ(made->GetResult(), nullptr);
    EXPECT_EQ(made->GetParameterTypes(), Signature("readingTaken"));
    EXPECT_EQ(made->GetLocals()->FindByName("e")->GetScope(), scParameter);
    EXPECT_EQ(Bound("readingTaken"), made);
    EXPECT_EQ(Uses(made), 1);

    // A new name while the event has a handler renames that handler.
    TMosProcedure* renamed = Attach("readingTaken", "gaugeRead", "gauge read");
    EXPECT_EQ(renamed, made);
    EXPECT_EQ(Unit->GetProcedures().size(), before + 1);
    EXPECT_EQ(made->GetName(), "gaugeRead");
    EXPECT_EQ(made->GetCaption(), "gauge read");
    EXPECT_EQ(Bound("readingTaken"), made);
    EXPECT_EQ(Uses(made), 1);

    // A procedure that returns a value is refused, and nothing changes.
    auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, "int", tcInteger, "Result");
    TMosProcedure* returning = Unit->CreateProcedure("gaugeCount", "gauge count", false, false, acPrivate,
                                                     std::move(result));
    auto parameter = std::make_unique<TSymbol>("e", true, false, false, scParameter, ReadingEventClass, tcClass, "e");
    returning->GetLocals()->AddSymbol(parameter);
    ASSERT_EQ(returning->GetParameterTypes(), Signature("readingTaken"));
    EXPECT_EQ(Attach("readingTaken", "gaugeCount", "gauge count"), nullptr);
    EXPECT_EQ(Bound("readingTaken"), made);
    EXPECT_EQ(Uses(made), 1);
    EXPECT_EQ(Uses(returning), 0);

    // Another existing handler of the same parameters takes the event over.
    TMosProcedure* other = Unit->CreateProcedure("gaugeOther", "gauge other", false, false, acPrivate, nullptr);
    auto otherParameter =
        std::make_unique<TSymbol>("e", true, false, false, scParameter, ReadingEventClass, tcClass, "e");
    other->GetLocals()->AddSymbol(otherParameter);
    EXPECT_EQ(Attach("readingTaken", "gaugeOther", "gauge other"), other);
    EXPECT_EQ(Bound("readingTaken"), other);
    EXPECT_EQ(Uses(made), 0);
    EXPECT_EQ(Uses(other), 1);
    EXPECT_EQ(made->GetName(), "gaugeRead") << "the old handler keeps its name";

    // An empty name withdraws the handler.
    EXPECT_EQ(Attach("readingTaken", "", ""), nullptr);
    EXPECT_EQ(Bound("readingTaken"), nullptr);
    EXPECT_EQ(Uses(other), 0);
    EXPECT_EQ(Unit->GetProcedures().size(), before + 3) << "procedures stay with the unit";
}

// A handler the designer names but whose use it never recorded (say, of a
// component it could not bind) keeps the uses other users hold.
TEST_F(DesignerBookkeepingTest, WithdrawingTakesOnlyTheDesignersOwnUse)
{
    const auto gauge = Place(GaugeClass);
    TMosProcedure* handler = Unit->CreateProcedure("gaugeTaken", "gauge taken", false, false, acPrivate, nullptr);
    auto parameter = std::make_unique<TSymbol>("e", true, false, false, scParameter, ReadingEventClass, tcClass, "e");
    handler->GetLocals()->AddSymbol(parameter);
    int caller = 0;
    ObjectManager().AddReference(&caller, okNode, okProcedure, handler);
    JNIEnv* env = MachineEnv();
    const jstring eventName = env->NewStringUTF("readingTaken");
    const jstring handlerName = env->NewStringUTF("gaugeTaken");
    CallObject(*Designer, "attachEventHandler", "(Ljava/lang/String;Ljava/lang/String;)V", eventName, handlerName);
    env->DeleteLocalRef(eventName);
    env->DeleteLocalRef(handlerName);
    ASSERT_EQ(Bound("readingTaken"), handler);

    EXPECT_EQ(Attach("readingTaken", "", ""), nullptr);
    EXPECT_EQ(Bound("readingTaken"), nullptr);
    EXPECT_EQ(Uses(handler), 1) << "the chart's call still counts";
    ObjectManager().ReleaseReference(&caller, okNode, okProcedure, handler);
}

TEST_F(DesignerBookkeepingTest, DeletedComponentLeavesItsMemberAndHandlerWithoutTheirUses)
{
    const auto gauge = Place(GaugeClass);
    TSymbol* symbol = Designer->MappedComponent("gauge1");
    TMosProcedure* handler = Attach("readingTaken", "gaugeTaken", "gauge taken");
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(Uses(handler), 1);

    Designer->DeleteComponent("gauge1");
    EXPECT_EQ(Designer->MappedComponent("gauge1"), nullptr);
    EXPECT_EQ(Unit->GetSymbols()->FindByName(CaptionToIdentifier("gauge1")), symbol);
    EXPECT_EQ(Uses(symbol), 0);
    EXPECT_EQ(Uses(handler), 0);
}

// The designer forgets the component and its handlers before the IDE's
// removal arrives (4030 is posted): the uses still go with the member.
TEST_F(DesignerBookkeepingTest, RemovedComponentTakesItsMemberAndItsHandlersUses)
{
    const auto gauge = Place(GaugeClass);
    TMosProcedure* handler = Attach("readingTaken", "gaugeTaken", "gauge taken");
    ASSERT_NE(handler, nullptr);
    ASSERT_EQ(Uses(handler), 1);
    CallObject(*Designer, "deleteSelection", "()V");
    EXPECT_EQ(Designer->GetSelectedName(), "frmGauges");

    Designer->RemoveComponent(gauge->Get());
    EXPECT_EQ(Designer->MappedComponent("gauge1"), nullptr);
    EXPECT_EQ(Unit->GetSymbols()->FindByName(CaptionToIdentifier("gauge1")), nullptr);
    EXPECT_EQ(Uses(handler), 0);
    EXPECT_NE(std::find(Unit->GetProcedures().begin(), Unit->GetProcedures().end(), handler),
              Unit->GetProcedures().end())
        << "the handler procedure stays";
}

TEST_F(DesignerBookkeepingTest, RenamedComponentTakesItsHandlersUsesAlong)
{
    const auto gauge = Place(GaugeClass);
    TMosProcedure* handler = Attach("readingTaken", "gaugeTaken", "gauge taken");
    ASSERT_EQ(Designer->RenameSelection("Level meter"), 0);
    EXPECT_EQ(Bound("readingTaken"), handler) << "the designer keeps the binding";
    Designer->DeleteComponent("Level meter");
    EXPECT_EQ(Uses(handler), 0);
}

// A stored form's components are reported one by one: each is bound to its
// member by caption and class, and its handlers' uses are recorded.
TEST_F(DesignerBookkeepingTest, LoadedComponentsAreBoundWithTheirHandlers)
{
    const auto gauge = Place(GaugeClass);
    TMosProcedure* handler = Attach("readingTaken", "gaugeTaken", "gauge taken");
    ASSERT_NE(handler, nullptr);
    const std::string file = MakeScratchFolder("bound forms") + "/frmGauges.kxm";
    Designer->SaveCurrentForm(file, "frmGauges");
    Designer->DeleteComponent("gauge1");
    Main.Designer = nullptr;
    Designer.reset();
    ASSERT_EQ(Uses(handler), 0);

    const auto loaded = LoadJavaPanelcraft(file, Unit);
    loaded->RenameComponent(nullptr, "gauge1", GaugeClass);
    TSymbol* symbol = loaded->MappedComponent("gauge1");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(Uses(symbol), 1);
    EXPECT_EQ(Uses(handler), 1);
    EXPECT_EQ(loaded->HandlerUseCount(handler), 1);
    loaded->RenameComponent(nullptr, "gauge1", GaugeClass); // reported again
    EXPECT_EQ(Uses(handler), 1);
    loaded->RenameComponent(nullptr, "gauge9", GaugeClass); // no such member
    EXPECT_EQ(loaded->MappedComponent("gauge9"), nullptr);
    loaded->DeleteComponent("gauge1");
    EXPECT_EQ(Uses(handler), 0);
}

// The member names in the form's Java are the ones the IDE declares.
TEST_F(DesignerBookkeepingTest, FormCodeNamesTheIdesMembers)
{
    const auto gauge = Place(GaugeClass);
    const char* const names[] = {"Grand Total (net)", "a_b", "Caf\xe9 1", "Total $", "Tip!!!!!!!!!!"};
    for (const char* name : names) {
        ASSERT_EQ(Designer->RenameSelection(name), 0) << name;
        TStringList code;
        Designer->GetInitCode("frmGauges", &code);
        const std::string assignment = CaptionToIdentifier(name) + " = new probe.Gauge();";
        EXPECT_NE(code.IndexOf(assignment), -1) << name << "\n" << code.GetText();
    }
}

} // namespace

namespace {

// The selection's property texts by name.
std::map<std::string, std::string> PropertyTexts(CJavaPanelcraft& designer)
{
    TProperties properties;
    designer.GetProperties(&properties.List);
    std::map<std::string, std::string> texts;
    for (int i = 0; i < properties.List.GetCount(); ++i)
        texts[properties.List.Get(i)] = static_cast<const TVDJavaType*>(properties.List.GetObject(i))->CurrentValue;
    return texts;
}

// The size the control asks for, from Java.
std::pair<int, int> PreferredSize(jobject component)
{
    JNIEnv* env = MachineEnv();
    const jclass cls = env->GetObjectClass(component);
    const jobject size =
        env->CallObjectMethod(component, env->GetMethodID(cls, "getPreferredSize", "()Ljava/awt/Dimension;"));
    const jclass dimension = env->GetObjectClass(size);
    const std::pair<int, int> answer{env->GetIntField(size, env->GetFieldID(dimension, "width", "I")),
                                     env->GetIntField(size, env->GetFieldID(dimension, "height", "I"))};
    env->DeleteLocalRef(dimension);
    env->DeleteLocalRef(size);
    env->DeleteLocalRef(cls);
    return answer;
}

int Number(const std::map<std::string, std::string>& texts, const std::string& name)
{
    const auto found = texts.find(name);
    return found == texts.end() ? -1 : std::atoi(found->second.c_str());
}

} // namespace

// A placed control shows its caption whole and grows with a longer one;
// its bounds are number properties of their own.
TEST_F(DesignerBookkeepingTest, PlacedControlsShowTheirCaptionWholeAndGrowWithIt)
{
    const auto label = Place("javax.swing.JLabel", 20, 80);
    auto texts = PropertyTexts(*Designer);
    EXPECT_EQ(texts["text"], "label1") << "an empty label could not be seen";
    EXPECT_GE(Number(texts, "width"), PreferredSize(label->Get()).first);

    const auto button = Place("javax.swing.JButton", 20, 30);
    texts = PropertyTexts(*Designer);
    EXPECT_EQ(texts["text"], "button1");
    EXPECT_EQ(Number(texts, "left"), 20);
    EXPECT_EQ(Number(texts, "top"), 30);
    EXPECT_EQ(Number(texts, "width"), PreferredSize(button->Get()).first);
    EXPECT_EQ(Number(texts, "height"), PreferredSize(button->Get()).second);

    Designer->SetStringValue("text", "Say hello to everybody here");
    texts = PropertyTexts(*Designer);
    const auto [wide, high] = PreferredSize(button->Get());
    EXPECT_GT(wide, 100);
    EXPECT_EQ(Number(texts, "width"), wide) << "the longer caption is cut off";
    EXPECT_EQ(Number(texts, "height"), high);
    EXPECT_EQ(Number(texts, "left"), 20);

    // A size the user gives stays through a change that needs no more room.
    Designer->SetIntValue("width", 60);
    Designer->SetBoolValue("enabled", false);
    EXPECT_EQ(Number(PropertyTexts(*Designer), "width"), 60);
}

// A size reads as plain numbers and is set from them
// (or from Java's own form); a text that is no such value changes nothing.
TEST_F(DesignerBookkeepingTest, GeometryPropertiesReadAndWriteAsNumbersAndMoveTheControl)
{
    const auto button = Place("javax.swing.JButton", 10, 10);
    Designer->SetIntValue("width", 100);
    Designer->SetIntValue("height", 30);
    EXPECT_EQ(PropertyTexts(*Designer)["minimumSize"].find("java.awt"), std::string::npos);
    const struct {
        const char* Property;
        const char* Text;
        int Left, Top, Width, Height;
    } cases[] = {
        {"preferredSize", "150, 40", 10, 10, 150, 40},
        {"preferredSize", "java.awt.Dimension[width=120,height=30]", 10, 10, 120, 30},
        {"preferredSize", "wide", 10, 10, 120, 30},
        {"preferredSize", "-5, 10", 10, 10, 120, 30},
        {"preferredSize", " 70 ,28 ", 10, 10, 70, 28},
        {"left", "44", 44, 10, 70, 28},
        {"top", "6", 44, 6, 70, 28},
        {"height", "x", 44, 6, 70, 28},
    };
    for (const auto& c : cases) {
        Designer->SetAsString(c.Property, c.Text);
        const auto texts = PropertyTexts(*Designer);
        EXPECT_EQ(Number(texts, "left"), c.Left) << c.Property << " " << c.Text;
        EXPECT_EQ(Number(texts, "top"), c.Top) << c.Property << " " << c.Text;
        EXPECT_EQ(Number(texts, "width"), c.Width) << c.Property << " " << c.Text;
        EXPECT_EQ(Number(texts, "height"), c.Height) << c.Property << " " << c.Text;
    }
    EXPECT_EQ(PropertyTexts(*Designer)["preferredSize"], "70, 28");
    // The program builds the control where the designer shows it.
    TStringList code;
    Designer->GetInitCode("frmGauges", &code);
    EXPECT_NE(code.IndexOf("_button1.setBounds(44, 6, 70, 28);"), -1) << code.GetText();
}
