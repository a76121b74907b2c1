// The class wizard with the real main window: its three commands, its end
// with the main window, and the methods it opens through message 2027 (a
// project class's in place, its own class's by handing the unit over).
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "ide/classwizard.h"
#include "ide/frmmethods.h"
#include "manualtext.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/tempclassregistry.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/treeview.h"
#include "tests/eventwait.h"
#include "tests/ide/mainpagestest.h"
#include "tests/virtualdisplay.h"
#include "xtopwindows.h"

namespace {

class TWizardMainTest : public TMainPagesFixture {
protected:
    static TTreeNode* Node(TTreeView* tree, const std::string& text)
    {
        for (TTreeNode* node : tree->Items().GetNodes())
            if (node->GetText() == text)
                return node;
        return nullptr;
    }
    static void OpenMethod(TClassWizard& wizard, const std::string& caption)
    {
        wizard.PublMethView->SetSelected(Node(wizard.PublMethView, caption));
        wizard.MethodDblClick(wizard.PublMethView);
        Settle();
    }
    // The wizard's unit once its class is named so.
    static TMosUnit* NameClass(TClassWizard& wizard, const char* name, const char* package)
    {
        wizard.PageControl->setCurrentWidget(wizard.CProperties);
        wizard.NameEdit->setText(name);
        wizard.PackageName->setText(package);
        wizard.PageControl->setCurrentWidget(wizard.CStructure);
        return wizard.GetUnit();
    }
};

// One wizard per run: the commands show the same window, 2027 opens the
// methods it offers, and the main window's end frees it. (One test, since
// the wizard is made once per run.)
TEST_F(TWizardMainTest, CommandsShowTheOneWizardWhoseMethodsOpenInTheMainWindow)
{
    for (const char* name : {"ClassWizard1", "Create1", "ToolButton5"})
        EXPECT_TRUE(Enabled(name)) << name;
    Window->setGeometry(300, 200, 900, 700);
    Window->Item("ClassWizard1")->trigger();
    TClassWizard* wizard = ClassWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    // Over the middle of the main window, not in the screen's corner.
    EXPECT_LE((wizard->frameGeometry().center() - Window->frameGeometry().center()).manhattanLength(), 4);
    for (const char* name : {"Create1", "ToolButton5"}) {
        wizard->hide();
        Window->Item(name)->trigger();
        EXPECT_EQ(ClassWizard(), wizard) << name;
        EXPECT_TRUE(wizard->isVisible()) << name;
    }
    EXPECT_NE(Node(wizard->TypesList, "Shop"), nullptr);

    // A file of a project class shows the project's unit, names locked.
    TMosUnit copy("Shop", "app.Shop", false, ukFlowchart, "java.lang.Object");
    copy.CreateProcedure("calc", "Calc", false, false, acPublic, nullptr);
    copy.SaveToFile(Path("shop.kxc"));
    wizard->LoadUnitFile(Path("shop.kxc"));
    EXPECT_EQ(wizard->GetUnit(), Shop);
    EXPECT_FALSE(wizard->OwnsUnit());
    EXPECT_FALSE(wizard->NameEdit->isEnabled());
    EXPECT_FALSE(wizard->PackageName->isEnabled());
    EXPECT_EQ(FromQString(wizard->PackageName->text()), "app");
    OpenMethod(*wizard, "Calc");
    EXPECT_EQ(ActiveCaption(), "Shop.Calc");
    ASSERT_TRUE(wizard->CloseUnit());
    EXPECT_TRUE(Project->ContainsUnit(Shop));
    EXPECT_NE(GetClassRegistry()->GetTempRegistry()->FindClass("app.Shop"), nullptr);

    // The wizard's own class joins the project once and stays there.
    TMosUnit* widget = NameClass(*wizard, "Widget", "app");
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(wizard->OwnsUnit());
    widget->CreateProcedure("spin", "Spin", false, false, acPublic, nullptr);
    const size_t units = Project->GetUnits().size();
    OpenMethod(*wizard, "Spin");
    EXPECT_TRUE(Project->ContainsUnit(widget));
    EXPECT_EQ(Project->GetUnits().size(), units + 1);
    EXPECT_EQ(ActiveCaption(), "Widget.Spin");
    EXPECT_EQ(wizard->GetUnit(), widget);
    EXPECT_FALSE(wizard->OwnsUnit());
    EXPECT_FALSE(wizard->NameEdit->isEnabled());
    // The manual names this road with the captions on the way.
    const auto* methods = wizard->PublMethView->parentWidget()->findChild<QLabel*>();
    ASSERT_NE(methods, nullptr);
    std::vector<std::string> shown = {Shown(methods->text())};
    shown.push_back(Shown(wizard->PageControl->tabText(wizard->PageControl->indexOf(wizard->CStructure))));
    shown.push_back(Shown(Window->Menu("File1")->title()) + " > " + Shown(Window->Item("SaveApplication1")->text()));
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/classwizard.html", "project", shown));
    OpenMethod(*wizard, "Spin");
    EXPECT_EQ(Project->GetUnits().size(), units + 1);
    Boxes.clear();
    widget->SetModified(true);
    wizard->NewClassBtn->trigger(); // the project's now: no question, not freed
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(wizard->GetUnit(), nullptr);
    EXPECT_TRUE(wizard->NameEdit->isEnabled());
    EXPECT_TRUE(Project->ContainsUnit(widget));
    EXPECT_EQ(GetClassRegistry()->GetTempRegistry()->FindClass("app.Widget")->GetUnit(), widget);

    // The project's end takes the class from the wizard.
    wizard->LoadUnitFile(Path("shop.kxc"));
    ASSERT_EQ(wizard->GetUnit(), Shop);
    Window->SetProject(nullptr);
    EXPECT_EQ(wizard->GetUnit(), nullptr);
    EXPECT_TRUE(wizard->PublMethView->Items().GetCount() == 0);

    Window.reset();
    EXPECT_EQ(ClassWizard(), nullptr);
}

// The wizard's File > Save proposes the open project's folder, else the
// projects folder (made then), never the installation's classes folder.
TEST_F(TWizardMainTest, SaveProposesTheProjectsFolderNotTheInstallations)
{
    GetOptions()->DefaultProjectPath = Path("projects") + "/";
    std::filesystem::create_directories(Path("shop"));
    const auto wizard = std::make_unique<TClassWizard>();
    ASSERT_NE(NameClass(*wizard, "Lamp", "tools"), nullptr);
    std::vector<std::string> proposed;
    SetFileDialogAnswerer([&proposed](TFileDialogRequest& request) {
        proposed.push_back(request.InitialDir);
        return false;
    });
    const struct {
        const char* Project; // "" none; "unsaved" a project never saved
        std::string Folder;
    } cases[] = {
        {"", Path("projects") + "/"},
        {"unsaved", Path("projects") + "/"},
        {"shop/Shopping.mpj", Path("shop") + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Project);
        if (std::string(c.Project).empty())
            Window->SetProject(nullptr);
        else {
            auto project = std::make_unique<TMosApplication>();
            project->SetTitle("Shopping");
            if (std::string(c.Project) != "unsaved")
                project->SetProjectPath(Path(c.Project));
            Window->SetProject(std::move(project));
        }
        proposed.clear();
        wizard->Save1->trigger();
        ASSERT_EQ(proposed.size(), 1u);
        EXPECT_EQ(proposed[0], c.Folder);
        EXPECT_TRUE(std::filesystem::is_directory(proposed[0]));
    }
    SetFileDialogAnswerer({});
    Window->SetProject(nullptr);
}

// The wizard's class named like a unit of the saved project: its Save never
// writes over the project's unit file and asks before replacing any other;
// handed over, the project refuses it with the reason and keeps its unit.
TEST_F(TWizardMainTest, AClassNamedLikeAProjectUnitNeverReplacesTheUnitsFileOrJoins)
{
    std::filesystem::create_directories(Path("shop"));
    Project->SetProjectPath(Path("shop/Shopping.mpj"));
    Project->WriteToFile();
    const std::string unitFile = Path("shop/Shop.kxc");
    const std::string saved = FileText(unitFile);
    const auto wizard = std::make_unique<TClassWizard>();
    TMosUnit* shop = NameClass(*wizard, "Shop", "tools");
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(wizard->OwnsUnit());
    shop->CreateProcedure("spin", "Spin", false, false, acPublic, nullptr);

    std::string chosen;
    SetFileDialogAnswerer([&chosen](TFileDialogRequest& request) {
        request.Files = {chosen};
        return true;
    });
    int answer = mrYes;
    SetDialogAnswerer([&](TDialogRequest& request) {
        Boxes.push_back(request);
        return answer;
    });
    const std::string other = Path("other.kxc");
    WriteText(other, "the user's");
    const struct {
        std::string File;
        int Answer;
        bool Written;
        std::string Said; // the one box, empty: none
    } cases[] = {
        {unitFile, mrYes, false,
         unitFile + " is a file of the unit Shop of the open project " + Path("shop/Shopping.mpj") +
             ": the class wizard does not write over it. Save the class under another name or in another folder."},
        {other, mrNo, false, other + " already exists.\nDo you want to replace it?"},
        {other, mrYes, true, other + " already exists.\nDo you want to replace it?"},
        {Path("new.kxc"), mrYes, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File + " " + std::to_string(c.Answer));
        chosen = c.File;
        answer = c.Answer;
        Boxes.clear();
        const std::string before = FileText(c.File);
        wizard->SaveUnitBtn->trigger();
        ASSERT_EQ(Boxes.size(), c.Said.empty() ? 0u : 1u);
        if (!c.Said.empty()) {
            EXPECT_EQ(Boxes[0].Text, c.Said);
        }
        EXPECT_EQ(FileText(c.File) != before, c.Written);
    }
    EXPECT_EQ(FileText(unitFile), saved);
    SetFileDialogAnswerer({});

    const std::size_t units = Project->GetUnits().size();
    OpenMethod(*wizard, "Spin");
    EXPECT_FALSE(Project->ContainsUnit(shop));
    EXPECT_EQ(Project->GetUnits().size(), units);
    EXPECT_TRUE(wizard->OwnsUnit());
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "The unit Shop is not opened: the project already has a unit of that name, saved as " +
                            unitFile + "."),
              lines.end());
    EXPECT_TRUE(Project->Save(""));
    EXPECT_EQ(FileText(unitFile).find("spin"), std::string::npos) << "the project's Shop, not the wizard's";
}

