// Typed numbers against Java: what a value box takes for each Java number
// type, with javac's verdict on the same literal beside each case (checked
// by running the JDK's javac on the table), and the Java text that a taken
// number is written as, which javac must take too.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "language/javaemit.h"
#include "language/javaliteral.h"
#include "language/ptoken.h"
#include "model/symbol.h"
#include "tests/buildtree.h"
#include "tests/javacverdict.h"
#include "tests/testdir.h"

namespace {

struct TJavaNumberType {
    const char* Name;
    std::uint8_t Code;
    const char* LibraryType; // the class description's name, "" for the type code's own
    const char* Suffix;      // that makes the typed text a literal of the type
};

const TJavaNumberType Byte{"byte", tcByte, "", ""};
const TJavaNumberType Short{"short", tcShort, "", ""};
const TJavaNumberType Int{"int", tcInteger, "", ""};
const TJavaNumberType Long{"long", tcInteger, "long", "L"};
const TJavaNumberType Float{"float", tcFloat, "", "f"};
const TJavaNumberType Double{"double", tcFloat, "double", "d"};

struct TNumberCase {
    const TJavaNumberType& Type;
    const char* Text;
    bool JavacTakes; // the text with the type's suffix, as a literal of the type
    bool Taken;
};

// Where the two verdicts differ, the program would compute another number
// than the chart shows: a whole number with a leading zero, which Java
// reads as octal (or refuses) without a suffix.
const std::vector<TNumberCase> Cases{
    {Byte, "127", true, true},
    {Byte, "128", false, false},
    {Byte, "-128", true, true},
    {Byte, "-129", false, false},
    {Byte, "0", true, true},
    {Byte, "-0", true, true},
    {Byte, "0177", true, false}, // octal 127
    {Byte, "00", true, false},
    {Byte, "08", false, false},
    {Byte, "-0128", false, false},
    {Short, "32767", true, true},
    {Short, "32768", false, false},
    {Short, "-32768", true, true},
    {Short, "-32769", false, false},
    {Short, "077777", true, false},
    {Int, "2147483647", true, true},
    {Int, "2147483648", false, false},
    {Int, "-2147483648", true, true},
    {Int, "-2147483649", false, false},
    {Int, "+5", true, true},
    {Int, "99999999999", false, false},
    {Int, "017777777777", true, false},
    {Int, "02147483647", false, false},
    {Int, "09", false, false},
    {Long, "9223372036854775807", true, true},
    {Long, "9223372036854775808", false, false},
    {Long, "-9223372036854775808", true, true},
    {Long, "-9223372036854775809", false, false},
    {Long, "3000000000", true, true},
    {Long, "-2147483649", true, true},
    {Long, "99999999999999999999", false, false},
    {Long, "0777777777777777777777", true, false},
    {Long, "09", false, false},
    {Float, "3.4028235E38", true, true},
    {Float, "-3.4028235E38", true, true},
    {Float, "3.40282356E38", true, true},  // rounds to the largest float
    {Float, "3.4028236E38", false, false}, // rounds to infinity
    {Float, "3.4028235677973366E38", true, true}, // its double would round to infinity
    {Float, "-3.4028236E38", false, false},
    {Float, "1E39", false, false},
    {Float, "1e39", false, false},
    {Float, "1.4E-45", true, true},
    {Float, "-1.4E-45", true, true},
    {Float, "1.4e-45", true, true},
    {Float, "1E-45", true, true},
    {Float, "7.006492321624086E-46", true, true},   // its double would be half the smallest float: 0
    {Float, "7.00649232162409E-46", true, true},
    {Float, "7.006492321624085E-46", false, false}, // just below: rounds to 0
    {Float, "1e-50", false, false},
    {Float, "0.0", true, true},
    {Float, "0E999", true, true},
    {Float, "007.5", true, true},
    {Float, "00.5", true, true},
    {Float, ".5", true, true},
    {Float, "5.", true, true},
    {Float, "99999999999", true, true},
    {Float, "1e300", false, false},
    {Float, "4.9E-324", false, false},
    {Float, "0177", true, false}, // 0177f is 177, 0177 octal 127
    {Double, "1e300", true, true},
    {Double, "4.9E-324", true, true},
    {Double, "1.7976931348623157E308", true, true},
    {Double, "-1.7976931348623157E308", true, true},
    {Double, "1.7976931348623158E308", true, true},  // rounds to the largest double
    {Double, "1.7976931348623159E308", false, false}, // rounds to infinity
    {Double, "1E309", false, false},
    {Double, "2.4703282292062328E-324", true, true},  // just above half the smallest double
    {Double, "2.4703282292062327E-324", false, false}, // just below: rounds to 0
    {Double, "1e-400", false, false},
    {Double, "3.4028236E38", true, true},
    {Double, "7.006492321624085E-46", true, true},
    {Double, "99999999999999999999", true, true},
    {Double, "007.5", true, true},
    {Double, "09", true, false}, // 09d is 9, 09 no literal at all
};

TNumberRange RangeOf(const TJavaNumberType& type)
{
    TNumberRange range;
    EXPECT_TRUE(JavaNumberRange(type.Code, range, type.LibraryType)) << type.Name;
    return range;
}

// The Java text the program writes for a number typed for a parameter of
// the type: cast to it unless it is an int.
std::string WrittenText(const TJavaNumberType& type, const std::string& typed)
{
    const std::string number = TypedNumberText(typed);
    const std::string token =
        std::string(type.Name) == "int" ? number : "\\(\\(" + std::string(type.Name) + "\\) " + number + "\\)";
    const std::unique_ptr<P_PrimitiveTerm> term = P_PrimitiveTerm::Parse(token);
    return term ? PrimitiveTermToJava(term.get(), nullptr, nullptr) : std::string();
}

} // namespace

