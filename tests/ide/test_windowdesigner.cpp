// The window designer's forms through the main window with the real Java
// designer: the program built is the one the designer shows, the panel
// describes one object, and names Java cannot take are refused where typed.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "controls/rxspinedit.h"
#include "ide/formwindowpick.h"
#include "windowdesignertest.h"
#include "ide/parametergrid.h"
#include "javatools/javapanelcraft.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/newapplication.h"
#include "model/symboltable.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/qtstring.h"
#include "tests/eventwait.h"
#include "tests/testdir.h"
#include "xtopwindows.h"

namespace {

// Each box's text since the last look.
std::vector<std::string> Texts(std::vector<TDialogRequest>& boxes)
{
    std::vector<std::string> texts;
    for (const TDialogRequest& box : boxes)
        texts.push_back(box.Text);
    boxes.clear();
    return texts;
}

} // namespace

// A form renamed through its name row is built with its title, bounds and
// controls (it was built empty under its new name), before a save and after.
TEST_F(TWindowDesignerTest, ARenamedFormIsBuiltWithWhatItsDesignerHolds)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    const std::string button = Place("FrmHello", "javax.swing.JButton", 20, 20);
    ASSERT_FALSE(button.empty());
    ClickInForm("FrmHello");
    ASSERT_TRUE(TypeProperty("name", "FrmMain"));
    ASSERT_NE(Unit("FrmMain"), nullptr) << ::testing::PrintToString(Texts(Boxes));
    EXPECT_EQ(PanelForm(), "Form: FrmMain");
    EXPECT_EQ(Window->PropertyGridValue("name"), "FrmMain");
    for (const bool saved : {false, true}) {
        if (saved)
            Save();
        ASSERT_TRUE(Build()) << Window->MessageLines().GetText();
        const TFormView built = BuiltView("FrmMain");
        EXPECT_EQ(built, DesignerView("FrmMain")) << "saved " << saved;
        ASSERT_EQ(built.Controls.size(), 1u) << built;
        EXPECT_EQ(built.Controls[0].Name, button);
        EXPECT_EQ(built.Title, "Hello");
    }
    EXPECT_EQ(SavedView("FrmMain"), DesignerView("FrmMain"));
}

// Right after a two-form project opens, the panel's line and its rows are
// of one form, and what is typed there goes to that form.
TEST_F(TWindowDesignerTest, AfterOpeningTwoFormsThePanelsLineAndRowsAreOfOneForm)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    TMosUnit* second = NewForm();
    ASSERT_NE(second, nullptr);
    const std::string secondName = second->GetName();
    ASSERT_TRUE(TypeProperty("title", "Second"));
    ClickInForm("FrmHello");
    Save();
    for (int open = 0; open < 2; ++open) {
        ASSERT_NO_FATAL_FAILURE(CloseAndReopen());
        const std::string line = PanelForm();
        const std::string rows = Window->PropertyGridValue("name");
        ASSERT_TRUE(line == "Form: FrmHello" || line == "Form: " + secondName) << line;
        EXPECT_EQ(line, "Form: " + rows) << "open " << open;
        const std::string typed = "Typed " + std::to_string(open);
        ASSERT_TRUE(TypeProperty("title", typed));
        EXPECT_EQ(DesignerView(rows).Title, typed) << rows;
        const std::string other = rows == "FrmHello" ? secondName : std::string("FrmHello");
        EXPECT_NE(DesignerView(other).Title, typed) << other;
        Save();
    }
}

namespace {

// The Application Properties dialog as it opened, and its answer.
struct TPropertiesSeen {
    std::string Title;
    std::string FormTitle;
    bool MainMenu = false;
    bool StatusBar = false;
    int Width = 0;
    int Height = 0;
};

} // namespace

