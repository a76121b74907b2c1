// The Help menu's five documents against installations made in the test,
// each with a machine of its own (one per process): which items are
// enabled, what their status tips say and which Messages lines name what is
// missing; and, under Xvfb, the user manual in the real help window.
#include <jni.h>

#include <QAction>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "javatools/javahelp.h"
#include "javatools/vdjavavm.h"
#include "mainformtest.h"
#include "tests/buildtree.h"
#include "tests/childchecks.h"
#include "tests/eventwait.h"
#include "tests/virtualdisplay.h"

namespace {

const char* const HelpItemNames[] = {"Contents1", "Index1", "SearchforHelpOn1", "UserManual1", "JavaAPI1"};

const std::string ManualMissing = "The user manual is not installed (help/UserManual/Search.html).";
const std::string JdkMissing = "The Java API documentation is not installed (package openjdk-17-doc).";
const std::vector<std::string> EveryPageMissing = {
    "The Korvex API contents page is not installed (help/Korvex_API/TOC.html).",
    "The Korvex API index is not installed (help/Korvex_API/Index.html).",
    "The help keyword index is not installed (help/Main/Search.html).",
    ManualMissing,
    JdkMissing,
};

enum class TSetup { Complete, WithoutJdkDocumentation, WithoutHelpFile, WithoutMachine };

struct THelpStateCase {
    const char* Name;
    TSetup Setup;
    std::vector<std::string> Tips; // per item; empty: enabled
    std::vector<std::string> Lines;
};

void PrintTo(const THelpStateCase& c, std::ostream* out) { *out << c.Name; }

std::vector<std::string> HelpLines(const std::vector<std::string>& tips)
{
    std::vector<std::string> lines;
    for (const std::string& tip : tips)
        if (!tip.empty())
            lines.push_back("Help: t" + tip.substr(1));
    return lines;
}

const std::vector<THelpStateCase> HelpStateCases = {
    {"Complete", TSetup::Complete, {"", "", "", "", ""}, {}},
    {"WithoutTheJdkDocumentation", TSetup::WithoutJdkDocumentation, {"", "", "", "", JdkMissing},
     HelpLines({"", "", "", "", JdkMissing})},
    {"WithoutTheHelpFile", TSetup::WithoutHelpFile, EveryPageMissing, HelpLines(EveryPageMissing)},
    {"HelpSystemNotStarted", TSetup::WithoutMachine, std::vector<std::string>(5, "The help system did not start."),
     {"Help system creation error: Unable to load JVM"}},
};

class TMainHelpTest : public TMainFormTest {
protected:
    // The fixture's installation with the build's runtime, jars and help
    // archive, and a JDK documentation folder in the package's layout.
    void MakeInstallation(TSetup setup)
    {
        const std::string built = TestInstallationPath();
        const std::string inst = Path("inst");
        if (setup != TSetup::WithoutMachine)
            std::filesystem::create_directory_symlink(built + "/JRE", inst + "/JRE");
        for (const auto& entry : std::filesystem::directory_iterator(built + "/classes"))
            if (entry.path().extension() == ".jar")
                std::filesystem::create_symlink(entry.path(), inst + "/classes/" + entry.path().filename().string());
        std::filesystem::create_directories(inst + "/help");
        std::filesystem::create_symlink(built + "/help/KorvexHelp.jar", inst + "/help/KorvexHelp.jar");
        if (setup != TSetup::WithoutHelpFile)
            std::ofstream(inst + "/help/version-doc.txt") << "Korvex: KorvexHelp.jar\njdk: jdk-api\n";
        const std::string api = Path("openjdk-17-doc/api");
        if (setup != TSetup::WithoutJdkDocumentation) {
            std::filesystem::create_directories(api + "/java.base/java/lang");
            std::ofstream(api + "/element-list") << "java.base\n";
            std::ofstream(api + "/index.html") << "<html><body><h1>Java SE 17 API</h1></body></html>";
            std::ofstream(api + "/java.base/java/lang/String.html") << "<html><body>String</body></html>";
        }
        std::filesystem::create_directory_symlink(api, inst + "/help/jdk-api");
        GetOptions()->InstallationPath = inst;
    }
    // Makes the machine of the installation (none without its runtime)
    // and the window over it.
    void StartWindow(TSetup setup)
    {
        MakeInstallation(setup);
        GetJavaVM();
        Make();
    }
    [[noreturn]] void CheckHelpState(const THelpStateCase& c)
    {
        TChildFailures check;
        StartWindow(c.Setup);
        std::vector<std::string> helpLines;
        for (const std::string& line : Lines())
            if (line.rfind("Help", 0) == 0)
                helpLines.push_back(line);
        check.Equal(helpLines.size(), c.Lines.size(), "number of help lines");
        for (std::size_t i = 0; i < std::min(helpLines.size(), c.Lines.size()); ++i)
            check.Equal(helpLines[i], c.Lines[i], "line " + std::to_string(i));
        for (std::size_t i = 0; i < std::size(HelpItemNames); ++i) {
            QAction* item = Window->Item(HelpItemNames[i]);
            check.Equal(item->isEnabled(), c.Tips[i].empty(), std::string(HelpItemNames[i]) + " enabled");
            check.Equal(FromQString(item->statusTip()), c.Tips[i], std::string(HelpItemNames[i]) + " tip");
        }
        // Without a display an enabled item still fails, and says so.
        if (c.Setup == TSetup::Complete) {
            Window->Item("UserManual1")->trigger();
            check.Equal(Boxes.size(), 1u, "boxes");
            if (!Boxes.empty())
                check.Equal(Boxes[0].Text, std::string("The user manual (help/UserManual/Search.html) cannot be shown."),
                            "box of a page the window cannot show");
        }
        check.Exit();
    }
};

// A grid of the display's pixels as the machine sees them: the share of
// pixels that differ from the commonest colour (text on a page, in
// thousandths; a blank screen or an empty window has none).
int ScreenInk(JNIEnv* env)
{
    env->PushLocalFrame(64);
    jclass robotClass = env->FindClass("java/awt/Robot");
    jobject robot = env->NewObject(robotClass, env->GetMethodID(robotClass, "<init>", "()V"));
    jclass rectangleClass = env->FindClass("java/awt/Rectangle");
    jobject screen =
        env->NewObject(rectangleClass, env->GetMethodID(rectangleClass, "<init>", "(IIII)V"), 0, 0, 800, 600);
    jmethodID capture = env->GetMethodID(robotClass, "createScreenCapture",
                                         "(Ljava/awt/Rectangle;)Ljava/awt/image/BufferedImage;");
    jobject image = robot && screen ? env->CallObjectMethod(robot, capture, screen) : nullptr;
    std::map<int, int> colours;
    int samples = 0;
    if (image) {
        jmethodID rgb = env->GetMethodID(env->FindClass("java/awt/image/BufferedImage"), "getRGB", "(II)I");
        for (int y = 0; y < 600; y += 3)
            for (int x = 0; x < 800; x += 3, ++samples)
                ++colours[env->CallIntMethod(image, rgb, x, y)];
    }
    if (env->ExceptionCheck())
        env->ExceptionClear();
    env->PopLocalFrame(nullptr);
    int commonest = 0;
    for (const auto& [colour, count] : colours)
        commonest = std::max(commonest, count);
    return samples == 0 ? 0 : (samples - commonest) * 1000 / samples;
}

// The showing help frame's place on the screen; false while none shows.
bool HelpFrameBounds(JNIEnv* env, QRect& bounds)
{
    env->PushLocalFrame(64);
    jclass frameClass = env->FindClass("java/awt/Frame");
    auto frames = static_cast<jobjectArray>(
        env->CallStaticObjectMethod(frameClass, env->GetStaticMethodID(frameClass, "getFrames", "()[Ljava/awt/Frame;")));
    jmethodID title = env->GetMethodID(frameClass, "getTitle", "()Ljava/lang/String;");
    jmethodID showing = env->GetMethodID(frameClass, "isShowing", "()Z");
    jmethodID place = env->GetMethodID(frameClass, "getBounds", "()Ljava/awt/Rectangle;");
    jclass rectangleClass = env->FindClass("java/awt/Rectangle");
    const auto field = [&](jobject rectangle, const char* name) {
        return env->GetIntField(rectangle, env->GetFieldID(rectangleClass, name, "I"));
    };
    bool found = false;
    for (jsize i = 0; frames && i < env->GetArrayLength(frames) && !found; ++i) {
        jobject frame = env->GetObjectArrayElement(frames, i);
        auto text = static_cast<jstring>(env->CallObjectMethod(frame, title));
        const char* chars = text ? env->GetStringUTFChars(text, nullptr) : nullptr;
        found = chars && std::string(chars) == "Help" && env->CallBooleanMethod(frame, showing);
        if (chars)
            env->ReleaseStringUTFChars(text, chars);
        if (!found)
            continue;
        jobject rectangle = env->CallObjectMethod(frame, place);
        bounds = QRect(field(rectangle, "x"), field(rectangle, "y"), field(rectangle, "width"),
                       field(rectangle, "height"));
    }
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        found = false;
    }
    env->PopLocalFrame(nullptr);
    return found;
}

