#include <gtest/gtest.h>

#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/tooledit.h"
#include "controlstest.h"
#include "platform/ui/dialogs.h"
#include "tests/testdir.h"

namespace {

class TDirectoryEditTest : public TControlsTest {
protected:
    void TearDown() override
    {
        SetModalAnswerer({});
        TControlsTest::TearDown();
    }
    std::string MakeDir(const std::string& name)
    {
        std::filesystem::create_directories(Dir + "/" + name);
        return Dir + "/" + name;
    }
    const TTestDir Scratch{"korvex-dirs"};
    const std::string Dir = Scratch.Name();
};

TEST_F(TDirectoryEditTest, TheButtonChoosesAFolderThroughTheFolderDialog)
{
    const std::string start = MakeDir("start");
    const std::string chosen = MakeDir("chosen");
    TDirectoryEdit edit(Host.get());
    edit.SetText(start);
    int changes = 0;
    edit.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &edit);
        ++changes;
    };
    SetModalAnswerer([&](QWidget& w) {
        auto& dialog = dynamic_cast<QFileDialog&>(w);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), start);
        dialog.setDirectory(QString::fromStdString(chosen));
        dialog.selectFile(QString::fromStdString(chosen));
        return static_cast<int>(mrOk);
    });
    edit.GetButton()->ButtonClick();
    EXPECT_EQ(edit.GetText(), chosen);
    EXPECT_EQ(changes, 1);
}

TEST_F(TDirectoryEditTest, CancelKeepsTheTextAndAMissingFolderStartsAtTheRoot)
{
    TDirectoryEdit edit(Host.get());
    edit.SetText("/no/such/folder");
    SetModalAnswerer([](QWidget& w) {
        EXPECT_EQ(dynamic_cast<QFileDialog&>(w).directory().absolutePath(), "/");
        return static_cast<int>(mrCancel);
    });
    edit.GetButton()->ButtonClick();
    EXPECT_EQ(edit.GetText(), "/no/such/folder");
}

// The quotes and blanks a typed folder carries are not part of it: the
// button starts in the folder, and each of several folders is clipped.
TEST_F(TDirectoryEditTest, AQuotedFolderWithBlanksAroundItIsTheFolderItNames)
{
    const std::string start = MakeDir("My Projects");
    TDirectoryEdit edit(Host.get());
    edit.SetText("  \"" + start + "\"  ");
    EXPECT_EQ(edit.GetDirName(), start);
    SetModalAnswerer([&](QWidget& w) {
        EXPECT_EQ(dynamic_cast<QFileDialog&>(w).directory().absolutePath().toStdString(), start);
        return static_cast<int>(mrCancel);
    });
    edit.GetButton()->ButtonClick();

    edit.SetMultipleDirs(true);
    edit.SetText("\"" + start + "\"; /opt/a b ;;\"/opt/c\"");
    EXPECT_EQ(edit.GetDirName(), start + ";/opt/a b;/opt/c");
}

