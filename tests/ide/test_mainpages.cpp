// The main window's pages, project tree, editing commands and insert
// buttons over a project made in code with real chart controls.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartclipboard.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "javatools/watchlist.h"
#include "model/flag.h"
#include "model/inlinecode.h"
#include "model/inlinecodestore.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "platform/ui/treeview.h"
#include "tests/ide/mainpagestest.h"

namespace {

class TMainPagesTest : public TMainPagesFixture {
protected:
    std::vector<std::string> TreeLines() const
    {
        std::vector<std::string> lines;
        for (TTreeNode* node : Window->AppView->Items().GetNodes()) {
            std::string indent;
            for (TTreeNode* p = node->GetParent(); p; p = p->GetParent())
                indent += "  ";
            lines.push_back(indent + node->GetText());
        }
        return lines;
    }
    TTreeNode* TreeNode(const std::string& text) const
    {
        for (TTreeNode* node : Window->AppView->Items().GetNodes())
            if (node->GetText() == text)
                return node;
        return nullptr;
    }

};

TEST_F(TMainPagesTest, OpeningAProcedureTwiceGivesOnePageCaptionedAndFlagged)
{
    Window->OpenProcedurePage(Calc);
    Window->OpenProcedurePage(Total);
    Window->OpenProcedurePage(Calc);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Shop.Calc", "Shop.Total"}));
    EXPECT_EQ(ActiveCaption(), "Shop.Calc");
    EXPECT_EQ(Window->GetCurrentProc(), Calc);
    EXPECT_EQ(Window->GetCurrentUnit(), Shop);
    ASSERT_NE(Chart(), nullptr);
    EXPECT_EQ(Chart(), Calc->GetPeer()->GetFlowChart());
    EXPECT_EQ(Window->GetCurrentLocals(), Calc->GetLocals());
    EXPECT_EQ(Window->GetCurrentGlobals(), Shop->GetSymbols());
    EXPECT_TRUE(Calc->GetFlags().Test(pfPageOpen));
    EXPECT_TRUE(Calc->GetFlags().Test(pfAlwaysMethod));
    EXPECT_TRUE(Shop->GetFlags().Test(ufShownOnPage));
    EXPECT_FALSE(Print->GetFlags().Test(pfPageOpen));
    EXPECT_EQ(FromQString(Window->StatusPanels[0]->text()), Calc->GetDeclarationText());
    EXPECT_FALSE(Window->StatusPanels[0]->text().isEmpty());
}

TEST_F(TMainPagesTest, ClosingAPageShowsTheRightOneAndClearsTheProcedureFlag)
{
    struct TCase {
        const char* Name;
        const char* Activate; // before closing
        const char* Close;
        std::vector<std::string> Left;
        const char* Active;
    };
    const std::vector<TCase> cases = {
        {"active last", "Shop.Print", "Shop.Print", {"Shop.Calc", "Shop.Total"}, "Shop.Total"},
        {"active first wraps", "Shop.Calc", "Shop.Calc", {"Shop.Total", "Shop.Print"}, "Shop.Print"},
        {"inactive", "Shop.Print", "Shop.Total", {"Shop.Calc", "Shop.Print"}, "Shop.Print"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (TMosProcedure* p : {Calc, Total, Print})
            Window->OpenProcedurePage(p);
        const auto page = [this](const std::string& caption) -> QWidget* {
            for (int i = 0; i < Tabs().count(); ++i)
                if (FromQString(Tabs().tabText(i)) == caption)
                    return Tabs().widget(i);
            return nullptr;
        };
        Window->ShowPage(page(c.Activate));
        TMosProcedure* closed = Window->ChartOfPage(page(c.Close))->getProcedure();
        Window->ClosePage(page(c.Close));
        EXPECT_EQ(Captions(), c.Left);
        EXPECT_EQ(ActiveCaption(), c.Active);
        EXPECT_FALSE(closed->GetFlags().Test(pfPageOpen));
        EXPECT_EQ(closed->GetPeer()->GetFlowChart(), nullptr);
        EXPECT_EQ(Window->GetCurrentChart(), Window->ChartOfPage(Window->ActivePage()));
        while (Tabs().count() > 0)
            Window->ClosePage(Window->ActivePage());
    }
}

TEST_F(TMainPagesTest, ClosingTheOnlyPageLeavesNoneAndNoChart)
{
    Window->OpenProcedurePage(Calc);
    Window->Item("ClosePage1")->trigger();
    EXPECT_EQ(Tabs().count(), 0);
    EXPECT_EQ(Window->GetCurrentChart(), nullptr);
    EXPECT_EQ(Window->GetCurrentProc(), nullptr);
    EXPECT_TRUE(Window->StatusPanels[0]->text().isEmpty());
    EXPECT_FALSE(Enabled("ClosePage1"));
    // Closing with no page, or nothing, does nothing.
    Window->Item("ClosePage1")->trigger();
    Window->ClosePage(nullptr);
    Window->OpenProcedurePage(nullptr);
    Window->CloseProcedurePage(nullptr);
    Window->CloseChartPage(nullptr);
    EXPECT_EQ(Tabs().count(), 0);
}

TEST_F(TMainPagesTest, PagesFollowTheirProcedureRenamedRemovedOrItsUnitRemoved)
{
    Window->OpenProcedurePage(Calc);
    Window->OpenProcedurePage(Total);
    Calc->SetCaption("Compute");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Shop.Compute", "Shop.Total"}));
    ASSERT_TRUE(Shop->RemoveProcedure(Total));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Shop.Compute"}));
    EXPECT_EQ(Window->GetCurrentProc(), Calc);

    TMosUnit* other = AddUnit("Till");
    TMosProcedure* open = other->CreateProcedure("open", "Open", false, false, acPublic, nullptr);
    Window->OpenProcedurePage(open);
    ASSERT_TRUE(Project->RemoveUnit(other));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Shop.Compute"}));
    EXPECT_EQ(Window->GetCurrentUnit(), Shop);

    Window->CloseProject();
    EXPECT_EQ(Tabs().count(), 0);
    EXPECT_EQ(Window->GetCurrentUnit(), nullptr);
    EXPECT_EQ(Window->AppView->Items().GetCount(), 0);
}

TEST_F(TMainPagesTest, EditCommandsActOnTheChartShown)
{
    Window->OpenProcedurePage(Calc);
    VDFlowNode* loop = InsertBlock(veRepeatWhile);
    ASSERT_NE(loop, nullptr);
    const auto kinds = [this] {
        std::vector<int> k;
        for (const VDFlowNodeModel* n = Chart()->GetModel()->GetFirstNode(); n && k.size() < 50; n = n->GetNext())
            k.push_back(n->Kind);
        return k;
    };
    EXPECT_EQ(kinds(), (std::vector<int>{veStart, veRepeatWhile, veEndRepeatWhile, veEnd}));
    // Cutting a block asks first.
    SetDialogAnswerer([](TDialogRequest&) { return mrYes; });
    Chart()->setSelected(loop);
    Window->Item("tbCut")->trigger();
    EXPECT_EQ(kinds(), (std::vector<int>{veStart, veEnd}));
    Chart()->setSelected(Chart()->GetChartEndNode());
    Window->Item("Paste1")->trigger();
    EXPECT_EQ(kinds(), (std::vector<int>{veStart, veRepeatWhile, veEndRepeatWhile, veEnd}));
}

TEST_F(TMainPagesTest, JumpButtonsSelectTheEndsOfTheSelectedBlock)
{
    Window->OpenProcedurePage(Calc);
    VDFlowNode* loop = InsertBlock(veRepeatUntil);
    ASSERT_NE(loop, nullptr);
    Chart()->setSelected(loop);
    Window->Item("tbEnd")->trigger();
    ASSERT_NE(Chart()->getSelected(), nullptr);
    EXPECT_EQ(Chart()->getSelected()->GetKind(), veEndRepeatUntil);
    Window->Item("tbStart")->trigger();
    EXPECT_EQ(Chart()->getSelected(), loop);
}

TEST_F(TMainPagesTest, BackReturnsThroughThePagesShownBefore)
{
    EXPECT_FALSE(Enabled("tbBack"));
    for (TMosProcedure* p : {Calc, Total, Print})
        Window->OpenProcedurePage(p);
    ASSERT_TRUE(Enabled("tbBack"));
    Window->Item("tbBack")->trigger();
    EXPECT_EQ(ActiveCaption(), "Shop.Total");
    Window->Item("tbBack")->trigger();
    EXPECT_EQ(ActiveCaption(), "Shop.Calc");
    EXPECT_FALSE(Enabled("tbBack")) << "going back consumes the history";

    // A removed procedure is passed over.
    Window->OpenProcedurePage(Total);
    Window->OpenProcedurePage(Print);
    ASSERT_TRUE(Shop->RemoveProcedure(Total));
    Window->Item("tbBack")->trigger();
    EXPECT_EQ(ActiveCaption(), "Shop.Calc");
    EXPECT_FALSE(Enabled("tbBack"));

    // Closed pages open again, newest first.
    while (Tabs().count() > 0)
        Window->ClosePage(Window->ActivePage());
    ASSERT_TRUE(Enabled("tbBack"));
    Window->Item("tbBack")->trigger();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Shop.Print"});
    Window->Item("tbBack")->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Shop.Print", "Shop.Calc"}));
    EXPECT_EQ(ActiveCaption(), "Shop.Calc");
    EXPECT_FALSE(Enabled("tbBack"));
}

TEST_F(TMainPagesTest, InsertButtonsFollowTheSelectedNode)
{
    const auto enabledButtons = [this] {
        std::vector<std::string> names;
        for (QAction* b : Window->ToolsTB->actions())
            if (b->isEnabled())
                names.push_back(FromQString(b->objectName()));
        return names;
    };
    EXPECT_TRUE(enabledButtons().empty()) << "no page";
    Window->OpenProcedurePage(Calc);
    Chart()->setSelected(Chart()->getFirstNode());
    EXPECT_TRUE(enabledButtons().empty()) << "Start node";
    Chart()->setSelected(Chart()->GetChartEndNode());
    // The buttons whose dialogs this build holds; the unit keeps no inline code.
    EXPECT_EQ(enabledButtons(), (std::vector<std::string>{"btnInsertLoop", "btnInsertRepeatUntil", "btnInsertRepeatWhile",
                                                          "btnInsertIf", "btnInsertIfElse", "btnInsertSwitch",
                                                          "btnInsertAssignment", "InsertProcedureCall",
                                                          "tbInsertMethod"}))
        << "End node";
    VDFlowNode* match = InsertBlock(veFindMatch);
    ASSERT_NE(match, nullptr);
    VDFlowNode* endOfMatch = nullptr;
    for (VDFlowNode* node : Chart()->GetFlowNodes())
        if (node->GetKind() == veEndOfMatch)
            endOfMatch = node;
    ASSERT_NE(endOfMatch, nullptr);
    Chart()->setSelected(endOfMatch);
    EXPECT_EQ(enabledButtons(), std::vector<std::string>{"btnInsertCase"}) << "end of match";
    Window->ClosePage(Window->ActivePage());
    EXPECT_TRUE(enabledButtons().empty()) << "closed";
}

TEST_F(TMainPagesTest, InsertInlineJavaAddsTheNodeBeforeTheSelectionAndOpensItsPage)
{
    InstallInlineCodeCache();
    TMosUnit* till = AddUnit("Till");
    SetInlineCodeStoreFactory({});
    Calc = till->CreateProcedure("open", "Open", false, false, acPublic, nullptr);
    Window->OpenProcedurePage(Calc);
    Chart()->setSelected(Chart()->getFirstNode());
    EXPECT_FALSE(Enabled("InlineJava")) << "Start node";
    Chart()->setSelected(Chart()->GetChartEndNode());
    ASSERT_TRUE(Enabled("InlineJava"));
    Window->Item("InlineJava")->trigger();
    ASSERT_EQ(till->GetInlineCodes().size(), 1u);
    VDInlineCode* code = till->GetInlineCodes().front().get();
    const VDFlowNodeModel* inserted = Calc->GetPeer()->GetChartModel()->GetFirstNode()->GetNext();
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->Kind, veInlineCode);
    EXPECT_EQ(inserted->GetNext()->Kind, veEnd);
    EXPECT_EQ(inserted->AuxID, code->GetId());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Till.Open", "Till.Inline Code: 1"}));
    EXPECT_EQ(ActiveCaption(), "Till.Inline Code: 1");
    EXPECT_EQ(Window->InlineCodeOfPage(Window->ActivePage()), code);
    EXPECT_EQ(Window->CodeEditorOfPage(Window->ActivePage()), code->GetSyntaxMemo());
}

// The page of a deleted inline element closes with it, by every route to
// Delete, and Back no longer offers it: typed there, nothing would reach the
// program. A pasted copy shares the page, which stays while one holds it.
TEST_F(TMainPagesTest, DeletingAnInlineElementClosesItsPage)
{
    InstallInlineCodeCache();
    TMosUnit* till = AddUnit("Till");
    SetInlineCodeStoreFactory({});
    Calc = till->CreateProcedure("open", "Open", false, false, acPublic, nullptr);
    const auto inlineNode = [this](int nth) -> VDFlowNode* {
        for (VDFlowNode* node : Chart()->GetFlowNodes())
            if (node->GetKind() == veInlineCode && nth-- == 0)
                return node;
        return nullptr;
    };
    for (const char* route : {"Delete1", "tbDelete", "Cut1"}) {
        SCOPED_TRACE(route);
        Window->OpenProcedurePage(Calc);
        Chart()->setSelected(Chart()->GetChartEndNode());
        Window->Item("InlineJava")->trigger();
        ASSERT_EQ(ActiveCaption().rfind("Till.Inline Code: ", 0), 0u);
        const std::string page = ActiveCaption();
        Window->OpenProcedurePage(Calc);
        ASSERT_NE(inlineNode(0), nullptr);
        Chart()->setSelected(inlineNode(0));
        Window->Item(route)->trigger();
        EXPECT_EQ(inlineNode(0), nullptr);
        EXPECT_EQ(Captions(), std::vector<std::string>{"Till.Open"});
        // Back leads to no page of it.
        while (Enabled("tbBack")) {
            Window->Item("tbBack")->trigger();
            EXPECT_NE(ActiveCaption(), page);
        }
    }

    // Copied and pasted: deleting the first leaves the page to the copy.
    Window->OpenProcedurePage(Calc);
    Chart()->setSelected(Chart()->GetChartEndNode());
    Window->Item("InlineJava")->trigger();
    const std::string page = ActiveCaption();
    Window->OpenProcedurePage(Calc);
    Chart()->setSelected(inlineNode(0));
    Window->Item("Copy1")->trigger();
    Chart()->setSelected(Chart()->GetChartEndNode());
    Window->Item("Paste1")->trigger();
    ASSERT_NE(inlineNode(1), nullptr);
    Window->OpenInlineCodePage(till->FindInlineCode(inlineNode(1)->GetModel()->AuxID));
    Window->OpenProcedurePage(Calc);
    Chart()->setSelected(inlineNode(0));
    Window->Item("Delete1")->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Till.Open", page}));
    Chart()->setSelected(inlineNode(0));
    Window->Item("Delete1")->trigger();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Till.Open"});
}

TEST_F(TMainPagesTest, ProjectTreeShowsUnitsAndProceduresInOrder)
{
    TMosUnit* alpha = AddUnit("Alpha");
    alpha->CreateProcedure("zed", "Zed", false, false, acPublic, nullptr);
    alpha->CreateProcedure("apple", "apple", false, false, acPublic, nullptr);
    TMosProcedure* branch = Calc->CreateCaseBranch("Calc_Case1");
    ASSERT_NE(branch, nullptr);
    AddUnit("Beta");
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Shopping", "  Alpha", "     apple", "     Zed", "  Beta",
                                                     "  Shop", "     Calc", "     Print", "     Total"}));
}

