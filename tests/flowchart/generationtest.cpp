// The road from charts to a running program: a console application made in
// code, whose procedures use every element kind, is turned into token
// streams and Java, compiled with the JDK's javac and run with java; its
// output and the map from Java lines back to chart elements are checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QProgressBar>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "controls/rxspinedit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/paramsfrm.h"
#include "language/applicationbuilder.h"
#include "language/flowchartpeer.h"
#include "language/javabuilder.h"
#include "language/javaliteral.h"
#include "language/procedurepeer.h"
#include "model/buildapp.h"
#include "model/inlinecodestore.h"
#include "model/mosapplication.h"
#include "model/projectseams.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/rtl/stringlist.h"
#include "tests/buildtree.h"
#include "tests/flowchart/helloprogram.h"
#include "tests/model/memorystore.h"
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
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

const char* const ConsoleClass = "vardaneBlackboxes.programControl.Console";

// Element texts name symbols in braces; {println} is the blackbox method.
class GenerationTest : public RegistryTest, protected TChartTestHelpers {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        OpenRegistry();
        InstallChartServices();
        InstallJavaGeneration();
        SetInlineCodeStoreFactory([](TMosUnit*) { return std::make_unique<MemoryStore>(); });
        Output = Path("out") + "/";
        std::filesystem::create_directories(Output);

        // The blackbox as the registry knows it.
        Console = std::make_unique<TMosUnit>(ConsoleClass, ConsoleClass, false, ukExternal, "");
        TMosProcedure* println = Console->CreateProcedure("println", "Write Line", false, false, acPublic, nullptr);
        AddSymbol(*println->GetLocals(), "text", scParameter, tcString, "String");
        ASSERT_TRUE(Registry->RegisterUnit(Console.get(), true));
        PrintlnId = Registry->FindMethod(ConsoleClass, "Write Line")->GetId();

