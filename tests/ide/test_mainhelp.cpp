// Help > Tutorials and Live Updates through a recording desktop opener, and
// Managers > Blackbox Manager adding class files and a package to the main
// window's class registry.
#include <QAction>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "controls/rxchecklistbox.h"
#include "ide/pieces.h"
#include "ide/tutselect.h"
#include "mainformtest.h"
#include "model/classmanager.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosunit.h"
#include "model/splash.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"
#include "platform/ui/desktopopen.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/progressbar.h"
#include "platform/ui/treeview.h"
#include "tests/buildtree.h"
#include "tests/eventwait.h"
#include "tests/testdir.h"

namespace {

// The desktop's opener replaced by a script that records its arguments.
class TMainOpenerTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        SavedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        Bin = Path("bin");
        Record = Path("opened.txt");
        std::filesystem::create_directories(Bin);
        const std::string opener = Bin + "/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> '" << Record
                              << "'\necho >> '" << Record << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        ::setenv("PATH", (Bin + ":" + SavedPath).c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", SavedPath.c_str(), 1);
        TMainFormTest::TearDown();
    }
    // Each run of the opener as "argument|argument|".
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> runs;
        std::ifstream in(Record);
        for (std::string line; std::getline(in, line);)
            runs.push_back(line);
        return runs;
    }
    ::testing::AssertionResult WaitForOpened(std::size_t count) const
    {
        return WaitForEvent(std::to_string(count) + " runs of the opener", [&] { return Opened().size() >= count; });
    }
    // The opener is gone from PATH.
    void WithoutOpener() { ::setenv("PATH", Path("empty").c_str(), 1); }

    std::string SavedPath;
    std::string Bin;
    std::string Record;
};

std::vector<std::string> ListTexts(TfrmTutSelect& form)
{
    std::vector<std::string> texts;
    for (int i = 0; i < form.TutorialList->Items().GetCount(); ++i)
        texts.push_back(form.TutorialList->Items().Get(i));
    std::sort(texts.begin(), texts.end());
    return texts;
}

class TMainTutorialTest : public TMainOpenerTest {
protected:
    void SetUp() override
    {
        TMainOpenerTest::SetUp();
        Folder = Path("inst/Tutorials");
        std::filesystem::create_directories(Folder + "/x.pdf");
        for (const char* name : {"a.pdf", "B.PDF", "c.txt"})
            std::ofstream(Folder + "/" + name) << "%PDF-1.4\n";
    }
    // Chooses the list item with the text (none: no choice) and answers.
    void Choose(const std::string& text, int answer)
    {
        ModalAnswer = [this, text, answer](QWidget& form) -> int {
            auto* chooser = dynamic_cast<TfrmTutSelect*>(&form);
            if (!chooser)
                return mrCancel;
            Shown = ListTexts(*chooser);
            TStrings& items = chooser->TutorialList->Items();
            chooser->TutorialList->SetItemIndex(-1);
            for (int i = 0; i < items.GetCount(); ++i)
                if (items.Get(i) == text)
                    chooser->TutorialList->SetItemIndex(i);
            return answer;
        };
    }

    std::string Folder;
    std::vector<std::string> Shown;
};

TEST_F(TMainTutorialTest, ListsThePdfFilesOfTheFolderAndOpensTheChosenOne)
{
    Make();
    Choose("a", mrOk);
    Window->Item("Tutorial1")->trigger();
    EXPECT_EQ(Shown, (std::vector<std::string>{"B", "a"}));
    ASSERT_TRUE(WaitForOpened(1));
    EXPECT_EQ(Opened(), std::vector<std::string>{Folder + "/a.pdf|"});
    EXPECT_TRUE(Boxes.empty());

    Choose("B", mrOk);
    Window->Item("Tutorial1")->trigger();
    ASSERT_TRUE(WaitForOpened(2));
    EXPECT_EQ(Opened().back(), Folder + "/B.PDF|");
}