TEST_F(TMainPagesTest, TreeSelectionAndDoubleClickOpenAProcedure)
{
    TTreeView& tree = *Window->AppView;
    tree.SetSelected(TreeNode("Shopping"));
    EXPECT_EQ(Window->GetSelectedUnit(), nullptr);
    EXPECT_EQ(Window->GetSelectedProcedure(), nullptr);
    tree.SetSelected(TreeNode("Shop"));
    EXPECT_EQ(Window->GetSelectedUnit(), Shop);
    EXPECT_EQ(Window->GetSelectedProcedure(), nullptr);
    Window->AppViewDblClick();
    EXPECT_EQ(Tabs().count(), 0) << "a flowchart unit has no page of its own";
    tree.SetSelected(TreeNode(" Total"));
    EXPECT_EQ(Window->GetSelectedProcedure(), Total);
    EXPECT_EQ(Window->GetSelectedUnit(), Shop);
    Window->AppViewDblClick();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Shop.Total"});
    EXPECT_EQ(Window->GetCurrentProc(), Total);
    // The tree is refilled: its selection is read again.
    EXPECT_EQ(Window->GetSelectedProcedure(), nullptr);
}

TEST_F(TMainPagesTest, UnitEventsRefillTheTree)
{
    Shop->CreateProcedure("pay", "Pay", false, false, acPublic, nullptr);
    EXPECT_NE(TreeNode(" Pay"), nullptr);
    Calc->SetCaption("Compute");
    EXPECT_NE(TreeNode(" Compute"), nullptr);
    EXPECT_EQ(TreeNode(" Calc"), nullptr);
    ASSERT_TRUE(Project->RenameUnit(Shop, "Store"));
    EXPECT_NE(TreeNode("Store"), nullptr);
    ASSERT_TRUE(Shop->RemoveProcedure(Print));
    EXPECT_EQ(TreeNode(" Print"), nullptr);
}

} // namespace