bool HelpFrameShowing(JNIEnv* env)
{
    QRect bounds;
    return HelpFrameBounds(env, bounds);
}

class TMainHelpWindowTest : public TMainHelpTest {
protected:
    static constexpr const char* ChildMark = "KORVEX_HELP_TEST_CHILD";
    // The display is the parent's: it outlives the child and its machine.
    // The child, which runs the test again, finds it already there.
    static std::unique_ptr<TVirtualDisplay> ParentsDisplay()
    {
        if (std::getenv(ChildMark))
            return nullptr;
        auto display = std::make_unique<TVirtualDisplay>();
        ::setenv(ChildMark, "1", 1);
        return display;
    }
    [[noreturn]] void ShowTheManual()
    {
        TChildFailures check;
        check.True(std::getenv("DISPLAY") != nullptr, "a display");
        StartWindow(TSetup::Complete);
        JNIEnv* env = GetJavaVM()->GetEnv();
        check.True(env != nullptr, "machine");
        if (!env)
            check.Exit();
        check.Equal(ScreenInk(env), 0, "ink on the empty screen");
        Window->Item("UserManual1")->trigger();
        check.Equal(Boxes.size(), 0u, "boxes");
        // The manual's front page: text on the window's background.
        const ::testing::AssertionResult shows =
            WaitForEvent("the help window with the manual", [&] { return HelpFrameShowing(env) && ScreenInk(env) >= 10; });
        check.True(shows, "the help window shows the manual");
        if (!shows)
            std::cerr << "frame " << HelpFrameShowing(env) << ", ink " << ScreenInk(env) << "\n";
        // Each document of the installation is shown.
        for (const auto& [document, page] : std::vector<std::pair<std::string, std::string>>{
                 {"Korvex_API", "TOC"}, {"Korvex_API", "Index"}, {"Main", "Search"}, {"UserManual", "Search"},
                 {"jdk_API", ""}}) {
            const bool shown = page.empty() ? DisplayHelp(document) : DisplayHelp(document, page);
            check.True(shown, "DisplayHelp " + document + " " + page);
        }
        Window.reset();
        check.Exit();
    }
};

