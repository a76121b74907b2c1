// The column widths of the draw grid and the states of the check list box,
// saved and restored with the form's placement storage.
#include <memory>
#include <string>

#include "controls/rxchecklistbox.h"
#include "controls/rxdrawgrid.h"
#include "controlstest.h"
#include "foundation/formplacement.h"
#include "foundation/inifiles.h"
#include "platform/ui/form.h"
#include "tests/foundation/settingstest.h"

namespace {

class TStorageForm : public TForm<QWidget> {
public:
    explicit TStorageForm(const std::string& store, bool registry)
    {
        setGeometry(50, 50, 420, 320);
        Storage = new TFormPlacement(this);
        Storage->SetName("FormStorage1");
        Storage->SetIniFileName(store);
        Storage->SetUseRegistry(registry);
        Storage->SetIniSection("Saved");
        Grid = new TRxDrawGrid(this);
        Grid->SetName("Grid1");
        Grid->SetColCount(4);
        Grid->SetIniStorage(Storage);
        Unnamed = new TRxDrawGrid(this);
        Unnamed->SetColCount(3);
        Unnamed->SetIniStorage(Storage);
        Checks = new TRxCheckListBox(this);
        Checks->SetName("Checks");
        for (const char* s : {"Alpha", "Beta", "Gamma", "Delta"})
            Checks->Items().Add(s);
        Checks->SetIniStorage(Storage);
    }
    std::string ClassName() const override { return "TStorageForm"; }

    TFormPlacement* Storage;
    TRxDrawGrid* Grid;
    TRxDrawGrid* Unnamed;
    TRxCheckListBox* Checks;
};

class TControlStorageTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Settings.SetUp();
    }
    void TearDown() override
    {
        Settings.TearDown();
        TControlsTest::TearDown();
    }
    std::string IniFile() const { return Settings.Path("forms.ini"); }

    struct TSettings : TSettingsTest {
        void TestBody() override {}
        using TSettingsTest::Path;
        using TSettingsTest::SetUp;
        using TSettingsTest::TearDown;
    } Settings;
};

std::vector<TCheckBoxState> StatesOf(const TRxCheckListBox& list)
{
    std::vector<TCheckBoxState> states;
    for (int i = 0; i < list.Items().GetCount(); ++i)
        states.push_back(list.GetState(i));
    return states;
}

TEST_F(TControlStorageTest, WidthsAndStatesComeBackInANewForm)
{
    for (const bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "INI file");
        const std::string store = registry ? "Software\\Vardane\\ControlStorageTest" : IniFile();
        {
            TStorageForm form(store, registry);
            form.show();
            form.Grid->SetColWidths(1, 120);
            form.Grid->SetColWidths(3, 33);
            form.Unnamed->SetColWidths(0, 99);
            form.Checks->SetState(1, cbChecked);
            form.Checks->SetState(2, cbGrayed);
            form.close();
        }
        if (!registry) {
            TIniFile ini(store);
            EXPECT_EQ(ini.ReadString("Saved\\TStorageFormGrid1", "Item1", ""), "120");
            EXPECT_EQ(ini.ReadString("Saved\\TStorageFormChecks", "Count", ""), "4");
            EXPECT_EQ(ini.ReadString("Saved\\TStorageFormChecks", "Item2", ""), "2");
            EXPECT_EQ(ini.ReadString("Saved\\TStorageForm", "Item0", "<none>"), "<none>"); // the unnamed grid
        }
        TStorageForm form(store, registry);
        const int unnamedWidth = form.Unnamed->GetColWidths(0);
        form.show();
        EXPECT_EQ(form.Grid->GetColWidths(1), 120);
        EXPECT_EQ(form.Grid->GetColWidths(3), 33);
        EXPECT_EQ(form.Unnamed->GetColWidths(0), unnamedWidth);
        EXPECT_EQ(StatesOf(*form.Checks), (std::vector<TCheckBoxState>{cbUnchecked, cbChecked, cbGrayed, cbUnchecked}));
        form.Storage->SetActive(false); // nothing more to save
    }
}

TEST_F(TControlStorageTest, StatesRoundTripThroughTheRegistry)
{
    TRegIniFile reg("Software\\Vardane\\ChecksTest");
    TStorageForm saved(IniFile(), false);
    saved.Checks->SetState(0, cbChecked);
    saved.Checks->SetState(3, cbGrayed);
    saved.Checks->SaveStatesReg(reg);

    TStorageForm restored(IniFile(), false);
    restored.Checks->SetState(1, cbChecked); // not stored checked: cleared
    restored.Checks->RestoreStatesReg(reg);
    EXPECT_EQ(StatesOf(*restored.Checks), (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbUnchecked, cbGrayed}));
}

TEST_F(TControlStorageTest, RadioButtonsRestoreOnlyTheFirstCheckedItem)
{
    TIniFile ini(IniFile());
    ini.WriteString("TStorageFormChecks", "Count", "4");
    for (const auto& [item, state] : {std::pair{"Item0", "0"}, {"Item1", "1"}, {"Item2", "0"}, {"Item3", "1"}})
        ini.WriteString("TStorageFormChecks", item, state);
    TStorageForm form(IniFile(), false);
    form.Checks->SetCheckKind(ckRadioButtons);
    form.Checks->RestoreStates(ini);
    EXPECT_EQ(form.Checks->GetCheckedIndex(), 1);
    EXPECT_FALSE(form.Checks->GetChecked(3));
}

TEST_F(TControlStorageTest, DamagedValuesChangeNothing)
{
    struct TCase {
        const char* Count;
        const char* Item;
    };
    // Count damaged or huge, item states out of range or no number.
    for (const TCase c : {TCase{"-5", "1"}, {"abc", "1"}, {"99999999", "7"}, {"4", "x"}, {"4", "-1"}, {"4", ""}}) {
        SCOPED_TRACE(testing::Message() << c.Count << " / " << c.Item);
        TIniFile ini(IniFile());
        ini.EraseSection("TStorageFormChecks");
        ini.WriteString("TStorageFormChecks", "Count", c.Count);
        for (int i = 0; i < 4; ++i)
            ini.WriteString("TStorageFormChecks", "Item" + std::to_string(i), c.Item);
        TStorageForm form(IniFile(), false);
        form.Checks->SetState(2, cbGrayed);
        form.Checks->RestoreStates(ini);
        EXPECT_EQ(StatesOf(*form.Checks), (std::vector<TCheckBoxState>{cbUnchecked, cbUnchecked, cbGrayed, cbUnchecked}));
    }
    for (const char* width : {"abc", "-3", "40000", "12x"}) {
        SCOPED_TRACE(width);
        TIniFile ini(IniFile());
        ini.WriteString("Saved\\TStorageFormGrid1", "Item2", width);
        ini.WriteString("Saved\\TStorageFormGrid1", "Item1", "55");
        TStorageForm form(IniFile(), false);
        const int before = form.Grid->GetColWidths(2);
        form.show();
        EXPECT_EQ(form.Grid->GetColWidths(2), before);
        EXPECT_EQ(form.Grid->GetColWidths(1), 55);
        form.Storage->SetActive(false);
    }
}

} // namespace
