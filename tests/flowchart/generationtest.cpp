// The road from charts to a running program: a console application made in
// code, whose procedures use every element kind, is turned into token
// streams and Java, compiled with the JDK's javac and run with java; its
// output and the map from Java lines back to chart elements are checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QScrollBar>
#include <QProgressBar>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <map>
#include <sstream>
#include <tuple>

#include "controls/rxspinedit.h"
#include "controls/tooledit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/vdflowchart.h"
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
#include "platform/ui/treeview.h"
#include "platform/rtl/stringlist.h"
#include "tests/buildtree.h"
#include "tests/flowchart/controltest.h"
#include "tests/flowchart/generationfixture.h"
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

// Stored constructor call text, as a declaration keeps it.
std::string StoredCall(const std::string& text)
{
    const auto size = static_cast<std::uint32_t>(text.size());
    std::string bytes{static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF), '\0', '\0'};
    return bytes + text;
}

// A class of the name whose constructors take a String, a float, a double
// and a long, and which tells the one it was made by.
std::string PickingSource(const std::string& name)
{
    return "package acme;\npublic class " + name + " {\n    private final String made;\n" + "    public " + name +
           "(String v) { made = \"String \" + v; }\n    public " + name + "(float v) { made = \"float \" + v; }\n" +
           "    public " + name + "(double v) { made = \"double \" + v; }\n    public " + name +
           "(long v) { made = \"long \" + v; }\n    public String toString() { return made; }\n}\n";
}

// A class whose constructors take a String, a long and a double, in that
// order, and which tells the one it was made by.
const char* const PickSource = R"(package acme;
public class Pick {
    private final String made;
    public Pick(String v) { made = "String " + v; }
    public Pick(long v) { made = "long " + v; }
    public Pick(double v) { made = "double " + v; }
    public String toString() { return made; }
}
)";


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

// Method calls deleted in the chart page, where the IDE deletes them: at the
// top, first in a loop body, first in a yes-part, alone in a no-part and
// last before End. The rest of the chart builds and runs, and the unit saved
// and read again holds the same chart and stream.
TEST_F(GenerationTest, CallsDeletedInThePageLeaveTheRestOfTheChartBuilt)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Local(Run_, "i", scLocal, tcInteger, "Integer");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    chart->CreateStartAndEnd("");
    VDFlowNodeModel* end = EndOf(Run_);
    std::vector<VDFlowNodeModel*> doomed;
    Say(chart, end, "\"a\"", "");
    doomed.push_back(Say(chart, end, "\"top\"", ""));
    VDFlowNodeModel* loop = Block(chart, end, veRepeatForCount, "{i}=0;{i}<1;{i}={i}+1", "");
    doomed.push_back(Say(chart, BlockEnd(loop), "\"loop\"", ""));
    Say(chart, BlockEnd(loop), "\"b\"", "");
    VDFlowNodeModel* choice = chart->InsertDecision("if else", T("{i}==1"), end);
    VDFlowNodeModel* yesEnd = choice->GetNext();
    doomed.push_back(Say(chart, yesEnd, "\"yes\"", ""));
    Say(chart, yesEnd, "\"c\"", "");
    doomed.push_back(Say(chart, choice->GetBranch()->GetNext(), "\"no\"", ""));
    Say(chart, end, "\"d\"", "");
    doomed.push_back(Say(chart, end, "\"last\"", ""));
    ASSERT_EQ(BuildAndRun(), "a\ntop\nloop\nb\nyes\nc\nd\nlast\n");

    QScrollArea page;
    auto* control = new VDFlowChart(nullptr, chart);
    page.setWidget(control);
    page.show();
    control->Invalidate();
    QApplication::processEvents();
    for (const VDFlowNodeModel* node : doomed) {
        control->setSelected(control->GetElementByID(node->ID));
        control->DeleteElement();
    }
    EXPECT_EQ(BuildAndRun(), "a\nb\nc\nd\n");

    const std::string path = Path("Hello.kxc");
    ASSERT_EQ(Main->SaveToFile(path), 1);
    TMosUnit back("", nullptr, 0);
    back.LoadFromFile(path, nullptr, 0);
    TMosProcedure* run = back.FindProcedure(Run_->GetId());
    ASSERT_NE(run, nullptr);
    const auto kinds = [](const VDFlowNodeModel* node) {
        std::vector<int> found;
        for (; node && found.size() < 100; node = node->GetNext())
            found.push_back(node->Kind);
        return found;
    };
    EXPECT_EQ(kinds(ChartOf(run)->GetFirstNode()), kinds(chart->GetFirstNode()));
    EXPECT_EQ(run->GetCode().Bytes(), Run_->GetCode().Bytes());
}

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
    std::string expected;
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
                    expected += "        { " + type.Java + " v = " + literal + "; System.out.println(\"" + type.Java +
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
            expected += "        { float v = " + literal + "; System.out.println(\"float \" + v); }\n";
        }
    }
    ExpectLines(BuildAndRun(Output + "acme/Nums.java"), RunExpected(expected), places);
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

// Every operator on a variable of each type with a typed number, made in the
// expression builder (or, where the builder offers no number, as a chart
// stores it) and put back into the variable: the program prints what Java
// computes in the variable's type (its compound assignment); a decimal of a
// Float, in brackets or in a sum, is a float as the chart shows it.
TEST_F(GenerationTest, EveryOperatorOnEveryTypeComputesWhatTheChartShows)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    struct TType {
        std::string Name;
        std::uint8_t Code;
        std::string TypeName;
        std::string Java;
        std::string Start;     // token text, and the Java of it
        std::string JavaStart;
        std::string Number;
        std::string JavaNumber;
        bool ByBuilder;
    };
    const std::vector<TType> types{
        {"b", tcByte, "Byte", "byte", "100", "100", "3", "3", true},
        {"s", tcShort, "Short", "short", "32000", "32000", "7", "7", true},
        {"i", tcInteger, "Integer", "int", "2000000000", "2000000000", "3", "3", true},
        {"c", tcCharacter, "Character", "char", "'A'", "'A'", "2", "2", false},
        {"f", tcFloat, "Float", "float", "2.5", "2.5F", "1.0000000596046448", "1.0000000596046448F", true},
        {"t", tcString, "String", "String", "\"x\"", "\"x\"", "5", "5", false},
    };
    for (const TType& type : types)
        Local(Run_, type.Name, scLocal, type.Code, type.TypeName);
    RunEnd = ChartOf(Run_)->CreateStartAndEnd("")->GetNext();
    for (const TType& type : types) {
        for (const std::string op : {"+", "-", "*", "/", "%"}) {
            if (type.Java == "String" && op != "+")
                continue;
            const std::string label = type.TypeName + " " + op;
            const std::string code = type.ByBuilder ? Built(type.Code, type.Name, {op, type.Number})
                                                    : T("{" + type.Name + "}" + op + type.Number);
            ASSERT_NE(code, "") << label;
            PutAndSay(label, type.Name, type.Start, code,
                      type.Java + " v = " + type.JavaStart + "; v " + op + "= " + type.JavaNumber + ";");
        }
    }
    // A Float's decimals wherever they stand, built or as older versions
    // stored them.
    const std::string decimal = "1.0000000596046448";
    const std::vector<std::array<std::string, 3>> floats{
        {"Float in brackets", Built(tcFloat, "", {"(", decimal, ")"}), "(1.0000000596046448F)"},
        {"Float sum", Built(tcFloat, "", {decimal, "+", "0"}), "1.0000000596046448F + 0"},
        {"Float stored product", T("({f}+" + decimal + ")*2"), "(v + 1.0000000596046448F) * 2"},
        {"Float stored limit", "3.4028235677973366E38-0", "3.4028235677973366E38F - 0"},
        {"Float stored least", "7.006492321624086E-46*1", "7.006492321624086E-46F * 1"},
    };
    for (const auto& [label, code, java] : floats)
        PutAndSay(label, "f", "2.5", code, "float v = 2.5F; v = " + java + ";");

    ExpectLines(BuildAndRun(), RunExpected(ExpectedJava), Places);
}

// A Float Find Match whose cases are typed at the float limits and between
// them: each value put into the Float matches the case of the same text.
TEST_F(GenerationTest, AFloatFindMatchMatchesEachCaseItWasGiven)
{
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Local(Run_, "f", scLocal, tcFloat, "Float");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    const std::vector<std::string> cases{"1.0000000596046448", "3.4028235677973366E38", "7.006492321624086E-46",
                                         "-3.4028235E38", "2.8E-45", "-0.1", "1.5", "16777217", "0"};
    std::string expected;
    for (const std::string& value : cases) {
        Put(chart, end, T("({f}=" + value + ")"), "");
        VDFlowNodeModel* match = Block(chart, end, veFindMatch, "({f})", "");
        for (const std::string& label : cases) {
            TMosProcedure* body = CaseBody(Run_, match, label);
            Say(ChartOf(body), EndOf(body), "\"" + value + " matches " + label + "\"", "");
        }
        expected += value + " matches " + value + "\n";
    }
    EXPECT_EQ(BuildAndRun(), expected);
}

