// Component Palette > Add Component and Add Package through the main
// window: the wizards' results reach the designer's palette with dotted
// class names, the header wizard follows for the component, and a package
// is copied into the user's own classes and "Redist" folders once; the
// installation's folders are only read.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/mount.h>

#include "controls/rxchecklistbox.h"
#include "controls/tooledit.h"
#include "flowchart/chartservices.h"
#include "javatools/bbxheaderwizard.h"
#include "javatools/componentwizards.h"
#include "mainformtest.h"
#include "model/classmanager.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosunit.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"
#include "tests/javatools/recordingdesigner.h"
#include "tests/testdir.h"

namespace {

namespace fs = std::filesystem;

// The palette as the main window feeds it: "tab|class|text" per component.
class TPaletteDesigner : public TRecordingDesigner {
public:
    TPaletteDesigner(std::vector<std::string>& log, std::vector<std::string>& palette)
        : TRecordingDesigner(nullptr, "default", log), Palette(palette)
    {
    }
    std::unique_ptr<TStringList> GetCurrentTabs() override
    {
        auto tabs = std::make_unique<TStringList>();
        tabs->Add("Swing");
        tabs->Add("AWT");
        return tabs;
    }
    void AddComponentToPallete(const std::string& tab, const std::string& className,
                               const std::string& text) override
    {
        Palette.push_back(tab + "|" + className + "|" + text);
    }

private:
    std::vector<std::string>& Palette;
};

class TMainComponentsTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        Start = fs::current_path();
        InstallChartServices();
        StartBuildTreeMachine();
        fs::create_directories(Path("inst/Redist"));
        fs::copy_file(TestInstallationPath() + "/EmptyZip.jar", Path("inst/EmptyZip.jar"));
        SetPanelcraftFactory({[this]() -> std::unique_ptr<CPanelcraft> {
                                  return std::make_unique<TPaletteDesigner>(Log, Palette);
                              },
                              {}});
        ModalAnswer = [this](QWidget& form) { return Answer(form); };
        Make();
        Settle();
    }
    void TearDown() override
    {
        SetFileDialogAnswerer({});
        Window.reset();
        SetPanelcraftFactory({});
        RemoveChartServices();
        // Packing leaves the current folder in the class's root.
        fs::current_path(Start);
        TMainFormTest::TearDown();
    }

    int Answer(QWidget& form)
    {
        if (auto* wizard = dynamic_cast<TfrmAddCompWizard*>(&form)) {
            for (int i = 0; i < wizard->PalleteTabs->count(); ++i)
                OfferedTabs.push_back(wizard->PalleteTabs->itemText(i).toStdString());
            wizard->CompName->setText(QString::fromStdString(ClassFile));
            wizard->CompDesc->setText("A round shape");
            ProposedPackage = PathFromQString(wizard->ePackageName->text());
            if (!ComponentPackage.empty())
                wizard->ePackageName->setText(QString::fromStdString(ComponentPackage));
            wizard->OKBtn->click();
            if (wizard->result() == 0 && CancelARefusedComponent)
                return int(mrCancel); // the wizard stayed open; the user gives up
            return wizard->result();
        }
        if (auto* header = dynamic_cast<TVDBBXHeaderWizard*>(&form); header && HeaderSteps) {
            HeaderSteps(*header);
            return header->result();
        }
        if (auto* header = dynamic_cast<TVDBBXHeaderWizard*>(&form)) {
            HeaderFields = {header->ClassFilename->GetFileName(), header->JavaPackage->GetFileName()};
            HeaderFieldsEnabled = header->ClassFilename->isEnabled() || header->JavaPackage->isEnabled();
            return int(mrCancel);
        }
        if (auto* package = dynamic_cast<TfrmAddPackage*>(&form)) {
            package->tabName->setEditText("Shapes");
            package->BeanList->SetChecked(0, false);
            return int(mrOk);
        }
        return int(mrCancel);
    }

    std::string Compile(const std::string& root)
    {
        const std::string sources = Path("sources");
        fs::create_directories(sources);
        std::ofstream(sources + "/Circle.java") << "package shapes; public class Circle extends java.awt.Canvas {}";
        std::ofstream(sources + "/Star.java") << "package shapes; public class Star extends java.awt.Canvas {}";
        const auto [output, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/javac' -d '" + root +
                                                 "' '" + sources + "/Circle.java' '" + sources + "/Star.java'");
        EXPECT_EQ(status, 0) << output;
        return root + "/shapes/Circle.class";
    }

    // The shapes package compiled and packed into a jar outside the
    // installation; empty (with the failure reported) when jar failed.
    std::string ShapesJar()
    {
        const std::string elsewhere = Path("elsewhere");
        Compile(elsewhere);
        const std::string jar = elsewhere + "/shapes.jar";
        const auto [made, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/jar' cf '" + jar + "' -C '" +
                                               elsewhere + "' shapes");
        EXPECT_EQ(status, 0) << made;
        return status == 0 ? jar : std::string();
    }

    fs::path Start;
    std::vector<std::string> Log;
    std::vector<std::string> Palette;
    std::vector<std::string> OfferedTabs;
    std::string ClassFile;
    std::string ComponentPackage; // typed into Add Design Component's package field
    std::string ProposedPackage;  // what it proposed there
    bool CancelARefusedComponent = false;
    // The user's own folders, where what the wizards install goes.
    std::string OwnClasses() const { return Path("data/korvex/classes"); }
    std::string OwnRedist() const { return Path("data/korvex/Redist"); }
    std::vector<std::string> HeaderFields;
    bool HeaderFieldsEnabled = true;
    // Drives the header wizard of Tools > Blackbox Header Wizard.
    std::function<void(TVDBBXHeaderWizard&)> HeaderSteps;

    // Folders with blanks in their names beside the user's files named by
    // their first words: a path cut at its first blank names such a file.
    struct TBlankFolder {
        std::string Folder, Headers, Packages, My, Our;
    };
    TBlankFolder MakeBlankFolder()
    {
        const std::string folder = Path("work");
        fs::create_directories(folder + "/My Headers");
        fs::create_directories(folder + "/Our Packages");
        std::ofstream(folder + "/My") << "the user's notes\n";
        std::ofstream(folder + "/Our") << "the user's other notes\n";
        return {folder, folder + "/My Headers", folder + "/Our Packages", folder + "/My", folder + "/Our"};
    }
    static void WalkToFinish(TVDBBXHeaderWizard& wizard)
    {
        for (int i = 0; i < 10 && wizard.NextBtn->text() != "&Finish"; ++i)
            wizard.NextBtnClick();
        ASSERT_EQ(wizard.NextBtn->text().toStdString(), "&Finish");
    }
    std::string JarEntries(const std::string& jar)
    {
        return RunCommand("'" + TestInstallationPath() + "/JRE/bin/jar' tf '" + jar + "'").first;
    }
};

} // namespace

