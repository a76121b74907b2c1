#include "windowdesignertest.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <cstdarg>
#include <filesystem>
#include <regex>
#include <sstream>

#include "flowchart/chartservices.h"
#include "flowchart/inlinecodecache.h"
#include "ide/parametergrid.h"
#include "javatools/embeddedjavaservices.h"
#include "javatools/javapanelcraft.h"
#include "javatools/jniframe.h"
#include "javatools/vdformcache.h"
#include "language/applicationbuilder.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/newapplication.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/treeview.h"
#include "tests/eventwait.h"
#include "tests/testdir.h"
#include "xtopwindows.h"

namespace {

// Java's machine draws on the display its first window opened on, for the
// process: only the process's first test may have a display of its own.
bool JavaDisplayTaken = false;

std::string Joined(const std::vector<int>& numbers)
{
    std::string text;
    for (const int n : numbers)
        text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}

// The fields of a form file's line, unescaped.
std::vector<std::string> FormFileFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
            continue;
        }
        if (c != '\\' || i + 1 >= line.size()) {
            fields.back() += c;
            continue;
        }
        const char next = line[++i];
        fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return fields;
}

std::vector<int> Numbers(const std::vector<std::string>& words, std::size_t from, std::size_t count)
{
    std::vector<int> numbers;
    for (std::size_t i = from; i < from + count && i < words.size(); ++i)
        numbers.push_back(std::stoi(words[i]));
    return numbers;
}

// A Java string literal's text ("\"" and "\\" and \uXXXX escapes) as the
// designer's Latin-1.
std::string LiteralText(const std::string& literal)
{
    std::string text;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\' || i + 1 >= literal.size()) {
            text += literal[i];
            continue;
        }
        const char next = literal[++i];
        if (next == 'u' && i + 4 < literal.size()) {
            text += static_cast<char>(std::stoi(literal.substr(i + 1, 4), nullptr, 16));
            i += 4;
            continue;
        }
        text += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return text;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const TFormView& view)
{
    out << view.Name << " \"" << view.Title << "\" [" << Joined(view.Bounds) << "]";
    for (const TFormControl& control : view.Controls)
        out << "\n  " << control.Class << " " << control.Name << " [" << Joined(control.Bounds) << "] \""
            << control.Text << "\"";
    return out;
}

void TWindowDesignerTest::SetUp()
{
    if (WithDisplay()) {
        if (std::exchange(JavaDisplayTaken, true)) {
            Skipped = true;
            GTEST_SKIP() << "Java's windows stay on an earlier test's display: run each test with a display in a "
                            "process of its own, as ctest does";
        }
        Display = std::make_unique<TVirtualDisplay>(true);
        ASSERT_TRUE(Display->Running()) << "Xvfb is needed";
    } else {
        ::unsetenv("DISPLAY");
    }
    TMainFormTest::SetUp();
    StartBuildTreeMachine();
    ASSERT_NE(GetJavaVM()->GetEnv(), nullptr);
    InstallChartServices();
    InstallFormCacheFactory();
    InstallJavaFormDesignerService();
    if (WithJavaBuild())
        InstallJavaBuild();
    if (WithDisplay() && WithWindowManager()) {
        Manager = ManagingWindowManager();
        ASSERT_NE(Manager, nullptr) << "openbox is needed and never took the display";
    }
    ASSERT_NO_FATAL_FAILURE(BeforeMake());
    Make();
    Settle();
}

void TWindowDesignerTest::InstallJavaBuild()
{
    const std::string classes = Path("inst/classes");
    for (const auto& entry : std::filesystem::directory_iterator(TestInstallationPath() + "/classes"))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), classes + "/" + entry.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
    GetOptions()->ClassPath = classes;
    Folder = Path("projects") + "/";
    std::filesystem::create_directories(Folder);
    GetOptions()->DefaultProjectPath = Folder;
    InstallJavaServices();
    InstallJavaGeneration();
}

void TWindowDesignerTest::TearDown()
{
    if (Skipped)
        return;
    Window.reset();
    if (WithJavaBuild()) {
        RemoveJavaGeneration();
        RemoveJavaServices();
    }
    RemoveJavaFormDesignerService();
    RemoveFormCacheFactory();
    RemoveChartServices();
    TMainFormTest::TearDown();
    Manager.reset();
}

JNIEnv* Env()
{
    return GetJavaVM()->GetEnv();
}