// Expressions in every other place an expression goes, as the charts of
// older versions stored them: condition operands, a loop's start, stop and
// step, array indexes, call arguments of a procedure and of a library
// method's float, double, long, java.lang.Long and String parameters, and the
// arguments of a stored constructor call. Each prints what Java computes
// for the expression the chart shows.
TEST_F(GenerationTest, ExpressionsInEveryPlaceComputeWhatTheChartShows)
{
    UseNums({{"f", "Float", ""}, {"d", "Float", "double"}, {"l", "Integer", "long"}, {"boxed", "java.lang.Long", ""}});
    // The constructors a stored colour was chosen from.
    TMosUnit color("java.awt.Color", "java.awt.Color", false, ukExternal, "");
    for (const auto& [code, type] : {std::pair<std::uint8_t, std::string>{tcInteger, "Integer"}, {tcFloat, "Float"}}) {
        TMosProcedure* constructor = color.CreateProcedure("Color", "Create", false, true, acPublic, nullptr);
        for (const char* part : {"r", "g", "b"})
            AddSymbol(*constructor->GetLocals(), part, scParameter, code, type);
    }
    ASSERT_TRUE(Registry->RegisterUnit(&color, true));
    const auto method = [this](const std::string& name) { return NumsMethod(name); };

    Member("grey", scPublic, tcClass, "java.awt.Color")->GetValueStream()->WriteBytes(std::string("\x0d\0\0\0(0.5,0.5,0.5)", 17));
    Member("dark", scPublic, tcClass, "java.awt.Color")->GetValueStream()->WriteBytes(std::string("\x0a\0\0\0(10,20,30)", 14));
    for (const auto& [name, code, type] : std::vector<std::tuple<std::string, std::uint8_t, std::string>>{
             {"f", tcFloat, "Float"}, {"s", tcShort, "Short"}, {"b", tcByte, "Byte"}, {"i", tcInteger, "Integer"},
             {"n", tcInteger, "Integer"}})
        Local(Run_, name, scLocal, code, type);
    for (const auto& [name, code, type] : std::vector<std::tuple<std::string, std::uint8_t, std::string>>{
             {"ia", tcInteger, "Integer"}, {"fa", tcFloat, "Float"}}) {
        TSymbol* array = Local(Run_, name, scLocal, code, type);
        array->SetArray(true);
        array->SetArraySize(4);
    }
    TMosProcedure* showFloat = Printer("showFloat", "float", tcFloat, "Float");
    References["showFloat"] = "$" + std::to_string(showFloat->GetId());
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    const auto put = [&](const std::string& code) { Put(chart, end, T("(" + code + ")"), ""); };
    const auto say = [&](const std::string& text) { Say(chart, end, T(text), ""); };
    const auto decision = [&](const std::string& condition, const std::string& label) {
        VDFlowNodeModel* test = Block(chart, end, veDecision, condition, "");
        Say(chart, BlockEnd(test), "\"" + label + "\"", "");
    };
    const auto loop = [&](const std::string& statement, const std::string& variable) {
        put("{n}=0");
        VDFlowNodeModel* each = Block(chart, end, veRepeatForCount, statement, "");
        Put(chart, BlockEnd(each), T("({n}={n}+1)"), "");
        say("\"" + variable + " loop \"+{n}+\" \"+{" + variable + "}");
    };
    const auto call = [&](const std::string& text) {
        VDFlowNodeModel* node = text.front() == '{' && text.find("{nums}") == std::string::npos
                                    ? chart->InsertElement("Call", "call", end, showFloat->GetId(),
                                                           veProcedureCall, T(text))
                                    : chart->InsertElement("Call", "call", end, 0, veMethodCall, T(text));
        Expect(node, "");
    };

    put("{f}=1.0000000596046448");
    decision("{f}==1.0000000596046448", "float equal");
    decision("(1.0000000596046448)=={f}", "float equal, number first");
    decision("{f}*2>2.000000119209289", "float product above");
    put("{s}=32767");
    decision("{s}+1>32767", "short sum above");
    loop("{f}=1.0000000596046448;{f}<=1.0000000596046448;{f}={f}+1", "f");
    loop("{s}=1;{s}<1000;{s}={s}*3", "s");
    loop("{b}=1;{b}<50;{b}={b}+{b}", "b");
    put("{i}=1");
    put("{ia}[{i}+1]={i}*2+0");
    say("\"index \"+{ia}[2]");
    put("{fa}[{i}*2-1]=1.0000000596046448+0");
    say("\"float index \"+{fa}[1]");
    call("{showFloat}((1.0000000596046448))");
    call("{showFloat}(1.0000000596046448+0)");
    call(method("f") + "((1.0000000596046448)*1)");
    call(method("d") + "(0.1+0.2)");
    call(method("l") + "(3000000000+{i})");
    call(method("boxed") + "({i}*5)");
    call(method("boxed") + "({s})");
    say("{i}");
    say("{f}");
    say("\"grey \"+{grey}");
    say("\"dark \"+{dark}");

    const std::string expected = RunExpected(R"(
        float f = 1.0000000596046448F;
        if (f == 1.0000000596046448F) System.out.println("float equal");
        if (1.0000000596046448F == f) System.out.println("float equal, number first");
        if (f * 2 > 2.000000119209289F) System.out.println("float product above");
        short s = 32767;
        if (s + 1 > 32767) System.out.println("short sum above");
        int n = 0;
        for (f = 1.0000000596046448F; f <= 1.0000000596046448F; f += 1) n += 1;
        System.out.println("f loop " + n + " " + f);
        n = 0;
        for (s = 1; s < 1000; s *= 3) n += 1;
        System.out.println("s loop " + n + " " + s);
        n = 0;
        byte b;
        for (b = 1; b < 50; b += b) n += 1;
        System.out.println("b loop " + n + " " + b);
        int i = 1;
        int[] ia = new int[4];
        ia[i + 1] = i * 2 + 0;
        System.out.println("index " + ia[2]);
        float[] fa = new float[4];
        fa[i * 2 - 1] = 1.0000000596046448F + 0;
        System.out.println("float index " + fa[1]);
        System.out.println("float " + (1.0000000596046448F));
        System.out.println("float " + (1.0000000596046448F + 0));
        System.out.println("float " + (1.0000000596046448F * 1));
        System.out.println("double " + (0.1 + 0.2));
        System.out.println("long " + (3000000000L + i));
        Long boxed = (long) (i * 5);
        System.out.println("Long " + boxed);
        boxed = (long) s;
        System.out.println("Long " + boxed);
        System.out.println(i);
        System.out.println(f);
        System.out.println("grey " + new java.awt.Color(0.5F, 0.5F, 0.5F));
        System.out.println("dark " + new java.awt.Color(10, 20, 30));
)");
    const std::vector<std::string> places{"float ==", "number == float", "float product >", "short sum >",
                                          "float loop", "short loop", "byte loop", "index", "float index",
                                          "float argument in brackets", "float argument sum",
                                          "library float argument", "library double argument",
                                          "library long argument", "Integer for a Long", "Short for a Long",
                                          "Integer for a String", "Float for a String",
                                          "float constructor", "int constructor"};
    ExpectLines(BuildAndRun(Output + "acme/Nums.java"), expected, places);
}

// A stored value its place cannot hold, which Java would refuse or run as
// another number than the chart shows (a Byte argument of 200 from the old
// 0..255 row would run as -56): the build stops at the element, naming it,
// the value and the range of its place, and writes no Java.
TEST_F(GenerationTest, AStoredValueItsPlaceCannotHoldStopsTheBuildAtItsElement)
{
    UseNums({{"b", "Byte", ""}, {"d", "Float", "double"}, {"boxed", "java.lang.Long", ""}});
    const auto method = [this](const std::string& name) { return NumsMethod(name); };
    Member("b", scPrivate, tcByte, "Byte");
    Member("s", scPrivate, tcShort, "Short");
    Member("i", scPrivate, tcInteger, "Integer");
    Member("f", scPrivate, tcFloat, "Float");
    TMosProcedure* showByte = Printer("showByte", "byte", tcByte, "Byte");
    References["showByte"] = "$" + std::to_string(showByte->GetId());
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();

    const std::string byteRange = "it takes whole numbers from -128 to 127";
    const std::string floatRange = "it takes numbers from -3.4028235E38 to 3.4028235E38";
    const std::int32_t byProc = showByte->GetId();
    const std::vector<TStop> cases{
        {veMethodCall, method("b") + "(200)", "nums.b (200)", "200 is out of range for a Byte: " + byteRange},
        {veProcedureCall, "{showByte}(255)", "showByte (255)", "255 is out of range for a Byte: " + byteRange, byProc},
        {veAssignment, "({b}=200)", "b = 200", "200 is out of range for a Byte: " + byteRange},
        {veAssignment, "({s}=40000)", "s = 40000", "40000 is out of range for a Short"},
        {veAssignment, "({i}=3000000000)", "i = 3000000000", "3000000000 is out of range for an Integer"},
        {veAssignment, "({f}=1E39+0)", "f = 1E39 + 0", "1E39 is out of range for a Decimal Number: " + floatRange},
        {veRepeatForCount, "{b}=200;{b}<10;{b}={b}+1", "b = 200; b Is Less Than 10; b = b + 1", "200 is out of range"},
        {veFindMatch, "200", "( 200 )", "200 is out of range for a Byte: " + byteRange},
        {veDecision, "{f}>1E39", "f Is Greater Than 1E39", "1E39 is out of range for a Decimal Number"},
        {veMethodCall, method("boxed") + "({f})", "nums.boxed (f)",
         "f is a Decimal Number (float), which a java.lang.Long cannot hold whole: it takes whole numbers from "
         "-9223372036854775808 to 9223372036854775807."},
    };
    for (const TStop& c : cases)
        ExpectBuildStopsAt(c, "({b})");
    // The same places with values they hold build and run.
    Put(chart, end, T("({b}=127)"), "");
    chart->InsertElement("Call", "call", end, showByte->GetId(), veProcedureCall, T("{showByte}(-128)"));
    Say(chart, end, "\"b \"+{b}", "");
    EXPECT_EQ(BuildAndRun(Output + "acme/Nums.java"), "byte -128\nb 127\n");
}