TEST(FileDialogFilters, BecomeQtNameFilters)
{
    struct TCase {
        const char* Filter;
        QStringList Expected;
    };
    const TCase cases[] = {
        {"Text Files|*.txt|All Files|*.*", {"Text Files (*.txt)", "All Files (*)"}},
        {"Java (*.java;*.jmh)|*.java;*.jmh", {"Java (*.java *.jmh)"}},
        {"", {}},
        {"Odd|", {"Odd ()"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FileDialogFilters(c.Filter), c.Expected) << c.Filter;
}

// Real files in a temporary directory; dialogs answered by answerers.
class TFileEditTest : public TControlsTest {
protected:
    void TearDown() override
    {
        SetFileDialogAnswerer({});
        SetDirectoryDialogAnswerer({});
        TControlsTest::TearDown();
    }
    std::string MakeFile(const std::string& name)
    {
        const std::string path = Dir + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    std::string MakeDir(const std::string& name)
    {
        std::filesystem::create_directories(Dir + "/" + name);
        return Dir + "/" + name;
    }
    // A drop of the names as file URLs (and any other URLs given).
    static bool Drop(QWidget& target, const std::vector<std::string>& files, const std::vector<QUrl>& others = {})
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& f : files)
            urls << QUrl::fromLocalFile(QString::fromStdString(f));
        for (const QUrl& u : others)
            urls << u;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        return drop.isAccepted();
    }
    const TTestDir Scratch{"korvex-fedit"};
    const std::string Dir = Scratch.Name();
};

TEST_F(TFileEditTest, FileNamesAreShownQuotedAndReadWithout)
{
    struct TCase {
        std::string Name, Text, FileName;
    };
    const TCase cases[] = {
        {"/data/My Files/a.txt", "\"/data/My Files/a.txt\"", "/data/My Files/a.txt"},
        {"/data/a.txt", "/data/a.txt", "/data/a.txt"},
        {"\"/data/x y\"", "\"/data/x y\"", "/data/x y"},
        {"", "", ""},
    };
    TFilenameEdit edit(Host.get());
    for (const TCase& c : cases) {
        edit.SetFileName(c.Name);
        EXPECT_EQ(edit.GetText(), c.Text) << c.Name;
        EXPECT_EQ(edit.GetFileName(), c.FileName) << c.Name;
    }
}

TEST_F(TFileEditTest, InvalidFileNamesAreRefusedAndKeepTheText)
{
    TFilenameEdit edit(Host.get());
    edit.SetFileName("/data/kept.txt");
    for (const std::string name : {"a|b", "<in", "out>", "[x]", "a]", "\"a|b\" c"}) {
        try {
            edit.SetFileName(name);
            ADD_FAILURE() << name;
        } catch (const EComboEditError& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid file name - " + name);
        }
        EXPECT_EQ(edit.GetText(), "/data/kept.txt") << name;
    }
}

// A typed path is the whole text: a blank inside it never ends it, so a
// file named by its first word is never the one meant. Blanks around it go;
// quotes (as Browse leaves them) go and keep the blanks they hold.
TEST_F(TFileEditTest, ATypedPathIsTakenWhole)
{
    const std::string firstWord = MakeFile("My");
    const std::string withBlank = MakeFile("with blank.txt");
    const std::string endsInBlank = MakeFile("ends in blank ");
    const std::string longName(300, 'a');
    struct TCase {
        std::string Text, FileName;
    };
    const TCase cases[] = {
        {"/no/such file.txt", "/no/such file.txt"},
        {firstWord + " Headers/Circle.cls", firstWord + " Headers/Circle.cls"},
        {withBlank, withBlank},
        {"\"" + withBlank + "\"", withBlank},
        {"\"/no/x y.txt\"", "/no/x y.txt"},
        {"  \"/no/x y.txt\"  ", "/no/x y.txt"},
        {"/no/\"My Files\"/a.txt", "/no/My Files/a.txt"},
        {"\"/no/ inner blanks \"", "/no/ inner blanks "},
        {"/no/x.txt   ", "/no/x.txt"},
        {"\t /no/x.txt\t", "/no/x.txt"},
        {firstWord + "   ", firstWord},
        {endsInBlank, endsInBlank},
        {"  \"\" /no/x.txt -y", "/no/x.txt -y"},
        {"\"/no/open to the end", "/no/open to the end"},
        {longName + " b", longName + " b"},
        {"   ", ""},
        {"\"\"", ""},
    };
    TFilenameEdit edit(Host.get());
    for (const TCase& c : cases) {
        edit.SetText(c.Text);
        EXPECT_EQ(edit.GetFileName(), c.FileName) << "[" << c.Text << "]";
    }
}

TEST_F(TFileEditTest, TheButtonRunsTheFileDialog)
{
    const std::string current = MakeFile("src/Main.java");
    TFilenameEdit edit(Host.get());
    edit.SetFilter("Java Files (*.java)|*.java|All files (*.*)|*.*");
    edit.SetFileName(current);
    std::vector<TFileDialogRequest> seen;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        seen.push_back(request);
        request.Files = {Dir + "/out dir/Chosen.java"};
        return true;
    });
    edit.GetButton()->ButtonClick();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Purpose, fdOpen);
    EXPECT_EQ(seen[0].Title, "Browse");
    EXPECT_EQ(seen[0].InitialDir, Dir + "/src/");
    EXPECT_EQ(seen[0].FileName, current);
    EXPECT_EQ(seen[0].NameFilters, (QStringList{"Java Files (*.java)", "All files (*)"}));
    EXPECT_EQ(seen[0].FilterIndex, 1);
    EXPECT_EQ(seen[0].Options, OpenOption(ofHideReadOnly));
    EXPECT_EQ(edit.GetText(), "\"" + Dir + "/out dir/Chosen.java\"");
    EXPECT_EQ(edit.GetFileName(), Dir + "/out dir/Chosen.java");
    EXPECT_EQ(edit.GetInitialDir(), Dir + "/out dir/");
}

