// The class-description converter and the source signature reader on small
// description and source files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "javatools/jmfconv.h"
#include "javatools/jmhparam.h"
#include "javatoolstest.h"
#include "model/flag.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/stream.h"

namespace {

std::string WriteJmf(const std::string& text)
{
    const std::string path = MakeScratchFolder("jmf") + "/Sample.jmf";
    WriteWholeFile(path, text);
    return path;
}

// The unit read from a description with the given member and method lines.
std::unique_ptr<TMosUnit> Convert(const std::string& text)
{
    TJMFConv converter;
    converter.Read(WriteJmf(text));
    return converter.ReleaseUnit();
}

std::vector<TSymbol*> Parameters(const TMosProcedure& procedure)
{
    std::vector<TSymbol*> symbols;
    const auto view = procedure.GetLocals()->FilterByScope(scParameter);
    for (const auto& [id, symbol] : view->GetSymbolList())
        symbols.push_back(symbol);
    return symbols;
}

std::string Names(const TMosProcedure& procedure)
{
    std::string names;
    for (const TSymbol* symbol : Parameters(procedure))
        names += symbol->GetName() + "/" + symbol->GetCaption() + " ";
    return names;
}

std::string StreamBytes(const TSymbol& symbol)
{
    TMemoryStream* stream = symbol.GetValueStream();
    const auto* bytes = static_cast<const char*>(stream->Memory());
    return std::string(bytes, bytes + stream->GetSize());
}

TEST(JMFConverter, HeaderNamesTheUnitAndItsParent)
{
    struct Case {
        const char* Header;
        const char* Unit;
        const char* Class;
        const char* Parent;
        bool Abstract;
    };
    const Case cases[] = {
        {"java.awt.Button:java.awt.Component", "Button", "java.awt.Button", "java.awt.Component", false},
        {" shapes.Circle : shapes.Shape ", "Circle", "shapes.Circle", "shapes.Shape", false},
        {"abstract java.awt.Component : java.lang.Object", "Component", "java.awt.Component", "java.lang.Object", true},
        {"java.lang.Object:", "Object", "java.lang.Object", "", false},
        {"Plain:", "Plain", "Plain", "", false},
    };
    for (const Case& c : cases) {
        TJMFConv converter;
        converter.Read(WriteJmf(std::string(c.Header) + "\n0\n0\n0\n"));
        ASSERT_NE(converter.GetUnit(), nullptr) << c.Header;
        const TMosUnit& unit = *converter.GetUnit();
        EXPECT_EQ(unit.GetName(), c.Unit) << c.Header;
        EXPECT_EQ(unit.GetClassName(), c.Class) << c.Header;
        EXPECT_EQ(unit.GetParentClassName(), c.Parent) << c.Header;
        EXPECT_EQ(converter.GetClassName(), c.Class) << c.Header;
        EXPECT_EQ(converter.GetSuperClassName(), c.Parent) << c.Header;
        EXPECT_EQ(unit.GetFlags().Test(ufAbstract), c.Abstract) << c.Header;
        EXPECT_EQ(unit.GetKind(), ukExternal);
        EXPECT_FALSE(unit.IsMainUnit());
    }
}

TEST(JMFConverter, NoConstructorGivesTheDefaultOne)
{
    const auto unit = Convert("a.Box:java.lang.Object\n0\n0\n0\n");
    ASSERT_EQ(unit->GetProcedures().size(), 1u);
    const TMosProcedure& create = *unit->GetProcedures()[0];
    EXPECT_EQ(create.GetName(), "Box");
    EXPECT_EQ(create.GetCaption(), "Create");
    EXPECT_TRUE(create.IsConstructor());
    EXPECT_EQ(create.GetAccess(), acPublic);
    EXPECT_EQ(create.GetResult(), nullptr);
    EXPECT_TRUE(Parameters(create).empty());
}

TEST(JMFConverter, ConstructorsKeepFileOrderAndTheCheckedExceptionMark)
{
    // Blank lines and leading blanks after a count are skipped; CR LF ends
    // lines as LF does.
    const auto unit = Convert("a.Box:java.lang.Object\r\n3\r\n\r\n   Box()\r\nBox(int,java.lang.String) E\r\n"
                              "Box(long[], double)\r\n0\r\n0\r\n");
    ASSERT_EQ(unit->GetProcedures().size(), 3u);
    const auto& procedures = unit->GetProcedures();
    EXPECT_TRUE(Parameters(*procedures[0]).empty());
    EXPECT_FALSE(procedures[0]->GetFlags().Test(pfTrailingE));
    EXPECT_TRUE(procedures[1]->GetFlags().Test(pfTrailingE));
    EXPECT_FALSE(procedures[2]->GetFlags().Test(pfTrailingE));
    const auto second = Parameters(*procedures[1]);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]->GetName(), "arg1");
    EXPECT_EQ(second[0]->GetCaption(), "Arg 1");
    EXPECT_EQ(second[0]->GetTypeCode(), tcInteger);
    EXPECT_EQ(second[1]->GetTypeCode(), tcString);
    EXPECT_EQ(second[1]->GetTypeName(), "String");
    const auto third = Parameters(*procedures[2]);
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(third[0]->GetTypeCode(), tcInteger);
    EXPECT_TRUE(third[0]->IsArray());
    EXPECT_EQ(third[1]->GetTypeCode(), tcFloat);
    EXPECT_EQ(third[1]->GetTypeName(), "Decimal Number");
    EXPECT_FALSE(third[1]->IsArray());
}