// A stored value that would build as another value stops the build at its
// element with the value and its place's range or type: Byte and Short rows
// in the old cast form beyond their type, Characters outside 0..65535,
// decimals for whole-number places, whole numbers beyond int inside a sum
// for an Integer.
TEST_F(GenerationTest, AStoredValueThatWouldRunAsAnotherValueStopsTheBuild)
{
    UseNums({{"b", "Byte", ""}, {"boxed", "java.lang.Long", ""}, {"boxedInt", "java.lang.Integer", ""}});
    const auto method = [this](const std::string& name) { return NumsMethod(name); };
    Member("b", scPrivate, tcByte, "Byte");
    Member("s", scPrivate, tcShort, "Short");
    Member("i", scPrivate, tcInteger, "Integer");
    Member("c", scPrivate, tcCharacter, "Character");
    const std::int32_t showByte = Printer("showByte", "byte", tcByte, "Byte")->GetId();
    const std::int32_t showShort = Printer("showShort", "short", tcShort, "Short")->GetId();
    const std::int32_t showInt = Printer("showInt", "int", tcInteger, "Integer")->GetId();
    const std::int32_t showChar = Printer("showChar", "char", tcCharacter, "Character")->GetId();
    for (const auto& [name, id] : std::map<std::string, std::int32_t>{
             {"showByte", showByte}, {"showShort", showShort}, {"showInt", showInt}, {"showChar", showChar}})
        References[name] = "$" + std::to_string(id);
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();

    const std::string byteRange = "it takes whole numbers from -128 to 127.";
    const std::string charRange = "it takes whole numbers from 0 to 65535.";
    const std::string intRange = "it takes whole numbers from -2147483648 to 2147483647";
    const std::vector<TStop> cases{
        {veAssignment, "({b}=\\(\\(byte\\) 200\\))", "b = 200", "200 is out of range for a Byte: " + byteRange},
        {veProcedureCall, "{showByte}(\\(\\(byte\\) 200\\))", "showByte (200)",
         "200 is out of range for a Byte: " + byteRange, showByte},
        {veMethodCall, method("b") + "(\\(\\(byte\\) 255\\))", "nums.b (255)",
         "255 is out of range for a Byte: " + byteRange},
        {veProcedureCall, "{showShort}(\\(\\(short\\) 40000\\))", "showShort (40000)",
         "40000 is out of range for a Short", showShort},
        {veAssignment, "({c}=70000)", "c = 70000", "70000 is out of range for a Character: " + charRange},
        {veAssignment, "({c}=-1)", "c = -1", "-1 is out of range for a Character: " + charRange},
        {veProcedureCall, "{showChar}(70000)", "showChar (70000)",
         "70000 is out of range for a Character: " + charRange, showChar},
        {veAssignment, "({i}=1.5)", "i = 1.5", "1.5 is a decimal number, which an Integer does not take: " + intRange},
        {veProcedureCall, "{showInt}(1.5)", "showInt (1.5)", "1.5 is a decimal number, which an Integer does not take",
         showInt},
        {veProcedureCall, "{showByte}((2.5))", "showByte (( 2.5 ))",
         "2.5 is a decimal number, which a Byte does not take",
         showByte},
        {veMethodCall, method("boxed") + "(1.5)", "nums.boxed (1.5)",
         "1.5 is a decimal number, which an Integer (long) does not take"},
        {veMethodCall, method("boxedInt") + "(1E3)", "nums.boxedInt (1E3)",
         "1E3 is a decimal number, which an Integer does not take"},
        {veAssignment, "({i}=3000000000-1)", "i = 3000000000 - 1",
         "3000000000 is out of range for an Integer: " + intRange},
        {veAssignment, "({s}=1+3000000000*0)", "", "3000000000 is out of range for an Integer: " + intRange},
        {veFindMatch, "70000", "", "70000 is out of range for a Character: " + charRange},
    };
    for (const TStop& c : cases)
        ExpectBuildStopsAt(c, c.Kind == veFindMatch ? "({c})" : "({b})");
    // The same places with values they hold build and run.
    Put(chart, end, T("({c}=65)"), "");
    chart->InsertElement("Call", "call", end, showChar, veProcedureCall, T("{showChar}(66)"));
    chart->InsertElement("Call", "call", end, showByte, veProcedureCall, T("{showByte}(\\(\\(byte\\) -128\\))"));
    Say(chart, end, "\"c \"+{c}", "");
    EXPECT_EQ(BuildAndRun(Output + "acme/Nums.java"), "char B\nbyte -128\nc A\n");
}

// A value of another kind that the chart means to be converted is written
// so that javac takes it and the program prints what the chart shows: a
// number, a sum or a Character for a String parameter, a number for a
// Character, a Character or an Integer call for a boxed number parameter.
TEST_F(GenerationTest, AValueOfAnotherKindGoesInAsTheChartMeansIt)
{
    UseNums({{"t", "String", ""},
             {"c", "Character", ""},
             {"boxed", "java.lang.Long", ""},
             {"boxedInt", "java.lang.Integer", ""}});
    const auto method = [this](const std::string& name) { return NumsMethod(name); };
    Member("i", scPrivate, tcInteger, "Integer");
    Member("f", scPrivate, tcFloat, "Float");
    Member("c", scPrivate, tcCharacter, "Character");
    const std::int32_t showChar = Printer("showChar", "char", tcCharacter, "Character")->GetId();
    const std::int32_t showText = Printer("showText", "text", tcString, "String")->GetId();
    UseTwice();
    References["showChar"] = "$" + std::to_string(showChar);
    References["showText"] = "$" + std::to_string(showText);

    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    Put(chart, end, T("({i}=41)"), "");
    Put(chart, end, T("({f}=1.5)"), "");
    Put(chart, end, T("({c}='A')"), "");
    const std::vector<std::pair<std::string, std::string>> calls{
        {method("t") + "(7)", "String 7"},
        {method("t") + "((1.5))", "String 1.5"},
        {method("t") + "(1E3)", "String 1E3"},
        {method("t") + "(1+2)", "String 3"},
        {method("t") + "({i}+1)", "String 42"},
        {method("t") + "({twice}(21))", "String 42"},
        {method("t") + "({f}*2)", "String 3.0"},
        {"{showText}(7)", "text 7"},
        {"{showText}({twice}(21)+1)", "text 43"},
        {method("c") + "(65)", "char A"},
        {"{showChar}(66)", "char B"},
        {method("boxed") + "({twice}(21))", "Long 42"},
        {method("boxed") + "({c})", "Long 65"},
        {method("boxedInt") + "({c})", "Integer 65"},
    };
    std::string expected;
    for (const auto& [call, printed] : calls) {
        const bool own = call.find("{nums}") == std::string::npos;
        const std::int32_t called = call.rfind("{showChar}", 0) == 0 ? showChar : own ? showText : 0;
        chart->InsertElement("Call", "call", end, called, own ? veProcedureCall : veMethodCall, T(call));
        expected += printed + "\n";
    }
    EXPECT_EQ(BuildAndRun(Output + "acme/Nums.java"), expected);
}

// A comparison with a Float gives the same result whichever side each
// operand stands on: a decimal beside an Integer stays Java's double on
// either side, a decimal standing alone is a float on either side.
TEST_F(GenerationTest, SwappingTheSidesOfAFloatComparisonKeepsItsResult)
{
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Local(Run_, "f", scLocal, tcFloat, "Float");
    Local(Run_, "i", scLocal, tcInteger, "Integer");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    Put(chart, end, T("({f}=0.3)"), "");
    Put(chart, end, T("({i}=3)"), "");
    // Each comparison, the same with its sides swapped, and Java's reading
    // of the Integer's side.
    struct TCase {
        std::string Label;
        std::string Condition;
        std::string Swapped;
        std::string Java;
    };
    const std::vector<TCase> cases{
        {"equal product", "{f}=={i}*0.1", "{i}*0.1=={f}", "f == i * 0.1"},
        {"above product", "{f}>{i}*0.1", "{i}*0.1<{f}", "f > i * 0.1"},
        {"unequal product", "{f}!={i}*0.1", "{i}*0.1!={f}", "f != i * 0.1"},
        {"equal decimal", "{f}==0.3", "0.3=={f}", "f == 0.3F"},
        {"equal Float product", "{f}*1==0.3", "0.3=={f}*1", "f * 1 == 0.3F"},
    };
    std::string java;
    for (const TCase& c : cases) {
        for (const std::string& condition : {c.Condition, c.Swapped}) {
            VDFlowNodeModel* choice = chart->InsertDecision("if else", T(condition), end);
            Say(chart, choice->GetNext(), "\"" + c.Label + " yes\"", "");
            Say(chart, choice->GetBranch()->GetNext(), "\"" + c.Label + " no\"", "");
        }
        java += "        for (int k = 0; k < 2; k++) System.out.println(\"" + c.Label + " \" + (" + c.Java +
                " ? \"yes\" : \"no\"));\n";
    }
    EXPECT_EQ(BuildAndRun(), RunExpected("        float f = 0.3F; int i = 3;\n" + java));
}

// A stored constructor call is written for the constructor Java picks for
// its arguments' types, the most specific one that takes them: an Integer
// goes to the long one, not to the String one registered first, a Float to
// the double one, a text to the String one.
TEST_F(GenerationTest, AStoredConstructorCallTakesTheConstructorJavaPicks)
{
    std::filesystem::create_directories(Output + "acme");
    std::ofstream(Output + "acme/Pick.java") << PickSource;
    TMosUnit pick("acme.Pick", "acme.Pick", false, ukExternal, "");
    const std::vector<std::array<std::string, 3>> constructors{
        {"String", "String", ""}, {"Integer", "Integer", "long"}, {"Float", "Float", "double"}};
    for (const auto& [code, type, third] : constructors) {
        TMosProcedure* constructor = pick.CreateProcedure("Pick", "Create", false, true, acPublic, nullptr);
        const std::uint8_t typeCode = code == "String" ? tcString : code == "Integer" ? tcInteger : tcFloat;
        AddSymbol(*constructor->GetLocals(), "v", scParameter, typeCode, type)->SetThirdText(third);
    }
    ASSERT_TRUE(Registry->RegisterUnit(&pick, true));
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Member("n", scPrivate, tcInteger, "Integer");
    Member("g", scPrivate, tcFloat, "Float");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"({n})", "long 0"}, {"({g})", "double 0.0"}, {"(\"x\")", "String x"}};
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    std::string expected;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string name = "p" + std::to_string(k);
        Member(name, scPublic, tcClass, "acme.Pick")->GetValueStream()->WriteBytes(StoredCall(T(cases[k].first)));
        Say(chart, end, "\"\"+{" + name + "}", "");
        expected += cases[k].second + "\n";
    }
    EXPECT_EQ(BuildAndRun(Output + "acme/Pick.java"), expected);
}

