// The class-description tool in the embedded machine on classes compiled
// here, read back by the converter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "javatools/jmfconv.h"
#include "javatools/jmftool.h"
#include "javatools/jmhparam.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "model/flag.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"

namespace fs = std::filesystem;

namespace {

const char* const ShapeSource = R"(package work.shapes;
public abstract class Shape {
    public static final int SIDES = 0;
    public abstract double area();
}
)";

const char* const CircleSource = R"(package work.shapes;
public class Circle extends Shape implements java.io.Serializable {
    public static int count;
    public final String label = "c";
    public int[] marks;
    private int secret;
    public Circle() {}
    public Circle(int radius) throws java.io.IOException {}
    public Circle(String... names) throws IllegalArgumentException {}
    protected Circle(long hidden) {}
    public double area() { return 0; }
    public static int staticCount() { return count; }
    public final void scale(int by) {}
    public void scale(double by) {}
    public <T extends Comparable<T>> T larger(T a, T b) { return a; }
    protected void hidden() {}
    public class Arc {
        public Arc(int degrees) {}
    }
    static {
        if (true)
            throw new IllegalStateException("the static initialiser ran");
    }
}
)";

const char* const PlainSource = R"(public class Plain {
    public Plain(int size) {}
    public void run() {}
}
)";

// Compiles the sources below root; the class files follow their packages.
// The sources stay in sourceFolder, a new folder when it is empty.
void Compile(const std::string& root, const TFiles& sources, std::string sourceFolder = "")
{
    const std::string folder = sourceFolder.empty() ? MakeScratchFolder("src") : sourceFolder;
    WriteFiles(folder, sources);
    std::vector<std::string> command{JdkTool("javac"), "-nowarn", "-encoding", "UTF-8", "-d", root};
    for (const auto& [name, text] : sources)
        command.push_back(folder + "/" + name);
    const TProcessResult compiled = RunProgram(command);
    ASSERT_EQ(compiled.ExitCode, 0) << compiled.Output;
}

class ClassDescriptionTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(MachineEnv(), nullptr);
        Start = fs::current_path();
    }
    void TearDown() override { fs::current_path(Start); }

    std::unique_ptr<TMosUnit> ReadBack(const std::string& jmf)
    {
        TJMFConv converter;
        converter.Read(jmf);
        return converter.ReleaseUnit();
    }
    fs::path Start;
};

std::string ParameterTypes(const TMosProcedure& procedure)
{
    std::string types;
    const auto view = procedure.GetLocals()->FilterByScope(scParameter);
    for (const auto& [id, symbol] : view->GetSymbolList())
        types += symbol->GetTypeName() + (symbol->IsArray() ? "[] " : " ");
    return types;
}

