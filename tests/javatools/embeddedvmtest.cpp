// The program's own machine, made once per process from the build tree's
// installation.
#include <gtest/gtest.h>

#include <algorithm>

#include "javatools/debuglog/debuglog.h"
#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"

namespace {

std::string ExpectedClassPath()
{
    return BuildJavaClassPath(BuildInstallation(), JavaHelpLocation(BuildInstallation() + "/help/version-doc.txt"));
}

bool HasBlock(const std::vector<std::string>& lines, const std::vector<std::string>& block)
{
    return std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end();
}

TEST(EmbeddedVMTest, StartsFromTheInstallationsRuntimeAndLogsIt)
{
    VDJavaVM& vm = EmbeddedMachine();
    ASSERT_EQ(vm.GetErrorCode(), 0);
    ASSERT_NE(vm.GetEnv(), nullptr);
    ASSERT_NE(vm.GetVM(), nullptr);
    EXPECT_EQ(vm.GetJreFolder(), BuildInstallation() + "/JRE");
    EXPECT_EQ(vm.GetJavaVersion().rfind("17", 0), 0u) << vm.GetJavaVersion();

    const std::string classPath = ExpectedClassPath();
    EXPECT_NE(classPath.find(BuildInstallation() + "/classes/VardaneTools.jar:"), std::string::npos) << classPath;
    EXPECT_EQ(JavaProperty("java.class.path"), classPath);

    const std::string library =
        "VDJavaVM::GetRuntimeLib() = " + BuildInstallation() + "/JRE/lib/server/libjvm.so";
    EXPECT_TRUE(HasBlock(FileLines(TheDebugLog().FileName()),
                         {"CONSTRUCT JAVAVM", library, library, "VDJavaVM::GetClassPathOption() = " + classPath}));
}

TEST(EmbeddedVMTest, ASecondMachineIsRefusedAndTheFirstGoesOn)
{
    VDJavaVM& first = EmbeddedMachine();
    {
        VDJavaVM second(BuildInstallation(), BuildInstallation());
        EXPECT_EQ(second.GetErrorCode(), VM_ERROR_NO_VM);
        EXPECT_EQ(second.GetEnv(), nullptr);
    }
    EXPECT_EQ(FileLines(TheDebugLog().FileName()).back(), "DESTROY JAVAVM");
    EXPECT_EQ(GetJavaVM(), &first);
    EXPECT_FALSE(first.GetJavaVersion().empty());
}

TEST(EmbeddedVMTest, PropertiesPassAsTheirSetterSays)
{
    VDJavaVM& vm = EmbeddedMachine();
    const std::string log = TheDebugLog().FileName();

    vm.SetProperty("Korvex.res.file", "C:\\Work\\Demo.res");
    EXPECT_EQ(JavaProperty("Korvex.res.file"), "C:\\Work\\Demo.res");
    EXPECT_EQ(FileLines(log).back(), "Setting property: Korvex.res.file to C:\\Work\\Demo.res");

    const std::size_t lines = FileLines(log).size();
    CreateSystem();
    GetSystem()->SetProperty("Korvex.res.file", "C:\\Work\\Demo.res");
    EXPECT_EQ(JavaProperty("Korvex.res.file"), "C:/Work/Demo.res");
    EXPECT_EQ(FileLines(log).size(), lines);

    vm.SetJdkDocProperty("docs.jar");
    EXPECT_EQ(JavaProperty("Korvex.jdk.doc"), "jar:file:" + BuildInstallation() + "/help/docs.jar");

    vm.UpdateClassPath();
    const std::string once = JavaProperty("java.class.path");
    vm.UpdateClassPath();
    EXPECT_EQ(JavaProperty("java.class.path"), once);
    EXPECT_EQ(once, ExpectedClassPath());
}

TEST(EmbeddedVMTest, TextCrossesAsLatin1)
{
    JNIEnv* env = MachineEnv();
    TJniLocalFrame frame(env);
    const std::string latin1 = "caf\xe9 \xff\x01";
    jstring java = TextToJString(env, latin1);
    ASSERT_NE(java, nullptr);
    ASSERT_EQ(env->GetStringLength(java), 7);
    jchar units[7];
    env->GetStringRegion(java, 0, 7, units);
    EXPECT_EQ(units[3], 0xE9);
    EXPECT_EQ(units[5], 0xFF);
    EXPECT_EQ(JStringToText(env, java), latin1);

    // Beyond Latin-1: one '?' per character, also for a surrogate pair.
    const jchar wide[] = {'a', 0x20AC, 0xD83D, 0xDE00, 'b', 0xDC00};
    EXPECT_EQ(JStringToText(env, env->NewString(wide, 6)), "a??b?");
    EXPECT_EQ(JStringToText(env, nullptr), "");
    EXPECT_EQ(JStringToText(env, TextToJString(env, "")), "");
}

} // namespace