// A method's result is judged by its own type, as Java judges it: a long,
// a double or a box that its place cannot take whole stops the build at
// its element, naming the call and both types, whether the value was
// picked in the expression builder or stored; where Java converts the
// result itself, the program runs it.
TEST_F(GenerationTest, AMethodsResultIsJudgedByItsOwnType)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();
    UseNums({{"i", "Integer", ""}, {"boxedInt", "java.lang.Integer", ""}, {"boxed", "java.lang.Long", ""}},
            {{"rLong", "Integer", "long"},
             {"rDouble", "Float", "double"},
             {"rDouble15", "Float", "double"},
             {"rBoxLong", "java.lang.Long", ""},
             {"rBoxDouble", "java.lang.Double", ""},
             {"rBoxInt", "java.lang.Integer", ""}});
    const auto method = [this](const std::string& name) { return NumsMethod(name); };
    Member("i", scPrivate, tcInteger, "Integer");
    Member("s", scPrivate, tcShort, "Short");
    Member("f", scPrivate, tcFloat, "Float");
    const std::int32_t showInt = Printer("showInt", "int", tcInteger, "Integer")->GetId();
    References["showInt"] = "$" + std::to_string(showInt);
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();

    // The call picked from the Functions page of the expression builder.
    const auto picked = [this](std::uint8_t code, const std::string& caption) {
        TAssignFrm form(nullptr, Main->GetSymbols(), Run_->GetLocals(), amAssign, code, "", false);
        form.show();
        QApplication::setActiveWindow(&form);
        SetModalAnswerer([](QWidget& widget) {
            auto& params = dynamic_cast<TfrmParams&>(widget);
            params.OKBtnClick();
            return params.result();
        });
        TTreeNode* node = FindNode(form.FuncTree, {"nums", caption});
        if (node)
            form.FuncTreeDblClick(node);
        SetModalAnswerer({});
        form.OKBtnClick();
        return node ? form.ResultByteCode : "no method " + caption;
    };
    const std::string intRange = "it takes whole numbers from -2147483648 to 2147483647.";
    const std::string shortRange = "it takes whole numbers from -32768 to 32767.";
    const std::string floatRange = "it takes numbers from -3.4028235E38 to 3.4028235E38, and none nearer 0 than "
                                   "1.4E-45 but 0 itself.";
    const std::string intLong = ", which an Integer (int) cannot hold whole: " + intRange;
    const std::vector<TStop> cases{
        {veAssignment, "(" + References["i"] + "=" + picked(tcInteger, "rLong") + ")", "i = nums.rLong ()",
         "nums.rLong () gives an Integer (long)" + intLong},
        {veAssignment, "({i}=" + method("rLong") + "()+1)", "i = nums.rLong () + 1",
         "nums.rLong () gives an Integer (long)" + intLong},
        {veAssignment, "({s}=" + method("rLong") + "())", "s = nums.rLong ()",
         "nums.rLong () gives an Integer (long), which a Short (short) cannot hold whole: " + shortRange},
        {veProcedureCall, "{showInt}(" + method("rLong") + "())", "showInt (nums.rLong ())",
         "nums.rLong () gives an Integer (long)" + intLong, showInt},
        {veMethodCall, method("i") + "(" + method("rLong") + "())", "nums.i (nums.rLong ())",
         "nums.rLong () gives an Integer (long)" + intLong},
        {veAssignment, "(" + References["f"] + "=" + picked(tcFloat, "rDouble") + ")", "f = nums.rDouble ()",
         "nums.rDouble () gives a Decimal Number (double), which a Decimal Number (float) cannot hold whole: " +
             floatRange},
        {veAssignment, "({i}=" + method("rDouble15") + "())", "i = nums.rDouble15 ()",
         "nums.rDouble15 () gives a Decimal Number (double)" + intLong},
        {veAssignment, "({i}=" + method("rBoxLong") + "())", "i = nums.rBoxLong ()",
         "nums.rBoxLong () gives a java.lang.Long" + intLong},
        {veAssignment, "({f}=" + method("rBoxDouble") + "())", "f = nums.rBoxDouble ()",
         "nums.rBoxDouble () gives a java.lang.Double, which a Decimal Number (float) cannot hold whole: " +
             floatRange},
        {veAssignment, "({s}=" + method("rBoxInt") + "())", "s = nums.rBoxInt ()",
         "nums.rBoxInt () gives a java.lang.Integer, which a Short (short) cannot hold whole: " + shortRange},
        {veMethodCall, method("boxedInt") + "(" + method("rLong") + "())", "nums.boxedInt (nums.rLong ())",
         "nums.rLong () is an Integer (long), which a java.lang.Integer cannot hold whole: " + intRange},
    };
    for (const TStop& c : cases)
        ExpectBuildStopsAt(c, "({i})");
    // Results Java converts itself: a long into a Float, a boxed int into
    // a Long parameter.
    Put(chart, end, T("({f}=" + method("rLong") + "())"), "");
    Say(chart, end, "\"f \"+{f}", "");
    chart->InsertElement("Call", "call", end, 0, veMethodCall, T(method("boxed") + "(" + method("rBoxInt") + "())"));
    EXPECT_EQ(BuildAndRun(Output + "acme/Nums.java"), RunExpected("        float f = 3000000000L;\n"
                                                                  "        System.out.println(\"f \" + f);\n"
                                                                  "        System.out.println(\"Long \" + (long) 7);\n"));
}

// A call a chart holds (an older version's, or edited outside the dialogs)
// reaches its parameter as Java reads it: a result Java would not pass
// to a narrower parameter stops the build at its element, as javac refuses
// the plain call; a String never reaches a number parameter; a boxed or
// primitive result reaches a String parameter of the library or of the
// program as its text.
TEST_F(GenerationTest, ACallsResultReachesItsParameterAsJavaPassesIt)
{
    UseNums({{"pByte", "Byte", ""},
             {"pShort", "Short", ""},
             {"pChar", "Character", ""},
             {"pInt", "Integer", ""},
             {"text", "String", ""},
             {"boxed", "java.lang.Long", ""},
             {"boxedInt", "java.lang.Integer", ""}},
            {{"rInt", "Integer", ""},
             {"rFloat", "Float", ""},
             {"rChar", "Character", ""},
             {"rShort", "Short", ""},
             {"rStr", "String", ""},
             {"rBoxLong", "java.lang.Long", ""},
             {"rBoxDouble", "java.lang.Double", ""},
             {"rBoxInt", "java.lang.Integer", ""},
             {"rBoxShort", "java.lang.Short", ""},
             {"rBoxChar", "java.lang.Character", ""},
             {"rBoxFloat", "java.lang.Float", ""},
             {"rNoLong", "java.lang.Long", ""}});
    const auto call = [this](const std::string& method, const std::string& result) {
        return NumsMethod(method) + "(" + NumsMethod(result) + "())";
    };
    Member("i", scPrivate, tcInteger, "Integer");
    const std::int32_t showByte = Printer("showByte", "byte", tcByte, "Byte")->GetId();
    References["showByte"] = "$" + std::to_string(showByte);
    const std::int32_t showText = Printer("showText", "String", tcString, "String")->GetId();
    References["showText"] = "$" + std::to_string(showText);

    const std::string byteRange = "it takes whole numbers from -128 to 127.";
    const std::string shortRange = "it takes whole numbers from -32768 to 32767.";
    const std::string intRange = "it takes whole numbers from -2147483648 to 2147483647.";
    const std::vector<TStop> cases{
        {veMethodCall, call("pByte", "rInt"), "nums.pByte (nums.rInt ())",
         "nums.rInt () gives an Integer (int), which a Byte (byte) cannot hold whole: " + byteRange},
        {veMethodCall, call("pByte", "rShort"), "nums.pByte (nums.rShort ())",
         "nums.rShort () gives a Short (short), which a Byte (byte) cannot hold whole: " + byteRange},
        {veMethodCall, call("pByte", "rChar"), "", "nums.rChar () gives a Character (char), which a Byte (byte)"},
        {veMethodCall, call("pShort", "rInt"), "",
         "nums.rInt () gives an Integer (int), which a Short (short) cannot hold whole: " + shortRange},
        {veMethodCall, call("pShort", "rChar"), "", "nums.rChar () gives a Character (char), which a Short (short)"},
        {veMethodCall, call("pChar", "rInt"), "", "nums.rInt () gives an Integer (int), which a Character (char)"},
        {veMethodCall, call("pChar", "rShort"), "", "nums.rShort () gives a Short (short), which a Character (char)"},
        {veMethodCall, call("pInt", "rFloat"), "nums.pInt (nums.rFloat ())",
         "nums.rFloat () gives a Decimal Number (float), which an Integer (int) cannot hold whole: " + intRange},
        {veMethodCall, call("pByte", "rBoxShort"), "", "nums.rBoxShort () gives a java.lang.Short, which a Byte"},
        {veProcedureCall, "{showByte}(" + NumsMethod("rInt") + "())", "showByte (nums.rInt ())",
         "nums.rInt () gives an Integer (int), which a Byte (byte) cannot hold whole: " + byteRange, showByte},
        {veMethodCall, NumsMethod("pByte") + "({i}+" + NumsMethod("rInt") + "())", "",
         "nums.rInt () gives an Integer (int), which a Byte (byte) cannot hold whole"},
        {veMethodCall, call("pInt", "rStr"), "nums.pInt (nums.rStr ())",
         "nums.rStr () gives a java.lang.String, which an Integer (int) does not take: " + intRange},
        {veMethodCall, call("boxed", "rStr"), "nums.boxed (nums.rStr ())",
         "nums.rStr () is a java.lang.String, which a java.lang.Long does not take."},
        {veMethodCall, call("boxedInt", "rStr"), "",
         "nums.rStr () is a java.lang.String, which a java.lang.Integer does not take."},
    };
    for (const TStop& c : cases)
        ExpectBuildStopsAt(c, "({i})");

    // What Java takes: widenings, and every number or box into a String
    // parameter as its text, null as "null".
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    const std::vector<std::pair<std::string, std::string>> taken{
        {"pInt", "rChar"},     {"pInt", "rShort"},    {"text", "rInt"},      {"text", "rFloat"},
        {"text", "rChar"},     {"text", "rBoxLong"},  {"text", "rBoxDouble"}, {"text", "rBoxInt"},
        {"text", "rBoxShort"}, {"text", "rBoxChar"},  {"text", "rBoxFloat"}, {"text", "rNoLong"},
        {"text", "rStr"}};
    for (const auto& [method, result] : taken)
        chart->InsertElement("Call", "call", end, 0, veMethodCall, T(call(method, result)));
    for (const std::string result : {"rBoxLong", "rBoxChar", "rInt", "rNoLong"})
        chart->InsertElement("Call", "call", end, showText, veProcedureCall,
                             T("{showText}(" + NumsMethod(result) + "())"));
    const std::string expected = RunExpected(R"(
        System.out.println("int " + (int) 'z');
        System.out.println("int " + (short) 300);
        System.out.println("String " + 70000);
        System.out.println("String " + 2.5f);
        System.out.println("String " + 'z');
        System.out.println("String " + 3000000000L);
        System.out.println("String " + 1.5);
        System.out.println("String " + 7);
        System.out.println("String " + 300);
        System.out.println("String " + 'z');
        System.out.println("String " + 2.5f);
        System.out.println("String " + null);
        System.out.println("String " + "12");
        System.out.println("String " + 3000000000L);
        System.out.println("String " + 'z');
        System.out.println("String " + 70000);
        System.out.println("String " + null);
)");
    EXPECT_EQ(BuildAndRun(Output + "acme/Nums.java"), expected);
}