TEST_F(TMainComponentsTest, AddComponentPacksTheClassPutsItOnThePaletteAndOpensTheHeaderWizard)
{
    ASSERT_TRUE(Window->Item("AddaComponent1")->isEnabled());
    ClassFile = Compile(Path("components"));
    Window->Item("AddaComponent1")->trigger();

    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Boxes[0].Type, mtInformation);
    EXPECT_EQ(Boxes[0].Text, "Warning: The Java class file MUST reside in a directory of the same name as the "
                             "components package name. Relative paths are not supported.");
    EXPECT_EQ(OfferedTabs, (std::vector<std::string>{"Swing", "AWT"}));
    EXPECT_EQ(Palette, (std::vector<std::string>{"Samples|shapes.Circle|A round shape"}));
    const std::string package = OwnClasses() + "/MyComponents.jar";
    EXPECT_EQ(ProposedPackage, package);
    ASSERT_TRUE(fs::exists(package));
    const auto [listing, listed] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/jar' tf '" + package + "'");
    EXPECT_EQ(listing, "shapes/Circle.class\n");
    EXPECT_EQ(HeaderFields, (std::vector<std::string>{ClassFile, package}));
    EXPECT_FALSE(HeaderFieldsEnabled);
}

TEST_F(TMainComponentsTest, AddPackageCopiesThePackageOnceAndAddsTheCheckedBeans)
{
    ASSERT_TRUE(Window->Item("AddPackage1")->isEnabled());
    const std::string jar = ShapesJar();
    ASSERT_FALSE(jar.empty());
    std::string title;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        title = request.Title;
        request.Files = {jar};
        return true;
    });

    Window->Item("AddPackage1")->trigger();
    EXPECT_EQ(title, "Select a component package for inclusion");
    ASSERT_EQ(Palette.size(), 1u) << "the first bean is unchecked";
    EXPECT_EQ(Palette[0].substr(0, 13), "Shapes|shapes");
    EXPECT_EQ(Palette[0].back(), '|');
    EXPECT_TRUE(fs::exists(OwnClasses() + "/shapes.jar"));
    EXPECT_TRUE(fs::exists(OwnRedist() + "/shapes.jar"));
    EXPECT_FALSE(fs::exists(Path("inst/classes/shapes.jar")));
    EXPECT_TRUE(Boxes.empty());

    // Again: both copies exist, so two error boxes; the beans still go on.
    Window->Item("AddPackage1")->trigger();
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbAbort));
    EXPECT_NE(Boxes[0].Text.find("Korvex\\Classes directory"), std::string::npos) << Boxes[0].Text;
    EXPECT_NE(Boxes[1].Text.find("Korvex\\Redist directory"), std::string::npos) << Boxes[1].Text;
    EXPECT_EQ(Palette.size(), 2u);
}

