// Generated sequences of what a user does to a two-form window application
// in the real Java designer (controls added, renamed and deleted by Edit >
// Delete or the Delete key, forms renamed, names Java takes and names it
// does not, a value, a place or a size typed into the panel, a click in
// either form's window, a form window closed or minimised and brought
// back, Save, Close and reopen, Application Properties); after each, the
// build's Java creates what each form's designer shows and its saved file
// holds, and javac takes the program. KORVEX_DESIGNER_SOAK sets how many
// sequences run (a soak run, from KORVEX_DESIGNER_SEED when given); each
// failure names its seed.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>

#include "controls/rxspinedit.h"
#include "windowdesignertest.h"
#include "ide/formwindowpick.h"
#include "ide/parametergrid.h"
#include "javatools/jniframe.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/newapplication.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/javawindows/javawindows.h"
#include "tests/eventwait.h"
#include "xtopwindows.h"

namespace {

// What the user made a form: the oracle the places are checked against.
struct TFormModel {
    std::string Name;
    std::string Title;
    std::vector<std::string> Controls;
    std::map<std::string, std::string> Texts;
    int Width = 0; // 0: whatever the designer gave it
    int Height = 0;
};

class TDesignerSequenceTest : public TWindowDesignerTest {
protected:
    bool WithDisplay() const override { return true; }

    // One sequence from the seed; stops at its first fatal failure.
    void RunSequence(unsigned seed, int steps)
    {
        Random.seed(seed);
        Forms.clear();
        ASSERT_NO_FATAL_FAILURE(StartProject());
        for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
            ASSERT_NO_FATAL_FAILURE(Step()) << "step " << step;
            ASSERT_NO_FATAL_FAILURE(ExpectPanelDescribesOneObject()) << "after " << Done.back();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectBuiltAsShown());
    }

