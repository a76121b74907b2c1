#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formplacement.h"
#include "foundation/inifiles.h"
#include "foundation/mrumanager.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "uisettingstest.h"

namespace {

class TEdit : public TControl<QLineEdit> {
public:
    TEdit(QWidget* owner, const std::string& name) : TControl<QLineEdit>(owner) { SetName(name); }
};

template <class QtBase>
class TPlacedFormOf : public TForm<QtBase> {
public:
    TPlacedFormOf()
    {
        this->setGeometry(100, 80, 240, 160);
        Edit1 = new TEdit(this, "Edit1");
        Edit2 = new TEdit(this, "Edit2");
        Edit2->move(0, 30);
        Disabled = new TEdit(this, "Disabled");
        Disabled->setEnabled(false);
        Plain = new QLineEdit(this); // no windowed control of ours
        Plain->setObjectName("Plain");
        Placement = new TFormPlacement(this);
        Placement->SetName("FormPlacement1");
    }
    std::string ClassName() const override { return "TPlacedForm"; }

    TEdit* Edit1;
    TEdit* Edit2;
    TEdit* Disabled;
    QLineEdit* Plain;
    TFormPlacement* Placement;
};
using TPlacedForm = TPlacedFormOf<QWidget>;
using TPlacedDialog = TPlacedFormOf<QDialog>;

class TFormPlacementTest : public TUiSettingsTest {
protected:
    // A form storing in the INI file (or the registry key) named.
    std::unique_ptr<TPlacedForm> NewForm(const std::string& store, bool registry = false)
    {
        auto form = std::make_unique<TPlacedForm>();
        form->Placement->SetIniFileName(store);
        form->Placement->SetUseRegistry(registry);
        return form;
    }
    std::string IniValue(const std::string& file, const std::string& section, const std::string& ident)
    {
        return TIniFile(file).ReadString(section, ident, "<none>");
    }
};

TEST_F(TFormPlacementTest, RoundTripOfPositionSizeStateAndActiveControl)
{
    for (const bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "INI file");
        const std::string store = registry ? "Software\\Vardane\\PlacementTest" : Path("forms.ini");
        {
            auto form = NewForm(store, registry);
            form->Placement->SetOptions(form->Placement->GetOptions() | PlacementOption(fpActiveControl));
            form->show();
            form->setGeometry(30, 40, 320, 200);
            form->SetActiveControl(form->Edit2);
            form->close();
        }
        auto form = NewForm(store, registry);
        form->Placement->SetOptions(form->Placement->GetOptions() | PlacementOption(fpActiveControl));
        form->show();
        EXPECT_EQ(form->geometry(), QRect(30, 40, 320, 200));
        EXPECT_EQ(form->GetActiveControl(), form->Edit2);
        form->showMaximized();
        form->close();
        auto again = NewForm(store, registry);
        again->show();
        EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
    }
    EXPECT_EQ(IniValue(Path("forms.ini"), "TPlacedForm", "ActiveControl"), "Edit2");
    EXPECT_EQ(IniValue(Path("forms.ini"), "TPlacedForm", "FormVersion"), "0");
    EXPECT_EQ(TRegIniFile("Software\\Vardane\\PlacementTest").ReadString("TPlacedForm", "ShowCmd", ""), "3");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TFormPlacementTest, AFormNeverShownSavesNothingWhileActive)
{
    {
        auto form = NewForm(Path("never.ini"));
        form->close();
    }
    EXPECT_FALSE(std::filesystem::exists(Path("never.ini")));
    auto form = NewForm(Path("never.ini"));
    form->Placement->SetActive(false);
    form->Placement->SaveFormPlacement();
    EXPECT_EQ(IniValue(Path("never.ini"), "TPlacedForm", "FormVersion"), "0");
}