jobject CallObject(jobject target, const char* name, const char* signature, ...)
{
    JNIEnv* env = Env();
    const jclass cls = env->GetObjectClass(target);
    const jmethodID method = env->GetMethodID(cls, name, signature);
    env->DeleteLocalRef(cls);
    if (!method) {
        env->ExceptionClear();
        return nullptr;
    }
    va_list arguments;
    va_start(arguments, signature);
    const jobject result = env->CallObjectMethodV(target, method, arguments);
    va_end(arguments);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        return nullptr;
    }
    return result;
}

int CallInt(jobject target, const char* name)
{
    JNIEnv* env = Env();
    const jclass cls = env->GetObjectClass(target);
    const jmethodID method = env->GetMethodID(cls, name, "()I");
    env->DeleteLocalRef(cls);
    return method ? env->CallIntMethod(target, method) : -1;
}

std::string CallText(jobject target, const char* name)
{
    const auto text = static_cast<jstring>(CallObject(target, name, "()Ljava/lang/String;"));
    if (!text)
        return {};
    const char* chars = Env()->GetStringUTFChars(text, nullptr);
    std::string result = Utf8ToLatin1(chars);
    Env()->ReleaseStringUTFChars(text, chars);
    return result;
}

void TWindowDesignerTest::NewHello()
{
    ModalAnswer = [](QWidget& form) {
        auto* dialog = dynamic_cast<TfrmNewApplication*>(&form);
        if (!dialog)
            return int(mrCancel);
        dialog->edApplicationName->setText("Hello");
        dialog->edTitle->setText("Hello");
        return int(mrOk);
    };
    Window->Item("NewApplication1")->trigger();
    ModalAnswer = {};
    ASSERT_NE(Window->GetProject(), nullptr);
    Window->GetProject()->SetProjectPath(Folder + "Hello.mpj");
    Settle();
}

TMosUnit* TWindowDesignerTest::NewForm()
{
    Window->Item("NewForm1")->trigger();
    Settle();
    return Window->GetDesigner() ? Window->GetDesigner()->GetUnit() : nullptr;
}

TMosUnit* TWindowDesignerTest::Unit(const std::string& name) const
{
    return Window->GetProject() ? Window->GetProject()->FindUnit(name) : nullptr;
}

CPanelcraft* TWindowDesignerTest::DesignerOf(const std::string& formName) const
{
    TMosUnit* unit = Unit(formName);
    VDFormCacheBase* cache = Window->GetProject() ? Window->GetProject()->GetFormCache() : nullptr;
    return unit && cache ? cache->GetDesigner(unit) : nullptr;
}

jobject TWindowDesignerTest::DesignForm(const std::string& formName) const
{
    auto* designer = dynamic_cast<CJavaPanelcraft*>(DesignerOf(formName));
    if (!designer)
        return nullptr;
    return CallObject(designer->GetDesignerObject(), "form", "(Ljava/lang/String;)LvardaneBlackboxes/panelcraft/DesignForm;",
                      Env()->NewStringUTF(formName.c_str()));
}

jobject TWindowDesignerTest::FormFrame(const std::string& formName) const
{
    const jobject form = DesignForm(formName);
    if (!form)
        return nullptr;
    JNIEnv* env = Env();
    const jclass formClass = env->GetObjectClass(form);
    return env->GetObjectField(form, env->GetFieldID(formClass, "frame", "Ljavax/swing/JFrame;"));
}

bool TWindowDesignerTest::FrameActive(const std::string& formName) const
{
    const TJniLocalFrame locals(Env());
    const jobject frame = FormFrame(formName);
    JNIEnv* env = Env();
    return frame && env->CallBooleanMethod(frame, env->GetMethodID(env->GetObjectClass(frame), "isActive", "()Z"));
}

TWindowDesignerTest::TFrameState TWindowDesignerTest::FrameState(const std::string& formName) const
{
    const TJniLocalFrame locals(Env());
    const jobject frame = FormFrame(formName);
    if (!frame)
        return fsNoFrame;
    JNIEnv* env = Env();
    const jclass frameClass = env->GetObjectClass(frame);
    if (!env->CallBooleanMethod(frame, env->GetMethodID(frameClass, "isShowing", "()Z")))
        return fsHidden;
    return (CallInt(frame, "getExtendedState") & 1) != 0 ? fsMinimised : fsShown;
}

