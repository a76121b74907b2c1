// The main window with the real Java designer in the embedded machine:
// without a display (its palette stays its own window, New Form fills the
// grids from the designer) and on an X server of its own (Xvfb), where the
// palette sits in its tab and a property editor is hosted modally until
// its OK arrives by message.
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <filesystem>

#include <QLineEdit>
#include <QScreen>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "flowchart/inlinecodecache.h"
#include "model/inlinecodestore.h"
#include "flowchart/insertprocfrm.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/vdflownode.h"
#include "model/peers.h"
#include "inlinecodetext.h"
#include "javaunits.h"
#include "manualtext.h"
#include "model/treeutils.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

#include "flowchart/chartservices.h"
#include "javatools/embeddedjavaservices.h"
#include "language/applicationbuilder.h"
#include "model/newapplication.h"
#include "ide/parametergrid.h"
#include "ide/vdunitselect.h"
#include "controls/rxchecklistbox.h"
#include "javatools/javapanelcraft.h"
#include "javatools/jniframe.h"
#include "javatools/vdformcache.h"
#include "javatools/vdjavavm.h"
#include "windowdesignertest.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/mosprocedure.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "controls/rxdrawgrid.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "platform/win/javawindows/javawindows.h"
#include "scrollinput.h"
#include "tests/buildtree.h"
#include "tests/eventwait.h"
#include "tests/virtualdisplay.h"
#include "xtopwindows.h"

namespace {

const char* const FormClass = "vardaneBlackboxes.windowsAndDialogBoxes.Form";

// Once a modal window shows (an editor's host, opened by the call that
// follows), act runs in that window's loop; nothing after the scope ends.
class TWhenModalShows {
public:
    explicit TWhenModalShows(std::function<void()> act) : Act(std::move(act))
    {
        QObject::connect(&Look, &QTimer::timeout, &Look, [this] {
            if (!QApplication::activeModalWidget())
                return;
            Look.stop();
            Act();
        });
        Look.start(20);
    }

private:
    std::function<void()> Act;
    QTimer Look;
};

// The designer alone: no installation that builds, no window manager.
class TJavaDesignerTest : public TWindowDesignerTest {
protected:
    bool WithWindowManager() const override { return false; }
    bool WithJavaBuild() const override { return false; }
    void TearDown() override
    {
        if (FormUnit)
            GetClassRegistry()->UnregisterTemporary(FormClass);
        TWindowDesignerTest::TearDown();
        FormUnit.reset();
    }

    void RegisterFormClass()
    {
        FormUnit = std::make_unique<TMosUnit>("Form", FormClass, false, ukFlowchart, "java.lang.Object");
        FormUnit->CreateProcedure("show", "Show", false, false, acPublic, nullptr);
        ASSERT_TRUE(GetClassRegistry()->RegisterUnit(FormUnit.get(), true));
    }
    // A window application "Shop" of the main unit alone, in the window.
    void SetShopProject(const std::string& projectPath = {})
    {
        RegisterFormClass();
        auto project = std::make_unique<TMosApplication>();
        project->SetTitle("Shop");
        project->SetKind(akWindowApplication);
        if (!projectPath.empty())
            project->SetProjectPath(projectPath);
        TMosProcedure* run = nullptr;
        project->CreateMainUnit("Shop", run);
        Window->SetProject(std::move(project));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int row = 0; row < Window->PropertyGrid->GetRowCount(); ++row)
            names.push_back(Window->PropertyGrid->GetCellStr(0, row));
        return names;
    }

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
        EXPECT_TRUE(WaitForEvent("the palette over its tab", [&] {
            TJavaWindowRect rect;
            if (!JavaWindowRect(Window->GetPaletteWindow(), rect))
                return false;
            palette = QRect(rect.Left, rect.Top, rect.Width, rect.Height);
            expected = QRect(container->mapToGlobal(QPoint(0, 0)), container->size());
            return palette == expected;
        }));
        EXPECT_EQ(palette, expected) << palette.x() << "," << palette.y() << " " << palette.width() << "x"
                                     << palette.height() << " against " << expected.x() << "," << expected.y()
                                     << " " << expected.width() << "x" << expected.height();
        EXPECT_GT(container->width(), 100);
    }

    // A class property's editor, hosted modally, seen while it shows; its OK
    // (called on the designer as its button does) closes the host and
    // reaches the grid. The font's row is the grid's only one.
    bool EditFontInItsEditor(const std::function<void(const QWidget& host)>& whileShown)
    {
        TStringList list;
        auto type = TVDJavaType::FromJavaName("java.awt.Font");
        type->CurrentValue = "Dialog";
        list.AddObject("font", type.get());
        Window->FillPropertyGrid(&list);
        SetModalAnswerer({});
        auto* designer = static_cast<CJavaPanelcraft*>(Window->GetDefaultDesigner());
        bool hosted = false;
        const TWhenModalShows editing([&] {
            const QWidget* host = QApplication::activeModalWidget();
            hosted = host != nullptr;
            if (host && whileShown)
                whileShown(*host);
            JNIEnv* env = GetJavaVM()->GetEnv();
            jobject object = designer->GetDesignerObject();
            jclass cls = env->GetObjectClass(object);
            jmethodID ok = env->GetMethodID(cls, "propertyEditorOk", "(Ljava/lang/String;)V");
            env->CallVoidMethod(object, ok, env->NewStringUTF("Serif"));
            env->ExceptionClear();
        });
        Window->PropertyGrid->OnGridButtonPress(Window->PropertyGrid, 1, 0);
        const bool edited = hosted && Window->PropertyGrid->GetCellStr(1, 0) == "Serif";
        return edited;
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
    // Java paints and moves its frame on its own thread a moment later.
    EXPECT_TRUE(WaitForEvent("the palette painted in its tab", [&] { return TabShowsThePalette(window, why); })) << why;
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
    SetShopProject();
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

// The form's last property row, "width", comes whole into the property
// grid's view by the mouse wheel and by the scroll bar's down arrow, as by
// the Down key, also after the window got another height.
TEST_F(TJavaDesignerTest, TheFormsLastPropertyIsReachedByTheWheelAndTheScrollBarsArrow)
{
    SetShopProject();
    Window->resize(1024, 700);
    Window->show();
    Window->Item("NewForm1")->trigger();
    Window->PageControl1->setCurrentWidget(Window->Parameters);
    Settle();
    TParameterGrid* grid = Window->PropertyGrid;
    const int last = grid->GetRowCount() - 1;
    ASSERT_GT(last, 0);
    ASSERT_EQ(grid->GetCellStr(0, last), "width");
    QScrollBar* bar = grid->GetScrollBar();
    TRxDrawGrid* names = grid->GetLeftGrid();
    // Whole in the grid's rows and in the panel that shows the grid.
    const auto lastRowShown = [&] {
        const TRect cell = names->CellRect(0, last);
        const QRect row(names->viewport()->mapTo(Window->ScrollBox1->viewport(), QPoint(cell.Left, cell.Top)),
                        QSize(cell.Right - cell.Left, cell.Bottom - cell.Top));
        return !row.isEmpty() && cell.Bottom <= names->viewport()->height() &&
               Window->ScrollBox1->viewport()->rect().contains(row);
    };
    // Heights at which the form's rows do not fit, each a few pixels from
    // the last.
    for (int height = 420; height >= 380; height -= 5) {
        Window->resize(1024, height);
        Settle();
        const std::string at = std::to_string(grid->height()) + " pixels for " + std::to_string(last + 1) + " rows";
        EXPECT_TRUE(bar->isVisible()) << "no scroll bar: " << at;
        for (const bool byWheel : {true, false}) {
            bar->setValue(0);
            ASSERT_FALSE(lastRowShown()) << at;
            for (int i = 0; i <= last; ++i)
                byWheel ? WheelDown(*names->viewport()) : ClickDownArrow(*bar);
            Settle();
            EXPECT_TRUE(lastRowShown()) << (byWheel ? "by the wheel in " : "by the arrow in ") << at << ", top row "
                                        << names->GetTopRow();
        }
    }
}

TEST_F(TJavaDesignerOnXTest, PaletteShowsInItsTabRightAfterStartUp)
{
    // A loaded machine may show the palette after the start-up search.
    ASSERT_TRUE(WaitForEvent("the designer's palette", [this] { return Window->GetPaletteWindow() != 0; }));
    Window->show();
    ExpectTabShowsThePalette(*Window);
    EXPECT_EQ(PalettesOnTheDesktop(), 0);
}

// The bottom panel's drag hands the palette back and embeds it again at its
// end, floating or docked.
TEST_F(TJavaDesignerOnXTest, PaletteShowsInItsTabAfterTheBottomPanelFloatedAndDockedAgain)
{
    // A loaded machine may show the palette after the start-up search.
    ASSERT_TRUE(WaitForEvent("the designer's palette", [this] { return Window->GetPaletteWindow() != 0; }));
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
    ASSERT_TRUE(WaitForEvent("the designer's palette", [this] { return Window->GetPaletteWindow() != 0; }));
    Window->show();
    Window->resize(900, 700);
    Settle();
    QTest::qWait(300);
    // The tab's size changes: the palette follows.
    Window->resize(1000, 760);
    QTest::qWait(300);
    Settle();
    ExpectPaletteFillsItsTab();

    EXPECT_TRUE(EditFontInItsEditor({}));
    EXPECT_EQ(Window->PropertyGrid->GetCellStr(1, 0), "Serif");
    Window->PropertyGrid->SetRowCount(0); // before the record goes
    Settle();
    QTest::qWait(300);
    ExpectPaletteFillsItsTab();
}

// Java opens an editor in the screen's corner, over the menu bar: it shows
// beside the property grid, at the row it edits, on the screen.
TEST_F(TJavaDesignerOnXTest, APropertyEditorOpensBesideTheGridAtItsRow)
{
    ASSERT_TRUE(WaitForEvent("the designer's palette", [this] { return Window->GetPaletteWindow() != 0; }));
    Window->setGeometry(120, 80, 1000, 760);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
    Settle();
    QRect place;
    QRect grid;
    QRect row;
    EXPECT_TRUE(EditFontInItsEditor([&](const QWidget& host) {
        place = host.frameGeometry();
        QWidget* box = Window->PropertyGrid->parentWidget();
        grid = QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
        row = QRect(Window->PropertyGrid->mapToGlobal(QPoint(0, 0)),
                    QSize(Window->PropertyGrid->width(), Window->PropertyGrid->GetRowHeight()));
    }));
    Window->PropertyGrid->SetRowCount(0); // before the record goes
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    EXPECT_GE(place.left(), grid.right()) << text(place) << " against the grid " << text(grid);
    EXPECT_TRUE(place.intersects(Window->frameGeometry())) << text(place) << " against the window";
    EXPECT_LE(place.top(), row.bottom()) << text(place) << " against the row " << text(row);
    EXPECT_TRUE(screen.contains(place)) << text(place);
}

TEST_F(TJavaDesignerTest, SavedWindowApplicationLoadsWithItsFormAndFillsTheGrids)
{
    const std::string folder = Path("shop") + "/";
    std::filesystem::create_directories(folder);
    SetShopProject(folder + "Shop.mpj");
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

// A fresh installation that builds the Java it generates.
class TNewWindowApplicationTest : public TJavaDesignerTest {
protected:
    bool WithJavaBuild() const override { return true; }
};

} // namespace

// A form unit removed leaves Forms > Edit Form at once; added again from its
// file it comes back with its designer and is listed at once.
TEST_F(TNewWindowApplicationTest, AFormUnitRemovedLeavesEditFormAndAddedAgainComesWithItsDesigner)
{
    ModalAnswer = AnswerNewApplicationHello;
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Window->GetProject(), nullptr);
    TMosApplication& project = *Window->GetProject();
    project.SetProjectPath(Folder + "Hello.mpj");
    Window->SaveProject();
    ASSERT_FALSE(project.IsModified());
    const auto listed = [this] {
        std::vector<std::string> captions;
        for (QAction* item : Window->Menu("EditForm1")->actions())
            captions.push_back(FromQString(item->text()));
        return captions;
    };
    const std::vector<std::string> form = {"FrmHello"};
    ASSERT_EQ(listed(), form);

    project.RemoveUnit(project.FindUnit(form[0])); // as Remove Unit from Project does
    ASSERT_EQ(project.FindUnit(form[0]), nullptr);
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(Window->Item("EditForm1")->isEnabled());
    Window->SaveProject();

    SetFileDialogAnswerer([this, &form](TFileDialogRequest& request) {
        request.Files = {Folder + form[0] + ".kxc"};
        return true;
    });
    Window->Item("AddUnit2")->trigger();
    SetFileDialogAnswerer({});
    TMosUnit* back = project.FindUnit(form[0]);
    ASSERT_NE(back, nullptr);
    CPanelcraft* designer = project.GetFormCache()->GetDesigner(back);
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(Window->GetDesigner(), designer);
    EXPECT_EQ(listed(), form);
    EXPECT_TRUE(Window->Item("EditForm1")->isEnabled());
    EXPECT_EQ(Window->PropertyGridValue("title"), "Hello");
}

// File > Remove Unit from Project on the main form asks first, naming what
// uses it; No keeps it. A variable of another procedure is named too.
TEST_F(TNewWindowApplicationTest, RemovingTheMainFormAsksFirstNamingWhatUsesIt)
{
    ModalAnswer = AnswerNewApplicationHello;
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Window->GetProject(), nullptr);
    TMosApplication& project = *Window->GetProject();
    TMosUnit* main = project.FindUnit("Hello");
    ASSERT_NE(main, nullptr);
    TMosProcedure* run = nullptr;
    for (TMosProcedure* procedure : main->GetProcedures())
        if (procedure->GetCaption() == "Run")
            run = procedure;
    ASSERT_NE(run, nullptr);
    auto second = std::make_unique<TSymbol>(CaptionToIdentifier("other"), true, false, false, scLocal, "FrmHello",
                                            tcClass, "other");
    ASSERT_TRUE(run->GetLocals()->AddSymbol(second));
    ModalAnswer = [](QWidget& form) {
        auto& dialog = dynamic_cast<TVDUnitSelect&>(form);
        for (int i = 0; i < dialog.UnitList->Items().GetCount(); ++i)
            if (dialog.UnitList->Items().Get(i) == "FrmHello")
                dialog.UnitList->SetItemIndex(i);
        return int(mrOk);
    };
    for (const int answer : {int(mrNo), int(mrYes)}) {
        std::vector<TDialogRequest> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request);
            return asked.size() == 1 ? answer : int(mrNo); // the unit's own save question after it
        });
        Window->Item("RemoveUnit2")->trigger();
        SetDialogAnswerer({});
        ASSERT_FALSE(asked.empty()) << answer;
        EXPECT_EQ(asked.size(), answer == mrNo ? 1u : 2u) << answer;
        EXPECT_EQ(asked[0].Text, "FrmHello is the program's main form, which Hello's Run creates: removed, the "
                                 "program has no main form and does not build. It is also used by the variable "
                                 "other of Hello.Run. Remove Unit: FrmHello?");
        EXPECT_EQ(project.FindUnit("FrmHello") != nullptr, answer == mrNo) << answer;
    }
}


// "Print Flow Chart" is enabled exactly while a chart page is shown, the
// button as its action, whichever way the page came: a window
// application's form unit with an inline-code page, through the tabs, the
// chart's own element, closing pages, saving and loading.
TEST_F(TNewWindowApplicationTest, PrintFlowChartIsEnabledExactlyWhileAChartPageIsShown)
{
    InstallInlineCodeCache();
    ModalAnswer = AnswerNewApplicationHello;
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Window->GetProject(), nullptr);
    QTabWidget& tabs = *Window->tabFlowViewer;
    QAction* print = Window->Item("tbPrint");
    QWidget* button = Window->StandardTB->widgetForAction(print);
    ASSERT_NE(button, nullptr);
    const auto pageOf = [&tabs](const std::string& caption) {
        for (int i = 0; i < tabs.count(); ++i)
            if (FromQString(tabs.tabText(i)).rfind(caption, 0) == 0)
                return tabs.widget(i);
        return static_cast<QWidget*>(nullptr);
    };
    const auto inlineCode = [this] {
        const auto& codes = Window->GetProject()->FindUnit("FrmHello")->GetInlineCodes();
        return codes.empty() ? nullptr : codes.back().get();
    };
    const auto selectInlineElement = [this] {
        VDFlowChart* chart = Window->GetCurrentChart();
        for (VDFlowNode* node : chart ? chart->GetFlowNodes() : std::vector<VDFlowNode*>())
            if (node->GetKind() == veInlineCode)
                chart->setSelected(node);
    };
    struct TStep {
        const char* What;
        std::function<void()> Do;
        bool ChartShown;
    };
    const std::vector<TStep> steps = {
        {"the form's Initialize chart", [] {}, true},
        {"Inline Java inserted: its page",
         [this] {
             Window->GetCurrentChart()->setSelected(Window->GetCurrentChart()->GetChartEndNode());
             Window->Item("InlineJava")->trigger();
         },
         false},
        {"the chart's tab clicked", [&] { tabs.setCurrentWidget(pageOf("FrmHello.Initialize")); }, true},
        {"the inline code's tab clicked", [&] { tabs.setCurrentWidget(pageOf("FrmHello.Inline Code")); }, false},
        {"the chart's page closed behind the inline code's",
         [&] { Window->ClosePage(pageOf("FrmHello.Initialize")); },
         false},
        {"the inline code's page closed: the run chart shows", [&] { Window->ClosePage(Window->ActivePage()); }, true},
        {"the element's body opened from the chart",
         [&] {
             for (TMosProcedure* procedure : Window->GetProject()->FindUnit("FrmHello")->GetProcedures())
                 if (procedure->GetCaption() == "Initialize")
                     Window->OpenProcedurePage(procedure);
             selectInlineElement();
             Window->Item("tbForward")->trigger();
         },
         false},
        {"back to the chart", [this] { Window->Item("tbBack")->trigger(); }, true},
        {"forward again", [&] { Window->OpenInlineCodePage(inlineCode()); }, false},
        {"saved and loaded again",
         [this] {
             Window->GetProject()->SetProjectPath(Folder + "Hello.mpj");
             Window->SaveProject();
             SetFileDialogAnswerer([this](TFileDialogRequest& request) {
                 request.Files = {Folder + "Hello.mpj"};
                 return true;
             });
             Window->Item("LoadApplication1")->trigger();
             SetFileDialogAnswerer({});
         },
         true},
        {"the project closed", [this] { Window->Item("CloseApplication1")->trigger(); }, false},
    };
    for (const TStep& step : steps) {
        step.Do();
        Settle();
        ASSERT_EQ(Window->PageTag(Window->ActivePage()) == TfrmMain::tagChart, step.ChartShown) << step.What;
        EXPECT_EQ(Window->GetCurrentChart() != nullptr, step.ChartShown) << step.What;
        EXPECT_EQ(print->isEnabled(), step.ChartShown) << step.What;
        EXPECT_EQ(button->isEnabled(), step.ChartShown) << step.What;
    }
    EXPECT_EQ(Window->ActivePage(), nullptr);
    SetInlineCodeStoreFactory({});
}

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

