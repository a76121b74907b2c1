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
        {"b", "byte"},   {"sh", "short"},     {"i", "int"},      {"f", "float"}, {"c", "char"},
        {"s", "String"}, {"rInt", "int"},     {"rFloat", "float"}, {"rChar", "char"}, {"rStr", "String"}};
    return types;
}

std::string TextPlaceName(const TTextToken& t) { return t.Key.substr(1, t.Key.size() - 2); }

bool IsTextLeaf(const TTextToken& t)
{
    return t.Kind == 't' || ((t.Kind == 'v' || t.Kind == 'k') && TextPlaceTypes().at(TextPlaceName(t)) == "String");
}

// Whether Java reads the value as text: a text among the operands of its
// own sum, or in a bracket that is one.
bool IsTextValue(const TTextValue& value)
{
    int depth = 0;
    std::size_t open = 0;
    for (std::size_t k = 0; k < value.size(); ++k) {
        const TTextToken& t = value[k];
        if (t.Kind == '(' && depth++ == 0)
            open = k;
        else if (t.Kind == ')' && --depth == 0 &&
                 IsTextValue(TTextValue(value.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                                        value.begin() + static_cast<std::ptrdiff_t>(k))))
            return true;
        else if (depth == 0 && IsTextLeaf(t))
            return true;
    }
    return false;
}

// The value's words as Java source, its decimals floats where asked.
std::string TextPlaceJava(const TTextValue& value, bool floats)
{
    std::string text;
    for (const TTextToken& t : value)
        text += (text.empty() ? "" : " ") + t.Java + (floats && t.Kind == 'd' ? "F" : "");
    return text;
}

// What the manual's rules make of the value in a String's place: a text
// as Java joins it, a number alone as typed, anything else computed as
// Java reads it (its decimals floats where its first value is a Float)
// and then made text.
std::string TextPlaceExpected(const TTextValue& value)
{
    if (IsTextValue(value))
        return TextPlaceJava(value, false);
    const auto first = std::find_if(value.begin(), value.end(), [](const TTextToken& t) { return t.Kind != '('; });
    if ((first->Kind == 'w' || first->Kind == 'd') &&
        std::all_of(value.begin(), value.end(), [&](const TTextToken& t) { return &t == &*first || t.Kind == '(' || t.Kind == ')'; }))
        return "\"" + first->Key + "\"";
    const bool floats = (first->Kind == 'v' || first->Kind == 'k') && TextPlaceTypes().at(TextPlaceName(*first)) == "float";
    return "String.valueOf(" + TextPlaceJava(value, floats) + ")";
}

