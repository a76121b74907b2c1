#include <QMenu>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <map>
#include <set>

#include "controltest.h"
#include "flowchart/chartpictures.h"
#include "language/pstatement.h"
#include "model/inlinecode.h"
#include "model/symboltable.h"
#include "tests/flowchart/helloprogram.h"

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Yellow = 0x00FFFF;

// ------------------------------------------------------------ layout

struct TPlace {
    std::string Name;
    int Column, Row;
    float X, Y, RightX;
    int OrderIndex;
    std::string BlockStart, BlockEnd; // names of BlockStart and GetBlockEnd
};

struct TLayoutCase {
    std::string Title;
    std::function<void(VDProcFlowChartModel*, VDFlowNodeModel* end)> Build;
    std::vector<TPlace> Places;
};

std::string NameOf(const VDFlowNode* node) { return node ? node->GetName() : std::string(); }

TEST_F(ChartControlTest, LayoutOfSmallCharts)
{
    const std::vector<TLayoutCase> cases = {
        {"sequence",
         [](VDProcFlowChartModel* c, VDFlowNodeModel* end) {
             c->InsertElement("a", "", end, 0, veAssignment, "(@1=1)");
             c->InsertElement("b", "", end, 0, veAssignment, "(@1=2)");
         },
         {{"Start", 0, 0, 0, 0, 274, 0, "Start", "End"},
          {"a", 0, 1, 0, 44, 274, 1, "Start", "End"},
          {"b", 0, 2, 0, 88, 274, 2, "Start", "End"},
          {"End", 0, 3, 0, 132, 274, 3, "Start", "End"}}},
        {"nested loops",
         [](VDProcFlowChartModel* c, VDFlowNodeModel* end) {
             VDFlowNodeModel* w = c->InsertBlock("w", "(@1<3)", end, 0, veRepeatWhile);
             w->Name = "w";
             w->GetNext()->Name = "ew";
             VDFlowNodeModel* f = c->InsertBlock("f", "@1=0;(@1<3);@1=@1+1", w->GetNext(), 0, veRepeatForCount);
             f->Name = "f";
             f->GetNext()->Name = "ef";
             c->InsertElement("a", "", f->GetNext(), 0, veAssignment, "(@1=1)");
         },
         {{"Start", 0, 0, 0, 0, 274, 0, "Start", "End"},
          {"w", 0, 1, 0, 44, 294, 1, "w", "ew"},
          {"f", 0, 2, 0, 88, 284, 2, "f", "ef"},
          {"a", 0, 3, 0, 132, 274, 3, "f", "ef"},
          {"ef", 0, 4, 0, 176, 274, 4, "f", "ef"},
          {"ew", 0, 5, 0, 220, 274, 5, "w", "ew"},
          {"End", 0, 6, 0, 264, 274, 6, "Start", "End"}}},
        {"plain decision",
         [](VDProcFlowChartModel* c, VDFlowNodeModel* end) {
             VDFlowNodeModel* d = c->InsertBlock("d", "(@1>0)", end, 0, veDecision);
             d->Name = "d";
             d->GetNext()->Name = "ed";
             c->InsertElement("a", "", d->GetNext(), 0, veAssignment, "(@1=1)");
         },
         {{"d", 0, 1, 0, 44, 284, 1, "d", "ed"},
          {"a", 0, 2, 0, 88, 274, 2, "d", "ed"},
          {"ed", 0, 3, 0, 132, 274, 3, "d", "ed"},
          {"End", 0, 4, 0, 176, 274, 4, "Start", "End"}}},
        {"if-else with the longer no-part",
         [](VDProcFlowChartModel* c, VDFlowNodeModel* end) {
             VDFlowNodeModel* d = c->InsertDecision("d", "(@1>0)", end);
             d->Name = "d";
             d->GetNext()->Name = "ed";
             VDFlowNodeModel* no = d->GetBranch();
             VDFlowNodeModel* noEnd = no->GetNext();
             no->Name = "no";
             noEnd->Name = "eno";
             c->InsertElement("a", "", d->GetNext(), 0, veAssignment, "(@1=1)");
             c->InsertElement("b", "", noEnd, 0, veAssignment, "(@1=2)");
             c->InsertElement("c", "", noEnd, 0, veAssignment, "(@1=3)");
         },
         {{"d", 0, 1, 0, 44, 274, 1, "d", "ed"},
          {"a", 0, 2, 0, 88, 274, 2, "d", "ed"},
          {"no", 1, 1, 274, 44, 548, 3, "no", "eno"},
          {"b", 1, 2, 274, 88, 548, 4, "no", "eno"},
          {"c", 1, 3, 274, 132, 548, 5, "no", "eno"},
          {"eno", 1, 4, 274, 176, 548, 6, "no", "eno"},
          {"ed", 0, 4, 0, 176, 274, 7, "d", "ed"},
          {"End", 0, 5, 0, 220, 274, 8, "Start", "End"}}},
        {"match with cases",
         [](VDProcFlowChartModel* c, VDFlowNodeModel* end) {
             VDFlowNodeModel* m = c->InsertBlock("m", "(@1)", end, 0, veFindMatch);
             VDFlowNodeModel* matchEnd = m->GetNext();
             m->Name = "m";
             matchEnd->Name = "em";
             c->InsertElement("Case ", "1", matchEnd, 0, veCase, "(1)")->Name = "c1";
             c->InsertElement("Case ", "2", matchEnd, 0, veCase, "(2)")->Name = "c2";
         },
         {{"m", 0, 1, 0, 44, 284, 1, "m", "em"},
          {"c1", 0, 2, 0, 88, 274, 2, "m", "em"},
          {"c2", 0, 3, 0, 132, 274, 3, "m", "em"},
          {"em", 0, 4, 0, 176, 274, 4, "m", "em"},
          {"End", 0, 5, 0, 220, 274, 5, "Start", "End"}}},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Page.reset();
        Chart->Clear();
        Chart->CreateStartAndEnd("");
        c.Build(Chart, End());
        Open();
        for (const TPlace& p : c.Places) {
            SCOPED_TRACE(p.Name);
            const VDFlowNode* node = nullptr;
            for (const VDFlowNode* n : Control->GetFlowNodes())
                if (n->GetName() == p.Name)
                    node = n;
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->Column, p.Column);
            EXPECT_EQ(node->Row, p.Row);
            EXPECT_EQ(node->X, p.X);
            EXPECT_EQ(node->Y, p.Y);
            EXPECT_EQ(node->RightX, p.RightX);
            EXPECT_EQ(node->OrderIndex, p.OrderIndex);
            EXPECT_EQ(NameOf(node->GetBlockStart()), p.BlockStart);
            EXPECT_EQ(NameOf(node->GetBlockEnd()), p.BlockEnd);
        }
    }
}