TEST_F(TMainTutorialTest, OkWithoutAChoiceAndCancelOpenNothing)
{
    Make();
    Choose("", mrOk);
    Window->Item("Tutorial1")->trigger();
    Choose("a", mrCancel);
    Window->Item("Tutorial1")->trigger();
    // A later choice is recorded first: nothing was started before it.
    Choose("B", mrOk);
    Window->Item("Tutorial1")->trigger();
    ASSERT_TRUE(WaitForOpened(1));
    EXPECT_EQ(Opened(), std::vector<std::string>{Folder + "/B.PDF|"});
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMainTutorialTest, AMissingFolderGivesAnEmptyForm)
{
    std::filesystem::remove_all(Folder);
    Make();
    Shown = {"not shown"};
    Choose("a", mrOk);
    Window->Item("Tutorial1")->trigger();
    EXPECT_TRUE(Shown.empty());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMainTutorialTest, WithoutTheOpenerAnErrorBoxNamesTheTutorial)
{
    Make();
    WithoutOpener();
    Choose("a", mrOk);
    Window->Item("Tutorial1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, DesktopOpenError(Folder + "/a.pdf", "xdg-open could not be started (No such file or directory)"));
}

// xdg-open finds no viewer for the file (its status 3), or fails in
// another way: the error box says so and names the file; a viewer that
// took the file (status 0) gives none.
TEST_F(TMainTutorialTest, AnOpenerThatFindsNoViewerSaysSoAndNamesTheFile)
{
    struct TCase {
        int Status;
        std::string Reason; // empty: no box
    };
    const std::vector<TCase> cases = {
        {3, "no program to show it is registered on this desktop; install a viewer for this kind of file "
            "(xdg-open ended with status 3)"},
        {4, "the program registered to show it failed (xdg-open ended with status 4)"},
        {0, ""},
    };
    Make();
    for (const TCase& c : cases) {
        std::ofstream(Bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << Record << "'\nexit " << c.Status << "\n";
        Boxes.clear();
        const std::size_t before = Opened().size();
        Choose("a", mrOk);
        Window->Item("Tutorial1")->trigger();
        EXPECT_TRUE(Boxes.empty()) << "nothing is said before the opener ends";
        ASSERT_TRUE(WaitForOpened(before + 1));
        if (c.Reason.empty()) {
            // Long enough for the opener's end to be seen.
            HandleEventsFor(1000);
            EXPECT_TRUE(Boxes.empty()) << c.Status;
            continue;
        }
        ASSERT_TRUE(WaitForEvent("the box of the opener's failure", [&] { return !Boxes.empty(); })) << c.Status;
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_EQ(Boxes[0].Text, "Unable to open " + Folder + "/a.pdf: " + c.Reason);
    }
}

// The tutorials the build installs, listed as Help > Tutorials lists them:
// the first item is Tutorial 1, the next Tutorial 2, as their pages number
// them and tell the reader to go on.
TEST_F(TMainOpenerTest, TheInstalledTutorialsAreListedInTheOrderOfTheirNumbers)
{
    const std::string folder = Path("inst/Tutorials");
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(TestInstallationPath() + "/Tutorials"))
        if (entry.path().extension() == ".pdf")
            std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
    std::size_t pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVEX_SOURCE_DIR) + "/help/tutorials"))
        pages += entry.path().extension() == ".html" ? 1 : 0;
    Make();
    std::vector<std::string> headings;
    ModalAnswer = [&](QWidget& form) -> int {
        auto* chooser = dynamic_cast<TfrmTutSelect*>(&form);
        for (int i = 0; chooser && i < chooser->TutorialList->Items().GetCount(); ++i) {
            const auto* path = static_cast<const std::string*>(chooser->TutorialList->Items().GetObject(i));
            const auto [text, status] = RunCommand("pdftotext -l 1 '" + *path + "' -");
            EXPECT_EQ(status, 0) << text;
            headings.push_back(text.substr(0, text.find(':')));
        }
        return mrCancel;
    };
    Window->Item("Tutorial1")->trigger();
    ASSERT_EQ(headings.size(), pages);
    ASSERT_GE(pages, 3u);
    for (std::size_t i = 0; i < pages; ++i)
        EXPECT_EQ(headings[i], "Tutorial " + std::to_string(i + 1)) << "list item " << i;
}

