// The JDK as the judge of the generated Java: a table of conditions and
// expressions becomes one generated console class, compiled once through
// the compiler bridge and run once with java. Every case prints its value
// and how often a counting procedure ran; the test knows each value from
// what the token text means by its own grouping (operators of one level
// from the left, "&&" and "||" at one level), never from the Java text.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ststrl.h"
#include "javatools/vdjavac.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "language/applicationbuilder.h"
#include "language/procedurepeer.h"
#include "model/inlinecode.h"
#include "model/inlinecodestore.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/vdoptions.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "tests/classoutputfolder.h"
#include "tests/flowchart/helloprogram.h"
#include "tests/model/memorystore.h"

namespace {

// The values the program gives its variables before the cases.
constexpr int I = 4, J = 7, K = -3;
const char* const S = "pear";
const char* const Tx = "apple";
using JavaString = std::optional<std::string>;

// Strings compare by value; null equals only null and orders with nothing.
bool TextHolds(const JavaString& left, const std::string& op, const JavaString& right)
{
    if (!left || !right) {
        const bool both = !left && !right;
        if (op == "==")
            return both;
        if (op == "!=")
            return !both;
        return both && (op == "<=" || op == ">=");
    }
    const int order = left->compare(*right);
    if (op == "==")
        return order == 0;
    if (op == "!=")
        return order != 0;
    if (op == "<")
        return order < 0;
    if (op == "<=")
        return order <= 0;
    if (op == ">")
        return order > 0;
    return order >= 0;
}

// A condition: its token text (names in braces), its value and the calls
// of the counting procedures it makes.
struct TComparison {
    std::string Text;
    bool Value;
    int Calls = 0;
};

// Comparisons joined from the left, each joiner at the same level; the
// right side runs only when the left does not decide, as in Java.
TComparison Join(const std::vector<TComparison>& parts, const std::vector<std::string>& joiners)
{
    TComparison chain = parts.front();
    for (std::size_t n = 1; n < parts.size(); ++n) {
        const std::string& op = joiners.at(n - 1);
        chain.Text += " " + op + " " + parts[n].Text;
        const bool decided = op == "&&" ? !chain.Value : chain.Value;
        if (decided)
            continue;
        chain.Value = parts[n].Value;
        chain.Calls += parts[n].Calls;
    }
    return chain;
}

std::string Bool(bool value) { return value ? "true" : "false"; }

class ConditionOracleTest : public ::testing::Test, protected TChartTestHelpers {
protected:
    void SetUp() override
    {
        ASSERT_EQ(EmbeddedMachine().GetErrorCode(), 0);
        KeptTarget.emplace();
        SetProcedurePeerFactory([](TMosProcedure* p) { return std::make_unique<TMosProcedurePeer>(p); });
        SetInlineCodeStoreFactory([](TMosUnit*) { return std::make_unique<MemoryStore>(); });
        Unit = std::make_unique<TMosUnit>("Oracle", "Oracle", true, ukFlowchart, "");
        SetInlineCodeStoreFactory({});
        Folder = MakeScratchFolder("oracle");
    }
    void TearDown() override
    {
        Unit.reset();
        SetProcedurePeerFactory({});
        KeptTarget.reset();
    }