// Dangling links planted at the copies' names are replaced by the copies;
// their targets outside the installation are never created.
TEST_F(TMainComponentsTest, AddPackageReplacesALinkAtACopysNameNeverFollowingIt)
{
    const std::string jar = ShapesJar();
    ASSERT_FALSE(jar.empty());
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        request.Files = {jar};
        return true;
    });
    fs::create_directories(Path("outside"));
    fs::create_directories(OwnClasses());
    fs::create_directories(OwnRedist());
    const struct {
        std::string Copy;
        std::string Victim;
    } links[] = {
        {OwnClasses() + "/shapes.jar", Path("outside/classes.jar")},
        {OwnRedist() + "/shapes.jar", Path("outside/redist.jar")},
    };
    for (const auto& link : links)
        fs::create_symlink(link.Victim, link.Copy);

    Window->Item("AddPackage1")->trigger();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    for (const auto& link : links) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(link.Victim))) << link.Victim;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link.Copy))) << link.Copy;
        EXPECT_EQ(fs::file_size(link.Copy), fs::file_size(jar)) << link.Copy;
    }
}

TEST_F(TMainComponentsTest, APackageThatIsNoArchiveIsReportedWithoutTheDialog)
{
    const std::string bad = Path("bad.jar");
    std::ofstream(bad) << "no archive";
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        request.Files = {bad};
        return true;
    });
    Window->Item("AddPackage1")->trigger();
    EXPECT_EQ(std::count(Forms.begin(), Forms.end(), "QDialog"), 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find(bad), std::string::npos) << Boxes[0].Text;
    EXPECT_TRUE(Palette.empty());
}

namespace {

// Finish without a file to save to says what is missing and keeps the
// wizard on its last page; with one, the header is saved and installed.
TEST_F(TMainComponentsTest, HeaderWizardFinishWithoutAFileSaysSoAndStaysOpen)
{
    ClassFile = Compile(Path("classes"));
    const std::string header = Path("headers/Circle.cls");
    std::vector<std::string> afterEmpty;
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(ClassFile));
        wizard.JavaPackage->setText(QString::fromStdString(Path("inst/classes/MyBlackboxes.jar")));
        for (int i = 0; i < 10 && wizard.NextBtn->text() != "&Finish"; ++i)
            wizard.NextBtnClick();
        ASSERT_EQ(wizard.NextBtn->text().toStdString(), "&Finish");
        wizard.SaveFilename->setText("");
        wizard.NextBtnClick();
        afterEmpty = {std::to_string(wizard.result()), wizard.NextBtn->text().toStdString(), wizard.SavedPath};
        fs::create_directories(Path("headers"));
        wizard.SaveFilename->setText(QString::fromStdString(header));
        wizard.NextBtnClick();
    };
    Window->Item("BlackboxWizard1")->trigger();
    EXPECT_EQ(afterEmpty, (std::vector<std::string>{"0", "&Finish", ""})) << "still open on the last page";
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Boxes[0].Text, "Enter the file to save the blackbox header to in \"Save BHD File To:\".");
    EXPECT_TRUE(fs::exists(header));
    EXPECT_NE(GetClassRegistry()->FindClass("shapes.Circle"), nullptr) << "installed";
}

