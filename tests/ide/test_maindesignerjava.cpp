// The main window with the real Java designer in the embedded machine:
// without a display (its palette stays its own window, New Form fills the
// grids from the designer) and on an X server of its own (Xvfb), where the
// palette sits in its tab and a property editor is hosted modally until
// its OK arrives by message.
#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <filesystem>

#include <QLineEdit>
#include <QScreen>

#include "flowchart/chartservices.h"
#include "javatools/embeddedjavaservices.h"
#include "language/applicationbuilder.h"
#include "model/newapplication.h"
#include "ide/parametergrid.h"
#include "javatools/javapanelcraft.h"
#include "javatools/vdformcache.h"
#include "javatools/vdjavavm.h"
#include "mainformtest.h"
#include "model/classregistry.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "platform/win/javawindows/javawindows.h"
#include "tests/buildtree.h"
#include "tests/virtualdisplay.h"
#include "xtopwindows.h"

namespace {

const char* const FormClass = "vardaneBlackboxes.windowsAndDialogBoxes.Form";

class TJavaDesignerTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        if (WithDisplay()) {
            Display = std::make_unique<TVirtualDisplay>(true);
            ASSERT_TRUE(Display->Running()) << "Xvfb is needed";
        } else {
            ::unsetenv("DISPLAY");
        }
        TMainFormTest::SetUp();
        StartBuildTreeMachine();
        ASSERT_NE(GetJavaVM()->GetEnv(), nullptr);
        InstallChartServices();
        InstallFormCacheFactory();
        InstallJavaFormDesignerService();
        BeforeMake();
        Make();
        Settle();
    }
    virtual void BeforeMake() {}
    void TearDown() override
    {
        if (FormUnit)
            GetClassRegistry()->UnregisterTemporary(FormClass);
        Window.reset();
        RemoveJavaFormDesignerService();
        RemoveFormCacheFactory();
        RemoveChartServices();
        FormUnit.reset();
        TMainFormTest::TearDown();
    }
    virtual bool WithDisplay() const { return false; }
    const char* QtPlatform() const override { return WithDisplay() ? "xcb" : "offscreen"; }

    void RegisterFormClass()
    {
        FormUnit = std::make_unique<TMosUnit>("Form", FormClass, false, ukFlowchart, "java.lang.Object");
        FormUnit->CreateProcedure("show", "Show", false, false, acPublic, nullptr);
        ASSERT_TRUE(GetClassRegistry()->RegisterUnit(FormUnit.get(), true));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < Window->PropertyGrid->GetRowCount(); ++row)
            names.push_back(Window->PropertyGrid->GetCellStr(0, row));
        return names;
    }

    std::unique_ptr<TVirtualDisplay> Display;
    std::unique_ptr<TMosUnit> FormUnit;
};

class TJavaDesignerOnXTest : public TJavaDesignerTest {
protected:
    bool WithDisplay() const override { return true; }

    // The palette's rectangle on the screen against its container's.
    void ExpectPaletteFillsItsTab()
    {
        QWidget* container = Window->PalleteTab->findChild<QWidget*>("PaletteContainer");
        ASSERT_NE(container, nullptr);
        // The X server applies the container's moves a moment later.
        QRect palette;
        QRect expected;
        for (int i = 0; i < 60; ++i) {
            TJavaWindowRect rect;
            ASSERT_TRUE(JavaWindowRect(Window->GetPaletteWindow(), rect));
            palette = QRect(rect.Left, rect.Top, rect.Width, rect.Height);
            expected = QRect(container->mapToGlobal(QPoint(0, 0)), container->size());
            if (palette == expected)
                break;
            QTest::qWait(50);
        }
        EXPECT_EQ(palette, expected) << palette.x() << "," << palette.y() << " " << palette.width() << "x"
                                     << palette.height() << " against " << expected.x() << "," << expected.y()
                                     << " " << expected.width() << "x" << expected.height();
        EXPECT_GT(container->width(), 100);
    }
};

