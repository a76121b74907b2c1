#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "controls/rxchecklistbox.h"
#include "ide/newunit.h"
#include "ide/propertyparent.h"
#include "ide/tutselect.h"
#include "ide/vdunitselect.h"
#include "idetest.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "platform/ui/qtstring.h"

namespace {

class TProjectProvider : public TMainWindowProvider {
public:
    TMosApplication* GetCurrentApp() override { return Project; }
    TMosApplication* Project = nullptr;
};

class TSmallDialogsTest : public TIdeWidgetTest {
protected:
    void SetUp() override
    {
        TIdeWidgetTest::SetUp();
        Project = std::make_unique<TMosApplication>();
        Project->AddUnit(std::make_unique<TMosUnit>("Saw", "acme.Saw", false, ukFlowchart, ""));
        Project->AddUnit(std::make_unique<TMosUnit>("Drill", "Drill", false, ukFlowchart, ""));
        Project->AddUnit(std::make_unique<TMosUnit>("Anvil", "tools.Anvil", false, ukFlowchart, ""));
        Provider.Project = Project.get();
        SetMainWindowProvider(&Provider);
    }
    void TearDown() override
    {
        SetMainWindowProvider(nullptr);
        Project.reset();
        TIdeWidgetTest::TearDown();
    }

    static std::vector<std::string> ListTexts(const TRxCustomListBox& list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.Items().GetCount(); ++i)
            texts.push_back(list.Items().Get(i));
        return texts;
    }

    std::unique_ptr<TMosApplication> Project;
    TProjectProvider Provider;
};

// ---- tutorial chooser

TEST_F(TSmallDialogsTest, TutorialChooserListsSortedAndKeepsEachItemsPath)
{
    TfrmTutSelect form(nullptr);
    EXPECT_EQ(FromQString(form.windowTitle()), "Select a tutorial to view");
    EXPECT_EQ(form.size(), QSize(359, 216));
    EXPECT_TRUE(form.OKBtn->isDefault());
    std::string paths[] = {"/t/Loops.pdf", "/t/Basics.pdf"};
    form.TutorialList->Items().AddObject("Loops", &paths[0]);
    form.TutorialList->Items().AddObject("Basics", &paths[1]);
    EXPECT_EQ(ListTexts(*form.TutorialList), (std::vector<std::string>{"Basics", "Loops"}));
    EXPECT_EQ(form.TutorialList->Items().GetObject(0), &paths[1]);
}