// Seeded String values: leaves of every kind joined by +, brackets, and
// for a stored page also - and * among numbers; the builder's own keys
// (it joins a String's value with + only).
class TTextGrammar {
public:
    explicit TTextGrammar(std::uint32_t seed) : Random(seed) {}
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }
    template <class T>
    const T& Pick(const std::vector<T>& from)
    {
        return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
    }

    TTextToken Leaf(bool number)
    {
        static const std::vector<std::string> wholes{"1", "2", "7", "12", "100", "-5", "3000000000"};
        static const std::vector<std::string> decimals{"1.5", "0.25", "2.5", "0.1"};
        static const std::vector<std::string> numbers{"b", "sh", "i", "f", "c"};
        static const std::vector<std::string> results{"rInt", "rFloat", "rChar"};
        // Typed, and the text Java reads: letters, a number typed quoted,
        // and a number Java would read otherwise, kept as typed.
        static const std::vector<std::pair<std::string, std::string>> texts{
            {"x", "\"x\""}, {"a b", "\"a b\""}, {"\"1\"", "\"1\""}, {"\"2.5\"", "\"2.5\""}, {"007", "\"007\""}};
        const int roll = Below(number ? 70 : 100);
        if (roll < 20) {
            const std::string& w = Pick(wholes);
            return {'w', w, w.size() > 9 ? w + "L" : w};
        }
        if (roll < 30) {
            const std::string& d = Pick(decimals);
            return {'d', d, d};
        }
        if (roll < 55) {
            const std::string& v = Pick(numbers);
            return {'v', "{" + v + "}", v};
        }
        if (roll < 70) {
            const std::string& m = Pick(results);
            return {'k', "[" + m + "]", "nums." + m + "()"};
        }
        if (roll < 90) {
            const auto& [typed, java] = Pick(texts);
            return {'t', typed, java};
        }
        return roll < 95 ? TTextToken{'v', "{s}", "s"} : TTextToken{'k', "[rStr]", "nums.rStr()"};
    }

    // Operands joined by +; an operand a leaf, a product of numbers
    // (stored only), or a bracket of two or three operands.
    TTextValue Value(bool stored, int depth = 0, bool numbersOnly = false)
    {
        TTextValue value;
        const int operands = depth == 0 ? 1 + Below(4) : 2 + Below(2);
        const bool numbers = numbersOnly || (depth > 0 && stored && Below(2) == 0);
        static const std::vector<std::string> joins{"+", "-", "*"};
        for (int k = 0; k < operands; ++k) {
            if (k > 0) {
                const std::string& op = numbers ? Pick(joins) : joins.front();
                value.push_back({'o', op, op});
            }
            const int roll = Below(10);
            if (roll < 2 && depth < 2) {
                value.push_back({'(', "(", "("});
                const TTextValue inner = Value(stored, depth + 1, numbers);
                value.insert(value.end(), inner.begin(), inner.end());
                value.push_back({')', ")", ")"});
            } else if (roll < 4 && stored) {
                value.push_back(Leaf(true));
                value.push_back({'o', "*", "*"});
                value.push_back(Leaf(true));
            } else {
                value.push_back(Leaf(numbers));
            }
        }
        return value;
    }

private:
    std::mt19937 Random;
};

