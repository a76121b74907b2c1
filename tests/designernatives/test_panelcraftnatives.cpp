#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <sstream>

#include "designerjvm.h"
#include "platform/win/fixedpath.h"
#include "platform/win/registry.h"

namespace {

class TTempDir {
public:
    TTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvex-designer-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            Path = pattern;
    }
    ~TTempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    const std::string& Name() const { return Path; }

private:
    std::string Path;
};

// Set before the library loads, so its log lands in a directory of ours.
const TTempDir& Drive()
{
    static TTempDir drive;
    static const bool set = (::setenv("KORVEX_DRIVE_C", drive.Name().c_str(), 1), true);
    (void)set;
    return drive;
}

std::string DebugLogText()
{
    std::ifstream in(MapFixedLocation("c:\\DebugLog.log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DesignerJvm : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        Drive();
        TestApp();
        Designer = NewDesigner();
    }

    JNIEnv* Env() { return TestEnv(); }
    jmethodID Method(const char* name, const char* sig)
    {
        const jmethodID id = Env()->GetMethodID(DesignerClass(), name, sig);
        EXPECT_NE(id, nullptr) << name << sig;
        return id;
    }
    jstring Str(const char* text) { return text ? Env()->NewStringUTF(text) : nullptr; }
    std::string Text(jstring s)
    {
        if (!s)
            return "<null>";
        const char* chars = Env()->GetStringUTFChars(s, nullptr);
        std::string text = chars;
        Env()->ReleaseStringUTFChars(s, chars);
        return text;
    }
    jobject NewButton(const char* name)
    {
        const jclass cls = Env()->FindClass("javax/swing/JButton");
        const jobject button = Env()->NewObject(cls, Env()->GetMethodID(cls, "<init>", "()V"));
        Env()->CallVoidMethod(button, Env()->GetMethodID(cls, "setName", "(Ljava/lang/String;)V"), Str(name));
        return button;
    }
    static inline jobject Designer = nullptr;
};

class DesignerNatives : public DesignerJvm {
public:
    // Posted messages arrive once the event loop runs; sent ones are there at once.
    std::vector<TRecorded> Delivered()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return Main.Messages();
    }

    TStandInMain Main;
};

using DesignerWithoutMainWindow = DesignerJvm;

struct TNativeCase {
    const char* Label;
    std::function<std::string(DesignerNatives&)> Call; // the answer Java gets, as text
    std::string Answer;
    bool Sends;       // false: nothing reaches the window
    bool Posted;      // arrives only through the event loop
    UINT Msg;
    std::string Text; // lParam's text (or the pair's name)
    std::string Type;
    std::string WText;
};

} // namespace

