// Java generation of one unit from hand-written token streams: expressions
// as Java, declarations at their markers, statements with their element
// lines, the written file and its line map, damaged streams, and a
// project's units made side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "language/applicationbuilder.h"
#include "language/flowchartpeer.h"
#include "language/javabuilder.h"
#include "language/javaemit.h"
#include "language/procedurepeer.h"
#include "language/pstatement.h"
#include "model/formcachebase.h"
#include "model/mosapplication.h"
#include "model/peers.h"
#include "model/projectseams.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "tests/model/modeltest.h"
#include "tests/model/registrytest.h"

namespace {

std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::vector<std::string> TrimmedLines(const std::string& path)
{
    std::vector<std::string> lines = FileLines(path);
    for (std::string& line : lines)
        line = Trimmed(line);
    return lines;
}

Bytes& Text(Bytes& b, const std::string& text) { return b.I32(static_cast<std::int32_t>(text.size())).Raw(text); }

class GenerationTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        OpenRegistry();
        SetProcedurePeerFactory([](TMosProcedure* p) { return std::make_unique<TMosProcedurePeer>(p); });
        Folder = Path("out") + "/";
        std::filesystem::create_directories(Folder);
        Unit = std::make_unique<TMosUnit>("Shop", "Shop", false, ukFlowchart, "");
        Member("count", scPublic, tcInteger, "Integer");
        Member("gadget", scPrivate, tcClass, "acme.Gadget");
        Member("this", scPublic, tcClass, "Shop")->SetBuiltIn(true);
        Member("null", scPublic, tcClass, "java.lang.Object")->SetBuiltIn(true);
        Proc = Unit->CreateProcedure("sell", "Sell", false, false, acPublic, nullptr);
        SetCode(Proc, Bytes().U8(1).U8(2));
        Local("b", tcByte, "Byte");
        Local("bytes", tcByte, "Byte")->SetArray(true);
        Local("other", tcByte, "Byte")->SetArray(true);
        Local("n", tcInteger, "Integer");
        Local("m", tcInteger, "Integer");
        Local("s", tcString, "String");
        Local("t", tcString, "String");
        Local("f", tcFloat, "Float");
        Builder.SetOutputFolder(Folder);
        Builder.SetMessages(&Messages);
    }
    void TearDown() override
    {
        Unit.reset();
        SetProcedurePeerFactory({});
        RegistryTest::TearDown();
    }

    TSymbol* Member(const std::string& name, std::uint8_t scope, std::uint8_t code, const std::string& type)
    {
        TSymbol* symbol = AddSymbol(*Unit->GetSymbols(), name, scope, code, type);
        Refs[name] = symbol->GetReference();
        return symbol;
    }
    TSymbol* Local(const std::string& name, std::uint8_t code, const std::string& type,
                   std::uint8_t scope = scLocal, TMosProcedure* procedure = nullptr)
    {
        TSymbol* symbol = AddSymbol(*(procedure ? procedure : Proc)->GetLocals(), name, scope, code, type);
        Refs[name] = symbol->GetReference();
        return symbol;
    }
    std::string T(std::string text) const
    {
        for (const auto& [name, ref] : Refs) {
            const std::string key = "{" + name + "}";
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), ref);
        }
        return text;
    }
    static void SetCode(TMosProcedure* procedure, const Bytes& b)
    {
        procedure->GetCode().Clear();
        procedure->GetCode().WriteBytes(b.Data);
    }
    static TMosProcedurePeer* PeerOf(TMosProcedure* procedure)
    {
        return static_cast<TMosProcedurePeer*>(procedure->GetPeer());
    }
    // The element with that id, tied to the stream offset.
    static VDFlowElementPeer* Element(TMosProcedure* procedure, std::int32_t id, std::int32_t offset)
    {
        VDFlowElementPeer* element = PeerOf(procedure)->GetChartPeer()->GetElementPeer(id);
        PeerOf(procedure)->MapCodeOffset(offset, element);
        return element;
    }
    std::vector<std::string> Build()
    {
        EXPECT_TRUE(Builder.BuildUnit(Unit.get(), 1)) << Messages.GetText();
        return TrimmedLines(Folder + "Shop.java");
    }
    // The lines from the method header up to the method's closing brace.
    static std::vector<std::string> Method(const std::vector<std::string>& lines, const std::string& header)
    {
        const auto start = std::find(lines.begin(), lines.end(), header);
        if (start == lines.end())
            return {};
        int depth = 0;
        for (auto at = start; at != lines.end(); ++at) {
            for (char c : *at)
                depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            if (depth == 0 && at != start && *at == "}")
                return std::vector<std::string>(start, at + 1);
        }
        return {};
    }

    std::string Folder;
    std::unique_ptr<TMosUnit> Unit;
    TMosProcedure* Proc = nullptr;
    std::map<std::string, std::string> Refs;
    VDApplicationBuilder Builder;
    TStringList Messages;
};

} // namespace