TEST_F(TFormPlacementTest, ANewerVersionKeepsTheDesignPlacementAndIsWrittenNext)
{
    WriteText(Path("old.ini"), "[TPlacedForm]\nFormVersion=1\nNormPos=5,6,405,306\nShowCmd=1\n");
    {
        auto form = NewForm(Path("old.ini"));
        form->Placement->SetVersion(2);
        form->show();
        EXPECT_EQ(form->geometry(), QRect(100, 80, 240, 160));
        form->close();
    }
    EXPECT_EQ(IniValue(Path("old.ini"), "TPlacedForm", "FormVersion"), "2");
    EXPECT_EQ(IniValue(Path("old.ini"), "TPlacedForm", "NormPos"), "100,80,340,240");
}

TEST_F(TFormPlacementTest, DamagedValuesAndUnusableActiveControlsAreIgnored)
{
    for (const std::string active : {"Nothing", "Plain", "Disabled", ""}) {
        SCOPED_TRACE(active);
        WriteText(Path("bad.ini"), "[TPlacedForm]\nFormVersion=text\nFlags=x\nShowCmd=y\nPixelsPerInch=z\n"
                                   "MinMaxPos=a,b\nNormPos=q,50,r\nActiveControl=" + active + "\n");
        auto form = NewForm(Path("bad.ini"));
        form->Placement->SetOptions(form->Placement->GetOptions() | PlacementOption(fpActiveControl));
        form->SetActiveControl(form->Edit1);
        form->show();
        EXPECT_TRUE(form->isVisible());
        // Words that are no numbers keep the form's own edges.
        EXPECT_EQ(form->geometry(), QRect(100, 50, 240, 190));
        EXPECT_EQ(form->windowState(), Qt::WindowNoState);
        EXPECT_EQ(form->GetActiveControl(), form->Edit1);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(TFormPlacementTest, KeptHandlersRunAroundTheSavesAndRestores)
{
    WriteText(Path("kept.ini"), "[TPlacedForm]\nNormPos=10,20,310,220\n");
    std::vector<std::string> log;
    auto form = NewForm(Path("kept.ini"));
    form->OnShow = [&](TObject*) { log.push_back("show at " + std::to_string(form->geometry().x())); };
    bool allow = false;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        log.push_back("close query");
        form->setGeometry(60, 70, 300, 200);
        canClose = allow;
    };
    form->OnDestroy = [&](TObject*) {
        log.push_back("destroy, stored " + IniValue(Path("kept.ini"), "TPlacedForm", "Visible"));
    };
    form->show();
    form->close(); // refused: nothing is saved
    EXPECT_EQ(IniValue(Path("kept.ini"), "TPlacedForm", "FormVersion"), "<none>");
    allow = true;
    form->close();
    EXPECT_EQ(IniValue(Path("kept.ini"), "TPlacedForm", "NormPos"), "60,70,360,270");
    EXPECT_EQ(IniValue(Path("kept.ini"), "TPlacedForm", "Visible"), "0");
    form->show(); // a new restore, then the destruction saves again
    form.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"show at 10", "close query", "close query", "show at 60",
                                             "destroy, stored 1"}));
}

TEST_F(TFormPlacementTest, AFailedRestoreReachesTheApplicationAndTheFormStillShows)
{
    auto form = NewForm(Path("failing.ini"));
    form->Placement->OnRestorePlacement = [](TObject*) { throw Exception("restore failed"); };
    bool keptRan = false;
    form->OnShow = [&](TObject*) { keptRan = true; };
    form->show();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(keptRan);
    EXPECT_EQ(Errors, (std::vector<std::string>{"restore failed"}));
    // The restore counts as done: the close saves.
    form->close();
    EXPECT_EQ(IniValue(Path("failing.ini"), "TPlacedForm", "FormVersion"), "0");
}