TEST_F(DesignerNatives, EachNativeSendsOrPostsItsMessage)
{
    const std::string longName(5000, 'x');
    const std::string awkward = "Kn\xc3\xb6pfe\xc0\x80z"; // U+00F6 and the modified form of U+0000
    Main.UsedNames = {"button1"};
    static const char handlerName[] = "button1_actionPerformed";
    Main.EventAnswer = handlerName;
    jobject self = Designer;
    auto callVoid = [self](const char* name, const char* sig, auto... args) {
        return [=](DesignerNatives& t) {
            t.Env()->CallVoidMethod(self, t.Method(name, sig), args(t)...);
            return std::string("void");
        };
    };
    auto str = [](const char* text) { return [text](DesignerNatives& t) { return t.Str(text); }; };
    auto none = [](DesignerNatives&) { return static_cast<jobject>(nullptr); };
    auto button = [](DesignerNatives& t) { return t.NewButton("button7"); };

    const std::vector<TNativeCase> cases = {
        {"SetCurrentControl posts 0, 0",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallBooleanMethod(self, t.Method("SetCurrentControl", "(Ljava/lang/String;)Z"),
                                                              t.Str("button1")));
         },
         "1", true, true, MsgSetCurrentControl, "", "", ""},
        {"TriggerDefaultEventHandler posts",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallBooleanMethod(self, t.Method("TriggerDefaultEventHandler", "()Z")));
         },
         "1", true, true, MsgTriggerDefaultEventHandler, "", "", ""},
        {"TriggerDefaultPropertyEditor posts",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallBooleanMethod(self, t.Method("TriggerDefaultPropertyEditor", "()Z")));
         },
         "1", true, true, MsgTriggerDefaultPropertyEditor, "", "", ""},
        {"AddNewControl sends the pair",
         callVoid("AddNewControl", "(Ljava/lang/Object;Ljava/lang/String;Ljava/lang/String;)V", button,
                  str("button7"), str("javax.swing.JButton")),
         "void", true, false, MsgNewControl, "button7", "javax.swing.JButton", ""},
        {"AddNewControl without a control sends nothing",
         callVoid("AddNewControl", "(Ljava/lang/Object;Ljava/lang/String;Ljava/lang/String;)V", none, str("b"),
                  str("t")),
         "void", false, false, 0, "", "", ""},
        {"AddNewControl without a name sends nothing",
         callVoid("AddNewControl", "(Ljava/lang/Object;Ljava/lang/String;Ljava/lang/String;)V", button, str(nullptr),
                  str("t")),
         "void", false, false, 0, "", "", ""},
        {"AddNewControl without a type sends nothing",
         callVoid("AddNewControl", "(Ljava/lang/Object;Ljava/lang/String;Ljava/lang/String;)V", button, str("b"),
                  str(nullptr)),
         "void", false, false, 0, "", "", ""},
        {"IsNameUsed of a used name",
         [&](DesignerNatives& t) {
             return std::to_string(
                 t.Env()->CallBooleanMethod(self, t.Method("IsNameUsed", "(Ljava/lang/String;)Z"), t.Str("button1")));
         },
         "1", true, false, MsgNewControl, "button1", "", ""},
        {"IsNameUsed of a fresh name",
         [&](DesignerNatives& t) {
             return std::to_string(
                 t.Env()->CallBooleanMethod(self, t.Method("IsNameUsed", "(Ljava/lang/String;)Z"), t.Str("label9")));
         },
         "0", true, false, MsgNewControl, "label9", "", ""},
        {"IsNameUsed of a long name",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallBooleanMethod(self, t.Method("IsNameUsed", "(Ljava/lang/String;)Z"),
                                                              t.Str(longName.c_str())));
         },
         "0", true, false, MsgNewControl, longName, "", ""},
        {"IsNameUsed of null sends nothing",
         [&](DesignerNatives& t) {
             return std::to_string(
                 t.Env()->CallBooleanMethod(self, t.Method("IsNameUsed", "(Ljava/lang/String;)Z"), nullptr));
         },
         "0", false, false, 0, "", "", ""},
        {"IsControlKept asks with the name",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallBooleanMethod(self, t.Method("IsControlKept", "(Ljava/lang/String;)Z"),
                                                              t.Str("label1")));
         },
         "0", true, false, MsgIsControlKept, "label1", "", ""},
        {"IsControlKept of null sends nothing",
         [&](DesignerNatives& t) {
             return std::to_string(
                 t.Env()->CallBooleanMethod(self, t.Method("IsControlKept", "(Ljava/lang/String;)Z"), nullptr));
         },
         "0", false, false, 0, "", "", ""},
        {"DeleteControl sends the name",
         callVoid("DeleteControl", "(Ljava/lang/String;)V", str(awkward.c_str())), "void", true, false,
         MsgDeleteControl, awkward, "", ""},
        {"DeleteControl of null sends nothing", callVoid("DeleteControl", "(Ljava/lang/String;)V", str(nullptr)),
         "void", false, false, 0, "", "", ""},
        {"RemoveCurrentControl posts a global reference",
         callVoid("RemoveCurrentControl", "(Ljava/lang/Object;)V", button), "void", true, true,
         MsgRemoveCurrentControl, "button7", "", ""},
        {"RemoveCurrentControl of null posts nothing",
         callVoid("RemoveCurrentControl", "(Ljava/lang/Object;)V", none), "void", false, false, 0, "", "", ""},
        {"SetPropertyEditorResult sends both texts",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallLongMethod(
                 self, t.Method("SetPropertyEditorResult", "(Ljava/lang/String;Ljava/lang/String;)J"),
                 t.Str("text"), t.Str("Press me")));
         },
         "0", true, false, MsgPropertyEditorResult, "Press me", "", "text"},
        {"SetPropertyEditorResult with one null sends 0, 0",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallLongMethod(
                 self, t.Method("SetPropertyEditorResult", "(Ljava/lang/String;Ljava/lang/String;)J"),
                 t.Str("text"), nullptr));
         },
         "0", true, false, MsgPropertyEditorResult, "", "", ""},
        {"IsEventHandled answers the window's text",
         [&](DesignerNatives& t) {
             return t.Text(static_cast<jstring>(t.Env()->CallObjectMethod(
                 self, t.Method("IsEventHandled", "(Ljava/lang/String;)Ljava/lang/String;"), t.Str("actionPerformed"))));
         },
         handlerName, true, false, MsgIsEventHandled, "actionPerformed", "", ""},
        {"IsEventHandled of null sends nothing",
         [&](DesignerNatives& t) {
             return t.Text(static_cast<jstring>(t.Env()->CallObjectMethod(
                 self, t.Method("IsEventHandled", "(Ljava/lang/String;)Ljava/lang/String;"), nullptr)));
         },
         "<null>", false, false, 0, "", "", ""},
        {"createNewForm sends",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallLongMethod(self, t.Method("createNewForm", "()J")));
         },
         "0", true, false, MsgCreateNewForm, "", "", ""},
        {"notifyFormChanged sends the form name",
         callVoid("notifyFormChanged", "(Ljava/lang/String;)V", str("frmOrders")), "void", true, false, MsgFormChanged,
         "frmOrders", "", ""},
        {"UpdateSymbolNameTable sends name and class",
         callVoid("UpdateSymbolNameTable", "(Ljava/lang/Object;)V", button), "void", true, false,
         MsgUpdateSymbolNameTable, "button7", "javax.swing.JButton", ""},
        {"UpdateSymbolNameTable of a nameless component sends nothing",
         callVoid("UpdateSymbolNameTable", "(Ljava/lang/Object;)V",
                  [](DesignerNatives& t) {
                      const jclass cls = t.Env()->FindClass("javax/swing/JLabel");
                      return t.Env()->NewObject(cls, t.Env()->GetMethodID(cls, "<init>", "()V"));
                  }),
         "void", false, false, 0, "", "", ""},
        {"UpdateSymbolNameTable of null sends nothing",
         callVoid("UpdateSymbolNameTable", "(Ljava/lang/Object;)V", none), "void", false, false, 0, "", "", ""},
        {"CurrentFormMoved posts", callVoid("CurrentFormMoved", "()V"), "void", true, true, MsgSetCurrentControl, "",
         "", ""},
        {"CurrentFormResized sends",
         [&](DesignerNatives& t) {
             return std::to_string(t.Env()->CallLongMethod(self, t.Method("CurrentFormResized", "()J")));
         },
         "0", true, false, MsgCurrentFormResized, "", "", ""},
    };

    for (const TNativeCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Main.Clear();
        const std::string answer = c.Call(*this);
        ASSERT_FALSE(Env()->ExceptionCheck());
        EXPECT_EQ(answer, c.Answer);
        EXPECT_EQ(Main.Messages().size(), c.Sends && !c.Posted ? 1u : 0u) << "before the event loop";
        const auto got = Delivered();
        ASSERT_EQ(got.size(), c.Sends ? 1u : 0u);
        if (!c.Sends)
            continue;
        const TRecorded& r = got.front();
        EXPECT_EQ(r.Msg, c.Msg);
        EXPECT_EQ(r.Text, c.Text);
        EXPECT_EQ(r.Type, c.Type);
        EXPECT_EQ(r.WText, c.WText);
        if (c.Text.empty() && c.WText.empty()) {
            EXPECT_EQ(r.wParam, 0u);
            EXPECT_EQ(r.lParam, 0);
        }
        if (c.Msg == MsgNewControl) {
            EXPECT_EQ(r.wParam != 0, !c.Type.empty()) << "wParam is the designer only when adding";
            EXPECT_EQ(r.GlobalRef, !c.Type.empty());
        }
        if (c.Msg == MsgUpdateSymbolNameTable || c.Msg == MsgRemoveCurrentControl) {
            EXPECT_TRUE(r.GlobalRef);
        }
    }
}