// Paths typed with blanks, unquoted: the package and the header land at the
// whole paths, and the files named by their first words stay as they were.
TEST_F(TMainComponentsTest, HeaderWizardTakesTypedPathsWithBlanksWhole)
{
    ClassFile = Compile(Path("classes"));
    const TBlankFolder blank = MakeBlankFolder();
    const std::string header = blank.Headers + "/Circle.cls";
    const std::string package = blank.Packages + "/Shapes.jar";
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(ClassFile));
        wizard.JavaPackage->setText(QString::fromStdString(package));
        WalkToFinish(wizard);
        wizard.SaveFilename->setText(QString::fromStdString(header));
        wizard.NextBtnClick();
    };
    Window->Item("BlackboxWizard1")->trigger();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_EQ(FileText(blank.My), "the user's notes\n");
    EXPECT_EQ(FileText(blank.Our), "the user's other notes\n");
    EXPECT_NE(JarEntries(package).find("shapes/Circle.class"), std::string::npos) << package;
    ASSERT_TRUE(fs::exists(header));
    EXPECT_EQ(TMosUnit(header, nullptr, 5.07f).GetClassName(), "shapes.Circle");
    EXPECT_NE(GetClassRegistry()->FindClass("shapes.Circle"), nullptr) << "installed";
}

// The same through Add Design Component, whose package field is carried
// into the header wizard.
TEST_F(TMainComponentsTest, AddComponentTakesPathsWithBlanksWhole)
{
    ClassFile = Compile(Path("components"));
    const TBlankFolder blank = MakeBlankFolder();
    ComponentPackage = blank.Packages + "/Shapes.jar";
    const std::string header = blank.Headers + "/Circle.cls";
    std::string carried;
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        carried = wizard.JavaPackage->GetFileName();
        WalkToFinish(wizard);
        wizard.SaveFilename->setText(QString::fromStdString(header));
        wizard.NextBtnClick();
    };
    Window->Item("AddaComponent1")->trigger();
    EXPECT_EQ(carried, ComponentPackage);
    EXPECT_EQ(FileText(blank.My), "the user's notes\n");
    EXPECT_EQ(FileText(blank.Our), "the user's other notes\n");
    EXPECT_EQ(JarEntries(ComponentPackage), "shapes/Circle.class\n");
    ASSERT_TRUE(fs::exists(header));
    EXPECT_NE(GetClassRegistry()->FindClass("shapes.Circle"), nullptr) << "installed";
}

// A header file already at the name is replaced only when the user agrees:
// "No" writes nothing and keeps the wizard on its last page.
TEST_F(TMainComponentsTest, HeaderWizardAsksBeforeReplacingAFileAndNoLeavesIt)
{
    ClassFile = Compile(Path("classes"));
    const TBlankFolder blank = MakeBlankFolder();
    const std::string header = blank.Headers + "/Circle.cls";
    std::ofstream(header) << "the user's own header";
    int answer = mrNo;
    SetDialogAnswerer([&](TDialogRequest& request) {
        Boxes.push_back(request);
        return answer;
    });
    std::vector<std::string> afterNo;
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(ClassFile));
        wizard.JavaPackage->setText(QString::fromStdString(blank.Packages + "/Shapes.jar"));
        WalkToFinish(wizard);
        wizard.SaveFilename->setText(QString::fromStdString(header));
        wizard.NextBtnClick();
        afterNo = {std::to_string(wizard.result()), wizard.NextBtn->text().toStdString(), wizard.SavedPath,
                   FileText(header)};
        answer = mrYes;
        wizard.NextBtnClick();
    };
    Window->Item("BlackboxWizard1")->trigger();
    EXPECT_EQ(afterNo, (std::vector<std::string>{"0", "&Finish", "", "the user's own header"}));
    ASSERT_EQ(Boxes.size(), 2u);
    for (const TDialogRequest& box : Boxes) {
        EXPECT_EQ(box.Type, mtConfirmation);
        EXPECT_EQ(box.Buttons, TMsgDlgButtons(mbYes | mbNo));
        EXPECT_NE(box.Text.find(header), std::string::npos) << box.Text;
    }
    EXPECT_EQ(TMosUnit(header, nullptr, 5.07f).GetClassName(), "shapes.Circle") << "replaced after Yes";
    EXPECT_NE(GetClassRegistry()->FindClass("shapes.Circle"), nullptr);
}