TEST_F(ClassDescriptionTool, DescribesWhatTheClassDeclaresPublicly)
{
    const std::string root = MakeScratchFolder("with blank");
    Compile(root, {{"Shape.java", ShapeSource}, {"Circle.java", CircleSource}});
    const std::string folder = root + "/work/shapes";
    ASSERT_TRUE(RunClassDescriptionTool(folder + "/Circle.class", true));
    EXPECT_EQ(fs::current_path(), fs::path(root));

    const auto circle = ReadBack(folder + "/Circle.jmf");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetClassName(), "work.shapes.Circle");
    EXPECT_EQ(circle->GetParentClassName(), "work.shapes.Shape");
    EXPECT_FALSE(circle->GetFlags().Test(ufAbstract));

    // Constructors: the public ones; a declared checked exception marks one.
    ASSERT_EQ(ParameterTypes(*Procedure(*circle, "Circle", 0)), "");
    EXPECT_EQ(ParameterTypes(*Procedure(*circle, "Circle", 1)), "+/- 2Billion Integer ");
    EXPECT_EQ(ParameterTypes(*Procedure(*circle, "Circle", 2)), "String[] ");
    EXPECT_EQ(Procedure(*circle, "Circle", 3), nullptr);
    EXPECT_FALSE(Procedure(*circle, "Circle", 0)->GetFlags().Test(pfTrailingE));
    EXPECT_TRUE(Procedure(*circle, "Circle", 1)->GetFlags().Test(pfTrailingE));
    EXPECT_FALSE(Procedure(*circle, "Circle", 2)->GetFlags().Test(pfTrailingE));

    // Members: static and final, arrays; nothing private or inherited.
    TSymbolTable& members = *circle->GetSymbols();
    EXPECT_EQ(members.GetCount(), 3);
    ASSERT_NE(members.FindByName("count"), nullptr);
    EXPECT_EQ(members.FindByName("count")->GetScope(), scPublic);
    ASSERT_NE(members.FindByName("label"), nullptr);
    EXPECT_EQ(members.FindByName("label")->GetScope(), scConstant);
    EXPECT_EQ(members.FindByName("label")->GetTypeCode(), tcString);
    ASSERT_NE(members.FindByName("marks"), nullptr);
    EXPECT_TRUE(members.FindByName("marks")->IsArray());
    EXPECT_EQ(members.FindByName("SIDES"), nullptr);

    // Methods: overloads, static, final, a generic one after erasure.
    EXPECT_EQ(Procedure(*circle, "hidden"), nullptr);
    EXPECT_EQ(Procedure(*circle, "area")->GetResult()->GetTypeCode(), tcFloat);
    EXPECT_TRUE(Procedure(*circle, "staticCount")->GetFlags().Test(pfStatic));
    EXPECT_EQ(Procedure(*circle, "staticCount")->GetResult()->GetTypeCode(), tcInteger);
    EXPECT_TRUE(Procedure(*circle, "scale", 1)->GetFlags().Test(pfFinal));
    EXPECT_EQ(ParameterTypes(*Procedure(*circle, "scale", 0)), "Decimal Number ");
    EXPECT_EQ(ParameterTypes(*Procedure(*circle, "scale", 1)), "+/- 2Billion Integer ");
    const TMosProcedure* larger = Procedure(*circle, "larger");
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->GetResult()->GetTypeName(), "java.lang.Comparable");
    EXPECT_EQ(ParameterTypes(*larger), "java.lang.Comparable java.lang.Comparable ");
    EXPECT_EQ(circle->GetProcedures().size(), 3u + 5u);
}

TEST_F(ClassDescriptionTool, AbstractClassesAndInnerClasses)
{
    const std::string root = MakeScratchFolder("classes");
    Compile(root, {{"Shape.java", ShapeSource}, {"Circle.java", CircleSource}});
    const std::string folder = root + "/work/shapes";
    ASSERT_TRUE(RunClassDescriptionTool(folder + "/Shape.class", true));
    const auto shape = ReadBack(folder + "/Shape.jmf");
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->GetFlags().Test(ufAbstract));
    EXPECT_EQ(shape->GetParentClassName(), "java.lang.Object");
    EXPECT_TRUE(Procedure(*shape, "area")->GetFlags().Test(pfAbstract));
    EXPECT_EQ(shape->GetSymbols()->FindByName("SIDES")->GetScope(), scConstant);

    ASSERT_TRUE(RunClassDescriptionTool(folder + "/Circle$Arc.class", true));
    const auto arc = ReadBack(folder + "/Circle$Arc.jmf");
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetClassName(), "work.shapes.Circle$Arc");
    EXPECT_EQ(ParameterTypes(*Procedure(*arc, "Circle$Arc")), "work.shapes.Circle +/- 2Billion Integer ");
}

TEST_F(ClassDescriptionTool, WithoutThePathTheClassIsNamedByItsFile)
{
    const std::string root = MakeScratchFolder("plain");
    Compile(root, {{"Plain.java", PlainSource}});
    ASSERT_TRUE(RunClassDescriptionTool(root + "/Plain.class", false));
    EXPECT_EQ(fs::current_path(), fs::path(root));
    const auto plain = ReadBack(root + "/Plain.jmf");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetClassName(), "Plain");

    // A packaged class named by its file alone is not found.
    const std::string packaged = MakeScratchFolder("packaged");
    Compile(packaged, {{"Shape.java", ShapeSource}});
    EXPECT_FALSE(RunClassDescriptionTool(packaged + "/work/shapes/Shape.class", false));
    EXPECT_FALSE(fs::exists(packaged + "/work/shapes/Shape.jmf"));
}

