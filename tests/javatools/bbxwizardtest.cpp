// The blackbox header wizard offscreen: its pages, packing the class into
// its package, and the header it saves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/tooledit.h"
#include "javatools/bbxheaderwizard.h"
#include "javatoolstest.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/win/fixedpath.h"

namespace fs = std::filesystem;

namespace {

const char* const CircleSource = R"(%PACKAGE%
public class Circle {
    public Circle(int radius) {}
    public void grow(int by, String why) {
        Runnable later = new Runnable() { public void run() {} };
    }
    public class Arc {}
}
)";

const char* const UtilSource = R"(%PACKAGE%
public class CircleUtil {}
)";

std::string WithPackage(const std::string& source, const std::string& package)
{
    const std::string line = package.empty() ? "" : "package " + package + ";";
    std::string text = source;
    text.replace(text.find("%PACKAGE%"), 9, line);
    return text;
}

std::string Describe(const TMosUnit& unit)
{
    std::string text = unit.GetClassName() + "\n";
    for (const TMosProcedure* procedure : unit.GetProcedures()) {
        text += procedure->GetName() + "|" + procedure->GetCaption() + "|" + procedure->GetThirdText() + "(";
        const auto parameters = procedure->GetLocals()->FilterByScope(scParameter);
        for (const auto& [id, symbol] : parameters->GetSymbolList())
            text += symbol->GetName() + ":" + symbol->GetCaption() + ":" + std::to_string(symbol->GetTypeCode()) + " ";
        text += ")\n";
    }
    return text;
}

class HeaderWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWidgetApplication();
        ASSERT_NE(MachineEnv(), nullptr);
        Start = fs::current_path();
        SetOnException([this](const std::exception& e) { Errors.push_back(e.what()); });
    }
    void TearDown() override
    {
        SetOnException({});
        fs::current_path(Start);
    }

    // The classes compiled into root (below the package's folders); the
    // class file of Circle.
    std::string Compile(const std::string& package)
    {
        Root = MakeScratchFolder("shapes root");
        const std::string sources = MakeScratchFolder("sources");
        WriteWholeFile(sources + "/Circle.java", WithPackage(CircleSource, package));
        WriteWholeFile(sources + "/CircleUtil.java", WithPackage(UtilSource, package));
        const TProcessResult compiled = RunProgram(
            {JdkTool("javac"), "-d", Root, sources + "/Circle.java", sources + "/CircleUtil.java"});
        EXPECT_EQ(compiled.ExitCode, 0) << compiled.Output;
        SourcePath = sources + "/Circle.java";
        std::string folder = package;
        std::replace(folder.begin(), folder.end(), '.', '/');
        return Root + (folder.empty() ? "" : "/" + folder) + "/Circle.class";
    }

    std::unique_ptr<TVDBBXHeaderWizard> Open(const std::string& classFile, bool usePackage)
    {
        auto wizard = std::make_unique<TVDBBXHeaderWizard>(nullptr, true);
        wizard->ClassFilename->setText(QString::fromStdString(classFile));
        wizard->SourceFileName->setText(QString::fromStdString(SourcePath));
        Package = MakeScratchFolder("package") + "/MyShapes.jar";
        wizard->JavaPackage->setText(QString::fromStdString(Package));
        wizard->UsePackage->setChecked(usePackage);
        return wizard;
    }

    fs::path Start;
    std::string Root;
    std::string SourcePath;
    std::string Package;
    std::vector<std::string> Errors;
};

TEST_F(HeaderWizard, StartsOnTheFirstPage)
{
    TVDBBXHeaderWizard wizard(nullptr, true);
    EXPECT_EQ(wizard.windowTitle().toStdString(), "Create BHD File");
    EXPECT_TRUE(wizard.Page1->isVisibleTo(&wizard));
    EXPECT_FALSE(wizard.Page2->isVisibleTo(&wizard));
    EXPECT_FALSE(wizard.Page3->isVisibleTo(&wizard));
    EXPECT_FALSE(wizard.BackBtn->isEnabled());
    EXPECT_EQ(wizard.NextBtn->text().toStdString(), "&Next >>");
    EXPECT_TRUE(wizard.UsePackage->isChecked());
    EXPECT_TRUE(wizard.InstallNow->isChecked());
    EXPECT_EQ(fs::path(wizard.JavaPackage->GetFileName()).filename(), "MyBlackboxes.jar");
}