    std::vector<std::string> Done;

private:
    void StartProject()
    {
        if (Window->GetProject()) {
            SetDialogAnswerer([](TDialogRequest&) { return int(mrNo); });
            Window->CloseProject();
            SetDialogAnswerer([this](TDialogRequest& request) {
                Boxes.push_back(request);
                return int(mrOk);
            });
        }
        Done.clear();
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        ASSERT_NO_FATAL_FAILURE(NewHello());
        Forms.push_back({"FrmHello", "Hello", {}, {}});
        TMosUnit* second = NewForm();
        ASSERT_NE(second, nullptr);
        Forms.push_back({second->GetName(), second->GetName(), {}, {}});
    }

    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(Random); }
    TFormModel& AnyForm() { return Forms[static_cast<std::size_t>(Pick(static_cast<int>(Forms.size())))]; }

    // A text a user may type: letters, blanks, quotes, a backslash and a
    // letter beyond ASCII.
    std::string AnyText()
    {
        static const std::string letters = "abcXYZ 019\"\\'\xe9\xdf";
        std::string text;
        for (int n = 1 + Pick(8); n > 0; --n)
            text += letters[static_cast<std::size_t>(Pick(static_cast<int>(letters.size())))];
        return text;
    }

    // A form's title: any text, now and then one the display shows
    // otherwise (blanks, none) or one another form has.
    std::string AnyTitle()
    {
        switch (Pick(8)) {
        case 0: return std::string(static_cast<std::size_t>(Pick(3)), ' ');
        case 1: return AnyForm().Title;
        default: return AnyText();
        }
    }

    void Step()
    {
        switch (Pick(WithDisplay() ? 11 : 9)) {
        case 0:
        case 1: AddControl(); return;
        case 2: RenameControl(); return;
        case 3: RenameForm(); return;
        case 4: SetValue(); return;
        case 5: Select(); return;
        case 6: SaveOrReopen(); return;
        case 7: ApplicationProperties(); return;
        case 8: DeleteControl(); return;
        default: HideAndBringBack(); return;
        }
    }

    void AddControl()
    {
        static const char* const classes[] = {"javax.swing.JButton", "javax.swing.JLabel", "javax.swing.JCheckBox",
                                              "javax.swing.JTextField"};
        TFormModel& form = AnyForm();
        const std::string cls = classes[Pick(4)];
        Done.push_back("add " + cls + " to " + form.Name);
        const std::string name = Place(form.Name, cls, 10 + Pick(250), 10 + Pick(180));
        ASSERT_FALSE(name.empty()) << Done.back();
        form.Controls.push_back(name);
        form.Texts[name] = DesignerText(form.Name, name);
    }

    std::string DesignerText(const std::string& formName, const std::string& control) const
    {
        for (const TFormControl& c : DesignerView(formName).Controls)
            if (c.Name == control)
                return c.Text;
        return {};
    }

    void RenameControl()
    {
        TFormModel& form = AnyForm();
        if (form.Controls.empty())
            return AddControl();
        std::string& control = form.Controls[static_cast<std::size_t>(Pick(static_cast<int>(form.Controls.size())))];
        const TFormModel& other = &form == &Forms[0] ? Forms[1] : Forms[0];
        std::string typed;
        bool legal = false;
        switch (Pick(5)) {
        case 0: typed = "item" + std::to_string(++Counter), legal = true; break;
        case 1: typed = "my item " + std::to_string(++Counter), legal = true; break;
        case 2: typed = form.Controls[static_cast<std::size_t>(Pick(static_cast<int>(form.Controls.size())))]; break;
        case 3: typed = std::vector<std::string>{"class", "int", "null", "while"}[static_cast<std::size_t>(Pick(4))]; break;
        default:
            // Another form's control's name is another class's member.
            typed = other.Controls.empty() ? "item" + std::to_string(++Counter) : other.Controls.front();
            legal = std::find(form.Controls.begin(), form.Controls.end(), typed) == form.Controls.end();
            break;
        }
        legal = legal && typed != control;
        Done.push_back("rename " + control + " of " + form.Name + " to \"" + typed + "\"");
        ASSERT_NO_FATAL_FAILURE(ClickInForm(form.Name, control));
        Boxes.clear();
        ASSERT_TRUE(TypeProperty("name", typed)) << Done.back();
        if (typed == control) {
            EXPECT_TRUE(Boxes.empty()) << Done.back();
            return;
        }
        EXPECT_EQ(Boxes.empty(), legal) << Done.back() << (Boxes.empty() ? "" : ": " + Boxes.front().Text);
        if (legal) {
            form.Texts[typed] = form.Texts[control];
            form.Texts.erase(control);
            control = typed;
        }
        EXPECT_EQ(Window->PropertyGridValue("name"), control) << Done.back();
    }

    // Edit > Delete or the Delete key in the form's window (its glass
    // pane hands the key to the designer); nothing uses the control.
    void DeleteControl()
    {
        TFormModel& form = AnyForm();
        if (form.Controls.empty())
            return AddControl();
        const auto at = form.Controls.begin() + Pick(static_cast<int>(form.Controls.size()));
        const std::string control = *at;
        const bool byMenu = Pick(2) == 0;
        Done.push_back("delete " + control + " of " + form.Name + (byMenu ? " by Edit > Delete" : " by the Delete key"));
        ASSERT_NO_FATAL_FAILURE(ClickInForm(form.Name, control));
        Boxes.clear();
        if (byMenu) {
            QAction* item = Window->Item("Delete1");
            ASSERT_TRUE(item->isEnabled()) << Done.back();
            item->trigger();
            Settle();
        } else {
            ASSERT_NO_FATAL_FAILURE(PressDeleteKey(form.Name));
        }
        EXPECT_TRUE(Boxes.empty()) << Done.back() << ": " << (Boxes.empty() ? "" : Boxes.front().Text);
        form.Texts.erase(control);
        form.Controls.erase(at);
        EXPECT_EQ(PanelForm(), "Form: " + form.Name) << Done.back();
        EXPECT_EQ(Window->PropertyGridValue("name"), form.Name) << Done.back() << ": the form is selected then";
    }

    void RenameForm()
    {
        TFormModel& form = AnyForm();
        const TFormModel& other = &form == &Forms[0] ? Forms[1] : Forms[0];
        std::string typed;
        bool legal = false;
        switch (Pick(5)) {
        case 0: typed = "Frm" + std::to_string(++Counter), legal = true; break;
        case 1: typed = other.Name; break;
        case 2: typed = "Hello"; break;
        case 3: typed = std::to_string(Pick(9)) + "Form"; break;
        default: typed = std::vector<std::string>{"class", "new", "true"}[static_cast<std::size_t>(Pick(3))]; break;
        }
        Done.push_back("rename the form " + form.Name + " to \"" + typed + "\"");
        ASSERT_NO_FATAL_FAILURE(ClickInForm(form.Name));
        Boxes.clear();
        ASSERT_TRUE(TypeProperty("name", typed)) << Done.back();
        EXPECT_EQ(Boxes.empty(), legal) << Done.back() << (Boxes.empty() ? "" : ": " + Boxes.front().Text);
        if (legal)
            form.Name = typed;
        EXPECT_NE(Unit(form.Name), nullptr) << Done.back();
        EXPECT_EQ(Window->PropertyGridValue("name"), form.Name) << Done.back();
    }

    void SetValue()
    {
        TFormModel& form = AnyForm();
        if (Pick(3) == 0)
            return SetBound(form);
        if (form.Controls.empty() || Pick(3) == 0) {
            const std::string title = AnyTitle();
            Done.push_back("title " + form.Name + " \"" + title + "\"");
            ASSERT_NO_FATAL_FAILURE(ClickInForm(form.Name));
            ASSERT_TRUE(TypeProperty("title", title)) << Done.back();
            form.Title = title;
            return;
        }
        const std::string text = AnyText();
        const std::string& control = form.Controls[static_cast<std::size_t>(Pick(static_cast<int>(form.Controls.size())))];
        Done.push_back("text of " + control + " of " + form.Name + " \"" + text + "\"");
        ASSERT_NO_FATAL_FAILURE(ClickInForm(form.Name, control));
        ASSERT_TRUE(TypeProperty("text", text)) << Done.back();
        form.Texts[control] = text;
    }

    // A place or size typed into the form's or a control's row.
    void SetBound(TFormModel& form)
    {
        static const char* const bounds[] = {"left", "top", "width", "height"};
        const int which = Pick(4);
        const bool ofForm = form.Controls.empty() || Pick(2) == 0;
        const std::string control =
            ofForm ? std::string()
                   : form.Controls[static_cast<std::size_t>(Pick(static_cast<int>(form.Controls.size())))];
        const int value = which < 2 ? Pick(300) : ofForm ? 150 + Pick(500) : 20 + Pick(180);
        Done.push_back(std::string(bounds[which]) + " of " + (ofForm ? "the form " : control + " of ") + form.Name +
                       " " + std::to_string(value));
        ASSERT_NO_FATAL_FAILURE(ClickInForm(form.Name, control));
        ASSERT_TRUE(TypeProperty(bounds[which], std::to_string(value))) << Done.back();
        const TFormView shown = DesignerView(form.Name);
        std::vector<int> got = shown.Bounds;
        for (const TFormControl& c : shown.Controls)
            if (!ofForm && c.Name == control)
                got = c.Bounds;
        ASSERT_EQ(got.size(), 4u) << Done.back();
        EXPECT_EQ(got[static_cast<std::size_t>(which)], value) << Done.back();
        EXPECT_EQ(Window->PropertyGridValue(bounds[which]), std::to_string(value)) << Done.back();
        if (ofForm && which == 2)
            form.Width = value;
        if (ofForm && which == 3)
            form.Height = value;
    }

    void Select()
    {
        TFormModel& form = AnyForm();
        const std::string control =
            form.Controls.empty() || Pick(3) == 0
                ? std::string()
                : form.Controls[static_cast<std::size_t>(Pick(static_cast<int>(form.Controls.size())))];
        Done.push_back("click " + (control.empty() ? "the form" : control) + " in " + form.Name + "'s window");
        ASSERT_NO_FATAL_FAILURE(ClickInForm(form.Name, control));
        EXPECT_EQ(PanelForm(), "Form: " + form.Name) << Done.back();
        EXPECT_EQ(Window->PropertyGridValue("name"), control.empty() ? form.Name : control) << Done.back();
    }

    void SaveOrReopen()
    {
        if (Pick(2) == 0) {
            Done.push_back("save");
            Save();
            EXPECT_FALSE(Window->GetProject()->IsModified()) << Window->MessageLines().GetText();
            return;
        }
        Done.push_back("close and reopen");
        ASSERT_NO_FATAL_FAILURE(CloseAndReopen());
        for (const TFormModel& form : Forms)
            ASSERT_NE(DesignerOf(form.Name), nullptr) << form.Name;
    }

    void ApplicationProperties()
    {
        const std::string title = AnyTitle();
        const int width = 200 + Pick(400);
        const int height = 150 + Pick(300);
        Done.push_back("application properties \"" + title + "\" " + std::to_string(width) + "x" +
                       std::to_string(height));
        ModalAnswer = [&](QWidget& shown) {
            auto* dialog = dynamic_cast<TfrmNewApplication*>(&shown);
            if (!dialog)
                return int(mrCancel);
            dialog->edTitle->setText(ToQString(title));
            dialog->edWidth->SetValue(width);
            dialog->edHeight->SetValue(height);
            return int(mrOk);
        };
        Window->Item("ApplicationProperties1")->trigger();
        ModalAnswer = {};
        Settle();
        TFormModel& main = Forms.front();
        main.Title = title;
        main.Width = width;
        main.Height = height;
    }

    // The form's window minimised or closed, and brought back by Forms >
    // Edit Form or the project tree.
    void HideAndBringBack()
    {
        TFormModel& form = AnyForm();
        const bool minimise = Pick(2) == 0;
        const bool byMenu = Pick(2) == 0;
        Done.push_back(std::string(minimise ? "minimise " : "close ") + form.Name + "'s window, back by " +
                       (byMenu ? "Edit Form" : "the tree"));
        ASSERT_TRUE(WaitForEvent("the form's window", [&] { return FrameState(form.Name) == fsShown; }))
            << Done.back() << ": state " << FrameState(form.Name) << ", " << ManagedWindowsText();
        // The user reaches a window's buttons once the display shows it:
        // Java shows a window before the display maps it.
        ASSERT_TRUE(WaitForEvent("the form windows on the display", [&] {
            return static_cast<int>(FindJavaFrames("").size()) == ShownForms();
        }))
            << Done.back() << ": " << ShownForms() << " shown, " << ManagedWindowsText();
        ASSERT_NO_FATAL_FAILURE(HideFrame(form.Name, minimise));
        // Java learns of an iconifying later than the display shows it.
        ASSERT_TRUE(WaitForEvent("the form's window gone", [&] {
            return FrameState(form.Name) != fsShown || (minimise && !FindMinimisedJavaFrames("").empty());
        }))
            << Done.back() << ", " << HowHidden << ", state " << FrameState(form.Name) << ", "
            << ManagedWindowsText();
        // The user comes to the menu once the window manager has iconified it.
        if (minimise) {
            ASSERT_TRUE(WaitForEvent("the window minimised", [] { return !FindMinimisedJavaFrames("").empty(); }))
                << Done.back() << ", " << HowHidden << ", state " << FrameState(form.Name) << ", "
                << ManagedWindowsText();
        }
        if (byMenu)
            EditFormByMenu(form.Name);
        else
            EditFormByTree(form.Name);
        EXPECT_TRUE(WaitForEvent("the form's window back", [&] { return FrameState(form.Name) == fsShown; }))
            << Done.back();
        // Back is in front: the user goes on once the window is active (as
        // Java learns it from the display: a title of blanks reads
        // otherwise there).
        EXPECT_TRUE(WaitForEvent("the form's window active", [&] { return FrameActive(form.Name); }))
            << Done.back() << ", " << ManagedWindowsText();
        EXPECT_EQ(PanelForm(), "Form: " + form.Name) << Done.back();
        EXPECT_EQ(Window->PropertyGridValue("name"), form.Name) << Done.back();
    }

    int ShownForms() const
    {
        return static_cast<int>(
            std::count_if(Forms.begin(), Forms.end(), [this](const TFormModel& f) { return FrameState(f.Name) == fsShown; }));
    }

    // As the window manager does on the user's minimise or close button.
    void HideFrame(const std::string& formName, bool minimise)
    {
        const TJniLocalFrame locals(Env());
        JNIEnv* env = Env();
        const jobject frame = FormFrame(formName);
        ASSERT_NE(frame, nullptr);
        // On the display the user's minimise button asks the window manager,
        // of the form's own window: forms may share a title.
        if (minimise) {
            const unsigned long own = FormWindowOf(*DesignerOf(formName), FindJavaFrames(""));
            ASSERT_NE(own, 0u) << formName << "'s window not found: " << ManagedWindowsText();
            HowHidden = "minimised as the user does on " + std::to_string(own);
            MinimiseAsUser(own);
            return;
        }
        const jclass eventClass = env->FindClass("java/awt/event/WindowEvent");
        constexpr jint WindowClosing = 201;
        const jobject closing = env->NewObject(eventClass, env->GetMethodID(eventClass, "<init>", "(Ljava/awt/Window;I)V"),
                                               frame, WindowClosing);
        const jclass toolkitClass = env->FindClass("java/awt/Toolkit");
        const jobject toolkit = env->CallStaticObjectMethod(
            toolkitClass, env->GetStaticMethodID(toolkitClass, "getDefaultToolkit", "()Ljava/awt/Toolkit;"));
        const jobject queue = CallObject(toolkit, "getSystemEventQueue", "()Ljava/awt/EventQueue;");
        ASSERT_NE(queue, nullptr);
        const jclass queueClass = env->GetObjectClass(queue);
        env->CallVoidMethod(queue, env->GetMethodID(queueClass, "postEvent", "(Ljava/awt/AWTEvent;)V"), closing);
        ASSERT_FALSE(env->ExceptionCheck());
    }

    // The panel's line names the form of the object its rows show.
    void ExpectPanelDescribesOneObject() const
    {
        const std::string line = PanelForm();
        const std::string name = Window->PropertyGridValue("name");
        if (line.empty())
            return;
        ASSERT_EQ(line.rfind("Form: ", 0), 0u) << line;
        const std::string formName = line.substr(6);
        const auto form = std::find_if(Forms.begin(), Forms.end(), [&](const TFormModel& f) { return f.Name == formName; });
        ASSERT_NE(form, Forms.end()) << line;
        const bool ofTheForm = name == form->Name ||
                               std::find(form->Controls.begin(), form->Controls.end(), name) != form->Controls.end();
        EXPECT_TRUE(ofTheForm) << line << " with the rows of " << name;
    }

    void ExpectBuiltAsShown()
    {
        Save();
        ASSERT_TRUE(Build()) << Window->MessageLines().GetText();
        for (const TFormModel& form : Forms) {
            const TFormView shown = DesignerView(form.Name);
            EXPECT_EQ(shown.Name, form.Name);
            EXPECT_EQ(shown.Title, form.Title) << form.Name;
            std::vector<std::string> names;
            for (const TFormControl& control : shown.Controls) {
                names.push_back(control.Name);
                EXPECT_EQ(control.Text, form.Texts.count(control.Name) ? form.Texts.at(control.Name) : "")
                    << control.Name << " of " << form.Name;
            }
            EXPECT_EQ(names, form.Controls) << form.Name;
            if (form.Width > 0 && shown.Bounds.size() == 4) {
                EXPECT_EQ(shown.Bounds[2], form.Width) << form.Name;
            }
            if (form.Height > 0 && shown.Bounds.size() == 4) {
                EXPECT_EQ(shown.Bounds[3], form.Height) << form.Name;
            }
            EXPECT_EQ(SavedView(form.Name), shown) << "the saved form file";
            EXPECT_EQ(BuiltView(form.Name), shown) << "the built Java";
        }
    }

    std::mt19937 Random;
    std::vector<TFormModel> Forms;
    std::string HowHidden;
    int Counter = 0;
};

