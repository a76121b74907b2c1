// The component and package wizards offscreen: packing a component class
// with its companions into a package made from the template, and listing a
// JAR's classes as beans with their palette tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "controls/rxchecklistbox.h"
#include "javatools/componentwizards.h"
#include "javatools/jartool.h"
#include "model/vdoptions.h"
#include "javatoolstest.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ToolListing(const std::string& archive)
{
    VDJarTool tool(nullptr, archive);
    std::vector<std::string> entries;
    if (const std::unique_ptr<TStrings> listed = tool.GetEntries())
        for (int i = 0; i < listed->GetCount(); ++i)
            entries.push_back(listed->Get(i));
    return Sorted(entries);
}

class ComponentWizards : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWidgetApplication();
        ASSERT_NE(MachineEnv(), nullptr);
        Start = fs::current_path();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request.Text);
            return mrOk;
        });
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        fs::current_path(Start);
    }

    // shapes.Circle (with an anonymous class), its bean info and an
    // unrelated class, compiled below root; a picture beside them and an
    // icon in a folder of its own. The class file of Circle.
    std::string CompileCircle()
    {
        Root = MakeScratchFolder("component root");
        const std::string sources = MakeScratchFolder("sources");
        WriteFiles(sources, {{"Circle.java", "package shapes; public class Circle extends java.awt.Canvas {"
                                             " Runnable r = new Runnable() { public void run() {} }; }"},
                             {"CircleBeanInfo.java",
                              "package shapes; public class CircleBeanInfo extends java.beans.SimpleBeanInfo {}"},
                             {"Square.java", "package shapes; public class Square {}"}});
        const TProcessResult compiled =
            RunProgram({JdkTool("javac"), "-d", Root, sources + "/Circle.java", sources + "/CircleBeanInfo.java",
                        sources + "/Square.java"});
        EXPECT_EQ(compiled.ExitCode, 0) << compiled.Output;
        WriteFiles(Root, {{"shapes/Circle.gif", "GIF89a"}, {"shapes/Circle.txt", "notes"},
                          {"icons/circle32.gif", "GIF89a"}});
        return Root + "/shapes/Circle.class";
    }

    fs::path Start;
    std::string Root;
    std::vector<std::string> Boxes;
};

} // namespace

TEST_F(ComponentWizards, AddComponentStartsWithTheDefaultPackageAndOffersTheDesignersTabs)
{
    TfrmAddCompWizard wizard(nullptr);
    EXPECT_EQ(wizard.windowTitle().toStdString(), "Add Design Component");
    EXPECT_EQ(fs::path(wizard.ePackageName->text().toStdString()).filename(), "MyComponents.jar");
    EXPECT_EQ(fs::path(wizard.ePackageName->text().toStdString()).parent_path().filename(), "classes");
    EXPECT_EQ(wizard.OpenPackage.GetInitialDir(), fs::path(wizard.ePackageName->text().toStdString()).parent_path());
    TStringList tabs;
    tabs.Add("Swing");
    tabs.Add("AWT");
    wizard.SetPaletteTabs(&tabs);
    EXPECT_EQ(wizard.PalleteTabs->currentText().toStdString(), "Samples");
    ASSERT_EQ(wizard.PalleteTabs->count(), 2);
    EXPECT_EQ(wizard.PalleteTabs->itemText(1).toStdString(), "AWT");
    EXPECT_EQ(wizard.GetPaletteTabs().GetCount(), 2);
}