// A decimal anywhere in a value for a whole-number place stops the build
// at its element, as a lone decimal does, since Java would refuse it or
// the cast back would drop its decimals.
TEST_F(GenerationTest, ADecimalInAWholeNumberExpressionStopsTheBuild)
{
    UseNums({{"l", "Integer", "long"}});
    const auto method = [this](const std::string& name) { return NumsMethod(name); };
    Member("i", scPrivate, tcInteger, "Integer");
    Member("s", scPrivate, tcShort, "Short");
    TSymbol* array = Member("ia", scPrivate, tcInteger, "Integer");
    array->SetArray(true);
    array->SetArraySize(4);
    const std::int32_t showInt = Printer("showInt", "int", tcInteger, "Integer")->GetId();
    References["showInt"] = "$" + std::to_string(showInt);
    const std::string intRange = "it takes whole numbers from -2147483648 to 2147483647, written with digits only.";
    const std::vector<TStop> cases{
        {veAssignment, "({i}=1.5+1)", "i = 1.5 + 1", "1.5 is a decimal number, which an Integer does not take: " + intRange},
        {veAssignment, "({i}=({i}+0.5)*2)", "", "0.5 is a decimal number, which an Integer does not take: " + intRange},
        {veRepeatForCount, "{i}=0;{i}<10;{i}={i}+1.5", "", "1.5 is a decimal number, which an Integer does not take"},
        {veAssignment, "({s}=2*0.5)", "s = 2 * 0.5", "0.5 is a decimal number, which a Short does not take"},
        {veProcedureCall, "{showInt}(1+1.5)", "showInt (1 + 1.5)",
         "1.5 is a decimal number, which an Integer does not take: " + intRange, showInt},
        {veAssignment, "({ia}[1.5*2]=1)", "", "1.5 is a decimal number, which an Integer does not take"},
        {veMethodCall, method("l") + "(0.5+1)", "nums.l (0.5 + 1)",
         "0.5 is a decimal number, which an Integer (long) does not take"},
    };
    for (const TStop& c : cases)
        ExpectBuildStopsAt(c, "({i})");
}

// A stored constructor call is written for the constructor Java picks for
// its arguments (a whole number is an int, or a long beyond int; a decimal
// a double; an older cast its type), whatever order the constructors were
// registered in; a text stored as an older cast to String goes in as the
// text the chart shows.
TEST_F(GenerationTest, TheConstructorPickedIsJavasMostSpecificInAnyOrder)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();
    UseNums({}, {{"rDouble15", "Float", "double"}});
    Member("g", scPrivate, tcFloat, "Float");
    struct TConstructor {
        std::uint8_t Code;
        std::string Type;
        std::string Third;
    };
    const std::map<std::string, TConstructor> kinds{{"String", {tcString, "String", ""}},
                                                   {"float", {tcFloat, "Float", ""}},
                                                   {"double", {tcFloat, "Float", "double"}},
                                                   {"long", {tcInteger, "Integer", "long"}}};
    const std::vector<std::vector<std::string>> orders{{"String", "float", "double", "long"},
                                                       {"long", "double", "float", "String"},
                                                       {"float", "long", "String", "double"},
                                                       {"double", "String", "long", "float"}};
    std::vector<std::unique_ptr<TMosUnit>> classes;
    std::string sources;
    std::string expected;
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    int variable = 0;
    for (std::size_t k = 0; k < orders.size(); ++k) {
        const std::string name = "Pick" + std::to_string(k);
        const std::string className = "acme." + name;
        std::ofstream(Output + "acme/" + name + ".java") << PickingSource(name);
        sources += " " + Output + "acme/" + name + ".java";
        classes.push_back(std::make_unique<TMosUnit>(className, className, false, ukExternal, ""));
        std::map<std::string, const TMethodInfo*> constructors;
        for (const std::string& kind : orders[k]) {
            TMosProcedure* constructor = classes.back()->CreateProcedure(name, "Create", false, true, acPublic, nullptr);
            const TConstructor& c = kinds.at(kind);
            AddSymbol(*constructor->GetLocals(), "v", scParameter, c.Code, c.Type)->SetThirdText(c.Third);
        }
        ASSERT_TRUE(Registry->RegisterUnit(classes.back().get(), true));
        const TClassInfo* info = Registry->FindClass(className);
        ASSERT_NE(info, nullptr);
        std::size_t index = 0;
        for (const auto& method : info->GetMethods())
            if (method->GetFlags().Test(pfConstructor) && index < orders[k].size())
                constructors[orders[k][index++]] = method.get();
        // Typed into the row of the constructor chosen in the variable
        // dialog, or kept as older versions stored it.
        const auto typed = [&](const std::string& kind, const std::string& number) {
            const std::string call =
                DialogCall(constructors.at(kind), Main->GetSymbols(), Run_->GetLocals(), number, false);
            const std::size_t open = call.find('(');
            return open == std::string::npos ? "no call" : call.substr(open, call.find('\x14') - open);
        };
        const std::vector<std::pair<std::string, std::string>> cases{
            {typed("long", "9007199254740993"), "long 9007199254740993"},
            {typed("double", "0.1"), "double 0.1"},
            {"(9007199254740993)", "long 9007199254740993"},
            {"(0.1)", "double 0.1"},
            {"(5)", "long 5"},
            {"(\\(\\(float\\) 0.5\\))", "float 0.5"},
            {"(" + NumsMethod("rDouble15") + "())", "double 1.5"},
            {"(\\(\\(java.lang.String\\) 7\\))", "String 7"},
        };
        for (const auto& [call, printed] : cases) {
            const std::string member = "p" + std::to_string(variable++);
            Member(member, scPublic, tcClass, className)->GetValueStream()->WriteBytes(StoredCall(T(call)));
            Say(chart, end, "\"\"+{" + member + "}", "");
            expected += printed + "\n";
        }
    }
    // An older stored float cast picks the float colour, also with the
    // whole-number constructor registered first.
    TMosUnit color("java.awt.Color", "java.awt.Color", false, ukExternal, "");
    for (const auto& [code, type] : {std::pair<std::uint8_t, std::string>{tcInteger, "Integer"}, {tcFloat, "Float"}}) {
        TMosProcedure* constructor = color.CreateProcedure("Color", "Create", false, true, acPublic, nullptr);
        for (const char* part : {"r", "g", "b"})
            AddSymbol(*constructor->GetLocals(), part, scParameter, code, type);
    }
    ASSERT_TRUE(Registry->RegisterUnit(&color, true));
    Member("grey", scPublic, tcClass, "java.awt.Color")
        ->GetValueStream()
        ->WriteBytes(StoredCall("(\\(\\(float\\) 0.5\\),\\(\\(float\\) 0.5\\),\\(\\(float\\) 0.5\\))"));
    Say(chart, end, "\"\"+{grey}", "");
    expected += "java.awt.Color[r=128,g=128,b=128]\n";
    EXPECT_EQ(BuildAndRun(Output + "acme/Nums.java" + sources), expected);
}

// Every refusal names the text it refuses and the range of the place it
// would have gone to: a decimal beyond a float's range in a colour goes to
// the float constructor, whichever was registered first, and a number
// value too wide for a boxed parameter is named as the chart shows it.
TEST_F(GenerationTest, ARefusalNamesTheTextAndTheRangeOfItsPlace)
{
    UseNums({{"boxedShort", "java.lang.Short", ""}}, {{"rBoxInt", "java.lang.Integer", ""}});
    const auto method = [this](const std::string& name) { return NumsMethod(name); };
    Member("i", scPrivate, tcInteger, "Integer");
    UseTwice();
    const std::string floatRange = "it takes numbers from -3.4028235E38 to 3.4028235E38, and none nearer 0 than "
                                   "1.4E-45 but 0 itself.";
    const std::string shortRange = "it takes whole numbers from -32768 to 32767.";
    std::vector<std::unique_ptr<TMosUnit>> shades;
    for (const bool intFirst : {true, false}) {
        const std::string className = std::string("acme.Shade") + (intFirst ? "Int" : "Float");
        shades.push_back(std::make_unique<TMosUnit>(className, className, false, ukExternal, ""));
        for (const std::uint8_t code : intFirst ? std::vector<std::uint8_t>{tcInteger, tcFloat}
                                                : std::vector<std::uint8_t>{tcFloat, tcInteger}) {
            TMosProcedure* constructor =
                shades.back()->CreateProcedure(className.substr(5), "Create", false, true, acPublic, nullptr);
            for (const char* part : {"r", "g", "b"})
                AddSymbol(*constructor->GetLocals(), part, scParameter, code, code == tcFloat ? "Float" : "Integer");
        }
        ASSERT_TRUE(Registry->RegisterUnit(shades.back().get(), true));
        Member("shade", scPublic, tcClass, className)->GetValueStream()->WriteBytes(StoredCall("(1E39,0,0)"));
        std::filesystem::remove(Output + "Hello.java");
        const std::string ran = BuildAndRun();
        EXPECT_NE(ran.find("The variable \"shade\" of Hello cannot be built: 1E39 is out of range for a Decimal "
                           "Number: " + floatRange),
                  std::string::npos)
            << ran;
        EXPECT_FALSE(std::filesystem::exists(Output + "Hello.java"));
        Main->GetSymbols()->RemoveSymbol(Main->GetSymbols()->FindByName("shade"));
    }
    const std::vector<TStop> cases{
        {veMethodCall, method("boxedShort") + "({i})", "nums.boxedShort (i)",
         "i is an Integer (int), which a java.lang.Short cannot hold whole: " + shortRange},
        {veMethodCall, method("boxedShort") + "({twice}(2))", "nums.boxedShort (twice (2))",
         "twice (2) is an Integer (int), which a java.lang.Short cannot hold whole: " + shortRange},
        {veMethodCall, method("boxedShort") + "(" + method("rBoxInt") + "())", "nums.boxedShort (nums.rBoxInt ())",
         "nums.rBoxInt () is an Integer (int), which a java.lang.Short cannot hold whole: " + shortRange},
        {veMethodCall, method("boxedShort") + "(({i}+1))", "nums.boxedShort (( i + 1 ))",
         "( i + 1 ) is an Integer (int), which a java.lang.Short cannot hold whole: " + shortRange},
    };
    for (const TStop& c : cases)
        ExpectBuildStopsAt(c, "({i})");
}

// Arguments that two constructors take alike, neither more specific, stop
// the build as javac would refuse the call, in either registration order.
TEST_F(GenerationTest, ArgumentsTwoConstructorsTakeAlikeStopTheBuild)
{
    Member("n", scPrivate, tcInteger, "Integer");
    std::vector<std::unique_ptr<TMosUnit>> twins;
    for (const bool longFirst : {true, false}) {
        const std::string className = std::string("acme.Twin") + (longFirst ? "Long" : "Int");
        twins.push_back(std::make_unique<TMosUnit>(className, className, false, ukExternal, ""));
        for (const bool longLeft : {longFirst, !longFirst}) {
            TMosProcedure* constructor =
                twins.back()->CreateProcedure(className.substr(5), "Create", false, true, acPublic, nullptr);
            AddSymbol(*constructor->GetLocals(), "a", scParameter, tcInteger, "Integer")
                ->SetThirdText(longLeft ? "long" : "");
            AddSymbol(*constructor->GetLocals(), "b", scParameter, tcInteger, "Integer")
                ->SetThirdText(longLeft ? "" : "long");
        }
        ASSERT_TRUE(Registry->RegisterUnit(twins.back().get(), true));
        Member("twin", scPublic, tcClass, className)->GetValueStream()->WriteBytes(StoredCall(T("({n},{n})")));
        std::filesystem::remove(Output + "Hello.java");
        const std::string ran = BuildAndRun();
        const std::string alike = longFirst ? "(long, int) and (int, long)" : "(int, long) and (long, int)";
        EXPECT_NE(ran.find("The variable \"twin\" of Hello cannot be built: (n, n) fits the constructors " + alike +
                           " of " + className + " alike, and none of them is more specific: Java would not know "
                           "which to call."),
                  std::string::npos)
            << ran;
        EXPECT_FALSE(std::filesystem::exists(Output + "Hello.java"));
        Main->GetSymbols()->RemoveSymbol(Main->GetSymbols()->FindByName("twin"));
    }
}

