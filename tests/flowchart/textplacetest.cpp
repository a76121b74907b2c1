// Values put into a String (a variable, a procedure's and a library
// method's parameter), made in the expression builder as a user makes them
// and stored as pages keep them: each prints what Java prints for its
// words, the sum computed as Java reads it and only then made text.
#include "tests/flowchart/generationfixture.h"

namespace {

// A token of a value: a whole number 'w', a decimal 'd', a text 't' (Key
// typed, Java its literal), a variable 'v', a method of nums 'k', an
// operator 'o' or a bracket '(' ')'.
struct TTextToken {
    char Kind;
    std::string Key;  // what the user types or picks in the builder
    std::string Java; // the words as Java source
};
using TTextValue = std::vector<TTextToken>;

// The Java type of each variable and method result the values use.
const std::map<std::string, std::string>& TextPlaceTypes()
{
    static const std::map<std::string, std::string> types{
        {"b", "byte"},        {"sh", "short"},       {"i", "int"},       {"f", "float"},       {"c", "char"},
        {"s", "String"},      {"rInt", "int"},       {"rFloat", "float"}, {"rChar", "char"}, {"rStr", "String"}};
    return types;
}

class TextPlaceTest : public GenerationTest {
protected:
    void SetUp() override
    {
        GenerationTest::SetUp();
        Application = ApplicationForDialogs();
        // The builder joins texts with + where the registry knows String.
        Text = std::make_unique<TMosUnit>("String", "java.lang.String", false, ukExternal, "");
        ASSERT_TRUE(Registry->RegisterUnit(Text.get(), true));
        UseNums({{"text", "String", ""}}, {{"rInt", "Integer", ""},
                                           {"rFloat", "Float", ""},
                                           {"rChar", "Character", ""},
                                           {"rStr", "String", ""}});
        MakeMembers();
    }
    void TearDown() override
    {
        Application.reset();
        Text.reset();
        GenerationTest::TearDown();
    }