TEST_F(ComponentWizards, OkPacksTheClassItsCompanionsAndTheIconUnderTheirPackagePath)
{
    const std::string classFile = CompileCircle();
    const std::string package = MakeScratchFolder("packages") + "/MyShapes.jar";
    TfrmAddCompWizard wizard(nullptr);
    wizard.CompName->setText(QString::fromStdString(classFile));
    wizard.CompIcon->setText(QString::fromStdString(Root + "/icons/circle32.gif"));
    wizard.ePackageName->setText(QString::fromStdString(package));
    wizard.OKBtnClick();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_EQ(wizard.result(), mrOk);

    const std::vector<std::string> expected = {"icons/circle32.gif", "shapes/Circle$1.class", "shapes/Circle.class",
                                               "shapes/Circle.gif", "shapes/CircleBeanInfo.class"};
    EXPECT_EQ(JarListing(package), expected) << "made from the template, without its placeholder";
    EXPECT_EQ(ToolListing(package), expected);
    EXPECT_EQ(fs::current_path(), Start);
    EXPECT_EQ(ComponentClassName(classFile), "shapes.Circle");
}

TEST_F(ComponentWizards, APackageThatCannotBeMadeOrAMissingIconKeepsTheDialogOpen)
{
    const std::string classFile = CompileCircle();
    struct TCase {
        const char* What;
        std::string Package;
        std::string Icon;
        std::string Installation; // where the template is looked for
        const char* Said;
    };
    const std::string writable = MakeScratchFolder("packages") + "/MyShapes.jar";
    const std::string installed = GetOptions()->InstallationPath;
    const TCase cases[] = {
        {"a folder that does not exist", Root + "/no such folder/MyShapes.jar", "", installed,
         "Cannot create the package"},
        {"no template", writable, "", MakeInstallation(false), "Cannot create the package"},
        {"a missing icon", writable, Root + "/icons/missing.gif", installed, "The icon file"},
    };
    for (const TCase& c : cases) {
        Boxes.clear();
        GetOptions()->InstallationPath = c.Installation;
        TfrmAddCompWizard wizard(nullptr);
        wizard.CompName->setText(QString::fromStdString(classFile));
        wizard.CompIcon->setText(QString::fromStdString(c.Icon));
        wizard.ePackageName->setText(QString::fromStdString(c.Package));
        wizard.OKBtnClick();
        EXPECT_NE(wizard.result(), mrOk) << c.What;
        ASSERT_EQ(Boxes.size(), 1u) << c.What;
        EXPECT_NE(Boxes[0].find(c.Said), std::string::npos) << c.What << ": " << Boxes[0];
    }
    GetOptions()->InstallationPath = installed;
    EXPECT_FALSE(fs::exists(writable)) << "nothing half made";
}

// A link planted at the package's name: the package is made or added to,
// and the file outside the folder keeps its bytes (a dangling link's
// target is never created).
TEST_F(ComponentWizards, ALinkAtThePackagesNameIsNeverWrittenThrough)
{
    const std::string classFile = CompileCircle();
    const std::string outside = MakeScratchFolder("outside");
    const std::string victimJar = outside + "/victim.jar";
    const struct {
        const char* What;
        bool VictimExists;
    } cases[] = {
        {"a dangling link", false},
        {"a link to an archive outside", true},
    };
    for (const auto& c : cases) {
        Boxes.clear();
        fs::remove(victimJar);
        if (c.VictimExists)
            fs::copy_file(GetOptions()->InstallationPath + "/EmptyZip.jar", victimJar);
        const std::string before = c.VictimExists ? ReadWholeFile(victimJar) : "";
        const std::string package = MakeScratchFolder("linked packages") + "/MyShapes.jar";
        fs::create_symlink(victimJar, package);
        TfrmAddCompWizard wizard(nullptr);
        wizard.CompName->setText(QString::fromStdString(classFile));
        wizard.ePackageName->setText(QString::fromStdString(package));
        wizard.OKBtnClick();
        EXPECT_TRUE(Boxes.empty()) << c.What << ": " << Boxes.front();
        EXPECT_EQ(fs::exists(victimJar), c.VictimExists) << c.What;
        if (c.VictimExists) {
            EXPECT_EQ(ReadWholeFile(victimJar), before) << c.What;
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(package))) << c.What;
        const std::vector<std::string> entries = JarListing(package);
        EXPECT_NE(std::find(entries.begin(), entries.end(), "shapes/Circle.class"), entries.end()) << c.What;
    }
}

