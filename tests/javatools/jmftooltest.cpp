// The class-description tool in the embedded machine on classes compiled
// here, read back by the converter.
#include <gtest/gtest.h>

#include <unistd.h>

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
void Compile(const std::string& root, const TFiles& sources)
{
    const std::string folder = MakeScratchFolder("src");
    WriteFiles(folder, sources);
    std::vector<std::string> command{JdkTool("javac"), "-nowarn", "-d", root};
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

TMosProcedure* Procedure(const TMosUnit& unit, const std::string& name, int index = 0)
{
    TProcList found;
    unit.FindProceduresByName(&found, name);
    return index < static_cast<int>(found.size()) ? found[index] : nullptr;
}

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

// The procedure of the name whose description names these Java types,
// result first.
const TMosProcedure* ByJavaTypes(const TJavaTypes& javaTypes, const std::string& name,
                                 const std::vector<std::string>& types)
{
    for (const auto& [procedure, described] : javaTypes)
        if (procedure->GetName() == name && described == types)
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

} // namespace