namespace {

TEST_F(TMainPagesTest, DoubleClickOpensAJavaSourceUnitsPage)
{
    TMosUnit* src = AddUnit("Src");
    src->GetFlags().Set(ufJavaSource);
    Window->AppView->SetSelected(TreeNode("Src"));
    Window->AppViewDblClick();
    Window->AppViewDblClick();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Src"});
    EXPECT_EQ(Window->JavaUnitOfPage(Window->ActivePage()), src);
}

} // namespace

namespace {

TEST_F(TMainPagesTest, ChartFillsItsPageWhenTheWindowGrows)
{
    Window->OpenProcedurePage(Calc);
    Window->show();
    Window->resize(700, 500);
    Settle();
    auto* box = Window->ActivePage()->findChild<QScrollArea*>("ChartBox");
    ASSERT_NE(box, nullptr);
    Window->resize(1400, 1000);
    Settle();
    EXPECT_GE(Chart()->width(), box->viewport()->width());
    EXPECT_GE(Chart()->height(), box->viewport()->height());
    EXPECT_GT(box->viewport()->width(), 700);
}

TEST_F(TMainPagesTest, RightClickSelectsTheNodeUnderTheMouse)
{
    TTreeView& tree = *Window->AppView;
    Window->show();
    Settle();
    TTreeNode* node = TreeNode("Shop");
    ASSERT_NE(node, nullptr);
    tree.expandAll();
    Settle();
    const QRect rect = tree.visualRect(node->index());
    ASSERT_TRUE(rect.isValid());
    emit tree.customContextMenuRequested(rect.center());
    EXPECT_EQ(tree.GetSelected(), node);
    EXPECT_EQ(Window->GetSelectedUnit(), Shop);
}

} // namespace