int SequenceCount()
{
    const char* soak = std::getenv("KORVEX_DESIGNER_SOAK");
    return soak && std::atoi(soak) > 0 ? std::atoi(soak) : 3;
}

std::string Steps(const std::vector<std::string>& done)
{
    std::string text;
    for (const std::string& step : done)
        text += "\n  " + step;
    return text;
}

} // namespace

TEST_F(TDesignerSequenceTest, EverySequenceBuildsTheFormsItsDesignerShowsAndItsFilesHold)
{
    const char* replay = std::getenv("KORVEX_DESIGNER_SEED");
    const unsigned first = replay ? static_cast<unsigned>(std::strtoul(replay, nullptr, 10))
                                  : static_cast<unsigned>(std::random_device{}());
    const bool soak = std::getenv("KORVEX_DESIGNER_SOAK") != nullptr;
    const int count = replay && !soak ? 1 : SequenceCount();
    for (int i = 0; i < count && !HasFailure(); ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        RunSequence(seed, 14);
        if (HasFailure())
            ADD_FAILURE() << "seed " << seed << " (KORVEX_DESIGNER_SEED=" << seed << "), steps:" << Steps(Done);
        else if (soak)
            std::cout << "[ sequence ] seed " << seed << " passed" << std::endl;
    }
}