TEST(TypedNumber, ValueBoxesTakeWhatTheirJavaTypeHolds)
{
    for (const TNumberCase& c : Cases) {
        SCOPED_TRACE(std::string(c.Type.Name) + " " + c.Text);
        const std::string refusal = TypedNumberRefusal(c.Text, RangeOf(c.Type));
        EXPECT_EQ(refusal.empty(), c.Taken) << refusal;
        if (c.Taken) {
            EXPECT_NE(WrittenText(c.Type, c.Text), "") << "token text holds " << TypedNumberText(c.Text);
        }
    }
}

// javac judges each literal, and the Java text of each taken number as the
// program writes it for a parameter of the type.
TEST(TypedNumber, JavacGivesTheVerdictsBesideTheCases)
{
    const TTestDir dir("korvex-numbers");
    std::vector<std::string> classes;
    for (std::size_t i = 0; i < Cases.size(); ++i) {
        const TNumberCase& c = Cases[i];
        const std::string type = c.Type.Name;
        const std::string literal = "Literal" + std::to_string(i);
        WriteText(dir / (literal + ".java"),
                  "class " + literal + " { " + type + " v = " + c.Text + c.Type.Suffix + "; }\n");
        classes.push_back(literal);
        if (!c.Taken)
            continue;
        const std::string written = "Written" + std::to_string(i);
        WriteText(dir / (written + ".java"),
                  "class " + written + " { " + type + " v = " + WrittenText(c.Type, c.Text) + "; }\n");
        classes.push_back(written);
    }
    const std::set<std::string> refused = JavacRefusals(dir, classes);
    for (std::size_t i = 0; i < Cases.size(); ++i) {
        const TNumberCase& c = Cases[i];
        SCOPED_TRACE(std::string(c.Type.Name) + " " + c.Text);
        EXPECT_EQ(!refused.count("Literal" + std::to_string(i)), c.JavacTakes);
        if (c.Taken) {
            EXPECT_FALSE(refused.count("Written" + std::to_string(i))) << WrittenText(c.Type, c.Text);
        }
    }
}