    // A fresh program: the variables, their values and a procedure that
    // prints its String parameter.
    void MakeMembers()
    {
        for (const auto& [name, code, type] : std::vector<std::tuple<std::string, std::uint8_t, std::string>>{
                 {"b", tcByte, "Byte"}, {"sh", tcShort, "Short"}, {"i", tcInteger, "Integer"},
                 {"f", tcFloat, "Float"}, {"c", tcCharacter, "Character"}, {"s", tcString, "String"},
                 {"ts", tcString, "String"}})
            Member(name, scPrivate, code, type);
        ShowText = Printer("showText", "String", tcString, "String")->GetId();
        VDProcFlowChartModel* chart = ChartOf(Run_);
        RunEnd = chart->CreateStartAndEnd("")->GetNext();
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"b", "0-5"}, {"sh", "300"}, {"i", "200"}, {"f", "2.5"}, {"c", "'z'"}, {"s", "\"12\""}})
            Put(chart, RunEnd, T("({" + name + "}=" + value + ")"), "");
    }
    void NewProgram()
    {
        Project = std::make_unique<TMosApplication>();
        Project->SetTitle("Hello");
        Project->SetKind(akConsoleApplication);
        Main = Project->CreateMainUnit("Hello", Run_);
        References.clear();
        Member("con", scPublic, tcClass, ConsoleClass)->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
        Member("nums", scPublic, tcClass, "acme.Nums")->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
        MakeMembers();
    }

    // The method of nums picked among the builder's functions; its
    // parameters dialog, with nothing to fill, is left with OK.
    static bool PickFunction(TAssignFrm& form, const std::string& method)
    {
        TTreeNode* owner = form.FuncTree->Items().GetFirstNode();
        while (owner && owner->GetText() != "nums")
            owner = owner->GetNextSibling();
        TTreeNode* node = owner ? owner->GetFirstChild() : nullptr;
        while (node && node->GetText() != method)
            node = node->GetNextSibling();
        if (!node)
            return false;
        SetModalAnswerer([](QWidget& shown) {
            auto& params = dynamic_cast<TfrmParams&>(shown);
            params.OKBtnClick();
            return params.result();
        });
        form.FuncTreeDblClick(node);
        SetModalAnswerer({});
        return true;
    }

    // The value made in the builder of the mode for a String: "{v}" picks
    // the variable, "[m]" the method m of nums, an operator or bracket is
    // clicked, anything else typed into the value box. Its token text and
    // caption, or "" and why the builder did not make it.
    std::pair<std::string, std::string> Built(int mode, const std::vector<std::string>& keys)
    {
        Boxes.clear();
        TAssignFrm form(nullptr, Main->GetSymbols(), nullptr, mode, tcString, "", false);
        form.show();
        QApplication::setActiveWindow(&form);
        for (const std::string& key : keys) {
            const bool method = key.size() > 2 && key.front() == '[' && key.back() == ']';
            if (method ? !PickFunction(form, key.substr(1, key.size() - 2)) : !PressKeys(form, form.GlobalView, {key}))
                return {"", key + " is not offered"};
        }
        form.OKBtnClick();
        if (!Boxes.empty())
            return {"", "refused: " + Boxes.front().Text};
        if (form.result() != mrOk)
            return {"", "not finished: " + form.ExprView->getByteCode()};
        return {form.ResultByteCode, form.ResultCaption};
    }

    // The value's token text as a page keeps it.
    std::string Stored(const TTextValue& value) const
    {
        std::string text;
        for (const TTextToken& t : value) {
            if (t.Kind == 'v')
                text += T("{" + t.Key.substr(1, t.Key.size() - 2) + "}");
            else if (t.Kind == 'k')
                text += T(NumsMethod(t.Key.substr(1, t.Key.size() - 2)) + "()");
            else
                text += t.Kind == 't' ? t.Java : t.Key;
        }
        return text;
    }

    // The element of the place (0 an assignment, 1 a procedure's parameter,
    // 2 a library method's) with the value's token text, and the Java that
    // prints the same line; label numbers the assignment's line.
    void AddCase(int place, const std::string& code, const std::string& java, const std::string& shown)
    {
        VDProcFlowChartModel* chart = ChartOf(Run_);
        const std::string label = std::to_string(Shown.size() + 1);
        Shown.push_back(shown);
        switch (place) {
        case 0:
            Put(chart, RunEnd, "(" + T("{ts}") + "=" + code + ")", "");
            Say(chart, RunEnd, "\"" + label + " \"+" + T("{ts}"), "");
            Statements += "        ts = " + java + "; System.out.println(\"" + label + " \" + ts);\n";
            break;
        case 1:
            chart->InsertElement("Call", "call", RunEnd, ShowText, veProcedureCall,
                                 "$" + std::to_string(ShowText) + "(" + code + ")");
            Statements += "        { String p = " + java + "; System.out.println(\"String \" + p); }\n";
            break;
        default:
            chart->InsertElement("Call", "call", RunEnd, 0, veMethodCall, T(NumsMethod("text")) + "(" + code + ")");
            Statements += "        nums.text(" + java + ");\n";
            break;
        }
    }

    // The program built and run beside Java's own of the same statements:
    // each line the same.
    void ExpectSameLines(const std::string& seed)
    {
        const std::string ran = BuildAndRun(Output + "acme/Nums.java");
        std::filesystem::create_directories(Output + "expected");
        std::ofstream(Output + "expected/Expected.java")
            << "public class Expected {\n    public static void main(String[] args) {\n"
               "        acme.Nums nums = new acme.Nums();\n"
               "        byte b = -5; short sh = 300; int i = 200; float f = 2.5F; char c = 'z'; String s = \"12\";\n"
               "        String ts;\n"
            << Statements << "    }\n}\n";
        const std::string jdk = TestInstallationPath() + "/JRE/bin/";
        const auto [compiled, status] = RunCommand(jdk + "javac -nowarn -d " + Output + "expected " + Output +
                                                   "expected/Expected.java " + Output + "acme/Nums.java");
        ASSERT_EQ(status, 0) << seed << ": Java's own program:\n" << compiled << "\n" << Statements;
        const std::string expected = RunCommand(jdk + "java -cp " + Output + "expected Expected").first;
        std::istringstream got(ran);
        std::istringstream want(expected);
        std::string gotLine;
        std::string wantLine;
        for (const std::string& shown : Shown) {
            std::getline(want, wantLine);
            if (!std::getline(got, gotLine)) {
                ADD_FAILURE() << seed << ": the program stopped before " << shown << ":\n" << ran.substr(0, 6000);
                return;
            }
            if (gotLine != wantLine) {
                ADD_FAILURE() << seed << ": " << shown << " prints \"" << gotLine << "\", Java \"" << wantLine << "\"";
                return;
            }
        }
    }

    std::unique_ptr<TApplication> Application;
    std::unique_ptr<TMosUnit> Text;
    VDFlowNodeModel* RunEnd = nullptr;
    std::int32_t ShowText = 0;
    std::vector<std::string> Shown;
    std::string Statements;
};

} // namespace