TEST(JMFConverter, MemberLines)
{
    struct Case {
        const char* Line;
        const char* Name;
        const char* Caption;
        std::uint8_t Scope;
        std::uint8_t TypeCode;
        const char* TypeText;
        bool Array;
    };
    const Case cases[] = {
        {"final static int MAX_VALUE", "MAX_VALUE", "Max Value", scConstant, tcInteger, "+/- 2Billion Integer", false},
        {"static boolean ready", "ready", "Ready", scPublic, tcBoolean, "Boolean", false},
        {"java.awt.Color[][] palette", "palette", "Palette", scPublic, tcClass, "java.awt.Color", true},
        {"static final char mark", "mark", "Mark", scConstant, tcCharacter, "Character", false},
        {"final java.awt.Color.RED", "RED", "Red", scConstant, tcClass, "java.awt.Color", false},
        {"count", "count", "Count", scPublic, tcClass, "count", false},
        {"short small", "small", "Small", scPublic, tcShort, "Short Integer", false},
        {"byte b", "b", "B", scPublic, tcByte, "Byte", false},
    };
    for (const Case& c : cases) {
        const auto unit = Convert(std::string("a.Box:java.lang.Object\n1\nBox()\n1\n") + c.Line + "\n0\n");
        TSymbol* symbol = unit->GetSymbols()->FindByName(c.Name);
        ASSERT_NE(symbol, nullptr) << c.Line;
        EXPECT_EQ(symbol->GetCaption(), c.Caption) << c.Line;
        EXPECT_EQ(symbol->GetScope(), c.Scope) << c.Line;
        EXPECT_EQ(symbol->GetTypeCode(), c.TypeCode) << c.Line;
        EXPECT_EQ(symbol->GetTypeName(), c.TypeText) << c.Line;
        EXPECT_EQ(symbol->IsArray(), c.Array) << c.Line;
        EXPECT_TRUE(symbol->IsWritable()) << c.Line;
        EXPECT_FALSE(symbol->IsBuiltIn()) << c.Line;
    }
}