TEST_F(GenerationTest, AssignmentsAndConditionsAsJava)
{
    struct TCase {
        const char* Text;
        const char* Java;
    };
    const std::vector<TCase> assignments = {
        {"({b}={n}+1)", "b=(byte)(n + 1);"},
        {"({bytes}[0]={n})", "bytes[0]=(byte)(n);"},
        {"({bytes}={other})", "bytes=other;"},
        {"({s}={t})", "s=t;"},
        {"({f}={n}/2)", "f=(float)(n / 2);"},
        {"({count}=({n}+2)*3)", "this.count=(int)(( n + 2 ) * 3);"},
        {"({s}={null})", "s=null;"},
        {"(@999=1)", "UNKNOWN_SYMBOL=1;"},
        {"({n}={n}|{m}&1)", "n=(int)((n | m) & 1);"},
        {"({n}={n}&{m}|1)", "n=(int)((n & m) | 1);"},
        {"({n}={n}|{m}|1)", "n=(int)(n | m | 1);"},
        {"({n}={n}-{m}+1)", "n=(int)(n - m + 1);"},
        {"({n}={n}--1)", "n=(int)(n - -1);"},
        {"({count}=\\(\\(java.lang.Integer\\) -5\\))", "this.count=(int)(((java.lang.Integer) (-5)));"},
        {"({n}=\\(\\(int\\) {f}\\))", "n=(int)(((int) f));"},
    };
    for (const TCase& c : assignments) {
        const auto tree = P_AssignmentStatement::Parse(T(c.Text));
        ASSERT_NE(tree, nullptr) << c.Text;
        EXPECT_EQ(AssignmentStatementToJava(tree.get(), Proc, Unit.get()), c.Java) << c.Text;
    }
    const std::vector<TCase> conditions = {
        {"{s}=={t}", "java.util.Objects.equals(s, t)"},
        {"{s}!={t}", "!java.util.Objects.equals(s, t)"},
        {"{s}=={null}", "s==null"},
        {"{null}!={s}", "null!=s"},
        {"{n}<{m}", "n<m"},
        {"{s}<{t}", "korvexCompare(s, \"<\", t)"},
        {"{s}>{t}", "korvexCompare(s, \">\", t)"},
        {"{s}>={t}", "korvexCompare(s, \">=\", t)"},
        {"{s}<={t}", "korvexCompare(s, \"<=\", t)"},
        {"\"a\"=={s}", "java.util.Objects.equals(\"a\", s)"},
        {"{gadget}<{gadget}", "this.gadget<this.gadget"},
        {"({n}<1)&&({m}>2)||({count}==0)", "((n<1)&&(m>2))||(this.count==0)"},
        // Joiners group from the left at one level, whatever Java's precedence.
        {"{n}==1||{m}==2&&{n}==3", "(n==1||m==2)&&n==3"},
        {"{n}==1&&{m}==2&&{n}==3", "n==1&&m==2&&n==3"},
        {"{n}==1||({m}==2&&{n}==3)", "n==1||(m==2&&n==3)"},
        {"{s}=={t}&&{n}==5||{s}<{t}", "(java.util.Objects.equals(s, t)&&n==5)||korvexCompare(s, \"<\", t)"},
        // "&" and "|" bind looser than a comparison in Java.
        {"{n}&1==1", "(n & 1)==1"},
        {"{n}|{m}&1==0", "((n | m) & 1)==0"},
        {"{n}+1=={m}*2", "n + 1==m * 2"},
    };
    for (const TCase& c : conditions) {
        const auto tree = P_BooleanExpression::Parse(T(c.Text));
        ASSERT_NE(tree, nullptr) << c.Text;
        EXPECT_EQ(BooleanExpressionToJava(tree.get(), Proc, Unit.get()), c.Java) << c.Text;
    }
    // A Float case value is cast whole.
    const auto subject = P_SwitchStatement::Parse(T("({f})"));
    const auto sum = P_SimpleExpression::Parse("1+2");
    const auto negative = P_SimpleExpression::Parse("-1");
    ASSERT_TRUE(subject && sum && negative);
    EXPECT_EQ(CaseLabelToJava(sum.get(), Proc, Unit.get(), true, subject.get()), "if (f == (float)(1 + 2)) {");
    EXPECT_EQ(CaseLabelToJava(negative.get(), Proc, Unit.get(), false, subject.get()),
              "else if (f == (float)-1) {");
    const auto loop = P_ForStatement::Parse(T("{n}=0;{n}<10;{n}={n}+2"));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(ForStatementToJava(loop.get(), Proc, Unit.get()), "for(n=(int)(0);n<10;n=(int)(n + 2))");
}

