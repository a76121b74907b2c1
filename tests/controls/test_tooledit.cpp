#include <gtest/gtest.h>

#include <QFileDialog>
#include <QToolButton>
#include <filesystem>
#include <string>

#include "controls/tooledit.h"
#include "controlstest.h"
#include "platform/ui/dialogs.h"

namespace {

class TDirectoryEditTest : public TControlsTest {
protected:
    void TearDown() override
    {
        SetModalAnswerer({});
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
        TControlsTest::TearDown();
    }
    std::string MakeDir(const std::string& name)
    {
        if (Dir.empty()) {
            std::string pattern = "/tmp/korvex-dirs-XXXXXX";
            ::mkdtemp(pattern.data());
            Dir = pattern;
        }
        std::filesystem::create_directories(Dir + "/" + name);
        return Dir + "/" + name;
    }
    std::string Dir;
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

} // namespace