TEST_F(TFileEditTest, TheSaveKindKeepsTheSettings)
{
    TFilenameEdit edit(Host.get());
    edit.SetFilter("Java Files (*.java)|*.java");
    edit.SetFilterIndex(1);
    edit.SetDefaultExt("java");
    edit.SetDialogKind(dkSave);
    edit.SetDialogOptions(OpenOption(ofOverwritePrompt) | OpenOption(ofHideReadOnly));
    EXPECT_TRUE(edit.IsFilterStored());
    EXPECT_FALSE(edit.IsDialogTitleStored());
    TFileDialogRequest seen;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        seen = request;
        return false;
    });
    edit.SetText("/no/where/x.java");
    edit.DoClick();
    EXPECT_EQ(seen.Purpose, fdSave);
    EXPECT_EQ(seen.DefaultExt, "java");
    EXPECT_EQ(seen.Filter, "Java Files (*.java)|*.java");
    EXPECT_EQ(seen.Options, OpenOption(ofOverwritePrompt) | OpenOption(ofHideReadOnly));
    // The folder does not exist: the dialog keeps its own start.
    EXPECT_EQ(seen.InitialDir, "");
    EXPECT_EQ(seen.FileName, "/no/where/x.java");
    EXPECT_EQ(edit.GetText(), "/no/where/x.java");
}

TEST_F(TFileEditTest, DialogEventsCanStopTheDialogOrKeepTheText)
{
    TFilenameEdit edit(Host.get());
    edit.SetText("/data/old.txt");
    int dialogs = 0;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        ++dialogs;
        request.Files = {"/data/new.txt"};
        return true;
    });
    edit.OnBeforeDialog = [&](TObject* sender, std::string& name, bool& action) {
        EXPECT_EQ(sender, &edit);
        EXPECT_EQ(name, "/data/old.txt");
        action = false;
    };
    edit.DoClick();
    EXPECT_EQ(dialogs, 0);
    edit.OnBeforeDialog = nullptr;
    edit.OnAfterDialog = [&](TObject*, std::string& name, bool& action) {
        EXPECT_EQ(name, "/data/new.txt");
        EXPECT_TRUE(action);
        action = false;
    };
    edit.DoClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(edit.GetText(), "/data/old.txt");
    // The after event may change the name taken.
    edit.OnAfterDialog = [&](TObject*, std::string& name, bool&) { name = "/data/other name.txt"; };
    edit.DoClick();
    EXPECT_EQ(edit.GetText(), "\"/data/other name.txt\"");
}

TEST_F(TFileEditTest, TheDirectoryDialogAddsOrReplaces)
{
    const std::string a = MakeDir("A");
    const std::string b = MakeDir("B");
    TDirectoryEdit edit(Host.get());
    std::vector<std::string> starts;
    SetDirectoryDialogAnswerer([&](TDirectoryDialogRequest& request) {
        starts.push_back(request.Directory);
        request.Directory = b;
        return true;
    });
    edit.SetMultipleDirs(true);
    edit.SetText(a);
    edit.DoClick();
    EXPECT_EQ(edit.GetText(), a + ";" + b);
    EXPECT_EQ(edit.GetInitialDir(), b);
    edit.SetMultipleDirs(false);
    edit.SetText(a);
    edit.DoClick();
    EXPECT_EQ(edit.GetText(), b);
    // A text that is no directory starts at the root; an empty one at InitialDir.
    edit.SetText("/no/such/dir");
    edit.DoClick();
    edit.SetText("");
    edit.SetInitialDir(a);
    edit.DoClick();
    EXPECT_EQ(starts, (std::vector<std::string>{a, a, "/", a}));
}