        Project = std::make_unique<TMosApplication>();
        Project->SetTitle("Hello");
        Project->SetKind(akConsoleApplication);
        Main = Project->CreateMainUnit("Hello", Run_);
    }
    void TearDown() override
    {
        Project.reset();
        Console.reset();
        SetInlineCodeStoreFactory({});
        RemoveJavaGeneration();
        RemoveChartServices();
        RegistryTest::TearDown();
    }

    TSymbol* Member(const std::string& name, std::uint8_t scope, std::uint8_t code, const std::string& type)
    {
        TSymbol* symbol = AddSymbol(*Main->GetSymbols(), name, scope, code, type);
        References[name] = symbol->GetReference();
        return symbol;
    }
    TSymbol* Local(TMosProcedure* procedure, const std::string& name, std::uint8_t scope, std::uint8_t code,
                   const std::string& type)
    {
        TSymbol* symbol = AddSymbol(*procedure->GetLocals(), name, scope, code, type);
        References[name] = symbol->GetReference();
        return symbol;
    }

    // Element, then the Java line it must map to ("" for none).
    void Expect(VDFlowNodeModel* node, const std::string& line) { Expected.emplace_back(node, line); }

    VDFlowNodeModel* Put(VDProcFlowChartModel* chart, VDFlowNodeModel* anchor, const std::string& code,
                         const std::string& java)
    {
        VDFlowNodeModel* node = chart->InsertElement("Put", "put", anchor, 0, veAssignment, T(code));
        Expect(node, java);
        return node;
    }
    VDFlowNodeModel* Say(VDProcFlowChartModel* chart, VDFlowNodeModel* anchor, const std::string& argument,
                         const std::string& java)
    {
        VDFlowNodeModel* node = chart->InsertElement("Call", "say", anchor, 0, veMethodCall,
                                                     T("{con}$" + std::to_string(PrintlnId) + "(" + argument + ")"));
        Expect(node, java);
        return node;
    }
    // A block with its end (which never maps).
    VDFlowNodeModel* Block(VDProcFlowChartModel* chart, VDFlowNodeModel* anchor, std::uint8_t kind,
                           const std::string& code, const std::string& java)
    {
        VDFlowNodeModel* start = chart->InsertBlock("block", T(code), anchor, 0, kind);
        Expect(start, kind == veRepeatUntil ? "" : java);
        Expect(start->GetNext(), kind == veRepeatUntil ? java : "");
        return start;
    }
    TMosProcedure* CaseBody(TMosProcedure* parent, VDFlowNodeModel* match, const std::string& value)
    {
        TMosProcedure* body = parent->CreateCaseBranch(value);
        VDFlowNodeModel* node =
            ChartOf(parent)->InsertElement("Case ", value, BlockEnd(match), body->GetId(), veCase, "(" + value + ")");
        Expect(node, "");
        ChartOf(body)->CreateStartAndEnd("");
        return body;
    }

    // The program: every element kind, locals, a parameter, members, a
    // constant, an array, the blackbox, a procedure call and inline Java.
    void MakeProgram()
    {
        Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
        Member("count", scPrivate, tcInteger, "Integer");
        Member("LIMIT", scConstant, tcInteger, "Integer");
        Member("names", scPublic, tcString, "String")->SetArray(true);
        Main->GetSymbols()->FindByName("names")->SetArraySize(3);
        Member("total", scPublic, tcFloat, "Float");

        auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, "Integer", tcInteger, "Result");
        Square = Main->CreateProcedure("square", "Square", false, false, acPrivate, std::move(result));
        Local(Square, "n", scParameter, tcInteger, "Integer");
        VDProcFlowChartModel* square = ChartOf(Square);
        square->CreateStartAndEnd("");
        References["Result"] = Square->GetResult()->GetReference();
        Put(square, EndOf(Square), "({Result}={n}*{n})", "Result=(int)(n * n);");

        Local(Run_, "i", scLocal, tcInteger, "Integer");
        Local(Run_, "s", scLocal, tcString, "String");
        References["square"] = "$" + std::to_string(Square->GetId());
        VDProcFlowChartModel* chart = ChartOf(Run_);
        chart->CreateStartAndEnd("");
        VDFlowNodeModel* end = EndOf(Run_);

        Put(chart, end, "({i}=0)", "i=(int)(0);");
        Say(chart, end, "\"Hello\"", "this.con.println(\"Hello\");");
        VDFlowNodeModel* loop = Block(chart, end, veRepeatForCount, "{i}=0;{i}<3;{i}={i}+1", "for(i=(int)(0);i<3;i=(int)(i + 1))");
        Put(chart, BlockEnd(loop), "({names}[{i}]=\"n\"+{i})", "this.names[i]=\"n\" + i;");
        Say(chart, BlockEnd(loop), "{names}[{i}]", "this.con.println(this.names[i]);");
        VDFlowNodeModel* during = Block(chart, end, veRepeatWhile, "{i}>0", "while(i>0)");
        Put(chart, BlockEnd(during), "({i}={i}-1)", "i=(int)(i - 1);");
        VDFlowNodeModel* until = Block(chart, end, veRepeatUntil, "{i}>=2", "}while(!(i>=2)); // End Repeat Until");
        Put(chart, BlockEnd(until), "({i}={i}+1)", "i=(int)(i + 1);");
        VDFlowNodeModel* choice = chart->InsertDecision("if else", T("{i}==2"), end);
        Expect(choice, "if(i==2)");
        Expect(choice->GetNext(), "");
        Expect(choice->GetBranch(), "else");
        Expect(choice->GetBranch()->GetNext(), "");
        VDFlowNodeModel* yesEnd = choice->GetNext();
        VDFlowNodeModel* noEnd = choice->GetBranch()->GetNext();
        Say(chart, yesEnd, "\"two\"", "this.con.println(\"two\");");
        Say(chart, noEnd, "\"other\"", "this.con.println(\"other\");");
        VDFlowNodeModel* test = Block(chart, end, veDecision, "({count}<5)&&({i}!=0)", "if((this.count<5)&&(i!=0))");
        Put(chart, BlockEnd(test), "({count}={count}+7+{LIMIT})", "this.count=(int)(this.count + 7 + this.LIMIT);");
        VDFlowNodeModel* call = chart->InsertElement("Call", "square", end, Square->GetId(), veProcedureCall, T("{square}(4)"));
        Expect(call, "square(4);");
        Put(chart, end, "({i}={square}(3))", "i=(int)(square(3));");
        VDFlowNodeModel* numbers = Block(chart, end, veFindMatch, "({i})", "switch(i){");
        TMosProcedure* two = CaseBody(Run_, numbers, "2");
        TMosProcedure* nine = CaseBody(Run_, numbers, "9");
        Say(ChartOf(two), EndOf(two), "\"two again\"", "this.con.println(\"two again\");");
        Say(ChartOf(nine), EndOf(nine), "\"nine\"", "this.con.println(\"nine\");");
        Put(chart, end, "({s}=\"b\")", "s=\"b\";");
        VDFlowNodeModel* words = Block(chart, end, veFindMatch, "({s})", "");
        TMosProcedure* a = CaseBody(Run_, words, "\"a\"");
        TMosProcedure* b = CaseBody(Run_, words, "\"b\"");
        Say(ChartOf(a), EndOf(a), "\"an a\"", "this.con.println(\"an a\");");
        Say(ChartOf(b), EndOf(b), "\"a b\"", "this.con.println(\"a b\");");
        TStringList page;
        page.Add("System.out.println(\"inline \" + i);");
        const int pageId = Main->GetInlineCodeStore()->AddPage(page);
        // Inline Java maps to its first line, where a breakpoint on it stops.
        Expect(chart->InsertInlineCode(std::to_string(pageId), pageId, end), "System.out.println(\"inline \" + i);");
        Put(chart, end, "({total}={i}/2)", "this.total=(float)(i / 2);");
        Say(chart, end, "\"t\"+{total}", "this.con.println(\"t\" + this.total);");
        Say(chart, end, "\"c\"+{count}", "this.con.println(\"c\" + this.count);");
    }

    // The program built, compiled and run: its output, or the compiler's
    // complaint with the source.
    std::string BuildAndRun(const std::string& moreSources = "")
    {
        TStringList log;
        GenerateAllTokenStreams(Project.get(), nullptr, &log);
        VDApplicationBuilder builder;
        builder.SetOutputFolder(Output);
        if (!Project->GenerateJava(&builder, nullptr, &log))
            return "not generated: " + log.GetText();
        const std::string source = Output + "Hello.java";
        const std::string jdk = TestInstallationPath() + "/JRE/bin/";
        const std::string path = Output + ":" + TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
        const auto [compiled, compileStatus] =
            RunCommand(jdk + "javac -nowarn -cp " + path + " -d " + Output + " " + source + " " + moreSources);
        if (compileStatus != 0)
            return "not compiled: " + compiled + "\n" + RunCommand("cat -n " + source).first;
        return RunCommand(jdk + "java -cp " + path + " Hello").first;
    }
    // A procedure of the program whose one parameter it prints after the
    // word, as Java prints the parameter's type.
    TMosProcedure* Printer(const std::string& name, const std::string& word, std::uint8_t code,
                           const std::string& type)
    {
        TMosProcedure* procedure = Main->CreateProcedure(name, name, false, false, acPrivate, nullptr);
        Local(procedure, name + "Value", scParameter, code, type);
        ChartOf(procedure)->CreateStartAndEnd("");
        Say(ChartOf(procedure), EndOf(procedure), "\"" + word + " \"+{" + name + "Value}", "");
        return procedure;
    }
    // The call the parameters dialog makes: the number typed into its row,
    // or into the expression builder its picker opens.
    static std::string DialogCall(const TMethodInfo* method, TSymbolTable* globals, TSymbolTable* locals,
                                  const std::string& typed, bool builder)
    {
        TfrmParams params(nullptr, globals, locals, method);
        params.show();
        QApplication::setActiveWindow(&params);
        auto* row = qobject_cast<QLineEdit*>(params.GetEditor(0));
        if (!builder) {
            row->setFocus(Qt::TabFocusReason);
            row->setText(QString::fromStdString(typed));
        } else {
            SetModalAnswerer([&typed](QWidget& widget) {
                auto& form = dynamic_cast<TAssignFrm&>(widget);
                form.show();
                QApplication::setActiveWindow(&form);
                form.ConstNum->setFocus(Qt::TabFocusReason);
                form.ConstNum->setText(QString::fromStdString(typed));
                form.ScrollBar1->setFocus(Qt::TabFocusReason);
                form.OKBtnClick();
                return form.result();
            });
            params.ParamButtonClick(params.GetButton(0));
            SetModalAnswerer({});
        }
        params.OKBtnClick();
        return params.result() == mrOk ? params.CallByteCode : std::string();
    }

    std::string Output;
    std::unique_ptr<TMosUnit> Console;
    std::unique_ptr<TMosApplication> Project;
    TMosUnit* Main = nullptr;
    TMosProcedure* Run_ = nullptr;
    TMosProcedure* Square = nullptr;
    std::int32_t PrintlnId = 0;
    std::vector<std::pair<VDFlowNodeModel*, std::string>> Expected;
};

} // namespace

