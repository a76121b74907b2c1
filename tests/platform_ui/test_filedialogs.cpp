#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "tests/eventwait.h"
#include "tests/testdir.h"
#include "uitest.h"

namespace {

class TFileDialogsTest : public TUiTest {
protected:
    void TearDown() override
    {
        SetFileDialogAnswerer({});
        SetDirectoryDialogAnswerer({});
        TUiTest::TearDown();
    }
    const TTestDir Scratch{"korvex-dlg"};
    const std::string Dir = Scratch.Name();
};

TEST_F(TFileDialogsTest, MultiSelectKeepsEveryChosenName)
{
    struct TCase {
        TOpenOptions Options;
        std::vector<std::string> Files;
    };
    const std::vector<std::string> chosen = {"/a/one", "/a/two", "/a/three"};
    const TCase cases[] = {
        {OpenOption(ofAllowMultiSelect), chosen},
        {OpenOption(ofHideReadOnly), {"/a/one"}},
    };
    for (const TCase& c : cases) {
        TOpenDialog dialog;
        dialog.SetOptions(c.Options);
        SetFileDialogAnswerer([&](TFileDialogRequest& request) {
            request.Files = chosen;
            request.FilterIndex = 2;
            return true;
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.GetFileName(), "/a/one");
        EXPECT_EQ(dialog.Files(), c.Files);
        EXPECT_EQ(dialog.GetFilterIndex(), 2);
    }
}

TEST_F(TFileDialogsTest, CancelOrNoNameChangesNothing)
{
    TSaveDialog dialog;
    dialog.SetFileName("/kept");
    for (const bool answer : {false, true}) {
        SetFileDialogAnswerer([answer](TFileDialogRequest&) { return answer; });
        EXPECT_FALSE(dialog.Execute()) << answer;
        EXPECT_EQ(dialog.GetFileName(), "/kept") << answer;
    }
}

TEST_F(TFileDialogsTest, TheRealDialogGetsTheSettings)
{
    TSaveDialog dialog;
    dialog.SetTitle("Save the class");
    dialog.SetFilter("Java Files (*.java)|*.java|All files (*.*)|*.*");
    dialog.SetFilterIndex(2);
    dialog.SetInitialDir(Dir);
    dialog.SetDefaultExt("java");
    dialog.SetOptions(OpenOption(ofOverwritePrompt));
    SetModalAnswerer([&](QWidget& w) {
        auto& d = dynamic_cast<QFileDialog&>(w);
        EXPECT_EQ(d.windowTitle().toStdString(), "Save the class");
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d.nameFilters(), (QStringList{"Java Files (*.java)", "All files (*)"}));
        EXPECT_EQ(d.selectedNameFilter().toStdString(), "All files (*)");
        EXPECT_EQ(d.directory().absolutePath().toStdString(), Dir);
        EXPECT_EQ(d.defaultSuffix().toStdString(), "java");
        EXPECT_FALSE(d.testOption(QFileDialog::DontConfirmOverwrite));
        d.selectFile(QString::fromStdString(Dir + "/Out.java"));
        return static_cast<int>(mrOk);
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), Dir + "/Out.java");
}

// Every save dialog asks before replacing a file, as the desktop's do,
// unless its owner asks itself.
TEST_F(TFileDialogsTest, ASaveDialogAsksBeforeReplacingUnlessItsOwnerAsks)
{
    for (const bool ownerAsks : {false, true}) {
        TSaveDialog dialog;
        if (ownerAsks)
            dialog.SetOptions(dialog.GetOptions() & ~OpenOption(ofOverwritePrompt));
        bool confirms = false;
        SetModalAnswerer([&](QWidget& w) {
            confirms = !dynamic_cast<QFileDialog&>(w).testOption(QFileDialog::DontConfirmOverwrite);
            return static_cast<int>(mrCancel);
        });
        dialog.Execute();
        EXPECT_EQ(confirms, !ownerAsks);
    }
}

// A name typed into the real dialog with a folder that is not there yet,
// as in ~/MyJava/Loops/Loops.mpj: the dialog asks, creates the folder on
// Yes, and stays open on No or when the folder cannot be made.
TEST_F(TFileDialogsTest, SavingIntoAMissingFolderOffersToCreateIt)
{
    struct TCase {
        const char* Name;
        std::string Typed;  // into the name field, "~" for the home folder
        std::string Folder; // the folder the file goes into
        int Answer;         // to the question; mrNone: no question expected
        bool Saved;
        std::string Error;
    };
    std::ofstream(Dir + "/plain") << "a file, not a folder";
    const std::string home = Dir + "/home";
    std::filesystem::create_directories(home);
    const TCase cases[] = {
        {"typed from home, Yes", "~/MyJava/Loops/Loops", home + "/MyJava/Loops", mrYes, true, ""},
        {"absolute, No", Dir + "/Other/Loops.mpj", Dir + "/Other", mrNo, false, ""},
        {"a file in the way", Dir + "/plain/sub/Loops.mpj", Dir + "/plain/sub", mrYes, false,
         "The folder " + Dir + "/plain/sub cannot be created."},
        {"folder there", Dir + "/Loops.mpj", Dir, mrNone, true, ""},
    };
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSaveDialog dialog;
        dialog.SetDefaultExt("mpj");
        dialog.SetInitialDir(Dir);
        bool stayedOpen = false;
        SetModalAnswerer([&](QWidget& w) {
            auto& d = dynamic_cast<QFileDialog&>(w);
            auto* name = d.findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = d.findChild<QDialogButtonBox*>("buttonBox");
            if (!name || !buttons)
                return static_cast<int>(mrCancel);
            name->setText(QString::fromStdString(c.Typed));
            buttons->button(QDialogButtonBox::Save)->click();
            stayedOpen = d.result() != QDialog::Accepted;
            return stayedOpen ? static_cast<int>(mrCancel) : d.result();
        });
        Requests.clear();
        AnswerWith(c.Answer == mrNone ? mrCancel : c.Answer);
        EXPECT_EQ(dialog.Execute(), c.Saved);
        EXPECT_EQ(stayedOpen, !c.Saved);
        if (c.Saved) {
            EXPECT_EQ(dialog.GetFileName(), c.Folder + "/Loops.mpj");
        }
        EXPECT_EQ(std::filesystem::is_directory(c.Folder), c.Saved);
        const size_t boxes = (c.Answer == mrNone ? 0u : 1u) + (c.Error.empty() ? 0u : 1u);
        ASSERT_EQ(Requests.size(), boxes);
        if (c.Answer != mrNone) {
            EXPECT_EQ(Requests[0].Type, mtConfirmation);
            EXPECT_EQ(Requests[0].Text, "The folder " + c.Folder + " does not exist. Create it?");
        }
        if (!c.Error.empty()) {
            EXPECT_EQ(Requests[1].Type, mtError);
            EXPECT_EQ(Requests[1].Text, c.Error);
        }
    }
    qputenv("HOME", oldHome);
}