// Tools > Application Properties shows the project's values under a title
// that says what it does, and its new title and size reach the main form's
// rows, its designer, the built form and the constructor call alike.
TEST_F(TWindowDesignerTest, ApplicationPropertiesChangesTheMainFormWhereTheUserSeesIt)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    ASSERT_TRUE(TypeProperty("mainMenu", "True"));
    const bool statusBar = Window->PropertyGridValue("statusBar") == "true";
    TPropertiesSeen seen;
    ModalAnswer = [&seen, statusBar](QWidget& form) {
        auto* dialog = dynamic_cast<TfrmNewApplication*>(&form);
        if (!dialog)
            return int(mrCancel);
        seen = {FromQString(dialog->windowTitle()), FromQString(dialog->edTitle->text()),
                dialog->cbMainMenu->isChecked(), dialog->cbStatusBar->isChecked(),
                static_cast<int>(dialog->edWidth->GetValue()), static_cast<int>(dialog->edHeight->GetValue())};
        dialog->edTitle->setText("Greetings");
        dialog->edWidth->SetValue(520);
        dialog->edHeight->SetValue(330);
        dialog->cbStatusBar->setChecked(!statusBar);
        return int(mrOk);
    };
    Window->Item("ApplicationProperties1")->trigger();
    ModalAnswer = {};
    Settle();
    EXPECT_EQ(seen.Title, "Application Properties");
    EXPECT_EQ(seen.FormTitle, "Hello");
    EXPECT_TRUE(seen.MainMenu);
    EXPECT_EQ(seen.StatusBar, statusBar);
    const TFormView shown = DesignerView("FrmHello");
    EXPECT_EQ(shown.Title, "Greetings");
    ASSERT_EQ(shown.Bounds.size(), 4u);
    EXPECT_EQ(shown.Bounds[2], 520);
    EXPECT_EQ(shown.Bounds[3], 330);
    EXPECT_EQ(PanelForm(), "Form: FrmHello");
    EXPECT_EQ(Window->PropertyGridValue("title"), "Greetings");
    EXPECT_EQ(Window->PropertyGridValue("statusBar"), statusBar ? "false" : "true");
    ASSERT_TRUE(Build()) << Window->MessageLines().GetText();
    EXPECT_EQ(BuiltView("FrmHello"), shown);
    EXPECT_NE(FileText(Folder + "Hello.java").find("\"Greetings\""), std::string::npos);

    ModalAnswer = [&seen](QWidget& form) {
        auto* dialog = dynamic_cast<TfrmNewApplication*>(&form);
        if (!dialog)
            return int(mrCancel);
        seen.StatusBar = dialog->cbStatusBar->isChecked();
        seen.Width = static_cast<int>(dialog->edWidth->GetValue());
        return int(mrCancel);
    };
    Window->Item("ApplicationProperties1")->trigger();
    ModalAnswer = {};
    EXPECT_EQ(seen.StatusBar, !statusBar);
    EXPECT_EQ(seen.Width, 520);
}