class TMainUpdatePageTest : public TMainOpenerTest {
protected:
    void TearDown() override
    {
        TfrmMain::UpdatePageAddress() = Saved;
        TMainOpenerTest::TearDown();
    }
    std::string Saved = TfrmMain::UpdatePageAddress();
};

TEST_F(TMainUpdatePageTest, OpensTheBuildsAddressExactly)
{
    const std::string address = "https://updates.example.org/korvex?from=ide&v=2 x";
    TfrmMain::UpdatePageAddress() = address;
    Make();
    QAction* item = Window->Item("LiveUpdates1");
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->statusTip().isEmpty());
    item->trigger();
    ASSERT_TRUE(WaitForOpened(1));
    EXPECT_EQ(Opened(), std::vector<std::string>{address + "|"});
}

TEST_F(TMainUpdatePageTest, WithoutAnAddressTheItemIsDisabledAndSaysWhy)
{
    TfrmMain::UpdatePageAddress() = "";
    Make();
    QAction* item = Window->Item("LiveUpdates1");
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(FromQString(item->statusTip()), "No update page is set for this build.");
}

TEST_F(TMainUpdatePageTest, WithoutTheOpenerAnErrorBoxNamesTheAddress)
{
    TfrmMain::UpdatePageAddress() = "https://updates.example.org/";
    Make();
    WithoutOpener();
    Window->Item("LiveUpdates1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text,
              "Unable to open https://updates.example.org/: xdg-open could not be started (No such file or directory)");
    EXPECT_EQ(Boxes[0].Type, mtError);
}

// ------------------------------------------------------------ Blackbox Manager

class TMainBlackboxManagerTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        // The zip engines of the build tree.
        std::filesystem::create_directory_symlink(TestInstallationPath() + "/lib", Path("inst/lib"));
        Make();
    }
    void TearDown() override
    {
        SetFileDialogAnswerer({});
        TMainFormTest::TearDown();
    }
    static void SaveClass(const std::string& path, const std::string& name, const std::string& className)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TMosUnit unit(name, className, false, ukFlowchart, "");
        unit.SaveToFile(path);
    }
    // Runs the manager with the answer's steps inside it.
    void RunManager(const char* command, const std::function<void(TfrmClassManager&)>& inside)
    {
        ModalAnswer = [&](QWidget& form) -> int {
            auto* manager = dynamic_cast<TfrmClassManager*>(&form);
            if (!manager)
                return mrCancel;
            Owner = manager->parentWidget();
            Modal = true;
            EXPECT_EQ(frmClassManager(), manager);
            inside(*manager);
            return mrCancel;
        };
        Window->Item(command)->trigger();
        EXPECT_EQ(frmClassManager(), nullptr);
    }
    static std::vector<std::string> TreeTexts(TfrmClassManager& manager)
    {
        std::vector<std::string> texts;
        for (TTreeNode* node : manager.ClassNameTree->Items().GetNodes())
            texts.push_back(node->GetText());
        return texts;
    }
    static bool Holds(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    QWidget* Owner = nullptr;
    bool Modal = false;
};

TEST_F(TMainBlackboxManagerTest, IsPresentAndBothCommandsShowItModallyOverTheWindow)
{
    EXPECT_TRUE(IsPiecePresent(TIdePiece::BlackboxManager));
    for (const char* command : {"Manager1", "ToolButton6"}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(Window->Item(command)->isEnabled());
        Owner = nullptr;
        RunManager(command, [](TfrmClassManager& manager) {
            EXPECT_EQ(FromQString(manager.windowTitle()), "Blackbox Manager");
            EXPECT_FALSE(manager.Remove1->isEnabled());
            EXPECT_FALSE(manager.AdView->isEnabled());
        });
        EXPECT_EQ(Owner, Window.get());
    }
}