// Each taken number, written as the program writes it, computes the number
// the chart shows: the literal of its type that javac reads from the text.
TEST(TypedNumber, ATakenNumberIsTheNumberTheProgramComputes)
{
    const TTestDir dir("korvex-numbervalues");
    std::string body;
    for (std::size_t i = 0; i < Cases.size(); ++i) {
        const TNumberCase& c = Cases[i];
        if (!TypedNumberRefusal(c.Text, RangeOf(c.Type)).empty())
            continue;
        const std::string type = c.Type.Name;
        const std::string n = std::to_string(i);
        body += "        " + type + " w" + n + " = " + WrittenText(c.Type, c.Text) + "; " +
                type + " l" + n + " = " + c.Text + c.Type.Suffix + "; check(\"" + type + " " + c.Text + "\", w" +
                n + ", l" + n + ");\n";
    }
    WriteText(dir / "Values.java", "public class Values {\n"
                                   "    static void check(String what, Object written, Object shown) {\n"
                                   "        if (!written.equals(shown))\n"
                                   "            System.out.println(what + \" computes \" + written + \", not \" + shown);\n"
                                   "    }\n"
                                   "    public static void main(String[] args) {\n" +
                                       body + "    }\n}\n");
    const std::string jdk = TestInstallationPath() + "/JRE/bin/";
    const auto [compiled, compileStatus] = RunCommand(jdk + "javac -d " + dir.Name() + " " + dir / "Values.java");
    ASSERT_EQ(compileStatus, 0) << compiled;
    const auto [output, status] = RunCommand(jdk + "java -cp " + dir.Name() + " Values");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "");
}

TEST(TypedNumber, RefusalsNameTheReasonAndTheRange)
{
    struct TCase {
        const TJavaNumberType& Type;
        const char* Text;
        std::string Message;
    };
    const std::vector<TCase> cases{
        {Int, "0177", "0177 starts with 0, so Java would read it as an octal number: write it without its leading zeros."},
        {Float, "-08", "-08 starts with 0, so Java would read it as an octal number: write it without its leading zeros."},
        {Long, "9223372036854775808", "9223372036854775808 is out of range for an Integer (long): it takes whole "
                                      "numbers from -9223372036854775808 to 9223372036854775807."},
        {Double, "1e309", "1e309 is out of range for a Decimal Number (double): it takes numbers from "
                          "-1.7976931348623157E308 to 1.7976931348623157E308, and none nearer 0 than 4.9E-324 but "
                          "0 itself."},
        {Float, "1e-46", "1e-46 is out of range for a Decimal Number: it takes numbers from -3.4028235E38 to "
                         "3.4028235E38, and none nearer 0 than 1.4E-45 but 0 itself."},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TypedNumberRefusal(c.Text, RangeOf(c.Type)), c.Message);
    // The Java type named matters only where the type code shares it.
    TNumberRange range;
    ASSERT_TRUE(JavaNumberRange(tcShort, range, "long"));
    EXPECT_EQ(range.Max, 32767);
    ASSERT_TRUE(JavaNumberRange(tcInteger, range, "double"));
    EXPECT_EQ(range.Max, 2147483647);
    // Texts that are no number are left to the expression's own checks.
    for (const char* text : {"", "-", "1e", "1..2", "0x1F", "1_000", "5f", "abc"})
        EXPECT_EQ(TypedNumberRefusal(text, RangeOf(Int)), "") << text;
}

// A number kept in a chart is written as the number it shows: stored
// charts may hold leading zeros typed before they were refused.
TEST(TypedNumber, NumbersAreWrittenAsTheNumbersTheyShow)
{
    const std::vector<std::pair<const char*, const char*>> cases{
        {"0177", "177"},
        {"-0128", "-128"},
        {"00", "0"},
        {"0", "0"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"2147483648", "2147483648L"},
        {"-2147483649", "-2147483649L"},
        {"9223372036854775807", "9223372036854775807L"},
        {"9223372036854775808", "9223372036854775808.0"},
        {"007.5", "007.5"},
        {"1E5", "1E5"},
    };
    for (const auto& [stored, java] : cases) {
        const std::unique_ptr<P_PrimitiveTerm> term = P_PrimitiveTerm::Parse(stored);
        ASSERT_NE(term, nullptr) << stored;
        EXPECT_EQ(PrimitiveTermToJava(term.get(), nullptr, nullptr), java);
    }
    const std::vector<std::pair<const char*, const char*>> typed{
        {"1e300", "1E300"}, {"+5", "5"}, {".5", "0.5"}, {"-5.", "-5.0"}, {"2.5e+3", "2.5E+3"}, {"abc", "abc"}};
    for (const auto& [text, token] : typed)
        EXPECT_EQ(TypedNumberText(text), token);
}
