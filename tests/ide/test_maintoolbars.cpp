// The main window's tool bars and the bars of its windows show pictures:
// the desktop theme's for the commands, the chart's own drawing for the
// element kinds; hints stay tooltips and only B, R, G show captions. The
// windows size themselves to what they hold.
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "flowchart/printpreview.h"
#include "flowchart/variablesfrm.h"
#include "ide/classwizard.h"
#include "ide/frmparameter.h"
#include "language/flowchartpeer.h"
#include "model/classmanager.h"
#include "platform/ui/formposition.h"
#include "tests/ide/mainpagestest.h"

namespace {

std::vector<QAction*> Buttons(const QToolBar& bar)
{
    std::vector<QAction*> buttons;
    for (QAction* action : bar.actions())
        if (!action->isSeparator())
            buttons.push_back(action);
    return buttons;
}

// A picture that shows: not null, and drawn at the bar's size.
bool ShowsPicture(const QAction& action, QSize size = QSize(24, 24))
{
    return !action.icon().isNull() && !action.icon().pixmap(size).isNull();
}

class TMainToolBarTest : public TMainPagesFixture {
protected:
    void SetUp() override
    {
        TMainPagesFixture::SetUp();
        Window->resize(1024, 768);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Settle();
    }
    void TearDown() override
    {
        FreeClassWizard();
        TMainPagesFixture::TearDown();
    }
    QToolButton* ButtonOf(QToolBar* bar, const char* name) const
    {
        return qobject_cast<QToolButton*>(bar->widgetForAction(Window->Item(name)));
    }
};

TEST_F(TMainToolBarTest, EveryButtonOfBothBarsShowsAPictureAndKeepsItsHint)
{
    const std::map<std::string, std::string> captions = {{"tbBuild", "B"}, {"tbRun", "R"}, {"tbGenerateAndView", "G"}};
    ASSERT_EQ(Buttons(*Window->StandardTB).size(), 19u);
    ASSERT_EQ(Buttons(*Window->ToolsTB).size(), 11u);
    for (QToolBar* bar : {Window->StandardTB, Window->ToolsTB}) {
        for (QAction* button : Buttons(*bar)) {
            const std::string name = button->objectName().toStdString();
            SCOPED_TRACE(name);
            EXPECT_TRUE(ShowsPicture(*button, bar->iconSize()));
            EXPECT_FALSE(button->toolTip().isEmpty());
            auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(button));
            ASSERT_NE(tool, nullptr);
            const auto caption = captions.find(name);
            if (caption == captions.end()) {
                EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonIconOnly) << "no words on the button";
                EXPECT_TRUE(button->property("Caption").toString().isEmpty());
            } else {
                EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
                EXPECT_EQ(tool->text().toStdString(), caption->second);
            }
        }
    }
    EXPECT_EQ(Window->Item("ToolButton6")->toolTip().toStdString(),
              "Blackbox Manager\r\nUse to add, move or delete a class or blackbox from the blackbox tree.");
    EXPECT_EQ(Window->Item("btnInsertIfElse")->toolTip().toStdString(), "Insert If Else");
}

TEST_F(TMainToolBarTest, TheStandardBarFitsA1024PixelWideWindow)
{
    ASSERT_EQ(Window->width(), 1024);
    EXPECT_LE(Window->StandardTB->sizeHint().width(), 1024);
    // A bar too narrow for its buttons hides the last ones behind its
    // extension button.
    for (QAction* button : Buttons(*Window->StandardTB)) {
        SCOPED_TRACE(button->objectName().toStdString());
        QWidget* tool = Window->StandardTB->widgetForAction(button);
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(tool->isVisible());
        EXPECT_LE(tool->geometry().right(), Window->StandardTB->width());
    }
}

