#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/apputils.h"
#include "foundation/formplacement.h"
#include "foundation/inifiles.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/grids.h"
#include "platform/ui/windowhandle.h"
#include "platform/win/verinfo.h"
#include "settingstest.h"

namespace {

// A form of the system: a window that owns components.
class TForm1 : public QWidget, public TComponent {
public:
    TForm1() : QWidget(nullptr), TComponent(nullptr) {}
    std::string ClassName() const override { return "TForm1"; }
};

class TAppUtilsTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override
    {
        SetMainForm(nullptr);
        OnGetDefaultIniName = nullptr;
        DefCompanyName.clear();
        RegUseAppTitle = false;
        SetApplicationTitle("");
        App.reset();
        TSettingsTest::TearDown();
    }

    std::unique_ptr<QApplication> App;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};

TEST_F(TAppUtilsTest, DefaultSections)
{
    TForm1 form;
    auto* grid = new TControl<QWidget>(&form); // owned by the form
    grid->SetName("Grid1");
    TComponent timer(&form);
    timer.SetName("Timer1");
    TComponent loose(nullptr);
    loose.SetName("Loose");
    EXPECT_EQ(GetDefaultSection(nullptr), "");
    EXPECT_EQ(GetDefaultSection(&form), "TForm1");
    EXPECT_EQ(GetDefaultSection(grid), "TForm1Grid1");
    EXPECT_EQ(GetDefaultSection(&timer), "TForm1.Timer1");
    EXPECT_EQ(GetDefaultSection(&loose), "Loose");
}

TEST_F(TAppUtilsTest, DefaultNames)
{
    const std::string program = std::filesystem::path(ProgramFileName()).filename().string();
    EXPECT_EQ(GetDefaultIniName(), program + ".INI");
    EXPECT_EQ(GetDefaultIniRegKey(), "Software\\" + program);
    DefCompanyName = "Vardane";
    EXPECT_EQ(GetDefaultIniRegKey(), "Software\\Vardane\\" + program);
    RegUseAppTitle = true;
    SetApplicationTitle("Korvex");
    EXPECT_EQ(GetDefaultIniRegKey(), "Software\\Vardane\\Korvex");
    OnGetDefaultIniName = [] { return std::string("custom.ini"); };
    EXPECT_EQ(GetDefaultIniName(), "custom.ini");

    TForm1 form;
    auto* edit = new TControl<QWidget>(&form);
    edit->SetName("Edit1");
    std::string file, section;
    GetDefaultIniData(edit, file, section, true);
    EXPECT_EQ(file, "Software\\Vardane\\Korvex");
    EXPECT_EQ(section, "TForm1Edit1");
    TFormPlacement placement(&form);
    placement.SetIniFileName("placed.ini");
    GetDefaultIniData(edit, file, section, false);
    EXPECT_EQ(file, "placed.ini");
}

TEST_F(TAppUtilsTest, ValueAccessOnBothClassesAndOthers)
{
    TIniFile ini(Path("a.ini"));
    TRegIniFile reg("Software\\Vardane\\Test");
    for (TObject* store : {static_cast<TObject*>(&ini), static_cast<TObject*>(&reg)}) {
        SCOPED_TRACE(store->ClassName());
        IniWriteString(store, "S", "Text", "value");
        IniWriteInteger(store, "S", "Int", -12);
        IniWriteBool(store, "S", "Bool", true);
        IniWriteString(store, "S", "Word", "abc");
        IniWriteString(store, "T", "x", "1");
        EXPECT_EQ(IniReadString(store, "S", "Text", ""), "value");
        EXPECT_EQ(IniReadInteger(store, "S", "Int", 0), -12);
        EXPECT_TRUE(IniReadBool(store, "S", "Bool", false));
        EXPECT_EQ(IniReadInteger(store, "S", "Word", 5), 5);
        EXPECT_EQ(IniReadString(store, "S", "Missing", "d"), "d");
        TStringList sections;
        IniReadSections(store, sections);
        EXPECT_EQ(sections.GetCommaText(), "S,T");
        IniDeleteKey(store, "S", "Text");
        EXPECT_EQ(IniReadString(store, "S", "Text", "gone"), "gone");
        IniEraseSection(store, "T");
        IniReadSections(store, sections);
        EXPECT_EQ(sections.GetCommaText(), "S");
    }
    EXPECT_NE(FileText(Path("a.ini")).find("Bool=1"), std::string::npos);

    TComponent other(nullptr);
    IniWriteString(&other, "S", "x", "y");
    EXPECT_EQ(IniReadString(&other, "S", "x", "d"), "d");
    EXPECT_EQ(IniReadInteger(nullptr, "S", "x", 3), 3);
    EXPECT_TRUE(IniReadBool(nullptr, "S", "x", true));
    TStringList none;
    none.Add("kept");
    IniReadSections(nullptr, none);
    EXPECT_EQ(none.GetCount(), 1);
}