// A method's name of any length is shortened where it is shown: the page's
// tab, the status line and the window stay within the screen.
TEST_F(TMainPagesTest, ALongMethodNameGrowsNoWindowPastTheScreen)
{
    const std::string name(300, 'm');
    TMosProcedure* longOne = Shop->CreateProcedure(name, name, false, false, acPublic, nullptr);
    Window->resize(600, 500);
    Window->show();
    Settle();
    const QRect screen = Window->screen()->availableGeometry();
    const int before = Window->width();
    Window->OpenProcedurePage(longOne);
    Settle();
    EXPECT_EQ(ActiveCaption().find("Shop." + name.substr(0, 20)), 0u) << ActiveCaption();
    EXPECT_LE(Window->minimumSizeHint().width(), screen.width());
    EXPECT_EQ(Window->width(), before);
    EXPECT_LE(Window->StatusPanels[0]->minimumSizeHint().width(), screen.width());
    const QTabBar* tabs = Tabs().tabBar();
    EXPECT_LE(tabs->tabRect(tabs->currentIndex()).width(), screen.width() / 2);
    // The whole name stays at hand.
    EXPECT_EQ(FromQString(Window->StatusPanels[0]->text()), longOne->GetDeclarationText());
}

// The Watch List opens first where it covers neither the menu bar nor a
// tool bar of the main window, and on the screen.
TEST_F(TMainPagesTest, TheWatchListFirstOpensClearOfTheMenuAndToolBars)
{
    Window->setGeometry(0, 0, 760, 560);
    Window->show();
    Settle();
    Window->OpenProcedurePage(Calc);
    Settle();
    Chart()->GetDisplayWatchItem()->trigger();
    Settle();
    const QWidget* watches = GetWatchListFrm();
    ASSERT_NE(watches, nullptr);
    ASSERT_TRUE(watches->isVisible());
    const QRect shown = watches->frameGeometry();
    const auto global = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    EXPECT_FALSE(shown.intersects(global(Window->menuBar()))) << "over the menu bar";
    for (const QToolBar* bar : Window->findChildren<QToolBar*>()) {
        if (bar->isVisible()) {
            EXPECT_FALSE(shown.intersects(global(bar))) << "over the tool bar " << bar->objectName().toStdString();
        }
    }
    EXPECT_TRUE(Window->screen()->availableGeometry().contains(shown));
}