TEST_F(GenerationTest, ConsoleProgramIsGeneratedCompiledRunAndMappedBack)
{
    MakeProgram();
    TStringList log;
    GenerateAllTokenStreams(Project.get(), nullptr, &log);
    ASSERT_GT(log.GetCount(), 1);
    EXPECT_EQ(log[0], "Generating Token Stream: Hello.Run");
    EXPECT_EQ(log[1], "Generating Token Stream: Hello.Square");
    {
        // Nothing changed since: nothing compiled, the bar full.
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        std::unique_ptr<QApplication> application;
        if (!qApp)
            application = std::make_unique<QApplication>(argc, argv);
        TfrmBuildApp progress(nullptr, "Hello");
        log.Clear();
        GenerateAllTokenStreams(Project.get(), &progress, &log);
        EXPECT_EQ(log.GetCount(), 0);
        EXPECT_EQ(progress.Tokenise->maximum(), 1);
        EXPECT_EQ(progress.Tokenise->value(), 1);
    }

    VDApplicationBuilder builder;
    builder.SetOutputFolder(Output);
    log.Clear();
    ASSERT_TRUE(Project->GenerateJava(&builder, nullptr, &log)) << log.GetText();
    const std::string source = Output + "Hello.java";
    ASSERT_TRUE(std::filesystem::exists(source));

    const std::string jdk = TestInstallationPath() + "/JRE/bin/";
    const std::string jar = TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
    const auto [compiled, compileStatus] =
        RunCommand(jdk + "javac -nowarn -cp " + Output + ":" + jar + " -d " + Output + " " + source);
    ASSERT_EQ(compileStatus, 0) << compiled << "\n" << RunCommand("cat -n " + source).first;
    const auto [ran, runStatus] = RunCommand(jdk + "java -cp " + Output + ":" + jar + " Hello");
    EXPECT_EQ(runStatus, 0);
    EXPECT_EQ(ran, "Hello\nn0\nn1\nn2\ntwo\nnine\na b\ninline 9\nt4.0\nc7\n");

    // Every element: its Java line (or none), and back from the line.
    auto* unitBuilder = dynamic_cast<VDJavaBuilder*>(Main->GetPeer());
    ASSERT_NE(unitBuilder, nullptr);
    const std::vector<std::string> lines = FileLines(source);
    std::size_t mapped = 0;
    for (const auto& [node, java] : Expected) {
        auto* chart = static_cast<VDProcFlowChartModel*>(node->GetOwner());
        VDFlowElementPeer* element = chart->GetChartPeer()->FindElementPeer(node->ID);
        ASSERT_NE(element, nullptr) << java;
        if (java.empty()) {
            EXPECT_EQ(element->GetLine(), -1) << "kind " << int(node->Kind);
            continue;
        }
        const std::int32_t line = element->GetLine();
        ASSERT_GE(line, 1) << java;
        ASSERT_LE(static_cast<std::size_t>(line), lines.size());
        EXPECT_EQ(Trimmed(lines[line - 1]), java);
        EXPECT_EQ(unitBuilder->GetElementAtLine(line), element) << java;
        ++mapped;
    }
    EXPECT_EQ(unitBuilder->GetLineMap().size(), mapped) << "nothing else maps back to the chart";
    EXPECT_TRUE(dynamic_cast<TMosProcedurePeer*>(Square->GetPeer())->IsGenerated());
}