TEST_F(GenerationTest, UnresolvedCallsAreNamedForTheCompiler)
{
    const auto unknownMethod = P_MethodCall::Parse(T("{gadget}$5()"));
    const auto unknownTarget = P_MethodCall::Parse("@999$5()");
    const auto missingProcedure = P_ProcedureCall::Parse("$999(1,2)");
    ASSERT_TRUE(unknownMethod && unknownTarget && missingProcedure);
    EXPECT_EQ(MethodCallToJava(unknownMethod.get(), Proc, Unit.get()), "UNKNOWN_METHOD");
    EXPECT_EQ(MethodCallToJava(unknownTarget.get(), Proc, Unit.get()), "UNKNOWN_SYMBOL");
    EXPECT_EQ(ProcedureCallToJava(missingProcedure.get(), Proc, Unit.get()), "UNKNOWN_METHOD(1,2)");
    const auto own = P_ProcedureCall::Parse(T("$" + std::to_string(Proc->GetId()) + "({n},\"x\")"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(ProcedureCallToJava(own.get(), Proc, Unit.get()), "sell(n,\"x\")");
}

TEST_F(GenerationTest, EmptyUnitFromTheAppletTemplate)
{
    TMosUnit applet("Applet One", "Applet One", false, ukFlowchart, "vardaneBlackboxes.windowsAndDialogBoxes.VDApplet");
    applet.GetFlags().Set(ufAppletClass);
    ASSERT_TRUE(Builder.BuildUnit(&applet, 2));
    const std::vector<std::string> lines = FileLines(Folder + "Applet_One.java");
    const std::vector<std::string> expected = {
        "/*", "", "*/", "",
        "public class Applet_One extends vardaneBlackboxes.windowsAndDialogBoxes.VDApplet {",
        "\t// Private members", "\t", "\t// Public members",
        "\t/////////////////////////////// end of members///////////////////////////////", "\t",
        "\t/////////////////////////////// start of methods ////////////////////////////", "\t",
        "\t// public methods", "\t", "\t// private methods", "\t",
        "\t/////////////////////////////// end of methods ///////////////////////////////", "}",
    };
    EXPECT_EQ(lines, expected);
    // A unit of an applet project that is not the applet class gets the plain template.
    ASSERT_TRUE(Builder.BuildUnit(Unit.get(), 2));
    EXPECT_EQ(TrimmedLines(Folder + "Shop.java").at(4), "class Shop  implements java.io.Serializable {");
}

TEST_F(GenerationTest, TemplateLinesAndIndentation)
{
    VDJavaBuilder builder(Unit.get());
    builder.LoadCodeTemplate(105);
    ASSERT_EQ(builder.GetLines()->size(), 22u);
    EXPECT_EQ(std::next(builder.GetLines()->begin(), 1)->Text, " ");
    builder.LoadCodeTemplate(104);
    EXPECT_EQ(builder.GetLines()->size(), 22u + 37u);
    EXPECT_THROW(builder.LoadCodeTemplate(106), Exception);
}

TEST_F(GenerationTest, EmptyStreamMethodAndInheritedOnlyProcedure)
{
    TMosProcedure* inherited = Unit->CreateProcedure("paint", "Paint", false, false, acPublic, nullptr);
    inherited->GetFlags().Set(pfInherited);
    SetCode(inherited, Bytes().U8(1).U8(2));
    const std::vector<std::string> lines = Build();
    EXPECT_EQ(Method(lines, "public void sell()"),
              (std::vector<std::string>{"public void sell()", "{", "try {", "byte b = 0;", "byte bytes[] = null;",
                                        "byte other[] = null;", "int n = 0;", "int m = 0;", "String s = \"\";",
                                        "String t = \"\";", "float f = 0.0f;", "}catch(Exception ex){",
                                        "// TODO: custom exception handler", "ex.printStackTrace();", "}", "}"}));
    EXPECT_TRUE(Method(lines, "public void paint()").empty());
    EXPECT_FALSE(PeerOf(inherited)->IsGenerated());
    EXPECT_TRUE(PeerOf(Proc)->IsGenerated());
}

TEST_F(GenerationTest, InheritedCallsOfConstructorsAndMethods)
{
    TMosProcedure* make = Unit->CreateProcedure("Shop", "Create", false, true, acPublic, nullptr);
    make->GetFlags().Set(pfInherited);
    Local("size", tcInteger, "Integer", scParameter, make);
    auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, "Integer", tcInteger, "Result");
    TMosProcedure* price = Unit->CreateProcedure("price", "Price", false, false, acPrivate, std::move(result));
    price->GetFlags().Set(pfInherited);
    Local("rate", tcInteger, "Integer", scParameter, price);
    Local("scratch", tcInteger, "Integer", scLocal, price);
    SetCode(price, Bytes().U8(1).U8(2).U8(0)); // three bytes: written although inherited
    const std::vector<std::string> lines = Build();
    const std::vector<std::string> constructor = Method(lines, "public Shop(int size)");
    ASSERT_GE(constructor.size(), 4u);
    EXPECT_EQ(constructor[2], "super(size);");
    EXPECT_EQ(constructor[3], "try {");
    EXPECT_EQ(Method(lines, "private int price(int rate)"),
              (std::vector<std::string>{"private int price(int rate)", "{", "int Result = 0;", "try {",
                                        "int scratch = 0;", "Result = super.price(rate);", "}catch(Exception ex){",
                                        "// TODO: custom exception handler", "ex.printStackTrace();", "}",
                                        "return(Result);", "}"}));
}

TEST_F(GenerationTest, StatementsCarryTheirElementsIntoTheLineMap)
{
    auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, "Integer", tcInteger, "Result");
    TMosProcedure* calc = Unit->CreateProcedure("calc", "Calc", false, false, acPublic, std::move(result));
    Refs["Result"] = calc->GetResult()->GetReference();
    Bytes b;
    b.U8(1);
    const auto at = [&] { return static_cast<std::int32_t>(b.Data.size()); };
    VDFlowElementPeer* first = Element(calc, 1, at());
    Text(b.U8(18), T("({Result}=1)"));
    VDFlowElementPeer* loop = Element(calc, 2, at());
    Text(b.U8(10), T("{Result}<5")).U8(0);
    VDFlowElementPeer* inner = Element(calc, 3, at());
    Text(b.U8(18), T("({Result}={Result}+1)"));
    // A text split at the separator: the comment joins the line before.
    Text(b.U8(0).U8(20), "grow").U8(0);
    VDFlowElementPeer* loopEnd = Element(calc, 4, at());
    b.U8(11);
    VDFlowElementPeer* decision = Element(calc, 5, at());
    Text(b.U8(3), T("{Result}>4")).U8(0);
    b.U8(4);
    b.U8(2);
    SetCode(calc, b);
    const std::vector<std::string> lines = Build();
    const std::vector<std::string> method = Method(lines, "public int calc()");
    const std::vector<std::string> body(method.begin() + 4, method.end() - 6);
    EXPECT_EQ(body, (std::vector<std::string>{"Result=(int)(1);", "while(Result<5)", "{",
                                              "Result=(int)(Result + 1);// grow", "} // End While", "if(Result>4)",
                                              "{", "} // End If"}));
    auto* builder = dynamic_cast<VDJavaBuilder*>(Unit->GetPeer());
    ASSERT_NE(builder, nullptr);
    for (VDFlowElementPeer* element : {first, loop, inner, decision}) {
        ASSERT_GE(element->GetLine(), 1);
        EXPECT_EQ(builder->GetElementAtLine(element->GetLine()), element);
    }
    EXPECT_EQ(lines.at(first->GetLine() - 1), "Result=(int)(1);");
    EXPECT_EQ(lines.at(loop->GetLine() - 1), "while(Result<5)");
    EXPECT_EQ(lines.at(inner->GetLine() - 1), "Result=(int)(Result + 1);// grow");
    EXPECT_EQ(loopEnd->GetLine(), -1);
    EXPECT_EQ(lines.at(decision->GetLine() - 1), "if(Result>4)") << "a decision stops before its condition";
    EXPECT_EQ(builder->GetLineMap().size(), 4u) << "return(Result) has no element";
    EXPECT_EQ(builder->GetElementAtLine(1), nullptr);
    EXPECT_EQ(builder->GetLines(), nullptr) << "only the line map stays after the build";

    // The next build without the first element: it loses its line.
    SetCode(calc, Bytes().U8(1).U8(2));
    Build();
    EXPECT_EQ(first->GetLine(), -1);
    EXPECT_TRUE(dynamic_cast<VDJavaBuilder*>(Unit->GetPeer())->GetLineMap().empty());
}

