#include "modeltest.h"

#include "model/classlookup.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbolutils.h"

namespace {

std::unique_ptr<TSymbol> SymOfType(const std::string& name, std::uint8_t code, const std::string& typeName = "",
                             bool isArray = false, std::uint8_t scope = scLocal)
{
    return std::make_unique<TSymbol>(name, true, false, isArray, scope, typeName, code, name);
}

TEST(SymbolUtils, JavaAndJvmNames)
{
    EXPECT_EQ(JavaSourceTypeName(tcClass, "my-class"), "my_class");
    EXPECT_EQ(JavaSourceTypeName(tcCharacter, ""), "char");
    EXPECT_EQ(JavaSourceTypeName(tcString, ""), "java.lang.String");
    EXPECT_EQ(JavaSourceTypeName(tcNone, ""), "???");
    EXPECT_EQ(JavaSourceTypeText(tcInteger, "", true), "int[]");
    EXPECT_EQ(JvmTypeDescriptor(SymOfType("a", tcInteger, "", true).get()), "[I");
    EXPECT_EQ(JvmTypeDescriptor(SymOfType("c", tcClass, "a.b.C").get()), "La/b/C;");
    EXPECT_EQ(JvmTypeDescriptor(SymOfType("s", tcString).get()), "Ljava/lang/String;");
    EXPECT_EQ(JvmTypeDescriptor(SymOfType("n", tcArray).get()), "L???;");
    EXPECT_EQ(JvmTypeDescriptor(nullptr), "V");
    EXPECT_EQ(JavaSourceTypeOfSymbol(SymOfType("b", tcBoolean, "", true).get()), "boolean[]");
    EXPECT_EQ(GetSymbolMosType(SymOfType("s", tcString).get()), TMosType(tcClass, "java.lang.String", false));
}

class SymbolUtilsTest : public ModelTest {
protected:
    TMosUnit Unit{"Shop", "Shop", false, ukFlowchart, ""};
};

TEST_F(SymbolUtilsTest, MethodDescriptorsAndNames)
{
    TMosProcedure* f =
        Unit.CreateProcedure("get value", "Get Value", false, false, acPublic, SymOfType("Result", tcString));
    auto n = SymOfType("n", tcInteger, "", false, scParameter);
    f->GetLocals()->AddSymbol(n);
    auto local = SymOfType("l", tcFloat);
    f->GetLocals()->AddSymbol(local);
    EXPECT_EQ(JvmMethodDescriptor(f), "(I)Ljava/lang/String;");
    EXPECT_EQ(JvmMethodName(f), "get_value");
    EXPECT_EQ(JvmClassName(f), "Shop");
    TMosProcedure* ctor = Unit.CreateProcedure("Shop", "Shop", false, true, acPublic, nullptr);
    EXPECT_EQ(JvmMethodName(ctor), "<init>");
    EXPECT_EQ(JvmMethodDescriptor(ctor), "()V");
    EXPECT_EQ(ParameterTypesText(f->GetLocals()->GetSymbolList()), "I");
}

TEST_F(SymbolUtilsTest, PrimitiveCompatibility)
{
    struct Case {
        std::uint8_t Given;
        std::uint8_t Wanted;
        bool Fits;
    };
    const Case cases[] = {
        {tcInteger, tcFloat, true},     {tcFloat, tcInteger, false},  {tcByte, tcShort, true},
        {tcShort, tcInteger, true},     {tcByte, tcFloat, true},      {tcCharacter, tcCharacter, true},
        {tcCharacter, tcInteger, false}, {tcInteger, tcCharacter, false}, {tcBoolean, tcInteger, false},
        {tcString, tcString, true},
    };
    for (const Case& c : cases) {
        const auto s = SymOfType("x", c.Given);
        EXPECT_EQ(IsAssignmentCompatible(s.get(), c.Wanted, "", false), c.Fits)
            << int(c.Given) << " -> " << int(c.Wanted);
    }
    // An array symbol is compared by its element type when no array is wanted.
    EXPECT_TRUE(IsAssignmentCompatible(SymOfType("a", tcInteger, "", true).get(), tcInteger, "", false));
    EXPECT_FALSE(IsAssignmentCompatible(SymOfType("i", tcInteger).get(), tcInteger, "", true));
}

TEST_F(SymbolUtilsTest, NullAndObjectFitClasses)
{
    const auto null = SymOfType("null", tcClass, "java.lang.Object");
    EXPECT_TRUE(IsAssignmentCompatible(null.get(), tcClass, "a.B", false));
    EXPECT_TRUE(IsAssignmentCompatible(null.get(), tcInteger, "", true));
    const auto object = SymOfType("o", tcClass, "java.lang.Object");
    EXPECT_TRUE(IsAssignmentCompatible(object.get(), tcClass, "a.B", false));
    EXPECT_TRUE(IsAssignmentCompatible(object.get(), tcString, "", false));
    EXPECT_TRUE(NeedsObjectCast(object.get(), tcString, ""));
    EXPECT_TRUE(NeedsObjectCast(object.get(), tcClass, "a.B"));
    EXPECT_FALSE(NeedsObjectCast(object.get(), tcClass, "java.lang.Object"));
    EXPECT_FALSE(NeedsObjectCast(null.get(), tcClass, "a.B"));
    EXPECT_FALSE(IsAssignmentCompatible(SymOfType("i", tcInteger).get(), tcClass, "a.B", false));
}

class Registry : public TClassLookup, public TMainWindowProvider {
public:
    TClassInfo* FindClass(const std::string& name) override
    {
        return Known.count(name) ? reinterpret_cast<TClassInfo*>(&Known.at(name)) : nullptr;
    }
    bool IsInterface(const std::string& name) override { return name == "java.lang.Runnable"; }
    bool Implements(const std::string& itf, TClassInfo* info) override
    {
        return itf == "java.lang.Runnable" && reinterpret_cast<std::string*>(info) == &Known.at("app.Task");
    }
    bool DescribeClass(TClassInfo* info, TClassView& view) override
    {
        view.AncestorList = *reinterpret_cast<std::string*>(info);
        TClassMethodView ctor;
        ctor.Flags.Set(pfConstructor);
        ctor.Method = reinterpret_cast<TMethodInfo*>(1);
        TClassMethodView method;
        method.Method = reinterpret_cast<TMethodInfo*>(2);
        view.Methods = {ctor, method};
        return true;
    }
    TClassLookup* GetClassLookup() override { return this; }