// The wizard run again on a class already installed asks before replacing
// it: "No" keeps the installed description, "Yes" puts the new one in its
// place. Either way the Blackbox Manager lists the class once, and the
// package's index file names it once.
TEST_F(TMainComponentsTest, HeaderWizardOnAnInstalledClassAsksAndNeverListsItTwice)
{
    ClassFile = Compile(Path("classes"));
    const std::string package = Path("inst/classes/MyBlackboxes.jar");
    int runs = 0;
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(ClassFile));
        wizard.JavaPackage->setText(QString::fromStdString(package));
        WalkToFinish(wizard);
        fs::create_directories(Path("headers"));
        wizard.SaveFilename->setText(QString::fromStdString(Path("headers/Circle" + std::to_string(++runs) + ".cls")));
        wizard.NextBtnClick();
    };
    int answer = mrNo;
    SetDialogAnswerer([&](TDialogRequest& request) {
        Boxes.push_back(request);
        return answer;
    });
    TClassRegistry* registry = GetClassRegistry();
    Window->Item("BlackboxWizard1")->trigger();
    const TClassInfo* first = registry->FindClass("shapes.Circle");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;

    Window->Item("BlackboxWizard1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtConfirmation);
    EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(Boxes[0].Text, "The class shapes.Circle is already installed.\nDo you want to replace it?");
    EXPECT_EQ(registry->FindClass("shapes.Circle"), first) << "No keeps the installed class";

    answer = mrYes;
    Window->Item("BlackboxWizard1")->trigger();
    EXPECT_EQ(Boxes.size(), 2u);
    const TClassInfo* replaced = registry->FindClass("shapes.Circle");
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, first) << "Yes installs the new description";

    std::vector<std::string> listed;
    ModalAnswer = [&](QWidget& form) -> int {
        auto* manager = dynamic_cast<TfrmClassManager*>(&form);
        if (!manager)
            return int(mrCancel);
        manager->show(); // as the modal loop shows it: the tree is filled then
        for (TTreeNode* node : manager->ClassNameTree->Items().GetNodes())
            listed.push_back(node->GetText());
        manager->hide();
        return int(mrCancel);
    };
    Window->Item("Manager1")->trigger();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Circle"), 1) << "the Blackbox Manager lists it once";

    registry->SaveIndexes();
    const std::string index = FileText(OwnClasses() + "/shapes.idx");
    std::size_t named = 0;
    // Its tree lists each class as an indented line.
    for (std::size_t at = index.find("\tCircle"); at != std::string::npos; at = index.find("\tCircle", at + 1))
        ++named;
    EXPECT_EQ(named, 1u) << index;
}

// A folder that is not there: the reason is shown and the wizard stays.
TEST_F(TMainComponentsTest, HeaderWizardFinishIntoAMissingFolderShowsWhyAndStaysOpen)
{
    ClassFile = Compile(Path("classes"));
    int result = -1;
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(ClassFile));
        wizard.JavaPackage->setText(QString::fromStdString(Path("inst/classes/MyBlackboxes.jar")));
        for (int i = 0; i < 10 && wizard.NextBtn->text() != "&Finish"; ++i)
            wizard.NextBtnClick();
        wizard.SaveFilename->setText(QString::fromStdString(Path("nowhere/Circle.cls")));
        wizard.NextBtnClick();
        result = wizard.result();
    };
    Window->Item("BlackboxWizard1")->trigger();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find(Path("nowhere/Circle.cls")), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(GetClassRegistry()->FindClass("shapes.Circle"), nullptr);
}

} // namespace

namespace {

// A package path that names a folder or a file that is no archive is
// refused before anything is made, and the wizard stays on its first page.
TEST_F(TMainComponentsTest, HeaderWizardRefusesAPackageThatIsNoJarArchiveAndMakesNothing)
{
    ClassFile = Compile(Path("classes"));
    fs::create_directories(Path("work/Packages"));
    std::ofstream(Path("work/notes.txt")) << "the user's notes\n";
    std::ofstream(Path("work/Empty.jar")).flush();
    const struct {
        std::string Package;
        std::string Said;
    } rows[] = {
        {Path("work/Packages"), " is a folder, not a JAR archive."},
        {Path("work/notes.txt"), " is not a JAR archive."},
        {Path("work/Empty.jar"), " is not a JAR archive."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Package);
        const std::vector<std::string> work = FolderSnapshot(Path("work"));
        const std::vector<std::string> classes = FolderSnapshot(Path("classes"));
        Boxes.clear();
        std::vector<int> after;
        HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
            wizard.ClassFilename->setText(QString::fromStdString(ClassFile));
            wizard.JavaPackage->setText(QString::fromStdString(row.Package));
            wizard.NextBtn->click();
            after = {wizard.GetStep(), wizard.result(), wizard.Page1->isVisibleTo(&wizard)};
            wizard.BitBtn1->click();
        };
        Window->Item("BlackboxWizard1")->trigger();
        EXPECT_EQ(after, (std::vector<int>{0, 0, 1})) << "still open on the first page";
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_EQ(Boxes[0].Text, "The package " + row.Package + row.Said);
        EXPECT_EQ(FolderSnapshot(Path("work")), work);
        EXPECT_EQ(FolderSnapshot(Path("classes")), classes);
    }
}