TEST_F(GenerationTest, MatchesOnFloatsAreIfChainsWithTheirOwnFirstCase)
{
    TMosProcedure* one = Proc->CreateCaseBranch("1.5");
    TMosProcedure* two = Proc->CreateCaseBranch("2.5");
    SetCode(two, Text(Bytes().U8(1).U8(18), T("({n}=2)")).U8(2));
    Bytes b;
    b.U8(1);
    for (int match = 0; match < 2; ++match) {
        Text(b.U8(14), T("({f})")).U8(0);
        Text(b.U8(15), "(1.5)").U8(0).I32(one->GetId());
        Text(b.U8(15), "(2.5)").U8(0).I32(two->GetId());
        b.U8(17);
    }
    b.U8(2);
    SetCode(Proc, b);
    const std::vector<std::string> lines = Build();
    const std::vector<std::string> chain = {"if (f == (float)( 1.5F )) {", "} // End Find Match For",
                                            "else if (f == (float)( 2.5F )) {", "n=(int)(2);",
                                            "} // End Find Match For"};
    const std::vector<std::string> method = Method(lines, "public void sell()");
    const auto first = std::search(method.begin(), method.end(), chain.begin(), chain.end());
    ASSERT_NE(first, method.end());
    EXPECT_NE(std::search(first + 1, method.end(), chain.begin(), chain.end()), method.end());
    EXPECT_FALSE(PeerOf(one)->IsGenerated());
}