// Charts whose links are broken still lay out, draw, hit-test, select,
// delete and copy without hanging; nodes the walk does not reach stay unplaced.
TEST_F(ChartControlTest, BrokenChainsAreWalkedSafely)
{
    VDFlowNodeModel* end = End();
    if (!end)
        end = Chart->CreateStartAndEnd("")->GetNext();
    VDFlowNodeModel* a = Chart->InsertElement("a", "", end, 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* w = Chart->InsertBlock("w", "(@1<3)", end, 0, veRepeatWhile);
    VDFlowNodeModel* stray = Chart->InsertElement("stray", "", end, 0, veAssignment, "(@1=2)");
    struct TBreak {
        std::string Title;
        std::function<void()> Apply;
    };
    const std::vector<TBreak> breaks = {
        {"next names no node", [&] { a->NextID = 999; }},
        {"cycle of next ids", [&] { w->GetNext()->NextID = a->ID; }},
        {"block without its end kind", [&] { w->NextID = stray->ID; stray->NextID = end->ID; }},
        {"branch names no node", [&] { w->BranchID = 12345; }},
    };
    for (const TBreak& b : breaks) {
        SCOPED_TRACE(b.Title);
        Page.reset();
        const std::string saved = [&] {
            TMemoryStream s;
            Chart->SaveToStream(s);
            return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
        }();
        b.Apply();
        Open();
        for (const VDFlowNode* node : Control->GetFlowNodes())
            EXPECT_GE(node->OrderIndex, -1);
        Drag(QPoint(1, 1), QPoint(300, 400));
        QTest::keyClick(Control, Qt::Key_C, Qt::ControlModifier);
        Control->setSelected(Drawn(a));
        Answer = mrNo;
        QTest::keyClick(Control, Qt::Key_Delete);
        Control->GetNodeFromPoint({100, 100});
        Control->Invalidate();
        // Back to the sound chart for the next case.
        Page.reset();
        TMemoryStream s;
        s.WriteBytes(saved);
        s.SetPosition(0);
        Chart->LoadFromStream(s);
        end = End();
        a = Chart->FindNode(a->ID);
        w = Chart->FindNode(w->ID);
        stray = Chart->FindNode(stray->ID);
        ASSERT_TRUE(a && w && stray && end);
    }
}

TEST_F(ChartControlTest, DeepNestingAndHugeChartsDoNotOverflow)
{
    VDFlowNodeModel* anchor = Chart->CreateStartAndEnd("")->GetNext();
    for (int i = 0; i < 3000; ++i)
        anchor = Chart->InsertBlock("w", "(@1<3)", anchor, 0, veRepeatWhile)->GetNext();
    Open();
    EXPECT_EQ(Control->getFirstNode()->OrderIndex, 0);
    EXPECT_LE(Control->width(), MaxChartSide);
    EXPECT_LE(Control->height(), MaxChartSide);
    Drag(QPoint(60, 20), QPoint(200, 300));
    EXPECT_GE(Control->getStartSelectedInterval(), 0);
}

// ------------------------------------------------------------ drawing

TEST_F(ChartControlTest, BoxFrameAndSelectionAtZoomOne)
{
    Chart->CreateStartAndEnd("");
    VDFlowNodeModel* a = Chart->InsertElement("a", "", End(), 0, veAssignment, "(@1=1)");
    Open();
    const QImage screen = Control->grab().toImage();
    auto at = [&](int x, int y) { return FromQColor(screen.pixelColor(x, y)); };
    // Start stands at X = Y = 0 and is selected: outer and inner red frame.
    EXPECT_EQ(at(52, 27), Red);
    EXPECT_EQ(at(53, 27), Red);
    EXPECT_EQ(at(54, 27), clWhite);
    EXPECT_EQ(at(51, 27), clWhite);
    EXPECT_EQ(at(273, 27), Red);
    EXPECT_EQ(at(274, 27), clWhite);
    EXPECT_EQ(at(200, 10), Red);
    EXPECT_EQ(at(200, 9), clWhite);
    EXPECT_EQ(at(200, 43), Red);
    EXPECT_EQ(at(200, 44), clWhite);
    // An unselected box has one black frame.
    const TRect box = Drawn(a)->GetBoxRect();
    EXPECT_EQ(at(box.Left, box.Top + 17), clBlack);
    EXPECT_EQ(at(box.Left + 1, box.Top + 17), clWhite);
    Click(Drawn(a));
    EXPECT_EQ(ScreenPixel(box.Left + 1, box.Top + 17), Red);
    EXPECT_EQ(ScreenPixel(53, 27), clWhite);
    // The down arrow's tip touches the next box.
    const int x = box.Left + 111;
    EXPECT_EQ(ScreenPixel(x, box.Top - 1), clBlack);
    EXPECT_EQ(ScreenPixel(x - 2, box.Top - 3), clBlack);
    EXPECT_EQ(ScreenPixel(x - 5, box.Top - 1), clWhite);
}

TEST_F(ChartControlTest, HitTestLeavesOutTheRightAndBottomEdges)
{
    Open();
    const VDFlowNode* start = Control->getFirstNode();
    const std::vector<std::pair<TPoint, const VDFlowNode*>> cases = {
        {{52, 10}, start},      {{273, 43}, start},          {{274, 27}, nullptr}, {{51, 27}, nullptr},
        {{163, 44}, nullptr},   {{163, 9}, nullptr},         {{163, 54}, Drawn(End())},
    };
    for (const auto& [point, node] : cases)
        EXPECT_EQ(Control->GetNodeFromPoint(point), node) << point.X << "," << point.Y;
}

TEST_F(ChartControlTest, BodyButtonsOnlyOnCasesProcedureCallsAndInlineCode)
{
    Chart->CreateStartAndEnd("");
    TMosProcedure* body = Unit->CreateProcedure("cut", "Cut", false, false, acPublic, nullptr);
    VDFlowNodeModel* call = Chart->InsertElement("", "call", End(), body->GetId(), veProcedureCall,
                                                 "$" + std::to_string(body->GetId()) + "()");
    VDFlowNodeModel* method = Chart->InsertElement("", "m", End(), 0, veMethodCall, "@1$4()");
    VDFlowNodeModel* code = Chart->InsertInlineCode("x++;", 77, End());
    Open();
    const VDFlowNode* callNode = Drawn(call);
    ASSERT_NE(callNode->GetBodyButton(), nullptr);
    EXPECT_EQ(callNode->GetBodyButton()->geometry(),
              QRect(10, static_cast<int>(callNode->Y) + 10, 32, 32));
    EXPECT_EQ(callNode->GetBodyButton()->toolTip(), "Click to see procedure body");
    const int mid = callNode->GetBoxRect().Top + 17;
    EXPECT_EQ(ScreenPixel(46, mid), clBlack); // the side connector

    const VDFlowNode* methodNode = Drawn(method);
    EXPECT_EQ(methodNode->GetBodyButton(), nullptr);
    EXPECT_EQ(ScreenPixel(46, methodNode->GetBoxRect().Top + 17), clWhite);

    // The button opens the body; an id that names nothing opens nothing.
    callNode->GetBodyButton()->click();
    EXPECT_EQ(Main.OpenedProcedures, std::vector<TMosProcedure*>{body});
    Drawn(code)->GetBodyButton()->click();
    EXPECT_TRUE(Main.OpenedCode.empty());
    call->AuxID = 4242;
    Drawn(call)->ShowBody();
    EXPECT_EQ(Main.OpenedProcedures.size(), 1u);

    // A call cut off from the chain is not placed and shows no button.
    EXPECT_TRUE(callNode->GetBodyButton()->isVisible());
    call->GetPrevious()->NextID = method->ID;
    Control->Invalidate();
    EXPECT_EQ(callNode->OrderIndex, -1);
    EXPECT_FALSE(callNode->GetBodyButton()->isVisible());
}

TEST_F(ChartControlTest, DebuggerPicturesReplaceTheIcon)
{
    Chart->CreateStartAndEnd("");
    VDFlowNodeModel* a = Chart->InsertElement("a", "", End(), 0, veAssignment, "(@1=1)");
    Open();
    VDFlowNode* node = Drawn(a);
    VDFlowElementPeer* peer = node->GetElementPeer();
    ASSERT_NE(peer, nullptr);
    peer->SetLine(12);
    const TRect box = node->GetBoxRect();
    const int ix = box.Left + 10 + 16;
    const int iy = box.Top + 1 + 8;
    const TColor icon = ScreenPixel(ix, iy);
    const TColor stop = FromQColor(ChartPicture(BreakpointPicture).pixelColor(16, 8));
    const TColor current = FromQColor(ChartPicture(CurrentElementPicture).pixelColor(16, 8));
    ASSERT_NE(stop, current);

    peer->SetBreakpoint();
    node->Redraw(true);
    EXPECT_EQ(ScreenPixel(ix, iy), stop);
    // The corners of the mark are transparent: the white box shows.
    EXPECT_EQ(ScreenPixel(box.Left + 10, box.Top + 1), clWhite);
    peer->SetCurrent();
    EXPECT_EQ(ScreenPixel(ix, iy), current);
    VDFlowElementPeer::ClearCurrent();
    EXPECT_EQ(ScreenPixel(ix, iy), stop);
    peer->ClearBreakpoint();
    node->Redraw(true);
    EXPECT_EQ(ScreenPixel(ix, iy), icon);
}

TEST_F(ChartControlTest, MissingIconAndHugeTextsAreClipped)
{
    Chart->CreateStartAndEnd("");
    VDFlowNodeModel* a = Chart->InsertElement("a", std::string(100000, 'w'), End(), 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* fits = Chart->InsertElement("b", "short", End(), 0, veAssignment, "(@1=2)");
    a->Icon = 5000;
    Open();
    const VDFlowNode* node = Drawn(a);
    EXPECT_TRUE(node->TextClipped);
    EXPECT_FALSE(Drawn(fits)->TextClipped);
    // No icon drawn: the icon's place stays white; the text stops inside the box.
    const TRect box = node->GetBoxRect();
    EXPECT_EQ(ScreenPixel(box.Left + 26, box.Top + 17), clWhite);
    for (int y = box.Top + 1; y < box.Bottom - 1; ++y)
        EXPECT_EQ(ScreenPixel(box.Right, y), clWhite) << y;
}

// ------------------------------------------------------------ interval selection

class IntervalTest : public ChartControlTest {
protected:
    // Start, w [a, b] ew, c, End in rows 0 to 6.
    void SetUp() override
    {
        ChartControlTest::SetUp();
        Chart->CreateStartAndEnd("");
        W = Chart->InsertBlock("w", "(@1<3)", End(), 0, veRepeatWhile);
        A = Chart->InsertElement("a", "", W->GetNext(), 0, veAssignment, "(@1=1)");
        B = Chart->InsertElement("b", "", W->GetNext(), 0, veAssignment, "(@1=2)");
        C = Chart->InsertElement("c", "", End(), 0, veAssignment, "(@1=3)");
        Open();
    }
    QPoint RowPoint(int row, int x = 150) const { return QPoint(x, row * 44 + 27); }
    VDFlowNodeModel *W = nullptr, *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(IntervalTest, RubberBandSelectsWholeSteps)
{
    struct TDragCase {
        std::string Title;
        QPoint From, To;
        int First, Last;
    };
    const std::vector<TDragCase> cases = {
        {"a loop's body node and its end select the loop", RowPoint(2, 20), RowPoint(4, 100), 1, 4},
        {"two body nodes select those two", RowPoint(2, 20), RowPoint(3, 100), 2, 3},
        {"touching nothing gives none", QPoint(320, 10), QPoint(500, 300), -1, -1},
        {"covering Start selects the whole chart", QPoint(20, 5), RowPoint(1, 100), 0, 6},
        {"drawn upwards from the right", RowPoint(5, 320) + QPoint(0, 10), RowPoint(5, 200) - QPoint(0, 10), 5, 5},
    };
    for (const TDragCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Drag(c.From, c.To);
        EXPECT_EQ(Control->getStartSelectedInterval(), c.First);
        EXPECT_EQ(Control->getEndSelectedInterval(), c.Last);
        EXPECT_FALSE(Control->IsDragShown());
    }
    // Members are filled yellow, others not.
    EXPECT_EQ(ScreenPixel(300 - 40, 5 * 44 + 15), Yellow);
    EXPECT_EQ(ScreenPixel(300 - 40, 4 * 44 + 15), clWhite);
}

TEST_F(IntervalTest, DragEndingOnANodeSelectsNoNode)
{
    VDFlowNode* before = Control->getSelected();
    Drag(RowPoint(3, 20), Centre(Drawn(B)));
    EXPECT_EQ(Control->getSelected(), before);
    EXPECT_EQ(Control->getStartSelectedInterval(), Drawn(B)->OrderIndex);
    // A plain click selects and drops the interval.
    Click(Drawn(C));
    EXPECT_EQ(Control->getSelected(), Drawn(C));
    EXPECT_EQ(Control->getStartSelectedInterval(), -1);
}

TEST_F(IntervalTest, RelayoutDropsTheIntervalKeepsTheSelection)
{
    Click(Drawn(A));
    Drag(RowPoint(2, 20), RowPoint(3, 100));
    ASSERT_EQ(Control->getStartSelectedInterval(), 2);
    Control->Invalidate();
    EXPECT_EQ(Control->getStartSelectedInterval(), -1);
    EXPECT_EQ(Control->getSelected(), Drawn(A));
}

TEST_F(IntervalTest, BandMovesRedrawOnlyTheChangedBoxes)
{
    QTest::mousePress(Control, Qt::LeftButton, Qt::NoModifier, RowPoint(2, 20));
    const std::int64_t before = Control->BoxesRedrawn;
    QTest::mouseMove(Control, RowPoint(3, 100)); // a, b
    EXPECT_EQ(Control->BoxesRedrawn - before, 2);
    QTest::mouseMove(Control, RowPoint(3, 120)); // unchanged
    EXPECT_EQ(Control->BoxesRedrawn - before, 2);
    QTest::mouseMove(Control, RowPoint(4, 120)); // the whole loop: w and ew join
    EXPECT_EQ(Control->BoxesRedrawn - before, 4);
    EXPECT_TRUE(Control->IsDragShown());
    EXPECT_EQ(Control->GetDrawnRect(), Rect(20, 2 * 44 + 27, 120, 4 * 44 + 27));
    QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, RowPoint(4, 120));
}

TEST_F(IntervalTest, BandIsClampedToTheVisiblePart)
{
    Page->resize(300, 150);
    QApplication::processEvents();
    Page->verticalScrollBar()->setValue(44);
    QApplication::processEvents();
    QTest::mousePress(Control, Qt::LeftButton, Qt::NoModifier, RowPoint(2, 20));
    QTest::mouseMove(Control, RowPoint(6, 290));
    const TRect drawn = Control->GetDrawnRect();
    const int viewportHeight = Page->viewport()->height();
    const int viewportWidth = Page->viewport()->width();
    EXPECT_EQ(drawn.Left, 20);
    EXPECT_EQ(drawn.Top, 2 * 44 + 27);
    EXPECT_EQ(drawn.Right, std::min(290, viewportWidth - 1));
    EXPECT_EQ(drawn.Bottom, 44 + viewportHeight - 1);
    EXPECT_EQ(Control->GetRubberRect().Bottom, 6 * 44 + 27);
    QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, RowPoint(6, 290));
}

TEST_F(IntervalTest, AutoScrollAfterRestOutsideTheViewport)
{
    Page->resize(300, 150);
    QApplication::processEvents();
    QTest::mousePress(Control, Qt::LeftButton, Qt::NoModifier, RowPoint(1, 20));
    Now += 50;
    QTest::mouseMove(Control, RowPoint(2, 40));
    QCursor::setPos(Page->viewport()->mapToGlobal(QPoint(100, Page->viewport()->height() + 30)));
    QApplication::processEvents();
    Control->AutoScrollStep();
    EXPECT_EQ(Page->verticalScrollBar()->value(), 0); // not yet at rest
    Now += 100;
    Control->AutoScrollStep();
    EXPECT_EQ(Page->verticalScrollBar()->value(), 20);
    QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, RowPoint(2, 40));
    EXPECT_FALSE(Control->IsMouseDown());
    Control->AutoScrollStep();
    EXPECT_EQ(Page->verticalScrollBar()->value(), 20);
}