namespace {

// The steps of a user in the dialogs: each modal dialog, as it opens, is
// answered by the next step, which may open dialogs of its own.
class TDialogSteps {
public:
    using TStep = std::function<int(QWidget&)>;
    explicit TDialogSteps(std::vector<TStep> steps) : Steps(steps.begin(), steps.end())
    {
        SetModalAnswerer([this](QWidget& form) {
            if (Steps.empty()) {
                ADD_FAILURE() << "an unexpected dialog: " << form.windowTitle().toStdString();
                return static_cast<int>(mrCancel);
            }
            const TStep step = std::move(Steps.front());
            Steps.pop_front();
            return step(form);
        });
    }
    ~TDialogSteps()
    {
        SetModalAnswerer({});
        EXPECT_TRUE(Steps.empty()) << Steps.size() << " steps were not taken";
    }
    TDialogSteps(const TDialogSteps&) = delete;
    TDialogSteps& operator=(const TDialogSteps&) = delete;

private:
    std::deque<TStep> Steps;
};

// The expression builder: the local variable picked (none for ""), then
// each operator clicked or value typed into the value box the builder
// shows, then Finished. opened: what the builder showed when it opened.
TDialogSteps::TStep BuilderStep(const std::string& variable, const std::vector<std::string>& steps,
                                std::string* opened = nullptr)
{
    return [variable, steps, opened](QWidget& shown) {
        auto& form = dynamic_cast<TAssignFrm&>(shown);
        form.show();
        QApplication::setActiveWindow(&form);
        if (opened)
            *opened = form.ExprView->getByteCode();
        if (!variable.empty()) {
            TTreeNode* node = form.LocalView->Items().GetFirstNode();
            while (node && node->GetText() != variable)
                node = node->GetNextSibling();
            if (!node) {
                ADD_FAILURE() << variable << " is not offered";
                return static_cast<int>(mrCancel);
            }
            form.ListDblClick(form.LocalView, node);
        }
        PressKeys(form, form.LocalView, steps);
        form.OKBtnClick();
        return form.result();
    };
}

// The expression builder, its strip emptied first, then the keys pressed;
// then Finished.
TDialogSteps::TStep KeysStep(const std::vector<std::string>& keys)
{
    return [keys](QWidget& shown) {
        auto& form = dynamic_cast<TAssignFrm&>(shown);
        form.show();
        QApplication::setActiveWindow(&form);
        form.ExprView->SetPos(0);
        while (form.ExprView->GetCount() > 0)
            form.DeleteToken();
        if (!PressKeys(form, form.LocalView, keys)) {
            ADD_FAILURE() << "a variable is not offered";
            return static_cast<int>(mrCancel);
        }
        form.OKBtnClick();
        return form.result();
    };
}

// The condition dialog: one comparison, each side built in the builder.
TDialogSteps::TStep ComparisonStep(TCmpOp op)
{
    return [op](QWidget& shown) {
        auto& form = dynamic_cast<TIfExprFrm&>(shown);
        TExprGroup* row = form.GetRow(0).Group;
        form.EditOperand(row, epLeft);
        row->SetCompareOp(op);
        form.EditOperand(row, epRight);
        form.OKBtnClick();
        return form.result();
    };
}

} // namespace

// The manual's loop and comparisons, built as a user builds them in the
// dialogs themselves, print what Java prints for the same statements: a
// For loop over a Character with the step its dialog proposes, and sides
// that mix an Integer with a decimal (count * 0.1 == total, i * 0.1 < f).
TEST_F(GenerationTest, TheManualsLoopAndComparisonsBuiltInTheirDialogsRunAsJava)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Local(Run_, "c", scLocal, tcCharacter, "Character");
    Local(Run_, "count", scLocal, tcInteger, "Integer");
    Local(Run_, "i", scLocal, tcInteger, "Integer");
    Local(Run_, "total", scLocal, tcFloat, "Float");
    Local(Run_, "f", scLocal, tcFloat, "Float");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    chart->CreateStartAndEnd("");
    RunEnd = EndOf(Run_);

    // For c from 'a' while c <= 'd', the step as its builder proposes it.
    std::string stepOpened;
    std::string loopCode;
    {
        TfrmForLoops loop(nullptr, Main->GetSymbols(), Run_->GetLocals());
        TDialogSteps steps({BuilderStep("", {"a"}), ComparisonStep(coLessOrEqual), BuilderStep("c", {}),
                            BuilderStep("", {"d"}), BuilderStep("", {}, &stepOpened)});
        QListWidget* chars = loop.ListOfType(tcCharacter);
        ASSERT_NE(chars, nullptr);
        ASSERT_GT(chars->count(), 0);
        loop.ListSelect(chars->item(0));
        loop.EndExprButtonClick();
        loop.StepExpr->DoClick();
        loop.OKBtnClick();
        ASSERT_EQ(loop.result(), mrOk) << loop.GetCaption();
        EXPECT_EQ(loop.GetCaption(), "c = a To c Is Less Than or Equal To d By c = c + 1");
        loopCode = loop.LoopByteCode;
    }
    EXPECT_EQ(stepOpened, References["c"] + " + 1");
    VDFlowNodeModel* block = Block(chart, RunEnd, veRepeatForCount, loopCode, "");
    Say(chart, BlockEnd(block), "\"c \"+{c}", "");

    // The step's builder offers the operators a Character step needs.
    {
        TfrmForLoops loop(nullptr, Main->GetSymbols(), Run_->GetLocals());
        bool offered = false;
        TDialogSteps steps({[&offered](QWidget& shown) {
            auto& form = dynamic_cast<TAssignFrm&>(shown);
            offered = form.AddBtn->isEnabled() && form.SubBtn->isEnabled();
            return static_cast<int>(mrCancel);
        }});
        loop.SetByteCode(loopCode);
        loop.StepExpr->DoClick();
        EXPECT_TRUE(offered);
    }

    const auto decide = [&](const std::string& label, TDialogSteps::TStep left, TCmpOp op,
                            TDialogSteps::TStep right) {
        TIfExprFrm condition(nullptr, Main->GetSymbols(), Run_->GetLocals(), amDecision);
        TDialogSteps steps({std::move(left), std::move(right)});
        TExprGroup* row = condition.GetRow(0).Group;
        condition.EditOperand(row, epLeft);
        row->SetCompareOp(op);
        condition.EditOperand(row, epRight);
        condition.OKBtnClick();
        ASSERT_EQ(condition.result(), mrOk) << label << ": " << condition.GetRow(0).LeftByteCode << " / "
                                            << condition.GetRow(0).RightByteCode;
        VDFlowNodeModel* choice = chart->InsertDecision("if else", condition.ResultByteCode, RunEnd);
        Say(chart, choice->GetNext(), "\"" + label + " yes\"", "");
        Say(chart, choice->GetBranch()->GetNext(), "\"" + label + " no\"", "");
    };
    Put(chart, RunEnd, "({count}=3)", "");
    Put(chart, RunEnd, "({total}=0.3)", "");
    Put(chart, RunEnd, "({i}=7)", "");
    Put(chart, RunEnd, "({f}=0.7)", "");
    decide("manual", BuilderStep("count", {"*", "0.1"}), coEqual, BuilderStep("total", {}));
    decide("turned", BuilderStep("total", {}), coEqual, BuilderStep("count", {"*", "0.1"}));
    decide("less", BuilderStep("i", {"*", "0.1"}), coLess, BuilderStep("f", {}));
    Put(chart, RunEnd, "({count}=2)", "");
    decide("two", BuilderStep("count", {"*", "0.1"}), coLess, BuilderStep("total", {}));

    const std::string expected = RunExpected(R"(
        for (char c = 'a'; c <= 'd'; c = (char)(c + 1)) System.out.println("c " + c);
        int count = 3; float total = 0.3f; int i = 7; float f = 0.7f;
        System.out.println(count * 0.1 == total ? "manual yes" : "manual no");
        System.out.println(total == count * 0.1 ? "turned yes" : "turned no");
        System.out.println(i * 0.1 < f ? "less yes" : "less no");
        count = 2;
        System.out.println(count * 0.1 < total ? "two yes" : "two no");
)");
    EXPECT_EQ(expected, "c a\nc b\nc c\nc d\nmanual no\nturned no\nless no\ntwo yes\n");
    EXPECT_EQ(BuildAndRun(), expected);
}