TEST_F(TAppUtilsTest, QuotedValuesGetOneMorePairOnTheWayToAnIniFile)
{
    TIniFile ini(Path("q.ini"));
    TRegIniFile reg("Software\\Q");
    IniWriteString(&ini, "S", "Single", "'abc'");
    IniWriteString(&ini, "S", "Double", "\"abc\"");
    IniWriteString(&ini, "S", "End", "abc\"");
    IniWriteString(&ini, "S", "Quote", "'");
    IniWriteString(&reg, "S", "Single", "'abc'");
    const std::string text = FileText(Path("q.ini"));
    EXPECT_NE(text.find("Single=\"'abc'\""), std::string::npos);
    EXPECT_NE(text.find("End=abc\"\n"), std::string::npos);
    EXPECT_EQ(IniReadString(&ini, "S", "Single", ""), "'abc'");
    EXPECT_EQ(IniReadString(&ini, "S", "Double", ""), "\"abc\"");
    EXPECT_EQ(IniReadString(&ini, "S", "End", ""), "abc\"");
    EXPECT_EQ(IniReadString(&ini, "S", "Quote", ""), "'");
    EXPECT_EQ(IniReadString(&reg, "S", "Single", ""), "'abc'");
}

TEST_F(TAppUtilsTest, FailedWritesRaiseAndKeepTheOldValues)
{
    std::filesystem::create_directories(Path("ini"));
    TIniFile ini(Path("ini/x.ini"));
    IniWriteInteger(&ini, "S", "N", 1);
    {
        TBlockedDirectory blocked(Path("ini"));
        EXPECT_THROW(IniWriteInteger(&ini, "S", "N", 2), EIniFileException);
    }
    EXPECT_EQ(IniReadInteger(&ini, "S", "N", 0), 1);

    TRegIniFile reg("Software\\Keep");
    IniWriteInteger(&reg, "S", "N", 1);
    {
        TBlockedDirectory blocked(Path("reg"));
        EXPECT_THROW(IniWriteInteger(&reg, "S", "N", 2), ERegIniFileException);
    }
    EXPECT_EQ(IniReadInteger(&reg, "S", "N", 0), 1);
}

TEST(IniStrEscaping, LineBreaks)
{
    struct TCase {
        std::string Text;
        std::string Escaped;
    };
    for (const auto& c : {TCase{"a\r\nb", "a\\nb"}, TCase{"a\n\rb", "a\\nb"}, TCase{"a\r\rb", "a\\n\\nb"},
                          TCase{"a\nb", "a\\nb"}, TCase{std::string("ab\0cd", 5), "ab"}, TCase{"x\\y", "x\\y"}}) {
        EXPECT_EQ(StrToIniStr(c.Text), c.Escaped);
    }
    EXPECT_EQ(IniStrToStr("a\\nb"), "a\r\nb");
    EXPECT_EQ(IniStrToStr(StrToIniStr("lit\\nx")), "lit\r\nx"); // a literal "\n" comes back as a break
    EXPECT_EQ(StrToIniStr(std::string(4096, 'a')).size(), 4096u);
    EXPECT_EQ(IniStrToStr(std::string(4096, 'a')).size(), 4096u);
    EXPECT_THROW(StrToIniStr(std::string(4097, 'a')), Exception);
    try {
        IniStrToStr(std::string(4097, 'a'));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Line too long");
    }
}