// Two empty Strings a and b and i = 4: "a == b AND i == 5" is false, so the
// compiled program must not take the branch that sets i to 1.
TEST_F(GenerationTest, ADecisionOfJoinedComparisonsTakesTheBranchTheChartShows)
{
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Local(Run_, "a", scLocal, tcString, "String");
    Local(Run_, "b", scLocal, tcString, "String");
    Local(Run_, "i", scLocal, tcInteger, "Integer");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    chart->CreateStartAndEnd("");
    VDFlowNodeModel* end = EndOf(Run_);
    Put(chart, end, "({i}=4)", "i=(int)(4);");
    VDFlowNodeModel* test =
        Block(chart, end, veDecision, "{a}=={b}&&{i}==5", "if(java.util.Objects.equals(a, b)&&i==5)");
    VDFlowNodeModel* inside = Put(chart, BlockEnd(test), "({i}=1)", "i=(int)(1);");
    Say(chart, end, "\"i = \"+{i}", "this.con.println(\"i = \" + i);");

    TStringList log;
    GenerateAllTokenStreams(Project.get(), nullptr, &log);
    VDApplicationBuilder builder;
    builder.SetOutputFolder(Output);
    ASSERT_TRUE(Project->GenerateJava(&builder, nullptr, &log)) << log.GetText();
    const std::string source = Output + "Hello.java";
    const std::vector<std::string> lines = FileLines(source);
    std::vector<std::string> trimmed;
    for (const std::string& line : lines)
        trimmed.push_back(Trimmed(line));
    EXPECT_NE(std::find(trimmed.begin(), trimmed.end(), "if(java.util.Objects.equals(a, b)&&i==5)"), trimmed.end());

    const std::string jdk = TestInstallationPath() + "/JRE/bin/";
    const std::string jar = TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
    const auto [compiled, compileStatus] =
        RunCommand(jdk + "javac -nowarn -cp " + Output + ":" + jar + " -d " + Output + " " + source);
    ASSERT_EQ(compileStatus, 0) << compiled;
    const auto [ran, runStatus] = RunCommand(jdk + "java -cp " + Output + ":" + jar + " Hello");
    EXPECT_EQ(runStatus, 0);
    EXPECT_EQ(ran, "i = 4\n");

    // The branch's element still maps to its line.
    VDFlowElementPeer* element = PeerOf(inside);
    ASSERT_GE(element->GetLine(), 1);
    EXPECT_EQ(Trimmed(lines.at(element->GetLine() - 1)), "i=(int)(1);");
}

