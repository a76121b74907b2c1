#include <QApplication>
#include <QMetaObject>
#include <QTabWidget>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "controls/provcl.h"
#include "editor/javatables/javatables.h"
#include "editordialogs/optionsdialog.h"
#include "ide/startup.h"
#include "model/inlinecodestore.h"
#include "model/vdoptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/rtl/stringlist.h"
#include "platform/wintable/windowtable.h"
#include "tests/foundation/settingstest.h"
#include "tests/waitfor.h"

namespace {

class TEntryTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        const char* build = std::getenv("KORVEX_TEST_BUILD_DIR");
        SetEnv("KORVEX_INSTALL_DIR", std::string(build ? build : KORVEX_BUILD_DIR_FALLBACK) + "/korvex");
        SetEnv("QT_QPA_PLATFORM", "offscreen");
    }
};

} // namespace

TEST_F(TEntryTest, ProgramStartsShowsItsWindowAndWritesTheOptionsBackAfterItCloses)
{
    const bool ok = InNewProcess([] {
        CreateOptions();
        GetOptions()->ShowStartupScreen = false;
        GetOptions()->DefaultProjectPath = "/nowhere/kept";
        DestroyOptions();

        std::atomic<bool> sawWindow{false};
        std::thread closer([&] {
            const ::testing::AssertionResult shown =
                WaitUntil("the main window", [] { return FindWindow("TfrmMain", nullptr) != nullptr; });
            if (!shown)
                std::cerr << shown.message() << "\n";
            sawWindow = shown;
            QMetaObject::invokeMethod(qApp, [] { QApplication::closeAllWindows(); }, Qt::QueuedConnection);
        });
        char name[] = "korvex";
        char* argv[] = {name, nullptr};
        const int result = KorvexMain(1, argv);
        closer.join();
        if (result != 0 || !sawWindow || GetOptions() != nullptr || FindWindow("TfrmMain", nullptr))
            return false;
        // The options went back to the registry at the end: read them afresh.
        CreateOptions();
        const bool kept = GetOptions()->DefaultProjectPath == "/nowhere/kept" && !GetOptions()->ShowStartupScreen;
        DestroyOptions();
        return kept;
    });
    EXPECT_TRUE(ok);
}

TEST_F(TEntryTest, ReleasingTheProcessObjectsWritesTheOptionsBack)
{
    const bool ok = InNewProcess([] {
        {
            TProcessObjects objects;
            if (!GetOptions() || !CreateInlineCodeStore(nullptr))
                return false;
            GetOptions()->TargetDir = "/written/at/the/end";
        }
        if (GetOptions() || CreateInlineCodeStore(nullptr))
            return false;
        CreateOptions();
        const bool written = GetOptions()->TargetDir == "/written/at/the/end";
        DestroyOptions();
        return written;
    });
    EXPECT_TRUE(ok);
}

// A parser asked for its properties opens the editor options dialog while
// the process objects live.
TEST_F(TEntryTest, TheProcessObjectsInstallTheEditorOptionsDialogUntilReleased)
{
    const bool ok = InNewProcess([] {
        int argc = 1;
        char name[] = "test_ide";
        char* argv[] = {name, nullptr};
        TApplication application(argc, argv);
        int dialogs = 0;
        bool onlyKeys = false;
        SetModalAnswerer([&](QWidget& form) {
            if (auto* dialog = dynamic_cast<TOptionsDialog*>(&form)) {
                ++dialogs;
                onlyKeys = dialog->PageControl->currentWidget() == dialog->KeyMappingsPage &&
                           !dialog->PageControl->isTabVisible(dialog->PageControl->indexOf(dialog->HighlightingPage));
            }
            return mrCancel;
        });
        TSyntaxMemoParser parser(nullptr);
        {
            TProcessObjects objects;
            if (!parser.LoadFromResource(JavaParserResource))
                return false;
            parser.ModifySelectedProperties(ppKEYS);
        }
        const bool afterwards = parser.ModifySelectedProperties(ppALL);
        SetModalAnswerer({});
        return dialogs == 1 && onlyKeys && !afterwards;
    });
    EXPECT_TRUE(ok);
}

// The controls' hand cursors are in the screen's table from the process
// objects on; registering them again leaves the table as it is.
TEST_F(TEntryTest, TheProcessObjectsRegisterTheHandCursors)
{
    const bool ok = InNewProcess([] {
        int argc = 1;
        char name[] = "test_ide";
        char* argv[] = {name, nullptr};
        TApplication application(argc, argv);
        for (int index = 15000; index <= 15004; ++index)
            if (Screen().IsCursorAssigned(index))
                return false;
        TProcessObjects objects;
        for (int index = 15000; index <= 15004; ++index)
            if (!Screen().IsCursorAssigned(index) || Screen().GetCursorImage(index).Width() != 32)
                return false;
        Screen().SetCursors(15000, Qt::CrossCursor);
        RegisterProCursors();
        return Screen().GetCursors(15000).shape() == Qt::CrossCursor &&
               Screen().GetCursorImage(15001).Width() == 32;
    });
    EXPECT_TRUE(ok);
}