namespace {

// A small Java class run with the built program: it starts the program's
// main class, waits for its window, clicks the button named by its first
// argument (when given; as many times as the second says) and prints each control of the window's content
// pane as "name x y width height text".
const char* const ProbeSource = R"(import java.awt.*;
import javax.swing.*;

public class Probe {
    public static void main(String[] args) throws Exception {
        Class.forName(args[0]).getMethod("main", String[].class).invoke(null, (Object) new String[0]);
        long limit = Long.getLong("korvex.test.waitMs");
        for (long start = System.nanoTime(); (System.nanoTime() - start) / 1000000 < limit;) {
            for (Frame f : Frame.getFrames())
                if (f instanceof JFrame && f.isShowing()) {
                    JFrame frame = (JFrame) f;
                    for (int i = 0; args.length > 1 && i < (args.length > 2 ? Integer.parseInt(args[2]) : 1); i++)
                        SwingUtilities.invokeAndWait(() -> click(frame, args[1]));
                    SwingUtilities.invokeAndWait(() -> dump(frame));
                    System.exit(0);
                }
            Thread.sleep(50);
        }
        System.out.println("no window after " + limit / 1000 + " s");
        System.exit(1);
    }

    static void click(JFrame frame, String name) {
        for (Component c : frame.getContentPane().getComponents())
            if (name.equals(c.getName()) && c instanceof AbstractButton)
                ((AbstractButton) c).doClick();
    }

    static void dump(JFrame frame) {
        Point centre = GraphicsEnvironment.getLocalGraphicsEnvironment().getCenterPoint();
        System.out.println("frame " + (frame.getX() + frame.getWidth() / 2) + " " + (frame.getY() + frame.getHeight() / 2)
                           + " centre " + centre.x + " " + centre.y);
        for (Component c : frame.getContentPane().getComponents()) {
            String text = c instanceof AbstractButton ? ((AbstractButton) c).getText()
                        : c instanceof JLabel ? ((JLabel) c).getText() : "";
            Rectangle r = c.getBounds();
            System.out.println(c.getName() + " " + r.x + " " + r.y + " " + r.width + " " + r.height + " " + text);
            Dimension p = c.getPreferredSize();
            System.out.println("preferred " + c.getName() + " " + p.width + " " + p.height);
        }
    }
}
)";

struct TControlPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TControlPlace&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TControlPlace& p)
{
    return out << p.Left << "," << p.Top << " " << p.Width << "x" << p.Height;
}

TControlPlace PlaceOf(jobject component)
{
    return {CallInt(component, "getX"), CallInt(component, "getY"), CallInt(component, "getWidth"),
            CallInt(component, "getHeight")};
}

// The user's pointer on the X server (java.awt.Robot): presses at one point
// of the screen, moves in steps and lets go at another.
void DragOnScreen(QPoint from, QPoint to)
{
    JNIEnv* env = Env();
    const jclass robotClass = env->FindClass("java/awt/Robot");
    ASSERT_NE(robotClass, nullptr);
    const jobject robot = env->NewObject(robotClass, env->GetMethodID(robotClass, "<init>", "()V"));
    ASSERT_NE(robot, nullptr) << "no robot on this display";
    const jmethodID move = env->GetMethodID(robotClass, "mouseMove", "(II)V");
    const jmethodID press = env->GetMethodID(robotClass, "mousePress", "(I)V");
    const jmethodID release = env->GetMethodID(robotClass, "mouseRelease", "(I)V");
    constexpr jint Button1 = 1 << 10; // InputEvent.BUTTON1_DOWN_MASK
    env->CallVoidMethod(robot, move, from.x(), from.y());
    QTest::qWait(150);
    env->CallVoidMethod(robot, press, Button1);
    QTest::qWait(150);
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = from + (to - from) * step / 5;
        env->CallVoidMethod(robot, move, at.x(), at.y());
        QTest::qWait(60);
    }
    env->CallVoidMethod(robot, release, Button1);
    env->DeleteLocalRef(robot);
    env->DeleteLocalRef(robotClass);
}

class TDesignedApplicationTest : public TNewWindowApplicationOnXTest {
protected:
    jobject DesignerObject() const
    {
        auto* designer = dynamic_cast<CJavaPanelcraft*>(Window->GetDesigner());
        return designer ? designer->GetDesignerObject() : nullptr;
    }
    // A control of the palette placed on the form at (x, y), as a click does.
    jobject Place(const char* className, int x, int y)
    {
        const jstring name = Env()->NewStringUTF(className);
        const jobject placed =
            CallObject(DesignerObject(), "placeComponent", "(Ljava/lang/String;II)Ljava/awt/Component;", name, x, y);
        Settle();
        return placed ? Env()->NewGlobalRef(placed) : nullptr;
    }
    void Select(jobject component)
    {
        JNIEnv* env = Env();
        const jclass cls = env->GetObjectClass(DesignerObject());
        env->CallVoidMethod(DesignerObject(), env->GetMethodID(cls, "select", "(Ljava/awt/Component;)V"), component);
        env->DeleteLocalRef(cls);
        Settle();
    }
    // The user's click in a form's window as its glass pane hands it to
    // the form's designer: on the control, or (null) on the form.
    void ClickInFormWindow(CPanelcraft& designer, const std::string& formName, jobject component)
    {
        const jobject object = static_cast<CJavaPanelcraft&>(designer).GetDesignerObject();
        const jobject form = CallObject(object, "form", "(Ljava/lang/String;)LvardaneBlackboxes/panelcraft/DesignForm;",
                                            Env()->NewStringUTF(formName.c_str()));
        ASSERT_NE(form, nullptr) << formName;
        JNIEnv* env = Env();
        const jclass cls = env->GetObjectClass(object);
        env->CallVoidMethod(object,
                            env->GetMethodID(cls, "select", "(LvardaneBlackboxes/panelcraft/DesignForm;Ljava/awt/Component;)V"),
                            form, component);
        env->DeleteLocalRef(cls);
        ASSERT_FALSE(env->ExceptionCheck());
        Settle();
    }
    // The user's press and release of the left button in a form's window,
    // as Java's event queue hands them to its glass pane: at the middle of
    // the control, or (null) in the form's empty lower right corner.
    void PressInFormWindow(CPanelcraft& designer, const std::string& formName, jobject component)
    {
        JNIEnv* env = Env();
        const TJniLocalFrame locals(env);
        const jobject object = static_cast<CJavaPanelcraft&>(designer).GetDesignerObject();
        const jobject form = CallObject(object, "form", "(Ljava/lang/String;)LvardaneBlackboxes/panelcraft/DesignForm;",
                                            env->NewStringUTF(formName.c_str()));
        ASSERT_NE(form, nullptr) << formName;
        const jclass formClass = env->GetObjectClass(form);
        const jfieldID overlayField = env->GetFieldID(formClass, "overlay", "LvardaneBlackboxes/panelcraft/DesignOverlay;");
        jobject overlay = nullptr;
        ASSERT_TRUE(WaitForEvent("the form's window", [&] {
            overlay = env->GetObjectField(form, overlayField);
            return overlay != nullptr;
        }));
        const jobject surface = env->GetObjectField(form, env->GetFieldID(formClass, "surface", "Ljavax/swing/JPanel;"));
        const TControlPlace at = PlaceOf(component ? component : surface);
        const int x = component ? at.Left + at.Width / 2 : at.Width - 3;
        const int y = component ? at.Top + at.Height / 2 : at.Height - 3;
        const jclass swing = env->FindClass("javax/swing/SwingUtilities");
        const jobject point = env->CallStaticObjectMethod(
            swing, env->GetStaticMethodID(swing, "convertPoint", "(Ljava/awt/Component;IILjava/awt/Component;)Ljava/awt/Point;"),
            surface, x, y, overlay);
        const jclass pointClass = env->GetObjectClass(point);
        const jint px = env->GetIntField(point, env->GetFieldID(pointClass, "x", "I"));
        const jint py = env->GetIntField(point, env->GetFieldID(pointClass, "y", "I"));
        const jclass toolkitClass = env->FindClass("java/awt/Toolkit");
        const jobject toolkit = env->CallStaticObjectMethod(
            toolkitClass, env->GetStaticMethodID(toolkitClass, "getDefaultToolkit", "()Ljava/awt/Toolkit;"));
        const jobject queue = CallObject(toolkit, "getSystemEventQueue", "()Ljava/awt/EventQueue;");
        const jclass queueClass = env->GetObjectClass(queue);
        const jmethodID post = env->GetMethodID(queueClass, "postEvent", "(Ljava/awt/AWTEvent;)V");
        const jclass mouseClass = env->FindClass("java/awt/event/MouseEvent");
        const jmethodID make = env->GetMethodID(mouseClass, "<init>", "(Ljava/awt/Component;IJIIIIZI)V");
        constexpr jint Pressed = 501;
        constexpr jint Released = 502;
        constexpr jint Button1Down = 1 << 10;
        for (const auto& [id, modifiers] : {std::pair{Pressed, Button1Down}, std::pair{Released, jint(0)}}) {
            const jobject event = env->NewObject(mouseClass, make, overlay, id, jlong(0), modifiers, px, py, jint(1),
                                                 JNI_FALSE, jint(1));
            env->CallVoidMethod(queue, post, event);
        }
        ASSERT_FALSE(env->ExceptionCheck());
    }
    // The component of that name on the form of the designer (a global
    // reference), null when none.
    jobject ComponentOnForm(CPanelcraft& designer, const std::string& formName, const char* name)
    {
        const jobject object = static_cast<CJavaPanelcraft&>(designer).GetDesignerObject();
        const jobject form = CallObject(object, "form", "(Ljava/lang/String;)LvardaneBlackboxes/panelcraft/DesignForm;",
                                            Env()->NewStringUTF(formName.c_str()));
        if (!form)
            return nullptr;
        const jobject found =
            CallObject(form, "find", "(Ljava/lang/String;)Ljava/awt/Component;", Env()->NewStringUTF(name));
        return found ? Env()->NewGlobalRef(found) : nullptr;
    }
    // The Java window of the form FrmHello, null when it has none.
    jobject HelloFormFrame() const
    {
        const jobject form = CallObject(DesignerObject(), "form",
                                            "(Ljava/lang/String;)LvardaneBlackboxes/panelcraft/DesignForm;",
                                            Env()->NewStringUTF("FrmHello"));
        if (!form)
            return nullptr;
        const jclass formClass = Env()->GetObjectClass(form);
        return Env()->GetObjectField(form, Env()->GetFieldID(formClass, "frame", "Ljavax/swing/JFrame;"));
    }
    // The user types a value into the property grid.
    void TypeProperty(const std::string& name, const std::string& value)
    {
        ASSERT_TRUE(TWindowDesignerTest::TypeProperty(name, value)) << name;
    }
    // The chart's area, where no panel of the main window lies.
    QRect FreeArea() const { return QRect(Window->Flowchart->mapToGlobal(QPoint(0, 0)), Window->Flowchart->size()); }
    static std::string RectText(const QRect& r)
    {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }
    // Each shown form window titled so: where it lies and whether the main
    // window owns it.
    std::string FormWindowsText(const std::string& title) const
    {
        std::string text;
        for (const unsigned long frame : FindJavaFrames(title)) {
            TJavaWindowRect rect;
            JavaWindowRect(frame, rect);
            text += " [" + RectText(QRect(rect.Left, rect.Top, rect.Width, rect.Height)) +
                    (JavaWindowOwner(frame) == static_cast<unsigned long>(Window->winId()) ? ", owned" : ", not owned") +
                    "]";
        }
        return text.empty() ? " none" : text;
    }
    // The one form window of Hello, owned by the main window, lies in the
    // free area; where it lies goes to shown.
    bool HelloFormBesideThePanels(QRect& shown) const
    {
        const std::vector<unsigned long> frames = FindJavaFrames("Hello");
        TJavaWindowRect rect;
        if (frames.size() != 1 || JavaWindowOwner(frames.front()) != static_cast<unsigned long>(Window->winId()) ||
            !JavaWindowRect(frames.front(), rect))
            return false;
        shown = QRect(rect.Left, rect.Top, rect.Width, rect.Height);
        return FreeArea().contains(shown);
    }
    // The main window is not shown: nothing of it may lie over the form's
    // window where the pointer works.
    void NewHello()
    {
        ModalAnswer = AnswerNewApplicationHello;
        Window->Item("NewApplication1")->trigger();
        ASSERT_NE(Window->GetProject(), nullptr);
        ASSERT_NE(DesignerObject(), nullptr);
        Window->GetProject()->SetProjectPath(Folder + "Hello.mpj");
    }
    // An Inline Java Code element with the text, as the user inserts it
    // before the End of FrmHello's Initialize chart; null when none came.
    // The Initialize procedure of the form FrmHello, or none.
    TMosProcedure* HelloInitialize()
    {
        TMosProcedure* initialize = nullptr;
        for (TMosUnit* unit : Window->GetProject()->GetUnits())
            for (TMosProcedure* procedure : unit->GetProcedures())
                if (unit->GetName() == "FrmHello" && procedure->GetCaption() == "Initialize")
                    initialize = procedure;
        return initialize;
    }
    VDInlineCode* InlineJavaInInitialize(const std::string& text)
    {
        TMosProcedure* initialize = HelloInitialize();
        if (!initialize)
            return nullptr;
        Window->OpenProcedurePage(initialize);
        VDFlowChart* chart = Window->GetCurrentChart();
        chart->setSelected(chart->GetChartEndNode());
        Window->Item("InlineJava")->trigger();
        if (initialize->GetUnit()->GetInlineCodes().empty())
            return nullptr;
        VDInlineCode* code = initialize->GetUnit()->GetInlineCodes().back().get();
        SetInlineCodeText(*code, text);
        return code;
    }
    // The built program run with the probe on this test's display: its lines.
    std::vector<std::string> RunProgram(const std::string& click = {}, int clicks = 1)
    {
        const std::string probe = Path("probe");
        std::filesystem::create_directories(probe);
        WriteFile(probe + "/Probe.java", ProbeSource);
        const std::string bin = "'" + TestInstallationPath() + "/JRE/bin/";
        const auto [compiled, status] = RunCommand(bin + "javac' -d '" + probe + "' '" + probe + "/Probe.java'");
        EXPECT_EQ(status, 0) << compiled;
        const std::string classPath =
            probe + ":" + Folder + ":" + TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
        const auto [output, ran] = RunCommand(bin + "java' -Dkorvex.test.waitMs=" + std::to_string(EventWaitMilliseconds()) +
                                              " -cp '" + classPath + "' Probe Hello " + click +
                                              (click.empty() ? "" : " " + std::to_string(clicks)));
        EXPECT_EQ(ran, 0) << output;
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The button's click handler, a chart with an element more that calls
    // the label's setText with "Clicked" through Insert Blackbox Method
    // Call; the page of that chart is open.
    VDFlowChart* AddSetTextHandler(jobject button, const std::string& text = "Clicked",
                                   const std::string& label = "label1")
    {
        Select(button);
        int row = -1;
        for (int i = 0; i < Window->EventGrid->GetRowCount(); ++i)
            if (Window->EventGrid->GetCellStr(0, i) == "actionPerformed")
                row = i;
        EXPECT_GE(row, 0);
        if (row < 0)
            return nullptr;
        Window->EventGridGridButtonPress(row);
        VDFlowChart* chart = Window->GetCurrentChart();
        EXPECT_NE(chart, nullptr) << "the handler's page is open";
        if (!chart)
            return nullptr;
        const auto calls = [chart] {
            int count = 0;
            for (VDFlowNode* node : chart->GetFlowNodes())
                count += node->GetKind() == veMethodCall ? 1 : 0;
            return count;
        };
        const int before = calls();
        chart->setSelected(chart->GetChartEndNode());

        std::vector<std::string> members;
        std::vector<std::string> methods;
        ModalAnswer = [&](QWidget& form) {
            if (auto* dialog = dynamic_cast<TfrmInsertMethod*>(&form)) {
                for (TTreeNode* node : dialog->MembersView->Items().GetNodes())
                    members.push_back(node->GetText());
                dialog->MembersView->SetSelected(FindTreeNodeByPath(&dialog->MembersView->Items(), label));
                for (TTreeNode* node : dialog->MethodView->Items().GetNodes())
                    methods.push_back(node->GetText());
                dialog->MethodView->SetSelected(FindTreeNodeByPath(&dialog->MethodView->Items(), "setText"));
                dialog->OKBtn->click();
                return dialog->result();
            }
            if (auto* params = dynamic_cast<TfrmParams*>(&form)) {
                if (auto* edit = qobject_cast<QLineEdit*>(params->GetEditor(0)))
                    edit->setText(ToQString(text));
                params->OKBtn->click();
                return params->result();
            }
            return int(mrCancel);
        };
        Window->Item("tbInsertMethod")->trigger();
        ModalAnswer = {};
        EXPECT_NE(std::find(members.begin(), members.end(), "button1"), members.end()) << ::testing::PrintToString(members);
        EXPECT_NE(std::find(members.begin(), members.end(), label), members.end()) << ::testing::PrintToString(members);
        EXPECT_NE(std::find(methods.begin(), methods.end(), "setText"), methods.end());
        EXPECT_EQ(std::find(methods.begin(), methods.end(), "reshape"), methods.end()) << "a deprecated method is offered";
        EXPECT_EQ(calls(), before + 1);
        return chart;
    }
    static void WriteFile(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Java's event thread is kept busy for the milliseconds, as a loaded
    // machine keeps it: a class of the test's own, compiled here, sleeps
    // there, before whatever is queued after it.
    void HoldJavaEventThread(int milliseconds)
    {
        const std::string folder = Path("hold");
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/Hold.java", "public class Hold implements Runnable { public void run() { try { Thread.sleep(" +
                                             std::to_string(milliseconds) +
                                             "); } catch (InterruptedException e) { } } }\n");
        const auto [compiled, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/javac' -d '" + folder +
                                                   "' '" + folder + "/Hold.java'");
        ASSERT_EQ(status, 0) << compiled;
        JNIEnv* env = Env();
        const jclass fileClass = env->FindClass("java/io/File");
        const jobject file = env->NewObject(fileClass, env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"),
                                            env->NewStringUTF(folder.c_str()));
        const jobject uri = CallObject(file, "toURI", "()Ljava/net/URI;");
        ASSERT_NE(uri, nullptr);
        const jobject url = CallObject(uri, "toURL", "()Ljava/net/URL;");
        ASSERT_NE(url, nullptr);
        const jobjectArray urls = env->NewObjectArray(1, env->FindClass("java/net/URL"), url);
        const jclass loaderClass = env->FindClass("java/net/URLClassLoader");
        const jobject loader =
            env->NewObject(loaderClass, env->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls);
        const auto holdClass = static_cast<jclass>(
            CallObject(loader, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;", env->NewStringUTF("Hold")));
        ASSERT_NE(holdClass, nullptr);
        const jobject hold = env->NewObject(holdClass, env->GetMethodID(holdClass, "<init>", "()V"));
        const jclass queue = env->FindClass("java/awt/EventQueue");
        env->CallStaticVoidMethod(queue, env->GetStaticMethodID(queue, "invokeLater", "(Ljava/lang/Runnable;)V"), hold);
        ASSERT_FALSE(env->ExceptionCheck());
    }
    // File > Open Application of the saved Hello.mpj.
    void OpenHello()
    {
        SetFileDialogAnswerer([this](TFileDialogRequest& request) {
            request.Files = {Folder + "Hello.mpj"};
            return true;
        });
        Window->Item("LoadApplication1")->trigger();
        SetFileDialogAnswerer({});
        ASSERT_NE(Window->GetProject(), nullptr);
    }
    // The Java lines that build the form FrmHello.
    std::vector<std::string> FormCode() const
    {
        TStringList code;
        Window->GetDesigner()->GetInitCode("FrmHello", &code);
        std::vector<std::string> lines;
        for (int i = 0; i < code.GetCount(); ++i)
            lines.push_back(code.Get(i));
        return lines;
    }
    // The component of that name on the form FrmHello (a global reference).
    jobject FormComponent(const char* name)
    {
        const jobject form = CallObject(DesignerObject(), "form",
                                            "(Ljava/lang/String;)LvardaneBlackboxes/panelcraft/DesignForm;",
                                            Env()->NewStringUTF("FrmHello"));
        if (!form)
            return nullptr;
        const jobject found =
            CallObject(form, "find", "(Ljava/lang/String;)Ljava/awt/Component;", Env()->NewStringUTF(name));
        return found ? Env()->NewGlobalRef(found) : nullptr;
    }
    // Closes the project as Close Application does; the questions asked,
    // each answered so.
    std::vector<std::string> CloseAnswering(int answer)
    {
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return answer;
        });
        Window->CloseProject();
        SetDialogAnswerer({});
        return asked;
    }
};

} // namespace

// The road a user walks: a new window application, a button and a label,
// the label's text typed into the grid, the button made larger by dragging
// its corner handle with the pointer; saved and loaded again, the form has
// the same sizes and texts, and the built program shows its controls where
// and as the designer showed them.
TEST_F(TDesignedApplicationTest, DesignedSizesAndTextsComeBackAndTheProgramShowsThem)
{
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    const jobject label = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Window->GetDesigner()->GetSelectedName(), "label1");
    TypeProperty("text", "Hello, world");
    const TControlPlace labelPlace = PlaceOf(label);
    EXPECT_EQ(Window->PropertyGrid->GetCellStr(1, PropertyRow("width")), std::to_string(labelPlace.Width));

    Select(button);
    EXPECT_EQ(Window->GetDesigner()->GetSelectedName(), "button1");
    ASSERT_TRUE(WaitForEvent("the form's window shown", [&] {
        return Env()->CallBooleanMethod(button, Env()->GetMethodID(Env()->GetObjectClass(button), "isShowing", "()Z"));
    }));
    QTest::qWait(500);
    const TControlPlace before = PlaceOf(button);
    const jobject onScreen = CallObject(button, "getLocationOnScreen", "()Ljava/awt/Point;");
    const jclass pointClass = Env()->GetObjectClass(onScreen);
    const QPoint origin(Env()->GetIntField(onScreen, Env()->GetFieldID(pointClass, "x", "I")),
                        Env()->GetIntField(onScreen, Env()->GetFieldID(pointClass, "y", "I")));
    // The lower right handle sits on the control's corner.
    const QPoint corner = origin + QPoint(before.Width, before.Height);
    DragOnScreen(corner, corner + QPoint(40, 15));
    const TControlPlace resized{before.Left, before.Top, before.Width + 40, before.Height + 15};
    EXPECT_TRUE(WaitForEvent("the drag's size on the control", [&] { return PlaceOf(button) == resized; }))
        << PlaceOf(button) << " against " << resized;
    Settle();
    QTest::qWait(200);
    Settle();
    EXPECT_EQ(Window->PropertyGrid->GetCellStr(1, PropertyRow("width")), std::to_string(resized.Width))
        << "the grid did not follow the drag";

    Window->SaveProject();
    ASSERT_TRUE(std::filesystem::exists(Folder + "Hello.mpj"));
    Env()->DeleteGlobalRef(button);
    Env()->DeleteGlobalRef(label);
    Window->SetProject(nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenHello());
    TStringList code;
    Window->GetDesigner()->GetInitCode("FrmHello", &code);
    const auto bounds = [](const char* member, const TControlPlace& p) {
        return std::string(member) + ".setBounds(" + std::to_string(p.Left) + ", " + std::to_string(p.Top) + ", " +
               std::to_string(p.Width) + ", " + std::to_string(p.Height) + ");";
    };
    EXPECT_NE(code.IndexOf(bounds("_button1", resized)), -1) << code.GetText();
    EXPECT_NE(code.IndexOf(bounds("_label1", labelPlace)), -1) << code.GetText();
    EXPECT_NE(code.IndexOf("_label1.setText(\"Hello, world\");"), -1) << code.GetText();

    Window->Build1Click();
    ASSERT_TRUE(std::filesystem::exists(Folder + "FrmHello.class")) << Window->MessageLines().GetText();
    const std::vector<std::string> shown = RunProgram();
    const auto line = [](const char* name, const TControlPlace& p, const char* text) {
        return std::string(name) + " " + std::to_string(p.Left) + " " + std::to_string(p.Top) + " " +
               std::to_string(p.Width) + " " + std::to_string(p.Height) + " " + text;
    };
    EXPECT_NE(std::find(shown.begin(), shown.end(), line("button1", resized, "button1")), shown.end())
        << ::testing::PrintToString(shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), line("label1", labelPlace, "Hello, world")), shown.end())
        << ::testing::PrintToString(shown);
}

// A click handler drawn as a flowchart whose one element calls the label's
// setText through Insert Blackbox Method Call (no inline Java): the form's
// controls are offered with their class's methods, and the program built
// from it sets the label's text when the button is clicked.
TEST_F(TDesignedApplicationTest, ClickHandlerSetsTheLabelsTextThroughAMethodCall)
{
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    const jobject label = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(AddSetTextHandler(button), nullptr);

    Window->Build1Click();
    ASSERT_TRUE(std::filesystem::exists(Folder + "FrmHello.class"))
        << Window->MessageLines().GetText() << FileText(Folder + "FrmHello.java");
    const std::vector<std::string> shown = RunProgram("button1");
    const bool clicked = std::any_of(shown.begin(), shown.end(), [](const std::string& line) {
        return line.rfind("label1 ", 0) == 0 && line.size() > 8 && line.substr(line.size() - 8) == " Clicked";
    });
    EXPECT_TRUE(clicked) << ::testing::PrintToString(shown) << FileText(Folder + "FrmHello.java");
    Env()->DeleteGlobalRef(button);
    Env()->DeleteGlobalRef(label);
}

// A name the designer cannot take is refused with the reason, and the grid
// and the control keep the old one; a name it takes reaches the chart
// element that calls the control and the generated Java.
TEST_F(TDesignedApplicationTest, ARefusedNameSaysWhyAndKeepsTheOldOneAndARenameReachesTheChart)
{
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    const jobject label = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(label, nullptr);
    // The text the program prints names the control as it was called.
    VDFlowChart* chart = AddSetTextHandler(button, "chart label1");
    ASSERT_NE(chart, nullptr);
    const auto callText = [chart] {
        for (VDFlowNode* node : chart->GetFlowNodes())
            if (node->GetKind() == veMethodCall && node->GetModel()->ByteCode.find("\"chart label1\"") != std::string::npos)
                return node->GetDescription();
        return std::string("(no call)");
    };
    ASSERT_EQ(callText().rfind("label1.", 0), 0u) << callText();
    // Calls whose text constants read the control's name, before and after
    // its uses: their words as the parameters dialog writes them, then as
    // the rename must leave them.
    std::string target;
    for (VDFlowNode* node : chart->GetFlowNodes())
        if (node->GetKind() == veMethodCall)
            target = node->GetModel()->ByteCode.substr(0, node->GetModel()->ByteCode.find('('));
    const std::string object = target.substr(0, target.find('$'));
    ASSERT_EQ(object.rfind('#', 0), 0u) << target;
    struct TNamed {
        std::string Arguments;
        std::string Words;
        std::string Renamed;
        VDFlowNodeModel* Node = nullptr;
    };
    std::vector<TNamed> named{
        {"\"label1\" + " + object, "label1.setText (label1 + label1)", "greeting.setText (label1 + greeting)"},
        {"\"label1\" + " + object + " + \"label1\"", "label1.setText (label1 + label1 + label1)",
         "greeting.setText (label1 + greeting + label1)"},
        {"'l' + \"label1\" + " + object, "label1.setText (l + label1 + label1)",
         "greeting.setText (l + label1 + greeting)"},
    };
    for (TNamed& row : named) {
        chart->setSelected(chart->GetChartEndNode());
        row.Node = chart->InsertMethodCall("Call", row.Words, target + "(" + row.Arguments + ")", veMethodCall, 0);
        ASSERT_NE(row.Node, nullptr);
    }
    Select(label);
    const std::pair<std::string, std::string> refused[] = {
        {"", "You must enter a name"},
        {"  ", "You must enter a name"},
        {"class", "\"class\" cannot be the name: it is a Java word. label1 keeps its name."},
        {"true", "\"true\" cannot be the name: it is a Java word. label1 keeps its name."},
        {"button1", "\"button1\" cannot be the name: the control button1 of the form FrmHello has it. label1 keeps "
                    "its name."},
    };
    for (const auto& [name, error] : refused) {
        SCOPED_TRACE("'" + name + "'");
        Boxes.clear();
        TypeProperty("name", name);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, error);
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbOK)) << "a refusal is read, not aborted";
        EXPECT_EQ(Window->PropertyGridValue("name"), "label1");
        EXPECT_EQ(Window->GetDesigner()->GetSelectedName(), "label1");
        EXPECT_EQ(callText().rfind("label1.", 0), 0u) << callText();
    }
    Boxes.clear();
    TypeProperty("name", "greeting");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Window->PropertyGridValue("name"), "greeting");
    EXPECT_EQ(callText().rfind("greeting.", 0), 0u) << callText();
    EXPECT_NE(callText().find("(chart label1)"), std::string::npos) << callText() << "\nthe string's text stays";
    EXPECT_EQ(callText().find("label1."), std::string::npos) << callText();
    for (const TNamed& row : named)
        EXPECT_EQ(row.Node->Description, row.Renamed) << row.Words << "\nthe constants' texts stay";

    Window->Build1Click();
    ASSERT_TRUE(std::filesystem::exists(Folder + "FrmHello.class")) << Window->MessageLines().GetText();
    const std::string java = FileText(Folder + "FrmHello.java");
    EXPECT_NE(java.find("_greeting.setText(\"chart label1\")"), std::string::npos) << java;
    Env()->DeleteGlobalRef(button);
    Env()->DeleteGlobalRef(label);
}