// A name Java cannot take is refused where it is typed, saying why, and
// the old name stays: a form's, a control's and an event handler's.
TEST_F(TWindowDesignerTest, NamesJavaCannotTakeAreRefusedWhereTyped)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    const std::string second = NewForm()->GetName();
    const std::string button = Place("FrmHello", "javax.swing.JButton", 20, 20);
    ASSERT_FALSE(button.empty());
    const std::string InUse =
        "Error! The unit name selected is already in use in this application.  Please choose a new unit name.";
    struct TCase {
        std::string Control; // empty: the form
        std::string Typed;
        std::string Refusal;
    };
    const std::vector<TCase> cases = {
        {"", "1abc", "\"1abc\" cannot be the name: it is not a Java name. FrmHello keeps its name."},
        {"", "a.b", "\"a.b\" cannot be the name: it is not a Java name. FrmHello keeps its name."},
        {"", "class", "\"class\" cannot be the name: it is a Java word. FrmHello keeps its name."},
        {"", "Hello", InUse + " The unit Hello has it."},
        {"", second, InUse + " The unit " + second + " has it."},
        {"", "VDForm_Hello_0", InUse + " The unit " + second + " has it."},
        {button, "int", "\"int\" cannot be the name: it is a Java word. " + button + " keeps its name."},
    };
    for (const TCase& c : cases) {
        ClickInForm("FrmHello", c.Control);
        Texts(Boxes);
        ASSERT_TRUE(TypeProperty("name", c.Typed)) << c.Typed;
        EXPECT_EQ(Texts(Boxes), std::vector<std::string>{c.Refusal}) << c.Typed;
        EXPECT_EQ(Window->PropertyGridValue("name"), c.Control.empty() ? "FrmHello" : c.Control) << c.Typed;
        EXPECT_NE(Unit("FrmHello"), nullptr) << c.Typed;
    }
    ASSERT_TRUE(Build()) << Window->MessageLines().GetText();

    ClickInForm("FrmHello", button);
    const int row = EventRow("actionPerformed");
    ASSERT_GE(row, 0);
    for (const auto& [typed, refusal] : std::vector<std::pair<std::string, std::string>>{
             {"class", "\"class\" cannot be the handler's name: it is a Java word."},
             {"1abc", "\"1abc\" cannot be the handler's name: it is not a Java name."},
             {"2nd click", "\"2nd click\" cannot be the handler's name: it is not a Java name."}}) {
        Texts(Boxes);
        const std::size_t procedures = Unit("FrmHello")->GetProcedures().size();
        Window->EventGrid->SetCellStr(1, row, typed);
        Window->EventGridCellChanged(1, row);
        Settle();
        EXPECT_EQ(Texts(Boxes), std::vector<std::string>{refusal}) << typed;
        EXPECT_EQ(Unit("FrmHello")->GetProcedures().size(), procedures) << typed;
        EXPECT_EQ(Window->EventGrid->GetCellStr(1, row), "") << typed;
    }
    ASSERT_TRUE(Build()) << Window->MessageLines().GetText();
}

// Edit > Delete on a selected control does what the Delete key does.
TEST_F(TWindowDesignerTest, EditDeleteDeletesTheSelectedControl)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    const std::string button = Place("FrmHello", "javax.swing.JButton", 20, 20);
    const std::string label = Place("FrmHello", "javax.swing.JLabel", 20, 90);
    ASSERT_FALSE(label.empty());
    ClickInForm("FrmHello", button);
    QAction* item = Window->Item("Delete1");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    Settle();
    const TFormView shown = DesignerView("FrmHello");
    ASSERT_EQ(shown.Controls.size(), 1u) << shown;
    EXPECT_EQ(shown.Controls[0].Name, label);
    EXPECT_EQ(Unit("FrmHello")->GetSymbols()->FindByName(CaptionToIdentifier(button)), nullptr);
    EXPECT_EQ(Window->PropertyGridValue("name"), "FrmHello") << "the form is selected then";
    ASSERT_TRUE(Build()) << Window->MessageLines().GetText();
    EXPECT_EQ(BuiltView("FrmHello"), DesignerView("FrmHello"));
}

namespace {

class TWindowDesignerOnXTest : public TWindowDesignerTest {
protected:
    bool WithDisplay() const override { return true; }

    // The one form window titled so, shown where the user sees its middle.
    static bool FormWindowSeen(const std::string& title)
    {
        const std::vector<unsigned long> frames = FindJavaFrames(title);
        TJavaWindowRect rect;
        return frames.size() == 1 && JavaWindowRect(frames.front(), rect) &&
               ShowsAt(frames.front(), rect.Left + rect.Width / 2, rect.Top + rect.Height / 2);
    }
};

} // namespace