TEST_F(TMainBlackboxManagerTest, AddRegistersTheFilesThatStillExistAndFillsTheBar)
{
    const std::vector<std::string> files = {Path("picked/Saw.cls"), Path("picked/Gone.cls"), Path("picked/Drill.cls")};
    SaveClass(files[0], "Saw", "acme.Saw");
    SaveClass(files[1], "Gone", "acme.Gone");
    SaveClass(files[2], "Drill", "acme.Drill");
    std::string title;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        title = request.Title;
        std::filesystem::remove(files[1]); // deleted while the dialog was open
        request.Files = files;
        return true;
    });
    std::vector<std::string> tree;
    int position = -1;
    int maximum = -1;
    RunManager("Manager1", [&](TfrmClassManager& manager) {
        manager.ToolButton1->trigger();
        tree = TreeTexts(manager);
        position = manager.AddProgressBar->GetPosition();
        maximum = manager.AddProgressBar->GetMax();
    });
    EXPECT_EQ(title, "Select a class file to register");
    TClassRegistry* registry = GetClassRegistry();
    EXPECT_NE(registry->FindClass("acme.Saw"), nullptr);
    EXPECT_NE(registry->FindClass("acme.Drill"), nullptr);
    EXPECT_EQ(registry->FindClass("acme.Gone"), nullptr);
    EXPECT_TRUE(Holds(tree, "Saw") && Holds(tree, "Drill")) << "the tree shows the new classes";
    EXPECT_FALSE(Holds(tree, "Gone"));
    EXPECT_EQ(maximum, 6);
    EXPECT_EQ(position, maximum);
    EXPECT_TRUE(Boxes.empty());
}

// A class the registry refuses is named in an error box with its file and
// why; the others chosen with it are still registered.
TEST_F(TMainBlackboxManagerTest, AddSaysWhichClassTheRegistryRefusesAndWhy)
{
    const struct {
        std::string File;
        std::string Name;
        std::string ClassName;
        std::string Why;
    } refused[] = {
        {"Root.cls", "Saw", std::string(300, 'r') + ".Saw", "the package name \"" + std::string(80, 'r')},
        {"Deep.cls", "Saw", "acme." + std::string(300, 'p') + ".Saw", "the package name \"" + std::string(80, 'p')},
        {"Word201.cls", "Saw", "acme." + std::string(201, 'W'), "the class word \"" + std::string(80, 'W')},
        {"Word300.cls", "Saw", "acme." + std::string(300, 'W'), "the class word \"" + std::string(80, 'W')},
        {"Empty.cls", "Saw", "acme.", "the class word \"\" of the class acme. is not a plain name"},
        {"Loose.cls", "Loose", "Loose", "the class Loose has no package"},
        {"Blank.cls", " Lead", "acme.Lead", "the unit name \" Lead\" of the class acme.Lead"},
    };
    std::vector<std::string> files;
    for (const auto& c : refused) {
        files.push_back(Path("picked/" + c.File));
        SaveClass(files.back(), c.Name, c.ClassName);
    }
    files.push_back(Path("picked/Drill.cls"));
    SaveClass(files.back(), "Drill", "acme.Drill");
    files.push_back(Path("picked/Demo Constants.cls"));
    SaveClass(files.back(), "Demo Constants", "acme.Demo_Constants");
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        request.Files = files;
        return true;
    });
    std::vector<std::string> tree;
    RunManager("Manager1", [&](TfrmClassManager& manager) {
        manager.ToolButton1->trigger();
        tree = TreeTexts(manager);
    });
    ASSERT_EQ(Boxes.size(), std::size(refused));
    TClassRegistry* registry = GetClassRegistry();
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i].File);
        EXPECT_EQ(Boxes[i].Type, mtError);
        const std::string& text = Boxes[i].Text;
        EXPECT_EQ(text.rfind("The class " + refused[i].ClassName.substr(0, 80), 0), 0u) << text;
        EXPECT_NE(text.find(" of " + files[i] + " cannot be registered: "), std::string::npos) << text;
        EXPECT_NE(text.find(refused[i].Why), std::string::npos) << text;
        EXPECT_EQ(registry->FindClass(refused[i].ClassName), nullptr);
    }
    EXPECT_NE(registry->FindClass("acme.Drill"), nullptr);
    EXPECT_TRUE(Holds(tree, "Drill"));
    EXPECT_TRUE(Holds(tree, "Demo Constants"));
    // What was registered is read back whole at the next start.
    Window.reset();
    Boxes.clear();
    Make();
    Settle();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_NE(GetClassRegistry()->FindClass("acme.Drill"), nullptr);
    EXPECT_NE(GetClassRegistry()->FindClass("acme.Demo_Constants"), nullptr);
}