// ------------------------------------------------------------ editing

TEST_F(IntervalTest, DeleteWidensAndConfirms)
{
    struct TDeleteCase {
        std::string Title;
        std::function<VDFlowNode*()> Select;
        int Answer;
        bool Asked;
        std::vector<int> Kinds;
    };
    const std::vector<int> all = {veStart,          veRepeatWhile, veAssignment, veAssignment,
                                  veEndRepeatWhile, veAssignment,  veEnd};
    const std::vector<TDeleteCase> cases = {
        {"Start", [&] { return Control->getFirstNode(); }, mrYes, false, all},
        {"End", [&] { return Drawn(End()); }, mrYes, false, all},
        {"loop end, answered No", [&] { return Drawn(W)->BlockEnd; }, mrNo, true, all},
        {"loop end, answered Cancel", [&] { return Drawn(W)->BlockEnd; }, mrCancel, true, all},
        {"loop end, answered Yes", [&] { return Drawn(W)->BlockEnd; }, mrYes, true,
         {veStart, veAssignment, veEnd}},
    };
    const auto deletedId = A->ID; // A goes with the block
    for (const TDeleteCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Boxes.clear();
        Answer = c.Answer;
        Control->setSelected(c.Select());
        QTest::keyClick(Control, Qt::Key_Delete);
        EXPECT_EQ(Kinds(), c.Kinds);
        ASSERT_EQ(Boxes.size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            EXPECT_EQ(Boxes[0].Text, "Delete this Block of elements?");
            EXPECT_EQ(Boxes[0].Type, mtConfirmation);
            EXPECT_EQ(Boxes[0].Buttons, static_cast<TMsgDlgButtons>(mbYes | mbNo | mbCancel));
        }
    }
    // The node after the deleted block is selected; the body went too.
    EXPECT_EQ(Control->getSelected(), Drawn(C));
    EXPECT_EQ(Chart->FindNode(deletedId), nullptr);
    EXPECT_EQ(Control->GetFlowNodes().size(), 3u);
    EXPECT_TRUE(VDFlowChart::IsPaintAllowed);
}