// A control's name is a member of its form's class, which the code made
// for a procedure of the unit cannot tell from a local, a parameter or a
// method of that Java name: each is refused as a Global's is, and the
// control keeps its name.
TEST_F(TDesignedApplicationTest, ANameALocalAParameterOrAProcedureOfTheUnitHasIsRefused)
{
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    const jobject label = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(label, nullptr);
    VDFlowChart* chart = AddSetTextHandler(button);
    ASSERT_NE(chart, nullptr);
    TMosProcedure* handler = chart->getProcedure();
    ASSERT_NE(handler, nullptr);
    auto local = std::make_unique<TSymbol>(CaptionToIdentifier("clickCount"), true, false, false, scLocal, "int",
                                           tcInteger, "clickCount");
    ASSERT_TRUE(handler->GetLocals()->AddSymbol(local));
    auto global = std::make_unique<TSymbol>(CaptionToIdentifier("total"), true, false, false, scGlobal, "int",
                                            tcInteger, "total");
    ASSERT_TRUE(handler->GetUnit()->GetSymbols()->AddSymbol(global));
    std::string parameter;
    for (const auto& [id, symbol] : handler->GetLocals()->GetSymbolList())
        if (symbol->GetScope() == scParameter)
            parameter = symbol->GetCaption();
    ASSERT_FALSE(parameter.empty()) << "the handler has its event's parameter";
    Select(label);
    const std::string kept = " has it. label1 keeps its name.";
    const std::pair<std::string, std::string> refused[] = {
        {"clickCount", "a local variable of the procedure " + handler->GetCaption()},
        {parameter, "a parameter of the procedure " + handler->GetCaption()},
        {handler->GetCaption(), "the procedure " + handler->GetCaption() + " of the unit FrmHello"},
        {"Initialize", "the procedure Initialize of the unit FrmHello"},
        {"total", "the variable total of the unit FrmHello"},
    };
    for (const auto& [name, holder] : refused) {
        SCOPED_TRACE(name);
        Boxes.clear();
        TypeProperty("name", name);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "\"" + name + "\" cannot be the name: " + holder + kept);
        EXPECT_EQ(Boxes[0].Buttons, TMsgDlgButtons(mbOK));
        EXPECT_EQ(Window->PropertyGridValue("name"), "label1");
        EXPECT_EQ(Window->GetDesigner()->GetSelectedName(), "label1");
    }
    Boxes.clear();
    TypeProperty("name", "clicks");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Window->PropertyGridValue("name"), "clicks");
    Env()->DeleteGlobalRef(button);
    Env()->DeleteGlobalRef(label);
}

// Two forms, each with a label1: a click in the window of the form that is
// not the current one shows what was clicked in the grid, and a name or a
// title typed there reaches that form, not the other.
TEST_F(TDesignedApplicationTest, TheGridShowsAndEditsWhatWasClickedInEitherFormsWindow)
{
    NewHello();
    const jobject helloLabel = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(helloLabel, nullptr);
    CPanelcraft* hello = Window->GetDesigner();
    Window->Item("NewForm1")->trigger();
    Settle();
    CPanelcraft* second = Window->GetDesigner();
    ASSERT_NE(second, hello);
    ASSERT_NE(second->GetUnit(), nullptr);
    const std::string secondName = second->GetUnit()->GetName();
    const jobject secondLabel = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(secondLabel, nullptr);

    ClickInFormWindow(*hello, "FrmHello", helloLabel);
    EXPECT_EQ(Window->GetDesigner(), hello);
    EXPECT_EQ(Window->PropertyGridValue("name"), "label1");
    Boxes.clear();
    TypeProperty("name", "greeting");
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    const jobject renamed = FormComponent("greeting");
    EXPECT_NE(renamed, nullptr) << "FrmHello's label is renamed";
    ClickInFormWindow(*second, secondName, secondLabel);
    EXPECT_EQ(Window->GetDesigner(), second);
    EXPECT_EQ(Window->PropertyGridValue("name"), "label1") << "the second form's label keeps its name";

    ClickInFormWindow(*hello, "FrmHello", nullptr);
    const std::string helloTitle = Window->PropertyGridValue("title");
    ClickInFormWindow(*second, secondName, nullptr);
    EXPECT_EQ(Window->PropertyGridValue("name"), secondName);
    TypeProperty("title", "Second");
    ClickInFormWindow(*hello, "FrmHello", nullptr);
    EXPECT_EQ(Window->PropertyGridValue("name"), "FrmHello");
    EXPECT_EQ(Window->PropertyGridValue("title"), helloTitle);
    ClickInFormWindow(*second, secondName, nullptr);
    EXPECT_EQ(Window->PropertyGridValue("title"), "Second");
    for (const jobject held : {helloLabel, secondLabel, renamed})
        if (held)
            Env()->DeleteGlobalRef(held);
}

// Two forms each keep a selected control. A press on the control already
// selected in its form's window, while the grids show the other form,
// brings the grids to it and says so above them; a name typed then renames
// that form's control, not the other form's.
TEST_F(TDesignedApplicationTest, APressOnTheControlAlreadySelectedInTheOtherFormsWindowIsWhatTheGridsEdit)
{
    NewHello();
    const jobject helloLabel = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(helloLabel, nullptr);
    CPanelcraft* hello = Window->GetDesigner();
    Window->Item("NewForm1")->trigger();
    Settle();
    CPanelcraft* second = Window->GetDesigner();
    ASSERT_NE(second, hello);
    ASSERT_NE(second->GetUnit(), nullptr);
    const std::string secondName = second->GetUnit()->GetName();
    const jobject secondLabel = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(secondLabel, nullptr);
    ASSERT_EQ(hello->GetSelectedName(), "label1");

    PressInFormWindow(*hello, "FrmHello", helloLabel);
    EXPECT_TRUE(WaitForEvent("the grids on FrmHello's label", [&] {
        return Window->GetDesigner() == hello && Window->PropertyGridValue("name") == "label1";
    }));
    const QLabel* whose = Window->findChild<QLabel*>("PropertyGridForm");
    ASSERT_NE(whose, nullptr);
    EXPECT_EQ(FromQString(whose->text()), "Form: FrmHello");
    const QLabel* eventsWhose = Window->findChild<QLabel*>("EventGridForm");
    ASSERT_NE(eventsWhose, nullptr);
    EXPECT_EQ(FromQString(eventsWhose->text()), "Form: FrmHello");
    Boxes.clear();
    TypeProperty("name", "greeting");
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    std::vector<jobject> held{helloLabel, secondLabel};
    held.push_back(ComponentOnForm(*hello, "FrmHello", "greeting"));
    EXPECT_NE(held.back(), nullptr) << "FrmHello's label is renamed";
    held.push_back(ComponentOnForm(*second, secondName, "label1"));
    EXPECT_NE(held.back(), nullptr) << "the second form's label keeps its name";

    // A press on the second form's empty place: its whole is what the grids show.
    PressInFormWindow(*second, secondName, nullptr);
    EXPECT_TRUE(WaitForEvent("the grids on the second form", [&] {
        return Window->GetDesigner() == second && Window->PropertyGridValue("name") == secondName;
    }));
    EXPECT_EQ(FromQString(whose->text()), "Form: " + secondName);
    for (const jobject object : held)
        if (object)
            Env()->DeleteGlobalRef(object);
}