// A class index the registry cannot read is left out at start-up; the user
// is told which file and why, not only the debug log, once the window is
// up: never behind the splash, where no one could answer it.
TEST_F(TMainBlackboxManagerTest, AClassIndexLeftOutAtStartUpIsNamedInAnErrorBox)
{
    const std::string index = Path("inst/classes/broken.idx");
    {
        std::ofstream(index, std::ios::binary) << "not an index";
    }
    Window.reset();
    Boxes.clear();
    ShowSplash(0);
    Make();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    FreeSplash();
    Settle();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Boxes[0].Text.rfind("The class index " + index + " cannot be read: ", 0), 0u) << Boxes[0].Text;
    EXPECT_NE(Boxes[0].Text.find("the package broken"), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(FileText(index), "not an index");
}

TEST_F(TMainBlackboxManagerTest, ImportPackageRegistersItsClassesAndKeepsItsName)
{
    const std::string staging = Path("staging");
    SaveClass(staging + "/tools/Lathe.cls", "Lathe", "tools.Lathe");
    {
        TMemoryStream descriptor;
        WriteStringToStream("Workshop components", &descriptor);
        WriteStringToStream("1.0", &descriptor);
        descriptor.SaveToFile(staging + "/workshop.pkg");
    }
    const std::string package = Path("workshop.pkg");
    const auto [output, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/jar' --create --no-manifest --file '" +
                                             package + "' -C '" + staging + "' .");
    ASSERT_EQ(status, 0) << output;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        EXPECT_EQ(request.Filter, "Mosker Package Files|*.pkg");
        request.Files = {package};
        request.FileName = package;
        return true;
    });
    std::vector<std::string> tree;
    RunManager("Manager1", [&](TfrmClassManager& manager) {
        manager.ImportPackage1->trigger();
        tree = TreeTexts(manager);
    });
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_NE(GetClassRegistry()->FindClass("tools.Lathe"), nullptr);
    EXPECT_TRUE(Holds(tree, "Lathe"));
    EXPECT_TRUE(std::filesystem::exists(package));
    EXPECT_FALSE(std::filesystem::exists(Path("workshop.zip")));
}

// A package refused for one of its classes leaves none of its files in the
// classes folder, not even those it extracted before the refused one.
TEST_F(TMainBlackboxManagerTest, ARefusedImportLeavesTheClassesFolderAsItWas)
{
    const std::string staging = Path("staging");
    SaveClass(staging + "/tools/Lathe.cls", "Lathe", "tools.Lathe");
    std::ofstream(staging + "/leak.cls") << "not a class file";
    {
        TMemoryStream descriptor;
        WriteStringToStream("Workshop components", &descriptor);
        WriteStringToStream("1.0", &descriptor);
        descriptor.SaveToFile(staging + "/workshop.pkg");
    }
    const std::string package = Path("workshop.pkg");
    std::string members;
    for (const char* member : {"workshop.pkg", "tools/Lathe.cls", "leak.cls"})
        members += " -C '" + staging + "' " + member;
    const auto [output, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/jar' --create --no-manifest --file '" +
                                             package + "'" + members);
    ASSERT_EQ(status, 0) << output;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        request.Files = {package};
        request.FileName = package;
        return true;
    });
    const std::vector<std::string> before = FolderSnapshot(Path("inst/classes"));
    RunManager("Manager1", [&](TfrmClassManager& manager) { manager.ImportPackage1->trigger(); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text.rfind("The package " + package + " cannot be imported: ", 0), 0u) << Boxes[0].Text;
    EXPECT_NE(Boxes[0].Text.find("leak.cls"), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(FolderSnapshot(Path("inst/classes")), before);
    EXPECT_EQ(GetClassRegistry()->FindClass("tools.Lathe"), nullptr);
}

} // namespace