TEST_F(IntervalTest, CutCopyAndPaste)
{
    // Cut of one node asks nothing and Paste puts it back before the selection.
    Control->setSelected(Drawn(C));
    QTest::keyClick(Control, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Kinds(), (std::vector<int>{veStart, veRepeatWhile, veAssignment, veAssignment, veEndRepeatWhile, veEnd}));
    EXPECT_EQ(NameOf(Control->getSelected()), "End");
    QTest::keyClick(Control, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Kinds(), (std::vector<int>{veStart, veRepeatWhile, veAssignment, veAssignment, veEndRepeatWhile,
                                         veAssignment, veEnd}));

    // Copy leaves the interval shown; the whole chart is never copied or cut.
    Drag(QPoint(20, 2 * 44 + 27), QPoint(100, 3 * 44 + 27));
    ASSERT_EQ(Control->getStartSelectedInterval(), 2);
    QTest::keyClick(Control, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Control->getStartSelectedInterval(), 2);
    EXPECT_EQ(Control->getEndSelectedInterval(), 3);
    EXPECT_EQ(ScreenPixel(260, 2 * 44 + 15), Yellow);

    // Paste with Start selected does nothing.
    const size_t nodes = Chart->GetNodes().size();
    Control->setSelected(Control->getFirstNode());
    QTest::keyClick(Control, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Chart->GetNodes().size(), nodes);

    // Pasting the two copied body nodes before End.
    Control->setSelected(Drawn(End()));
    Control->Paste();
    EXPECT_EQ(Chart->GetNodes().size(), nodes + 2);
    EXPECT_EQ(Kinds().size(), 9u);
}