TEST_F(TFormPlacementTest, AnUnwritableStoreReachesTheApplicationAndKeepsTheOldSettings)
{
    std::filesystem::create_directories(Path("cfg"));
    for (const bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "INI file");
        Errors.clear();
        const std::string store = registry ? "Software\\Vardane\\Blocked" : Path("cfg/forms.ini");
        const std::string folder = registry ? Path("reg") : Path("cfg");
        const auto storedPos = [&] {
            return registry ? TRegIniFile(store).ReadString("TPlacedForm", "NormPos", "")
                            : IniValue(store, "TPlacedForm", "NormPos");
        };
        {
            auto form = NewForm(store, registry);
            form->show();
            form->close();
        }
        const std::string before = storedPos();
        ASSERT_EQ(before, "100,80,340,240");
        {
            auto form = NewForm(store, registry);
            bool keptRan = false;
            form->OnCloseQuery = [&](TObject*, bool&) { keptRan = true; };
            form->show();
            form->setGeometry(1, 2, 300, 200);
            TBlockedDirectory blocked(folder);
            form->close();
            EXPECT_FALSE(form->isVisible());
            EXPECT_TRUE(keptRan);
            EXPECT_EQ(Errors.size(), 1u);
            form.reset(); // nothing was saved since the restore: the destruction tries again
        }
        EXPECT_EQ(Errors.size(), 2u);
        EXPECT_EQ(storedPos(), before);
    }
}

TEST_F(TFormPlacementTest, PreventResizeFixesTheSizeAndTheMaximizeHint)
{
    auto form = NewForm(Path("fixed.ini"));
    form->setMinimumSize(100, 50);
    form->show();
    ASSERT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    form->Placement->SetPreventResize(true);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->minimumSize(), QSize(240, 160));
    EXPECT_EQ(form->maximumSize(), QSize(240, 160));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The hook follows the form's new native window.
    form->setWindowFlags(form->windowFlags() | Qt::WindowStaysOnTopHint);
    form->show();
    EXPECT_EQ(form->GetWindowProc().Owner, nullptr);
    ServePosted();
    EXPECT_NE(form->GetWindowProc().Owner, nullptr);
    form->resize(400, 400);
    form->UpdateSizeLimits();
    EXPECT_EQ(form->maximumSize(), form->size());
    form->Placement->SetPreventResize(false);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->minimumSize(), QSize(100, 50));
    EXPECT_EQ(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // A dialog does not get the hint back, even one that had it.
    TPlacedDialog dialog;
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowMaximizeButtonHint);
    dialog.show();
    dialog.Placement->SetPreventResize(true);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    dialog.Placement->SetPreventResize(false);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    dialog.Placement->SetActive(false);
}

TEST_F(TFormPlacementTest, PreventResizeTurnsSizingBordersIntoNowhere)
{
    auto form = NewForm(Path("fixed.ini"));
    form->show();
    // The form's own answer: a sizing corner at the bottom right, else the
    // client area.
    form->SetWindowProc({[](TMessage& m) {
                             if (m.Msg == WM_NCHITTEST)
                                 m.Result = m.LParam == 1 ? HTBOTTOMRIGHT : 1;
                         },
                         nullptr});
    form->Placement->SetPreventResize(true);
    EXPECT_EQ(form->Perform(WM_NCHITTEST, 0, 1), HTNOWHERE);
    EXPECT_EQ(form->Perform(WM_NCHITTEST, 0, 0), 1);
    form->Placement->SetPreventResize(false);
    EXPECT_EQ(form->Perform(WM_NCHITTEST, 0, 1), HTBOTTOMRIGHT);
}

TEST_F(TFormPlacementTest, MinTrackWidthAloneLimitsOnlyTheWidth)
{
    auto form = NewForm(Path("limits.ini"));
    form->setMinimumHeight(30);
    form->setMaximumHeight(600);
    form->show();
    form->Placement->GetMinMaxInfo().SetMinTrackWidth(300);
    EXPECT_EQ(form->minimumWidth(), 300);
    EXPECT_GE(form->width(), 300);
    EXPECT_EQ(form->minimumHeight(), 30);
    EXPECT_EQ(form->maximumHeight(), 600);
    EXPECT_EQ(form->maximumWidth(), QWIDGETSIZE_MAX);
    form->Placement->GetMinMaxInfo().SetMinTrackWidth(0);
    EXPECT_EQ(form->minimumWidth(), 0);
    EXPECT_EQ(form->GetWindowProc().Owner, nullptr); // the hook is released
}