std::string TWindowDesignerTest::Place(const std::string& formName, const std::string& className, int x, int y)
{
    auto* designer = dynamic_cast<CJavaPanelcraft*>(DesignerOf(formName));
    if (!designer)
        return {};
    const TJniLocalFrame locals(Env());
    ClickInForm(formName);
    const jobject placed = CallObject(designer->GetDesignerObject(), "placeComponent",
                                      "(Ljava/lang/String;II)Ljava/awt/Component;",
                                      Env()->NewStringUTF(className.c_str()), x, y);
    Settle();
    return placed ? CallText(placed, "getName") : std::string();
}

void TWindowDesignerTest::ClickInForm(const std::string& formName, const std::string& control)
{
    auto* designer = dynamic_cast<CJavaPanelcraft*>(DesignerOf(formName));
    ASSERT_NE(designer, nullptr) << formName;
    const TJniLocalFrame locals(Env());
    const jobject form = DesignForm(formName);
    ASSERT_NE(form, nullptr) << formName;
    const jobject component =
        control.empty() ? nullptr
                        : CallObject(form, "find", "(Ljava/lang/String;)Ljava/awt/Component;",
                                     Env()->NewStringUTF(control.c_str()));
    ASSERT_TRUE(control.empty() || component) << control << " on " << formName;
    JNIEnv* env = Env();
    const jobject object = designer->GetDesignerObject();
    const jclass cls = env->GetObjectClass(object);
    env->CallVoidMethod(object,
                        env->GetMethodID(cls, "select", "(LvardaneBlackboxes/panelcraft/DesignForm;Ljava/awt/Component;)V"),
                        form, component);
    ASSERT_FALSE(env->ExceptionCheck());
    Settle();
}

void TWindowDesignerTest::PressDeleteKey(const std::string& formName)
{
    auto* designer = dynamic_cast<CJavaPanelcraft*>(DesignerOf(formName));
    ASSERT_NE(designer, nullptr) << formName;
    const TJniLocalFrame locals(Env());
    const jobject form = DesignForm(formName);
    ASSERT_NE(form, nullptr) << formName;
    JNIEnv* env = Env();
    const jobject object = designer->GetDesignerObject();
    const jclass cls = env->GetObjectClass(object);
    env->CallVoidMethod(object, env->GetMethodID(cls, "deleteSelected", "(LvardaneBlackboxes/panelcraft/DesignForm;)V"),
                        form);
    ASSERT_FALSE(env->ExceptionCheck());
    Settle();
}

int TWindowDesignerTest::PropertyRow(const std::string& name) const
{
    for (int row = 0; row < Window->PropertyGrid->GetRowCount(); ++row)
        if (Window->PropertyGrid->GetCellStr(0, row) == name)
            return row;
    return -1;
}

bool TWindowDesignerTest::TypeProperty(const std::string& name, const std::string& value)
{
    const int row = PropertyRow(name);
    if (row < 0)
        return false;
    Window->PropertyGrid->SetCellStr(1, row, value);
    Window->PropertyGridCellChanged(1, row);
    Settle();
    return true;
}

int TWindowDesignerTest::EventRow(const std::string& name) const
{
    for (int row = 0; row < Window->EventGrid->GetRowCount(); ++row)
        if (Window->EventGrid->GetCellStr(0, row) == name)
            return row;
    return -1;
}

std::string TWindowDesignerTest::PanelForm() const
{
    const QLabel* line = Window->findChild<QLabel*>("PropertyGridForm");
    return line ? FromQString(line->text()) : std::string();
}

void TWindowDesignerTest::Save()
{
    Window->SaveProject();
    Settle();
}

void TWindowDesignerTest::CloseAndReopen()
{
    const std::string path = Window->GetProject()->GetProjectPath();
    SetDialogAnswerer([](TDialogRequest&) { return int(mrYes); });
    const bool closed = Window->CloseProject();
    SetDialogAnswerer([this](TDialogRequest& request) {
        Boxes.push_back(request);
        return int(mrOk);
    });
    ASSERT_TRUE(closed);
    ASSERT_TRUE(Window->OpenProject(path)) << path;
    Settle();
}

bool TWindowDesignerTest::Build()
{
    Window->Build1Click();
    Settle();
    return Window->MessageLines().GetText().find("Building Complete") != std::string::npos;
}

void TWindowDesignerTest::EditFormByMenu(const std::string& formName)
{
    Window->RebuildEditFormMenu();
    for (QAction* item : Window->Menu("EditForm1")->actions())
        if (FromQString(item->text()) == formName) {
            item->trigger();
            Settle();
            return;
        }
    ADD_FAILURE() << "Forms > Edit Form lists no " << formName;
}