TEST(JMFConverter, MethodLines)
{
    const auto unit = Convert("a.Box:java.lang.Object\n1\nBox()\n0\n6\n"
                              "static int max(int, int)\n"
                              "java.lang.String toString()\n"
                              "int staticCount()\n"
                              "abstract final void paint(java.awt.Graphics)\n"
                              "void reset()\n"
                              "long[] totals(double)\n");
    const TMosProcedure* max = Procedure(*unit, "max");
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->GetCaption(), "Max");
    EXPECT_TRUE(max->GetFlags().Test(pfStatic));
    EXPECT_FALSE(max->IsConstructor());
    ASSERT_NE(max->GetResult(), nullptr);
    EXPECT_EQ(max->GetResult()->GetTypeCode(), tcInteger);
    EXPECT_EQ(max->GetResult()->GetName(), "Result");
    EXPECT_EQ(max->GetResult()->GetCaption(), "Result");
    EXPECT_EQ(Names(*max), "arg1/Arg 1 arg2/Arg 2 ");

    const TMosProcedure* toString = Procedure(*unit, "toString");
    ASSERT_NE(toString, nullptr);
    EXPECT_EQ(toString->GetCaption(), "Convert To String");
    EXPECT_EQ(toString->GetResult()->GetTypeCode(), tcString);
    EXPECT_EQ(toString->GetResult()->GetTypeName(), "String");

    // "static" inside the name does not make a method static.
    const TMosProcedure* count = Procedure(*unit, "staticCount");
    ASSERT_NE(count, nullptr);
    EXPECT_FALSE(count->GetFlags().Test(pfStatic));
    ASSERT_NE(count->GetResult(), nullptr);
    EXPECT_EQ(count->GetResult()->GetTypeCode(), tcInteger);

    const TMosProcedure* paint = Procedure(*unit, "paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_TRUE(paint->GetFlags().Test(pfAbstract));
    EXPECT_TRUE(paint->GetFlags().Test(pfFinal));
    EXPECT_TRUE(unit->GetFlags().Test(ufAbstract));
    EXPECT_EQ(paint->GetResult(), nullptr);
    ASSERT_EQ(Parameters(*paint).size(), 1u);
    EXPECT_EQ(Parameters(*paint)[0]->GetTypeName(), "java.awt.Graphics");

    EXPECT_EQ(Procedure(*unit, "reset")->GetResult(), nullptr);
    const TMosProcedure* totals = Procedure(*unit, "totals");
    EXPECT_TRUE(totals->GetResult()->IsArray());
    EXPECT_EQ(totals->GetResult()->GetTypeCode(), tcInteger);
}

TEST(JMFConverter, LongLinesAreReadWhole)
{
    std::string parameters;
    for (int i = 0; i < 40; ++i)
        parameters += std::string(i ? "," : "") + "java.lang.StringBuilder";
    const auto unit = Convert("a.Box:java.lang.Object\n0\n0\n1\nvoid many(" + parameters + ")\n");
    const TMosProcedure* many = Procedure(*unit, "many");
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(Parameters(*many).size(), 40u);
    EXPECT_EQ(unit->GetProcedures().size(), 2u);
}

TEST(JMFConverter, BadDescriptionsNameTheFileAndLeaveNoUnit)
{
    const char* const cases[] = {
        "",                                                   // no header
        "a.Box java.lang.Object\n0\n0\n0\n",                  // header without ":"
        "a.Box:java.lang.Object\n",                           // no constructor count
        "a.Box:java.lang.Object\nmany\n0\n0\n",               // not a number
        "a.Box:java.lang.Object\n2x\nBox()\nBox()\n0\n0\n",   // not only a number
        "a.Box:java.lang.Object\n2\nBox()\n",                 // fewer constructors than announced
        "a.Box:java.lang.Object\n0\n2\nint a\n",              // fewer members
        "a.Box:java.lang.Object\n0\n0\n3\nvoid a()\nvoid b()\n", // fewer methods
        "a.Box:java.lang.Object\n0\n2\nint a\nfinal long a\n0\n", // the same member twice
        "a.Box:java.lang.Object\n0\n0\n1\nvoid broken\n",     // no parameter list
    };
    for (const char* text : cases) {
        TJMFConv converter;
        converter.Read(WriteJmf("a.Old:java.lang.Object\n0\n0\n0\n"));
        ASSERT_NE(converter.GetUnit(), nullptr);
        const std::string path = WriteJmf(text);
        try {
            converter.Read(path);
            ADD_FAILURE() << "read without error: " << text;
        } catch (const EJMFError& e) {
            EXPECT_NE(e.GetMessage().find(path), std::string::npos) << e.GetMessage();
        }
        EXPECT_EQ(converter.GetUnit(), nullptr) << text;
    }
}

