#pragma once
// The program the generation tests build: a console application made in
// code, the library class acme.Nums and the blackbox, built, compiled with
// the JDK's javac and run with java.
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
#include "tests/flowchart/helloprogram.h"
#include "tests/model/memorystore.h"
#include "tests/model/registrytest.h"

inline const char* const ConsoleClass = "vardaneBlackboxes.programControl.Console";

// A library class whose methods take each Java number type, each beside an
// overload that takes int: a number written for the wrong type either
// fails to compile or runs the int overload.
inline const char* const NumbersSource = R"(package acme;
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
    public void boxed(Long v) { System.out.println("Long " + v); }
    public void boxedInt(Integer v) { System.out.println("Integer " + v); }
    public void c(char v) { System.out.println("char " + v); }
    public void t(String v) { System.out.println("String " + v); }
    public void boxedShort(Short v) { System.out.println("Short " + v); }
    public long rLong() { return 3000000000L; }
    public double rDouble() { return 1E39; }
    public double rDouble15() { return 1.5; }
    public Long rBoxLong() { return 3000000000L; }
    public Double rBoxDouble() { return 1.5; }
    public Integer rBoxInt() { return 7; }
    public void pByte(byte v) { System.out.println("byte " + v); }
    public void pShort(short v) { System.out.println("short " + v); }
    public void pChar(char v) { System.out.println("char " + v); }
    public void pInt(int v) { System.out.println("int " + v); }
    public void text(String v) { System.out.println("String " + v); }
    public void text(Object v) { System.out.println("Object " + v); }
    public int rInt() { return 70000; }
    public float rFloat() { return 2.5f; }
    public char rChar() { return 'z'; }
    public short rShort() { return 300; }
    public String rStr() { return "12"; }
    public Short rBoxShort() { return 300; }
    public Character rBoxChar() { return 'z'; }
    public Float rBoxFloat() { return 2.5f; }
    public Long rNoLong() { return null; }
    public void pBool(boolean v) { System.out.println("boolean " + v); }
    public boolean rBool() { return true; }
}
)";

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
        Nums.reset();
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

    // What Java itself prints for the statements: the program the generated
    // one is held to.
    std::string RunExpected(const std::string& statements)
    {
        std::filesystem::create_directories(Output + "expected");
        std::ofstream(Output + "expected/Expected.java")
            << "public class Expected {\n    public static void main(String[] args) {\n" << statements << "    }\n}\n";
        const std::string jdk = TestInstallationPath() + "/JRE/bin/";
        const auto [compiled, status] =
            RunCommand(jdk + "javac -nowarn -d " + Output + "expected " + Output + "expected/Expected.java");
        if (status != 0)
            return "not compiled: " + compiled;
        return RunCommand(jdk + "java -cp " + Output + "expected Expected").first;
    }
    // The lines of both programs, each named by its place.
    static void ExpectLines(const std::string& ran, const std::string& expected, const std::vector<std::string>& places)
    {
        std::istringstream got(ran);
        std::istringstream want(expected);
        std::string gotLine;
        std::string wantLine;
        for (const std::string& where : places) {
            EXPECT_TRUE(std::getline(want, wantLine)) << expected;
            EXPECT_TRUE(std::getline(got, gotLine)) << ran;
            EXPECT_EQ(gotLine, wantLine) << where;
        }
        EXPECT_FALSE(std::getline(got, gotLine)) << ran;
    }
    // An expression made in the expression builder for a value of the type:
    // the variable picked, then each key typed or number left in the number
    // box, then Finished.
    std::string Built(std::uint8_t code, const std::string& variable, const std::vector<std::string>& steps)
    {
        TAssignFrm form(nullptr, Main->GetSymbols(), Run_->GetLocals(), amAssign, code, "", false);
        form.show();
        QApplication::setActiveWindow(&form);
        if (!variable.empty()) {
            TTreeNode* node = form.LocalView->Items().GetFirstNode();
            while (node && node->GetText() != variable)
                node = node->GetNextSibling();
            if (!node)
                return "no variable " + variable;
            form.ListDblClick(form.LocalView, node);
        }
        for (const std::string& step : steps) {
            if (step.size() == 1 && std::string("+-*/%()").find(step) != std::string::npos) {
                form.OperatorClick(step[0]);
                continue;
            }
            form.ConstNum->setFocus(Qt::TabFocusReason);
            form.ConstNum->setText(QString::fromStdString(step));
            form.ScrollBar1->setFocus(Qt::TabFocusReason);
        }
        form.OKBtnClick();
        return form.ResultByteCode;
    }
    // Puts the start, then the value, into the variable and prints it after
    // the label; the statements give Java's own v for the same.
    void PutAndSay(const std::string& label, const std::string& variable, const std::string& start,
                   const std::string& code, const std::string& javaStatements)
    {
        VDProcFlowChartModel* chart = ChartOf(Run_);
        Put(chart, RunEnd, "(" + References.at(variable) + "=" + start + ")", "");
        Put(chart, RunEnd, "(" + References.at(variable) + "=" + code + ")", "");
        Say(chart, RunEnd, "\"" + label + " \"+{" + variable + "}", "");
        Places.push_back(label);
        ExpectedJava += "        { " + javaStatements + " System.out.println(\"" + label + " \" + v); }\n";
    }

    // The library class acme.Nums with the methods given (name, parameter
    // type, the Java type its class description names), registered, its
    // source written for the build, and the members con and nums that reach
    // it; NumsMethod names one of its methods in element texts.
    void UseNums(const std::vector<std::array<std::string, 3>>& methods,
                 const std::vector<std::array<std::string, 3>>& results = {})
    {
        static const std::map<std::string, std::uint8_t> codes{
            {"Byte", tcByte},   {"Short", tcShort},         {"Integer", tcInteger},
            {"Float", tcFloat}, {"Character", tcCharacter}, {"String", tcString}, {"Boolean", tcBoolean}};
        std::filesystem::create_directories(Output + "acme");
        std::ofstream(Output + "acme/Nums.java") << NumbersSource;
        Nums = std::make_unique<TMosUnit>("acme.Nums", "acme.Nums", false, ukExternal, "");
        for (const auto& [name, type, third] : methods) {
            TMosProcedure* method = Nums->CreateProcedure(name, name, false, false, acPublic, nullptr);
            const auto code = codes.find(type);
            AddSymbol(*method->GetLocals(), "v", scParameter, code == codes.end() ? std::uint8_t{tcClass} : code->second, type)
                ->SetThirdText(third);
        }
        // Methods without parameters, by the type of their result.
        for (const auto& [name, type, third] : results) {
            const auto code = codes.find(type);
            auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, type,
                                                    code == codes.end() ? std::uint8_t{tcClass} : code->second,
                                                    "Result");
            result->SetThirdText(third);
            Nums->CreateProcedure(name, name, false, false, acPublic, std::move(result));
        }
        ASSERT_TRUE(Registry->RegisterUnit(Nums.get(), true));
        Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
        Member("nums", scPublic, tcClass, "acme.Nums")->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
    }
    // The program's procedure twice (n), whose result is n * 2.
    void UseTwice()
    {
        auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, "Integer", tcInteger, "Result");
        TMosProcedure* twice = Main->CreateProcedure("twice", "twice", false, false, acPrivate, std::move(result));
        Local(twice, "n", scParameter, tcInteger, "Integer");
        References["Result"] = twice->GetResult()->GetReference();
        ChartOf(twice)->CreateStartAndEnd("");
        Put(ChartOf(twice), EndOf(twice), T("({Result}={n}*2)"), "");
        References["twice"] = "$" + std::to_string(twice->GetId());
    }
    std::string NumsMethod(const std::string& name) const
    {
        return "{nums}$" + std::to_string(Registry->FindMethod("acme.Nums", name)->GetId());
    }

    // An element the build must stop at: its kind, token text, the chart's
    // words for it and the refusal (the value and the range); the procedure
    // called where it is a procedure call.
    struct TStop {
        std::uint8_t Kind;
        std::string Code;
        std::string Shown;
        std::string Refusal;
        std::int32_t Called = 0;
    };
    // The element alone in a procedure of its own (a case in a match on the
    // subject): the build stops at it, naming it, and writes no Java. The
    // procedure goes again after.
    void ExpectBuildStopsAt(const TStop& c, const std::string& subject)
    {
        SCOPED_TRACE(c.Code);
        TMosProcedure* holder = Main->CreateProcedure("Holder", "Holder", false, false, acPrivate, nullptr);
        VDProcFlowChartModel* holderChart = ChartOf(holder);
        VDFlowNodeModel* holderEnd = holderChart->CreateStartAndEnd("")->GetNext();
        if (c.Kind == veFindMatch) {
            VDFlowNodeModel* match = holderChart->InsertBlock("block", T(subject), holderEnd, 0, c.Kind);
            TMosProcedure* body = holder->CreateCaseBranch(c.Code);
            holderChart->InsertElement("Case ", c.Code, BlockEnd(match), body->GetId(), veCase, "(" + T(c.Code) + ")");
            ChartOf(body)->CreateStartAndEnd("");
        } else if (c.Kind == veRepeatForCount || c.Kind == veDecision)
            holderChart->InsertBlock("block", T(c.Code), holderEnd, 0, c.Kind);
        else
            holderChart->InsertElement("Element", "element", holderEnd, c.Called, c.Kind, T(c.Code));
        std::filesystem::remove(Output + "Hello.java");
        const std::string ran = BuildAndRun();
        EXPECT_EQ(ran.rfind("not generated: ", 0), 0u) << ran;
        EXPECT_NE(ran.find("of Hello.Holder cannot be built: " + c.Refusal), std::string::npos) << ran;
        if (!c.Shown.empty()) {
            EXPECT_NE(ran.find("The element \"" + c.Shown + "\" of Hello.Holder"), std::string::npos) << ran;
        }
        EXPECT_NE(ran.find("The Java file of Hello was not written"), std::string::npos) << ran;
        EXPECT_FALSE(std::filesystem::exists(Output + "Hello.java"));
        Main->RemoveProcedure(holder);
    }

    std::string Output;
    std::vector<std::string> Places;
    std::string ExpectedJava;
    VDFlowNodeModel* RunEnd = nullptr; // the End of Run's chart
    std::unique_ptr<TMosUnit> Console;
    std::unique_ptr<TMosUnit> Nums;
    std::unique_ptr<TMosApplication> Project;
    TMosUnit* Main = nullptr;
    TMosProcedure* Run_ = nullptr;
    TMosProcedure* Square = nullptr;
    std::int32_t PrintlnId = 0;
    std::vector<std::pair<VDFlowNodeModel*, std::string>> Expected;
};

