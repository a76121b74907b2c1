// Expressions shown in words, references resolved and types inferred on a
// real project: a unit "Shop" whose procedure has locals, and a project
// class "Customer" registered in a real class registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/displaytext.h"
#include "language/parsebytecode.h"
#include "language/pstatement.h"
#include "model/mosapplication.h"
#include "model/symbolutils.h"
#include "tests/model/registrytest.h"

namespace {

class TShopProvider : public TRegistryProvider {
public:
    TMosApplication* GetCurrentApp() override { return App; }
    TMosApplication* App = nullptr;
};

class DisplayTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        OpenRegistry();
        Shop.Registry = Registry.get();
        SetMainWindowProvider(&Shop);

        auto customer = std::make_unique<TMosUnit>("Customer", "Customer", false, ukFlowchart, "");
        AddSymbol(*customer->GetSymbols(), "hidden", scPrivate, tcInteger, "Integer");
        TSymbol* name = AddSymbol(*customer->GetSymbols(), "name", scPublic, tcString, "String");
        name->SetCaption("Name");
        Rename = customer->CreateProcedure("rename", "Rename To", false, false, acPublic, nullptr);
        Customer = customer.get();

        auto shop = std::make_unique<TMosUnit>("Shop", "Shop", true, ukFlowchart, "");
        TSymbol* buyer = AddSymbol(*shop->GetSymbols(), "buyer", scPublic, tcClass, "Customer");
        buyer->SetCaption("Customer");
        TSymbol* gadget = AddSymbol(*shop->GetSymbols(), "gadget", scPrivate, tcClass, "acme.Gadget");
        gadget->SetCaption("Gadget");
        Sell = shop->CreateProcedure("sell", "Sell", false, false, acPublic, nullptr);
        Locals = Sell->GetLocals();
        Globals = shop->GetSymbols();
        AddSymbol(*Locals, "count", scLocal, tcInteger, "Integer")->SetCaption("Count");
        AddSymbol(*Locals, "index", scParameter, tcInteger, "Integer")->SetCaption("Index");
        TSymbol* table = AddSymbol(*Locals, "table", scLocal, tcInteger, "Integer");
        table->SetCaption("Table");
        table->SetArray(true);
        AddSymbol(*Locals, "label", scLocal, tcString, "String")->SetCaption("Label");

        Project = std::make_unique<TMosApplication>();
        Project->AddUnit(std::move(customer));
        Project->AddUnit(std::move(shop));
        Shop.App = Project.get();
        ASSERT_NE(Registry->FindClass("Customer"), nullptr); // the project registers its classes

        CountRef = Locals->FindByName("count")->GetReference();
        IndexRef = Locals->FindByName("index")->GetReference();
        TableRef = Locals->FindByName("table")->GetReference();
        LabelRef = Locals->FindByName("label")->GetReference();
        BuyerRef = Globals->FindByName("buyer")->GetReference();
        GadgetRef = Globals->FindByName("gadget")->GetReference();
        NameId = std::to_string(Registry->FindClass("Customer")->GetMembers()->GetIdByName("name"));
    }
    void TearDown() override
    {
        Shop.App = nullptr;
        Shop.Registry = nullptr;
        SetMainWindowProvider(nullptr);
        Registry.reset();
        Project.reset();
        RegistryTest::TearDown();
    }

    // Replaces the names in braces by the references of the test's symbols.
    std::string Text(std::string text) const
    {
        const std::vector<std::pair<std::string, std::string>> names = {
            {"{count}", CountRef}, {"{index}", IndexRef}, {"{table}", TableRef},
            {"{label}", LabelRef}, {"{buyer}", BuyerRef}, {"{gadget}", GadgetRef},
            {"{name}", "@" + NameId}, {"{rename}", "$" + std::to_string(Rename->GetId())},
            {"{sell}", "$" + std::to_string(Sell->GetId())},
        };
        for (const auto& [from, to] : names) {
            for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from))
                text.replace(at, from.size(), to);
        }
        return text;
    }

    TShopProvider Shop;
    std::unique_ptr<TMosApplication> Project;
    TMosUnit* Customer = nullptr;
    TMosProcedure* Rename = nullptr;
    TMosProcedure* Sell = nullptr;
    TSymbolTable* Locals = nullptr;
    TSymbolTable* Globals = nullptr;
    std::string CountRef, IndexRef, TableRef, LabelRef, BuyerRef, GadgetRef, NameId;
};

} // namespace