TEST_F(TFormPlacementTest, EraseSectionsTakesTheSectionAndItsSubSections)
{
    const std::vector<std::string> all{"Main", "Main.Grid", "Main\\Columns", "MainForm", "Other"};
    for (const bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "INI file");
        const std::string store = registry ? "Software\\Vardane\\EraseTest" : Path("erase.ini");
        std::unique_ptr<TCustomIniFile> ini;
        if (registry)
            ini = std::make_unique<TRegIniFile>(store);
        else
            ini = std::make_unique<TIniFile>(store);
        for (const std::string& section : all)
            ini->WriteString(section, "Value", "1");
        TComponent owner(nullptr);
        TFormPlacement placement(&owner);
        placement.SetIniFileName(store);
        placement.SetUseRegistry(registry);
        placement.SetIniSection("Main");
        placement.EraseSections();
        TStringList left;
        ini->ReadSections(left);
        std::vector<std::string> names;
        for (int i = 0; i < left.GetCount(); ++i)
            names.push_back(left[i]);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"MainForm", "Other"}));
    }
}

TEST_F(TFormPlacementTest, RootSectionNamesOnlyAStoredSection)
{
    auto form = NewForm(Path("root.ini"));
    TIniLink link;
    link.SetStorage(form->Placement);
    EXPECT_EQ(link.RootSection(), "");
    EXPECT_EQ(form->Placement->GetIniSection(), "TPlacedForm");
    form->Placement->SetIniSection("Main");
    EXPECT_EQ(link.RootSection(), "Main\\");
    EXPECT_EQ(link.IniObject(), nullptr);
    link.SetStorage(nullptr);
    EXPECT_EQ(link.RootSection(), "");
}

TEST_F(TFormPlacementTest, LocalMachineRootKeepsTheSectionsThere)
{
    {
        auto form = NewForm("Software\\Vardane\\MachineTest", true);
        form->Placement->SetRegistryRoot(prLocalMachine);
        form->show();
        form->close();
    }
    EXPECT_EQ(TRegIniFile("Software\\Vardane\\MachineTest", HKEY_LOCAL_MACHINE).ReadString("TPlacedForm", "FormVersion", ""),
              "0");
    EXPECT_EQ(TRegIniFile("Software\\Vardane\\MachineTest").ReadString("TPlacedForm", "FormVersion", "none"), "none");
}

TEST_F(TFormPlacementTest, TheRecentFilesListSavesAndRestoresWithTheForm)
{
    {
        auto form = NewForm(Path("mru.ini"));
        auto* history = new TMRUManager(form.get());
        history->SetName("HistoryList");
        history->SetIniStorage(form->Placement);
        form->show();
        history->Add("/p/one.kvx", 0);
        history->Add("/p/two.kvx", 4);
        form->close();
    }
    EXPECT_EQ(IniValue(Path("mru.ini"), "TPlacedForm.HistoryList", "Item_0"), "/p/two.kvx");
    auto form = NewForm(Path("mru.ini"));
    auto* history = new TMRUManager(form.get());
    history->SetName("HistoryList");
    history->SetIniStorage(form->Placement);
    form->show();
    ASSERT_EQ(history->GetStrings().GetCount(), 2);
    EXPECT_EQ(history->GetStrings()[0], "/p/two.kvx");
    EXPECT_EQ(history->GetUserData(0), 4);
    EXPECT_EQ(history->GetStrings()[1], "/p/one.kvx");
}

} // namespace
