#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/tooledit.h"
#include "ide/envopts.h"
#include "model/vdoptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/radiogroup.h"
#include "tests/foundation/settingstest.h"

namespace {

class TEnvOptsTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        SetEnv("KORVEX_INSTALL_DIR", Path("install"));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        CreateOptions();
        VDOptions& o = *GetOptions();
        o.ClassPath = "/opt/korvex/classes";
        o.DefaultProjectPath = "/home/u/Projects";
        o.ShowStartupScreen = false;
        o.ShowLayoutManagerProperty = true;
        o.LookAndFeel = 1;
        o.UseDebugger = true;
        o.OptimizationOn = false;
        o.ShowCompilerWarnings = true;
        o.TargetDir = "/tmp/out";
    }
    void TearDown() override
    {
        SetModalAnswerer({});
        try {
            DestroyOptions();
        } catch (...) {
        }
        App.reset();
        TSettingsTest::TearDown();
    }

    // Every control set away from what the options hold.
    static void ChangeEveryControl(TEnvOpts& d)
    {
        d.ClassPath->SetText("/typed/classes");
        d.ProjectPath->SetText("relative projects");
        d.ShowStartup->setChecked(true);
        d.AllowLayoutManagers->setChecked(false);
        d.PromptForSave->setChecked(false);
        d.LookAndFeel->Button(2)->click();
        d.Debugging->Button(1)->click();
        d.Optimize->setChecked(true);
        d.ShowWarn->setChecked(false);
        d.ClassTarget->SetText("");
    }

    std::unique_ptr<TApplication> App;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_ide";
    static inline char* Argv[] = {Name, nullptr};
};

TEST_F(TEnvOptsTest, OpeningFillsEveryControlFromTheOptions)
{
    TEnvOpts d(nullptr);
    EXPECT_EQ(d.windowTitle(), "Advanced Properties");
    EXPECT_EQ(d.PageControl1->tabText(0), "Default Options");
    EXPECT_EQ(d.PageControl1->tabText(1), "Compiler Options");
    EXPECT_EQ(d.ClassPath->GetText(), "/opt/korvex/classes");
    EXPECT_EQ(d.ProjectPath->GetText(), "/home/u/Projects");
    EXPECT_FALSE(d.ShowStartup->isChecked());
    EXPECT_TRUE(d.AllowLayoutManagers->isChecked());
    EXPECT_TRUE(d.PromptForSave->isChecked());
    EXPECT_EQ(d.LookAndFeel->GetItemIndex(), 1);
    EXPECT_EQ(d.LookAndFeel->GetItem(1), "MS Windows Look and Feel");
    EXPECT_EQ(d.Debugging->GetItemIndex(), 0);
    EXPECT_FALSE(d.Optimize->isChecked());
    EXPECT_TRUE(d.ShowWarn->isChecked());
    EXPECT_EQ(d.ClassTarget->GetText(), "/tmp/out");
    EXPECT_EQ(d.Encoding->text(), "English");
    EXPECT_FALSE(d.Encoding->isEnabled());
    EXPECT_EQ(d.VMVersion->text(), "1.3");
    EXPECT_FALSE(d.VMVersion->isEnabled());
    EXPECT_TRUE(d.OKBtn->isDefault());

    GetOptions()->UseDebugger = false;
    TEnvOpts disabled(nullptr);
    EXPECT_EQ(disabled.Debugging->GetItemIndex(), 1);
}

TEST_F(TEnvOptsTest, OkCopiesEveryControlBack)
{
    TEnvOpts d(nullptr);
    SetModalAnswerer([](QWidget& w) {
        auto& form = dynamic_cast<TEnvOpts&>(w);
        ChangeEveryControl(form);
        form.OKBtn->click();
        return form.result();
    });
    EXPECT_EQ(ShowModal(d), mrOk);
    const VDOptions& o = *GetOptions();
    EXPECT_EQ(o.ClassPath, "/typed/classes");
    EXPECT_EQ(o.DefaultProjectPath, "relative projects"); // taken as typed
    EXPECT_TRUE(o.ShowStartupScreen);
    EXPECT_FALSE(o.ShowLayoutManagerProperty);
    EXPECT_EQ(o.LookAndFeel, 2);
    EXPECT_FALSE(o.UseDebugger);
    EXPECT_TRUE(o.OptimizationOn);
    EXPECT_FALSE(o.ShowCompilerWarnings);
    EXPECT_EQ(o.TargetDir, "");
}