// The element bar's pictures are the chart's boxes in small: black frames on
// white, the first with the element's word in bold as the chart writes its
// name, and the connectors. No two buttons look alike at a glance: their
// pictures differ in many pixels, not in an arrow head.
TEST_F(TMainToolBarTest, InsertButtonsShowTheirElementsAsTheChartDrawsThem)
{
    const auto picture = [this](const char* name) {
        return Window->Item(name)->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage assign = picture("btnInsertAssignment");
    ASSERT_EQ(assign.size(), QSize(32, 32));
    // The single box's frame and its white inside.
    EXPECT_EQ(assign.pixelColor(2, 10), QColor(Qt::black));
    EXPECT_EQ(assign.pixelColor(29, 10), QColor(Qt::black));
    EXPECT_EQ(assign.pixelColor(3, 3), QColor(Qt::white));
    const auto differing = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96 ? 1 : 0;
        return count;
    };
    constexpr int AtAGlance = 30;
    const char* const names[] = {"btnInsertLoop",       "btnInsertRepeatUntil", "btnInsertRepeatWhile",
                                 "btnInsertIf",         "btnInsertIfElse",      "btnInsertSwitch",
                                 "btnInsertCase",       "btnInsertAssignment",  "InsertProcedureCall",
                                 "tbInsertMethod",      "InlineJava"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        for (std::size_t j = i + 1; j < std::size(names); ++j)
            EXPECT_GE(differing(picture(names[i]), picture(names[j])), AtAGlance) << names[i] << " / " << names[j];
    // Disabled buttons (no chart shown) grey their picture out, as Qt does.
    EXPECT_FALSE(Window->Item("btnInsertLoop")->isEnabled());
}

TEST_F(TMainToolBarTest, PreviewAndManagersBarsShowPictures)
{
    Window->OpenProcedurePage(Calc);
    std::vector<std::string> seen;
    ModalAnswer = [&](QWidget& form) {
        if (auto* preview = dynamic_cast<TfrmPrintPreview*>(&form)) {
            auto* bar = preview->findChild<QToolBar*>("ToolBar1");
            EXPECT_NE(bar, nullptr);
            for (QAction* button : bar ? Buttons(*bar) : std::vector<QAction*>{}) {
                SCOPED_TRACE(button->toolTip().toStdString());
                EXPECT_TRUE(ShowsPicture(*button));
                EXPECT_EQ(qobject_cast<QToolButton*>(bar->widgetForAction(button))->toolButtonStyle(),
                          Qt::ToolButtonIconOnly);
            }
            seen.push_back("preview");
        }
        if (auto* manager = dynamic_cast<TfrmClassManager*>(&form)) {
            for (QAction* button : Buttons(*manager->ToolBar1)) {
                SCOPED_TRACE(button->objectName().toStdString());
                EXPECT_TRUE(ShowsPicture(*button));
                const auto* tool = qobject_cast<QToolButton*>(manager->ToolBar1->widgetForAction(button));
                EXPECT_EQ(tool->toolButtonStyle() == Qt::ToolButtonIconOnly, button->objectName() != "ToolButton1");
            }
            EXPECT_EQ(manager->ToolButton1->text().toStdString(), "+");
            // Its tree shows more than a handful of rows (laid out as shown).
            manager->show();
            Settle();
            const auto* tree = manager->findChild<QWidget*>("ClassNameTree");
            EXPECT_TRUE(tree && tree->height() >= tree->fontMetrics().height() * 12);
            EXPECT_LE(manager->AdView->tabBar()->sizeHint().width(), manager->AdView->width());
            manager->hide();
            seen.push_back("manager");
        }
        return mrCancel;
    };
    Window->Item("Print1")->trigger();
    Window->Item("Manager1")->trigger();
    EXPECT_EQ(seen, (std::vector<std::string>{"preview", "manager"}));

    Window->Item("tbVariables")->trigger();
    TfrmVariables* variables = VariablesWindow();
    ASSERT_NE(variables, nullptr);
    for (const char* name : {"AddBtn", "DeleteBtn", "EditVar", "CleanupBtn"}) {
        SCOPED_TRACE(name);
        auto* button = variables->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(button->toolTip().isEmpty());
    }

    Window->Item("Create1")->trigger();
    TClassWizard* wizard = ClassWizard();
    ASSERT_NE(wizard, nullptr);
    auto* bar = wizard->findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(Buttons(*bar).size(), 9u);
    for (QAction* button : Buttons(*bar)) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(ShowsPicture(*button));
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
}

// The managers open at sizes that show their tool bars and every tab.
TEST_F(TMainToolBarTest, ManagersShowTheirBarsAndTabsWhole)
{
    Window->Item("tbVariables")->trigger();
    TfrmVariables* variables = VariablesWindow();
    ASSERT_NE(variables, nullptr);
    Settle();
    for (QTabWidget* tabs : {variables->PageView}) {
        SCOPED_TRACE(tabs->objectName().toStdString());
        EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->width());
    }
    auto* bar = variables->findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_LE(bar->sizeHint().width(), bar->width()) << "no button behind the extension";

}