TEST_F(TAppUtilsTest, UniqueFileNames)
{
    EXPECT_EQ(GetUniqueFileNameInDir(Dir, "file%d.txt"), "file0.txt");
    WriteText(Path("file0.txt"), "");
    EXPECT_EQ(GetUniqueFileNameInDir(Dir, "file%d.txt"), "file1.txt");
    WriteText(Path("file1.txt"), "");
    EXPECT_EQ(GetUniqueFileNameInDir(Dir + "/", "file%d.txt"), "file2.txt");
    EXPECT_EQ(GetUniqueFileNameInDir(Dir, "fixed.txt"), "fixed.txt");
    WriteText(Path("fixed.txt"), "");
    EXPECT_EQ(GetUniqueFileNameInDir(Dir, "fixed.txt"), ""); // at once, not after 2^31 tries
}

} // namespace

namespace {

TEST_F(TAppUtilsTest, FormPlacementRoundTrip)
{
    const std::string suffix = [] {
        const QSize size = QGuiApplication::primaryScreen()->size();
        return "(" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ")";
    }();
    TForm1 form;
    form.setGeometry(10, 20, 300, 200);
    SaveFormPlacement(form, Path("form.ini"), false);
    const std::string text = FileText(Path("form.ini"));
    EXPECT_NE(text.find("[TForm1]"), std::string::npos);
    EXPECT_NE(text.find("NormPos" + suffix + "=10,20,310,220"), std::string::npos);
    EXPECT_NE(text.find("\nNormPos=10,20,310,220"), std::string::npos);
    EXPECT_NE(text.find("ShowCmd=1"), std::string::npos);

    form.setGeometry(50, 60, 100, 100);
    RestoreFormPlacement(form, Path("form.ini"), false);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 300, 200));

    TForm1 second;
    second.setGeometry(1, 1, 50, 50);
    SaveFormPlacement(second, "Software\\Vardane\\Forms", true);
    second.setGeometry(5, 5, 70, 70);
    RestoreFormPlacement(second, "Software\\Vardane\\Forms", true);
    EXPECT_EQ(second.geometry(), QRect(1, 1, 50, 50));
}

TEST_F(TAppUtilsTest, FormPlacementReadingRules)
{
    const int ppi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInch() + 0.5);
    TIniFile ini(Path("p.ini"));
    // Saved under another resolution: the plain keys serve.
    ini.WriteString("A", "NormPos(1x1)", "0,0,1,1");
    ini.WriteString("A", "NormPos", "30, 40,130 140");
    ini.WriteInteger("A", "PixelsPerInch", ppi);
    ini.WriteInteger("A", "ShowCmd", 3);
    TForm1 form;
    form.setGeometry(0, 0, 10, 10);
    ReadFormPlacement(form, ini, "A", true, true);
    EXPECT_EQ(form.geometry(), QRect(30, 40, 100, 100));
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);

    // Another pixels-per-inch value: the state only.
    ini.WriteString("B", "NormPos", "30,40,130,140");
    ini.WriteInteger("B", "PixelsPerInch", ppi + 1);
    ini.WriteInteger("B", "ShowCmd", 2);
    // Not the main form: minimized itself, not through the application.
    SetMainForm(&form);
    TForm1 other;
    other.setGeometry(0, 0, 10, 10);
    ReadFormPlacement(other, ini, "B", true, true);
    EXPECT_EQ(other.geometry(), QRect(0, 0, 10, 10));
    EXPECT_TRUE(other.windowState() & Qt::WindowMinimized);

    // A fixed-size form is only moved; ShowCmd 0, 4 and 8 keep the state.
    ini.WriteInteger("B", "PixelsPerInch", ppi);
    ini.WriteInteger("B", "ShowCmd", 4);
    TForm1 fixed;
    fixed.setFixedSize(20, 20);
    ReadFormPlacement(fixed, ini, "B", true, true);
    EXPECT_EQ(fixed.geometry(), QRect(30, 40, 20, 20));
    EXPECT_EQ(fixed.windowState(), Qt::WindowNoState);
}