// A Character loop steps by the number its step shows, typed into the step
// builder's box anywhere in its arithmetic (c - 1 subtracts one, 1 + c adds
// one; it was the digit's character first or in brackets: a, then 146, and
// the loop stopped), as Java's loop of the same words does.
TEST_F(GenerationTest, ACharacterLoopStepsByTheNumberItsStepShows)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Local(Run_, "c", scLocal, tcCharacter, "Character");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    chart->CreateStartAndEnd("");
    RunEnd = EndOf(Run_);
    struct TCase {
        std::string From;
        TCmpOp While;
        std::string To;
        std::vector<std::string> Step;
        std::string Caption;
        std::string Java;
    };
    // The step built anew (the one proposed deleted first): its keys.
    const std::vector<TCase> cases{
        {"z", coGreaterOrEqual, "w", {"{c}", "-", "1"}, "c = z To c Is Greater Than or Equal To w By c = c - 1",
         "for (char c = 'z'; c >= 'w'; c = (char)(c - 1))"},
        {"a", coLessOrEqual, "g", {"{c}", "+", "2"}, "c = a To c Is Less Than or Equal To g By c = c + 2",
         "for (char c = 'a'; c <= 'g'; c = (char)(c + 2))"},
        {"a", coLessOrEqual, "k", {"{c}", "+", "5"}, "c = a To c Is Less Than or Equal To k By c = c + 5",
         "for (char c = 'a'; c <= 'k'; c = (char)(c + 5))"},
        {"0", coLess, "9", {"{c}", "+", "3"}, "c = '0' To c Is Less Than '9' By c = c + 3",
         "for (char c = '0'; c < '9'; c = (char)(c + 3))"},
        // First, last or in brackets, a number is that number; a character
        // is typed quoted, and the caption shows which.
        {"a", coLessOrEqual, "e", {"1", "+", "{c}"}, "c = a To c Is Less Than or Equal To e By c = 1 + c",
         "for (char c = 'a'; c <= 'e'; c = (char)(1 + c))"},
        {"a", coLessOrEqual, "e", {"{c}", "+", "(", "1", ")"}, "c = a To c Is Less Than or Equal To e By c = c + ( 1 )",
         "for (char c = 'a'; c <= 'e'; c = (char)(c + (1)))"},
        {"a", coLessOrEqual, "e", {"(", "1", ")", "+", "{c}"}, "c = a To c Is Less Than or Equal To e By c = ( 1 ) + c",
         "for (char c = 'a'; c <= 'e'; c = (char)((1) + c))"},
        {"a", coLessOrEqual, "e", {"{c}", "+", "(", "1", "+", "1", ")"},
         "c = a To c Is Less Than or Equal To e By c = c + ( 1 + 1 )", "for (char c = 'a'; c <= 'e'; c = (char)(c + (1 + 1)))"},
        {"a", coLessOrEqual, "e", {"1", "+", "{c}", "+", "1"}, "c = a To c Is Less Than or Equal To e By c = 1 + c + 1",
         "for (char c = 'a'; c <= 'e'; c = (char)(1 + c + 1))"},
        {"a", coLessOrEqual, "e", {"2", "*", "{c}", "-", "96"}, "c = a To c Is Less Than or Equal To e By c = 2 * c - 96",
         "for (char c = 'a'; c <= 'e'; c = (char)(2 * c - 96))"},
        {"a", coLessOrEqual, "e", {"{c}", "*", "(", "2", ")", "-", "96"},
         "c = a To c Is Less Than or Equal To e By c = c * ( 2 ) - 96", "for (char c = 'a'; c <= 'e'; c = (char)(c * (2) - 96))"},
        {"a", coLessOrEqual, "e", {"'1'", "+", "{c}", "-", "48"},
         "c = a To c Is Less Than or Equal To e By c = '1' + c - 48", "for (char c = 'a'; c <= 'e'; c = (char)('1' + c - 48))"},
    };
    std::string java;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        TfrmForLoops loop(nullptr, Main->GetSymbols(), Run_->GetLocals());
        TDialogSteps steps({BuilderStep("", {c.From}), ComparisonStep(c.While), BuilderStep("c", {}),
                            BuilderStep("", {c.To}), KeysStep(c.Step)});
        loop.ListSelect(loop.ListOfType(tcCharacter)->item(0));
        loop.EndExprButtonClick();
        loop.StepExpr->DoClick();
        loop.OKBtnClick();
        ASSERT_EQ(loop.result(), mrOk) << loop.GetCaption();
        EXPECT_EQ(loop.GetCaption(), c.Caption);
        VDFlowNodeModel* block = Block(chart, RunEnd, veRepeatForCount, loop.LoopByteCode, "");
        Say(chart, BlockEnd(block), "\"c \"+{c}", "");
        java += "        " + c.Java + " System.out.println(\"c \" + c);\n";
    }
    const std::string expected = RunExpected(java);
    EXPECT_EQ(expected, "c z\nc y\nc x\nc w\nc a\nc c\nc e\nc g\nc a\nc f\nc k\nc 0\nc 3\nc 6\n"
                        "c a\nc b\nc c\nc d\nc e\nc a\nc b\nc c\nc d\nc e\nc a\nc b\nc c\nc d\nc e\n"
                        "c a\nc c\nc e\nc a\nc c\nc e\nc a\nc b\nc d\nc a\nc b\nc d\n"
                        "c a\nc b\nc c\nc d\nc e\n");
    EXPECT_EQ(BuildAndRun(), expected);

    // A digit alone is the character, as the Initializer's box takes it.
    TfrmForLoops loop(nullptr, Main->GetSymbols(), Run_->GetLocals());
    TDialogSteps steps({KeysStep({"7"})});
    loop.ListSelect(loop.ListOfType(tcCharacter)->item(0));
    EXPECT_EQ(loop.GetCaption(), "c = '7' To  By ");
}

// A comparison with an Integer side is written as a double, so the side
// takes every decimal a double takes, typed into its builder's number box,
// also those beyond a Float's range.
TEST_F(GenerationTest, AnIntegerSideTakesTheDecimalsADoubleTakes)
{
    const std::unique_ptr<TApplication> application = ApplicationForDialogs();
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Local(Run_, "i", scLocal, tcInteger, "Integer");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    chart->CreateStartAndEnd("");
    RunEnd = EndOf(Run_);
    Put(chart, RunEnd, "({i}=7)", "");
    struct TCase {
        std::vector<std::string> Left; // after i
        TCmpOp Op;
        std::string Right;
        std::string Java;
    };
    const std::vector<TCase> cases{
        {{}, coLess, "1E39", "i < 1E39"},
        {{}, coGreater, "1E-50", "i > 1E-50"},
        {{}, coLess, "3.4028236E38", "i < 3.4028236E38"},
        {{"*", "1E-50"}, coGreater, "0", "i * 1E-50 > 0"},
        {{"*", "1E39"}, coEqual, "7E39", "i * 1E39 == 7E39"},
        {{}, coGreater, "1.7976931348623157E308", "i > 1.7976931348623157E308"},
    };
    std::string java = "        int i = 7;\n";
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const TCase& c = cases[k];
        const std::string label = "side" + std::to_string(k);
        SCOPED_TRACE(c.Java);
        TIfExprFrm condition(nullptr, Main->GetSymbols(), Run_->GetLocals(), amDecision);
        TDialogSteps steps({BuilderStep("i", c.Left), BuilderStep("", {c.Right})});
        TExprGroup* row = condition.GetRow(0).Group;
        condition.EditOperand(row, epLeft);
        row->SetCompareOp(c.Op);
        condition.EditOperand(row, epRight);
        condition.OKBtnClick();
        ASSERT_EQ(condition.result(), mrOk) << condition.GetRow(0).LeftByteCode << " / "
                                            << condition.GetRow(0).RightByteCode;
        VDFlowNodeModel* choice = chart->InsertDecision("if else", condition.ResultByteCode, RunEnd);
        Say(chart, choice->GetNext(), "\"" + label + " yes\"", "");
        Say(chart, choice->GetBranch()->GetNext(), "\"" + label + " no\"", "");
        java += "        System.out.println(" + c.Java + " ? \"" + label + " yes\" : \"" + label + " no\");\n";
    }
    EXPECT_EQ(BuildAndRun(), RunExpected(java));
}

// A variable a chart passes to a parameter goes in only as Java passes it:
// one Java refuses (an Integer of 200 into a byte, a Float into an int, a
// Character into a byte, a Byte into a char, a java.lang.Long or a String
// into an int) stops the build at its element with the reason, as a
// method's result does, rather than being cast to another value or left
// to javac; an assignment narrows the chart's own numbers but takes no box
// or text that javac would not cast. What Java passes runs as Java runs it.
TEST_F(GenerationTest, AVariableReachesItsParameterOnlyAsJavaPassesIt)
{
    UseNums({{"pByte", "Byte", ""},
             {"pShort", "Short", ""},
             {"pChar", "Character", ""},
             {"pInt", "Integer", ""},
             {"f", "Float", ""},
             {"boxed", "java.lang.Long", ""}},
            {{"rBoxInt", "java.lang.Integer", ""}, {"rBoxLong", "java.lang.Long", ""}});
    const auto method = [this](const std::string& name) { return NumsMethod(name); };
    Member("count", scPrivate, tcInteger, "Integer");
    Member("f", scPrivate, tcFloat, "Float");
    Member("c", scPrivate, tcCharacter, "Character");
    Member("b", scPrivate, tcByte, "Byte");
    Member("s", scPrivate, tcString, "String");
    Member("bi", scPrivate, tcClass, "java.lang.Integer");
    Member("bl", scPrivate, tcClass, "java.lang.Long");
    Member("ia", scPrivate, tcInteger, "Integer")->SetArray(true);
    Main->GetSymbols()->FindByName("ia")->SetArraySize(2);
    const std::int32_t showByte = Printer("showByte", "byte", tcByte, "Byte")->GetId();
    References["showByte"] = "$" + std::to_string(showByte);

    const std::string byteRange = "it takes whole numbers from -128 to 127.";
    const std::string intRange = "it takes whole numbers from -2147483648 to 2147483647.";
    const std::vector<TStop> cases{
        {veMethodCall, T(method("pByte") + "({count})"), "nums.pByte (count)",
         "count is an Integer (int), which a Byte (byte) cannot hold whole: " + byteRange},
        {veProcedureCall, T("{showByte}({count})"), "showByte (count)",
         "count is an Integer (int), which a Byte (byte) cannot hold whole: " + byteRange, showByte},
        {veMethodCall, T(method("pShort") + "({count}+1)"), "",
         "count is an Integer (int), which a Short (short) cannot hold whole"},
        {veMethodCall, T(method("pInt") + "({f})"), "",
         "f is a Decimal Number (float), which an Integer (int) cannot hold whole: " + intRange},
        {veMethodCall, T(method("pByte") + "({c})"), "", "c is a Character (char), which a Byte (byte)"},
        {veMethodCall, T(method("pChar") + "({b})"), "", "b is a Byte (byte), which a Character (char)"},
        {veMethodCall, T(method("pChar") + "(({count}))"), "", "count is an Integer (int), which a Character (char)"},
        {veMethodCall, T(method("pByte") + "({ia}[0])"), "", "ia [ 0 ]  is an Integer (int), which a Byte (byte)"},
        {veMethodCall, T(method("pInt") + "({bl})"), "nums.pInt (bl)",
         "bl is a java.lang.Long, which an Integer (int) cannot hold whole: " + intRange},
        {veMethodCall, T(method("pInt") + "({s})"), "", "s is a java.lang.String, which an Integer (int) does not take"},
        {veMethodCall, T(method("pInt") + "(\"7\"+1)"), "", "\"7\" is a java.lang.String, which an Integer (int)"},
        {veMethodCall, T(method("pShort") + "({bi})"), "", "bi is a java.lang.Integer, which a Short (short)"},
        {veAssignment, T("({b}={bi})"), "b = bi", "bi is a java.lang.Integer, which a Byte (byte)"},
        {veAssignment, T("({count}={bl}+1)"), "", "bl is a java.lang.Long, which an Integer (int)"},
        {veAssignment, T("({count}={s})"), "", "s is a java.lang.String, which an Integer (int) does not take"},
    };
    for (const TStop& c : cases)
        ExpectBuildStopsAt(c, "({count})");

    // What Java passes: widenings and a box's value, and the chart's own
    // numbers narrowed by an assignment.
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    Put(chart, end, T("({count}=200)"), "");
    Put(chart, end, T("({c}='z')"), "");
    Put(chart, end, T("({b}=-5)"), "");
    Put(chart, end, T("({f}=2.5)"), "");
    Put(chart, end, T("({bi}=" + method("rBoxInt") + "())"), "");
    Put(chart, end, T("({bl}=" + method("rBoxLong") + "())"), "");
    for (const std::string call : {"pInt({c})", "pInt({b})", "pInt({bi})", "pShort({b})", "f({count})", "f({bi})",
                                   "boxed({count})", "boxed({bl})", "pByte({b}*2)"}) {
        const std::string name = call.substr(0, call.find('('));
        chart->InsertElement("Call", "call", end, 0, veMethodCall, T(method(name) + call.substr(name.size())));
    }
    Put(chart, end, T("({b}={count})"), "");
    chart->InsertElement("Call", "call", end, 0, veMethodCall, T(method("pByte") + "({b})"));
    chart->InsertElement("Call", "call", end, 0, veMethodCall, T(method("pInt") + "({b}+{bi})"));
    const std::string expected = RunExpected(R"(
        int count = 200; char c = 'z'; byte b = -5; float f = 2.5f; Integer bi = 7; Long bl = 3000000000L;
        System.out.println("int " + (int) c);
        System.out.println("int " + (int) b);
        System.out.println("int " + (int) bi);
        System.out.println("short " + (short) b);
        System.out.println("float " + (float) count);
        System.out.println("float " + (float) bi);
        System.out.println("Long " + (long) count);
        System.out.println("Long " + bl);
        System.out.println("byte " + (byte) (b * 2));
        b = (byte) count;
        System.out.println("byte " + b);
        System.out.println("int " + (b + bi));
)");
    EXPECT_EQ(BuildAndRun(Output + "acme/Nums.java"), expected);
}