TEST_F(GenerationTest, DeclarationsOfMembersAndLocals)
{
    TSymbol* flag = Member("FLAG", scConstant, tcBoolean, "Boolean");
    flag->GetValueStream()->WriteBytes(std::string("true"));
    TSymbol* empty = Member("spare", scPublic, tcClass, "acme.Gadget");
    Member("list", scPrivate, tcClass, "acme.Gadget")->SetArray(true);
    Member("cells", scPublic, tcInteger, "Integer")->SetArray(true);
    TSymbol* made = Member("made", scPublic, tcClass, "acme.Gadget");
    const std::string arguments = T("({n},\"x\")");
    made->GetValueStream()->WriteBytes(Bytes().I32(static_cast<std::int32_t>(arguments.size())).Raw(arguments).Data);
    TSymbol* dotted = Local("shared", tcClass, "acme.Gadget");
    dotted->GetValueStream()->WriteBytes(Bytes().I32(9).Raw(".make(1)").U8('x').Data);
    const std::string longValue = "(\"" + std::string(200, 'z') + "\")";
    TSymbol* big = Member("big", scPublic, tcClass, "acme.Gadget");
    big->GetValueStream()->WriteBytes(Bytes().I32(static_cast<std::int32_t>(longValue.size())).Raw(longValue).Data);
    const std::vector<std::string> lines = Build();
    const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("public static final boolean FLAG = true;"));
    EXPECT_TRUE(has("public acme.Gadget spare = null;"));
    EXPECT_TRUE(has("private acme.Gadget list[];"));
    EXPECT_TRUE(has("public int cells[] = null;"));
    EXPECT_TRUE(has("public acme.Gadget made = new acme.Gadget(UNKNOWN_SYMBOL,\"x\");"))
        << "a member's arguments resolve against the unit only";
    EXPECT_TRUE(has("acme.Gadget shared = acme.Gadget.make(1)x;"));
    EXPECT_TRUE(has("public acme.Gadget big = new acme.Gadget(" + longValue.substr(1, longValue.size() - 2) + ");"));
    EXPECT_EQ(empty->GetValueStream()->GetSize(), 5) << "an empty stored value is written into the symbol";
    // Members of one scope in id order just above their marker.
    const auto publicAt = std::find(lines.begin(), lines.end(), "// Public members");
    ASSERT_NE(publicAt, lines.end());
    EXPECT_EQ(*(publicAt + 1), "public int count = 0;");
}

TEST_F(GenerationTest, DamagedStreamsStopWithAMessageAndKeepTheOldFile)
{
    struct TCase {
        const char* Name;
        Bytes Stream;
    };
    std::vector<TCase> cases;
    cases.push_back({"text longer than the stream", Bytes().U8(1).U8(18).I32(50).Raw("(@1=1)")});
    cases.push_back({"negative text length", Bytes().U8(1).U8(18).I32(-4).U8(2)});
    cases.push_back({"unknown opcode", Bytes().U8(1).U8(99).U8(2)});
    cases.push_back({"no End", Text(Bytes().U8(1).U8(18), T("({n}=1)"))});
    cases.push_back({"case without its procedure id", Text(Bytes().U8(1).U8(15), "(1)").U8(0).U8(7)});
    cases.push_back({"comment without its pad", Text(Bytes().U8(1).U8(20), "x")});
    cases.push_back({"no Start", Bytes().U8(18).U8(2)});
    // Texts the grammar no longer accepts: the statement would be left out
    // or its block left open.
    cases.push_back({"condition", Text(Bytes().U8(1).U8(3), T("{n}<")).U8(0).U8(4).U8(2)});
    cases.push_back({"empty condition", Text(Bytes().U8(1).U8(10), "").U8(0).U8(11).U8(2)});
    cases.push_back({"until", Text(Bytes().U8(1).U8(12).U8(13), T("{n}")).U8(2)});
    cases.push_back({"counted loop", Text(Bytes().U8(1).U8(8), T("{n}=0;{n};{n}={n}+1")).U8(9).U8(2)});
    cases.push_back({"assignment", Text(Bytes().U8(1).U8(18), T("({n}=)")).U8(2)});
    cases.push_back({"call", Text(Bytes().U8(1).U8(19), "$1(").U8(2)});
    cases.push_back({"match subject", Text(Bytes().U8(1).U8(14), T("({n}+1)")).U8(17).U8(2)});
    cases.push_back({"case value", Text(Text(Bytes().U8(1).U8(14), T("({n})")).U8(15), "(1+)").U8(0).I32(0).U8(2)});
    const std::string path = Folder + "Shop.java";
    for (const TCase& c : cases) {
        SaveFileAtomically(path, "old source");
        SetCode(Proc, c.Stream);
        Messages.Clear();
        EXPECT_FALSE(Builder.BuildUnit(Unit.get(), 1)) << c.Name;
        ASSERT_GE(Messages.GetCount(), 2) << c.Name;
        EXPECT_NE(Messages[0].find("The token stream of Shop.Sell is damaged at byte "), std::string::npos)
            << Messages[0];
        EXPECT_EQ(Messages[1], "The Java file of Shop was not written");
        EXPECT_EQ(FileLines(path), std::vector<std::string>{"old source"}) << c.Name;
    }
}