// The screen's pixels where the palette's tab is against the palette's own
// painting: equal once the palette shows in its tab and Java has painted.
bool TabShowsThePalette(TfrmMain& window, std::string& why)
{
    QWidget* container = window.PalleteTab->findChild<QWidget*>("PaletteContainer");
    if (!container || !window.GetPaletteWindow()) {
        why = "no palette embedded";
        return false;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint at = container->mapToGlobal(QPoint(0, 0));
    const QImage tab = screen->grabWindow(0, at.x(), at.y(), container->width(), container->height()).toImage();
    const QImage own = screen->grabWindow(window.GetPaletteWindow()).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < own.height(); y += 2)
        for (int x = 0; x < own.width(); x += 2)
            colours.insert(own.pixel(x, y));
    why = std::to_string(colours.size()) + " colours in the palette's own " + std::to_string(own.width()) + "x" +
          std::to_string(own.height()) + ", the tab at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
          " " + std::to_string(tab.width()) + "x" + std::to_string(tab.height());
    return colours.size() > 3 && tab.convertToFormat(QImage::Format_RGB32) == own.convertToFormat(QImage::Format_RGB32);
}

void ExpectTabShowsThePalette(TfrmMain& window)
{
    std::string why;
    bool shows = false;
    // Java paints and moves its frame on its own thread a moment later.
    for (int i = 0; i < 200 && !shows; ++i) {
        QTest::qWait(100);
        shows = TabShowsThePalette(window, why);
    }
    EXPECT_TRUE(shows) << why;
}

// Java paints the frame in its content window, which AWT shifts by the
// insets it believes a window manager's frame gives: after a reparenting
// into the main window it must still cover the palette from its origin.
void ExpectPaletteContentAtItsOrigin(TfrmMain& window)
{
    TJavaWindowRect palette;
    ASSERT_TRUE(JavaWindowRect(window.GetPaletteWindow(), palette));
    TJavaWindowRect content;
    ASSERT_TRUE(ChildWindowPlace(window.GetPaletteWindow(), "Content window", content));
    EXPECT_EQ(content.Left, 0);
    EXPECT_EQ(content.Top, 0);
    EXPECT_GE(content.Width, palette.Width);
    EXPECT_GE(content.Height, palette.Height);
}

// The New Application dialog: a window application named and titled "Hello".
int AnswerNewApplicationHello(QWidget& form)
{
    auto* dialog = dynamic_cast<TfrmNewApplication*>(&form);
    if (!dialog)
        return static_cast<int>(mrCancel);
    dialog->edApplicationName->setText("Hello");
    dialog->edTitle->setText("Hello");
    return static_cast<int>(mrOk);
}

// The designer's palette frames shown as windows of their own on the desktop.
int PalettesOnTheDesktop()
{
    return ShownTopWindowsTitled("VardaneComponentPallete");
}

} // namespace

TEST_F(TJavaDesignerTest, WithoutDisplayThePaletteStaysItsOwnWindowAndNewFormFillsTheGrids)
{
    ASSERT_NE(Window->GetDefaultDesigner(), nullptr);
    EXPECT_EQ(Window->GetPaletteWindow(), 0u);
    EXPECT_EQ(FromQString(Window->GetPaletteNote()->text()), "The component palette is shown in its own window.");
    RegisterFormClass();
    auto project = std::make_unique<TMosApplication>();
    project->SetTitle("Shop");
    project->SetKind(akWindowApplication);
    TMosProcedure* run = nullptr;
    project->CreateMainUnit("Shop", run);
    Window->SetProject(std::move(project));
    Window->Item("NewForm1")->trigger();
    for (const std::string& line : Lines())
        EXPECT_EQ(line.rfind("Form creation error", 0), std::string::npos) << line;
    TMosUnit* form = Window->GetProject()->FindUnit("VDForm Shop 0");
    ASSERT_NE(form, nullptr);
    ASSERT_NE(Window->GetDesigner(), Window->GetDefaultDesigner());
    EXPECT_EQ(Window->GetDesigner()->GetUnit(), form);
    const std::vector<std::string> names = Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "title"), names.end()) << names.size();
    EXPECT_EQ(FromQString(Window->Menu("EditForm1")->actions().value(0)->text()), "VDForm Shop 0");
}

TEST_F(TJavaDesignerOnXTest, PaletteShowsInItsTabRightAfterStartUp)
{
    // A loaded machine may show the palette after the start-up search.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->GetPaletteWindow() != 0; }, 30000))
        << "the designer's palette was not found";
    Window->show();
    ExpectTabShowsThePalette(*Window);
    EXPECT_EQ(PalettesOnTheDesktop(), 0);
}