// The user was editing a value far down a control's rows (its width) and
// then clicks the form: the grid shows the form's properties with none of
// them in an editor.
TEST_F(TDesignedApplicationTest, AFormSelectedWhileAControlsValueIsEditedShowsNoValueInAnEditor)
{
    Window->show();
    NewHello();
    const jobject label = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(label, nullptr);
    Env()->DeleteGlobalRef(label);
    const int row = PropertyRow("width");
    ASSERT_GE(row, 0);
    TRxDrawGrid* values = Window->PropertyGrid->GetRightGrid();
    const auto editing = [values] { return values->InplaceEditor() && values->InplaceEditor()->isVisible(); };
    Window->Item("Properties1")->trigger();
    Settle();
    // The user goes to the width's value in the main window, whose editor opens.
    Window->raise();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get(), EventWaitMilliseconds()));
    values->SetRow(row);
    ASSERT_TRUE(WaitForEvent("the width's editor", editing));

    PressInFormWindow(*Window->GetDesigner(), "FrmHello", nullptr);
    ASSERT_TRUE(WaitForEvent("the grid on the form", [this] { return Window->PropertyGridValue("name") == "FrmHello"; }));
    Settle();
    EXPECT_FALSE(editing()) << "row " << values->GetRow() << " of " << Window->PropertyGrid->GetRowCount()
                            << " is in an editor";
}

// Every event of a selected button shows its name whole in the Events
// grid, however long ("inputMethodTextChanged"), while the handlers keep
// room.
TEST_F(TDesignedApplicationTest, TheEventGridShowsEveryEventNameWhole)
{
    Window->show();
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    ASSERT_NE(button, nullptr);
    Env()->DeleteGlobalRef(button);
    Window->Item("Events1")->trigger();
    Settle();
    TParameterGrid* grid = Window->EventGrid;
    ASSERT_GT(grid->GetRowCount(), 10);
    TRxDrawGrid* names = grid->GetLeftGrid();
    const QFontMetrics metrics(names->font());
    std::string widest;
    for (int row = 0; row < grid->GetRowCount(); ++row)
        if (metrics.horizontalAdvance(ToQString(grid->GetCellStr(0, row))) > metrics.horizontalAdvance(ToQString(widest)))
            widest = grid->GetCellStr(0, row);
    // The text starts 2 pixels into its cell.
    EXPECT_GE(names->GetColWidths(0), metrics.horizontalAdvance(ToQString(widest)) + 2)
        << widest << " in a column " << names->GetColWidths(0) << " wide";
    EXPECT_GT(grid->GetRightGrid()->width(), 40) << "the handlers keep room";
}

// A property's name is not edited: a double click on it opens no editor,
// and the value typed in its row then reaches the property.
TEST_F(TDesignedApplicationTest, APropertysNameIsNotEditedAndItsValueStillArrives)
{
    NewHello();
    Select(nullptr);
    const int row = PropertyRow("title");
    ASSERT_GE(row, 0);
    TRxDrawGrid* names = Window->PropertyGrid->GetLeftGrid();
    Window->PropertyGrid->GetScrollBar()->setValue(row);
    Window->PropertyGrid->SetRow(row);
    Settle();
    const TRect cell = names->CellRect(0, row);
    ASSERT_GT(cell.Height(), 0) << "the title's row is shown";
    QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + cell.Height() / 2));
    Settle();
    QTest::keyClick(names, Qt::Key_F2);
    QTest::keyClicks(names, "caption");
    QTest::keyClick(names, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(!names->InplaceEditor() || !names->InplaceEditor()->isVisible());
    EXPECT_EQ(Window->PropertyGrid->GetCellStr(0, row), "title");
    Boxes.clear();
    TypeProperty("title", "Greeter");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Window->PropertyGridValue("title"), "Greeter");
}

// The form is its unit: a name no project can be saved under, or one
// another unit has, is refused with the error saying why, and the form and
// its unit keep their name; a usable one renames both.
TEST_F(TDesignedApplicationTest, AFormNameNoProjectCanBeSavedUnderIsRefusedAndTheFormKeepsItsName)
{
    NewHello();
    Select(nullptr);
    ASSERT_EQ(Window->PropertyGridValue("name"), "FrmHello");
    const std::pair<std::string, std::string> refused[] = {
        {"Bad/Name", "The form name \"Bad/Name\" cannot be used: it holds \"/\"."},
        {"../Up", "The form name \"../Up\" cannot be used: it holds \"/\"."},
        {".", "The form name \".\" cannot be used: \".\" would hide its files."},
        {std::string(201, 'F'), "The form name \"" + std::string(60, 'F') +
                                    "...\" cannot be used: it is too long (201 characters); the longest is 200 "
                                    "characters."},
        {"Fr\x07m", "The form name \"Fr?m\" cannot be used: it holds a control character."},
        {"Hello", "Error! The unit name selected is already in use in this application.  Please choose a new unit "
                  "name."},
    };
    for (const auto& [name, error] : refused) {
        SCOPED_TRACE("'" + name.substr(0, 20) + "'");
        Boxes.clear();
        TypeProperty("name", name);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text.substr(0, error.size()), error);
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_EQ(Window->PropertyGridValue("name"), "FrmHello");
        ASSERT_NE(Window->GetProject()->FindUnit("FrmHello"), nullptr);
        EXPECT_EQ(Window->GetProject()->GetUnits().size(), 3u);
    }
    Boxes.clear();
    TypeProperty("name", "FrmGreeting");
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_EQ(Window->PropertyGridValue("name"), "FrmGreeting");
    EXPECT_NE(Window->GetProject()->FindUnit("FrmGreeting"), nullptr);
}

// A size typed into its cell sizes the control; a text the designer cannot
// read as the property's value is reported, and the grid shows what stays.
TEST_F(TDesignedApplicationTest, ASizeTypedIntoItsCellSizesTheControlAndARefusedValueIsSaid)
{
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    ASSERT_NE(button, nullptr);
    Select(button);
    Boxes.clear();
    TypeProperty("preferredSize", "130, 30");
    EXPECT_TRUE(Boxes.empty());
    const TControlPlace sized = PlaceOf(button);
    EXPECT_EQ(sized.Width, 130);
    EXPECT_EQ(sized.Height, 30);
    EXPECT_EQ(Window->PropertyGridValue("preferredSize"), "130, 30");
    EXPECT_EQ(Window->PropertyGridValue("width"), "130");
    for (const char* property : {"preferredSize", "width", "left"}) {
        SCOPED_TRACE(property);
        const std::string kept = Window->PropertyGridValue(property);
        Boxes.clear();
        TypeProperty(property, "wide");
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "\"wide\" is not a value of " + std::string(property) + "; it keeps " + kept + ".");
        EXPECT_EQ(Window->PropertyGridValue(property), kept);
        EXPECT_EQ(PlaceOf(button), sized);
    }
    Env()->DeleteGlobalRef(button);
}

// A text the size's "..." editor cannot read as a size is said in the
// editor, which stays open with the control as it was; a size typed then
// is taken and reaches the grid.
TEST_F(TDesignedApplicationTest, ASizesEditorSaysWhatItRefusesAndStaysOpenForAnother)
{
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    ASSERT_NE(button, nullptr);
    Select(button);
    TypeProperty("preferredSize", "130, 30");
    const TControlPlace sized = PlaceOf(button);
    const int row = PropertyRow("preferredSize");
    ASSERT_GE(row, 0);
    const auto ok = [this](const char* text) {
        JNIEnv* env = Env();
        const jclass cls = env->GetObjectClass(DesignerObject());
        env->CallVoidMethod(DesignerObject(), env->GetMethodID(cls, "propertyEditorOk", "(Ljava/lang/String;)V"),
                            env->NewStringUTF(text));
        env->ExceptionClear();
    };
    bool openAfterRefusal = false;
    std::string refusal;
    TControlPlace afterRefusal;
    SetModalAnswerer({});
    Boxes.clear();
    const TWhenModalShows editing([&] {
        ok("wide");
        QTest::qWait(300);
        openAfterRefusal = QApplication::activeModalWidget() != nullptr;
        afterRefusal = PlaceOf(button);
        if (const jobject editor =
                CallObject(DesignerObject(), "pendingEditor", "()LvardaneBlackboxes/panelcraft/Panelcraft$PendingEditor;")) {
            JNIEnv* env = Env();
            const jclass cls = env->GetObjectClass(editor);
            const auto said = static_cast<jstring>(
                env->GetObjectField(editor, env->GetFieldID(cls, "refusal", "Ljava/lang/String;")));
            if (said) {
                const char* chars = env->GetStringUTFChars(said, nullptr);
                refusal = chars;
                env->ReleaseStringUTFChars(said, chars);
            }
        }
        ok("140, 35");
    });
    Window->PropertyGridGridButtonPress(row);
    Settle();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(refusal, "\"wide\" is not a value of preferredSize; it keeps 130, 30.");
    EXPECT_EQ(afterRefusal, sized);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(PlaceOf(button).Width, 140);
    EXPECT_EQ(Window->PropertyGridValue("preferredSize"), "140, 35");
    EXPECT_TRUE(Boxes.empty());
    Env()->DeleteGlobalRef(button);
}

// A preferred size the designer took (the control took it as its size)
// is saved: opened again, the grid and the control show it, and the
// generated program sets it.
TEST_F(TDesignedApplicationTest, APreferredSizeComesBackAfterASaveAndReopen)
{
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    ASSERT_NE(button, nullptr);
    Select(button);
    TypeProperty("preferredSize", "130, 30");
    ASSERT_EQ(Window->PropertyGridValue("preferredSize"), "130, 30");
    const TControlPlace sized = PlaceOf(button);
    ASSERT_EQ(sized.Width, 130);
    Window->SaveProject();
    Env()->DeleteGlobalRef(button);
    ASSERT_TRUE(Window->CloseProject());

    ASSERT_NO_FATAL_FAILURE(OpenHello());
    const jobject reopened = FormComponent("button1");
    ASSERT_NE(reopened, nullptr);
    Select(reopened);
    EXPECT_EQ(Window->PropertyGridValue("preferredSize"), "130, 30");
    EXPECT_EQ(PlaceOf(reopened), sized);
    const std::vector<std::string> code = FormCode();
    EXPECT_NE(std::find(code.begin(), code.end(), "_button1.setPreferredSize(new java.awt.Dimension(130, 30));"),
              code.end())
        << ::testing::PrintToString(code);
    // A size the control computes is none the user gave: it is not kept.
    EXPECT_EQ(std::count_if(code.begin(), code.end(),
                            [](const std::string& line) { return line.find("Size(") != std::string::npos; }),
              1)
        << ::testing::PrintToString(code);
    EXPECT_FALSE(Window->GetProject()->IsModified());
    Env()->DeleteGlobalRef(reopened);
}

TEST_F(TDesignedApplicationTest, ADesignerPropertyChangedAfterASaveMakesClosingAsk)
{
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    ASSERT_NE(button, nullptr);
    Window->SaveProject();
    ASSERT_TRUE(std::filesystem::exists(Folder + "Hello.mpj"));
    Select(button);
    EXPECT_FALSE(Window->GetProject()->IsModified()) << "selecting is no change";
    TypeProperty("text", "Press");
    std::vector<std::string> asked;
    SetDialogAnswerer([&asked](TDialogRequest& request) {
        asked.push_back(request.Text);
        return int(mrCancel);
    });
    EXPECT_FALSE(Window->CloseProject());
    EXPECT_EQ(asked, std::vector<std::string>{"Save the current project before closing?"});
    Window->SaveProject();
    asked.clear();
    EXPECT_TRUE(Window->CloseProject());
    EXPECT_TRUE(asked.empty());
    Env()->DeleteGlobalRef(button);
}

// The form's window is a transient of the main window (a window manager
// keeps it above it); closed by the user, Edit Form shows it again on top.
TEST_F(TDesignedApplicationTest, FormWindowStaysAboveTheMainWindowAndEditFormBringsItBack)
{
    Window->show();
    NewHello();
    Settle();
    const unsigned long main = static_cast<unsigned long>(Window->winId());
    std::vector<unsigned long> frames;
    EXPECT_TRUE(WaitForEvent("the form's window held above the main window", [&] {
        frames = FindJavaFrames("Hello");
        return frames.size() == 1 && JavaWindowOwner(frames.front()) == main;
    })) << frames.size() << " form windows";
    ASSERT_EQ(frames.size(), 1u);

    // The user closes the form's window and works in the main window.
    const jstring formName = Env()->NewStringUTF("FrmHello");
    const jobject form = CallObject(DesignerObject(), "form",
                                        "(Ljava/lang/String;)LvardaneBlackboxes/panelcraft/DesignForm;", formName);
    ASSERT_NE(form, nullptr);
    const jclass formClass = Env()->GetObjectClass(form);
    const jobject frame = Env()->GetObjectField(form, Env()->GetFieldID(formClass, "frame", "Ljavax/swing/JFrame;"));
    ASSERT_NE(frame, nullptr);
    const jclass frameClass = Env()->GetObjectClass(frame);
    Env()->CallVoidMethod(frame, Env()->GetMethodID(frameClass, "setVisible", "(Z)V"), JNI_FALSE);
    EXPECT_TRUE(WaitForEvent("the form's window hidden", [] { return FindJavaFrames("Hello").empty(); }));
    Window->raise();
    Window->activateWindow();
    Settle();

    QAction* item = Window->Menu("EditForm1")->actions().value(0);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(WaitForEvent("the form's window on top", [&] {
        frames = FindJavaFrames("Hello");
        return frames.size() == 1 && TopWindow() == frames.front();
    })) << frames.size() << " form windows shown";
}

namespace {

std::string JavaText(jstring text)
{
    if (!text)
        return {};
    const char* chars = Env()->GetStringUTFChars(text, nullptr);
    std::string result = chars;
    Env()->ReleaseStringUTFChars(text, chars);
    return result;
}

// Where Java's event thread is now: the names of the methods on its stack
// and its state (Thread.State's name).
struct TJavaEventThreadPlace {
    std::vector<std::string> Methods;
    std::string State;
    bool In(const std::string& word) const
    {
        return std::any_of(Methods.begin(), Methods.end(),
                           [&](const std::string& method) { return method.find(word) != std::string::npos; });
    }
};

TJavaEventThreadPlace JavaEventThreadPlace()
{
    JNIEnv* env = Env();
    const TJniLocalFrame locals(env);
    const jclass threadClass = env->FindClass("java/lang/Thread");
    const jobject all = env->CallStaticObjectMethod(
        threadClass, env->GetStaticMethodID(threadClass, "getAllStackTraces", "()Ljava/util/Map;"));
    const jobject keys = CallObject(all, "keySet", "()Ljava/util/Set;");
    const auto threads = static_cast<jobjectArray>(CallObject(keys, "toArray", "()[Ljava/lang/Object;"));
    TJavaEventThreadPlace place;
    for (jsize i = 0; threads && i < env->GetArrayLength(threads); ++i) {
        const jobject thread = env->GetObjectArrayElement(threads, i);
        if (JavaText(static_cast<jstring>(CallObject(thread, "getName", "()Ljava/lang/String;")))
                .rfind("AWT-EventQueue", 0) != 0)
            continue;
        const auto stack =
            static_cast<jobjectArray>(CallObject(thread, "getStackTrace", "()[Ljava/lang/StackTraceElement;"));
        for (jsize j = 0; stack && j < env->GetArrayLength(stack); ++j)
            place.Methods.push_back(JavaText(static_cast<jstring>(
                CallObject(env->GetObjectArrayElement(stack, j), "getMethodName", "()Ljava/lang/String;"))));
        const jobject state = CallObject(thread, "getState", "()Ljava/lang/Thread$State;");
        place.State = JavaText(static_cast<jstring>(CallObject(state, "name", "()Ljava/lang/String;")));
    }
    return place;
}

} // namespace

// Java's event thread makes a new form's window with the title the form has
// then, while the IDE gives the form its title: held in the middle of
// making the window (AWT's tree lock, as a loaded machine holds it up), the
// window still comes with the title the form was given.
TEST_F(TDesignedApplicationTest, AFormWindowMadeWhileTheFormIsTitledShowsItsTitle)
{
    Window->show();
    NewHello();
    ASSERT_TRUE(WaitForEvent("Hello's form window", [] { return FindJavaFrames("Hello").size() == 1; }));
    Settle();
    JNIEnv* env = Env();
    const jclass canvasClass = env->FindClass("java/awt/Canvas");
    const jobject canvas = env->NewObject(canvasClass, env->GetMethodID(canvasClass, "<init>", "()V"));
    const jobject treeLock = CallObject(canvas, "getTreeLock", "()Ljava/lang/Object;");
    ASSERT_NE(treeLock, nullptr);
    const jclass designerClass = env->GetObjectClass(DesignerObject());
    const jmethodID newForm = env->GetMethodID(designerClass, "NewPanelcraft", "(Ljava/lang/String;ZZ)V");
    const jmethodID setValue =
        env->GetMethodID(designerClass, "SetPropertyValue", "(Ljava/lang/String;Ljava/lang/String;)V");
    // The event thread may be held first in a task queued before (a
    // repaint): that form is left as it comes and another one tried.
    bool caught = false;
    for (int tried = 0; !caught && tried < 20; ++tried) {
        const std::string name = "FrmLate" + std::to_string(tried);
        {
            ASSERT_EQ(env->MonitorEnter(treeLock), JNI_OK);
            const std::unique_ptr<_jobject, std::function<void(jobject)>> held(
                treeLock, [env](jobject lock) { env->MonitorExit(lock); });
            env->CallVoidMethod(DesignerObject(), newForm, env->NewStringUTF(name.c_str()), JNI_FALSE, JNI_FALSE);
            TJavaEventThreadPlace place;
            ASSERT_TRUE(WaitUntil("the event thread held", [&] {
                place = JavaEventThreadPlace();
                return place.State == "BLOCKED";
            }));
            caught = place.In("showForm");
            if (caught)
                env->CallVoidMethod(DesignerObject(), setValue, env->NewStringUTF("title"), env->NewStringUTF("Late"));
        }
        // Its window comes before the next form's is made.
        if (!caught) {
            ASSERT_TRUE(WaitForEvent("the untitled form's window", [&] { return FindJavaFrames(name).size() == 1; }));
        }
    }
    ASSERT_TRUE(caught) << "the event thread was never held making the window";
    EXPECT_TRUE(WaitForEvent("the new form's window titled Late", [] { return FindJavaFrames("Late").size() == 1; }))
        << FindJavaFrames("").size() << " form windows in all";
}