// The wizard's class saved into the project's folder, then handed to the
// project: the file it just wrote is the class's own, so it joins, and the
// project's save writes it without a question or a refusal.
TEST_F(TWizardMainTest, AClassTheWizardSavedIntoTheProjectFolderJoinsAndIsSaved)
{
    std::filesystem::create_directories(Path("shop"));
    Project->SetProjectPath(Path("shop/Shopping.mpj"));
    Project->WriteToFile();
    const auto wizard = std::make_unique<TClassWizard>();
    TMosUnit* gadget = NameClass(*wizard, "Gadget", "tools");
    ASSERT_NE(gadget, nullptr);
    gadget->CreateProcedure("spin", "Spin", false, false, acPublic, nullptr);
    const std::string classFile = Path("shop/Gadget.kxc");
    SetFileDialogAnswerer([&classFile](TFileDialogRequest& request) {
        request.Files = {classFile};
        return true;
    });
    Boxes.clear();
    wizard->SaveUnitBtn->trigger();
    SetFileDialogAnswerer({});
    ASSERT_TRUE(std::filesystem::exists(classFile));
    EXPECT_TRUE(Boxes.empty());

    OpenMethod(*wizard, "Spin");
    EXPECT_TRUE(Project->ContainsUnit(gadget)) << (Lines().empty() ? "" : Lines().back());
    EXPECT_FALSE(wizard->OwnsUnit());
    gadget->CreateProcedure("turn", "Turn", false, false, acPublic, nullptr);
    Window->Item("SaveApplication1")->trigger();
    EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
    EXPECT_NE(FileText(classFile).find("turn"), std::string::npos);
}

} // namespace