// The bottom panel's drag hands the palette back and embeds it again at its
// end, floating or docked.
TEST_F(TJavaDesignerOnXTest, PaletteShowsInItsTabAfterTheBottomPanelFloatedAndDockedAgain)
{
    // A loaded machine may show the palette after the start-up search.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->GetPaletteWindow() != 0; }, 30000))
        << "the designer's palette was not found";
    Window->resize(900, 700);
    Window->show();
    ExpectTabShowsThePalette(*Window);
    QWidget* panel = Window->Components;
    const auto drag = [&](const QPoint& to) {
        const QPoint from = panel->mapToGlobal(QPoint(20, 5));
        Window->StartDock(panel, from);
        EXPECT_EQ(Window->GetPaletteWindow(), 0u) << "handed back while the panel moves";
        Window->DockMove((from + to) / 2);
        Window->DockMove(to);
        Window->EndDock(to, false);
        Settle();
    };
    // Dropped over the menu bar: no dock site, it floats there (on the screen).
    drag(Window->mapToGlobal(QPoint(30, 8)));
    EXPECT_TRUE(Window->Components->isFloating());
    ExpectTabShowsThePalette(*Window);
    ExpectPaletteContentAtItsOrigin(*Window);
    const QRect centre(Window->Flowchart->mapToGlobal(QPoint(0, 0)), Window->Flowchart->size());
    drag(QPoint(centre.center().x(), centre.bottom() - 1));
    EXPECT_FALSE(Window->Components->isFloating());
    EXPECT_EQ(Window->dockWidgetArea(Window->Components), Qt::BottomDockWidgetArea);
    ExpectTabShowsThePalette(*Window);
    ExpectPaletteContentAtItsOrigin(*Window);
    EXPECT_EQ(PalettesOnTheDesktop(), 0);
}

TEST_F(TJavaDesignerOnXTest, PaletteSitsInItsTabFollowsItsSizeAndKeepsItAfterAHostedEditor)
{
    // A loaded machine may show the palette after the start-up search.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Window->GetPaletteWindow() != 0; }, 30000))
        << "the designer's palette was not found";
    Window->show();
    Window->resize(900, 700);
    Settle();
    QTest::qWait(300);
    // The tab's size changes: the palette follows.
    Window->resize(1000, 760);
    QTest::qWait(300);
    Settle();
    ExpectPaletteFillsItsTab();

    // A class property's editor, hosted modally; its OK (called on the
    // designer as its button does) closes the host and reaches the grid.
    TStringList list;
    auto type = TVDJavaType::FromJavaName("java.awt.Font");
    type->CurrentValue = "Dialog";
    list.AddObject("font", type.get());
    Window->FillPropertyGrid(&list);
    SetModalAnswerer({});
    auto* designer = static_cast<CJavaPanelcraft*>(Window->GetDefaultDesigner());
    bool hosted = false;
    QTimer::singleShot(800, [&] {
        hosted = QApplication::activeModalWidget() != nullptr;
        JNIEnv* env = GetJavaVM()->GetEnv();
        jobject object = designer->GetDesignerObject();
        jclass cls = env->GetObjectClass(object);
        jmethodID ok = env->GetMethodID(cls, "propertyEditorOk", "(Ljava/lang/String;)V");
        env->CallVoidMethod(object, ok, env->NewStringUTF("Serif"));
        env->ExceptionClear();
    });
    Window->PropertyGrid->OnGridButtonPress(Window->PropertyGrid, 1, 0);
    EXPECT_TRUE(hosted);
    EXPECT_EQ(Window->PropertyGrid->GetCellStr(1, 0), "Serif");
    Window->PropertyGrid->SetRowCount(0); // before the record goes
    Settle();
    QTest::qWait(300);
    ExpectPaletteFillsItsTab();
}