// Deleting a case frees its body's element peers: the line built from one
// stays in the map but finds no element.
TEST_F(GenerationTest, ALineWhoseElementWasDeletedFindsNothing)
{
    MakeProgram();
    TStringList log;
    GenerateAllTokenStreams(Project.get(), nullptr, &log);
    VDApplicationBuilder builder;
    builder.SetOutputFolder(Output);
    ASSERT_TRUE(Project->GenerateJava(&builder, nullptr, &log)) << log.GetText();
    auto* unitBuilder = dynamic_cast<VDJavaBuilder*>(Main->GetPeer());
    ASSERT_NE(unitBuilder, nullptr);

    VDProcFlowChartModel* chart = ChartOf(Run_);
    const auto isCase = [](const VDFlowNodeModel* node) { return node->Kind == veCase; };
    VDFlowNodeModel* theCase = *std::find_if(chart->GetNodes().begin(), chart->GetNodes().end(), isCase);
    VDProcFlowChartModel* body = ChartOf(Main->FindProcedure(theCase->AuxID));
    const auto isCall = [](const VDFlowNodeModel* node) { return node->Kind == veMethodCall; };
    const VDFlowNodeModel* said = *std::find_if(body->GetNodes().begin(), body->GetNodes().end(), isCall);
    const std::int32_t line = body->GetChartPeer()->FindElementPeer(said->ID)->GetLine();
    const auto isPut = [](const VDFlowNodeModel* node) { return node->Kind == veAssignment; };
    const auto& squareNodes = ChartOf(Square)->GetNodes();
    const VDFlowNodeModel* put = *std::find_if(squareNodes.begin(), squareNodes.end(), isPut);
    VDFlowElementPeer* square = ChartOf(Square)->GetChartPeer()->FindElementPeer(put->ID);
    const std::size_t mapped = unitBuilder->GetLineMap().size();
    ASSERT_GE(line, 1);
    ASSERT_NE(unitBuilder->GetElementAtLine(line), nullptr);

    chart->DeleteNodes({theCase});
    EXPECT_EQ(unitBuilder->GetElementAtLine(line), nullptr);
    EXPECT_EQ(unitBuilder->GetLineMap().size(), mapped) << "the running code still has that line";
    EXPECT_EQ(unitBuilder->GetElementAtLine(square->GetLine()), square) << "the others still map";
}