void TWindowDesignerTest::EditFormByTree(const std::string& formName)
{
    Window->Item("ProjectView1")->trigger();
    Settle();
    for (TTreeNode* node : Window->AppView->Items().GetNodes())
        if (node->GetText() == formName && node->GetParent() && !node->GetParent()->GetParent()) {
            Window->AppView->SetSelected(node);
            Window->AppViewDblClick();
            Settle();
            return;
        }
    ADD_FAILURE() << "the project tree shows no " << formName;
}

TFormView TWindowDesignerTest::DesignerView(const std::string& formName) const
{
    TFormView view;
    const TJniLocalFrame locals(Env());
    const jobject form = DesignForm(formName);
    if (!form)
        return view;
    view.Name = CallText(form, "getName");
    view.Title = CallText(form, "getTitle");
    view.Bounds = {CallInt(form, "getLeft"), CallInt(form, "getTop"), CallInt(form, "getWidth"),
                   CallInt(form, "getHeight")};
    const jobject list = CallObject(form, "components", "()Ljava/util/List;");
    const jobjectArray all = list ? static_cast<jobjectArray>(CallObject(list, "toArray", "()[Ljava/lang/Object;"))
                                  : nullptr;
    for (jsize i = 0; all && i < Env()->GetArrayLength(all); ++i) {
        const jobject c = Env()->GetObjectArrayElement(all, i);
        const jobject cls = CallObject(c, "getClass", "()Ljava/lang/Class;");
        view.Controls.push_back({CallText(cls, "getName"), CallText(c, "getName"),
                                 {CallInt(c, "getX"), CallInt(c, "getY"), CallInt(c, "getWidth"), CallInt(c, "getHeight")},
                                 CallText(c, "getText")});
    }
    return view;
}

TFormView TWindowDesignerTest::SavedView(const std::string& formName) const
{
    TFormView view;
    std::istringstream in(Utf8ToLatin1(FileText(Folder + formName + ".kxm")));
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = FormFileFields(line);
        if (f[0] == "form" && f.size() >= 7) {
            view.Name = f[1];
            view.Title = f[2];
            view.Bounds = Numbers(f, 3, 4);
        } else if (f[0] == "component" && f.size() >= 7) {
            view.Controls.push_back({f[1], f[2], Numbers(f, 3, 4), {}});
        } else if (f[0] == "property" && f.size() >= 3 && f[1] == "text" && !view.Controls.empty()) {
            view.Controls.back().Text = f[2];
        }
    }
    return view;
}

TFormView TWindowDesignerTest::BuiltView(const std::string& formName) const
{
    TFormView view;
    const std::string java = FileText(Folder + SanitizeIdentifier(formName) + ".java");
    static const std::regex title(R"re(^\s*setTitle\("((?:[^"\\]|\\.)*)"\);)re");
    static const std::regex bounds(R"(^\s*setBounds\((-?\d+), (-?\d+), (-?\d+), (-?\d+)\);)");
    static const std::regex made(R"(^\s*(\w+) = new ([\w.]+)\(\);)");
    static const std::regex named(R"re(^\s*(\w+)\.setName\("((?:[^"\\]|\\.)*)"\);)re");
    static const std::regex placed(R"(^\s*(\w+)\.setBounds\((-?\d+), (-?\d+), (-?\d+), (-?\d+)\);)");
    static const std::regex text(R"re(^\s*(\w+)\.setText\("((?:[^"\\]|\\.)*)"\);)re");
    std::istringstream in(java);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, m, title)) {
            view.Title = LiteralText(m[1]);
        } else if (std::regex_search(line, m, bounds)) {
            view.Bounds = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
        } else if (std::regex_search(line, m, made)) {
            view.Controls.push_back({m[2], {}, {}, {}});
        } else if (view.Controls.empty()) {
            continue;
        } else if (std::regex_search(line, m, named)) {
            view.Controls.back().Name = LiteralText(m[2]);
        } else if (std::regex_search(line, m, placed)) {
            view.Controls.back().Bounds = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
        } else if (std::regex_search(line, m, text)) {
            view.Controls.back().Text = LiteralText(m[2]);
        }
    }
    // The generated class is the form's: its name is the unit's.
    if (java.find("class " + SanitizeIdentifier(formName) + " ") != std::string::npos)
        view.Name = formName;
    return view;
}