TEST_F(TJavaDesignerTest, SavedWindowApplicationLoadsWithItsFormAndFillsTheGrids)
{
    RegisterFormClass();
    const std::string folder = Path("shop") + "/";
    std::filesystem::create_directories(folder);
    auto project = std::make_unique<TMosApplication>();
    project->SetTitle("Shop");
    project->SetKind(akWindowApplication);
    project->SetProjectPath(folder + "Shop.mpj");
    TMosProcedure* run = nullptr;
    project->CreateMainUnit("Shop", run);
    Window->SetProject(std::move(project));
    Window->Item("NewForm1")->trigger();
    Window->SaveProject();
    ASSERT_TRUE(std::filesystem::exists(folder + "Shop.mpj"));
    Window->SetProject(nullptr);
    EXPECT_EQ(Window->GetDesigner(), Window->GetDefaultDesigner());
    EXPECT_EQ(Window->PropertyGrid->GetRowCount(), 0) << "the grids were not emptied: stale form rows";

    SetFileDialogAnswerer([&folder](TFileDialogRequest& request) {
        request.Files = {folder + "Shop.mpj"};
        return true;
    });
    Window->Item("LoadApplication1")->trigger();
    SetFileDialogAnswerer({});
    ASSERT_NE(Window->GetProject(), nullptr);
    ASSERT_NE(Window->GetDesigner(), Window->GetDefaultDesigner());
    EXPECT_EQ(Window->GetDesigner()->GetUnit(), Window->GetProject()->FindUnit("VDForm Shop 0"));
    EXPECT_TRUE(Window->Item("EditForm1")->isEnabled());
    const std::vector<std::string> names = Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "title"), names.end()) << names.size();
}

namespace {

// A fresh installation: the build tree's classes folder with its default
// class registry, copied (changed index files are written back at exit).
class TNewWindowApplicationTest : public TJavaDesignerTest {
protected:
    void BeforeMake() override
    {
        const std::string classes = Path("inst/classes");
        for (const auto& entry : std::filesystem::directory_iterator(TestInstallationPath() + "/classes"))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), classes + "/" + entry.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
        GetOptions()->ClassPath = classes;
        Folder = Path("projects") + "/";
        std::filesystem::create_directories(Folder);
        GetOptions()->DefaultProjectPath = Folder;
        InstallJavaServices();
        InstallJavaGeneration();
    }
    void TearDown() override
    {
        TJavaDesignerTest::TearDown();
        RemoveJavaGeneration();
        RemoveJavaServices();
    }

    std::string Folder;
};

} // namespace

TEST_F(TNewWindowApplicationTest, HelloGetsItsFormWithItsDesignerAndBuilds)
{
    ModalAnswer = AnswerNewApplicationHello;
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Window->GetProject(), nullptr);
    for (const std::string& line : Lines()) {
        EXPECT_EQ(line.rfind("Form creation error", 0), std::string::npos) << line;
        EXPECT_EQ(line.find("was not created"), std::string::npos) << line;
    }
    TMosUnit* form = Window->GetProject()->FindUnit("FrmHello");
    ASSERT_NE(form, nullptr);
    ASSERT_NE(Window->GetDesigner(), nullptr);
    EXPECT_EQ(Window->GetDesigner()->GetUnit(), form);
    EXPECT_EQ(FromQString(Window->Menu("EditForm1")->actions().value(0)->text()), "FrmHello");
    const std::vector<std::string> names = Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "title"), names.end()) << names.size();

    Window->GetProject()->SetProjectPath(Folder + "Hello.mpj");
    Window->Build1Click();
    EXPECT_TRUE(std::filesystem::exists(Folder + "Hello.class")) << Window->MessageLines().GetText();
    EXPECT_TRUE(std::filesystem::exists(Folder + "FrmHello.class")) << Window->MessageLines().GetText();
}

namespace {

class TNewWindowApplicationOnXTest : public TNewWindowApplicationTest {
protected:
    bool WithDisplay() const override { return true; }
};

} // namespace

// A form's designer shares the one palette: no second palette window comes.
TEST_F(TNewWindowApplicationOnXTest, HelloKeepsTheOnePaletteInItsTab)
{
    Window->show();
    ExpectTabShowsThePalette(*Window);
    ModalAnswer = AnswerNewApplicationHello;
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Window->GetProject(), nullptr);
    ASSERT_NE(Window->GetDesigner(), Window->GetDefaultDesigner());
    // The form's frame comes from the designer's event thread: give a second
    // palette the same time to come.
    QTest::qWait(1500);
    Settle();
    EXPECT_EQ(PalettesOnTheDesktop(), 0);
    ExpectTabShowsThePalette(*Window);
}