TEST_F(ChartControlTest, NewProcedureOpensWithStartAndEndSelected)
{
    Open();
    EXPECT_EQ(Kinds(), (std::vector<int>{veStart, veEnd}));
    ASSERT_EQ(Control->GetFlowNodes().size(), 2u);
    EXPECT_EQ(Control->getSelected(), Control->getFirstNode());
    EXPECT_EQ(Control->GetChartEndNode(), Drawn(End()));
    // Only the current chart reaches the main window's insert buttons.
    EXPECT_EQ(Main.InsertionUpdates, 0);
    Click(Drawn(End()));
    EXPECT_EQ(Main.InsertionUpdates, 0);
    Main.Chart = Control;
    Click(Control->getFirstNode());
    EXPECT_EQ(Main.InsertionUpdates, 1);
    Main.Chart = nullptr;
    // A new Start moves the selection.
    Control->CreateBeginAndEnd("again");
    EXPECT_EQ(Control->getSelected()->GetDescription(), "again");
    Control->Close();
    EXPECT_EQ(Main.Closed, std::vector<VDFlowChart*>{Control});
}

TEST_F(ChartControlTest, InsertionsTakeTheirFixedTitlesBeforeTheSelection)
{
    Open();
    Control->setSelected(Drawn(End()));
    struct TTitleCase {
        std::uint8_t Kind;
        std::string Given, Stored;
    };
    const std::vector<TTitleCase> cases = {
        {veAssignment, "x", "Put A Value Into x"},
        {veMethodCall, "x", "Make A Method Call"},
        {veProcedureCall, "x", "Make A Procedure Call"},
    };
    for (const TTitleCase& c : cases) {
        const VDFlowNodeModel* made = Control->InsertMethodCall(c.Given, "d", "(@1=1)", c.Kind, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Name, c.Stored);
        EXPECT_NE(Drawn(made), nullptr);
        EXPECT_EQ(made->GetNext(), End());
    }
    VDFlowNodeModel* loop = Control->InsertRepeat("w", "(@1<3)", veRepeatWhile, 0);
    ASSERT_NE(loop, nullptr);
    Control->setSelected(Drawn(loop->GetNext()));
    const VDFlowNodeModel* c = Control->InsertMethodCall("ignored", "1", "(1)", veCase, 0);
    EXPECT_EQ(c, nullptr); // a case outside a match is refused
    EXPECT_NE(Control->InsertIfElse("d", "(@1>0)"), nullptr);
    EXPECT_NE(Control->InsertNativeCode("x++;", 3), nullptr);
    Control->Invalidate();
    for (const VDFlowNode* node : Control->GetFlowNodes())
        EXPECT_GE(node->OrderIndex, 0) << node->GetName();
}

TEST_F(ChartControlTest, ChartEndNodeWithoutSelectionRaisesStringThree)
{
    Open();
    Control->setSelected(nullptr);
    try {
        Control->GetChartEndNode();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), "General Exception! Contact Vardane if this occurs please.");
    }
}