// Cancel, at whatever page and however the wizard is closed short of
// Finish, leaves the user's files as they were before it: a package it made
// goes with the folders made for it, a package the user had gets its old
// bytes back, and so does a class description that was beside the class.
TEST_F(TMainComponentsTest, HeaderWizardCancelTakesBackWhatItMade)
{
    ClassFile = Compile(Path("classes"));
    const std::string jar = TestInstallationPath() + "/JRE/bin/jar";
    const auto onMethodsPage = [](TVDBBXHeaderWizard& wizard) { wizard.NextBtnClick(); };
    const struct {
        const char* Name;
        std::string Package;
        std::function<void()> Prepare;
        std::function<void(TVDBBXHeaderWizard&)> Walk; // then the close
        std::function<void(TVDBBXHeaderWizard&)> Close;
        bool Packs; // the class is in the package before the close
    } rows[] = {
        {"a new package in new folders", Path("work/New Folder/Deeper/Shapes.jar"), [] {}, onMethodsPage,
         [](TVDBBXHeaderWizard& wizard) { wizard.BitBtn1->click(); }, true},
        {"the user's own package",
         Path("work/Tools.jar"),
         [&] {
             std::ofstream(Path("tools/notes.txt")) << "the user's notes\n";
             const auto [made, status] =
                 RunCommand("'" + jar + "' --create --file '" + Path("work/Tools.jar") + "' -C '" + Path("tools") +
                            "' notes.txt");
             ASSERT_EQ(status, 0) << made;
         },
         WalkToFinish, [](TVDBBXHeaderWizard& wizard) { wizard.BitBtn1->click(); }, true},
        {"a class description the user had", Path("work/Shapes.jar"),
         [&] { std::ofstream(Path("classes/shapes/Circle.jmf")) << "the user's description\n"; }, onMethodsPage,
         [](TVDBBXHeaderWizard& wizard) { wizard.reject(); }, true},
        {"a class the tool cannot describe closes the wizard", Path("work/Shapes.jar"),
         [&] {
             fs::create_directories(Path("work/loose"));
             fs::copy_file(ClassFile, Path("work/loose/Circle.class"));
         },
         [](TVDBBXHeaderWizard&) {}, [](TVDBBXHeaderWizard&) {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fs::remove_all(Path("work"));
        fs::remove_all(Path("tools"));
        fs::remove(Path("classes/shapes/Circle.jmf"));
        fs::create_directories(Path("work"));
        fs::create_directories(Path("tools"));
        row.Prepare();
        const std::string classFile = row.Packs ? ClassFile : Path("work/loose/Circle.class");
        const std::vector<std::string> work = FolderSnapshot(Path("work"));
        const std::vector<std::string> classes = FolderSnapshot(Path("classes"));
        Boxes.clear();
        std::string packed;
        int result = -1;
        HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
            wizard.ClassFilename->setText(QString::fromStdString(classFile));
            wizard.JavaPackage->setText(QString::fromStdString(row.Package));
            wizard.NextBtnClick();
            row.Walk(wizard);
            packed = JarEntries(row.Package);
            row.Close(wizard);
            result = wizard.result();
        };
        Window->Item("BlackboxWizard1")->trigger();
        if (row.Packs) {
            EXPECT_NE(packed.find("shapes/Circle.class"), std::string::npos) << packed;
        }
        EXPECT_NE(result, int(mrOk));
        EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
        EXPECT_EQ(FolderSnapshot(Path("work")), work);
        EXPECT_EQ(FolderSnapshot(Path("classes")), classes);
        EXPECT_EQ(GetClassRegistry()->FindClass("shapes.Circle"), nullptr);
    }
}

// Finish keeps what the wizard made, also when the header is not installed.
TEST_F(TMainComponentsTest, HeaderWizardFinishWithoutInstallKeepsThePackage)
{
    ClassFile = Compile(Path("classes"));
    const std::string package = Path("work/Shapes.jar");
    const std::string header = Path("work/Circle.cls");
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(ClassFile));
        wizard.JavaPackage->setText(QString::fromStdString(package));
        WalkToFinish(wizard);
        wizard.SaveFilename->setText(QString::fromStdString(header));
        wizard.InstallNow->setChecked(false);
        wizard.NextBtnClick();
    };
    Window->Item("BlackboxWizard1")->trigger();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_NE(JarEntries(package).find("shapes/Circle.class"), std::string::npos);
    EXPECT_TRUE(fs::exists(header));
    EXPECT_TRUE(fs::exists(Path("classes/shapes/Circle.jmf")));
    EXPECT_EQ(GetClassRegistry()->FindClass("shapes.Circle"), nullptr) << "not installed";
}