TEST_F(TEnvOptsTest, CancelAndEscapeCopyNothing)
{
    for (const bool escape : {false, true}) {
        TEnvOpts d(nullptr);
        d.show();
        ChangeEveryControl(d);
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.CancelBtn->click();
        EXPECT_FALSE(d.isVisible());
        const VDOptions& o = *GetOptions();
        EXPECT_EQ(o.ClassPath, "/opt/korvex/classes");
        EXPECT_EQ(o.DefaultProjectPath, "/home/u/Projects");
        EXPECT_FALSE(o.ShowStartupScreen);
        EXPECT_TRUE(o.ShowLayoutManagerProperty);
        EXPECT_EQ(o.LookAndFeel, 1);
        EXPECT_TRUE(o.UseDebugger);
        EXPECT_FALSE(o.OptimizationOn);
        EXPECT_TRUE(o.ShowCompilerWarnings);
        EXPECT_EQ(o.TargetDir, "/tmp/out");
    }
}

// A folder typed or pasted into a directory edit is taken as a file field
// takes a name: without the quotes around it or a stretch of it, without
// the blanks around it; a folder that is there under exactly that text is
// taken as it is.
TEST_F(TEnvOptsTest, EveryDirectoryEditTakesATypedFolderWithoutQuotesAndTheBlanksAroundIt)
{
    const std::string padded = Path("Projects  ");
    std::filesystem::create_directories(padded);
    const struct {
        std::string Typed;
        std::string Taken;
    } rows[] = {
        {"\"/home/me/My Projects\"", "/home/me/My Projects"},
        {"/home/me/My Projects  ", "/home/me/My Projects"},
        {"  \"/home/me/My Projects\"  ", "/home/me/My Projects"},
        {"\t/home/me/My Projects \t", "/home/me/My Projects"},
        {"/home/me/\"My Projects\"", "/home/me/My Projects"},
        {"\"/home/me/ padded \"", "/home/me/ padded "},
        {"/home/me/Projects", "/home/me/Projects"},
        {"relative/My Projects", "relative/My Projects"},
        {"", ""},
        {padded, padded},
        {padded + "/", padded + "/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("[" + row.Typed + "]");
        TEnvOpts d(nullptr);
        for (TDirectoryEdit* edit : {d.ClassPath, d.ProjectPath, d.ClassTarget})
            edit->SetText(row.Typed);
        d.OKBtnClick();
        const VDOptions& o = *GetOptions();
        EXPECT_EQ(o.ClassPath, row.Taken);
        EXPECT_EQ(o.DefaultProjectPath, row.Taken);
        EXPECT_EQ(o.TargetDir, row.Taken);
    }
}

TEST_F(TEnvOptsTest, PromptForSaveIsCheckedAtEveryOpening)
{
    {
        TEnvOpts d(nullptr);
        d.PromptForSave->setChecked(false);
        d.OKBtnClick();
    }
    TEnvOpts again(nullptr);
    EXPECT_TRUE(again.PromptForSave->isChecked());
}

TEST_F(TEnvOptsTest, ChangesReachTheRegistryAtExit)
{
    {
        TEnvOpts d(nullptr);
        d.Debugging->Button(1)->click();
        d.OKBtnClick();
    }
    DestroyOptions();
    CreateOptions();
    EXPECT_FALSE(GetOptions()->UseDebugger);
    EXPECT_EQ(GetOptions()->ClassPath, "/opt/korvex/classes");
}

} // namespace