TEST_F(TSmallDialogsTest, DoubleClickInTheTutorialListClosesWithOK)
{
    TfrmTutSelect form(nullptr);
    form.TutorialList->Items().Add("Basics");
    form.TutorialList->Items().Add("Loops");
    QTimer::singleShot(0, &form, [&form] {
        const QRect second = form.TutorialList->visualItemRect(form.TutorialList->item(1));
        QTest::mouseClick(form.TutorialList->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(form.TutorialList->viewport(), Qt::LeftButton, {}, second.center());
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_EQ(form.TutorialList->GetItemIndex(), 1);
}

TEST_F(TSmallDialogsTest, TutorialChooserButtonsAndEscape)
{
    const struct {
        const char* Action;
        int Result;
    } cases[] = {{"ok", mrOk}, {"cancel", mrCancel}, {"escape", mrCancel}};
    for (const auto& c : cases) {
        TfrmTutSelect form(nullptr);
        const std::string action = c.Action;
        QTimer::singleShot(0, &form, [&form, action] {
            if (action == "ok")
                form.OKBtn->click();
            else if (action == "cancel")
                form.CancelBtn->click();
            else
                QTest::keyClick(&form, Qt::Key_Escape);
        });
        EXPECT_EQ(ShowModal(form), c.Result) << c.Action;
    }
}

// ---- unit chooser

TEST_F(TSmallDialogsTest, UnitChooserListsTheProjectsUnitsWithTheFirstSelected)
{
    TVDUnitSelect form(nullptr);
    EXPECT_EQ(FromQString(form.windowTitle()), "Select a Unit to Remove");
    EXPECT_EQ(form.size(), QSize(334, 186));
    EXPECT_EQ(FromQString(form.OKBtn->text()), "&OK");
    EXPECT_EQ(FromQString(form.CancelBtn->text()), "&Cancel");
    EXPECT_EQ(ListTexts(*form.UnitList), (std::vector<std::string>{"Anvil", "Drill", "Saw"}));
    EXPECT_EQ(form.UnitList->GetItemIndex(), 0);
    SetModalAnswerer([](QWidget& shown) {
        auto& f = static_cast<TVDUnitSelect&>(shown);
        f.UnitList->SetItemIndex(2);
        return static_cast<int>(mrOk);
    });
    ASSERT_EQ(ShowModal(form), mrOk);
    // What the remove command then does with the choice.
    const std::string chosen = form.UnitList->Items().Get(form.UnitList->GetItemIndex());
    EXPECT_NE(Project->FindUnit(chosen), nullptr);
}

TEST_F(TSmallDialogsTest, UnitChooserWithoutAProjectIsEmpty)
{
    SetMainWindowProvider(nullptr);
    TVDUnitSelect form(nullptr);
    EXPECT_EQ(form.UnitList->Items().GetCount(), 0);
    EXPECT_EQ(form.UnitList->GetItemIndex(), -1);
}

// ---- name dialog

TEST_F(TSmallDialogsTest, NameDialogEnablesThePackageOnlyForAJavaClass)
{
    TNewUnit unit(nullptr, false);
    EXPECT_EQ(FromQString(unit.windowTitle()), "NewUnit");
    EXPECT_EQ(unit.size(), QSize(323, 115));
    EXPECT_FALSE(unit.PackageName->isEnabled());
    EXPECT_FALSE(unit.PackageLbl->isEnabled());
    EXPECT_EQ(FromQString(unit.UnitNameLbl->text()), "Select new Unit Name:");
    EXPECT_EQ(FromQString(unit.PackageLbl->text()), "Package Name:");
    TNewUnit javaClass(nullptr, true);
    EXPECT_TRUE(javaClass.PackageName->isEnabled());
    EXPECT_TRUE(javaClass.PackageLbl->isEnabled());
}

TEST_F(TSmallDialogsTest, NameDialogRefusesOnlyANameThatIsTakenInAnyPackage)
{
    const struct {
        bool PackageFlag;
        const char* Name;
        const char* Package;
        bool Accepted;
    } cases[] = {
        {false, "Saw", "", false},       // a unit of that name
        {true, "Saw", "other", false},   // another package, but the files would be the unit's Saw.kxc
        {true, "Saw", "acme", false},    // the very same class
        {true, "Saw", "", false},        // no package says nothing about the class
        {true, "Drill", "acme", false},  // "acme.Drill" is not the class "Drill", but both are Drill.kxc
        {true, "Lathe", "acme", true},   // a free name in a package
        {false, "Lathe", "", true},      // a free name
        {false, "saw", "", true},        // names compare exactly
    };
    for (const auto& c : cases) {
        Boxes.clear();
        TNewUnit form(nullptr, c.PackageFlag);
        form.show();
        form.UnitName->setText(ToQString(c.Name));
        form.PackageName->setText(ToQString(c.Package));
        form.OKBtn->setFocus();
        form.OKBtn->click();
        if (c.Accepted) {
            EXPECT_EQ(form.result(), mrOk) << c.Name << " in " << c.Package;
            EXPECT_TRUE(Boxes.empty());
            continue;
        }
        EXPECT_EQ(form.result(), 0) << c.Name << " in " << c.Package;
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.focusWidget(), form.UnitName);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "Error! The unit name selected is already in use in this application.  Please choose "
                                 "a new unit name.");
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_EQ(Boxes[0].Buttons, static_cast<TMsgDlgButtons>(mbAbort));
    }
}

TEST_F(TSmallDialogsTest, NameDialogAcceptsAnyNameWithoutAProject)
{
    SetMainWindowProvider(nullptr);
    TNewUnit form(nullptr, false);
    form.UnitName->setText("Saw");
    form.OKBtn->click();
    EXPECT_EQ(form.result(), mrOk);
}

TEST_F(TSmallDialogsTest, NameDialogCancelsWithItsButtonAndEscape)
{
    for (const bool escape : {false, true}) {
        TNewUnit form(nullptr, true);
        QTimer::singleShot(0, &form, [&form, escape] {
            if (escape)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.CancelBtn->click();
        });
        EXPECT_EQ(ShowModal(form), mrCancel);
    }
}

// ---- property-editor host

TEST_F(TSmallDialogsTest, PropertyEditorHostEndsItsModalRunOnThePostedMessage)
{
    const struct {
        LPARAM Param;
        int Result;
    } cases[] = {{1, mrOk}, {-1, mrOk}, {0x10000, mrOk}, {0, mrCancel}};
    for (const auto& c : cases) {
        TPropertyParent host(nullptr);
        EXPECT_EQ(host.size(), QSize(233, 62));
        EXPECT_TRUE(host.windowFlags() & Qt::FramelessWindowHint);
        QTimer::singleShot(0, &host, [&host, c] {
            ASSERT_TRUE(host.isVisible());
            PostMessage(FindWindow("TPropertyParent", nullptr), TPropertyParent::WM_CLOSEPROPERTYEDITOR, 0, c.Param);
        });
        EXPECT_EQ(ShowModal(host), c.Result) << c.Param;
    }
}

TEST_F(TSmallDialogsTest, PropertyEditorHostTakesTheMessageFromAnotherThread)
{
    TPropertyParent host(nullptr);
    const HWND handle = host.Handle();
    std::thread poster;
    QTimer::singleShot(0, &host, [&] {
        poster = std::thread([handle] { PostMessage(handle, TPropertyParent::WM_CLOSEPROPERTYEDITOR, 0, 5); });
    });
    EXPECT_EQ(ShowModal(host), mrOk);
    poster.join();
}

TEST_F(TSmallDialogsTest, PropertyEditorHostShowsItsHostedWindowOnShow)
{
    TPropertyParent host(nullptr);
    auto* editor = new QWidget(&host); // stands for the designer's editor window
    editor->setGeometry(0, 0, host.width(), host.height());
    editor->hide();
    host.show();
    EXPECT_TRUE(editor->isVisible());
}

} // namespace