TEST_F(GenerationTest, AStringOrderingDeclaresItsHelperOnceOutsideTheLineMap)
{
    const std::string helper = "private static boolean korvexCompare(String left, String operator, String right) {";
    // Equality needs no helper.
    SetCode(Proc, Text(Bytes().U8(1).U8(3), T("{s}=={t}")).U8(0).U8(4).U8(2));
    std::vector<std::string> lines = Build();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), helper), 0);

    TMosProcedure* check = Unit->CreateProcedure("check", "Check", false, false, acPrivate, nullptr);
    Local("u", tcString, "String", scLocal, check);
    Bytes b;
    b.U8(1);
    const auto at = [&] { return static_cast<std::int32_t>(b.Data.size()); };
    Text(b.U8(3), T("{u}<\"m\"")).U8(0);
    VDFlowElementPeer* inside = Element(check, 1, at());
    Text(b.U8(18), T("({u}=\"z\")"));
    b.U8(4);
    Text(b.U8(10), T("{u}>={u}")).U8(0).U8(11);
    b.U8(2);
    SetCode(check, b);
    lines = Build();
    ASSERT_EQ(std::count(lines.begin(), lines.end(), helper), 1);
    const auto header = std::find(lines.begin(), lines.end(), helper);
    EXPECT_EQ(*(header - 1), "// Orders Strings as the flowchart compares them: null equals only null and orders with nothing.");
    EXPECT_LT(std::find(lines.begin(), lines.end(), "private void check()"), header);
    ASSERT_GE(inside->GetLine(), 1);
    EXPECT_EQ(lines.at(inside->GetLine() - 1), "u=\"z\";");
    auto* builder = dynamic_cast<VDJavaBuilder*>(Unit->GetPeer());
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->GetLineMap().size(), 1u) << "the helper's lines belong to no element";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "if(korvexCompare(u, \"<\", \"m\"))"), lines.end());
}

TEST_F(GenerationTest, FailedWriteKeepsTheOldFilesAndIsReported)
{
    // A folder that is a file: nothing can be written below it.
    const std::string blocked = Path("blocked");
    SaveFileAtomically(blocked, "");
    Builder.SetOutputFolder(blocked + "/");
    EXPECT_FALSE(Builder.BuildUnit(Unit.get(), 1));
    ASSERT_EQ(Messages.GetCount(), 1);
    EXPECT_NE(Messages[0].find("The Java file " + blocked + "/Shop.java could not be written"), std::string::npos);

    // The old class stays until the new source is in place: here the
    // source's name is taken by a folder, so the source cannot replace it.
    Builder.SetOutputFolder(Folder);
    SaveFileAtomically(Folder + "Shop.class", "old class");
    std::filesystem::create_directories(Folder + "Shop.java/inside");
    Messages.Clear();
    EXPECT_FALSE(Builder.BuildUnit(Unit.get(), 1));
    EXPECT_EQ(Messages.GetCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(Folder + "Shop.class"));
    EXPECT_TRUE(std::filesystem::exists(Folder + "Shop.java/inside"));
    std::filesystem::remove_all(Folder + "Shop.java");
    ASSERT_TRUE(Builder.BuildUnit(Unit.get(), 1));
    EXPECT_FALSE(std::filesystem::exists(Folder + "Shop.class"));
}

TEST_F(GenerationTest, FormWithoutItsDesignerSaysSo)
{
    Unit->GetFlags().Set(ufFormUnit);
    TMosProcedure* init = Unit->CreateProcedure("Initialize", "Initialize", false, false, acPublic, nullptr);
    SetCode(init, Bytes().U8(1).U8(2));
    Build();
    ASSERT_EQ(Messages.GetCount(), 1);
    EXPECT_EQ(Messages[0], "No window designer holds this form: no form initialisation for Shop");
}

TEST_F(GenerationTest, ProjectGenerationGoesThroughTheInstalledCall)
{
    TMosApplication project;
    project.SetKind(akConsoleApplication);
    TMosProcedure* run = nullptr;
    project.CreateMainUnit("Tiny", run);
    SetCode(run, Bytes().U8(1).U8(99).U8(2));
    TStringList log;
    InstallJavaGeneration();
    Builder.SetOutputFolder(Folder);
    const bool whole = project.GenerateJava(&Builder, nullptr, &log);
    RemoveJavaGeneration();
    EXPECT_FALSE(whole) << "a damaged unit fails the build";
    EXPECT_TRUE(std::filesystem::exists(Folder + "Tiny_Constants.java")) << "the other units are still made";
    EXPECT_FALSE(std::filesystem::exists(Folder + "Tiny.java"));
    EXPECT_NE(log.GetText().find("unknown opcode 99"), std::string::npos) << log.GetText();
}