TEST_F(DesignerWithoutMainWindow, SentMessagesAnswerZeroAndNothingCrosses)
{
    ASSERT_EQ(FindWindow("TfrmMain", nullptr), nullptr);
    const jobject button = NewButton("button3");
    EXPECT_FALSE(Env()->CallBooleanMethod(Designer, Method("IsNameUsed", "(Ljava/lang/String;)Z"), Str("button1")));
    EXPECT_EQ(Env()->CallObjectMethod(Designer, Method("IsEventHandled", "(Ljava/lang/String;)Ljava/lang/String;"),
                                      Str("actionPerformed")),
              nullptr);
    EXPECT_FALSE(Env()->CallBooleanMethod(Designer, Method("SetCurrentControl", "(Ljava/lang/String;)Z"), Str("b")));
    // A reference nobody will receive is let go at once, not leaked.
    Env()->CallVoidMethod(Designer, Method("RemoveCurrentControl", "(Ljava/lang/Object;)V"), button);
    Env()->CallVoidMethod(Designer, Method("AddNewControl", "(Ljava/lang/Object;Ljava/lang/String;Ljava/lang/String;)V"),
                          button, Str("b"), Str("t"));
    EXPECT_EQ(Env()->CallLongMethod(Designer, Method("createNewForm", "()J")), 0);
    EXPECT_FALSE(Env()->ExceptionCheck());
}