// A library class whose methods take each Java number type, each beside an
// overload that takes int: a number written for the wrong type either
// fails to compile or runs the int overload.
const char* const NumbersSource = R"(package acme;
public class Nums {
    public void b(byte v) { System.out.println("byte " + v); }
    public void b(int v) { System.out.println("int " + v); }
    public void s(short v) { System.out.println("short " + v); }
    public void s(int v) { System.out.println("int " + v); }
    public void i(int v) { System.out.println("int " + v); }
    public void i(long v) { System.out.println("long " + v); }
    public void l(long v) { System.out.println("long " + v); }
    public void l(int v) { System.out.println("int " + v); }
    public void f(float v) { System.out.println("float " + v); }
    public void f(int v) { System.out.println("int " + v); }
    public void d(double v) { System.out.println("double " + v); }
    public void d(int v) { System.out.println("int " + v); }
}
)";

namespace {

// The application the dialogs need, made here when the test has none.
std::unique_ptr<TApplication> ApplicationForDialogs()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qApp)
        return nullptr;
    return std::make_unique<TApplication>(argc, argv);
}

} // namespace

// Every typed number reaches Java as the type of the parameter it is typed
// for: typed into a row of the parameters dialog or into the expression
// builder its picker opens, or kept by a chart as the number typed (as
// charts stored before held it), for a procedure of the program and for a
// library method overloaded with int. javac takes every call, and java
// prints what Java's own literal of the type gives.
TEST_F(GenerationTest, TypedNumbersReachJavaAsTheTypeOfTheirParameter)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();

    std::filesystem::create_directories(Output + "acme");
    std::ofstream(Output + "acme/Nums.java") << NumbersSource;
    TMosUnit library("acme.Nums", "acme.Nums", false, ukExternal, "");
    struct TType {
        std::string Java;
        std::uint8_t Code;
        std::string TypeName;
        std::string Method;
        bool OfProcedure; // a procedure's parameter may have the type
    };
    const std::vector<TType> types{
        {"byte", tcByte, "Byte", "b", true},     {"short", tcShort, "Short", "s", true},
        {"int", tcInteger, "Integer", "i", true}, {"long", tcInteger, "Integer", "l", false},
        {"float", tcFloat, "Float", "f", true},   {"double", tcFloat, "Float", "d", false},
    };
    for (const TType& type : types) {
        TMosProcedure* method = library.CreateProcedure(type.Method, type.Java, false, false, acPublic, nullptr);
        TSymbol* parameter = AddSymbol(*method->GetLocals(), "v", scParameter, type.Code, type.TypeName);
        if (type.Java == "long" || type.Java == "double")
            parameter->SetThirdText(type.Java);
    }
    ASSERT_TRUE(Registry->RegisterUnit(&library, true));
    Member("decimal", scPrivate, tcFloat, "Float");
    Member("nums", scPublic, tcClass, "acme.Nums")->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    std::map<std::string, TMosProcedure*> printers;
    for (const TType& type : types)
        if (type.OfProcedure)
            printers[type.Java] = Printer("show" + type.TypeName, type.Java, type.Code, type.TypeName);

    // Limits and numbers between; a float's decimals as its own literal
    // rounds them, once.
    const std::map<std::string, std::vector<std::string>> numbers{
        {"byte", {"-128", "127", "0", "-7"}},
        {"short", {"-32768", "32767", "7", "-1"}},
        {"int", {"-2147483648", "2147483647", "42"}},
        {"long", {"-9223372036854775808", "9223372036854775807", "12", "3000000000"}},
        {"float", {"12", "1.5", "-0.1", "3.4028235E38", "1.4E-45", "1.0000000596046448", "2.1019476964872256E-45",
                   "7.006492321624086E-46", "3.4028235677973366E38", "16777217", "99999999999"}},
        {"double", {"12", "0.1", "1.7976931348623157E308", "4.9E-324", "-2.5E-3"}},
    };
    TSymbolTable* globals = Main->GetSymbols();
    TSymbolTable* locals = Run_->GetLocals();
    VDProcFlowChartModel* chart = ChartOf(Run_);
    chart->CreateStartAndEnd("");
    VDFlowNodeModel* end = EndOf(Run_);
    std::string oracle;
    std::vector<std::string> places;
    for (const TType& type : types) {
        const TMethodInfo* method = Registry->FindMethod("acme.Nums", type.Java);
        ASSERT_NE(method, nullptr);
        TMosProcedure* procedure = type.OfProcedure ? printers[type.Java] : nullptr;
        const std::unique_ptr<TMethodInfo> record = procedure ? std::make_unique<TMethodInfo>(procedure) : nullptr;
        for (const std::string& typed : numbers.at(type.Java)) {
            const std::string literal = type.Java == "long"     ? typed + "L"
                                        : type.Java == "float"  ? typed + "F"
                                        : type.Java == "double" ? typed + "D"
                                                                : typed;
            for (const int place : {0, 1, 2}) {
                const std::string where = type.Java + " " + typed + (place == 0 ? " row" : place == 1 ? " builder" : " stored");
                for (const TMethodInfo* target : std::array<const TMethodInfo*, 2>{method, record.get()}) {
                    if (!target)
                        continue;
                    const std::string call = place == 2 ? target->GetReference() + "(" + TypedNumberText(typed) + ")"
                                                        : DialogCall(target, globals, locals, typed, place == 1);
                    ASSERT_NE(call, "") << where << " refused";
                    if (target == method)
                        chart->InsertElement("Call", "call", end, 0, veMethodCall, T("{nums}") + call);
                    else
                        chart->InsertElement("Call", "call", end, procedure->GetId(), veProcedureCall, call);
                    places.push_back(where + (target == method ? " of a library method" : " of a procedure"));
                    oracle += "        { " + type.Java + " v = " + literal + "; System.out.println(\"" + type.Java +
                              " \" + v); }\n";
                }
            }
            if (type.Java != "float")
                continue;
            // Put into a Float variable, the number is rounded to float as
            // in a parameter.
            Put(chart, end, "({decimal}=" + TypedNumberText(typed) + ")", "");
            Say(chart, end, "\"float \"+{decimal}", "");
            places.push_back("float " + typed + " put into a Float");
            oracle += "        { float v = " + literal + "; System.out.println(\"float \" + v); }\n";
        }
    }
    const std::string ran = BuildAndRun(Output + "acme/Nums.java");

    std::filesystem::create_directories(Output + "oracle");
    std::ofstream(Output + "oracle/Oracle.java")
        << "public class Oracle {\n    public static void main(String[] args) {\n" << oracle << "    }\n}\n";
    const std::string jdk = TestInstallationPath() + "/JRE/bin/";
    const auto [compiled, status] =
        RunCommand(jdk + "javac -d " + Output + "oracle " + Output + "oracle/Oracle.java");
    ASSERT_EQ(status, 0) << compiled;
    const std::string expected = RunCommand(jdk + "java -cp " + Output + "oracle Oracle").first;

    std::istringstream got(ran);
    std::istringstream want(expected);
    std::string gotLine;
    std::string wantLine;
    for (const std::string& where : places) {
        std::getline(want, wantLine);
        EXPECT_TRUE(std::getline(got, gotLine)) << ran;
        EXPECT_EQ(gotLine, wantLine) << where;
    }
    EXPECT_FALSE(std::getline(got, gotLine)) << ran;
}