// A header the registry refuses says why, not only where it was to go.
TEST_F(TMainComponentsTest, HeaderWizardInstallNowSaysWhyTheRegistryRefusesTheClass)
{
    fs::create_directories(Path("sources"));
    std::ofstream(Path("sources/Plain.java")) << "public class Plain { public void ring() {} }";
    const auto [output, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/javac' -d '" + Path("plain") +
                                             "' '" + Path("sources/Plain.java") + "'");
    ASSERT_EQ(status, 0) << output;
    const std::string header = Path("work/Plain.cls");
    fs::create_directories(Path("work"));
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(Path("plain/Plain.class")));
        wizard.JavaPackage->setText(QString::fromStdString(Path("work/Plain.jar")));
        WalkToFinish(wizard);
        wizard.SaveFilename->setText(QString::fromStdString(header));
        wizard.NextBtnClick();
    };
    Window->Item("BlackboxWizard1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Boxes[0].Text, "The class Plain of " + header + " cannot be registered: the class Plain has no package.");
    EXPECT_TRUE(fs::exists(header)) << "saved all the same";
    EXPECT_EQ(GetClassRegistry()->FindClass("Plain"), nullptr);
}

// What a user installs through the wizards goes into the user's own data
// folder, with the installation's folder mounted read-only: Add Package's
// copies, Add Component's package, and a class installed by the header
// wizard into a package of the installation (its records copied, its index
// written there when the IDE closes). A new window finds the user's class
// beside the installation's; the installation is as it was.
TEST_F(TMainComponentsTest, WhatTheWizardsInstallGoesIntoTheUsersFolderAndTheInstallationIsOnlyRead)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount the installation read-only";
    for (const char* extension : {".idx", ".reg"})
        fs::copy_file(TestInstallationPath() + "/classes/vardaneBlackboxes" + extension,
                      Path(std::string("inst/classes/vardaneBlackboxes") + extension));
    Window.reset();
    Make();
    const std::string jar = ShapesJar();
    ASSERT_FALSE(jar.empty());
    fs::create_directories(Path("mine/sources"));
    std::ofstream(Path("mine/sources/Dial.java"))
        << "package vardaneBlackboxes.mine; public class Dial extends java.awt.Canvas { public void turn() {} }";
    const auto [compiled, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/javac' -d '" + Path("mine") +
                                               "' '" + Path("mine/sources/Dial.java") + "'");
    ASSERT_EQ(status, 0) << compiled;
    ClassFile = Compile(Path("components"));
    const auto state = [](const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files[entry.path().string()] = entry.is_regular_file() ? FileText(entry.path().string()) : "folder";
        return files;
    };
    const auto before = state(Path("inst"));
    const std::string inst = Path("inst");
    ASSERT_EQ(::mount(inst.c_str(), inst.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    const std::unique_ptr<const char, void (*)(const char*)> unmount(inst.c_str(),
                                                                      [](const char* at) { ::umount2(at, MNT_DETACH); });
    ASSERT_EQ(::mount(nullptr, inst.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        request.Files = {jar};
        return true;
    });
    Window->Item("AddPackage1")->trigger();
    EXPECT_TRUE(fs::exists(OwnClasses() + "/shapes.jar"));
    EXPECT_TRUE(fs::exists(OwnRedist() + "/shapes.jar"));

    HeaderSteps = {};
    Window->Item("AddaComponent1")->trigger();
    EXPECT_EQ(ProposedPackage, OwnClasses() + "/MyComponents.jar");
    EXPECT_NE(JarEntries(ProposedPackage).find("shapes/Circle.class"), std::string::npos);

    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(Path("mine/vardaneBlackboxes/mine/Dial.class")));
        wizard.JavaPackage->setText(QString::fromStdString(Path("work/Mine.jar")));
        WalkToFinish(wizard);
        wizard.SaveFilename->setText(QString::fromStdString(Path("work/Dial.cls")));
        ASSERT_TRUE(wizard.InstallNow->isChecked());
        wizard.NextBtnClick();
    };
    fs::create_directories(Path("work"));
    Window->Item("BlackboxWizard1")->trigger();
    for (const TDialogRequest& box : Boxes)
        EXPECT_EQ(box.Type, mtInformation) << box.Text;
    EXPECT_NE(GetClassRegistry()->FindClass("vardaneBlackboxes.mine.Dial"), nullptr);
    Window.reset();
    EXPECT_TRUE(fs::exists(OwnClasses() + "/vardaneBlackboxes.idx"));
    EXPECT_TRUE(fs::exists(OwnClasses() + "/vardaneBlackboxes.reg"));

    Make();
    EXPECT_NE(GetClassRegistry()->FindClass("vardaneBlackboxes.mine.Dial"), nullptr) << "the user's class";
    EXPECT_NE(GetClassRegistry()->FindClass("vardaneBlackboxes.programControl.Console"), nullptr)
        << "the installation's classes beside it";
    EXPECT_EQ(state(Path("inst")), before);
}