// A link at the description's name is replaced by the new description; the
// file outside the folder it led to keeps its bytes.
TEST_F(ClassDescriptionTool, ALinkAtTheDescriptionsNameIsReplacedNeverWrittenThrough)
{
    const std::string victim = MakeScratchFolder("outside") + "/victim.jmf";
    const struct {
        const char* What;
        void (*Plant)(const std::string& victim, const std::string& at);
    } cases[] = {
        {"symbolic link", [](const std::string& v, const std::string& at) { fs::create_symlink(v, at); }},
        {"hard link", [](const std::string& v, const std::string& at) { fs::create_hard_link(v, at); }},
    };
    for (const auto& c : cases) {
        const std::string root = MakeScratchFolder("linked");
        Compile(root, {{"Plain.java", PlainSource}});
        WriteWholeFile(victim, "the victim's own bytes");
        c.Plant(victim, root + "/Plain.jmf");
        ASSERT_TRUE(RunClassDescriptionTool(root + "/Plain.class", false)) << c.What;
        EXPECT_EQ(ReadWholeFile(victim), "the victim's own bytes") << c.What;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root + "/Plain.jmf"))) << c.What;
        const auto plain = ReadBack(root + "/Plain.jmf");
        ASSERT_NE(plain, nullptr) << c.What;
        EXPECT_EQ(plain->GetClassName(), "Plain") << c.What;
        for (const auto& entry : fs::directory_iterator(root))
            EXPECT_NE(entry.path().extension(), ".tmp") << "left behind: " << entry.path();
        fs::remove(victim);
    }
}

TEST_F(ClassDescriptionTool, ClassesItCannotDescribeWriteNothing)
{
    const std::string root = MakeScratchFolder("bad");
    Compile(root, {{"Shape.java", ShapeSource}, {"Circle.java", CircleSource}});
    const std::string folder = root + "/work/shapes";
    // The super class is not on the class path any more.
    fs::remove(folder + "/Shape.class");
    EXPECT_FALSE(RunClassDescriptionTool(folder + "/Circle.class", true));
    EXPECT_FALSE(fs::exists(folder + "/Circle.jmf"));

    // Not a class file.
    WriteWholeFile(folder + "/Fake.class", "not a class");
    EXPECT_EQ(RecordedClassName(folder + "/Fake.class"), "");
    EXPECT_FALSE(RunClassDescriptionTool(folder + "/Fake.class", true));
    EXPECT_FALSE(fs::exists(folder + "/Fake.jmf"));

    // A class file moved out of its package folders.
    const std::string elsewhere = MakeScratchFolder("moved");
    fs::copy_file(folder + "/Circle$Arc.class", elsewhere + "/Circle$Arc.class");
    EXPECT_EQ(RecordedClassName(elsewhere + "/Circle$Arc.class"), "work.shapes.Circle$Arc");
    EXPECT_FALSE(RunClassDescriptionTool(elsewhere + "/Circle$Arc.class", true));
    EXPECT_FALSE(fs::exists(elsewhere + "/Circle$Arc.jmf"));
}

TEST_F(ClassDescriptionTool, JdkClassesResolveThroughTheMachine)
{
    const std::string folder = MakeScratchFolder("jdk");
    ASSERT_TRUE(RunJMF(GetJavaVM()->GetClassPathOption(), "java.util.Random", folder));
    const auto random = ReadBack(folder + "/Random.jmf");
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->GetParentClassName(), "java.lang.Object");
    EXPECT_EQ(ParameterTypes(*Procedure(*random, "Random", 1)), "+/- 2Billion Integer ");
    EXPECT_FALSE(RunJMF(GetJavaVM()->GetClassPathOption(), "no.such.Thing", folder));
    EXPECT_FALSE(fs::exists(folder + "/Thing.jmf"));
}


// The sources of a JDK: the build's own, else any installed one (the
// methods read here are the same in every JDK since 17); "" for none.
std::string JdkSources()
{
    std::vector<fs::path> zips{fs::path(BuildInstallation()) / "JRE" / "lib" / "src.zip"};
    std::error_code error;
    for (const auto& jdk : fs::directory_iterator("/usr/lib/jvm", error))
        zips.push_back(jdk.path() / "lib" / "src.zip");
    for (const fs::path& zip : zips)
        if (fs::is_regular_file(zip, error))
            return zip.string();
    return "";
}