TEST_F(ChartControlTest, TheModelMakesAndDeletesDrawnNodes)
{
    Open();
    const size_t before = Control->GetFlowNodes().size();
    VDFlowNodeModel* a = Chart->InsertElement("a", "", End(), 0, veAssignment, "(@1=1)");
    EXPECT_EQ(Control->GetFlowNodes().size(), before + 1);
    Control->Invalidate();
    Click(Drawn(a));
    ASSERT_EQ(Control->getSelected(), Drawn(a));
    Chart->RemoveNode(a);
    EXPECT_EQ(Control->GetFlowNodes().size(), before);
    EXPECT_EQ(Control->getSelected(), nullptr);
    Page.reset();
    EXPECT_EQ(Chart->GetFlowChart(), nullptr);
    EXPECT_EQ(Chart->GetNodes().size(), before);
}

TEST_F(ChartControlTest, ProcedureRemovedUnderAnOpenPageLeavesAnEmptyControl)
{
    Chart->CreateStartAndEnd("");
    Chart->InsertElement("a", "", End(), 0, veAssignment, "(@1=1)");
    Open();
    Unit->RemoveProcedure(Proc);
    Proc = nullptr;
    Chart = nullptr;
    Main.Proc = nullptr;
    EXPECT_EQ(Control->GetModel(), nullptr);
    EXPECT_TRUE(Control->GetFlowNodes().empty());
    EXPECT_EQ(Control->getSelected(), nullptr);
    Control->Invalidate();
    QTest::keyClick(Control, Qt::Key_Delete);
    QTest::keyClick(Control, Qt::Key_V, Qt::ControlModifier);
    Drag(QPoint(10, 10), QPoint(200, 200));
    EXPECT_EQ(Control->getStartSelectedInterval(), -1);
    Page.reset();
}

// ------------------------------------------------------------ the debugger menu