TEST(JMFConverter, AMissingFileLeavesNoUnitAndTheNames)
{
    TJMFConv converter;
    converter.Read(WriteJmf("a.Box:a.Base\n0\n0\n0\n"));
    converter.Read(ScratchRoot() + "/missing.jmf");
    EXPECT_EQ(converter.GetUnit(), nullptr);
    EXPECT_EQ(converter.GetClassName(), "a.Box");
    EXPECT_EQ(converter.GetSuperClassName(), "a.Base");
}

TEST(JMFConverter, ASecondReadAfterTheUnitWasTakenFreesNothingTwice)
{
    TJMFConv converter;
    converter.Read(WriteJmf("a.Box:a.Base\n0\n0\n0\n"));
    std::unique_ptr<TMosUnit> taken = converter.ReleaseUnit();
    converter.Read(WriteJmf("a.Other:a.Base\n0\n0\n0\n"));
    EXPECT_EQ(taken->GetName(), "Box");
    EXPECT_EQ(converter.GetUnit()->GetName(), "Other");
}

// The source reader over a unit converted from the description.
class SourceReader : public ::testing::Test {
protected:
    TMosUnit& Read(const std::string& description, const std::string& source)
    {
        TJMFConv converter;
        converter.Read(WriteJmf(description));
        std::unique_ptr<TMosUnit> unit = converter.ReleaseUnit();
        const std::string path = MakeScratchFolder("source") + "/Sample.java";
        WriteWholeFile(path, source);
        Reader = std::make_unique<JMHParam>(path, unit, converter.GetJavaTypes());
        Reader->Parse();
        return *Reader->GetUnit();
    }
    std::unique_ptr<JMHParam> Reader;
};

const char* const FooDescription = "shapes.Foo:java.lang.Object\n2\nFoo(int,int)\nFoo(double,int[][])\n"
                                   "2\nfinal static int MAX\nstatic java.lang.String label\n"
                                   "8\nvoid f(int)\nvoid f(java.lang.String)\nvoid setSize(int,int)\n"
                                   "long total(long,int[])\njava.lang.String name()\nint in(int)\n"
                                   "void g(double)\nvoid put(java.util.List)\n";

TEST_F(SourceReader, NamesTheParametersOfMatchedSignatures)
{
    TMosUnit& unit = Read(FooDescription, R"(package shapes;
public class Foo {
    public Foo(int width, int height) {
    }
    public Foo(double scale, int[][] grid) {}
    public void f(int a) {}
    public void f(String s);
    public void setSize(int w,
        int h);
    public long total(long count, int values[]) { return 0; }
    public String name() { return label; }
    public int in(int index) { return index; }
    public void g(double d) {}
    public void put(java.util.List<String> items) {}
    private void hidden(int secret) {}
}
)");
    EXPECT_EQ(Names(*Procedure(unit, "Foo", 0)), "width/Width height/Height ");
    EXPECT_EQ(Names(*Procedure(unit, "Foo", 1)), "arg1/Arg 1 arg2/Arg 2 ");
    EXPECT_EQ(Names(*Procedure(unit, "f", 0)), "a/A ");
    EXPECT_EQ(Names(*Procedure(unit, "f", 1)), "s/S ");
    EXPECT_EQ(Names(*Procedure(unit, "setSize")), "w/W h/H ");
    EXPECT_EQ(Names(*Procedure(unit, "total")), "count/Count values/Values ");
    EXPECT_EQ(Names(*Procedure(unit, "in")), "index/Index ");
    EXPECT_EQ(Names(*Procedure(unit, "g")), "d/D ");
    EXPECT_EQ(Names(*Procedure(unit, "put")), "arg1/Arg 1 ");
}