// The form's window opens beside the main window's panels (the project,
// Properties and Events tabs at the left, the palette below), above the
// window; saved, closed and opened again through Recent Files, it is above
// the window again and Forms > Edit Form offers it.
TEST_F(TDesignedApplicationTest, FormWindowOpensBesideThePanelsAndComesBackWithItsProject)
{
    Window->setGeometry(0, 0, 1280, 1000);
    Window->show();
    Settle();
    QRect shown;
    const auto formAboveBesideThePanels = [&] { return HelloFormBesideThePanels(shown); };
    NewHello();
    EXPECT_TRUE(WaitForEvent("the form's window beside the panels, held above the main window",
                             formAboveBesideThePanels))
        << "form at " << RectText(shown) << ", free area " << RectText(FreeArea());
    Window->SaveProject();
    ASSERT_TRUE(Window->CloseProject());
    EXPECT_TRUE(WaitForEvent("the form's window gone", [] { return FindJavaFrames("Hello").empty(); }));
    EXPECT_FALSE(Window->Item("EditForm1")->isEnabled());

    QAction* recent = nullptr;
    for (QAction* item : Window->Menu("RecentFiles1")->actions())
        if (FromQString(item->text()).find("Hello.mpj") != std::string::npos)
            recent = item;
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    ASSERT_NE(Window->GetProject(), nullptr);
    EXPECT_TRUE(Window->Item("EditForm1")->isEnabled());
    ASSERT_EQ(Window->Menu("EditForm1")->actions().size(), 1);
    EXPECT_EQ(FromQString(Window->Menu("EditForm1")->actions().value(0)->text()), "FrmHello");
    EXPECT_TRUE(WaitForEvent("the opened form's window beside the panels, held above the main window",
                             formAboveBesideThePanels))
        << "form at " << RectText(shown) << ", free area " << RectText(FreeArea());
}

// On a loaded machine Java shows the form's window many seconds after the
// form was made: it still opens beside the panels, above the window.
TEST_F(TDesignedApplicationTest, AFormWindowThatShowsLateStillOpensBesideThePanels)
{
    Window->setGeometry(0, 0, 1280, 1000);
    Window->show();
    Settle();
    ASSERT_NO_FATAL_FAILURE(HoldJavaEventThread(8000));
    NewHello();
    const auto start = std::chrono::steady_clock::now();
    QRect shown;
    EXPECT_TRUE(WaitForEvent("the late form's window beside the panels, held above the main window",
                             [&] { return HelloFormBesideThePanels(shown); }))
        << "form at " << RectText(shown);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(6)) << "the form's window came early";
}

// With two forms, every form window opens beside the panels, each through
// its own designer, and as no edit: closing after opening asks nothing.
TEST_F(TDesignedApplicationTest, EveryFormWindowOfAProjectOpensBesideThePanels)
{
    Window->setGeometry(0, 0, 1280, 1000);
    Window->show();
    Settle();
    std::string shown;
    const auto bothBesideThePanels = [&] {
        const std::vector<unsigned long> frames = FindJavaFrames("");
        shown.clear();
        bool beside = frames.size() == 2;
        for (const unsigned long frame : frames) {
            TJavaWindowRect rect;
            beside = JavaWindowRect(frame, rect) && beside;
            const QRect at(rect.Left, rect.Top, rect.Width, rect.Height);
            beside = FreeArea().contains(at) && beside;
            shown += RectText(at) + "; ";
        }
        return beside;
    };
    NewHello();
    Window->Item("NewForm1")->trigger();
    ASSERT_EQ(Window->GetProject()->GetFormCache()->GetCount(), 2);
    EXPECT_TRUE(WaitForEvent("both form windows beside the panels", bothBesideThePanels)) << "forms at " << shown;
    Window->SaveProject();
    ASSERT_TRUE(Window->CloseProject());
    ASSERT_TRUE(WaitForEvent("the form windows gone", [] { return FindJavaFrames("").empty(); }));

    ASSERT_NO_FATAL_FAILURE(OpenHello());
    EXPECT_TRUE(WaitForEvent("both opened form windows beside the panels", bothBesideThePanels)) << "forms at " << shown;
    // The designers put back what a late move of the window would change.
    QTest::qWait(2000);
    EXPECT_TRUE(bothBesideThePanels()) << "forms at " << shown;
    EXPECT_EQ(CloseAnswering(int(mrYes)), std::vector<std::string>{});
}

namespace {

// Started as `korvex Counter.mpj` on a desktop: the tutorial's project on
// the command line, the window shown maximized before the loop that loads
// it, under a window manager, which frames the palette before it is taken
// into its tab.
class TCommandLineProjectOnXTest : public TNewWindowApplicationOnXTest {
protected:
    bool WithWindowManager() const override { return true; }
    void BeforeMake() override
    {
        const std::string project = Folder + "Counter";
        std::filesystem::copy(TestInstallationPath() + "/Tutorials/Counter", project);
        SetProgramArguments({"korvex", project + "/Counter.mpj"});
    }
};

} // namespace

TEST_F(TCommandLineProjectOnXTest, ThePaletteShowsInItsTabFromTheStart)
{
    Window->showMaximized();
    ASSERT_TRUE(WaitForEvent("the project on the command line loaded", [this] { return Window->GetProject() != nullptr; }));
    EXPECT_EQ(Window->GetProject()->GetTitle(), "Counter");
    ASSERT_TRUE(WaitForEvent("the designer's palette", [this] { return Window->GetPaletteWindow() != 0; }));
    EXPECT_EQ(Window->StatusTabs->currentWidget(), Window->PalleteTab) << "the palette's tab is the one shown";
    auto* container = Window->PalleteTab->findChild<QWidget*>("PaletteContainer");
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->isVisible());
    ExpectTabShowsThePalette(*Window);
    EXPECT_EQ(PalettesOnTheDesktop(), 0);

    // A window manager that framed the palette before it was taken into its
    // tab unmaps it when it lets go of it, at a time of its own.
    UnmapAsAnotherClient(Window->GetPaletteWindow());
    ExpectTabShowsThePalette(*Window);
}

namespace {

// The designer on a desktop: a window manager frames every Java frame
// before the IDE takes it in.
class TDesignerOnADesktopTest : public TDesignedApplicationTest {
protected:
    bool WithWindowManager() const override { return true; }
    void TearDown() override
    {
        if (Button)
            Env()->DeleteGlobalRef(Button);
        TDesignedApplicationTest::TearDown();
    }
    // Hello's form window stands beside the panels, the window manager has
    // framed it and Java knows where it stands: the IDE's placing and the
    // frame are over. Where it lies goes to shown.
    bool HelloFormSettled(QRect& shown) const
    {
        if (!HelloFormBesideThePanels(shown))
            return false;
        const TJniLocalFrame locals(Env());
        const jobject frame = HelloFormFrame();
        const jobject insets = frame ? CallObject(frame, "getInsets", "()Ljava/awt/Insets;") : nullptr;
        if (!insets)
            return false;
        JNIEnv* env = Env();
        const jclass insetsClass = env->GetObjectClass(insets);
        const int left = env->GetIntField(insets, env->GetFieldID(insetsClass, "left", "I"));
        const int top = env->GetIntField(insets, env->GetFieldID(insetsClass, "top", "I"));
        return top > 0 && CallInt(frame, "getX") + left == shown.x() && CallInt(frame, "getY") + top == shown.y();
    }
    // The main window shown maximized with the new Hello, its form's window
    // placed beside the panels and framed; where it lies goes to shown.
    void ShowHelloSettled(QRect& shown)
    {
        Window->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
        NewHello();
        ASSERT_TRUE(WaitForEvent("the form's window placed and framed", [&] { return HelloFormSettled(shown); }))
            << "at " << RectText(shown) << ", Hello's windows" << FormWindowsText("Hello");
    }
    // The main window shown maximized with the new Hello, whose form holds
    // a button, selected.
    void ShowHelloWithASelectedButton()
    {
        Window->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
        NewHello();
        Button = Place("javax.swing.JButton", 20, 20);
        ASSERT_NE(Button, nullptr);
        Select(Button);
    }

    // The "..." button of the property's row; while its editor is open,
    // look runs, then the editor's OK takes the value.
    void EditInItsEditor(const std::string& property, const std::string& value, const std::function<void()>& look = {})
    {
        const int row = PropertyRow(property);
        ASSERT_GE(row, 0) << property;
        SetModalAnswerer({});
        const TWhenModalShows editing([&] {
            if (look)
                look();
            JNIEnv* env = Env();
            const jclass cls = env->GetObjectClass(DesignerObject());
            env->CallVoidMethod(DesignerObject(), env->GetMethodID(cls, "propertyEditorOk", "(Ljava/lang/String;)V"),
                                env->NewStringUTF(value.c_str()));
            env->ExceptionClear();
        });
        Window->PropertyGridGridButtonPress(row);
        Settle();
    }

    // The number of colours the screen shows there (an empty box one or two).
    static int ColoursOnScreen(const QRect& place)
    {
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
        QSet<QRgb> seen;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                seen.insert(shot.pixel(x, y));
        return static_cast<int>(seen.size());
    }

    // The "..." editor of the button's preferred size, opened six times,
    // each with another width: it is in its host (and painted, when asked).
    void OpenTheSizesEditorAgainAndAgain(bool painted)
    {
        ASSERT_NO_FATAL_FAILURE(ShowHelloWithASelectedButton());
        for (int time = 1; time <= 6; ++time) {
            SCOPED_TRACE("opened " + std::to_string(time) + " times");
            ::testing::AssertionResult inHost = ::testing::AssertionFailure() << "no host of the editor showed";
            ::testing::AssertionResult isPainted = ::testing::AssertionSuccess();
            EditInItsEditor("preferredSize", std::to_string(100 + time) + ", 30", [&] {
                const QWidget* host = QApplication::activeModalWidget();
                if (!host)
                    return;
                const unsigned long hostWindow = static_cast<unsigned long>(host->winId());
                const unsigned long editor = Window->GetHostedEditorWindow();
                // The window manager lets go a while after the editor was taken in.
                QTest::qWait(700);
                inHost = WaitForEvent("the editor in its host", [&] { return JavaWindowParent(editor) == hostWindow; });
                if (painted)
                    isPainted = WaitForEvent("the editor painted in its host",
                                             [&] { return ColoursOnScreen(host->frameGeometry()) > 3; });
            });
            EXPECT_TRUE(inHost);
            EXPECT_TRUE(isPainted);
            EXPECT_EQ(PlaceOf(Button).Width, 100 + time);
        }
    }

    jobject Button = nullptr;
};

} // namespace

// The "..." editor of a size opens in its host with its field and buttons
// painted (an empty box shows one or two colours), on the screen; its OK
// sizes the control and the grid shows the size.
TEST_F(TDesignerOnADesktopTest, ASizesEditorShowsItsFieldsAndButtonsAndItsOkSizesTheControl)
{
    ASSERT_NO_FATAL_FAILURE(ShowHelloWithASelectedButton());
    const jobject button = Button;
    int colours = 0;
    QRect place;
    bool hosted = false;
    EditInItsEditor("preferredSize", "130, 30", [&] {
        const QWidget* host = QApplication::activeModalWidget();
        hosted = host != nullptr;
        // Java paints a moment after the host shows.
        if (host)
            WaitForEvent("the editor painted in its host", [&] {
                place = host->frameGeometry();
                colours = ColoursOnScreen(place);
                return colours > 3;
            });
    });
    EXPECT_TRUE(hosted);
    EXPECT_GT(colours, 3) << "the editor's host at " << place.x() << "," << place.y() << " " << place.width() << "x"
                          << place.height();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(place));
    const TControlPlace sized = PlaceOf(button);
    EXPECT_EQ(sized.Width, 130);
    EXPECT_EQ(sized.Height, 30);
    EXPECT_EQ(Window->PropertyGridValue("preferredSize"), "130, 30");
}

// Opened again and again, the "..." editor is in its host each time: the
// window manager, which framed it before it was taken in and lets go of it
// at a time of its own, never leaves it on the desktop behind the IDE.
TEST_F(TDesignerOnADesktopTest, ASizesEditorIsInItsHostEachTimeItOpens)
{
    OpenTheSizesEditorAgainAndAgain(false);
}

// Opened again and again, the "..." editor is painted in its host each
// time: under load about one opening in 30 left it an empty grey box, in
// its host at its place and mapped (Java had answered the last Expose from
// a back buffer painted at another size of the frame).
TEST_F(TDesignerOnADesktopTest, ASizesEditorIsPaintedEachTimeItOpens)
{
    OpenTheSizesEditorAgainAndAgain(true);
}

// File > Exit after the "..." editor was used leaves no window of the
// process shown: the event loop ends with the main window.
TEST_F(TDesignerOnADesktopTest, ExitAfterASizesEditorLeavesNoWindowThatKeepsTheProgramRunning)
{
    ASSERT_NO_FATAL_FAILURE(ShowHelloWithASelectedButton());
    const jobject button = Button;
    EditInItsEditor("preferredSize", "130, 30");
    ASSERT_EQ(Window->PropertyGridValue("preferredSize"), "130, 30");
    EXPECT_EQ(PlaceOf(button).Width, 130);

    SetDialogAnswerer([](TDialogRequest&) { return int(mrNo); });
    Window->Item("Exit1")->trigger();
    SetDialogAnswerer({});
    Settle();
    ASSERT_FALSE(Window->isVisible());
    // What Qt counts before it ends the loop on the last window closed.
    std::vector<std::string> shown;
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && !window->transientParent() && window->type() != Qt::ToolTip &&
            window->type() != Qt::Popup)
            shown.push_back(std::string(window->metaObject()->className()) + " '" + FromQString(window->title()) +
                            "'");
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
}

// A window application opened again and again with no edit: closing asks
// nothing and its form comes back exactly as saved. The window manager's
// frame and the IDE's placing of the form's window beside its panels are
// no change of the form.
// The user closes the form's window with its X, as the window manager
// asks Java to: Forms > Edit Form brings it back, and after a second close
// so does a double click on the form in the project tree.
TEST_F(TDesignerOnADesktopTest, AFormWindowClosedByItsXComesBackByEditFormAndByTheProjectTree)
{
    QRect shown;
    ASSERT_NO_FATAL_FAILURE(ShowHelloSettled(shown));
    const auto closeByItsX = [] {
        const std::vector<unsigned long> frames = FindJavaFrames("Hello");
        ASSERT_EQ(frames.size(), 1u);
        CloseAsWindowManager(frames.front());
        ASSERT_TRUE(WaitForEvent("the form's window closed", [] { return FindJavaFrames("Hello").empty(); }));
        Settle();
    };
    // Shown, and what the user sees at its middle, above the main window.
    const auto expectBack = [this](const char* how) {
        std::vector<unsigned long> frames;
        EXPECT_TRUE(WaitForEvent(how, [&] {
            frames = FindJavaFrames("Hello");
            TJavaWindowRect rect;
            return frames.size() == 1 && JavaWindowRect(frames.front(), rect) &&
                   ShowsAt(frames.front(), rect.Left + rect.Width / 2, rect.Top + rect.Height / 2);
        })) << frames.size() << " form windows shown";
        EXPECT_EQ(Window->PropertyGridValue("name"), "FrmHello");
    };

    ASSERT_NO_FATAL_FAILURE(closeByItsX());
    QAction* item = Window->Menu("EditForm1")->actions().value(0);
    ASSERT_NE(item, nullptr);
    item->trigger();
    expectBack("the form's window back by Edit Form");

    ASSERT_NO_FATAL_FAILURE(closeByItsX());
    Window->Item("ProjectView1")->trigger();
    Settle();
    TTreeNode* formNode = nullptr;
    for (TTreeNode* node : Window->AppView->Items().GetNodes())
        if (node->GetText() == "FrmHello" && node->GetParent() && !node->GetParent()->GetParent())
            formNode = node;
    ASSERT_NE(formNode, nullptr);
    Window->AppView->SetSelected(formNode);
    Window->AppViewDblClick();
    expectBack("the form's window back by a double click in the project tree");
}

TEST_F(TDesignerOnADesktopTest, AFormComesBackAsSavedAndOpeningItIsNoEdit)
{
    Window->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
    const auto shownAndSettled = [this] {
        // The window manager frames the window and the IDE places it, each
        // a moment after it shows.
        QRect shown;
        EXPECT_TRUE(WaitForEvent("the form's window placed and framed", [&] { return HelloFormSettled(shown); }))
            << "at " << RectText(shown) << ", free area " << RectText(FreeArea()) << ", Hello's windows"
            << FormWindowsText("Hello");
        Settle();
    };
    NewHello();
    shownAndSettled();
    // Typed where the IDE would not show it: opening it again, the IDE
    // places its window beside the panels.
    for (const auto& [bound, value] : std::vector<std::pair<std::string, std::string>>{
             {"left", "120"}, {"top", "140"}, {"width", "380"}, {"height", "240"}})
        TypeProperty(bound, value);
    const std::string saved = "setBounds(120, 140, 380, 240);";
    const std::vector<std::string> typed = FormCode();
    ASSERT_NE(std::find(typed.begin(), typed.end(), saved), typed.end()) << ::testing::PrintToString(typed);
    Window->SaveProject();
    ASSERT_TRUE(Window->CloseProject());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("opened " + std::to_string(round) + " times");
        ASSERT_TRUE(WaitForEvent("the form's window gone", [] { return FindJavaFrames("Hello").empty(); }));
        ASSERT_NO_FATAL_FAILURE(OpenHello());
        shownAndSettled();
        const std::vector<std::string> code = FormCode();
        EXPECT_NE(std::find(code.begin(), code.end(), saved), code.end()) << ::testing::PrintToString(code);
        // A save of what was opened keeps it as it was.
        if (round == 2)
            Window->SaveProject();
        // Yes saves, as the user would answer: a wrong question leaves its
        // change in the file for the next round.
        EXPECT_TRUE(CloseAnswering(int(mrYes)).empty());
        ASSERT_EQ(Window->GetProject(), nullptr);
    }
}

// Java takes the owner off the form's window each time it sees the window
// manager change the window's state, on a loaded machine long after the
// IDE set it: the window is kept above the main window all the same.
// The main window restored from maximized to its own 800 x 600: the form's
// window placed in the larger one goes beside the panels of the smaller.
TEST_F(TDesignerOnADesktopTest, AFormWindowGoesBesideThePanelsWhenTheMainWindowIsRestored)
{
    QRect shown;
    ASSERT_NO_FATAL_FAILURE(ShowHelloSettled(shown));
    Window->showNormal();
    ASSERT_TRUE(WaitForEvent("the main window restored", [&] { return !Window->isMaximized() && Window->width() < 1000; }));
    QRect now;
    EXPECT_TRUE(WaitForEvent("the form's window beside the panels", [&] { return HelloFormBesideThePanels(now); }))
        << "form" << FormWindowsText("Hello") << ", free area " << RectText(FreeArea());
}