// A number picked or typed into a String's value is that number until the
// whole value is made text, as Java reads the words its caption shows:
// i + 1 is 201, "x" + (i + 1) is x201, and a text that reads as a number
// is shown quoted ("1"), so i + "1" is 2001. Built in the builder of an
// assignment and of a parameter, and stored as a page keeps it.
TEST_F(TextPlaceTest, AStringPlaceComputesWhatItsWordsShow)
{
    struct TTextCase {
        std::vector<std::string> Keys; // in the builder; none where it offers no way
        std::string Caption;           // the builder's words for it
        std::string Stored;            // token text, {names} for references, [m] for nums.m ()
        std::string Java;              // what Java reads in the words, made text
    };
    const std::vector<TTextCase> cases{
        {{"{i}", "+", "1"}, "i + 1", "{i}+1", "String.valueOf(i + 1)"},
        {{"1", "+", "{i}"}, "1 + i", "1+{i}", "String.valueOf(1 + i)"},
        {{"{i}", "+", "{sh}"}, "i + sh", "{i}+{sh}", "String.valueOf(i + sh)"},
        {{"{i}", "+", "1", "+", "x"}, "i + 1 + x", "{i}+1+\"x\"", "i + 1 + \"x\""},
        {{"x", "+", "{i}", "+", "1"}, "x + i + 1", "\"x\"+{i}+1", "\"x\" + i + 1"},
        {{"x", "+", "(", "{i}", "+", "1", ")"}, "x + ( i + 1 )", "\"x\"+({i}+1)", "\"x\" + (i + 1)"},
        {{}, "", "{i}*2+\"x\"", "i * 2 + \"x\""},
        {{"{c}", "+", "1"}, "c + 1", "{c}+1", "String.valueOf(c + 1)"},
        {{"{f}", "+", "1.5"}, "f + 1.5", "{f}+1.5", "String.valueOf(f + 1.5F)"},
        {{"[rInt]", "+", "1"}, "nums.rInt () + 1", "[rInt]+1", "String.valueOf(nums.rInt() + 1)"},
        {{"{i}", "+", "\"1\""}, "i + \"1\"", "{i}+\"1\"", "i + \"1\""},
        {{"1.50"}, "1.50", "1.50", "\"1.50\""},
        {{"{i}"}, "i", "{i}", "String.valueOf(i)"},
        {{"007", "+", "{i}"}, "\"007\" + i", "\"007\"+{i}", "\"007\" + i"},
    };
    for (const TTextCase& t : cases) {
        SCOPED_TRACE(t.Stored);
        std::string stored = t.Stored;
        if (const auto at = stored.find("[rInt]"); at != std::string::npos)
            stored.replace(at, 6, NumsMethod("rInt") + "()");
        for (int place = 0; place < 3; ++place) {
            AddCase(place, T(stored), t.Java, t.Stored + " (stored)");
            if (t.Keys.empty())
                continue;
            const auto [code, caption] = Built(place == 0 ? amAssign : amParameter, t.Keys);
            ASSERT_FALSE(code.empty()) << "the builder makes " << t.Caption << ": " << caption;
            EXPECT_EQ(caption, t.Caption);
            AddCase(place, code, t.Java, t.Caption + " (built)");
        }
    }
    ExpectSameLines("the table");
}