// The method (or constructor) of the name whose description names these
// Java types, result first.
const TMosProcedure* ByJavaTypes(const TJavaTypes& javaTypes, const std::string& name,
                                 const std::vector<std::string>& types, bool constructor = false)
{
    for (const auto& [procedure, described] : javaTypes)
        if (procedure->GetName() == name && described == types && procedure->IsConstructor() == constructor)
            return procedure;
    return nullptr;
}

std::string ParameterNames(const TMosProcedure& procedure)
{
    std::string names;
    const auto view = procedure.GetLocals()->FilterByScope(scParameter);
    for (const auto& [id, symbol] : view->GetSymbolList())
        names += symbol->GetName() + " ";
    return names;
}

// The JDK's own classes described by the machine and named from the JDK's
// sources: overloads of int and long, and of int[] and long[], keep the
// names their own declarations give.
TEST_F(ClassDescriptionTool, JdkOverloadsOfIntAndLongKeepTheirOwnParameterNames)
{
    const std::string zip = JdkSources();
    if (zip.empty())
        GTEST_SKIP() << "no JDK sources (src.zip) installed";
    const struct {
        const char* Class;
        const char* Source;
        const char* Method;
        std::vector<std::string> Types;
        const char* Names;
    } cases[] = {
        {"java.io.PrintStream", "java.base/java/io/PrintStream.java", "print", {"", "int"}, "i "},
        {"java.io.PrintStream", "java.base/java/io/PrintStream.java", "print", {"", "long"}, "l "},
        {"java.io.PrintWriter", "java.base/java/io/PrintWriter.java", "print", {"", "int"}, "i "},
        {"java.io.PrintWriter", "java.base/java/io/PrintWriter.java", "print", {"", "long"}, "l "},
        {"java.lang.String", "java.base/java/lang/String.java", "valueOf", {"java.lang.String", "int"}, "i "},
        {"java.lang.String", "java.base/java/lang/String.java", "valueOf", {"java.lang.String", "long"}, "l "},
        {"java.lang.StringBuilder", "java.base/java/lang/StringBuilder.java", "append",
         {"java.lang.StringBuilder", "int"}, "i "},
        {"java.lang.StringBuilder", "java.base/java/lang/StringBuilder.java", "append",
         {"java.lang.StringBuilder", "long"}, "lng "},
        {"java.lang.StringBuilder", "java.base/java/lang/StringBuilder.java", "insert",
         {"java.lang.StringBuilder", "int", "int"}, "offset i "},
        {"java.lang.StringBuilder", "java.base/java/lang/StringBuilder.java", "insert",
         {"java.lang.StringBuilder", "int", "long"}, "offset l "},
        {"javax.imageio.stream.ImageInputStreamImpl", "java.desktop/javax/imageio/stream/ImageInputStreamImpl.java",
         "readFully", {"", "int", "int", "int"}, "i off len "},
        {"javax.imageio.stream.ImageInputStreamImpl", "java.desktop/javax/imageio/stream/ImageInputStreamImpl.java",
         "readFully", {"", "long", "int", "int"}, "l off len "},
    };
    const std::string sources = MakeScratchFolder("jdksrc");
    fs::current_path(sources);
    for (const auto& c : cases) {
        if (!fs::exists(c.Source)) {
            const TProcessResult extracted = RunProgram({JdkTool("jar"), "xf", zip, c.Source});
            ASSERT_EQ(extracted.ExitCode, 0) << extracted.Output;
        }
        const std::string folder = MakeScratchFolder("jdkjmf");
        ASSERT_TRUE(RunJMF(GetJavaVM()->GetClassPathOption(), c.Class, folder)) << c.Class;
        TJMFConv converter;
        const std::string simple = std::string(c.Class).substr(std::string(c.Class).rfind('.') + 1);
        converter.Read(folder + "/" + simple + ".jmf");
        const TJavaTypes javaTypes = converter.GetJavaTypes();
        std::unique_ptr<TMosUnit> unit = converter.ReleaseUnit();
        ASSERT_NE(unit, nullptr) << c.Class;
        JMHParam reader(sources + "/" + c.Source, unit, javaTypes);
        reader.Parse();
        const TMosProcedure* procedure = ByJavaTypes(javaTypes, c.Method, c.Types);
        ASSERT_NE(procedure, nullptr) << c.Class << "." << c.Method;
        EXPECT_EQ(ParameterNames(*procedure), c.Names) << c.Class << "." << c.Method << " of " << c.Types.back();
    }
}