TEST_F(SourceReader, OnlyTheUnitsOwnClassNamesItsParameters)
{
    // Later declarations of the same signatures in nested, anonymous and
    // local classes, and braces in comments, strings and characters, leave
    // the names of the class's own declarations.
    const char* const description = "awt.Component:java.lang.Object\n0\n0\n3\n"
                                    "java.awt.FontMetrics getFontMetrics(java.awt.Font)\n"
                                    "void addPropertyChangeListener(java.lang.String,java.beans.PropertyChangeListener)\n"
                                    "void run(int)\n";
    TMosUnit& unit = Read(description, R"(package awt;
/** A component; {@code Component.class} in a comment. */
public abstract class Component implements Runnable {
    public FontMetrics getFontMetrics(Font font) {
        return new FontMetrics(font) {
            public FontMetrics getFontMetrics(Font inner) { return this; }
        };
    }
    public void addPropertyChangeListener(String propertyName,
                                          PropertyChangeListener listener) {
        String open = "{ class X {";
        char close = '}';
        String block = """
            } } {
            """;
        Class<?> type = Component.class;
    }
    /* a brace { in a comment
       and } another */
    // one more {
    public void run(int times) {
        class Local {
            public void run(int local) {}
        }
    }
    private static class Support {
        public void addPropertyChangeListener(String name, PropertyChangeListener pcl) {}
        public FontMetrics getFontMetrics(Font f) { return null; }
        public void run(int nested) {}
    }
}
)");
    EXPECT_EQ(Names(*Procedure(unit, "getFontMetrics")), "font/Font ");
    EXPECT_EQ(Names(*Procedure(unit, "addPropertyChangeListener")), "propertyName/Property Name listener/Listener ");
    EXPECT_EQ(Names(*Procedure(unit, "run")), "times/Times ");
}

TEST_F(SourceReader, ANestedClassUnitTakesItsOwnClassBody)
{
    TMosUnit& unit = Read("pkg.Outer$Inner:java.lang.Object\n0\n0\n1\nvoid set(int)\n", R"(package pkg;
public class Outer {
    public void set(int outer) {}
    public static class Inner {
        public void set(int inner) {}
    }
    public static class Other {
        public void set(int other) {}
    }
}
)");
    EXPECT_EQ(Names(*Procedure(unit, "set")), "inner/Inner ");
}

TEST_F(SourceReader, FloatAndDoubleOverloadsKeepTheirOwnNames)
{
    // The description lists the double overload first; both have the type
    // code of a decimal number.
    TMosUnit& unit = Read("java.io.PrintStream:java.io.FilterOutputStream\n0\n0\n4\n"
                          "void print(double)\nvoid print(float)\n"
                          "double scale(double,float)\nfloat scale(float,double)\n",
                          R"(public class PrintStream {
    public void print(float f) {}
    public void print(double d) {}
    public float scale(float by, double max) { return 0; }
    public double scale(double by, float min) { return 0; }
}
)");
    EXPECT_EQ(Names(*Procedure(unit, "print", 0)), "d/D ");
    EXPECT_EQ(Names(*Procedure(unit, "print", 1)), "f/F ");
    EXPECT_EQ(Names(*Procedure(unit, "scale", 0)), "by/By min/Min ");
    EXPECT_EQ(Names(*Procedure(unit, "scale", 1)), "by/By max/Max ");
    for (const TMosProcedure* procedure : {Procedure(unit, "print", 0), Procedure(unit, "print", 1)})
        EXPECT_EQ(Parameters(*procedure)[0]->GetTypeCode(), tcFloat);
}