// The detail view of the real dialog shows a file's whole size and date,
// as the locale writes them, and every column without scrolling.
TEST_F(TFileDialogsTest, TheDetailViewShowsWholeDatesAndEveryColumn)
{
    // Under a kilobyte: the size is written in bytes, its longest form.
    std::ofstream(Dir + "/Loops.mpj") << std::string(1000, 'x');
    TFileDialogWindow dialog(nullptr, "Open A Korvex Project");
    dialog.setDirectory(QString::fromStdString(Dir));
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    QString size;
    QString date;
    ASSERT_TRUE(WaitForEvent("the file's row with its date", [&] {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root) && date.isEmpty(); ++row)
            if (view->model()->index(row, 0, root).data().toString() == "Loops.mpj") {
                size = view->model()->index(row, 1, root).data().toString();
                date = view->model()->index(row, 3, root).data().toString();
            }
        return !date.isEmpty();
    }));
    QTest::qWait(50);
    const QHeaderView* header = view->header();
    EXPECT_GE(header->sectionSize(1), view->fontMetrics().horizontalAdvance(size) + 8) << size.toStdString();
    EXPECT_GE(header->sectionSize(3), view->fontMetrics().horizontalAdvance(date) + 8) << date.toStdString();
    EXPECT_LE(header->length(), view->viewport()->width());
    dialog.close();
}

TEST_F(TFileDialogsTest, PictureDialogsFilterTheReadableFormats)
{
    TOpenPictureDialog open;
    TSavePictureDialog save;
    EXPECT_EQ(open.Purpose(), fdOpenPicture);
    EXPECT_EQ(save.Purpose(), fdSavePicture);
    const QStringList filters = FileDialogFilters(open.GetFilter());
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.first().contains("*.png")) << filters.first().toStdString();
    EXPECT_TRUE(filters.contains("BMP (*.bmp)"));
}

TEST_F(TFileDialogsTest, NewDirectoriesOnlyAsTheOptionsAllow)
{
    struct TCase {
        const char* Name;
        TSelectDirOpts Options;
        int PromptAnswer; // mrNone: no prompt expected
        bool Result;
        bool Created;
    };
    const TSelectDirOpts allow = SelectDirOpt(sdAllowCreate);
    const TSelectDirOpts perform = SelectDirOpt(sdPerformCreate);
    const TSelectDirOpts prompt = SelectDirOpt(sdPrompt);
    const TCase cases[] = {
        {"no options", 0, mrNone, false, false},
        {"allowed", allow, mrNone, true, false},
        {"created", allow | perform, mrNone, true, true},
        {"prompt refused", allow | perform | prompt, mrNo, false, false},
        {"prompt accepted", allow | perform | prompt, mrYes, true, true},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const std::string fresh = Dir + "/new" + std::to_string(++n) + "/deeper";
        SetDirectoryDialogAnswerer([&](TDirectoryDialogRequest& request) {
            EXPECT_EQ(request.Directory, Dir);
            EXPECT_EQ(request.Options, c.Options);
            request.Directory = fresh;
            return true;
        });
        Requests.clear();
        AnswerWith(c.PromptAnswer == mrNone ? mrCancel : c.PromptAnswer);
        std::string directory = Dir;
        EXPECT_EQ(SelectDirectory(directory, c.Options, 0), c.Result) << c.Name;
        EXPECT_EQ(directory, c.Result ? fresh : Dir) << c.Name;
        EXPECT_EQ(std::filesystem::is_directory(fresh), c.Created) << c.Name;
        EXPECT_EQ(Requests.size(), c.PromptAnswer == mrNone ? 0u : 1u) << c.Name;
    }
}

TEST_F(TFileDialogsTest, AnExistingDirectoryNeedsNoOption)
{
    SetDirectoryDialogAnswerer([&](TDirectoryDialogRequest& request) {
        request.Directory = Dir;
        return true;
    });
    std::string directory = "/";
    EXPECT_TRUE(SelectDirectory(directory, 0, 0));
    EXPECT_EQ(directory, Dir);
}

} // namespace