// The class wizard's window on a desktop with a window manager: a click on
// the main window does not bury it while it is open.
namespace {

class TClassWizardOnADesktopTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        Display = std::make_unique<TVirtualDisplay>();
        ASSERT_TRUE(Display->Running()) << "Xvfb is needed";
        Manager = ManagingWindowManager();
        ASSERT_NE(Manager, nullptr) << "openbox is needed and never took the display";
        TMainFormTest::SetUp();
    }
    void TearDown() override
    {
        FreeClassWizard();
        TMainFormTest::TearDown();
        Manager.reset();
        Display.reset();
    }
    const char* QtPlatform() const override { return "xcb"; }

    std::unique_ptr<TVirtualDisplay> Display;
    std::unique_ptr<TWindowManager> Manager;
};

} // namespace

TEST_F(TClassWizardOnADesktopTest, AClickOnTheMainWindowLeavesTheWizardAboveIt)
{
    Make().showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
    ShowClassWizard();
    TClassWizard* wizard = ClassWizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard, EventWaitMilliseconds()));
    const auto seen = static_cast<unsigned long>(wizard->winId());
    const auto main = static_cast<unsigned long>(Window->winId());
    // Where the window manager put both for good, as the server has them
    // (Qt learns of a frame and a move later): the wizard in sight at its
    // middle above the maximized main window, and a point of the main
    // window beside the wizard, half way down, where a click lands on it.
    QPoint centre;
    QPoint beside;
    const auto placed = [&] {
        TTopLevelPlace mainPlace;
        TTopLevelPlace wizardPlace;
        if (!TopLevelPlace(main, mainPlace) || !mainPlace.Maximized || !TopLevelPlace(seen, wizardPlace))
            return false;
        const auto rect = [](const TJavaWindowRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); };
        const QRect own = rect(wizardPlace.Frame);
        const QRect whole = rect(mainPlace.Client);
        centre = own.center();
        beside = QPoint(own.right() + 20, whole.top() + whole.height() / 2);
        if (!whole.contains(beside))
            beside.setX(own.left() - 20);
        return whole.contains(beside) && ShowsAt(seen, centre.x(), centre.y()) && ShowsAt(main, beside.x(), beside.y());
    };
    ASSERT_TRUE(WaitForEvent("the wizard in sight above the maximized main window, the main window beside it", placed));
    EXPECT_EQ(JavaWindowOwner(seen), main) << "the wizard's owner";
    ASSERT_TRUE(ClickOnScreen(beside.x(), beside.y(), 1));
    ASSERT_TRUE(WaitForEvent("the main window active", [&] { return Window->isActiveWindow(); }));
    HandleEventsFor(300);
    EXPECT_TRUE(ShowsAt(seen, centre.x(), centre.y())) << "the main window covers the wizard";
    EXPECT_TRUE(wizard->isVisible());
}