TEST_F(ComponentWizards, AddPackageListsTheClassEntriesCheckedOnOneTab)
{
    const std::string archive = MakeScratchFolder("beans") + "/beans.jar";
    const std::string content = MakeScratchFolder("bean files");
    WriteFiles(content, {{"shapes/Circle.class", "x"}, {"shapes/Circle.gif", "x"}, {"shapes/Square.CLASS", "x"},
                         {"shapes/Star.class", "x"}, {"readme.txt", "x"}});
    const TProcessResult made = RunProgram({JdkTool("jar"), "--create", "--file", archive, "-C", content, "."});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    ASSERT_EQ(JarListing(archive).front(), "META-INF/");
    TfrmAddPackage dialog(nullptr, archive);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Add Component Package");
    const std::vector<std::string> beans = {"shapes/Circle.class", "shapes/Square.CLASS", "shapes/Star.class"};
    std::vector<std::string> listed;
    for (int i = 0; i < dialog.BeanList->Items().GetCount(); ++i) {
        listed.push_back(dialog.BeanList->Items().Get(i));
        EXPECT_TRUE(dialog.BeanList->GetChecked(i)) << i;
    }
    EXPECT_EQ(Sorted(listed), beans) << "no manifest, folder or picture";
    ASSERT_EQ(dialog.TabInfo->count(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog.TabInfo->item(row)->text().toStdString(), "My Components");

    dialog.tabName->setEditText("Shapes");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog.TabInfo->item(row)->text().toStdString(), "Shapes");

    dialog.BeanList->SetChecked(1, false);
    EXPECT_EQ(dialog.GetCheckedCount(), 2);
    const TBeanInfo* bean = dialog.GetCheckedBean(1);
    ASSERT_NE(bean, nullptr);
    EXPECT_EQ(bean->ClassEntry, listed[2]);
    EXPECT_EQ(bean->PaletteTab, "Shapes");
    EXPECT_EQ(dialog.GetCheckedBean(2), nullptr);
}

TEST_F(ComponentWizards, AddPackageRefusesWhatIsNoArchiveWithoutMakingOne)
{
    const std::string folder = MakeScratchFolder("not archives");
    WriteWholeFile(folder + "/text.jar", "this is no archive");
    for (const std::string& path : {folder + "/text.jar", folder + "/missing.jar"}) {
        const std::string said = Raised([&] { TfrmAddPackage dialog(nullptr, path); });
        EXPECT_NE(said.find(path), std::string::npos) << said;
    }
    EXPECT_FALSE(fs::exists(folder + "/missing.jar"));
}

// What the user sees: the beans beside their tab rows, and a check box that
// shows whether the bean goes onto the palette.
TEST_F(ComponentWizards, AddPackageShowsTheCheckStateOfEveryBean)
{
    const std::string content = MakeScratchFolder("bean files");
    WriteFiles(content, {{"A.class", "x"}, {"B.class", "x"}, {"C.class", "x"}});
    const std::string archive = MakeScratchFolder("beans") + "/abc.jar";
    const TProcessResult made =
        RunProgram({JdkTool("jar"), "--create", "--file", archive, "-C", content, "."});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    TfrmAddPackage dialog(nullptr, archive);
    dialog.resize(420, 320);
    dialog.show();
    QApplication::processEvents();
    EXPECT_GT(dialog.TabInfo->geometry().left(), dialog.BeanList->geometry().right()) << "side by side";
    dialog.BeanList->SetChecked(1, false);
    QApplication::processEvents();
    const QImage shot = dialog.BeanList->viewport()->grab().toImage();
    const auto checkBox = [&](int row) {
        const QRect item = dialog.BeanList->visualItemRect(dialog.BeanList->item(row));
        return shot.copy(item.left(), item.top(), dialog.BeanList->CheckSpace(), item.height());
    };
    EXPECT_EQ(checkBox(0), checkBox(2)) << "both checked";
    EXPECT_NE(checkBox(0), checkBox(1)) << "the unchecked bean looks different";
}