TEST_F(TDesignerOnADesktopTest, AFormWindowWhoseOwnerJavaTakesOffIsKeptAboveTheMainWindow)
{
    QRect shown;
    ASSERT_NO_FATAL_FAILURE(ShowHelloSettled(shown));
    const std::vector<unsigned long> frames = FindJavaFrames("Hello");
    ASSERT_EQ(frames.size(), 1u);
    const auto owner = static_cast<unsigned long>(Window->winId());
    for (int time = 1; time <= 3; ++time) {
        TakeOwnerOffAsAnotherClient(frames.front());
        EXPECT_TRUE(WaitForEvent("the form's window owned again",
                                 [&] { return JavaWindowOwner(frames.front()) == owner; }))
            << "time " << time;
    }
}

// A loaded window manager answers the designer's first placing of the
// form's window, at the form's own place, long after the IDE placed it
// beside the panels: the late answer is no move of the user's, and the
// window goes back beside the panels.
TEST_F(TDesignerOnADesktopTest, ALateAnswerToTheFirstPlacingOfAFormWindowIsNoMoveOfTheUsers)
{
    QRect shown;
    ASSERT_NO_FATAL_FAILURE(ShowHelloSettled(shown));
    Settle();
    const jobject frame = HelloFormFrame();
    ASSERT_NE(frame, nullptr);
    const QPoint placed(CallInt(frame, "getX"), CallInt(frame, "getY"));
    const QPoint own(std::stoi(Window->PropertyGridValue("left")), std::stoi(Window->PropertyGridValue("top")));
    ASSERT_NE(placed, own);
    // Later than any settling of the window.
    HandleEventsFor(2000);
    JNIEnv* env = Env();
    const jclass frameClass = env->GetObjectClass(frame);
    env->CallVoidMethod(frame, env->GetMethodID(frameClass, "setLocation", "(II)V"), own.x(), own.y());
    ASSERT_FALSE(env->ExceptionCheck());
    QRect now;
    EXPECT_TRUE(WaitForEvent("the form's window back where the IDE put it", [&] {
        return QPoint(CallInt(frame, "getX"), CallInt(frame, "getY")) == placed && HelloFormSettled(now) &&
               now == shown;
    })) << "at " << RectText(now) << ", was " << RectText(shown);
    EXPECT_EQ(Window->PropertyGridValue("left"), std::to_string(own.x()));
    EXPECT_EQ(Window->PropertyGridValue("top"), std::to_string(own.y()));
}

// The form's window stands where the IDE showed it, beside the panels, not
// at the form's own place. Edits of the form's
// title and size leave it standing there, the grid's values in sight; an
// edit of its place moves it there.
TEST_F(TDesignerOnADesktopTest, AFormWindowStaysWhereItStandsUntilItsPlaceIsEdited)
{
    Window->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
    Window->PageControl1->setCurrentWidget(Window->Parameters);
    NewHello();
    const auto formWindow = [](const std::string& title, QRect& at) {
        const std::vector<unsigned long> frames = FindJavaFrames(title);
        TJavaWindowRect rect;
        if (frames.size() != 1 || !JavaWindowRect(frames.front(), rect))
            return false;
        at = QRect(rect.Left, rect.Top, rect.Width, rect.Height);
        return true;
    };
    QRect shown;
    // The window manager frames it and the designer settles it.
    ASSERT_TRUE(WaitForEvent("the form's window beside the panels, framed", [&] { return HelloFormSettled(shown); }))
        << "form at " << RectText(shown) << ", free area " << RectText(FreeArea());
    QWidget* view = Window->ScrollBox1->viewport();
    const QRect grid(view->mapToGlobal(QPoint(0, 0)), view->size());
    const jobject frame = HelloFormFrame();
    ASSERT_NE(frame, nullptr);
    const QPoint own(std::stoi(Window->PropertyGridValue("left")), std::stoi(Window->PropertyGridValue("top")));
    ASSERT_NE(QPoint(CallInt(frame, "getX"), CallInt(frame, "getY")), own) << "shown at the form's own place";

    // The grid's pixels on the screen against its own painting.
    const auto gridInSight = [&](std::string& why) {
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(0, grid.x(), grid.y(), grid.width(), grid.height()).toImage();
        const QImage own = view->grab().toImage();
        why = "grid at " + RectText(grid);
        return screen.convertToFormat(QImage::Format_RGB32) == own.convertToFormat(QImage::Format_RGB32);
    };
    const int width = std::stoi(Window->PropertyGridValue("width"));
    struct TEdit {
        std::string Property, Value, Title;
        int Wider;
    };
    for (const TEdit& edit : std::vector<TEdit>{{"title", "Greetings", "Greetings", 0},
                                                {"width", std::to_string(width + 60), "Greetings", 60}}) {
        SCOPED_TRACE(edit.Property);
        TypeProperty(edit.Property, edit.Value);
        QRect now;
        EXPECT_TRUE(WaitForEvent("the edit on the form's window",
                                 [&] { return formWindow(edit.Title, now) && now.width() == shown.width() + edit.Wider; }))
            << RectText(now);
        // The designer would move it back within its settle time.
        HandleEventsFor(2000);
        ASSERT_TRUE(formWindow(edit.Title, now));
        EXPECT_EQ(now.topLeft(), shown.topLeft()) << "at " << RectText(now) << ", was " << RectText(shown);
        std::string why;
        EXPECT_TRUE(WaitForEvent("the grid in sight", [&] { return gridInSight(why); })) << why;
    }

    // Its place typed: the frame goes there, its inside by the window
    // manager's frame below and right of it.
    const QPoint framed = shown.topLeft() - QPoint(CallInt(frame, "getX"), CallInt(frame, "getY"));
    const QPoint to = FreeArea().topLeft() + QPoint(40, 60);
    TypeProperty("left", std::to_string(to.x()));
    TypeProperty("top", std::to_string(to.y()));
    const QPoint moved = to + framed;
    QRect now;
    EXPECT_TRUE(WaitForEvent("the form's window at its typed place",
                             [&] { return formWindow("Greetings", now) && now.topLeft() == moved; }))
        << "at " << RectText(now) << ", not " << moved.x() << "," << moved.y();
}

// The user drags the form's window by its title bar: the grid's left and
// top follow the window, and the Java made for the form puts the program's
// window where the grid says.
TEST_F(TDesignerOnADesktopTest, AFormWindowDraggedShowsItsNewPlaceInTheGridThatTheJavaUses)
{
    Window->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
    NewHello();
    QRect shown;
    ASSERT_TRUE(WaitForEvent("the form's window beside the panels", [&] { return HelloFormBesideThePanels(shown); }))
        << "form at " << RectText(shown) << ", free area " << RectText(FreeArea());
    const jobject frame = HelloFormFrame();
    ASSERT_NE(frame, nullptr);
    const auto framePlace = [&] { return QPoint(CallInt(frame, "getX"), CallInt(frame, "getY")); };
    const auto gridPlace = [&] {
        return QPoint(std::stoi(Window->PropertyGridValue("left")), std::stoi(Window->PropertyGridValue("top")));
    };
    const QPoint before = gridPlace();

    // Until the designer has settled the window it puts it back: the user
    // drags again then.
    const QPoint start = framePlace();
    std::string seen;
    EXPECT_TRUE(WaitForEvent("the grid at the dragged place", [&] {
        const QPoint now = framePlace();
        seen = "frame " + std::to_string(now.x()) + "," + std::to_string(now.y()) + ", grid " +
               std::to_string(gridPlace().x()) + "," + std::to_string(gridPlace().y());
        if (now != start && gridPlace() == now)
            return true;
        if (now == start) {
            QRect inside;
            if (!HelloFormBesideThePanels(inside))
                return false;
            const QPoint title(inside.center().x(), (now.y() + inside.top()) / 2);
            DragOnScreen(title, title + QPoint(60, 40));
        }
        return false;
    })) << seen;
    const QPoint moved = gridPlace();
    EXPECT_NE(moved, before);

    TStringList code;
    Window->GetDesigner()->GetInitCode("FrmHello", &code);
    const std::string bounds = "setBounds(" + std::to_string(moved.x()) + ", " + std::to_string(moved.y()) + ", ";
    EXPECT_NE(code.GetText().find(bounds), std::string::npos) << code.GetText();
}

// The windows page's word on the form's place: the form dragged (its left
// and top set) to the screen's corner, the program's main window still
// opens where the application's Position puts it, by default in the
// middle of the screen; the page names the dialog's captions.
TEST_F(TDesignedApplicationTest, TheProgramsWindowOpensWhereThePositionPutsItAsTheWindowsPageSays)
{
    std::vector<std::string> shown;
    ModalAnswer = [&shown](QWidget& form) {
        if (auto* dialog = dynamic_cast<TfrmNewApplication*>(&form)) {
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->text() == "Position")
                    shown.push_back(Shown(label->text()));
            shown.push_back(Shown(dialog->cbPos->currentText()));
        }
        return AnswerNewApplicationHello(form);
    };
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Window->GetProject(), nullptr);
    Window->GetProject()->SetProjectPath(Folder + "Hello.mpj");
    ASSERT_EQ(shown.size(), 2u) << "the dialog's Position and its default";
    TypeProperty("left", "0");
    TypeProperty("top", "0");
    ASSERT_EQ(Window->PropertyGridValue("left"), "0");
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/windows.html", "properties",
                              {"left", "top", "Tools > Application Properties", shown[0], shown[1]}));

    Window->Build1Click();
    ASSERT_TRUE(std::filesystem::exists(Folder + "FrmHello.class")) << Window->MessageLines().GetText();
    const std::vector<std::string> lines = RunProgram();
    const auto frame = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("frame ", 0) == 0;
    });
    ASSERT_NE(frame, lines.end()) << ::testing::PrintToString(lines);
    std::istringstream words(*frame);
    std::string word;
    int x = 0, y = 0, centreX = 0, centreY = 0;
    words >> word >> x >> y >> word >> centreX >> centreY;
    EXPECT_LE(std::abs(x - centreX), 1) << *frame;
    EXPECT_LE(std::abs(y - centreY), 1) << *frame;
}

// A control renamed in the Properties while the form's inline Java names
// it: the inline Java follows (whole words only, string texts kept), so
// the build still compiles and the program sets the renamed label's text.
TEST_F(TDesignedApplicationTest, ARenamedControlIsRenamedInTheFormsInlineJavaAndTheBuildCompiles)
{
    InstallInlineCodeCache();
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    const jobject label = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(label, nullptr);
    // A quote in a character literal opens no string, an escaped one closes
    // none; a longer name and another object's member are not the control.
    const std::string written = "char quote = '\"'; java.awt.Point _label1$at = new java.awt.Point();\n"
                                "_label1.setText(\"_label1 \\\"\" + _label1.getText() + \" _label1\"); "
                                "// _label1x stays\n"
                                "java.awt.Point spot = _label1$at; spot.x = _label1.getX();";
    const std::string renamed = "char quote = '\"'; java.awt.Point _label1$at = new java.awt.Point();\n"
                                "_sumLabel.setText(\"_label1 \\\"\" + _sumLabel.getText() + \" _label1\"); "
                                "// _label1x stays\n"
                                "java.awt.Point spot = _label1$at; spot.x = _sumLabel.getX();";
    VDInlineCode* code = InlineJavaInInitialize(written);
    ASSERT_NE(code, nullptr);
    TStrings* lines = code->GetUnit()->GetInlineCodeLines(code->GetId());
    ASSERT_NE(lines, nullptr);
    const auto text = [lines] {
        std::string all;
        for (int i = 0; i < lines->GetCount(); ++i)
            all += (i ? "\n" : "") + lines->Get(i);
        return all;
    };
    ASSERT_EQ(text(), written);

    Select(label);
    // Another control's name is refused, saying why, and nothing changes.
    Boxes.clear();
    TypeProperty("name", "button1");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text,
              "\"button1\" cannot be the name: the control button1 of the form FrmHello has it. label1 keeps its name.");
    EXPECT_EQ(Window->PropertyGridValue("name"), "label1");
    EXPECT_EQ(text(), written);

    Boxes.clear();
    TypeProperty("name", "sumLabel");
    EXPECT_TRUE(Boxes.empty());
    ASSERT_EQ(Window->PropertyGridValue("name"), "sumLabel");
    EXPECT_EQ(text(), renamed);
    // The windows page tells of this very rename.
    const std::string page = std::regex_replace(HelpSource("pages/UserManual/windows.html"), std::regex("\\s+"), " ");
    EXPECT_NE(page.find("renaming <b>label1</b> to <b>sumLabel</b> turns <code>_label1</code> into "
                        "<code>_sumLabel</code>"),
              std::string::npos)
        << page;

    Window->Build1Click();
    ASSERT_TRUE(std::filesystem::exists(Folder + "FrmHello.class"))
        << Window->MessageLines().GetText() << FileText(Folder + "FrmHello.java");
    const std::vector<std::string> shown = RunProgram();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& control) {
        return control.find(" _label1 \"") != std::string::npos;
    })) << ::testing::PrintToString(shown);
    Env()->DeleteGlobalRef(button);
    Env()->DeleteGlobalRef(label);
}

// Inline Java whose text the lexer cannot place character for character (a
// page read from the unit's file, not shown yet, whose line ends in a
// carriage return: the editor's store joins it with the line break) is
// not renamed at wrong places: it is kept as it was, and the user is told
// that it still names the control.
TEST_F(TDesignedApplicationTest, ARenameTheInlineJavaCannotTakeIsLeftThereSayingSo)
{
    InstallInlineCodeCache();
    NewHello();
    const jobject label = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(label, nullptr);
    TMosProcedure* initialize = HelloInitialize();
    ASSERT_NE(initialize, nullptr);
    // A page not shown keeps its lines as read, in a plain list.
    VDInlineCode* code = initialize->GetUnit()->NewInlineCodePage(initialize);
    ASSERT_NE(code, nullptr);
    TStrings* lines = code->GetUnit()->GetInlineCodeLines(code->GetId());
    ASSERT_NE(lines, nullptr);
    lines->Clear();
    lines->Add("_label1.setText(\"a\");\r");
    lines->Add("_label1.setText(\"b\");");
    const std::vector<std::string> written = {lines->Get(0), lines->Get(1)};
    ASSERT_EQ(written[0].back(), '\r');

    Select(label);
    Boxes.clear();
    TypeProperty("name", "sumLabel");
    ASSERT_EQ(Window->PropertyGridValue("name"), "sumLabel");
    EXPECT_EQ(lines->Get(0), written[0]);
    EXPECT_EQ(lines->Get(1), written[1]);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtWarning);
    EXPECT_NE(Boxes[0].Text.find("FrmHello still names _label1 in 1 block(s)"), std::string::npos) << Boxes[0].Text;
    Env()->DeleteGlobalRef(label);
}

// The manual's inline Java for a form's control, taken from the page into
// the form's Initialize chart: it builds, and the program's label shows
// the text it sets.
// A label left at the size the designer gave its caption shows whole the
// text the program gives it later (the inline Java of the form's
// Initialize): in the running program it is as wide as that text needs.
// One the user sized keeps the size given.
TEST_F(TDesignedApplicationTest, ALabelAtItsPlacedSizeShowsTheTextTheProgramSetsWhole)
{
    InstallInlineCodeCache();
    NewHello();
    const jobject placed = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(placed, nullptr);
    const jobject sized = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(sized, nullptr);
    TypeProperty("width", "40");
    Env()->DeleteGlobalRef(placed);
    Env()->DeleteGlobalRef(sized);
    ASSERT_NE(InlineJavaInInitialize("_label1.setText(\"Hello Ada\"); _label2.setText(\"Hello Ada\");"), nullptr);

    Window->Build1Click();
    ASSERT_TRUE(std::filesystem::exists(Folder + "FrmHello.class"))
        << Window->MessageLines().GetText() << FileText(Folder + "FrmHello.java");
    const std::vector<std::string> shown = RunProgram();
    // "name x y width height text" and "preferred name width height".
    const auto widths = [&](const std::string& name) {
        std::pair<int, int> actualAndPreferred{-1, -1};
        for (const std::string& line : shown) {
            std::istringstream in(line);
            std::string first;
            int x = 0;
            int y = 0;
            int width = 0;
            in >> first;
            if (first == name && (in >> x >> y >> width))
                actualAndPreferred.first = width;
            else if (first == "preferred" && (in >> first) && first == name && (in >> width))
                actualAndPreferred.second = width;
        }
        return actualAndPreferred;
    };
    const auto [labelWidth, labelNeeds] = widths("label1");
    ASSERT_GT(labelNeeds, 0) << ::testing::PrintToString(shown);
    EXPECT_GE(labelWidth, labelNeeds) << "\"Hello Ada\" is cut off\n" << ::testing::PrintToString(shown);
    EXPECT_EQ(widths("label2").first, 40) << ::testing::PrintToString(shown);
}

// The variables page's click counter, in a button's click handler: with a
// Local of the handler the label shows 1 after three clicks, with a
// Global of the form 3, as the page says.
TEST_F(TDesignedApplicationTest, ACounterLocalToTheHandlerStartsAgainAndAGlobalOneCountsAsTheVariablesPageSays)
{
    const std::string page = std::regex_replace(HelpSource("pages/UserManual/variables.html"), std::regex("\\s+"), " ");
    std::smatch code;
    ASSERT_TRUE(std::regex_search(page, code, std::regex("<code>(_clicks = _clicks \\+ 1;[^<]*)</code>")))
        << "the page shows the counter";
    std::smatch said;
    ASSERT_TRUE(std::regex_search(page, said, std::regex("shows (\\d+) after every click with a Local <i>clicks</i> "
                                                         "of the handler, and ([\\d, ]+) with a Global one")));
    const std::string afterThree = said[2].str().substr(said[2].str().rfind(' ') + 1);
    InstallInlineCodeCache();
    NewHello();
    const jobject button = Place("javax.swing.JButton", 20, 20);
    const jobject label = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(label, nullptr);
    Select(button);
    int row = -1;
    for (int i = 0; i < Window->EventGrid->GetRowCount(); ++i)
        if (Window->EventGrid->GetCellStr(0, i) == "actionPerformed")
            row = i;
    ASSERT_GE(row, 0);
    Window->EventGridGridButtonPress(row);
    VDFlowChart* chart = Window->GetCurrentChart();
    ASSERT_NE(chart, nullptr);
    TMosProcedure* handler = chart->getProcedure();
    chart->setSelected(chart->GetChartEndNode());
    Window->Item("InlineJava")->trigger();
    ASSERT_FALSE(handler->GetUnit()->GetInlineCodes().empty());
    SetInlineCodeText(*handler->GetUnit()->GetInlineCodes().back(), DecodedHtml(code[1].str()));
    const auto clicks = [](std::uint8_t scope) {
        return std::make_unique<TSymbol>(CaptionToIdentifier("clicks"), true, false, false, scope, "Integer",
                                         tcInteger, "clicks");
    };
    const auto labelAfterThreeClicks = [this] {
        Window->Build1Click();
        EXPECT_TRUE(std::filesystem::exists(Folder + "FrmHello.class"))
            << Window->MessageLines().GetText() << FileText(Folder + "FrmHello.java");
        for (const std::string& line : RunProgram("button1", 3))
            if (line.rfind("label1 ", 0) == 0)
                return line.substr(line.rfind(' ') + 1);
        return std::string("(no label)");
    };
    auto local = clicks(scLocal);
    TSymbol* held = local.get();
    ASSERT_TRUE(handler->GetLocals()->AddSymbol(local));
    EXPECT_EQ(labelAfterThreeClicks(), said[1].str()) << FileText(Folder + "FrmHello.java");
    handler->GetLocals()->RemoveSymbol(held);
    auto global = clicks(scPublic);
    ASSERT_TRUE(handler->GetUnit()->GetSymbols()->AddSymbol(global));
    EXPECT_EQ(labelAfterThreeClicks(), afterThree) << FileText(Folder + "FrmHello.java");
    Env()->DeleteGlobalRef(button);
    Env()->DeleteGlobalRef(label);
}