// A file that holds no class is refused where it is named, before anything
// is written, saying why: by Add Component (its package is not made) and by
// the header wizard's Next (which stays on its first page). An empty name
// says what is missing; a package with no class says it has no component.
TEST_F(TMainComponentsTest, AFileThatIsNoClassIsRefusedBeforeAnythingIsWritten)
{
    const std::string notAClass = Path("notes/Circle.class");
    fs::create_directories(Path("notes"));
    std::ofstream(notAClass) << "a text, not a class";
    CancelARefusedComponent = true;
    for (const std::string& name : {notAClass, std::string()}) {
        SCOPED_TRACE(name);
        ClassFile = name;
        Boxes.clear();
        Window->Item("AddaComponent1")->trigger();
        ASSERT_EQ(Boxes.size(), 2u);
        EXPECT_EQ(Boxes[1].Text, name.empty() ? "Name the component's Java class file under \"Component Name\"."
                                              : "The file " + notAClass +
                                                    " is not a Java class file: choose the \".class\" file the Java "
                                                    "compiler made.");
        EXPECT_FALSE(fs::exists(ProposedPackage)) << "no package made";
        EXPECT_TRUE(Palette.empty());
        EXPECT_TRUE(std::find(Forms.begin(), Forms.end(), "TVDBBXHeaderWizard") == Forms.end());
    }

    std::vector<std::string> afterNext;
    HeaderSteps = [&](TVDBBXHeaderWizard& wizard) {
        wizard.ClassFilename->setText(QString::fromStdString(notAClass));
        wizard.JavaPackage->setText(QString::fromStdString(Path("work/Mine.jar")));
        wizard.NextBtnClick();
        afterNext = {std::to_string(wizard.result()), std::to_string(wizard.Page1->isVisibleTo(&wizard))};
    };
    Boxes.clear();
    Window->Item("BlackboxWizard1")->trigger();
    EXPECT_EQ(afterNext, (std::vector<std::string>{"0", "1"})) << "still open on its first page";
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Boxes[0].Text, "The file " + notAClass +
                                 " is not a Java class file: choose the \".class\" file the Java compiler made.");
    EXPECT_FALSE(fs::exists(Path("work/Mine.jar")));

    // A package with no class in it.
    fs::create_directories(Path("empty"));
    std::ofstream(Path("empty/readme.txt")) << "nothing";
    const auto [made, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/jar' cf '" + Path("empty.jar") +
                                           "' -C '" + Path("empty") + "' readme.txt");
    ASSERT_EQ(status, 0) << made;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        request.Files = {Path("empty.jar")};
        return true;
    });
    Boxes.clear();
    Window->Item("AddPackage1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "The component package " + Path("empty.jar") + " holds no component: it has no Java class file.");
    EXPECT_FALSE(fs::exists(OwnClasses() + "/empty.jar"));
}

} // namespace