// An installed system's own folder is not the user's to write: the package
// is proposed beside the open project, else among the user's projects.
TEST_F(HeaderWizard, ProposesThePackageBesideTheUsersProjectNotInTheInstallation)
{
    struct TProjectWindow : TMainWindowProvider {
        TMosApplication* Project = nullptr;
        TMosApplication* GetCurrentApp() override { return Project; }
    } window;
    SetMainWindowProvider(&window);
    struct TRemove {
        ~TRemove() { SetMainWindowProvider(nullptr); }
    } remove;
    const auto proposed = [] { return TVDBBXHeaderWizard(nullptr, true).JavaPackage->GetFileName(); };

    const std::string installation = fs::path(InstallationDirectory()).lexically_normal().string();
    const std::string without = proposed();
    EXPECT_EQ(fs::path(without).filename(), "MyBlackboxes.jar");
    EXPECT_NE(fs::path(without).lexically_normal().string().rfind(installation, 0), 0u) << without;

    TMosApplication project;
    window.Project = &project;
    EXPECT_EQ(proposed(), without) << "a project not saved yet has no folder";
    const std::string folder = MakeScratchFolder("Shop project");
    project.SetProjectPath(folder + "/Shop.kxp");
    EXPECT_EQ(proposed(), folder + "/MyBlackboxes.jar");
}

TEST_F(HeaderWizard, PackingMakesTheProposedFolderWhenItIsNotThereYet)
{
    auto wizard = Open(Compile("work.shapes"), true);
    Package = MakeScratchFolder("unmade") + "/Korvex Projects/MyBlackboxes.jar";
    wizard->JavaPackage->SetFileName(Package);
    wizard->NextBtnClick();
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(wizard->GetStep(), 1);
    EXPECT_TRUE(fs::exists(Package));
}

TEST_F(HeaderWizard, PacksTheClassWithItsInnerClassesUnderItsPackage)
{
    auto wizard = Open(Compile("work.shapes"), true);
    wizard->NextBtnClick();
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(wizard->GetStep(), 1);
    EXPECT_EQ(JarListing(Package), (std::vector<std::string>{"Nothing.txt", "work/shapes/Circle$1.class",
                                                          "work/shapes/Circle$Arc.class",
                                                          "work/shapes/Circle.class"}));
    EXPECT_EQ(fs::current_path(), fs::path(Root));
    EXPECT_EQ(wizard->windowTitle().toStdString(), "Create BHD File: work.shapes.Circle");
}

TEST_F(HeaderWizard, WithoutThePathTheFilesGoInByName)
{
    auto wizard = Open(Compile(""), false);
    wizard->NextBtnClick();
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(wizard->GetStep(), 1);
    EXPECT_EQ(JarListing(Package),
              (std::vector<std::string>{"Circle$1.class", "Circle$Arc.class", "Circle.class", "Nothing.txt"}));
    EXPECT_EQ(wizard->windowTitle().toStdString(), "Create BHD File: Circle");
}