std::uint32_t TextPlaceSetting(const char* name, std::uint32_t otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? static_cast<std::uint32_t>(std::stoul(value)) : otherwise;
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
        // As the builder kept a number picked for text: the cast is not
        // shown, so the value is the number.
        {{}, "", "\\(\\(java.lang.String\\) {i}\\)+1", "String.valueOf(i + 1)"},
        {{}, "", "\"x\"+(\\(\\(java.lang.String\\) {i}\\)+1)", "\"x\" + (i + 1)"},
        {{}, "", "\\(\\(java.lang.String\\) {f}\\)+0.1", "String.valueOf(f + 0.1F)"},
        {{}, "", "\\(\\(java.lang.String\\) 1E3\\)", "\"1E3\""},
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

// Seeded String values made in the builder of an assignment and of a
// parameter as a user makes them, and stored as pages keep them, in each
// String place: each prints what Java prints for its words. The seed is
// printed with a failure; KORVEX_TEXTPLACE_SEED repeats one and
// KORVEX_TEXTPLACE_CASES runs more (a soak of thousands).
TEST_F(TextPlaceTest, GeneratedStringValuesMeanWhatTheirWordsShow)
{
    const std::uint32_t seed = TextPlaceSetting("KORVEX_TEXTPLACE_SEED", std::random_device{}());
    const std::uint32_t count = TextPlaceSetting("KORVEX_TEXTPLACE_CASES", 60);
    const std::uint32_t batch = 200;
    std::size_t built = 0;
    for (std::uint32_t done = 0; done < count && !HasFailure(); done += batch) {
        const std::string said = "seed " + std::to_string(seed) + ", batch from case " + std::to_string(done) +
                                 " (KORVEX_TEXTPLACE_SEED=" + std::to_string(seed) + ")";
        if (done > 0)
            NewProgram();
        Shown.clear();
        Statements.clear();
        TTextGrammar grammar(seed + done);
        for (std::uint32_t k = 0; k < std::min(batch, count - done); ++k) {
            const bool stored = grammar.Below(3) == 0;
            const int place = grammar.Below(3);
            const TTextValue value = grammar.Value(stored);
            const std::string words = TextPlaceJava(value, false);
            std::string code = stored ? Stored(value) : std::string();
            if (!stored) {
                std::vector<std::string> keys;
                for (const TTextToken& t : value)
                    keys.push_back(t.Key);
                const auto [made, why] = Built(place == 0 ? amAssign : amParameter, keys);
                ASSERT_FALSE(made.empty()) << said << ": the builder does not make " << words << ": " << why;
                code = made;
                ++built;
            }
            AddCase(place, code, TextPlaceExpected(value), words + (stored ? " (stored)" : " (built)"));
        }
        ExpectSameLines(said);
    }
    std::printf("%u String values, %zu made in the builder (seed %u)\n", count, built, seed);
}

// A comparison's text side reads as a String's place does: s == i + sh
// compares s with the sum's text (500), not with the texts of i and sh
// joined (200300). Made in the builder of a condition's side and stored as
// a page keeps it; each answers as Java's own comparison of the same words.
TEST_F(TextPlaceTest, AComparedTextComputesWhatItsWordsShow)
{
    struct TCompareCase {
        std::vector<std::string> Keys; // in the builder; none where it offers no way
        std::string Stored;            // token text of the side opposite s
        std::string Text;              // what s holds when compared
        std::string Java;              // what Java reads in the words, made text
    };
    const std::vector<TCompareCase> cases{
        {{"{i}", "+", "{sh}"}, "{i}+{sh}", "500", "String.valueOf(i + sh)"},
        {{"{i}", "+", "{sh}"}, "{i}+{sh}", "200300", "String.valueOf(i + sh)"},
        // A number typed where a text is compared is that text, as shown.
        {{"{i}", "+", "1"}, "{i}+\"1\"", "2001", "i + \"1\""},
        {{"x", "+", "(", "{i}", "+", "{sh}", ")"}, "\"x\"+({i}+{sh})", "x500", "\"x\" + (i + sh)"},
        {{"x", "+", "{i}", "+", "{sh}"}, "\"x\"+{i}+{sh}", "x200300", "\"x\" + i + sh"},
        {{"{f}", "+", "{sh}"}, "{f}+{sh}", "302.5", "String.valueOf(f + sh)"},
        {{"{c}", "+", "{i}"}, "{c}+{i}", "322", "String.valueOf(c + i)"},
        {{}, "\"x\"+({i}+1)", "x201", "\"x\" + (i + 1)"},
        {{}, "\"x\"+{i}+1", "x2001", "\"x\" + i + 1"},
        {{}, "\\(\\(java.lang.String\\) {i}\\)+\\(\\(java.lang.String\\) {sh}\\)", "500", "String.valueOf(i + sh)"},
        {{}, "\\(\\(java.lang.String\\) {i}\\)+1", "201", "String.valueOf(i + 1)"},
    };
    VDProcFlowChartModel* chart = ChartOf(Run_);
    const auto decide = [&](const std::string& code, const TCompareCase& t, const std::string& shown) {
        const std::string label = std::to_string(Shown.size() + 1);
        Shown.push_back(shown);
        Put(chart, RunEnd, T("({s}=\"" + t.Text + "\")"), "");
        VDFlowNodeModel* choice = chart->InsertDecision("if else", T("{s}") + "==" + code, RunEnd);
        Say(chart, choice->GetNext(), "\"" + label + " yes\"", "");
        Say(chart, choice->GetBranch()->GetNext(), "\"" + label + " no\"", "");
        Statements += "        s = \"" + t.Text + "\"; System.out.println(s.equals(" + t.Java + ") ? \"" + label +
                      " yes\" : \"" + label + " no\");\n";
    };
    for (const TCompareCase& t : cases) {
        SCOPED_TRACE(t.Stored);
        // Stored without a text, s == i + sh compares a text with a number,
        // which Java refuses: the builder's text casts make it one.
        if (t.Stored.find('"') != std::string::npos || t.Stored.find("String") != std::string::npos)
            decide(T(t.Stored), t, t.Stored + " (stored)");
        if (t.Keys.empty())
            continue;
        const auto [code, caption] = Built(amDecision, t.Keys);
        ASSERT_FALSE(code.empty()) << "the builder makes " << t.Stored << ": " << caption;
        decide(code, t, caption + " (built)");
    }
    ExpectSameLines("the comparisons");
}