TEST_F(ChartControlTest, PopupItemsFollowTheElementPeer)
{
    Chart->CreateStartAndEnd("");
    VDFlowNodeModel* a = Chart->InsertElement("a", "", End(), 0, veAssignment, "(@1=1)");
    Open();
    bool watched = false;
    ChartHooks().ShowWatchList = [&] { watched = true; };
    VDFlowNode* node = Drawn(a);
    QMenu* menu = Control->GetPopupMenu();

    // Beside the nodes nothing pops up.
    QTest::mouseClick(Control, Qt::RightButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_FALSE(menu->isVisible());

    // Never built: the breakpoint is offered all the same.
    QTest::mouseClick(Control, Qt::RightButton, Qt::NoModifier, Centre(node));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(Control->GetSetBreakpointItem()->isEnabled());
    EXPECT_FALSE(Control->GetRemoveBreakpointItem()->isEnabled());
    EXPECT_TRUE(Control->GetDisplayWatchItem()->isEnabled());
    menu->hide();

    node->GetElementPeer()->SetLine(7);
    QTest::mouseClick(Control, Qt::RightButton, Qt::NoModifier, Centre(node));
    EXPECT_TRUE(Control->GetSetBreakpointItem()->isEnabled());
    EXPECT_FALSE(Control->GetRemoveBreakpointItem()->isEnabled());
    menu->hide();
    Control->GetSetBreakpointItem()->trigger();
    EXPECT_EQ(DebugCalls, std::vector<std::string>{"set " + std::to_string(a->ID)});
    const TRect box = node->GetBoxRect();
    const TColor stop = FromQColor(ChartPicture(BreakpointPicture).pixelColor(16, 8));
    EXPECT_EQ(ScreenPixel(box.Left + 26, box.Top + 9), stop);
    EXPECT_EQ(Control->GetPopupNode(), nullptr);

    QTest::mouseClick(Control, Qt::RightButton, Qt::NoModifier, Centre(node));
    EXPECT_FALSE(Control->GetSetBreakpointItem()->isEnabled());
    EXPECT_TRUE(Control->GetRemoveBreakpointItem()->isEnabled());
    menu->hide();
    Control->GetRemoveBreakpointItem()->trigger();
    EXPECT_EQ(DebugCalls.back(), "clear " + std::to_string(a->ID));
    EXPECT_NE(ScreenPixel(box.Left + 26, box.Top + 9), stop);

    Control->GetDisplayWatchItem()->trigger();
    EXPECT_TRUE(watched);
}

// Elements the program can never stop at are offered no breakpoint; the
// status line says why. A mark they carry from before can still be removed.
TEST_F(ChartControlTest, NoBreakpointIsOfferedWhereTheProgramCannotStop)
{
    Chart->CreateStartAndEnd("");
    VDFlowNodeModel* decision = Chart->InsertBlock("d", "(@1>0)", End(), 0, veDecision);
    VDFlowNodeModel* loop = Chart->InsertBlock("w", "(@1<3)", End(), 0, veRepeatWhile);
    VDFlowNodeModel* match = Chart->InsertBlock("m", "(@1)", End(), 0, veFindMatch);
    VDFlowNodeModel* label = Chart->InsertElement("Case ", "4", TChartTestHelpers::BlockEnd(match), 0, veCase, "(4)");
    VDFlowNodeModel* put = Chart->InsertElement("a", "", End(), 0, veAssignment, "(@1=1)");
    Open();
    std::vector<std::string> status;
    ChartHooks().ShowStatusLine = [&](const std::string& text) { status.push_back(text); };
    QMenu* menu = Control->GetPopupMenu();
    const auto offered = [&](const VDFlowNodeModel* node) {
        QTest::mouseClick(Control, Qt::RightButton, Qt::NoModifier, Centre(Drawn(node)));
        const bool set = Control->GetSetBreakpointItem()->isEnabled();
        menu->hide();
        return set;
    };
    const struct {
        const VDFlowNodeModel* Node;
        bool Offered;
        const char* Why;
    } cases[] = {
        {decision, true, ""},
        {loop, true, ""},
        {match, true, ""},
        {put, true, ""},
        {label, false, "No breakpoint on a case label: it runs no statement. Set one on an element of its branch."},
        {End(), false, "No breakpoint on Start or End: they run no statement of their own."},
        {TChartTestHelpers::BlockEnd(loop), false, "No breakpoint on the end of a block: it runs no statement of its own."},
    };
    for (const auto& c : cases) {
        status.clear();
        EXPECT_EQ(offered(c.Node), c.Offered) << c.Node->Name;
        EXPECT_EQ(status, c.Offered ? std::vector<std::string>{} : std::vector<std::string>{c.Why}) << c.Node->Name;
    }

    // A mark saved by an older build.
    Drawn(label)->GetElementPeer()->SetBreakpoint();
    QTest::mouseClick(Control, Qt::RightButton, Qt::NoModifier, Centre(Drawn(label)));
    EXPECT_FALSE(Control->GetSetBreakpointItem()->isEnabled());
    EXPECT_TRUE(Control->GetRemoveBreakpointItem()->isEnabled());
    menu->hide();
    Control->GetRemoveBreakpointItem()->trigger();
    EXPECT_FALSE(Drawn(label)->GetElementPeer()->HasBreakpoint());
}

// ------------------------------------------------------------ hints and help

TEST_F(ChartControlTest, HintsAfterHalfASecondOfRestForClippedNodes)
{
    Chart->CreateStartAndEnd("");
    const std::string longText(400, 'x');
    VDFlowNodeModel* a = Chart->InsertElement("a", longText, End(), 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* b = Chart->InsertElement("b", "fits", End(), 0, veAssignment, "(@1=2)");
    Open();
    auto ask = [&](const VDFlowNodeModel* node, std::string& text, THintInfo& info) {
        text.clear();
        bool canShow = false;
        info.CursorPos = {Centre(Drawn(node)).x(), Centre(Drawn(node)).y()};
        Control->ShowHintEvent(text, canShow, info);
        return canShow;
    };
    QTest::mouseMove(Control, Centre(Drawn(a)));
    std::string text;
    THintInfo info;
    Now += 499;
    EXPECT_FALSE(ask(a, text, info));
    EXPECT_EQ(info.ReshowTimeout, 1);
    Now += 1;
    EXPECT_TRUE(ask(a, text, info));
    EXPECT_EQ(text, "a\n" + longText);
    EXPECT_EQ(info.ReshowTimeout, 500);

    QTest::mouseMove(Control, Centre(Drawn(b)));
    Now += 600;
    EXPECT_FALSE(ask(b, text, info));
    EXPECT_TRUE(text.empty());
}

TEST_F(ChartControlTest, TooltipEventShowsTheDueHint)
{
    Chart->CreateStartAndEnd("");
    VDFlowNodeModel* a = Chart->InsertElement("a", std::string(300, 'y'), End(), 0, veAssignment, "(@1=1)");
    Open();
    const QPoint at = Centre(Drawn(a));
    QTest::mouseMove(Control, at);
    QHelpEvent early(QEvent::ToolTip, at, Control->mapToGlobal(at));
    QApplication::sendEvent(Control, &early);
    EXPECT_FALSE(QToolTip::isVisible());
    Now += 500;
    QHelpEvent due(QEvent::ToolTip, at, Control->mapToGlobal(at));
    QApplication::sendEvent(Control, &due);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "a\n" + std::string(300, 'y'));
    QToolTip::hideText();
}

TEST_F(IntervalTest, OtherModifiersDoNothing)
{
    Control->setSelected(Drawn(C));
    const std::vector<int> before = Kinds();
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Delete, Qt::ShiftModifier},
        {Qt::Key_Delete, Qt::ControlModifier},
        {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_X, Qt::AltModifier},
        {Qt::Key_X, Qt::NoModifier},
        {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier},
    };
    for (const auto& [key, modifiers] : keys)
        QTest::keyClick(Control, key, modifiers);
    EXPECT_EQ(Kinds(), before);
    QTest::keyClick(Control, Qt::Key_V, Qt::ControlModifier); // nothing was copied
    EXPECT_EQ(Kinds(), before);
    // A double click opens the node's editor; cancelled, it changes nothing.
    int opened = 0;
    SetModalAnswerer([&](QWidget&) {
        ++opened;
        return int(mrCancel);
    });
    QTest::mouseDClick(Control, Qt::LeftButton, Qt::NoModifier, Centre(Drawn(A)));
    QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, Centre(Drawn(A)));
    SetModalAnswerer({});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Kinds(), before);
    EXPECT_FALSE(Control->IsMouseDown());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ChartControlTest, FailingHelpIsShownNotThrownThroughTheEventLoop)
{
    Chart->CreateStartAndEnd("");
    VDFlowNodeModel* call = Chart->InsertElement("", "call", End(), 0, veProcedureCall, "$1()");
    Open();
    ChartHooks().ShowHelpOnMethod = [](TMethodInfo*, const TMosType&) { throw Exception("Unable to load help"); };
    Click(Drawn(call));
    QTest::keyClick(Control, Qt::Key_F1);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Unable to load help.");
}

TEST_F(ChartControlTest, F1OnCallsReachesTheHelpHook)
{
    auto byName = [](TMosUnit* unit, const std::string& name) {
        TProcList found;
        unit->FindProceduresByName(&found, name);
        return found.empty() ? nullptr : found.front();
    };
    TMosProcedure* cut = byName(Unit.get(), "cut");
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(Registry->RegisterUnit(Unit.get(), true));
    auto tool = MakeUnit("Tool", "app.Tool");
    ASSERT_TRUE(Registry->RegisterUnit(tool.get(), true));
    TMosProcedure* toolCut = byName(tool.get(), "cut");
    TSymbol* saw = AddSymbol(*Proc->GetLocals(), "saw", scLocal, tcClass, "app.Tool");
    ASSERT_NE(saw, nullptr);

    Chart->CreateStartAndEnd("");
    VDFlowNodeModel* call = Chart->InsertElement("", "call", End(), cut->GetId(), veProcedureCall,
                                                 "$" + std::to_string(cut->GetId()) + "(1)");
    VDFlowNodeModel* method = Chart->InsertElement(
        "", "m", End(), 0, veMethodCall, "@" + std::to_string(saw->GetId()) + "$" + std::to_string(toolCut->GetId()) + "(1)");
    VDFlowNodeModel* plain = Chart->InsertElement("x", "", End(), 0, veAssignment, "(@1=1)");
    Open();
    std::vector<std::pair<std::int32_t, TMosType>> asked;
    ChartHooks().ShowHelpOnMethod = [&](TMethodInfo* m, const TMosType& type) {
        asked.emplace_back(m ? m->GetId() : -1, type);
    };
    Click(Drawn(call));
    QTest::keyClick(Control, Qt::Key_F1);
    Click(Drawn(method));
    QTest::keyClick(Control, Qt::Key_F1);
    Click(Drawn(plain));
    QTest::keyClick(Control, Qt::Key_F1);
    QTest::keyClick(Control, Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, cut->GetId());
    EXPECT_EQ(asked[0].second, TMosType(tcClass, "app.Shop", false));
    EXPECT_EQ(asked[1].first, toolCut->GetId());
    EXPECT_EQ(asked[1].second.ClassName, "app.Tool");
    Registry->UnregisterTemporary("app.Tool");
    Registry->UnregisterTemporary("app.Shop");
}

