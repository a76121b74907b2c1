#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "fileutiltest.h"
#include "foundation/browsefolder.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

class TBrowseFolderTest : public TFileUtilTest {
protected:
    void SetUp() override
    {
        TFileUtilTest::SetUp();
        MakeApp();
    }
    void TearDown() override
    {
        SetModalAnswerer({});
        SetHelpContextHandler({});
        TFileUtilTest::TearDown();
    }

    // Runs the picker with a test that looks at the dialog and answers.
    bool Browse(TBrowseFolderDlg& picker, std::function<int(QFileDialog&)> test)
    {
        Shown = 0;
        SetModalAnswerer([&](QWidget& form) {
            ++Shown;
            auto* dialog = qobject_cast<QFileDialog*>(&form);
            EXPECT_NE(dialog, nullptr);
            return dialog ? test(*dialog) : int(mrCancel);
        });
        return picker.Execute();
    }

    static QPushButton* Button(QFileDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
        return box ? box->button(which) : nullptr;
    }
    static QPushButton* HelpButton(QFileDialog& dialog)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == "&Help")
                return button;
        return nullptr;
    }
    static void Type(QFileDialog& dialog, const std::string& text)
    {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(ToQString(text));
    }

    int Shown = 0;
};

TEST_F(TBrowseFolderTest, StartsAtExistingFolderAndAnswersItWithoutSeparator)
{
    std::filesystem::create_directories(Path("start"));
    TBrowseFolderDlg picker(nullptr);
    picker.SetFolderName(Path("start/"));
    QString directory;
    EXPECT_TRUE(Browse(picker, [&](QFileDialog& dialog) {
        directory = dialog.directory().absolutePath();
        EXPECT_TRUE(Button(dialog, QDialogButtonBox::Open)->isEnabled());
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.isModal());
        return int(mrOk);
    }));
    EXPECT_EQ(FromQString(directory), Path("start"));
    EXPECT_EQ(picker.GetFolderName(), Path("start"));
}

TEST_F(TBrowseFolderTest, BadStartFolderOpensAtRoot)
{
    const std::string file = Write("file.txt", "");
    for (const std::string& start : {std::string(), Path("missing"), file}) {
        TBrowseFolderDlg picker(nullptr);
        picker.SetFolderName(start);
        QString directory;
        EXPECT_FALSE(Browse(picker, [&](QFileDialog& dialog) {
            directory = dialog.directory().absolutePath();
            return int(mrCancel);
        }));
        EXPECT_EQ(directory, QStringLiteral("/")) << start;
        EXPECT_EQ(picker.GetFolderName(), start);
    }
}

TEST_F(TBrowseFolderTest, OkOnlyOnExistingDirectory)
{
    std::filesystem::create_directories(Path("start/sub"));
    Write("start/file.txt", "");
    TBrowseFolderDlg picker(nullptr);
    picker.SetFolderName(Path("start"));
    std::vector<std::string> changes;
    picker.OnSelChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, &picker);
        changes.push_back(picker.GetSelectedName());
    };
    EXPECT_TRUE(Browse(picker, [&](QFileDialog& dialog) {
        QPushButton* ok = Button(dialog, QDialogButtonBox::Open);
        Type(dialog, "file.txt");
        EXPECT_FALSE(ok->isEnabled());
        Type(dialog, "nothing");
        EXPECT_FALSE(ok->isEnabled());
        Type(dialog, "sub");
        EXPECT_TRUE(ok->isEnabled());
        return int(mrOk);
    }));
    EXPECT_EQ(picker.GetFolderName(), Path("start/sub"));
    EXPECT_EQ(changes, (std::vector<std::string>{Path("start/file.txt"), Path("start/nothing"), Path("start/sub")}));
}

TEST_F(TBrowseFolderTest, AcceptedNonDirectoryIsNoChoice)
{
    std::filesystem::create_directories(Path("start"));
    Write("start/file.txt", "");
    TBrowseFolderDlg picker(nullptr);
    picker.SetFolderName(Path("start"));
    EXPECT_FALSE(Browse(picker, [&](QFileDialog& dialog) {
        Type(dialog, "file.txt");
        return int(mrOk);
    }));
    EXPECT_EQ(picker.GetFolderName(), Path("start"));
}

TEST_F(TBrowseFolderTest, HelpButtonOnlyWithHelpContext)
{
    TBrowseFolderDlg picker(nullptr);
    EXPECT_FALSE(Browse(picker, [&](QFileDialog& dialog) {
        EXPECT_EQ(HelpButton(dialog), nullptr);
        return int(mrCancel);
    }));

    int opened = 0;
    SetHelpContextHandler([&](int context) { opened = context; });
    picker.SetHelpContext(77);
    EXPECT_FALSE(Browse(picker, [&](QFileDialog& dialog) {
        QPushButton* help = HelpButton(dialog);
        EXPECT_NE(help, nullptr);
        if (help) {
            EXPECT_EQ(help->parentWidget(), dialog.findChild<QDialogButtonBox*>("buttonBox"));
            help->click();
        }
        EXPECT_EQ(dialog.result(), 0); // the help button does not end the dialog
        return int(mrCancel);
    }));
    EXPECT_EQ(opened, 77);
}

TEST_F(TBrowseFolderTest, InitializedWhenShownAndTextAboveTree)
{
    TBrowseFolderDlg picker(nullptr);
    picker.SetDialogText("Pick the classes folder");
    int initialized = 0;
    picker.OnInitialized = [&](TObject*) { ++initialized; };
    EXPECT_FALSE(Browse(picker, [&](QFileDialog& dialog) {
        EXPECT_EQ(initialized, 0);
        auto* label = dialog.findChild<QLabel*>("DialogText");
        EXPECT_NE(label, nullptr);
        if (label) {
            EXPECT_EQ(label->text(), QStringLiteral("Pick the classes folder"));
        }
        dialog.show();
        EXPECT_EQ(initialized, 1);
        if (label) {
            EXPECT_LT(label->geometry().bottom(), dialog.findChild<QLineEdit*>("fileNameEdit")->geometry().top());
        }
        dialog.hide();
        dialog.show();
        EXPECT_EQ(initialized, 1);
        dialog.hide();
        return int(mrCancel);
    }));
}

TEST_F(TBrowseFolderTest, BrowseDirectoryAndComputer)
{
    std::filesystem::create_directories(Path("a/b"));
    std::string folder = Path("a");
    SetModalAnswerer([&](QWidget& form) {
        auto& dialog = dynamic_cast<QFileDialog&>(form);
        EXPECT_NE(dialog.findChild<QLabel*>("DialogText"), nullptr);
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText("b");
        return int(mrOk);
    });
    EXPECT_TRUE(FileUtil::BrowseDirectory(folder, "Choose", 0));
    EXPECT_EQ(folder, Path("a/b"));

    SetModalAnswerer([&](QWidget&) { return int(mrCancel); });
    EXPECT_FALSE(FileUtil::BrowseDirectory(folder, "Choose", 0));
    EXPECT_EQ(folder, Path("a/b"));

    int asked = 0;
    SetModalAnswerer([&](QWidget&) { return ++asked, int(mrOk); });
    std::string computer = "host";
    EXPECT_FALSE(FileUtil::BrowseComputer(computer, "Choose", 0));
    TBrowseFolderDlg picker(nullptr);
    picker.SetBrowseKind(bfComputers);
    EXPECT_FALSE(picker.Execute());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(computer, "host");
}

} // namespace