namespace {

int ScreenPpi() { return static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInch() + 0.5); }

enum class TKind { PlacedByDefault, Placed, MDIParent, StaysOnTop };
enum class TRole { NoMainForm, MainForm, OtherMainForm };

std::unique_ptr<QWidget> MakeForm(TKind kind)
{
    if (kind == TKind::MDIParent) {
        auto window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QMdiArea);
        window->setGeometry(10, 10, 300, 200);
        return window;
    }
    auto form = std::make_unique<QWidget>();
    if (kind == TKind::Placed)
        form->setGeometry(10, 10, 300, 200);
    if (kind == TKind::StaysOnTop)
        form->setWindowFlags(form->windowFlags() | Qt::WindowStaysOnTopHint);
    return form;
}

} // namespace

TEST_F(TAppUtilsTest, FormPlacementDefaultState)
{
    // -1: no "ShowCmd" stored. The default is maximized only for the main
    // form (or any form before there is one) that is an MDI parent or a plain
    // form placed by the window manager.
    const struct {
        TKind kind;
        TRole role;
        int showCmd;
        Qt::WindowStates state;
    } cases[] = {
        {TKind::PlacedByDefault, TRole::NoMainForm, -1, Qt::WindowMaximized},
        {TKind::PlacedByDefault, TRole::MainForm, 0, Qt::WindowMaximized},
        {TKind::PlacedByDefault, TRole::MainForm, 8, Qt::WindowMaximized},
        {TKind::PlacedByDefault, TRole::OtherMainForm, 4, Qt::WindowNoState},
        {TKind::Placed, TRole::MainForm, 0, Qt::WindowNoState},
        {TKind::MDIParent, TRole::MainForm, 0, Qt::WindowMaximized},
        {TKind::MDIParent, TRole::OtherMainForm, 0, Qt::WindowNoState},
        {TKind::StaysOnTop, TRole::NoMainForm, 0, Qt::WindowNoState},
        {TKind::Placed, TRole::OtherMainForm, 3, Qt::WindowMaximized},
        {TKind::PlacedByDefault, TRole::MainForm, 1, Qt::WindowNoState},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const std::string section = "S" + std::to_string(n++);
        TIniFile ini(Path("state.ini"));
        if (c.showCmd >= 0)
            ini.WriteInteger(section, "ShowCmd", c.showCmd);
        QWidget other;
        const std::unique_ptr<QWidget> form = MakeForm(c.kind);
        // A state of its own that the default replaces.
        if (c.state == Qt::WindowNoState)
            form->setWindowState(Qt::WindowMaximized);
        SetMainForm(c.role == TRole::MainForm ? form.get() : c.role == TRole::OtherMainForm ? &other : nullptr);
        ReadFormPlacement(*form, ini, section, true, false);
        EXPECT_EQ(form->windowState(), c.state);
        SetMainForm(nullptr);
    }
}

TEST_F(TAppUtilsTest, AStoredMinimizedMainFormMinimizesTheApplication)
{
    const struct {
        TRole role;
        bool minimizedAtOnce;   // the form itself
        bool applicationMinimized;
    } cases[] = {
        {TRole::MainForm, false, true},
        {TRole::NoMainForm, false, true},
        {TRole::OtherMainForm, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.role));
        TIniFile ini(Path("min.ini"));
        ini.WriteInteger("M", "ShowCmd", 2);
        QWidget form;
        form.setGeometry(10, 10, 200, 100);
        QWidget other;
        other.setGeometry(300, 10, 200, 100);
        form.show();
        other.show();
        SetMainForm(c.role == TRole::MainForm ? &form : c.role == TRole::OtherMainForm ? &other : nullptr);
        ReadFormPlacement(form, ini, "M", true, true);
        EXPECT_EQ(form.isMinimized(), c.minimizedAtOnce);
        QCoreApplication::processEvents();
        EXPECT_EQ(form.isMinimized(), c.minimizedAtOnce || c.applicationMinimized);
        EXPECT_EQ(other.isMinimized(), c.applicationMinimized);
        SetMainForm(nullptr);
    }
}