// What Java has no operator for stops the build at its element, never at
// javac: a number put into a Boolean or passed for one, a truth value among
// numbers, AND and OR of a decimal, a text compared with a number, truth
// values ordered. A text compares as text whatever its first value.
TEST_F(GenerationTest, AnOperationJavaHasNoOperatorForStopsTheBuild)
{
    UseNums({{"pBool", "Boolean", ""}}, {{"rStr", "String", ""}});
    Member("b", scPrivate, tcByte, "Byte");
    Member("i", scPrivate, tcInteger, "Integer");
    Member("f", scPrivate, tcFloat, "Float");
    Member("s", scPrivate, tcString, "String");
    Member("ok", scPrivate, tcBoolean, "Boolean")->GetValueStream()->WriteBytes(std::string("true"));
    Member("tok", scPrivate, tcBoolean, "Boolean");
    TMosProcedure* showBool = Printer("showBool", "boolean", tcBoolean, "Boolean");
    References["showBool"] = "$" + std::to_string(showBool->GetId());
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();

    const std::vector<TStop> cases{
        {veAssignment, "({tok}={b}|'a')", "tok = b OR a", "b OR a is an Integer (int), which a Boolean does not take."},
        {veMethodCall, NumsMethod("pBool") + "({i})", "nums.pBool (i)",
         "i is an Integer (int), which a Boolean does not take."},
        {veProcedureCall, "{showBool}(1)", "showBool (1)", "1 is an Integer (int), which a Boolean does not take.",
         showBool->GetId()},
        {veAssignment, "({i}={ok}+1)", "i = ok + 1", "ok + 1 takes a Boolean + an Integer (int), which Java does not compute."},
        {veAssignment, "({i}={i}|2.5)", "i = i OR 2.5", "i OR 2.5 takes an Integer (int) | a Decimal Number (double)"},
        {veAssignment, "({s}=\"x\"+{i}-1)", "s = x + i - 1", "x + i - 1 takes a java.lang.String - an Integer (int)"},
        {veDecision, "{ok}+\"x\">12", "", "ok + x Is Greater Than 12 compares a java.lang.String with an Integer (int), "
                                          "which Java does not do."},
        {veDecision, "{s}=={i}", "", "s Is Equal To i compares a java.lang.String with an Integer (int), which Java "
                                     "does not do."},
        {veDecision, "{ok}<{tok}", "", "ok Is Less Than tok orders truth values, which Java does not do."},
        {veDecision, "{ok}==1", "", "ok Is Equal To 1 compares a Boolean with an Integer (int), which Java does not do."},
    };
    for (const TStop& c : cases)
        ExpectBuildStopsAt(c, "({b})");
    // A text first, then a Float, is still text: it orders as text.
    Put(chart, end, T("({f}=2.5)"), "");
    Put(chart, end, T("({s}=\"x3\")"), "");
    VDFlowNodeModel* test = chart->InsertBlock("block", T("\"x\"+{f}<{s}&&{s}>=" + NumsMethod("rStr") + "()"), end, 0,
                                               veDecision);
    Say(chart, BlockEnd(test), "\"ordered\"", "");
    Put(chart, end, T("({tok}={ok}&{tok}|{ok})"), "");
    Say(chart, end, "\"tok \"+{tok}", "");
    EXPECT_EQ(BuildAndRun(Output + "acme/Nums.java"), "ordered\ntok true\n");
}

// An element of a Float array first in a value computes in floats, as a
// Float variable first does: put into a String, and a side of a comparison.
TEST_F(GenerationTest, AFloatArraysElementFirstComputesInFloats)
{
    Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    Member("af", scPrivate, tcFloat, "Float")->SetArray(true);
    Main->GetSymbols()->FindByName("af")->SetArraySize(3);
    Member("ts", scPrivate, tcString, "String");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    Put(chart, end, T("({af}[1]=0.1)"), "");
    Put(chart, end, T("({ts}={af}[1]*2.5+2.5)"), "");
    Say(chart, end, "\"ts \"+{ts}", "");
    VDFlowNodeModel* test = chart->InsertBlock("block", T("({af}[1]*2.5)==0.25"), end, 0, veDecision);
    Say(chart, BlockEnd(test), "\"same\"", "");
    const std::string expected = RunExpected("        float[] af = new float[3]; af[1] = 0.1F;\n"
                                             "        System.out.println(\"ts \" + String.valueOf(af[1] * 2.5F + 2.5F));\n"
                                             "        if ((af[1] * 2.5F) == 0.25F) System.out.println(\"same\");\n");
    EXPECT_EQ(expected, "ts 2.75\nsame\n");
    EXPECT_EQ(BuildAndRun(), expected);
}

// Two boxes of different types are two objects Java never finds the same:
// javac refuses == and != between them (they gave false), so the build
// stops at the comparison, naming both; it orders their values, and a box
// opposite a number of another type compares values, as Java does.
TEST_F(GenerationTest, BoxesOfDifferentTypesCompareAsJavaLets)
{
    UseNums({}, {{"rBoxLong", "java.lang.Long", ""},
                 {"rBoxInt", "java.lang.Integer", ""},
                 {"rBoxShort", "java.lang.Short", ""},
                 {"rLong", "Integer", "long"}});
    const auto call = [this](const std::string& name) { return NumsMethod(name) + "()"; };
    Member("i", scPrivate, tcInteger, "Integer");
    VDProcFlowChartModel* chart = ChartOf(Run_);
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    // javac: "incomparable types" for each.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> refused{
        {"rBoxInt", "==", "rBoxLong", "java.lang.Integer with a java.lang.Long"},
        {"rBoxInt", "!=", "rBoxLong", "java.lang.Integer with a java.lang.Long"},
        {"rBoxShort", "==", "rBoxInt", "java.lang.Short with a java.lang.Integer"},
        {"rBoxLong", "!=", "rBoxShort", "java.lang.Long with a java.lang.Short"},
    };
    for (const auto& [left, op, right, types] : refused) {
        const std::string shown =
            "nums." + left + " () " + (op == "==" ? "Is Equal To" : "Is Not Equal To") + " nums." + right + " ()";
        ExpectBuildStopsAt({veDecision, call(left) + op + call(right), shown,
                            shown + " compares a " + types + ", which are never the same object: Java does not do it."},
                           "({i})");
    }
    // What javac takes: their values ordered, a box beside another number.
    const std::vector<std::tuple<std::string, std::string, std::string>> taken{
        {call("rBoxInt"), "<", call("rBoxLong")},   {call("rBoxShort"), ">=", call("rBoxInt")},
        {call("rBoxInt"), "==", call("rLong")},     {call("rBoxShort"), "==", "300"},
        {call("rBoxLong"), "!=", call("rLong")},    {call("rBoxInt"), "==", "{i}"},
    };
    const std::vector<std::string> java{"nums.rBoxInt() < nums.rBoxLong()", "nums.rBoxShort() >= nums.rBoxInt()",
                                        "nums.rBoxInt() == nums.rLong()",   "nums.rBoxShort() == 300",
                                        "nums.rBoxLong() != nums.rLong()",  "nums.rBoxInt() == i"};
    Put(chart, end, T("({i}=7)"), "");
    std::string statements = "        acme.Nums nums = new acme.Nums(); int i = 7;\n";
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const auto& [left, op, right] = taken[k];
        VDFlowNodeModel* choice = chart->InsertDecision("if else", T(left + op + right), end);
        Say(chart, choice->GetNext(), "\"" + std::to_string(k) + " yes\"", "");
        Say(chart, choice->GetBranch()->GetNext(), "\"" + std::to_string(k) + " no\"", "");
        statements += "        System.out.println(" + java[k] + " ? \"" + std::to_string(k) + " yes\" : \"" +
                      std::to_string(k) + " no\");\n";
    }
    const std::string ran = BuildAndRun(Output + "acme/Nums.java");
    std::filesystem::create_directories(Output + "expected");
    std::ofstream(Output + "expected/Expected.java")
        << "public class Expected {\n    public static void main(String[] args) {\n" << statements << "    }\n}\n";
    const std::string jdk = TestInstallationPath() + "/JRE/bin/";
    const auto [compiled, status] = RunCommand(jdk + "javac -nowarn -d " + Output + "expected " + Output +
                                               "expected/Expected.java " + Output + "acme/Nums.java");
    ASSERT_EQ(status, 0) << compiled;
    EXPECT_EQ(ran, RunCommand(jdk + "java -cp " + Output + "expected Expected").first);
}