// Sources javac takes, described by the machine and named by the reader:
// every parameter gets the name its own declaration gives, or keeps its
// "argN".
TEST_F(ClassDescriptionTool, EachParameterTakesTheNameOfItsOwnDeclaration)
{
    struct TNamed {
        const char* Method;
        std::vector<std::string> Types; // result first, "" for none
        const char* Names;
        bool Constructor = false;
    };
    const struct {
        const char* What;
        const char* Class;
        TFiles Sources; // the class's own is read
        std::vector<TNamed> Named;
    } cases[] = {
        {"brackets against the name, apart or after it; ellipses",
         "forms.Brackets",
         {{"Brackets.java", R"(package forms;
public class Brackets {
    public Brackets(int []updateCounts) {}
    public Brackets(String ... names) {}
    public void put(byte []x) {}
    public void put(int x[], long [ ] spaced) {}
    public void put(char[] []grid, int kept) {}
    public void rest(String... names) {}
    public void rest(int count, long ...more) {}
    public void rest(byte[] head, byte []middle, byte tail[]) {}
    public long [ ] spread(long [] values) { return values; }
}
)"}},
         {{"Brackets", {"", "int"}, "updateCounts ", true},
          {"Brackets", {"", "java.lang.String"}, "names ", true},
          {"put", {"", "byte"}, "x "},
          {"put", {"", "int", "long"}, "x spaced "},
          {"put", {"", "char", "int"}, "arg1 arg2 "},
          {"rest", {"", "java.lang.String"}, "names "},
          {"rest", {"", "int", "long"}, "count more "},
          {"rest", {"", "byte", "byte", "byte"}, "head middle tail "},
          {"spread", {"long", "long"}, "values "}}},
        {"methods named like their class beside its constructors",
         "same.Same",
         {{"Same.java", R"(package same;
public class Same {
    public Same(int ctorArg) {}
    public void Same(int methodArg) {}
    public Same(String text, int count) {}
    public int Same(String label, int width) { return 0; }
}
)"}},
         {{"Same", {"", "int"}, "ctorArg ", true},
          {"Same", {"", "int"}, "methodArg "},
          {"Same", {"", "java.lang.String", "int"}, "text count ", true},
          {"Same", {"int", "java.lang.String", "int"}, "label width "}}},
        {"Unicode escapes",
         "escapes.Escaped",
         {{"Escaped.java", R"(package escapes;
public class Escaped {
    public void z(int kept) {}
    public void after(int real) {}
    \u002f\u002a
    public void z(int commented) {}
    public void after(int commentedToo) {}
    \u002a\u002f
    public void size(int gr\u00f6\u00dfe) {}
    public void take(int gr\u00f6\u00dfe, int größe2) {}
    public void wide(int \u4e2d) {}
    public void put(int outer) {}
    public Object make() {
        return new Object() \u007b
            public void put(int nested) {}
        };
    }
    public void \u0070ut\uuuu0028long wide) {}
    // an escaped line feed ends a comment: \u000a public void shown(int visible) {}
    // an escaped backslash escapes nothing: \\u000a public void z(int hidden) {}
    // but one more does: \\\u000a public void third(int afterThree) {}
}
)"}},
         {{"z", {"", "int"}, "kept "},
          {"after", {"", "int"}, "real "},
          {"size", {"", "int"}, "gr\xF6\xDF" "e "},
          {"take", {"", "int", "int"}, "gr\xF6\xDF" "e gr\xF6\xDF" "e2 "},
          {"wide", {"", "int"}, "\\u4E2D "},
          {"put", {"", "int"}, "outer "},
          {"put", {"", "long"}, "wide "},
          {"shown", {"", "int"}, "visible "},
          {"third", {"", "int"}, "afterThree "}}},
        {"short names: the package, member classes, single-type imports and type variables first",
         "types.Diary",
         {{"Date.java", "package types;\npublic class Date {}\n"},
          {"Base.java", "package types;\npublic class Base {\n    public static class Entry {}\n}\n"},
          {"String.java", "package types.text;\npublic class String {}\n"},
          {"Diary.java", R"(package types;
import java.util.*;
import java.util.Map.Entry;
import types.text.String;
public class Diary extends Base {
    public static class Error {}
    public void when(java.util.Date utilDay) {}
    public void when(Date localDay) {}
    public void fail(java.lang.Error langError) {}
    public void fail(Error memberError) {}
    public void note(java.util.Map.Entry mapEntry) {}
    public void note(Entry inherited) {}
    public void say(java.lang.String plain) {}
    public void say(String custom) {}
    public void tag(java.util.Date real) {}
    public <Date> void tag(Date generic) {}
}
)"}},
         {{"when", {"", "java.util.Date"}, "utilDay "},
          {"when", {"", "types.Date"}, "localDay "},
          {"fail", {"", "java.lang.Error"}, "langError "},
          {"fail", {"", "types.Diary$Error"}, "memberError "},
          {"note", {"", "java.util.Map$Entry"}, "mapEntry "},
          {"note", {"", "types.Base$Entry"}, "inherited "},
          {"say", {"", "java.lang.String"}, "plain "},
          {"say", {"", "types.text.String"}, "custom "},
          {"tag", {"", "java.util.Date"}, "real "},
          {"tag", {"", "java.lang.Object"}, "arg1 "}}},
        {"a class's type variable",
         "types.Box",
         {{"Box.java", R"(package types;
public class Box<Error> {
    public void put(java.lang.Error real) {}
    public void put(Error generic) {}
}
)"}},
         {{"put", {"", "java.lang.Error"}, "real "}, {"put", {"", "java.lang.Object"}, "arg1 "}}},
        {"a member class inherited from further up than the source shows",
         "types.Far",
         {{"Root.java", "package types;\npublic class Root {\n    public static class Error {}\n}\n"},
          {"Middle.java", "package types;\npublic class Middle extends Root {}\n"},
          {"Far.java", R"(package types;
public class Far extends Middle {
    public void fail(java.lang.Error langError) {}
    public void fail(Error rootError) {}
}
)"}},
         {{"fail", {"", "java.lang.Error"}, "langError "}, {"fail", {"", "types.Root$Error"}, "arg1 "}}},
        {"a parameter named record, compared with <",
         "names.Outer",
         {{"Outer.java", R"(package names;
public class Outer {
    public static class Rec { public int size; }
    public void put(int outerArg) {}
    public boolean check(Rec record) {
        return record.size < 10;
    }
    public static class Helper {
        public boolean big(int n) { return n > 5; }
        public void put(int helperArg) {}
    }
    public void after(int kept) {}
}
)"}},
         {{"put", {"", "int"}, "outerArg "},
          {"check", {"boolean", "names.Outer$Rec"}, "record "},
          {"after", {"", "int"}, "kept "}}},
    };
    for (const auto& c : cases) {
        const std::string root = MakeScratchFolder("named");
        const std::string sources = MakeScratchFolder("namedsrc");
        Compile(root, c.Sources, sources);
        const std::string className = c.Class;
        const std::string simple = className.substr(className.rfind('.') + 1);
        std::string classFile = root + "/" + className + ".class";
        std::replace(classFile.begin() + static_cast<std::ptrdiff_t>(root.size()), classFile.end() - 6, '.', '/');
        ASSERT_TRUE(RunClassDescriptionTool(classFile, true)) << c.What;
        TJMFConv converter;
        converter.Read(classFile.substr(0, classFile.size() - 6) + ".jmf");
        const TJavaTypes javaTypes = converter.GetJavaTypes();
        std::unique_ptr<TMosUnit> unit = converter.ReleaseUnit();
        ASSERT_NE(unit, nullptr) << c.What;
        JMHParam reader(sources + "/" + simple + ".java", unit, javaTypes);
        reader.Parse();
        for (const TNamed& named : c.Named) {
            const TMosProcedure* procedure = ByJavaTypes(javaTypes, named.Method, named.Types, named.Constructor);
            ASSERT_NE(procedure, nullptr) << c.What << ": " << named.Method << " of " << named.Types.back();
            EXPECT_EQ(ParameterNames(*procedure), named.Names)
                << c.What << ": " << named.Method << " of " << named.Types.back();
        }
    }
}

} // namespace