// Names Java cannot take are refused where typed, saying why: the class's
// name on leaving its page, a method's in the method dialog. A method the
// wizard made, its page opened at once, can be removed, and its page goes.
TEST_F(TWizardMainTest, JavaWordsAreRefusedWhereTypedAndAMethodMadeCanBeRemoved)
{
    const auto wizard = std::make_unique<TClassWizard>();
    const struct {
        const char* Name;
        const char* Reason;
    } classNames[] = {
        {"class", "it is a Java word"}, {"null", "it is a Java word"}, {"1abc", "a Java name cannot begin with a digit"}};
    for (const auto& c : classNames) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        EXPECT_EQ(NameClass(*wizard, c.Name, "tools"), nullptr);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "The class name \"" + std::string(c.Name) + "\" cannot be used: " + c.Reason + ".");
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->CProperties) << "the name is kept to be mended";
    }
    Boxes.clear();
    TMosUnit* gauge = NameClass(*wizard, "Gauge", "tools");
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(Boxes.empty());

    std::string typed;
    ModalAnswer = [&typed](QWidget& form) {
        auto* methods = dynamic_cast<TfrmMethods*>(&form);
        if (!methods)
            return int(mrCancel);
        methods->MethodName->setText(ToQString(typed));
        methods->OKBtn->click();
        return methods->result() == mrOk ? int(mrOk) : int(mrCancel);
    };
    wizard->StructurePage->setCurrentIndex(0);
    for (const char* word : {"class", "new", "true"}) {
        SCOPED_TRACE(word);
        typed = word;
        Boxes.clear();
        wizard->AddMethodBtn->trigger();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text.rfind("Invalid Name. The name cannot be used: it is a Java word.", 0), 0u)
            << Boxes[0].Text;
        EXPECT_TRUE(gauge->GetProcedures().empty() || gauge->FindProcedureBySignature(word, "") == nullptr);
    }
    typed = "read";
    Boxes.clear();
    wizard->AddMethodBtn->trigger();
    EXPECT_TRUE(Boxes.empty());
    TMosProcedure* read = gauge->FindProcedureBySignature("read", "");
    ASSERT_NE(read, nullptr);
    Settle();
    EXPECT_EQ(ActiveCaption(), "Gauge.read") << "its page opened";

    wizard->PublMethView->SetSelected(Node(wizard->PublMethView, "read"));
    wizard->RefreshButtons();
    ASSERT_TRUE(wizard->RemoveMethodBtn->isEnabled());
    wizard->RemoveMethodBtn->trigger();
    Settle();
    EXPECT_EQ(gauge->FindProcedureBySignature("read", ""), nullptr);
    EXPECT_EQ(Node(wizard->PublMethView, "read"), nullptr);
    const std::vector<std::string> captions = Captions();
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Gauge.read"), captions.end()) << "its page closed";
    ModalAnswer = {};
}