// The application the dialogs need, made here when the test has none.
inline std::unique_ptr<TApplication> ApplicationForDialogs()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qApp)
        return nullptr;
    return std::make_unique<TApplication>(argc, argv);
}

// Keys in the expression builder, in order: a variable of the view picked
// for "{name}", an operator or bracket clicked, any other text typed into
// the value box the builder shows; false where a variable is not offered.
inline bool PressKeys(TAssignFrm& form, TTreeView* view, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        if (key.size() > 2 && key.front() == '{' && key.back() == '}') {
            TTreeNode* node = view->Items().GetFirstNode();
            while (node && node->GetText() != key.substr(1, key.size() - 2))
                node = node->GetNextSibling();
            if (!node)
                return false;
            form.ListDblClick(view, node);
            continue;
        }
        if (key.size() == 1 && std::string("+-*/%()&|").find(key) != std::string::npos) {
            form.OperatorClick(key[0]);
            continue;
        }
        QLineEdit* box = form.ConstNum->isHidden() ? form.ConstEdit : static_cast<QLineEdit*>(form.ConstNum);
        box->setFocus(Qt::TabFocusReason);
        box->setText(QString::fromStdString(key));
        form.ScrollBar1->setFocus(Qt::TabFocusReason);
    }
    return true;
}
