#include "designerjvm.h"

#include <cstdlib>
#include <stdexcept>

namespace {

std::string InstallTree()
{
    return KORVEX_TEST_INSTALL_TREE;
}

JavaVM* CreateJvm()
{
    static std::string classPath = "-Djava.class.path=" + InstallTree() + "/classes/VardanePanelcraft.jar";
    static std::string headless = "-Djava.awt.headless=true";
    JavaVMOption options[2];
    options[0].optionString = classPath.data();
    options[1].optionString = headless.data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_2;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK)
        throw std::runtime_error("no virtual machine");
    return vm;
}

} // namespace

QCoreApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "test_designernatives";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

JavaVM* TestJvm()
{
    static JavaVM* vm = CreateJvm();
    return vm;
}

JNIEnv* TestEnv()
{
    JNIEnv* env = nullptr;
    if (TestJvm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) == JNI_OK)
        return env;
    TestJvm()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    return env;
}

jclass DesignerClass()
{
    static jclass cls = [] {
        JNIEnv* env = TestEnv();
        const jclass local = env->FindClass("vardaneBlackboxes/panelcraft/Panelcraft");
        if (!local) {
            env->ExceptionDescribe();
            throw std::runtime_error("no designer class");
        }
        return static_cast<jclass>(env->NewGlobalRef(local));
    }();
    return cls;
}

jobject NewDesigner()
{
    JNIEnv* env = TestEnv();
    const jmethodID init = env->GetMethodID(DesignerClass(), "<init>", "(Ljava/lang/String;I)V");
    const jobject local = env->NewObject(DesignerClass(), init, env->NewStringUTF("/opt/korvex/"), 0);
    if (!local) {
        env->ExceptionDescribe();
        throw std::runtime_error("no designer");
    }
    return env->NewGlobalRef(local);
}

TStandInMain::TStandInMain()
    : Window("TfrmMain", "Korvex", [this](UINT msg, WPARAM w, LPARAM l) { return Handle(msg, w, l); })
{
}

std::vector<TRecorded> TStandInMain::Messages() const
{
    const std::lock_guard guard(Lock);
    return Recorded;
}

void TStandInMain::Clear()
{
    const std::lock_guard guard(Lock);
    Recorded.clear();
}

LRESULT TStandInMain::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TRecorded r;
    r.Msg = msg;
    r.wParam = wParam;
    r.lParam = lParam;
    r.Thread = std::this_thread::get_id();
    LRESULT result = 0;
    JNIEnv* env = TestEnv();
    switch (msg) {
    case MsgNewControl:
        if (wParam == 0) {
            r.Text = reinterpret_cast<const char*>(lParam);
            result = UsedNames.count(r.Text) ? 1 : 0;
        } else {
            const auto* pair = reinterpret_cast<const TNamePair*>(lParam);
            r.Text = pair->Name;
            r.Type = pair->Type;
            r.GlobalRef = env->GetObjectRefType(reinterpret_cast<jobject>(wParam)) != JNIInvalidRefType;
            UsedNames.insert(r.Text);
        }
        break;
    case MsgUpdateSymbolNameTable: {
        const auto* pair = reinterpret_cast<const TNamePair*>(lParam);
        r.Text = pair->Name;
        r.Type = pair->Type;
        r.GlobalRef = env->GetObjectRefType(reinterpret_cast<jobject>(wParam)) != JNIInvalidRefType;
        break;
    }
    case MsgRemoveCurrentControl: {
        // As the IDE does it: read the control's name later, then let go.
        const auto control = reinterpret_cast<jobject>(lParam);
        r.GlobalRef = env->GetObjectRefType(control) == JNIGlobalRefType;
        if (r.GlobalRef) {
            const jclass cls = env->GetObjectClass(control);
            const auto name = static_cast<jstring>(
                env->CallObjectMethod(control, env->GetMethodID(cls, "getName", "()Ljava/lang/String;")));
            const char* chars = env->GetStringUTFChars(name, nullptr);
            r.Text = chars;
            env->ReleaseStringUTFChars(name, chars);
            env->DeleteGlobalRef(control);
            UsedNames.erase(r.Text); // the IDE removes the symbol
        }
        break;
    }
    case MsgPropertyEditorResult:
        if (wParam)
            r.WText = reinterpret_cast<const char*>(wParam);
        if (lParam)
            r.Text = reinterpret_cast<const char*>(lParam);
        break;
    case MsgIsEventHandled:
        r.Text = reinterpret_cast<const char*>(lParam);
        result = reinterpret_cast<LRESULT>(EventAnswer);
        break;
    case MsgFormChanged:
    case MsgDeleteControl:
        r.Text = reinterpret_cast<const char*>(lParam);
        break;
    case MsgIsControlKept:
        r.Text = reinterpret_cast<const char*>(lParam);
        result = KeptControls.count(r.Text) ? 1 : 0;
        break;
    default:
        break;
    }
    const std::lock_guard guard(Lock);
    Recorded.push_back(r);
    return result;
}