TEST_F(GenerationTest, MatchInsideACaseBranchStartsItsOwnChain)
{
    TMosProcedure* outer = Proc->CreateCaseBranch("\"x\"");
    TMosProcedure* innerA = Proc->CreateCaseBranch("\"a\"");
    TMosProcedure* innerB = Proc->CreateCaseBranch("\"b\"");
    Bytes nested;
    nested.U8(1);
    Text(nested.U8(14), T("({t})")).U8(0);
    Text(nested.U8(15), "(\"a\")").U8(0).I32(innerA->GetId());
    Text(nested.U8(15), "(\"b\")").U8(0).I32(innerB->GetId());
    nested.U8(17).U8(2);
    SetCode(outer, nested);
    Bytes b;
    b.U8(1);
    Text(b.U8(14), T("({s})")).U8(0);
    Text(b.U8(15), "(\"w\")").U8(0).I32(innerA->GetId());
    Text(b.U8(15), "(\"x\")").U8(0).I32(outer->GetId());
    Text(b.U8(15), "(\"y\")").U8(0).I32(innerB->GetId());
    b.U8(17).U8(2);
    SetCode(Proc, b);
    const std::vector<std::string> method = Method(Build(), "public void sell()");
    const std::vector<std::string> expected = {
        "if (s.equals (( \"w\" ))) {", "} // End Find Match For",
        "else if (s.equals (( \"x\" ))) {",
        "if (t.equals (( \"a\" ))) {", "} // End Find Match For",
        "else if (t.equals (( \"b\" ))) {", "} // End Find Match For",
        "} // End Find Match For",
        "else if (s.equals (( \"y\" ))) {", "} // End Find Match For",
    };
    EXPECT_NE(std::search(method.begin(), method.end(), expected.begin(), expected.end()), method.end());
}

namespace {

// The form cache and designer service as the window designer installs
// them; the designer is only handed back, never used here.
class OneFormCache : public VDFormCacheBase {
public:
    CPanelcraft* GetDesigner(TMosUnit* unit) const override { return unit == Form ? Designer : nullptr; }
    void SetDesigner(TMosUnit*, CPanelcraft*) override {}
    void RemoveDesigner(TMosUnit*) override {}
    int GetCount() const override { return Form ? 1 : 0; }
    TMosUnit* GetUnitAt(int index) const override { return index == 0 ? Form : nullptr; }
    static inline TMosUnit* Form = nullptr;
    static inline CPanelcraft* Designer = nullptr;
};

class InitCodeService : public TFormDesignerService {
public:
    CPanelcraft* LoadJavaPanelcraft(const std::string&, TMosUnit*) override { return nullptr; }
    void SaveCurrentForm(CPanelcraft*, const std::string&, const std::string&) override {}
    void UpdateAllSymbols(CPanelcraft*) override {}
    void RenameComponent(CPanelcraft*, void*, const std::string&, const std::string&) override {}
    bool GetInitCode(CPanelcraft* designer, const std::string& formName, TStringList* lines) override
    {
        Asked.push_back(formName);
        if (designer != OneFormCache::Designer)
            return false;
        lines->Clear();
        lines->Add("setTitle(\"" + formName + "\");");
        lines->Add("setSize(300,200);");
        return true;
    }
    std::vector<std::string> Asked;
};

} // namespace

TEST_F(GenerationTest, FormInitializationComesFromTheDesignerBeforeTheFirstStatement)
{
    SetFormCacheFactory([] { return std::make_unique<OneFormCache>(); });
    InitCodeService service;
    SetFormDesignerService(&service);
    int opaque = 0;
    {
        TMosApplication project;
        TMosUnit* form = project.CreateUnit("Window", false);
        form->GetFlags().Set(ufFormUnit);
        OneFormCache::Form = form;
        OneFormCache::Designer = reinterpret_cast<CPanelcraft*>(&opaque);
        TMosProcedure* init = form->CreateProcedure("Initialize", "Initialize", false, false, acPublic, nullptr);
        TSymbol* width = AddSymbol(*form->GetSymbols(), "width", scPublic, tcInteger, "Integer");
        Bytes b;
        b.U8(1);
        VDFlowElementPeer* put = Element(init, 1, 1);
        Text(b.U8(18), "(" + width->GetReference() + "=3)").U8(2);
        SetCode(init, b);
        ASSERT_TRUE(Builder.BuildUnit(form, 1)) << Messages.GetText();
        const std::vector<std::string> lines = TrimmedLines(Folder + "Window.java");
        const std::vector<std::string> method = Method(lines, "public void Initialize()");
        ASSERT_GE(method.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(method.begin() + 3, method.begin() + 6),
                  (std::vector<std::string>{"setTitle(\"Window\");", "setSize(300,200);", "this.width=(int)(3);"}));
        EXPECT_EQ(dynamic_cast<VDJavaBuilder*>(form->GetPeer())->GetLineMap().size(), 1u)
            << "the initialisation lines belong to no element";
        EXPECT_EQ(lines.at(put->GetLine() - 1), "this.width=(int)(3);");
        EXPECT_EQ(Messages.GetCount(), 0);
    }
    OneFormCache::Form = nullptr;
    OneFormCache::Designer = nullptr;
    SetFormDesignerService(nullptr);
    SetFormCacheFactory({});
    EXPECT_EQ(service.Asked, std::vector<std::string>{"Window"});
}