TEST_F(DisplayTest, ExpressionsAreShownInWords)
{
    struct TCase {
        const char* Text;
        const char* Shown;
    };
    const std::vector<TCase> cases = {
        {"{count}", "Count"},
        {"{table}[{index}]", "Table [ Index ] "},
        {"({count} + 2) * 3", "( Count + 2 ) * 3"},
        {"{count} % 2 - 1", "Count MOD 2 - 1"},
        {"{count} & 1 | 2", "Count AND 1 OR 2"},
        {"\\(\\(int\\) {count}\\) / 4", "Count / 4"},
        {"{buyer}.{name}", "Customer.Name"},
        {"{buyer}.@999", "UNKNOWN_SYMBOL"},
        {"{gadget}.@1", "UNKNOWN_SYMBOL"},
        {"@999 + 1", "UNKNOWN_SYMBOL + 1"},
        {"{buyer}{rename}({count}, \"x\")", "Customer.Rename To (Count, x)"},
        {"{buyer}{rename}()", "Customer.Rename To ()"},
        {"{buyer}$999()", "Customer.UNKNOWN_METHOD"},
        {"{gadget}$1()", "Gadget.UNKNOWN_METHOD"},
        {"@999$1()", "UNKNOWN_SYMBOL"},
        {"{sell}(1) + 1", " + 1"},
        {"\"say \\\"hi\\\" \\\\ \\n\"", "say \"hi\" \\ \\n"},
        {"'\\n'", "\\n"},
        {"'\\''", "'"},
        {"-2.5E3", "-2.5E3"},
    };
    for (const TCase& c : cases) {
        const std::string text = Text(c.Text);
        auto expression = P_SimpleExpression::Parse(text);
        ASSERT_NE(expression, nullptr) << text;
        EXPECT_EQ(TokenToDisplayText(expression.get(), Locals, Globals), c.Shown) << text;
    }
}

TEST_F(DisplayTest, ConditionsAssignmentsAndArgumentsAreShownThroughTheirTokens)
{
    auto condition = P_BooleanExpression::Parse(Text("{count}<10 && {buyer}.{name}==0 || ({index} >= 2)"));
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(TokenListToDisplayText(condition.get(), Locals, Globals),
              "Count Is Less Than 10 AND Customer.Name Is Equal To 0 OR ( Index Is Greater Than or Equal To 2 )");
    EXPECT_EQ(TokenToDisplayText(condition.get(), Locals, Globals), "");

    auto comparisons = P_BooleanExpression::Parse(Text("{count}!={index}&&{count}<={index}&&{count}>{index}"));
    ASSERT_NE(comparisons, nullptr);
    EXPECT_EQ(TokenListToDisplayText(comparisons.get(), Locals, Globals),
              "Count Is Not Equal To Index AND Count Is Less Than or Equal To Index AND Count Is Greater Than Index");

    auto assignment = P_AssignmentStatement::Parse(Text("({count}={count} + 1)"));
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(TokenListToDisplayText(assignment->GetAssignment(), Locals, Globals), "Count = Count + 1");

    auto arguments = P_Parameters::Parse(Text("1,{count}"));
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(TokenToDisplayText(arguments.get(), Locals, Globals), "1, Count");
    EXPECT_EQ(TokenToDisplayText(P_Parameters::Parse("").get(), Locals, Globals), "");
    EXPECT_EQ(TokenToDisplayText(P_ProcedureCall::Parse("$1(2)").get(), Locals, Globals), "");
}