    TSymbol* Add(TSymbolTable& table, const std::string& name, std::uint8_t scope, std::uint8_t code,
                 const std::string& type, bool builtIn = false)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, builtIn, false, scope, type, code, name);
        TSymbol* added = symbol.get();
        if (!table.AddSymbol(symbol))
            return nullptr;
        References[name] = added->GetReference();
        return added;
    }
    static void Op(std::string& stream, std::uint8_t opcode) { stream.push_back(static_cast<char>(opcode)); }
    void Op(std::string& stream, std::uint8_t opcode, const std::string& text) const
    {
        Op(stream, opcode);
        const std::string resolved = T(text);
        const auto size = static_cast<std::uint32_t>(resolved.size());
        for (int n = 0; n < 4; ++n)
            stream.push_back(static_cast<char>(size >> (8 * n)));
        stream += resolved;
    }
    static void SetCode(TMosProcedure* procedure, const std::string& stream)
    {
        procedure->GetCode().Clear();
        procedure->GetCode().WriteBuffer(stream.data(), static_cast<std::int64_t>(stream.size()));
    }

    // A procedure that counts its calls in the unit's "calls" and returns
    // its argument.
    void CountingProcedure(const std::string& name, std::uint8_t code, const std::string& type)
    {
        auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, type, code, "Result");
        TMosProcedure* procedure = Unit->CreateProcedure(name, name, false, false, acPrivate, std::move(result));
        Add(*procedure->GetLocals(), name + "Arg", scParameter, code, type);
        References[name] = "$" + std::to_string(procedure->GetId());
        std::string stream;
        Op(stream, opStart);
        Op(stream, opAssignment, "({calls}={calls}+1)");
        References["Result"] = procedure->GetResult()->GetReference();
        Op(stream, opAssignment, "({Result}={" + name + "Arg})");
        Op(stream, opEnd);
        SetCode(procedure, stream);
    }

    // The case's statements, then the line that prints "out" and "calls".
    void Case(const std::string& statements, const std::string& expected, const std::string& what)
    {
        std::string stream;
        Op(stream, opAssignment, "({calls}=0)");
        stream += statements;
        Op(stream, opInlineCode, std::to_string(PrintPage));
        Body += stream;
        Expected.push_back(expected);
        What.push_back(what);
    }
    // "out" is "true" when the condition holds: an if without else.
    void Condition(const std::string& condition, bool value, int calls = 0)
    {
        std::string stream;
        Op(stream, opAssignment, "({out}=\"false\")");
        Op(stream, opDecision, condition);
        Op(stream, opAssignment, "({out}=\"true\")");
        Op(stream, opEndDecision);
        Case(stream, Bool(value) + " " + std::to_string(calls), condition);
    }
    void Condition(const TComparison& c) { Condition(c.Text, c.Value, c.Calls); }
    // "out" is Java's text of the expression's value.
    void Value(const std::string& expression, const std::string& expected, int calls = 0)
    {
        std::string stream;
        Op(stream, opAssignment, "({out}=\"\"+(" + expression + "))");
        Case(stream, expected + " " + std::to_string(calls), expression);
    }
    // The value assigned to the target, then shown.
    void Assigned(const std::string& target, const std::string& expression, const std::string& expected)
    {
        std::string stream;
        Op(stream, opAssignment, "(" + target + "=" + expression + ")");
        Op(stream, opAssignment, "({out}=\"\"+" + target + ")");
        Case(stream, expected + " 0", target + " = " + expression);
    }
    void Statements(const std::string& stream, const std::string& expected, const std::string& what)
    {
        Case(stream + Assign("{out}", "\"\"+{r}"), expected + " 0", what);
    }
    std::string Assign(const std::string& target, const std::string& value) const
    {
        std::string stream;
        Op(stream, opAssignment, "(" + target + "=" + value + ")");
        return stream;
    }

    // Generates the unit, compiles it once through the bridge and runs it
    // once; the printed lines.
    std::vector<std::string> BuildAndRun(std::string* source)
    {
        TStringList log;
        VDApplicationBuilder builder;
        builder.SetOutputFolder(AddBackSlashL(Folder));
        builder.SetMessages(&log);
        EXPECT_TRUE(builder.BuildUnit(Unit.get(), 1)) << log.GetText();
        *source = ReadWholeFile(Folder + "/Oracle.java");
        const std::string classes = Folder + "/classes";
        GetOptions()->TargetDir = classes;
        TStringList messages;
        EXPECT_EQ(CompileJava(Folder + "/Oracle.java", AddBackSlashL(Folder), &messages), 0);
        EXPECT_EQ(messages.GetCount(), 0) << messages.GetText() << *source;
        const TProcessResult run =
            RunProgram({BuildInstallation() + "/JRE/bin/java", "-cp", classes, "Oracle"});
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
        std::vector<std::string> lines;
        std::istringstream in(run.Output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::unique_ptr<TMosUnit> Unit;
    std::string Folder;
    std::optional<TClassOutputFolder> KeptTarget;
    std::string Body;
    std::vector<std::string> Expected;
    std::vector<std::string> What;
    int PrintPage = 0;
};

TEST_F(ConditionOracleTest, TheCompiledProgramComputesWhatTheTreeMeans)
{
    TSymbolTable& members = *Unit->GetSymbols();
    Add(members, "calls", scPublic, tcInteger, "Integer");
    Add(members, "null", scPublic, tcClass, "java.lang.Object", true);
    TMosProcedure* run = Unit->CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    TSymbolTable& locals = *run->GetLocals();
    for (const char* name : {"i", "j", "k", "r", "x", "x1", "x2", "x3"})
        Add(locals, name, scLocal, tcInteger, "Integer");
    for (const char* name : {"a", "b", "s", "t", "n1", "n2", "out"})
        Add(locals, name, scLocal, tcString, "String");
    Add(locals, "tiny", scLocal, tcByte, "Byte");
    Add(locals, "f", scLocal, tcFloat, "Float");
    Add(locals, "g", scLocal, tcFloat, "Float");
    Add(locals, "c", scLocal, tcCharacter, "Character");
    Add(locals, "d", scLocal, tcCharacter, "Character");
    Add(locals, "p", scLocal, tcBoolean, "Boolean")->GetValueStream()->WriteBuffer("true", 4);
    Add(locals, "q", scLocal, tcBoolean, "Boolean")->GetValueStream()->WriteBuffer("false", 5);
    for (const char* name : {"o1", "o2", "o3"})
        Add(locals, name, scLocal, tcClass, "java.lang.Integer");
    CountingProcedure("echo", tcString, "String");
    CountingProcedure("echoInt", tcInteger, "Integer");

    VDInlineCode* page = run->NewInlineCodePage();
    ASSERT_NE(page, nullptr);
    PrintPage = page->GetId();
    Unit->GetInlineCodeLines(PrintPage)->Add("System.out.println(out + \" \" + calls);");

    std::string start;
    Op(start, opStart);
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"i", "4"}, {"j", "7"}, {"k", "-3"}, {"f", "2.5"},
                                                          {"s", "\"pear\""}, {"t", "\"apple\""}, {"n1", "{null}"},
                                                          {"n2", "{null}"}, {"c", "'m'"}, {"d", "'q'"},
                                                          {"o1", "1000"}, {"o2", "1000"}, {"o3", "{null}"}})
        start += Assign("{" + name + "}", value);

    // The decision of the report: two empty Strings and i = 4.
    Condition(Join({{"{a}=={b}", TextHolds("", "==", "")}, {"{i}==5", I == 5}}, {"&&"}));

    // Integers, characters, Booleans, floats, longs and doubles.
    const std::vector<TComparison> numbers = {
        {"{i}<{j}", I < J},           {"{i}<=4", I <= 4},           {"{i}>{j}", I > J},
        {"{j}>=7", J >= 7},           {"{i}=={j}", I == J},         {"{i}!=4", I != 4},
        {"{k}<0", K < 0},             {"{k}>-4", K > -4},           {"{i}+3=={j}", I + 3 == J},
        {"{i}*2>{j}", I * 2 > J},     {"{j}/2=={k}+6", J / 2 == K + 6},
        {"{c}<{d}", 'm' < 'q'},       {"{c}=='m'", true},           {"{c}!='m'", false},
        {"{c}>='n'", 'm' >= 'n'},     {"{c}+1=='n'", 'm' + 1 == 'n'},
        {"{p}=={q}", false},          {"{p}!={q}", true},           {"{q}=={q}", true},
        {"{f}==2.5", true},           {"{f}<3", 2.5 < 3},           {"2.5>{i}", 2.5 > I},
        {"{f}*2=={i}+1", 2.5 * 2 == I + 1},
        {"\\(\\(long\\) {i}\\)*1000000000>2000000000", 4000000000LL > 2000000000LL},
        {"\\(\\(double\\) {j}\\)/2==3.5", J / 2.0 == 3.5},
        {"{j}/2==3.5", J / 2 == 3.5},
        // "&" and "|" join before the comparison and from the left.
        {"{i}&6==4", (I & 6) == 4},   {"4|2&1==0", ((4 | 2) & 1) == 0},
        {"{p}|{q}&{q}=={p}", ((true || false) && false) == true},
    };
    for (const TComparison& c : numbers)
        Condition(c);

    // Strings, with and without null, and objects by value.
    const JavaString s = S, t = Tx, none;
    const std::vector<TComparison> texts = {
        {"{s}=={t}", TextHolds(s, "==", t)},        {"{s}!={t}", TextHolds(s, "!=", t)},
        {"{s}==\"pear\"", TextHolds(s, "==", "pear")}, {"\"pear\"=={s}", TextHolds("pear", "==", s)},
        {"{n1}=={n2}", TextHolds(none, "==", none)}, {"{n1}=={s}", TextHolds(none, "==", s)},
        {"{s}=={n1}", TextHolds(s, "==", none)},    {"{n1}!={s}", TextHolds(none, "!=", s)},
        {"{s}<{t}", TextHolds(s, "<", t)},          {"{t}<{s}", TextHolds(t, "<", s)},
        {"{s}>{t}", TextHolds(s, ">", t)},          {"{s}<=\"pear\"", TextHolds(s, "<=", "pear")},
        {"{s}>=\"pears\"", TextHolds(s, ">=", "pears")}, {"{n1}<{s}", TextHolds(none, "<", s)},
        {"{s}<{n1}", TextHolds(s, "<", none)},      {"{n1}<={n2}", TextHolds(none, "<=", none)},
        {"{n1}>={n2}", TextHolds(none, ">=", none)}, {"{n1}<{n2}", TextHolds(none, "<", none)},
        {"{s}>={n1}", TextHolds(s, ">=", none)},    {"{s}+\"s\"==\"pears\"", TextHolds("pears", "==", "pears")},
        {"{s}=={null}", false},                     {"{n1}=={null}", true},
        {"{o1}=={o2}", true},                       {"{o1}!={o2}", false},
        {"{o1}=={o3}", false},                      {"{o3}!={o1}", true},
        {"{o3}=={null}", true},
    };
    for (const TComparison& c : texts)
        Condition(c);

    // Operands that count their calls run once, and after a deciding left
    // side not at all.
    Condition({"{echo}(\"quit\")==\"quit\"", true, 1});
    Condition({"{echo}({s})<{t}", TextHolds(s, "<", t), 1});
    Condition({"{echo}({n1})<={n2}", TextHolds(none, "<=", none), 1});
    Condition({"{echo}({s})!=\"pear\"", false, 1});
    Condition({"\"apple\">{echo}({s})", TextHolds("apple", ">", s), 1});
    Condition({"{echoInt}({i})*2==8", I * 2 == 8, 1});
    Condition(Join({{"{i}==5", I == 5}, {"{echo}(\"x\")==\"x\"", true, 1}}, {"&&"}));
    Condition(Join({{"{i}==4", I == 4}, {"{echo}(\"x\")==\"y\"", false, 1}}, {"||"}));
    Condition(Join({{"{i}==5", I == 5}, {"{echo}(\"x\")==\"x\"", true, 1}, {"{echoInt}(1)==1", true, 1}},
                   {"||", "&&"}));

    // Chains of three to five comparisons with mixed joiners, and groups.
    Condition(Join({{"{i}==4", I == 4}, {"{j}==0", J == 0}, {"{k}==0", K == 0}}, {"||", "&&"}));
    Condition(Join({{"{i}==0", I == 0}, {"{j}==0", J == 0}, {"{k}<0", K < 0}}, {"&&", "||"}));
    Condition(Join({{"{s}=={t}", false}, {"{a}=={b}", true}, {"{i}>3", I > 3}, {"{j}<0", J < 0}},
                   {"||", "&&", "||"}));
    Condition(Join({{"{i}<{j}", I < J}, {"{s}<{t}", TextHolds(s, "<", t)}, {"{n1}=={n2}", true},
                    {"{c}=='x'", false}},
                   {"&&", "||", "&&"}));
    Condition(Join({{"{p}!={q}", true}, {"{i}>10", I > 10}, {"{k}>0", K > 0}, {"{j}==7", J == 7},
                    {"{s}!={n1}", TextHolds(s, "!=", none)}},
                   {"||", "&&", "||", "&&"}));
    Condition(Join({{"{i}>10", I > 10}, {"{j}==7", J == 7}, {"{k}>0", K > 0}, {"{c}<{d}", true},
                    {"{o1}=={o2}", true}},
                   {"||", "||", "&&", "||"}));
    Condition("{i}==4 || ( {j}==0 && {k}==0 )", I == 4 || (J == 0 && K == 0));
    Condition("( {i}==4 || {j}==0 ) && {k}==0", (I == 4 || J == 0) && K == 0);
    Condition("( {i}==4 ) && ( ( {j}==7 || {k}==0 ) && {s}=={t} )", false);

    // "c1 OR c2 AND c3" for all eight truth assignments.
    for (int bits = 0; bits < 8; ++bits) {
        const bool x1 = bits & 1, x2 = bits & 2, x3 = bits & 4;
        const TComparison chain = Join({{"{x1}==1", x1}, {"{x2}==1", x2}, {"{x3}==1", x3}}, {"||", "&&"});
        std::string stream = Assign("{x1}", x1 ? "1" : "0") + Assign("{x2}", x2 ? "1" : "0") +
                             Assign("{x3}", x3 ? "1" : "0") + Assign("{out}", "\"false\"");
        Op(stream, opDecision, chain.Text);
        stream += Assign("{out}", "\"true\"");
        Op(stream, opEndDecision);
        Case(stream, Bool(chain.Value) + " 0", chain.Text + " with bits " + std::to_string(bits));
    }

    // Arithmetic: levels, grouping from the left, integer division.
    Value("7 + 8 / 3 * 2 - 10 % 4", std::to_string((7 + ((8 / 3) * 2)) - (10 % 4)));
    Value("( 7 + 8 ) / 3", std::to_string((7 + 8) / 3));
    Value("{j} - {i} - 1", std::to_string((J - I) - 1));
    Value("{j} - ( {i} - 1 )", std::to_string(J - (I - 1)));
    Value("-7 / 2", std::to_string(-7 / 2));
    Value("{k} % 2", std::to_string(K % 2));
    Value("{i} - -5", std::to_string(I - -5));
    Value("2 * -3 + 1", std::to_string((2 * -3) + 1));
    Value("4 | 2 & 1", std::to_string((4 | 2) & 1));
    Value("4 & 6 | 1", std::to_string((4 & 6) | 1));
    Value("1 + 2 | 8", std::to_string((1 + 2) | 8));
    Value("{p} | {q} & {q}", Bool((true || false) && false));
    Value("\"x\" + 1 + 2", "x12");
    Value("1 + 2 + \"x\"", "3x");
    Value("\"x\" + ( 1 + 2 )", "x3");
    Value("{s} + {c}", "pearm");
    Value("\"v\" + 7 / 2", "v3");
    Value("\\(\\(int\\) {f}\\) * 2", std::to_string(2 * 2));
    Value("\\(\\(double\\) {i}\\) / 8", "0.5");
    Value("\\(\\(char\\) ( {c} + 1 )\\)", "n");
    Value("\\(\\(long\\) {i}\\) * 1000000000", "4000000000");
    Value("\\(\\(java.lang.Integer\\) -5\\)", "-5");
    Value("{echoInt}(3) * {echoInt}(2)", "6", 2);
    // A sum is narrowed as Java narrows it; a lone 300 is refused at the build.
    Assigned("{tiny}", "100 + 200", std::to_string(static_cast<std::int8_t>(300 & 0xFF)));
    Assigned("{r}", "7 / 2 * 2", std::to_string((7 / 2) * 2));
    Assigned("{g}", "7 / 2", "3.0");
    Assigned("{r}", "{f} * 3", std::to_string(static_cast<int>(2.5 * 3)));

    // Loops: a while and a counted loop whose condition is false at once by
    // the tree's grouping, and a repeat that stops at 4.
    std::string loop = Assign("{r}", "0");
    Op(loop, opWhile, "{r}<3 || {r}<6 && {r}==99");
    loop += Assign("{r}", "{r}+1");
    Op(loop, opEndWhile);
    Statements(loop, "0", "while r<3 || r<6 && r==99");
    loop = Assign("{r}", "0") + Assign("{x}", "0");
    Op(loop, opFor, "{x}=0;{x}<3 || {x}<6 && {x}==99;{x}={x}+1");
    loop += Assign("{r}", "{r}+1");
    Op(loop, opEndFor);
    Statements(loop, "0", "for x<3 || x<6 && x==99");
    loop = Assign("{r}", "0");
    Op(loop, opRepeat);
    loop += Assign("{r}", "{r}+1");
    Op(loop, opEndRepeat, "{r}==1 || {r}==4 && {r}>3");
    Statements(loop, "4", "repeat until r==1 || r==4 && r>3");

    std::string end;
    Op(end, opEnd);
    SetCode(run, start + Body + end);

    std::string source;
    const std::vector<std::string> lines = BuildAndRun(&source);
    ASSERT_EQ(lines.size(), Expected.size()) << source;
    for (std::size_t n = 0; n < lines.size(); ++n)
        EXPECT_EQ(lines[n], Expected[n]) << "case " << n << ": " << What[n];
}

} // namespace