TEST_F(TDesignedApplicationTest, InlineJavaAsTheWindowsPageWritesItSetsTheLabel)
{
    const std::string page = std::regex_replace(HelpSource("pages/UserManual/windows.html"), std::regex("\\s+"), " ");
    std::smatch line;
    ASSERT_TRUE(std::regex_search(page, line, std::regex("<code>(_label1\\.setText\\(\"([^\"]*)\"\\);)</code>")));
    // Units keep their inline code as the IDE's start-up has them keep it.
    InstallInlineCodeCache();
    NewHello();
    const jobject label = Place("javax.swing.JLabel", 20, 90);
    ASSERT_NE(label, nullptr);
    Env()->DeleteGlobalRef(label);
    ASSERT_NE(InlineJavaInInitialize(DecodedHtml(line[1].str())), nullptr);

    Window->Build1Click();
    ASSERT_TRUE(std::filesystem::exists(Folder + "FrmHello.class"))
        << Window->MessageLines().GetText() << FileText(Folder + "FrmHello.java");
    const std::vector<std::string> shown = RunProgram();
    const std::string text = " " + line[2].str();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& control) {
        return control.rfind("label1 ", 0) == 0 && control.size() > text.size() &&
               control.substr(control.size() - text.size()) == text;
    })) << ::testing::PrintToString(shown);
}

namespace {

// Two forms, FrmHello's button click handler holding inline Java that uses
// FrmHello's label and the second form.
class TTwoFormsTest : public TDesignedApplicationTest {
protected:
    void SetUp() override
    {
        TDesignedApplicationTest::SetUp();
        if (IsSkipped())
            return;
        InstallInlineCodeCache();
        NewHello();
        Button = Place("javax.swing.JButton", 20, 20);
        Label = Place("javax.swing.JLabel", 20, 90);
        ASSERT_NE(Label, nullptr);
        Hello = Window->GetDesigner();
        Window->Item("NewForm1")->trigger();
        Settle();
        ASSERT_NE(Window->GetDesigner(), Hello);
        ASSERT_NE(Window->GetDesigner()->GetUnit(), nullptr);
        SecondName = Window->GetDesigner()->GetUnit()->GetName();
        ASSERT_EQ(SecondName, "VDForm Hello 0");
        ClickInFormWindow(*Hello, "FrmHello", Button);
        ASSERT_EQ(Window->GetDesigner(), Hello);
        Code = InlineJavaInHandler(HandlerJava);
        ASSERT_NE(Code, nullptr);
    }
    void TearDown() override
    {
        for (const jobject held : {Button, Label})
            if (held)
                Env()->DeleteGlobalRef(held);
        TDesignedApplicationTest::TearDown();
    }
    bool IsSkipped() const { return ::testing::Test::IsSkipped(); }
    // Inline Java at the end of the button's click handler, whose page opens.
    VDInlineCode* InlineJavaInHandler(const std::string& text)
    {
        Select(Button);
        int row = -1;
        for (int i = 0; i < Window->EventGrid->GetRowCount(); ++i)
            if (Window->EventGrid->GetCellStr(0, i) == "actionPerformed")
                row = i;
        if (row < 0)
            return nullptr;
        Window->EventGridGridButtonPress(row);
        VDFlowChart* chart = Window->GetCurrentChart();
        if (!chart)
            return nullptr;
        chart->setSelected(chart->GetChartEndNode());
        TMosUnit* unit = Window->GetProject()->FindUnit("FrmHello");
        const std::size_t before = unit->GetInlineCodes().size();
        Window->Item("InlineJava")->trigger();
        if (unit->GetInlineCodes().size() == before)
            return nullptr;
        VDInlineCode* code = unit->GetInlineCodes().back().get();
        SetInlineCodeText(*code, text);
        return code;
    }
    // Delete on the designer's selection, its question answered so; the
    // questions asked.
    std::vector<std::string> DeleteSelectionAnswering(int answer)
    {
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return answer;
        });
        JNIEnv* env = Env();
        const jclass cls = env->GetObjectClass(DesignerObject());
        env->CallVoidMethod(DesignerObject(), env->GetMethodID(cls, "deleteSelection", "()V"));
        env->DeleteLocalRef(cls);
        Settle();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return int(mrOk);
        });
        return asked;
    }
    // File > Remove Unit from Project of the unit, the question answered
    // so (a save question after it, No); the questions asked.
    std::vector<std::string> RemoveUnitAnswering(const std::string& name, int answer)
    {
        ModalAnswer = [&name](QWidget& form) {
            auto* dialog = dynamic_cast<TVDUnitSelect*>(&form);
            if (!dialog)
                return int(mrCancel);
            for (int i = 0; i < dialog->UnitList->Items().GetCount(); ++i)
                if (dialog->UnitList->Items().Get(i) == name)
                    dialog->UnitList->SetItemIndex(i);
            return int(mrOk);
        };
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return asked.size() == 1 ? answer : int(mrNo);
        });
        Window->Item("RemoveUnit2")->trigger();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return int(mrOk);
        });
        ModalAnswer = {};
        return asked;
    }
    bool BuiltCompletely() const
    {
        return Window->MessageLines().GetText().find("Building Complete") != std::string::npos;
    }
    // The program's lines when run by the probe from the class path given.
    std::vector<std::string> RunProgramFrom(const std::string& classPath, const std::string& click)
    {
        const std::string probe = Path("probe");
        std::filesystem::create_directories(probe);
        WriteFile(probe + "/Probe.java", ProbeSource);
        const std::string bin = "'" + TestInstallationPath() + "/JRE/bin/";
        const auto [compiled, status] = RunCommand(bin + "javac' -d '" + probe + "' '" + probe + "/Probe.java'");
        EXPECT_EQ(status, 0) << compiled;
        const auto [output, ran] =
            RunCommand(bin + "java' -Dkorvex.test.waitMs=" + std::to_string(EventWaitMilliseconds()) + " -cp '" +
                       probe + ":" + classPath + ":" + TestInstallationPath() +
                       "/classes/VardaneBlackboxes.jar' Probe Hello " + click + " 2>&1");
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static constexpr const char* HandlerJava = "_label1.setText(\"Hi\");\nVDForm_Hello_0 second = null;";
    jobject Button = nullptr;
    jobject Label = nullptr;
    CPanelcraft* Hello = nullptr;
    std::string SecondName;
    VDInlineCode* Code = nullptr;
};

} // namespace

// A form that only a handler's inline Java uses is removed after a question
// that names that use; No keeps it. Removed, its old files stay in the
// project folder, yet the build refuses, naming the unit and the line that
// uses it; without that use it builds, and the IDE's classes and the
// distributed JAR run alike.
TEST_F(TTwoFormsTest, AFormUsedOnlyByInlineJavaAsksFirstAndTheBuildNeverUsesItsLeftFiles)
{
    Window->Build1Click();
    ASSERT_TRUE(BuiltCompletely()) << Window->MessageLines().GetText();
    ASSERT_TRUE(std::filesystem::exists(Folder + "VDForm_Hello_0.class"));

    const std::string question = "VDForm Hello 0 is used by the inline Java of FrmHello.button1_actionPerformed, "
                                 "line 2. Removed, the program no longer builds where it is used. Remove Unit: "
                                 "VDForm Hello 0?";
    EXPECT_EQ(RemoveUnitAnswering(SecondName, mrNo), std::vector<std::string>{question});
    ASSERT_NE(Window->GetProject()->FindUnit(SecondName), nullptr);
    const std::vector<std::string> asked = RemoveUnitAnswering(SecondName, mrYes);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], question);
    ASSERT_EQ(Window->GetProject()->FindUnit(SecondName), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Folder + "VDForm_Hello_0.java")) << "the user's files are kept";
    EXPECT_TRUE(std::filesystem::exists(Folder + "VDForm_Hello_0.class"));

    Boxes.clear();
    Window->Build1Click();
    const std::string refusal = "The program uses VDForm Hello 0, which is not in the project: the inline Java of "
                                "FrmHello.button1_actionPerformed, line 2.";
    EXPECT_FALSE(BuiltCompletely()) << Window->MessageLines().GetText();
    EXPECT_NE(Window->MessageLines().GetText().find(refusal), std::string::npos) << Window->MessageLines().GetText();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, refusal);
    EXPECT_FALSE(Window->Item("Distribute1")->isEnabled()) << "no JAR of the classes an earlier build left";

    SetInlineCodeText(*Code, "_label1.setText(\"Hi\");");
    Window->Build1Click();
    ASSERT_TRUE(BuiltCompletely()) << Window->MessageLines().GetText();
    const std::string jar = Path("dist") + "/Hello.jar";
    std::filesystem::create_directories(Path("dist"));
    SetFileDialogAnswerer([&jar](TFileDialogRequest& request) {
        request.Files = {jar};
        return true;
    });
    Window->Item("Distribute1")->trigger();
    SetFileDialogAnswerer({});
    ASSERT_TRUE(std::filesystem::exists(jar));
    const auto shows = [](const std::vector<std::string>& lines) {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("label1 ", 0) == 0 && line.ends_with(" Hi");
        });
    };
    const std::vector<std::string> fromFolder = RunProgramFrom(Folder, "button1");
    EXPECT_TRUE(shows(fromFolder)) << ::testing::PrintToString(fromFolder);
    const std::vector<std::string> fromJar = RunProgramFrom(jar, "button1");
    EXPECT_TRUE(shows(fromJar)) << ::testing::PrintToString(fromJar);
}

// javac is the oracle: the program's Java as the last build wrote it still
// names the removed form, whose ".java" and ".class" lie in the project
// folder; compiled as the build compiles it, javac does not find it.
TEST_F(TTwoFormsTest, TheCompilerDoesNotFindARemovedFormsFilesLeftInTheFolder)
{
    Window->Build1Click();
    ASSERT_TRUE(BuiltCompletely()) << Window->MessageLines().GetText();
    ASSERT_FALSE(RemoveUnitAnswering(SecondName, mrYes).empty());
    ASSERT_EQ(Window->GetProject()->FindUnit(SecondName), nullptr);
    ASSERT_TRUE(std::filesystem::exists(Folder + "VDForm_Hello_0.java"));
    ASSERT_TRUE(std::filesystem::exists(Folder + "VDForm_Hello_0.class"));
    ASSERT_NE(FileText(Folder + "FrmHello.java").find("VDForm_Hello_0 second"), std::string::npos);

    EXPECT_FALSE(Window->CompileUnit(Window->GetProject()->FindUnit("FrmHello")));
    const std::string messages = Window->MessageLines().GetText();
    EXPECT_NE(messages.find("FrmHello.java"), std::string::npos) << messages;
    EXPECT_NE(messages.find("cannot find symbol"), std::string::npos) << messages;
    EXPECT_NE(messages.find("VDForm_Hello_0"), std::string::npos) << messages;
}

// Delete on a control that the handler's inline Java uses asks first,
// naming the use; No keeps the control on its form and in the unit.
TEST_F(TTwoFormsTest, DeletingAControlThatInlineJavaUsesAsksFirst)
{
    Select(Label);
    for (const int answer : {int(mrNo), int(mrYes)}) {
        Select(Label);
        const std::vector<std::string> asked = DeleteSelectionAnswering(answer);
        ASSERT_EQ(asked.size(), 1u) << answer;
        EXPECT_EQ(asked[0], "label1 is used by the inline Java of FrmHello.button1_actionPerformed, line 1. Deleted, "
                            "the program no longer builds where it is used. Delete label1?");
        const jobject still = FormComponent("label1");
        EXPECT_EQ(still != nullptr, answer == mrNo) << answer;
        if (still)
            Env()->DeleteGlobalRef(still);
        EXPECT_EQ(Window->GetProject()->FindUnit("FrmHello")->GetSymbols()->FindByName(CaptionToIdentifier("label1")) !=
                      nullptr,
                  answer == mrNo)
            << answer;
    }
}

// Edit > Delete does what the Delete key does to a control that a chart,
// inline Java or nothing uses: a use is asked about, naming it; No, or the
// box closed, keeps the control and its variable; Yes deletes, as a delete
// nothing asks about does.
TEST_F(TTwoFormsTest, EditDeleteAsksAsTheDeleteKeyDoesAboutAControlsUseAndNoKeepsIt)
{
    enum TUse { Unused, ByChart, ByInlineJava };
    struct TRow {
        bool ByMenu;
        TUse Use;
        int Answer;
    };
    std::vector<TRow> rows;
    for (const bool byMenu : {true, false})
        for (const TUse use : {Unused, ByChart, ByInlineJava})
            for (const int answer : {int(mrNo), int(mrCancel), int(mrYes)})
                if (use != Unused || answer == mrYes)
                    rows.push_back({byMenu, use, answer});
    TMosUnit* hello = Window->GetProject()->FindUnit("FrmHello");
    int y = 20;
    for (const TRow& row : rows) {
        const jobject label = Place("javax.swing.JLabel", 220, y += 15);
        ASSERT_NE(label, nullptr);
        const std::string name = CallText(label, "getName");
        const std::string what = std::string(row.ByMenu ? "Edit > Delete" : "the Delete key") + " on " + name +
                                 ", answered " + std::to_string(row.Answer);
        std::vector<std::string> question;
        if (row.Use == ByChart) {
            ASSERT_NE(AddSetTextHandler(Button, "Hi", name), nullptr) << what;
            question = {name + " is used by the chart of FrmHello.button1_actionPerformed. Deleted, the program no "
                               "longer builds where it is used. Delete " + name + "?"};
        } else if (row.Use == ByInlineJava) {
            SetInlineCodeText(*Code, std::string(HandlerJava) + "\n" + CaptionToIdentifier(name) + ".setText(\"Hi\");");
            question = {name + " is used by the inline Java of FrmHello.button1_actionPerformed, line 3. Deleted, the "
                               "program no longer builds where it is used. Delete " + name + "?"};
        }
        ClickInFormWindow(*Hello, "FrmHello", label);
        ASSERT_EQ(Window->PropertyGridValue("name"), name) << what;
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, &row](TDialogRequest& request) {
            asked.push_back(request.Text);
            return row.Answer;
        });
        if (row.ByMenu) {
            EXPECT_TRUE(Window->Item("Delete1")->isEnabled()) << what;
            Window->Item("Delete1")->trigger();
        } else {
            // As the form window's glass pane hands the key over.
            const TJniLocalFrame locals(Env());
            const jobject form = CallObject(DesignerObject(), "form",
                                            "(Ljava/lang/String;)LvardaneBlackboxes/panelcraft/DesignForm;",
                                            Env()->NewStringUTF("FrmHello"));
            ASSERT_NE(form, nullptr);
            const jclass cls = Env()->GetObjectClass(DesignerObject());
            Env()->CallVoidMethod(DesignerObject(),
                                  Env()->GetMethodID(cls, "deleteSelected", "(LvardaneBlackboxes/panelcraft/DesignForm;)V"),
                                  form);
            ASSERT_FALSE(Env()->ExceptionCheck()) << what;
        }
        Settle();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return int(mrOk);
        });
        EXPECT_EQ(asked, question) << what;
        const bool kept = row.Answer != mrYes;
        const jobject still = FormComponent(name.c_str());
        EXPECT_EQ(still != nullptr, kept) << what;
        if (still)
            Env()->DeleteGlobalRef(still);
        EXPECT_EQ(hello->GetSymbols()->FindByName(CaptionToIdentifier(name)) != nullptr, kept) << what;
        EXPECT_EQ(Window->PropertyGridValue("name"), kept ? name : "FrmHello") << what;
        Env()->DeleteGlobalRef(label);
        // A control placed later may take the name again.
        SetInlineCodeText(*Code, HandlerJava);
    }
}

// The main form removed (asked, Yes): the question says it is the main
// form, and the build refuses saying the program has none, never with
// the compiler's words about generated code.
TEST_F(TTwoFormsTest, RemovingTheMainFormSaysSoAndTheBuildRefusesWithoutIt)
{
    SetInlineCodeText(*Code, "int unused = 0;");
    const std::vector<std::string> asked = RemoveUnitAnswering("FrmHello", mrYes);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], "FrmHello is the program's main form, which Hello's Run creates: removed, the program has "
                        "no main form and does not build. Remove Unit: FrmHello?");
    ASSERT_EQ(Window->GetProject()->FindUnit("FrmHello"), nullptr);
    const auto runShows = [this] {
        std::vector<std::string> shown;
        for (TMosProcedure* procedure : Window->GetProject()->GetMainUnit()->GetProcedures())
            if (procedure->GetCaption() == "Run" && procedure->GetPeer() && procedure->GetPeer()->GetChartModel())
                for (const VDFlowNodeModel* node : procedure->GetPeer()->GetChartModel()->GetNodes())
                    shown.push_back(node->Description);
        return shown;
    };
    const std::vector<std::string> run = runShows();
    EXPECT_TRUE(std::none_of(run.begin(), run.end(), [](const std::string& text) {
        return text.find("Main Form") != std::string::npos;
    })) << ::testing::PrintToString(run);
    EXPECT_EQ(run.size(), 2u) << "Start and End stay: " << ::testing::PrintToString(run);
    Boxes.clear();
    Window->Build1Click();
    const std::string messages = Window->MessageLines().GetText();
    EXPECT_FALSE(BuiltCompletely()) << messages;
    EXPECT_NE(messages.find("The program has no main form: FrmHello, which Hello's Run creates, is not in the "
                            "project."),
              std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("UNKNOWN"), std::string::npos) << messages;
    EXPECT_EQ(Boxes.size(), 1u);
}