// F1 on an element that calls nothing opens the manual where its kind is
// described; calls keep their method's help.
TEST_F(ChartControlTest, F1OnEveryOtherElementAsksForThePageOfItsKind)
{
    Chart->CreateStartAndEnd("");
    ASSERT_NE(Chart->InsertBlock("i = 1 To 3 By 1", "(@1=1)", End(), 0, veRepeatForCount), nullptr);
    ASSERT_NE(Chart->InsertBlock("x < 3", "(@1<3)", End(), 0, veRepeatWhile), nullptr);
    ASSERT_NE(Chart->InsertBlock("x > 3", "(@1>3)", End(), 0, veRepeatUntil), nullptr);
    ASSERT_NE(Chart->InsertBlock("x = 3", "(@1=3)", End(), 0, veDecision), nullptr);
    ASSERT_NE(Chart->InsertDecision("x = 4", "(@1=4)", End()), nullptr);
    ASSERT_NE(Chart->InsertBlock("x", "(@1)", End(), 1, veFindMatch), nullptr);
    ASSERT_NE(Chart->InsertElement("x", "", End(), 0, veAssignment, "(@1=1)"), nullptr);
    ASSERT_NE(Chart->InsertInlineCode("1", 1, End()), nullptr);
    Open();
    const std::map<std::uint8_t, std::string> pages = {
        {veStart, "drawing"},           {veEnd, "drawing"},
        {veDecision, "drawing#if"},     {veEndDecision, "drawing#if"},
        {veNoDecision, "drawing#if"},   {veEndNoDecision, "drawing#if"},
        {veRepeatForCount, "drawing#for"}, {veEndRepeatForCount, "drawing#for"},
        {veRepeatWhile, "drawing#repeat"}, {veEndRepeatWhile, "drawing#repeat"},
        {veRepeatUntil, "drawing#repeat"}, {veEndRepeatUntil, "drawing#repeat"},
        {veFindMatch, "drawing#case"},  {veEndOfMatch, "drawing#case"},
        {veAssignment, "drawing#put"},  {veInlineCode, "drawing#inline"},
    };
    std::vector<std::string> asked;
    ChartHooks().ShowHelpOnElement = [&](const std::string& page) { asked.push_back(page); };
    std::set<std::uint8_t> seen;
    for (const VDFlowNodeModel* node = Chart->GetFirstNode(); node; node = node->GetNext()) {
        SCOPED_TRACE(int(node->Kind));
        asked.clear();
        Control->setSelected(Drawn(node));
        QTest::keyClick(Control, Qt::Key_F1);
        ASSERT_TRUE(pages.count(node->Kind));
        EXPECT_EQ(asked, std::vector<std::string>{pages.at(node->Kind)});
        seen.insert(node->Kind);
    }
    for (const std::uint8_t kind : {veDecision, veRepeatForCount, veRepeatWhile, veRepeatUntil,
                                    veFindMatch, veAssignment, veInlineCode})
        EXPECT_TRUE(seen.count(kind)) << "kind " << int(kind) << " was in the chart";
    ChartHooks().ShowHelpOnElement = {};
}

} // namespace

// A text cut at the edge of its element ends with "...": the last places of
// a cut line hold the dots at the foot of the line, not the tops of letters
// that read as a whole text.
TEST_F(ChartControlTest, CutTextsOfPutAndForElementsEndWithAnEllipsis)
{
    Chart->CreateStartAndEnd("");
    const std::string wide(80, 'W');
    VDFlowNodeModel* put = Chart->InsertElement(wide, wide, End(), 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* loop = Chart->InsertBlock(wide, "@1=0;@1<3;@1=@1+1", End(), 0, veRepeatForCount);
    loop->Description = wide;
    Open();
    for (const VDFlowNodeModel* model : {put, loop}) {
        SCOPED_TRACE(model->Kind);
        const VDFlowNode* node = Drawn(model);
        ASSERT_TRUE(node->TextClipped);
        const TRect box = node->GetBoxRect();
        const int left = box.Left + 52;
        const int textRight = left + (node->GetShape() == 1 ? 160 : 170) - 2;
        // The description line (8 pixels high from box.Top + 16), and the
        // name line (11 pixels from box.Top + 3): their upper halves.
        for (const auto& [top, height] : {std::pair{box.Top + 16, 4}, std::pair{box.Top + 3, 5}}) {
            int inked = 0;
            int inkedBefore = 0;
            for (int y = top; y < top + height; ++y) {
                for (int x = textRight - 6; x < textRight; ++x)
                    inked += ScreenPixel(x, y) != clWhite;
                for (int x = left + 20; x < left + 26; ++x)
                    inkedBefore += ScreenPixel(x, y) != clWhite;
            }
            EXPECT_GT(inkedBefore, 0) << "the letters are drawn at " << top;
            EXPECT_EQ(inked, 0) << "dots, not letters, end the line at " << top;
        }
    }
}