// The manual's procedure: a Float, a Short and an Integer, given 1.5, 7 and
// 42 in the parameters dialog, which the chart shows and the program prints.
TEST_F(GenerationTest, AProcedureTakesAFloatAShortAndAnIntegerTypedInItsDialog)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();

    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    TMosProcedure* show = Main->CreateProcedure("ShowNums", "ShowNums", false, false, acPrivate, nullptr);
    Local(show, "f", scParameter, tcFloat, "Float");
    Local(show, "s", scParameter, tcShort, "Short");
    Local(show, "n", scParameter, tcInteger, "Integer");
    ChartOf(show)->CreateStartAndEnd("");
    Say(ChartOf(show), EndOf(show), "\"\"+{f}+\" \"+{s}+\" \"+{n}", "");
    ChartOf(Run_)->CreateStartAndEnd("");

    TfrmParams params(nullptr, Main->GetSymbols(), Run_->GetLocals(), show);
    params.show();
    QApplication::setActiveWindow(&params);
    const std::vector<std::string> typed{"1.5", "7", "42"};
    for (int row = 0; row < 3; ++row) {
        auto* edit = qobject_cast<QLineEdit*>(params.GetEditor(row));
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(QString::fromStdString(typed[static_cast<std::size_t>(row)]));
    }
    params.OKBtnClick();
    ASSERT_EQ(params.result(), mrOk);
    EXPECT_EQ(params.CallDisplayText, "ShowNums (1.5, 7, 42)");
    ChartOf(Run_)->InsertElement("Call", params.CallDisplayText, EndOf(Run_), show->GetId(), veProcedureCall,
                                 params.CallByteCode);
    EXPECT_EQ(BuildAndRun(), "1.5 7 42\n");
}