namespace {

void PutInstallationPath(const char* value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vardane\\Korvex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    if (value)
        RegSetValueEx(key, "Installation Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                      static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
}

} // namespace

TEST_F(DesignerWithoutMainWindow, KorvexPathComesFromTheMachineKeyWithOneTrailingSeparator)
{
    struct TCase {
        const char* Label;
        bool MakeKey;
        const char* Stored;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"no key", false, nullptr, ""},
        {"key without the value", true, nullptr, ""},
        {"folder without separator", true, "/opt/korvex", "/opt/korvex/"},
        {"folder with separator", true, "/opt/korvex/", "/opt/korvex/"},
        {"Windows folder", true, "C:\\Korvex\\", "C:/Korvex/"},
    };
    const jmethodID getPath = Method("GetKorvexPath", "()Ljava/lang/String;");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TTempDir registry;
        ::setenv("KORVEX_REGISTRY_DIR", registry.Name().c_str(), 1);
        ::unsetenv("KORVEX_REGISTRY_DIR_HKLM");
        if (c.MakeKey)
            PutInstallationPath(c.Stored);
        EXPECT_EQ(Text(static_cast<jstring>(Env()->CallObjectMethod(Designer, getPath))), c.Expected);
        ::unsetenv("KORVEX_REGISTRY_DIR");
    }
}

TEST_F(DesignerNatives, DebugLogLinesOfTheDesigner)
{
    Env()->CallVoidMethod(Designer, Method("NativeDebugOut", "(Ljava/lang/String;I)V"), Str("palette ready"), 42);
    Env()->CallVoidMethod(Designer, Method("NativeDebugOut", "(Ljava/lang/String;I)V"), nullptr, 0);
    Env()->CallVoidMethod(Designer, Method("notifyFormChanged", "(Ljava/lang/String;)V"), Str("frmMain"));
    const std::string log = DebugLogText();
    EXPECT_NE(log.find("Panelcraft Log: palette ready\nPanelcraft Log: \nPanelcraft Log: Current Form = frmMain\n"),
              std::string::npos)
        << log;
}