TEST_F(TFileEditTest, TheDirectoryDialogReplacesTheSelection)
{
    const std::string a = MakeDir("A");
    const std::string b = MakeDir("B");
    TDirectoryEdit edit(Host.get());
    edit.SetMultipleDirs(true);
    SetDirectoryDialogAnswerer([&](TDirectoryDialogRequest& request) {
        request.Directory = b;
        return true;
    });
    edit.SetText(a + ";/old");
    edit.setSelection(static_cast<int>(a.size()), 5);
    edit.DoClick();
    EXPECT_EQ(edit.GetText(), a + ";" + b);
}

TEST_F(TFileEditTest, AFileDroppedOnADirectoryEditGivesItsFolder)
{
    const std::string file = MakeFile("sub/f.txt");
    const std::string folder = MakeDir("folder");
    TDirectoryEdit edit(Host.get());
    int drops = 0;
    edit.OnDropFiles = [&](TObject*) { ++drops; };
    EXPECT_FALSE(Drop(edit, {file})) << "AcceptFiles is off";
    edit.SetAcceptFiles(true);
    EXPECT_TRUE(Drop(edit, {file}));
    EXPECT_EQ(edit.GetText(), Dir + "/sub/");
    edit.SetMultipleDirs(true);
    EXPECT_TRUE(Drop(edit, {folder}));
    EXPECT_EQ(edit.GetText(), Dir + "/sub/;" + folder);
    EXPECT_EQ(drops, 2);
    // Nothing local: refused.
    EXPECT_FALSE(Drop(edit, {}, {QUrl("http://example.org/a.txt")}));
    EXPECT_EQ(drops, 2);
}

TEST_F(TFileEditTest, DroppedFilesOnAFileEdit)
{
    const std::vector<std::string> files = {MakeFile("one.txt"), MakeFile("two words.txt"), MakeFile("three.txt")};
    struct TCase {
        bool MultiSelect;
        std::vector<std::string> Listed;
    };
    const TCase cases[] = {{true, files}, {false, {}}};
    for (const TCase& c : cases) {
        TFilenameEdit edit(Host.get());
        edit.SetAcceptFiles(true);
        if (c.MultiSelect)
            edit.SetDialogOptions(edit.GetDialogOptions() | OpenOption(ofAllowMultiSelect));
        ASSERT_TRUE(Drop(edit, files));
        EXPECT_EQ(edit.GetFileName(), files[0]) << c.MultiSelect;
        EXPECT_EQ(edit.GetDialogFiles(), c.Listed) << c.MultiSelect;
    }
}

TEST_F(TFileEditTest, ADroppedNameIsTakenWhole)
{
    // Longer than 255 characters: it must not be cut to another name.
    const std::string deep = MakeFile(std::string(100, 'a') + "/" + std::string(100, 'b') + "/" +
                                      std::string(100, 'c') + ".txt");
    ASSERT_GT(deep.size(), 300u);
    TFilenameEdit edit(Host.get());
    edit.SetAcceptFiles(true);
    ASSERT_TRUE(Drop(edit, {deep}));
    EXPECT_EQ(edit.GetFileName(), deep);
    EXPECT_EQ(edit.GetLongName(), std::string(100, 'c') + ".txt");
}

TEST_F(TFileEditTest, FileEditsShowTheFolderGlyph)
{
    TFilenameEdit file(Host.get());
    TDirectoryEdit dir(Host.get());
    for (const TFileDirEdit* edit : {static_cast<TFileDirEdit*>(&file), static_cast<TFileDirEdit*>(&dir)}) {
        EXPECT_EQ(edit->GetGlyphKind(), gkDefault);
        EXPECT_EQ(edit->GetGlyph().Width(), 14);
        EXPECT_EQ(edit->GetGlyph().Height(), 12);
        EXPECT_EQ(edit->GetButtonWidth(), 21);
        EXPECT_FALSE(edit->IsButtonWidthStored());
    }
}

TEST_F(TFileEditTest, MultipleDirectoriesConvertEachPart)
{
    const std::string a = MakeDir("A");
    TDirectoryEdit edit(Host.get());
    edit.SetMultipleDirs(true);
    edit.SetText(a + ";;" + a);
    EXPECT_EQ(edit.GetLongName(), a + ";" + a);
    edit.SetMultipleDirs(false);
    edit.SetText(a);
    EXPECT_EQ(edit.GetLongName(), a);
}

} // namespace