// A form that another form's inline Java names is renamed only after a
// question that names the use; No keeps its name.
TEST_F(TTwoFormsTest, RenamingAFormThatInlineJavaUsesAsksFirst)
{
    CPanelcraft* second = Window->GetProject()->GetFormCache()->GetDesigner(Window->GetProject()->FindUnit(SecondName));
    ASSERT_NE(second, nullptr);
    for (const int answer : {int(mrNo), int(mrYes)}) {
        ClickInFormWindow(*second, Window->GetProject()->FindUnit(SecondName) ? SecondName : "Greeter", nullptr);
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return answer;
        });
        TypeProperty("name", "Greeter");
        SetDialogAnswerer({});
        ASSERT_EQ(asked.size(), 1u) << answer;
        EXPECT_EQ(asked[0], "VDForm Hello 0 is used by the inline Java of FrmHello.button1_actionPerformed, line 2. "
                            "Renamed, the program no longer builds where it is used. Rename VDForm Hello 0 to "
                            "Greeter?");
        EXPECT_EQ(Window->GetProject()->FindUnit(SecondName) != nullptr, answer == mrNo) << answer;
        EXPECT_EQ(Window->GetProject()->FindUnit("Greeter") != nullptr, answer == mrYes) << answer;
    }
}

// A control of one form that the other form's handler reaches through an
// object of the first form's class is deleted only after a question that
// names that line (the handler's own "_label1" is its own form's); No
// keeps it, and after Yes the build refuses before javac, naming the
// control as the user knows it.
TEST_F(TTwoFormsTest, DeletingAControlAnotherFormsHandlerUsesThroughAnInstanceAsksFirst)
{
    TMosUnit* secondUnit = Window->GetProject()->FindUnit(SecondName);
    CPanelcraft* second = Window->GetProject()->GetFormCache()->GetDesigner(secondUnit);
    ASSERT_NE(second, nullptr);
    ClickInFormWindow(*second, SecondName, nullptr);
    ASSERT_EQ(Window->GetDesigner(), second);
    const jobject label = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(secondUnit->GetSymbols()->FindByName(CaptionToIdentifier("label1")), nullptr);
    SetInlineCodeText(*Code, std::string(HandlerJava) + "\nsecond._label1.setText(\"Hi\");");
    for (const int answer : {int(mrNo), int(mrYes)}) {
        ClickInFormWindow(*second, SecondName, label);
        const std::vector<std::string> asked = DeleteSelectionAnswering(answer);
        ASSERT_EQ(asked.size(), 1u) << answer;
        EXPECT_EQ(asked[0], "label1 is used by the inline Java of FrmHello.button1_actionPerformed, line 3. Deleted, "
                            "the program no longer builds where it is used. Delete label1?");
        EXPECT_EQ(secondUnit->GetSymbols()->FindByName(CaptionToIdentifier("label1")) != nullptr, answer == mrNo)
            << answer;
    }
    Env()->DeleteGlobalRef(label);

    Boxes.clear();
    Window->Build1Click();
    const std::string refusal = "The program uses VDForm Hello 0.label1, which is not in the project: the inline "
                                "Java of FrmHello.button1_actionPerformed, line 3.";
    const std::string messages = Window->MessageLines().GetText();
    EXPECT_FALSE(BuiltCompletely()) << messages;
    EXPECT_NE(messages.find(refusal), std::string::npos) << messages;
    EXPECT_EQ(messages.find("cannot find symbol"), std::string::npos) << messages;
}

// A form's new name that the project refuses is refused at once: nobody is
// first asked about the form's uses.
TEST_F(TTwoFormsTest, AFormsRenameChecksTheNameBeforeAskingAboutItsUses)
{
    CPanelcraft* second = Window->GetProject()->GetFormCache()->GetDesigner(Window->GetProject()->FindUnit(SecondName));
    ASSERT_NE(second, nullptr);
    ClickInFormWindow(*second, SecondName, nullptr);
    std::vector<std::string> asked;
    SetDialogAnswerer([&asked](TDialogRequest& request) {
        asked.push_back(request.Text);
        return int(mrYes);
    });
    TypeProperty("name", "FrmHello");
    SetDialogAnswerer({});
    ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(asked);
    EXPECT_NE(asked[0].rfind(SecondName + " is used by", 0), 0u) << asked[0];
    EXPECT_NE(Window->GetProject()->FindUnit(SecondName), nullptr);
}

// A control's rename follows its own form's charts and Java; the other
// form's handler that reaches it through an object of its form does not:
// the rename asks first, naming that line, and after Yes the build
// refuses before javac.
TEST_F(TTwoFormsTest, RenamingAControlAnotherFormsHandlerUsesThroughAnInstanceAsksFirst)
{
    TMosUnit* secondUnit = Window->GetProject()->FindUnit(SecondName);
    CPanelcraft* second = Window->GetProject()->GetFormCache()->GetDesigner(secondUnit);
    ASSERT_NE(second, nullptr);
    ClickInFormWindow(*second, SecondName, nullptr);
    const jobject label = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(label, nullptr);
    SetInlineCodeText(*Code, std::string(HandlerJava) + "\nsecond._label1.setText(\"Hi\");");
    for (const int answer : {int(mrNo), int(mrYes)}) {
        ClickInFormWindow(*second, SecondName, label);
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return answer;
        });
        TypeProperty("name", "greeting");
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return int(mrOk);
        });
        ASSERT_EQ(asked.size(), 1u) << answer;
        EXPECT_EQ(asked[0], "label1 is used by the inline Java of FrmHello.button1_actionPerformed, line 3. Renamed, "
                            "the program no longer builds where it is used. Rename label1 to greeting?");
        EXPECT_EQ(secondUnit->GetSymbols()->FindByName(CaptionToIdentifier("label1")) != nullptr, answer == mrNo)
            << answer;
    }
    Env()->DeleteGlobalRef(label);
    Window->Build1Click();
    const std::string messages = Window->MessageLines().GetText();
    EXPECT_FALSE(BuiltCompletely()) << messages;
    EXPECT_NE(messages.find("The program uses VDForm Hello 0.label1, which is not in the project: the inline Java of "
                            "FrmHello.button1_actionPerformed, line 3."),
              std::string::npos)
        << messages;
}

namespace {

// The second form with a label1 of its own; a use of the form or of that
// control stands in one place of the project.
class TTwoFormsUsesTest : public TTwoFormsTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override
    {
        TTwoFormsTest::SetUp();
        if (IsSkipped())
            return;
        Second = Window->GetProject()->FindUnit(SecondName);
        ASSERT_NE(Second, nullptr);
        SecondDesigner = Window->GetProject()->GetFormCache()->GetDesigner(Second);
        ASSERT_NE(SecondDesigner, nullptr);
        ClickInFormWindow(*SecondDesigner, SecondName, nullptr);
        SecondLabel = Place("javax.swing.JLabel", 20, 20);
        ASSERT_NE(SecondLabel, nullptr);
        ASSERT_NE(LabelSymbol(), nullptr);
        // The handler's own Java names neither.
        SetInlineCodeText(*Code, "int unused = 0;");
    }
    void TearDown() override
    {
        if (SecondLabel)
            Env()->DeleteGlobalRef(SecondLabel);
        TTwoFormsTest::TearDown();
    }

public:
    // What the table's rows use to place their uses.
    using TTwoFormsTest::Code;
    using TTwoFormsTest::ModalAnswer;
    using TTwoFormsTest::Path;
    using TTwoFormsTest::Window;
    TSymbol* LabelSymbol() const { return Second->GetSymbols()->FindByName(CaptionToIdentifier("label1")); }
    TMosProcedure* Handler() const
    {
        for (TMosProcedure* procedure : Window->GetProject()->FindUnit("FrmHello")->GetProcedures())
            if (procedure->GetName() == "button1_actionPerformed")
                return procedure;
        return nullptr;
    }
    // The second form's procedure Tick, its page opened once.
    TMosProcedure* Tick()
    {
        for (TMosProcedure* procedure : Second->GetProcedures())
            if (procedure->GetName() == "tick")
                return procedure;
        TMosProcedure* tick = Second->CreateProcedure("tick", "Tick", false, false, acPublic, nullptr);
        Window->OpenProcedurePage(tick);
        return tick;
    }
    // A member of the unit, of the class; its reference.
    static std::string Member(TMosUnit& unit, const std::string& name, const std::string& className)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, false, scPrivate, className, tcClass, name);
        EXPECT_TRUE(unit.GetSymbols()->AddSymbol(symbol)) << name;
        TSymbol* added = unit.GetSymbols()->FindByName(name);
        return added ? added->GetReference() : std::string();
    }
    // A Put element at the end of the procedure's chart, putting the value
    // (a token text) into a new label member of its unit.
    void PutLabel(TMosProcedure* procedure, const std::string& value)
    {
        ASSERT_NE(procedure, nullptr);
        const std::string target = Member(*procedure->GetUnit(), "shown", "javax.swing.JLabel");
        VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel();
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(chart->GetFirstNode(), nullptr);
        chart->InsertElement("Put", "put", chart->GetFirstNode()->GetNext(), 0, veAssignment,
                             "(" + target + "=" + value + ")");
    }
    // FrmHello's member other, an object of the second form's class.
    std::string Other() { return Member(*Window->GetProject()->FindUnit("FrmHello"), "other", SecondName); }
    void InlineJava(TMosProcedure* procedure, const std::string& text)
    {
        VDInlineCode* code = procedure->GetUnit()->NewInlineCodePage(procedure);
        ASSERT_NE(code, nullptr);
        VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel();
        chart->InsertInlineCode(std::to_string(code->GetId()), code->GetId(), chart->GetFirstNode()->GetNext());
        SetInlineCodeText(*code, text);
    }

protected:
    // Delete on the second form's label1, the question answered so.
    std::vector<std::string> DeleteLabel(int answer)
    {
        ClickInFormWindow(*SecondDesigner, SecondName, SecondLabel);
        return DeleteSelectionAnswering(answer);
    }

    TMosUnit* Second = nullptr;
    CPanelcraft* SecondDesigner = nullptr;
    jobject SecondLabel = nullptr;
};

struct TDesignedUse {
    bool Control; // the second form's label1; else the second form
    const char* Place;
    std::function<void(TTwoFormsUsesTest&)> Use;
    const char* Where;
    // Why no such use can stand; the row is not run.
    const char* Impossible = nullptr;
};

const std::vector<TDesignedUse>& DesignedUses()
{
    static const std::vector<TDesignedUse> rows = {
        {true, "a chart element of its own form",
         [](TTwoFormsUsesTest& t) { t.PutLabel(t.Tick(), t.LabelSymbol()->GetReference()); },
         "the chart of VDForm Hello 0.Tick"},
        {true, "a chart element of another form's handler through an instance",
         [](TTwoFormsUsesTest& t) {
             const std::string other = t.Other();
             t.PutLabel(t.Handler(), other + "." + t.LabelSymbol()->GetReference());
         },
         "the chart of FrmHello.button1_actionPerformed"},
        {true, "inline Java of its own form",
         [](TTwoFormsUsesTest& t) { t.InlineJava(t.Tick(), "_label1.setText(\"x\");"); },
         "the inline Java of VDForm Hello 0.Tick, line 1"},
        {true, "another form's handler through an instance",
         [](TTwoFormsUsesTest& t) {
             SetInlineCodeText(*t.Code, "VDForm_Hello_0 second = null;\nsecond._label1.setText(\"Hi\");");
         },
         "the inline Java of FrmHello.button1_actionPerformed, line 2"},
        {true, "a Java class unit",
         [](TTwoFormsUsesTest& t) {
             MakeJavaClassUnit(*t.Window, t.ModalAnswer, "Client",
                               {"public class Client {", "  void f(VDForm_Hello_0 form) {",
                                "    form._label1.setText(\"x\");", "  }", "}"});
         },
         "the Java of Client, line 3"},
        {true, "a loaded Java file",
         [](TTwoFormsUsesTest& t) {
             LoadJavaFileUnit(*t.Window, t.Path("Loaded.java"),
                              {"class Loaded {",
                               "  static void f(VDForm_Hello_0 form) { form._label1.setText(\"x\"); }", "}"});
         },
         "the Java of Loaded, line 2"},
        {false, "a chart element", {}, nullptr,
         "a chart names a form only through a variable of its class, the next row"},
        {false, "a variable of another form", [](TTwoFormsUsesTest& t) { t.Other(); },
         "the variable other of FrmHello"},
        {false, "inline Java of its own form", {}, nullptr, "its own Java goes with the form"},
        {false, "another form's handler",
         [](TTwoFormsUsesTest& t) { SetInlineCodeText(*t.Code, "int a = 0;\nVDForm_Hello_0 second = null;"); },
         "the inline Java of FrmHello.button1_actionPerformed, line 2"},
        {false, "a Java class unit",
         [](TTwoFormsUsesTest& t) {
             MakeJavaClassUnit(*t.Window, t.ModalAnswer, "Client",
                               {"public class Client {", "  VDForm_Hello_0 form = null;", "}"});
         },
         "the Java of Client, line 2"},
        {false, "a loaded Java file",
         [](TTwoFormsUsesTest& t) {
             LoadJavaFileUnit(*t.Window, t.Path("Loaded.java"),
                              {"class Loaded {", "  Object o = new VDForm_Hello_0();", "}"});
         },
         "the Java of Loaded, line 2"},
    };
    return rows;
}

} // namespace

// Each place a use of a form or of one of its controls can stand: Delete
// of the control, or Remove Unit of the form, asks naming the use as the
// tree and the pages name it, No changes nothing, and after Yes the build
// refuses in the same words before javac is asked.
TEST_P(TTwoFormsUsesTest, TheCommandAsksNamingTheUseAndTheBuildRefusesWhatIsGone)
{
    const TDesignedUse& row = DesignedUses()[GetParam()];
    SCOPED_TRACE(std::string(row.Control ? "label1: " : "form: ") + row.Place);
    if (row.Impossible)
        GTEST_SKIP() << row.Impossible;
    ASSERT_NO_FATAL_FAILURE(row.Use(*this));
    const std::string name = row.Control ? "label1" : SecondName;
    const std::string question =
        name + " is used by " + row.Where +
        (row.Control ? ". Deleted, the program no longer builds where it is used. Delete label1?"
                     : ". Removed, the program no longer builds where it is used. Remove Unit: " + SecondName + "?");
    const auto command = [&](int answer) {
        std::vector<std::string> asked = row.Control ? DeleteLabel(answer) : RemoveUnitAnswering(SecondName, answer);
        // Remove Unit asks to save the unit after it.
        asked.resize(std::min<std::size_t>(asked.size(), 1));
        return asked;
    };
    const auto there = [&] { return row.Control ? LabelSymbol() != nullptr : Window->GetProject()->FindUnit(SecondName) != nullptr; };
    EXPECT_EQ(command(mrNo), std::vector<std::string>{question});
    EXPECT_TRUE(there()) << "No changes nothing";
    EXPECT_EQ(command(mrYes), std::vector<std::string>{question});
    EXPECT_FALSE(there());

    Boxes.clear();
    Window->Build1Click();
    const std::string refusal =
        "The program uses " + SecondName + (row.Control ? ".label1" : "") + ", which is not in the project: " + row.Where + ".";
    const std::string messages = Window->MessageLines().GetText();
    EXPECT_FALSE(BuiltCompletely()) << messages;
    EXPECT_NE(messages.find(refusal), std::string::npos) << messages;
    EXPECT_EQ(messages.find("cannot find symbol"), std::string::npos) << messages;
    EXPECT_EQ(Boxes.size(), 1u);
    if (!Boxes.empty()) {
        EXPECT_EQ(Boxes[0].Text, refusal);
    }
}

// A chart names a control it reaches through an object by the control's
// id: renamed, the chart follows, so the rename asks nothing and the
// program still builds, naming the new name.
TEST_F(TTwoFormsTest, AChartReachingAControlThroughAnInstanceFollowsItsRename)
{
    TMosUnit* secondUnit = Window->GetProject()->FindUnit(SecondName);
    CPanelcraft* second = Window->GetProject()->GetFormCache()->GetDesigner(secondUnit);
    ASSERT_NE(second, nullptr);
    ClickInFormWindow(*second, SecondName, nullptr);
    const jobject label = Place("javax.swing.JLabel", 20, 20);
    ASSERT_NE(label, nullptr);
    TSymbol* symbol = secondUnit->GetSymbols()->FindByName(CaptionToIdentifier("label1"));
    ASSERT_NE(symbol, nullptr);
    SetInlineCodeText(*Code, "int unused = 0;");
    TMosUnit* hello = Window->GetProject()->FindUnit("FrmHello");
    const auto member = [hello](const std::string& name, const std::string& className) {
        auto made = std::make_unique<TSymbol>(name, true, false, false, scPublic, className, tcClass, name);
        EXPECT_TRUE(hello->GetSymbols()->AddSymbol(made));
        return hello->GetSymbols()->FindByName(name)->GetReference();
    };
    const std::string other = member("other", SecondName);
    const std::string shown = member("shown", "javax.swing.JLabel");
    TMosProcedure* handler = nullptr;
    for (TMosProcedure* procedure : hello->GetProcedures())
        if (procedure->GetName() == "button1_actionPerformed")
            handler = procedure;
    ASSERT_NE(handler, nullptr);
    VDProcFlowChartModel* chart = handler->GetPeer()->GetChartModel();
    chart->InsertElement("Put", "put", chart->GetFirstNode()->GetNext(), 0, veAssignment,
                         "(" + shown + "=" + other + "." + symbol->GetReference() + ")");

    ClickInFormWindow(*second, SecondName, label);
    std::vector<std::string> asked;
    SetDialogAnswerer([&asked](TDialogRequest& request) {
        asked.push_back(request.Text);
        return int(mrYes);
    });
    TypeProperty("name", "greeting");
    SetDialogAnswerer([this](TDialogRequest& request) {
        Boxes.push_back(request);
        return int(mrOk);
    });
    Env()->DeleteGlobalRef(label);
    EXPECT_TRUE(asked.empty()) << ::testing::PrintToString(asked);
    ASSERT_NE(secondUnit->GetSymbols()->FindByName(CaptionToIdentifier("greeting")), nullptr);
    Window->Build1Click();
    EXPECT_TRUE(BuiltCompletely()) << Window->MessageLines().GetText();
    EXPECT_NE(FileText(Folder + "FrmHello.java").find("other._greeting;"), std::string::npos)
        << FileText(Folder + "FrmHello.java");
}

INSTANTIATE_TEST_SUITE_P(EachPlace, TTwoFormsUsesTest, ::testing::Range<std::size_t>(0, DesignedUses().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             const TDesignedUse& row = DesignedUses()[info.param];
                             std::string name = row.Control ? "Control" : "Form";
                             bool up = true;
                             for (const char c : std::string(row.Place)) {
                                 if (c == '\'')
                                     continue;
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     up = true;
                                     continue;
                                 }
                                 name += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                                 up = false;
                             }
                             return name;
                         });