namespace {

// Every Java file of a folder by name, with its bytes.
std::map<std::string, std::string> JavaFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".java")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Records which thread the designer was asked on.
class ThreadRecordingService : public InitCodeService {
public:
    bool GetInitCode(CPanelcraft* designer, const std::string& formName, TStringList* lines) override
    {
        Threads.push_back(std::this_thread::get_id());
        return InitCodeService::GetInitCode(designer, formName, lines);
    }
    std::vector<std::thread::id> Threads;
};

} // namespace

// The project's units are made side by side: the same files and the same
// log as making them one after another, failures in unit order, the form's
// initialisation asked on the calling thread.
TEST_F(GenerationTest, UnitsMadeSideBySideGiveWhatOneAfterAnotherGives)
{
    TMosUnit gadget("Gadget", "acme.Gadget", false, ukFlowchart, "");
    TMosProcedure* ring = gadget.CreateProcedure("ring", "Ring", false, false, acPublic, nullptr);
    ASSERT_TRUE(Registry->RegisterUnit(&gadget, false));
    Registry->UnloadClassInfos(false); // the first lookups read the record, from any thread
    SetFormCacheFactory([] { return std::make_unique<OneFormCache>(); });
    ThreadRecordingService service;
    SetFormDesignerService(&service);
    int opaque = 0;
    OneFormCache::Designer = reinterpret_cast<CPanelcraft*>(&opaque);
    TStringList expected;
    std::string log;
    std::map<std::string, std::string> oneByOne;
    {
        TMosApplication project;
        project.SetKind(akConsoleApplication);
        TMosProcedure* run = nullptr;
        project.CreateMainUnit("Many", run);
        for (int u = 1; u <= 30; ++u) {
            TMosUnit* unit = project.CreateUnit("Part " + std::to_string(u), true);
            const std::string target =
                AddSymbol(*unit->GetSymbols(), "gadget", scPrivate, tcClass, "acme.Gadget")->GetReference();
            TMosProcedure* work = unit->CreateProcedure("work", "Work", false, false, acPublic, nullptr);
            Bytes b;
            b.U8(1);
            Text(b.U8(20), "part " + std::to_string(u)).U8(0);
            Text(b.U8(19), target + "$" + std::to_string(ring->GetId()) + "()");
            b.U8(u % 9 == 4 ? 99 : 2); // 4, 13 and 22 are damaged
            SetCode(work, b);
            if (u == 25) {
                unit->GetFlags().Set(ufFormUnit);
                OneFormCache::Form = unit;
                SetCode(unit->CreateProcedure("Initialize", "Initialize", false, false, acPublic, nullptr),
                        Bytes().U8(1).U8(2));
            }
        }
        const std::string single = Path("single") + "/";
        std::filesystem::create_directories(single);
        for (TMosUnit* unit : project.GetUnits()) {
            TStringList messages;
            VDApplicationBuilder one;
            one.SetOutputFolder(single);
            one.SetMessages(&messages);
            one.BuildUnit(unit, 1);
            expected.Add("Creating Java Code: " + unit->GetName());
            expected.AddStrings(messages);
        }
        oneByOne = JavaFiles(single);

        TStringList lines;
        InstallJavaGeneration();
        const bool whole = project.GenerateJava(&Builder, nullptr, &lines);
        RemoveJavaGeneration();
        EXPECT_FALSE(whole);
        log = lines.GetText();
    }
    OneFormCache::Form = nullptr;
    OneFormCache::Designer = nullptr;
    SetFormDesignerService(nullptr);
    SetFormCacheFactory({});

    EXPECT_EQ(log, expected.GetText());
    const std::size_t firstDamage = log.find("is damaged");
    ASSERT_NE(firstDamage, std::string::npos);
    EXPECT_EQ(log.rfind("Creating Java Code: ", firstDamage), log.find("Creating Java Code: Part 4"));
    const std::map<std::string, std::string> sideBySide = JavaFiles(Folder);
    EXPECT_EQ(sideBySide.size(), 32u - 3u);
    EXPECT_EQ(sideBySide.count("Part_13.java"), 0u);
    EXPECT_TRUE(sideBySide == oneByOne);
    EXPECT_NE(sideBySide.at("Part_30.java").find("this.gadget.ring();"), std::string::npos)
        << sideBySide.at("Part_30.java");
    EXPECT_EQ(service.Threads, (std::vector<std::thread::id>{std::this_thread::get_id(), std::this_thread::get_id()}));
}