TEST_F(DisplayTest, ReferencesIntoMissingTablesDoNotResolve)
{
    auto local = P_SimpleExpression::Parse(Text("{count}"));
    auto global = P_SimpleExpression::Parse(Text("{buyer}.{name}"));
    EXPECT_EQ(TokenToDisplayText(local.get(), nullptr, Globals), "UNKNOWN_SYMBOL");
    EXPECT_EQ(TokenToDisplayText(global.get(), Locals, nullptr), "UNKNOWN_SYMBOL");
    EXPECT_EQ(ResolveSymbol(local.get(), nullptr, nullptr), nullptr);

    // Without a class registry no member or method is known.
    SetMainWindowProvider(nullptr);
    EXPECT_EQ(ResolveSymbol(global.get(), Locals, Globals), nullptr);
    auto call = P_SimpleExpression::Parse(Text("{buyer}{rename}()"));
    EXPECT_EQ(TokenToDisplayText(call.get(), Locals, Globals), "Customer.UNKNOWN_METHOD");
    SetMainWindowProvider(&Shop);
}

TEST_F(DisplayTest, ResolveSymbolFindsVariablesAndMembers)
{
    auto member = P_SimpleExpression::Parse(Text("{buyer}.{name}"));
    const TSymbol* name = ResolveSymbol(member.get(), Locals, Globals);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetName(), "name");
    EXPECT_EQ(name->GetCaption(), "Name");

    EXPECT_EQ(ResolveSymbol(P_SimpleExpression::Parse(Text("{count}")).get(), Locals, Globals),
              Locals->FindByName("count"));
    // The member's own sign plays no part: "#" finds the same member.
    auto hashed = P_SimpleExpression::Parse(Text("{buyer}.#" + NameId));
    EXPECT_EQ(ResolveSymbol(hashed.get(), Locals, Globals), name);
    // Calls, constants, casts, indexed elements and operators resolve to nothing.
    for (const char* text : {"{buyer}{rename}()", "5", "\\(\\(int\\) {count}\\)", "{table}[1]", "{count} + 1",
                             "{sell}()"}) {
        auto expression = P_SimpleExpression::Parse(Text(text));
        ASSERT_NE(expression, nullptr) << text;
        EXPECT_EQ(ResolveSymbol(expression.get(), Locals, Globals), nullptr) << text;
    }
}

// A symbol path kept without the tree resolves to what the tree resolves
// to, with tables and without, with a registry and without.
TEST_F(DisplayTest, SymbolPathsResolveAsTheirTokens)
{
    const std::vector<std::string> texts = {"{count}",     "{buyer}",   "{buyer}.{name}", "{buyer}.#" + NameId,
                                            "{buyer}{rename}()", "5", "{table}[1]", "{count} + 1", "{sell}()",
                                            "\\(\\(int\\) {count}\\)"};
    for (int registry = 1; registry >= 0; --registry) {
        SetMainWindowProvider(registry ? &Shop : nullptr);
        for (const std::string& text : texts) {
            auto expression = P_SimpleExpression::Parse(Text(text));
            ASSERT_NE(expression, nullptr) << text;
            const TSymbolPath path = SymbolPathOf(expression.get());
            for (TSymbolTable* locals : {Locals, static_cast<TSymbolTable*>(nullptr)})
                for (TSymbolTable* globals : {Globals, static_cast<TSymbolTable*>(nullptr)})
                    EXPECT_EQ(ResolveSymbolPath(path, locals, globals), ResolveSymbol(expression.get(), locals, globals))
                        << text << " registry " << registry;
        }
    }
    SetMainWindowProvider(&Shop);
    EXPECT_NE(ResolveSymbolPath(SymbolPathOf(P_SimpleExpression::Parse(Text("{buyer}.{name}")).get()), Locals, Globals),
              nullptr);
}

TEST_F(DisplayTest, CallsReachTheProceduresOfTheProject)
{
    auto method = P_MethodCall::Parse(Text("{buyer}{rename}(1)"));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(FindCalledMethod(method.get(), Locals, Globals), Rename);
    EXPECT_EQ(FindCalledMethod(method.get(), nullptr, nullptr), nullptr);
    auto elsewhere = P_MethodCall::Parse(Text("{gadget}{rename}()"));
    EXPECT_EQ(FindCalledMethod(elsewhere.get(), Locals, Globals), nullptr);

    auto call = P_ProcedureCall::Parse(Text("{sell}()"));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(FindCalledProcedure(call.get(), "Shop"), Sell);
    EXPECT_EQ(FindCalledProcedure(call.get(), "acme.Gadget"), nullptr);
    EXPECT_EQ(FindCalledProcedure(P_ProcedureCall::Parse("$999()").get(), "Shop"), nullptr);
    Shop.App = nullptr;
    EXPECT_EQ(FindCalledProcedure(call.get(), "Shop"), nullptr);
    Shop.App = Project.get();
}