TEST_F(TMainHelpWindowTest, UserManualOpensTheHelpWindowWithItsPage)
{
    const std::unique_ptr<TVirtualDisplay> display = ParentsDisplay();
    ASSERT_TRUE(!display || display->Running()) << "Xvfb is needed";
    RUN_IN_OWN_PROCESS([this] { ShowTheManual(); });
    ::unsetenv(ChildMark);
}

// The IDE stands in the screen's lower right part, away from the middle of
// the screen: the help window opens over the IDE, wholly on the screen.
TEST_F(TMainHelpWindowTest, TheHelpWindowOpensOverTheMainWindow)
{
    const std::unique_ptr<TVirtualDisplay> display = ParentsDisplay();
    ASSERT_TRUE(!display || display->Running()) << "Xvfb is needed";
    RUN_IN_OWN_PROCESS([this] {
        TChildFailures check;
        StartWindow(TSetup::Complete);
        JNIEnv* env = GetJavaVM()->GetEnv();
        check.True(env != nullptr, "machine");
        if (!env)
            check.Exit();
        Window->setGeometry(760, 480, 500, 500);
        Window->show();
        check.True(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()), "the window shows");
        const QRect ide = Window->frameGeometry();
        Window->Item("UserManual1")->trigger();
        QRect help;
        check.True(WaitForEvent("the help window", [&] { return HelpFrameBounds(env, help); }), "the help window shows");
        const QRect screen(0, 0, 1280, 1024); // the virtual display's
        check.True(ide.contains(help.center()), "the help window's middle over the IDE");
        check.True(screen.contains(help), "the help window wholly on the screen");
        std::cerr << "IDE " << ide.x() << "," << ide.y() << " " << ide.width() << "x" << ide.height() << ", help "
                  << help.x() << "," << help.y() << " " << help.width() << "x" << help.height() << "\n";
        Window.reset();
        check.Exit();
    });
    ::unsetenv(ChildMark);
}

class HelpStateTest : public TMainHelpTest, public ::testing::WithParamInterface<THelpStateCase> {};

TEST_P(HelpStateTest, ItemsTipsAndLines)
{
    ::unsetenv("DISPLAY");
    RUN_IN_OWN_PROCESS([this] { CheckHelpState(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Installations, HelpStateTest, ::testing::ValuesIn(HelpStateCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