// A form window minimised by the user comes back by Forms > Edit Form and by
// a double click on the form in the project tree, as a closed one does:
// the main form's window with the main window shown, the second form's
// without.
TEST_F(TWindowDesignerOnXTest, AMinimisedFormWindowComesBackByEditFormAndTheTree)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    const std::string second = NewForm()->GetName();
    ASSERT_TRUE(TypeProperty("title", "Second"));
    for (const auto& [form, title, mainShown] :
         {std::tuple<std::string, std::string, bool>{second, "Second", false}, {"FrmHello", "Hello", true}}) {
        if (mainShown)
            Window->showMaximized();
        // In front of the main window first, as Edit Form puts it.
        EditFormByMenu(form);
        ASSERT_TRUE(WaitForEvent("the form's window", [&] { return FormWindowSeen(title); })) << form;
        for (const bool byMenu : {true, false}) {
            const std::vector<unsigned long> frames = FindJavaFrames(title);
            ASSERT_EQ(frames.size(), 1u) << form;
            MinimiseAsUser(frames.front());
            ASSERT_TRUE(WaitForEvent("the form's window minimised", [&] { return !FormWindowSeen(title); }));
            Settle();
            if (byMenu)
                EditFormByMenu(form);
            else
                EditFormByTree(form);
            EXPECT_TRUE(WaitForEvent("the form's window back", [&] { return FormWindowSeen(title); }))
                << form << (byMenu ? " by Edit Form" : " by the tree");
            EXPECT_EQ(PanelForm(), "Form: " + form);
        }
    }
}

namespace {

// The window manager this process started (a child named openbox), or 0.
pid_t OwnWindowManager()
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid;
        std::string name;
        std::string state;
        pid_t parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == ::getpid() && name == "(openbox)")
            return static_cast<pid_t>(std::stol(pid));
    }
    return 0;
}

// Waits on the display alone: the main window's events stay unhandled.
bool WaitOnDisplay(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(EventWaitMilliseconds());
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

// The user minimises a form window that Edit Form has just brought back
// while the IDE still looks for it: the window manager, held up, gets the
// minimise before whatever the IDE asks after it. The IDE asks nothing
// more of a window already in front, so the window stays minimised.
TEST_F(TWindowDesignerOnXTest, AFormWindowMinimisedRightAfterEditFormBroughtItBackStaysMinimised)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    ASSERT_TRUE(WaitForEvent("the form's window", [] { return FindJavaFrames("Hello").size() == 1; }));
    CloseAsWindowManager(FindJavaFrames("Hello").front());
    ASSERT_TRUE(WaitForEvent("the form's window closed", [] { return FindJavaFrames("Hello").empty(); }));
    Settle();
    Window->RebuildEditFormMenu();
    QAction* item = Window->Menu("EditForm1")->actions().value(0);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(FromQString(item->text()), "FrmHello");
    item->trigger();
    unsigned long frame = 0;
    ASSERT_TRUE(WaitOnDisplay([&frame] {
        const std::vector<unsigned long> frames = FindJavaFrames("Hello");
        frame = frames.size() == 1 ? frames.front() : 0;
        return frame && IsActiveWindow(frame);
    })) << ManagedWindowsText();
    const pid_t manager = OwnWindowManager();
    ASSERT_GT(manager, 0);
    ::kill(manager, SIGSTOP);
    MinimiseAsUser(frame);
    // The IDE's look for the window it brought back runs meanwhile.
    QTest::qWait(1000);
    ::kill(manager, SIGCONT);
    EXPECT_TRUE(WaitForEvent("the form's window minimised", [] { return FindMinimisedJavaFrames("Hello").size() == 1; }))
        << ManagedWindowsText();
    Settle();
    EXPECT_TRUE(FindJavaFrames("Hello").empty()) << ManagedWindowsText();
}