TEST_F(TAppUtilsTest, PlacementFlags)
{
    // Written: restore-to-maximized of a minimized window, and bit 0 for a
    // minimized MDI child.
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.show();
    const struct {
        bool mdiChild;
        Qt::WindowStates state;
        int flags;
    } written[] = {
        {false, Qt::WindowNoState, 0},
        {false, Qt::WindowMinimized, 0},
        {false, Qt::WindowMinimized | Qt::WindowMaximized, 2},
        {true, Qt::WindowNoState, 0},
        {true, Qt::WindowMinimized, 1},
    };
    TIniFile ini(Path("flags.ini"));
    for (const auto& c : written) {
        SCOPED_TRACE(c.flags);
        auto* form = new TForm1;
        std::unique_ptr<QWidget> plain;
        if (c.mdiChild) {
            QMdiSubWindow* sub = area->addSubWindow(form);
            sub->show();
            sub->setWindowState(c.state);
        } else {
            plain.reset(form);
            form->setWindowState(c.state);
        }
        WriteFormPlacement(*form, ini, "W");
        EXPECT_EQ(ini.ReadInteger("W", "Flags", -1), c.flags);
        EXPECT_EQ(ini.ReadInteger("W", "ShowCmd", -1), (c.state & Qt::WindowMinimized) ? 2 : 1);
        if (c.mdiChild)
            delete form->parentWidget();
    }

    // Read with the current flags as default: a minimized window restores
    // maximized as the stored flags say, or as it did.
    const struct {
        int stored; // -1: none
        Qt::WindowStates before;
        Qt::WindowStates after;
    } read[] = {
        {-1, Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMinimized | Qt::WindowMaximized},
        {-1, Qt::WindowMinimized, Qt::WindowMinimized},
        {2, Qt::WindowMinimized, Qt::WindowMinimized | Qt::WindowMaximized},
        {0, Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMinimized},
        {2, Qt::WindowNoState, Qt::WindowNoState},
    };
    int n = 0;
    for (const auto& c : read) {
        SCOPED_TRACE(n);
        const std::string section = "R" + std::to_string(n++);
        ini.WriteString(section, "NormPos", "30,40,130,140");
        ini.WriteInteger(section, "PixelsPerInch", ScreenPpi());
        if (c.stored >= 0)
            ini.WriteInteger(section, "Flags", c.stored);
        TForm1 form;
        form.setWindowState(c.before);
        ReadFormPlacement(form, ini, section, false, true);
        EXPECT_EQ(form.windowState(), c.after);
    }
}

TEST_F(TAppUtilsTest, GridColumnWidths)
{
    TForm1 form;
    TDrawGrid grid(&form);
    grid.SetName("Grid1");
    grid.SetColCount(3);
    grid.SetColWidths(0, 11);
    grid.SetColWidths(1, 22);
    grid.SetColWidths(2, 33);
    TIniFile ini(Path("g.ini"));
    SaveGridLayout(grid, ini);
    EXPECT_EQ(ini.ReadInteger("TForm1Grid1", "Item1", 0), 22);
    grid.SetColWidths(1, 5);
    ini.DeleteKey("TForm1Grid1", "Item2");
    grid.SetColWidths(2, 44);
    RestoreGridLayout(grid, ini);
    EXPECT_EQ(grid.GetColWidths(1), 22);
    EXPECT_EQ(grid.GetColWidths(2), 44);
}

} // namespace