// A send from a thread of the machine waits for the main thread's event loop
// and gives the handler's answer back.
TEST_F(DesignerNatives, SendFromAnotherThreadReturnsTheHandlersAnswer)
{
    Main.UsedNames = {"textField1"};
    std::atomic<int> answer{-1};
    std::thread other([&] {
        JNIEnv* env = TestEnv();
        const jmethodID isNameUsed = env->GetMethodID(DesignerClass(), "IsNameUsed", "(Ljava/lang/String;)Z");
        answer = env->CallBooleanMethod(Designer, isNameUsed, env->NewStringUTF("textField1"));
        TestJvm()->DetachCurrentThread();
    });
    EXPECT_TRUE(PumpUntil("the designer's answer", [&] { return answer != -1; }));
    other.join();
    EXPECT_EQ(answer, 1);
    const auto got = Main.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Thread, std::this_thread::get_id());
}

// The IDE's calls on the main thread while a user action on another thread
// places a component (and so sends 4029 twice): nothing may wait for the
// other side.
TEST_F(DesignerNatives, IdeCallsDuringAPlacementDoNotDeadlock)
{
    JNIEnv* env = Env();
    const jobject designer = env->NewGlobalRef(NewDesigner());
    env->CallVoidMethod(designer, Method("NewPanelcraft", "(Ljava/lang/String;)V"), Str("Form1"));
    std::atomic<bool> placed{false};
    std::atomic<bool> watchdogDone{false};
    std::thread watchdog([&] {
        // The pump gives up at the limit; only a deadlock, which it cannot
        // end, outlasts the limit twice.
        const auto finished = [&] { return watchdogDone.load(); };
        if (!WaitUntil("the placements", finished) && !WaitUntil("the placements", finished)) {
            std::fprintf(stderr, "deadlock between the designer and the main thread\n");
            std::_Exit(3);
        }
    });
    std::thread user([&] {
        JNIEnv* tenv = TestEnv();
        const jmethodID place =
            tenv->GetMethodID(DesignerClass(), "placeComponent", "(Ljava/lang/String;II)Ljava/awt/Component;");
        for (int i = 0; i < 5; ++i)
            tenv->CallObjectMethod(designer, place, tenv->NewStringUTF("javax.swing.JButton"), 10 * i, 10);
        placed = true;
        TestJvm()->DetachCurrentThread();
    });
    const jmethodID properties =
        Method("getProperties", "()[LvardaneBlackboxes/panelcraft/Panelcraft$JVDJavaType;");
    const jmethodID update = Method("UpdateAllSymbols", "()V");
    const jmethodID editor = Method("InvokePropertyEditor", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    const ::testing::AssertionResult done = PumpUntil("the five placements", [&] {
        env->PushLocalFrame(16);
        env->CallObjectMethod(designer, properties);
        env->CallVoidMethod(designer, update);
        env->CallVoidMethod(designer, editor, Str("text"), Str("java.lang.String"), Str("OK"));
        env->PopLocalFrame(nullptr);
        return placed.load();
    });
    user.join();
    watchdogDone = true;
    watchdog.join();
    ASSERT_TRUE(done);
    EXPECT_FALSE(env->ExceptionCheck());
    QCoreApplication::processEvents();
    int added = 0;
    std::set<std::string> names;
    for (const TRecorded& r : Main.Messages())
        if (r.Msg == MsgNewControl && r.wParam != 0) {
            ++added;
            names.insert(r.Text);
        }
    EXPECT_EQ(added, 5);
    EXPECT_EQ(names.size(), 5u) << "every placed component got a name of its own";
    env->CallVoidMethod(designer, Method("DestroyPanelcraft", "()V"));
    env->DeleteGlobalRef(designer);
}

// What a user's actions and a stored form's loading tell the main window.
TEST_F(DesignerNatives, ActionsAndLoadingReachTheMainWindowInOrder)
{
    JNIEnv* env = Env();
    const jobject designer = env->NewGlobalRef(NewDesigner());
    env->CallVoidMethod(designer, Method("NewPanelcraft", "(Ljava/lang/String;)V"), Str("Form1"));
    Main.UsedNames = {"button1"}; // the unit has it already, though the form does not
    const jmethodID place = Method("placeComponent", "(Ljava/lang/String;II)Ljava/awt/Component;");
    const jobject button = env->CallObjectMethod(designer, place, Str("javax.swing.JButton"), 5, 5);
    env->CallObjectMethod(designer, place, Str("javax.swing.JLabel"), 5, 40);
    env->CallVoidMethod(designer, Method("select", "(Ljava/awt/Component;)V"), button);
    // The IDE asks before the control goes: kept, nothing is removed.
    Main.KeptControls = {"button2"};
    env->CallVoidMethod(designer, Method("deleteSelection", "()V"));
    Main.KeptControls.clear();
    env->CallVoidMethod(designer, Method("deleteSelection", "()V"));
    Delivered(); // the IDE handles the removal before the user's next action
    env->CallVoidMethod(designer, place, Str("javax.swing.JButton"), 5, 70);
    auto got = Delivered();
    std::vector<std::string> seen;
    for (const TRecorded& r : got)
        seen.push_back(std::to_string(r.Msg) + (r.Text.empty() ? "" : " " + r.Text) + (r.Type.empty() ? "" : " " + r.Type));
    const std::vector<std::string> expected = {
        "4029 button1",                          // taken in the unit
        "4029 button2",                          // free
        "4029 button2 javax.swing.JButton",      // added
        "4029 label1", "4029 label1 javax.swing.JLabel",
        "4039 button2", "4039 button2",          // asked twice: kept, then let go
        "4029 button1",                          // still taken in the unit
        "4029 button2", "4029 button2 javax.swing.JButton", // free again after the removal
        "4025", "4025", "4025", "4030 button2", "4025", "4025",
    };
    // Sends arrive at once, posts when the loop runs: compare each kind in order.
    std::vector<std::string> sent;
    std::vector<std::string> posted;
    const auto isSent = [](const std::string& s) { return s.rfind("4029", 0) == 0 || s.rfind("4039", 0) == 0; };
    for (const std::string& s : seen)
        (isSent(s) ? sent : posted).push_back(s);
    std::vector<std::string> expectedSent;
    std::vector<std::string> expectedPosted;
    for (const std::string& s : expected)
        (isSent(s) ? expectedSent : expectedPosted).push_back(s);
    EXPECT_EQ(sent, expectedSent);
    EXPECT_EQ(posted, expectedPosted);
    for (const TRecorded& r : got)
        if (r.Msg == MsgRemoveCurrentControl) {
            EXPECT_TRUE(r.GlobalRef);
        }

    TTempDir dir;
    const std::string file = dir.Name() + "/Form1.kxm";
    env->CallVoidMethod(designer, Method("SaveCurrentForm", "(Ljava/lang/String;Ljava/lang/String;)V"),
                        Str(file.c_str()), Str("Form1"));
    ASSERT_FALSE(env->ExceptionCheck());
    Main.Clear();
    const jobject loaded = env->NewGlobalRef(NewDesigner());
    env->CallVoidMethod(loaded, Method("LoadPanelcraft", "(Ljava/lang/String;)V"), Str(file.c_str()));
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(Delivered().empty()) << "loading tells the IDE nothing";
    env->CallVoidMethod(loaded, Method("UpdateAllSymbols", "()V"));
    std::vector<std::string> symbols;
    for (const TRecorded& r : Delivered()) {
        EXPECT_EQ(r.Msg, MsgUpdateSymbolNameTable);
        symbols.push_back(r.Text + " " + r.Type);
    }
    EXPECT_EQ(symbols, (std::vector<std::string>{"label1 javax.swing.JLabel", "button2 javax.swing.JButton"}));
    for (const jobject d : {designer, loaded}) {
        env->CallVoidMethod(d, Method("DestroyPanelcraft", "()V"));
        env->DeleteGlobalRef(d);
    }
}