// A form window titled beyond ASCII comes back in front, active, by Edit
// Form and by the tree, from closed and from minimised, with another form's
// window in front before.
TEST_F(TWindowDesignerOnXTest, AFormWindowTitledBeyondAsciiComesBackInFront)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    ClickInForm("FrmHello");
    const std::string title = "Gr\xfc\xdf"
                              "e";
    ASSERT_TRUE(TypeProperty("title", title));
    const std::string second = NewForm()->GetName();
    const std::string shown = Latin1ToUtf8(title);
    const auto active = [&shown] {
        const std::vector<unsigned long> frames = FindJavaFrames(shown);
        return frames.size() == 1 && IsActiveWindow(frames.front());
    };
    for (const bool minimise : {false, true})
        for (const bool byMenu : {true, false}) {
            const std::string what = std::string(minimise ? "minimised" : "closed") + (byMenu ? ", Edit Form" : ", the tree");
            EditFormByMenu(second);
            ASSERT_TRUE(WaitForEvent("the other form's window in front", [&] {
                const std::vector<unsigned long> frames = FindJavaFrames(second);
                return frames.size() == 1 && IsActiveWindow(frames.front());
            })) << what << ManagedWindowsText();
            ASSERT_TRUE(WaitForEvent("the form's window", [&] { return FindJavaFrames(shown).size() == 1; })) << what;
            const unsigned long frame = FindJavaFrames(shown).front();
            if (minimise)
                MinimiseAsUser(frame);
            else
                CloseAsWindowManager(frame);
            ASSERT_TRUE(WaitForEvent("the form's window gone", [&] { return FindJavaFrames(shown).empty(); })) << what;
            if (byMenu)
                EditFormByMenu("FrmHello");
            else
                EditFormByTree("FrmHello");
            EXPECT_TRUE(WaitForEvent("the form's window in front", active)) << what << ManagedWindowsText();
        }
}

namespace {

// A title for each of the two forms: ones the display shows otherwise
// than the form holds them (none, blanks: one blank), and one both share.
struct TTwoTitles {
    std::string Main;
    std::string Second;
};

class TFormTitleOnXTest : public TWindowDesignerOnXTest, public testing::WithParamInterface<TTwoTitles> {};

} // namespace

// With both form windows minimised, Forms > Edit Form brings back the form
// asked for, in front, and leaves the other one minimised.
TEST_P(TFormTitleOnXTest, EditFormBringsBackTheFormAskedForAlone)
{
    ASSERT_NO_FATAL_FAILURE(NewHello());
    ClickInForm("FrmHello");
    ASSERT_TRUE(TypeProperty("title", GetParam().Main));
    const std::string second = NewForm()->GetName();
    ASSERT_TRUE(TypeProperty("title", GetParam().Second));
    ASSERT_TRUE(WaitForEvent("both form windows", [] { return FindJavaFrames("").size() == 2; })) << ManagedWindowsText();
    const std::vector<unsigned long> frames = FindJavaFrames("");
    // Each designer tells its own window, whatever the titles.
    const unsigned long mainFrame = FormWindowOf(*DesignerOf("FrmHello"), frames);
    EXPECT_NE(mainFrame, 0u);
    EXPECT_NE(FormWindowOf(*DesignerOf(second), frames), mainFrame);
    for (const unsigned long frame : frames)
        MinimiseAsUser(frame);
    ASSERT_TRUE(WaitForEvent("both minimised", [&] {
        return FindMinimisedJavaFrames("").size() == 2 && FrameState("FrmHello") == fsMinimised &&
               FrameState(second) == fsMinimised;
    })) << ManagedWindowsText();
    Settle();
    EditFormByMenu("FrmHello");
    EXPECT_TRUE(WaitForEvent("the form's window active", [this] { return FrameActive("FrmHello"); })) << ManagedWindowsText();
    // Whatever the IDE still asks of the window manager has reached it.
    QTest::qWait(1000);
    EXPECT_TRUE(FrameActive("FrmHello")) << ManagedWindowsText();
    EXPECT_EQ(FrameState(second), fsMinimised) << ManagedWindowsText();
    EXPECT_EQ(FindMinimisedJavaFrames("").size(), 1u) << ManagedWindowsText();
    EXPECT_EQ(PanelForm(), "Form: FrmHello");
}

std::string TitlesName(const testing::TestParamInfo<TTwoTitles>& info)
{
    static const char* const names[] = {"None", "Blanks", "Shared"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Titles, TFormTitleOnXTest,
                         testing::Values(TTwoTitles{"", "Second"}, TTwoTitles{"   ", "Second"}, TTwoTitles{"Same", "Same"}),
                         TitlesName);