    std::map<std::string, std::string> Known = {{"app.Task", "java.lang.Object,app.Base"},
                                                {"java.lang.String", "java.lang.Object"}};
};

TEST_F(SymbolUtilsTest, ClassRulesGoThroughTheRegistry)
{
    const auto task = SymOfType("t", tcClass, "app.Task");
    EXPECT_TRUE(IsAssignmentCompatible(task.get(), tcClass, "app.Task", false)); // its own class, always
    EXPECT_FALSE(IsAssignmentCompatible(task.get(), tcClass, "app.Base", false)); // nobody to ask
    EXPECT_TRUE(GetCallableMethods(task.get()).empty());

    Registry registry;
    SetMainWindowProvider(&registry);
    EXPECT_TRUE(IsAssignmentCompatible(task.get(), tcClass, "app.Base", false));
    EXPECT_FALSE(IsAssignmentCompatible(task.get(), tcClass, "app.Other", false));
    EXPECT_TRUE(IsAssignmentCompatible(task.get(), tcClass, "java.lang.Runnable", false));
    const auto text = SymOfType("s", tcString);
    EXPECT_FALSE(IsAssignmentCompatible(text.get(), tcClass, "java.lang.Runnable", false));
    EXPECT_EQ(GetCallableMethods(task.get()), std::vector<TMethodInfo*>{reinterpret_cast<TMethodInfo*>(2)});
    EXPECT_TRUE(HasCallableMethods(text.get()));
    EXPECT_FALSE(HasCallableMethods(SymOfType("null", tcClass, "app.Task").get()));
    EXPECT_FALSE(HasCallableMethods(SymOfType("u", tcClass, "app.Unknown").get()));
    SetMainWindowProvider(nullptr);
}

TEST_F(SymbolUtilsTest, Selections)
{
    TSymbolTable t;
    std::unique_ptr<TSymbol> symbols[] = {SymOfType("i", tcInteger), SymOfType("b", tcByte), SymOfType("arr", tcInteger, "", true),
                                          SymOfType("d", tcClass, "a.D")};
    for (auto& s : symbols)
        t.AddSymbol(s);
    auto ro = std::make_unique<TSymbol>("k", false, false, false, scConstant, "", tcInteger, "k");
    t.AddSymbol(ro);
    const auto names = [](const std::vector<TSymbol*>& v) {
        std::vector<std::string> out;
        for (const TSymbol* s : v)
            out.push_back(s->GetName());
        return out;
    };
    EXPECT_EQ(names(GetAssignableSymbols(&t)), (std::vector<std::string>{"i", "b", "arr", "d"}));
    EXPECT_EQ(names(FindSymbolsOfType(&t, tcInteger, "", false)), std::vector<std::string>{"i"});
    EXPECT_EQ(names(FindSymbolsOfType(&t, tcArray, "", true)), std::vector<std::string>{"arr"});
    EXPECT_EQ(names(FindSymbolsOfType(&t, tcClass, "a.D", false)), std::vector<std::string>{"d"});
    const auto view = FilterAssignable(&t, tcInteger, "", false);
    EXPECT_TRUE(view->IsView());
    EXPECT_EQ(view->GetCount(), 4); // i, b, arr, and the constant k
    EXPECT_EQ(view->GetLastId(), t.GetLastId());
}

TEST(SymbolUtilsNames, InNameList)
{
    EXPECT_TRUE(IsInNameList("a.B,c.D", "c.D"));
    EXPECT_TRUE(IsInNameList(",a,", "a"));
    EXPECT_FALSE(IsInNameList("a.B,c.D", "c"));
    EXPECT_FALSE(IsInNameList("", ""));
}

TEST_F(SymbolUtilsTest, AddSymbolCheckedShowsTheDuplicateMessage)
{
    TSymbolTable t;
    EXPECT_TRUE(AddSymbolChecked(&t, SymOfType("total", tcInteger)));
    EXPECT_TRUE(Dialogs.Requests.empty());
    EXPECT_FALSE(AddSymbolChecked(&t, SymOfType("total", tcFloat)));
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    EXPECT_EQ(Dialogs.Requests[0].Text, "Duplicate variable names are not allowed");
    EXPECT_EQ(Dialogs.Requests[0].Type, mtError);
    EXPECT_EQ(Dialogs.Requests[0].Buttons, unsigned(mbOK));
    EXPECT_EQ(t.GetCount(), 1);
}

} // namespace