TEST_F(DisplayTest, ExpressionTypesComeFromTheFirstResolvableOperand)
{
    const TMosType integer(tcInteger, "Integer", false);
    const TMosType integers(tcInteger, "Integer", true);
    const TMosType string(tcClass, "java.lang.String", false);
    const TMosType customer(tcClass, "Customer", false);
    const TMosType none;
    struct TCase {
        const char* Text;
        TMosType Type;
    };
    const std::vector<TCase> cases = {
        {"{count}", integer},
        {"3 + {count}", integer},
        {"\\(\\(int\\) {label}\\) + {count}", integer},
        {"{table}", integers},
        {"{table}[{index}]", integer},
        {"{table}[1][2]", integer},
        {"{label}", string},
        {"{buyer}", customer},
        {"{buyer}.{name}", string},
        {"5", none},
        {"\\(\\(int\\) {count}\\)", none},
        {"{buyer}{rename}()", none},
        {"{sell}() + 1", none},
        {"@999", none},
        {"( {label} ) + {count}", string},
    };
    for (const TCase& c : cases) {
        const std::string text = Text(c.Text);
        auto expression = P_SimpleExpression::Parse(text);
        ASSERT_NE(expression, nullptr) << text;
        const TMosType type = GetExpressionType(expression.get(), Locals, Globals);
        EXPECT_EQ(type.TypeCode, c.Type.TypeCode) << text;
        EXPECT_EQ(type.ClassName, c.Type.ClassName) << text;
        EXPECT_EQ(type.IsArray, c.Type.IsArray) << text;
    }

    // A comparison has the type of its left side, else of its right.
    auto left = P_BooleanExpression::Parse(Text("{label}=={count}"));
    auto right = P_BooleanExpression::Parse(Text("5=={count}"));
    EXPECT_EQ(GetTokenListType(left->GetComparison(), Locals, Globals), string);
    EXPECT_EQ(GetTokenListType(right->GetComparison(), Locals, Globals).TypeCode, tcInteger);
    // An indexed target of an assignment has the element type.
    auto assignment = P_AssignmentStatement::Parse(Text("({table}[0]=1)"));
    EXPECT_EQ(GetExpressionType(assignment->GetTarget(), Locals, Globals).IsArray, false);
    EXPECT_EQ(GetExpressionType(assignment->GetTarget(), Locals, Globals).TypeCode, tcInteger);
}

TEST(ParseLiteralTest, ConstantsComeOutOfTheirCasts)
{
    struct TCase {
        const char* Text;
        const char* Constant; // null: not a constant
        int Kind;
    };
    const std::vector<TCase> cases = {
        {"\\(\\(byte\\) 5\\)", "5", ckNumber},
        {"\\(\\(java.lang.String\\) \"a b\"\\)", "\"a b\"", ckString},
        {"\\(\\(int\\) \\(\\(short\\) -7\\)\\)", "-7", ckNumber},
        {"\"text\"", "\"text\"", ckString},
        {"-7", "-7", ckNumber},
        {"'c'", "'c'", ckCharacter},
        {"@1", nullptr, 0},
        {"5 + 1", nullptr, 0},
        {"(5)", nullptr, 0},
        {"\\(\\(int\\) (5)\\)", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const TCase& c : cases) {
        auto constant = ParseLiteral(c.Text);
        if (!c.Constant) {
            EXPECT_EQ(constant, nullptr) << c.Text;
            continue;
        }
        ASSERT_NE(constant, nullptr) << c.Text;
        EXPECT_EQ(constant->GetText(), c.Constant) << c.Text;
        EXPECT_EQ(constant->GetConstantKind(), c.Kind) << c.Text;
    }
}