TEST_F(HeaderWizard, WalksTheProceduresAndSavesWhatItShows)
{
    auto wizard = Open(Compile("work.shapes"), true);
    wizard->NextBtnClick();
    ASSERT_EQ(wizard->GetStep(), 1);
    EXPECT_TRUE(wizard->Page2->isVisibleTo(wizard.get()));
    EXPECT_FALSE(wizard->Page1->isVisibleTo(wizard.get()));
    EXPECT_TRUE(wizard->BackBtn->isEnabled());

    // The constructor, its parameter named from the source.
    EXPECT_EQ(wizard->MethodName->text().toStdString(), "Create");
    ASSERT_EQ(wizard->GetParameterFields().size(), 1u);
    EXPECT_EQ(wizard->GetParameterFields()[0]->text().toStdString(), "Radius");
    EXPECT_EQ(wizard->GetParameterFields()[0]->geometry().topLeft(), QPoint(25, 15));
    EXPECT_EQ(wizard->GetParameterFields()[0]->height(), 25);
    wizard->MethodDesc->setText("Makes a circle");

    // Back at the first procedure only disables Back.
    wizard->BackBtnClick();
    EXPECT_FALSE(wizard->BackBtn->isEnabled());
    EXPECT_EQ(wizard->MethodName->text().toStdString(), "Create");

    wizard->NextBtnClick();
    EXPECT_EQ(wizard->MethodName->text().toStdString(), "Grow");
    ASSERT_EQ(wizard->GetParameterFields().size(), 2u);
    EXPECT_EQ(wizard->GetParameterFields()[1]->geometry().top(), 55);
    EXPECT_EQ(wizard->GetParameterFields()[1]->text().toStdString(), "Why");
    wizard->MethodName->setText("Grow By");
    wizard->GetParameterFields()[1]->setText("Reason");

    wizard->BackBtn->setEnabled(true);
    wizard->BackBtnClick();
    EXPECT_EQ(wizard->MethodName->text().toStdString(), "Create");
    EXPECT_EQ(wizard->MethodDesc->text().toStdString(), "Makes a circle");
    wizard->NextBtnClick();
    EXPECT_EQ(wizard->MethodName->text().toStdString(), "Grow By");

    wizard->NextBtnClick();
    EXPECT_EQ(wizard->GetStep(), 2);
    EXPECT_TRUE(wizard->Page3->isVisibleTo(wizard.get()));
    EXPECT_EQ(wizard->NextBtn->text().toStdString(), "&Finish");
    wizard->BackBtn->setEnabled(true);
    wizard->BackBtnClick();
    EXPECT_FALSE(wizard->BackBtn->isEnabled());
    EXPECT_TRUE(wizard->Page3->isVisibleTo(wizard.get()));

    const std::string saved = MakeScratchFolder("saved") + "/Circle.cls";
    wizard->SaveFilename->setText(QString::fromStdString(saved));
    wizard->InstallNow->setChecked(false);
    wizard->NextBtnClick();
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(wizard->result(), mrCancel);
    EXPECT_EQ(wizard->SavedPath, saved);
    TMosUnit loaded(saved, nullptr, 5.07f);
    EXPECT_EQ(Describe(loaded), Describe(*wizard->GetUnit()));
    EXPECT_NE(Describe(loaded).find("Grow By"), std::string::npos);
    EXPECT_NE(Describe(loaded).find("why:Reason"), std::string::npos);
}

TEST_F(HeaderWizard, TheFirstProceduresFieldsTakeThePagesWidthOnceShown)
{
    auto wizard = Open(Compile("work.shapes"), true);
    wizard->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    wizard->NextBtnClick();
    ASSERT_EQ(wizard->GetStep(), 1);
    QApplication::processEvents();
    // The page as laid out in the shown wizard, not a width from before.
    const int client = wizard->ParamView->viewport()->width();
    EXPECT_GT(client, wizard->width() / 2);
    ASSERT_EQ(wizard->GetParameterFields().size(), 1u);
    EXPECT_EQ(wizard->GetParameterFields()[0]->geometry(), QRect(25, 15, client - 50, 25));
    wizard->NextBtnClick();
    QApplication::processEvents();
    ASSERT_EQ(wizard->GetParameterFields().size(), 2u);
    EXPECT_EQ(wizard->GetParameterFields()[1]->geometry(), QRect(25, 55, client - 50, 25));
    wizard->hide();
}