// Overloads whose types share a type code, listed and declared in either
// order: each keeps the names its own declaration gives.
TEST_F(SourceReader, IntAndLongOverloadsKeepTheirOwnNames)
{
    const std::string intMethods = "void print(int)\nvoid fill(int[])\n";
    const std::string longMethods = "void print(long)\nvoid fill(long[])\n";
    const std::string intSource = "    public void print(int i) {}\n    public void fill(int[] ints) {}\n";
    const std::string longSource = "    public void print(long l) {}\n    public void fill(long longs[]) {}\n";
    for (const bool longListedFirst : {false, true}) {
        for (const bool longDeclaredFirst : {false, true}) {
            const std::string description = "java.io.PrintStream:java.io.FilterOutputStream\n0\n0\n4\n" +
                                            (longListedFirst ? longMethods + intMethods : intMethods + longMethods);
            const std::string source = "public class PrintStream {\n" +
                                       (longDeclaredFirst ? longSource + intSource : intSource + longSource) + "}\n";
            TMosUnit& unit = Read(description, source);
            const int intIndex = longListedFirst ? 1 : 0;
            const std::string order = std::string(longListedFirst ? "long listed first, " : "int listed first, ") +
                                      (longDeclaredFirst ? "long declared first" : "int declared first");
            EXPECT_EQ(Names(*Procedure(unit, "print", intIndex)), "i/I ") << order;
            EXPECT_EQ(Names(*Procedure(unit, "print", 1 - intIndex)), "l/L ") << order;
            EXPECT_EQ(Names(*Procedure(unit, "fill", intIndex)), "ints/Ints ") << order;
            EXPECT_EQ(Names(*Procedure(unit, "fill", 1 - intIndex)), "longs/Longs ") << order;
            for (const char* name : {"print", "fill"})
                for (const int index : {0, 1})
                    EXPECT_EQ(Parameters(*Procedure(unit, name, index))[0]->GetTypeCode(), tcInteger) << order;
        }
    }
}

// Text Java does not read as code declares nothing: a block comment whose
// lines do not start with "*", a "/**" comment likewise, and a text block.
TEST_F(SourceReader, CommentsAndTextBlocksDeclareNothing)
{
    const char* const description = "sample.Table:java.lang.Object\n0\n0\n3\n"
                                    "void put(java.lang.String,java.lang.Object)\nvoid set(int,int)\n"
                                    "java.lang.Object get(int)\n";
    TMosUnit& unit = Read(description, R"(package sample;
public class Table {
    public void put(String key, Object value) {}
    public void set(int row /* counted from 0 */, // the row
                    int column) {}
    /*
    public void put(String commentKey, Object commentValue) {}
    public Object get(int commentIndex) { return null; }
    */
    /**
    public void put(String docKey, Object docValue) {}
    */
    private String sample = """
        public void put(String blockKey, Object blockValue) {}
        public Object get(int blockIndex) { return null; }
        """;
}
)");
    EXPECT_EQ(Names(*Procedure(unit, "put")), "key/Key value/Value ");
    EXPECT_EQ(Names(*Procedure(unit, "set")), "row/Row column/Column ");
    EXPECT_EQ(Names(*Procedure(unit, "get")), "arg1/Arg 1 ");
}