// A dialog's title is not cut by the window manager: "Create a new method
// parameter" was laid out 300 pixels wide.
TEST_F(TMainToolBarTest, ModalDialogsAreWideEnoughForTheirTitles)
{
    int width = 0;
    QString title;
    ModalAnswer = [&](QWidget& form) {
        width = form.width();
        title = form.windowTitle();
        return mrCancel;
    };
    TfrmParameter parameter(Window.get(), Calc);
    ShowModal(parameter);
    EXPECT_EQ(title.toStdString(), "Create a new method parameter");
    EXPECT_GE(width, TitleWidth(title));
    EXPECT_GE(width, 300) << "never narrower than laid out";
}

// Ctrl+A is File > New > Java Applet's: the first item with it in menu
// order. Application Properties shows it and is reached through its menu.
TEST_F(TMainToolBarTest, CtrlAStartsANewAppletOnly)
{
    int applets = 0;
    int properties = 0;
    QObject::connect(Window->Item("NewJavaApplet1"), &QAction::triggered, [&] { ++applets; });
    QObject::connect(Window->Item("ApplicationProperties1"), &QAction::triggered, [&] { ++properties; });
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QTest::keyClick(Window.get(), Qt::Key_A, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(applets, 1);
    EXPECT_EQ(properties, 0);
    EXPECT_EQ(Window->Item("ApplicationProperties1")->shortcut().toString().toStdString(), "Ctrl+A");
}

// At a stop the chart shows the element the program stands at.
TEST_F(TMainToolBarTest, TheCurrentElementIsScrolledIntoView)
{
    Window->OpenProcedurePage(Calc);
    VDFlowChart* chart = Chart();
    chart->setSelected(chart->GetChartEndNode());
    for (int i = 0; i < 60; ++i)
        chart->InsertMethodCall("step", "x = 1", "(@1=1)", veAssignment, 0);
    chart->Invalidate();
    const VDFlowNode* last = chart->GetChartEndNode()->GetPrev();
    ASSERT_NE(last, nullptr);
    VDFlowElementPeer* peer = last->GetElementPeer();
    ASSERT_NE(peer, nullptr);
    Window->OpenProcedurePage(Total);
    Settle();

    peer->SetCurrent();
    Settle();
    EXPECT_EQ(Chart(), chart) << "the stop shows its procedure";
    auto* box = Window->ActivePage()->findChild<QScrollArea*>("ChartBox");
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->verticalScrollBar()->value(), 0);
    const TRect drawn = last->GetBoxRect();
    const QRect element(chart->mapTo(box->viewport(), QPoint(drawn.Left, drawn.Top)),
                        QSize(drawn.Width(), drawn.Height()));
    EXPECT_TRUE(box->viewport()->rect().contains(element));
    VDFlowElementPeer::ClearCurrent();
}

} // namespace