TEST_F(HeaderWizard, NamesAndDescriptionsBeyondAsciiAreKeptInLatin1)
{
    auto wizard = Open(Compile("work.shapes"), true);
    wizard->NextBtnClick();
    ASSERT_EQ(wizard->GetStep(), 1);
    wizard->MethodName->setText(QString::fromUtf8("Größe"));
    wizard->MethodDesc->setText(QString::fromUtf8("Maß in µm"));
    wizard->GetParameterFields()[0]->setText(QString::fromUtf8("Straße"));
    const TMosProcedure* shown = wizard->GetUnit()->GetProcedures()[0];
    EXPECT_EQ(shown->GetCaption(), "Gr\xF6\xDF" "e");
    EXPECT_EQ(shown->GetThirdText(), "Ma\xDF in \xB5m");

    // Back shows them as typed.
    wizard->NextBtnClick();
    wizard->BackBtnClick();
    EXPECT_EQ(wizard->MethodName->text(), QString::fromUtf8("Größe"));
    EXPECT_EQ(wizard->MethodDesc->text(), QString::fromUtf8("Maß in µm"));
    EXPECT_EQ(wizard->GetParameterFields()[0]->text(), QString::fromUtf8("Straße"));

    wizard->NextBtnClick();
    wizard->NextBtnClick();
    ASSERT_EQ(wizard->GetStep(), 2);
    const std::string saved = MakeScratchFolder("saved") + "/Circle.cls";
    wizard->SaveFilename->setText(QString::fromStdString(saved));
    wizard->NextBtnClick();
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    TMosUnit loaded(saved, nullptr, 5.07f);
    ASSERT_FALSE(loaded.GetProcedures().empty());
    EXPECT_EQ(loaded.GetProcedures()[0]->GetCaption(), "Gr\xF6\xDF" "e");
    EXPECT_EQ(loaded.GetProcedures()[0]->GetThirdText(), "Ma\xDF in \xB5m");
}

TEST_F(HeaderWizard, FinishWithInstallNowAnswersOk)
{
    auto wizard = Open(Compile("work.shapes"), true);
    wizard->SourceFileName->setText("");
    wizard->NextBtnClick();
    wizard->NextBtnClick();
    wizard->NextBtnClick();
    ASSERT_EQ(wizard->GetStep(), 2);
    wizard->SaveFilename->setText(QString::fromStdString(MakeScratchFolder("saved") + "/Circle.cls"));
    wizard->NextBtnClick();
    EXPECT_EQ(wizard->result(), mrOk);
    EXPECT_TRUE(fs::exists(wizard->SavedPath));
}

// A file that is no class is refused on the first page, saying why; the
// wizard stays there to take another and writes nothing.
TEST_F(HeaderWizard, AFileThatIsNoClassIsRefusedOnTheFirstPage)
{
    const std::string folder = MakeScratchFolder("broken");
    WriteWholeFile(folder + "/Broken.class", "not a class");
    std::vector<std::string> boxes;
    SetDialogAnswerer([&boxes](TDialogRequest& request) {
        boxes.push_back(request.Text);
        return int(mrOk);
    });
    auto wizard = Open(folder + "/Broken.class", false);
    wizard->SourceFileName->setText("");
    wizard->NextBtnClick();
    SetDialogAnswerer({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("is not a Java class file"), std::string::npos) << boxes[0];
    EXPECT_NE(wizard->result(), mrOk);
    EXPECT_EQ(wizard->GetStep(), 0);
    EXPECT_FALSE(fs::exists(folder + "/Broken.jmf"));
}

// A dangling link planted at the package's name is replaced by the new
// package; its target outside the folder is never created.
TEST_F(HeaderWizard, ADanglingLinkAtThePackagesNameIsReplaced)
{
    auto wizard = Open(Compile("work.shapes"), true);
    const std::string victim = MakeScratchFolder("outside") + "/victim.jar";
    fs::create_symlink(victim, Package);
    wizard->NextBtnClick();
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(wizard->GetStep(), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Package)));
    EXPECT_EQ(JarListing(Package).size(), 4u);
}

TEST_F(HeaderWizard, APackageFolderThatCannotBeWrittenIsNamed)
{
    auto wizard = Open(Compile("work.shapes"), true);
    // A file where the folder should be: no one, root neither, writes there.
    const std::string blocked = MakeScratchFolder("blocked") + "/classes";
    WriteWholeFile(blocked, "a file");
    wizard->JavaPackage->setText(QString::fromStdString(blocked + "/MyShapes.jar"));
    wizard->NextBtn->click();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(blocked), std::string::npos) << Errors[0];
    EXPECT_EQ(wizard->GetStep(), 0);
    EXPECT_TRUE(wizard->Page1->isVisibleTo(wizard.get()));
}

} // namespace