// Two classes of one short name: the name the source writes is placed
// through its imports and package; one it cannot place names neither.
TEST_F(SourceReader, ClassesOfOneShortNameAreToldApart)
{
    const std::string utilFirst = "void when(java.util.Date)\nvoid when(java.sql.Date)\n";
    const std::string sqlFirst = "void when(java.sql.Date)\nvoid when(java.util.Date)\n";
    const struct {
        const char* Source;
        const char* UtilNames;
        const char* SqlNames;
    } cases[] = {
        {"import java.util.Date;\n"
         "public class Diary {\n  public void when(Date day) {}\n  public void when(java.sql.Date sqlDay) {}\n}\n",
         "day/Day ", "sqlDay/Sql Day "},
        {"import java.util.Date;\n"
         "public class Diary {\n  public void when(java.sql.Date sqlDay) {}\n  public void when(Date day) {}\n}\n",
         "day/Day ", "sqlDay/Sql Day "},
        {"import java.sql.*;\nimport java.io.IOException;\n"
         "public class Diary {\n  public void when(Date day) {}\n  public void when(java.util.Date utilDay) {}\n}\n",
         "utilDay/Util Day ", "day/Day "},
        {"package java.sql;\n"
         "public class Diary {\n  public void when(Date day) {}\n  public void when(java.util.Date utilDay) {}\n}\n",
         "utilDay/Util Day ", "day/Day "},
        {"public class Diary {\n  public void when(Date day) {}\n  public void when(java.sql.Date sqlDay) {}\n}\n",
         "arg1/Arg 1 ", "sqlDay/Sql Day "},
    };
    for (const bool utilListedFirst : {true, false}) {
        const std::string description =
            "sample.Diary:java.lang.Object\n0\n0\n2\n" + (utilListedFirst ? utilFirst : sqlFirst);
        for (const auto& c : cases) {
            TMosUnit& unit = Read(description, c.Source);
            const int utilIndex = utilListedFirst ? 0 : 1;
            EXPECT_EQ(Names(*Procedure(unit, "when", utilIndex)), c.UtilNames) << c.Source;
            EXPECT_EQ(Names(*Procedure(unit, "when", 1 - utilIndex)), c.SqlNames) << c.Source;
        }
    }
}

TEST_F(SourceReader, StoresInitialValues)
{
    TMosUnit& unit = Read("Color:java.lang.Object\n0\n5\nfinal static Color RED\nfinal static int MAX\n"
                                "static Color TINT\nstatic int x\nstatic int y\n0\n",
                                R"(public class Color {
    public static final Color RED = new Color(255, 0, 0);
    public static final int MAX = 10;
    public static Color TINT = new Shade(1, 2);
    public int x=5;
    public static int y
        = 7;
}
)");
    std::string red = StreamBytes(*unit.GetSymbols()->FindByName("RED"));
    EXPECT_EQ(red, std::string("\x09\0\0\0(255,0,0)", 13));
    EXPECT_EQ(StreamBytes(*unit.GetSymbols()->FindByName("MAX")), "10");
    // Another class's constructor keeps its whole argument list.
    EXPECT_EQ(StreamBytes(*unit.GetSymbols()->FindByName("TINT")),
              std::string("\x05\0\0\0(1,2)", 9));
    EXPECT_EQ(StreamBytes(*unit.GetSymbols()->FindByName("x")), "");
    EXPECT_EQ(StreamBytes(*unit.GetSymbols()->FindByName("y")), "");
}

TEST_F(SourceReader, SourcesWithNothingToMatchChangeNothing)
{
    const char* const sources[] = {
        "",
        "public class Foo {\n  private int width = 3;\n  protected void f(int a) {}\n}\n",
        "public class Foo {\n  @Override\n  public void f(@Deprecated int a) {}\n}\n",
        "public <T> void f(T a) {}\n",
        "public void f(int a)\n",
        "public\n= 5;\n",
    };
    for (const char* source : sources) {
        TMosUnit& unit = Read(FooDescription, source);
        EXPECT_EQ(Names(*Procedure(unit, "f", 0)), "arg1/Arg 1 ") << source;
        EXPECT_EQ(Names(*Procedure(unit, "Foo", 0)), "arg1/Arg 1 arg2/Arg 2 ") << source;
    }
}

TEST_F(SourceReader, ADeclarationCutOffByTheEndKeepsEarlierChanges)
{
    TMosUnit& unit = Read(FooDescription, "public void f(int a) {}\npublic void setSize(int w,\nint h\n");
    EXPECT_EQ(Names(*Procedure(unit, "f", 0)), "a/A ");
    EXPECT_EQ(Names(*Procedure(unit, "setSize")), "arg1/Arg 1 arg2/Arg 2 ");
}

TEST(SourceReaderFile, AMissingSourceRaisesAndTheUnitStaysTheCallers)
{
    std::unique_ptr<TMosUnit> unit = Convert(FooDescription);
    EXPECT_ANY_THROW(JMHParam(ScratchRoot() + "/missing.java", unit));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), "Foo");
}

} // namespace
