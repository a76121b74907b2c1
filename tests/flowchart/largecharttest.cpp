#include <QScrollBar>

#include "controltest.h"
#include "platform/ui/canvas.h"

namespace {

constexpr TColor Red = 0x0000FF;

// Where the layout put a node, with its block links by id.
struct TPlacement {
    float Column, Row, X, Y, RightX;
    std::int32_t OrderIndex, BlockStart, BlockEnd;
    bool operator==(const TPlacement&) const = default;
};

std::int32_t IdOf(const VDFlowNode* node) { return node ? node->GetID() : 0; }

std::map<std::int32_t, TPlacement> Placements(const VDFlowChart* control)
{
    std::map<std::int32_t, TPlacement> places;
    for (const VDFlowNode* n : control->GetFlowNodes())
        places[n->GetID()] = {n->Column,     n->Row,           n->X,
                              n->Y,          n->RightX,        n->OrderIndex,
                              IdOf(n->BlockStart), IdOf(n->BlockEnd)};
    return places;
}

class LargeChartTest : public ChartControlTest {
protected:
    // A while holding a for with an assignment; an if-else with one node
    // on the yes side and two on the no side; a match with two cases.
    void AddRound(VDFlowNodeModel* end)
    {
        VDFlowNodeModel* loop = Chart->InsertBlock("w", "(@1<3)", end, 0, veRepeatWhile);
        VDFlowNodeModel* inner = Chart->InsertBlock("f", "@1=0;(@1<3);@1=@1+1", loop->GetNext(), 0, veRepeatForCount);
        Chart->InsertElement("a", "x = 1", inner->GetNext(), 0, veAssignment, "(@1=1)");
        VDFlowNodeModel* decision = Chart->InsertDecision("d", "(@1>0)", end);
        Chart->InsertElement("yes", "x = 2", decision->GetNext(), 0, veAssignment, "(@1=2)");
        VDFlowNodeModel* noEnd = decision->GetBranch()->GetNext();
        Chart->InsertElement("no1", "x = 3", noEnd, 0, veAssignment, "(@1=3)");
        Chart->InsertElement("no2", "x = 4", noEnd, 0, veAssignment, "(@1=4)");
        VDFlowNodeModel* match = Chart->InsertBlock("m", "(@1)", end, 0, veFindMatch);
        Chart->InsertElement("Case ", "1", match->GetNext(), 0, veCase, "(1)");
        Chart->InsertElement("Case ", "2", match->GetNext(), 0, veCase, "(2)");
    }

    void Build(size_t elements)
    {
        VDFlowNodeModel* end = Chart->CreateStartAndEnd("")->GetNext();
        while (Chart->GetNodes().size() < elements)
            AddRound(end);
    }

    // The laid-out node of that name, counting from the top.
    VDFlowNode* Named(const std::string& name, int occurrence = 0) const
    {
        for (VDFlowNode* node : Control->GetLaidOut())
            if (node && node->GetName() == name && occurrence-- == 0)
                return node;
        return nullptr;
    }

    void ScrollTo(const VDFlowNode* node)
    {
        const QPoint centre = Centre(node);
        Page->ensureVisible(centre.x(), centre.y(), 50, 100);
        QApplication::processEvents();
    }

    // The control's pixel as the page shows it now.
    TColor ShownPixel(const QImage& shown, int x, int y) const
    {
        const QPoint at = Control->mapTo(Page->viewport(), QPoint(x, y));
        return FromQColor(shown.pixelColor(at));
    }
};

TEST_F(LargeChartTest, TenThousandElementsAreReachableToTheLast)
{
    Build(10000);
    Open(700, 500);
    VDFlowNode* end = Drawn(End());
    VDFlowNode* last = end->GetPrev();
    ASSERT_GE(end->OrderIndex, 0);
    EXPECT_GE(Control->height(), static_cast<int>(end->Y) + 44);

    ScrollTo(last);
    Click(last);
    EXPECT_EQ(Control->getSelected(), last);
    EXPECT_EQ(Control->GetNodeFromPoint({Centre(last).x(), Centre(last).y()}), last);

    // Body buttons show near the visible part only, each at its node.
    const VDFlowNode* lastCase = last->GetPrev();
    ASSERT_NE(lastCase->GetBodyButton(), nullptr);
    EXPECT_TRUE(lastCase->GetBodyButton()->isVisible());
    EXPECT_EQ(lastCase->GetBodyButton()->geometry().top(), static_cast<int>(lastCase->Y) + 10);
    EXPECT_FALSE(Named("Case ", 0)->GetBodyButton()->isVisible());

    const QImage shown = Page->viewport()->grab().toImage();
    const TRect box = last->GetBoxRect();
    EXPECT_EQ(ShownPixel(shown, box.Left, box.Top + 17), Red);
    EXPECT_EQ(ShownPixel(shown, box.Right - 1, box.Top + 17), Red);
    EXPECT_EQ(ShownPixel(shown, box.Left + 60, box.Top), Red);
    EXPECT_EQ(ShownPixel(shown, box.Left + 60, box.Bottom - 1), Red);
    EXPECT_EQ(ShownPixel(shown, box.Left - 1, box.Top + 17), clWhite);
    // The End node below it is drawn too, with the arrow into it.
    const TRect endBox = end->GetBoxRect();
    EXPECT_EQ(ShownPixel(shown, endBox.Left + 111, endBox.Top - 1), clBlack);
}

// The lines of blocks that began above the viewport cross it: a loop's line
// and the long arrow of an if-else's shorter part.
TEST_F(LargeChartTest, LinesFromAboveCrossTheViewport)
{
    VDFlowNodeModel* end = Chart->CreateStartAndEnd("")->GetNext();
    VDFlowNodeModel* loop = Chart->InsertBlock("w", "(@1<3)", end, 0, veRepeatWhile);
    VDFlowNodeModel* decision = Chart->InsertDecision("d", "(@1>0)", loop->GetNext());
    Chart->InsertElement("yes", "", decision->GetNext(), 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* noEnd = decision->GetBranch()->GetNext();
    for (int i = 0; i < 200; ++i)
        Chart->InsertElement("no", "", noEnd, 0, veAssignment, "(@1=2)");
    Open(700, 300);
    const VDFlowNode* yes = Named("yes");
    const VDFlowNode* middle = Named("no", 100);
    ScrollTo(middle);
    const QImage shown = Page->viewport()->grab().toImage();
    const int y = Centre(middle).y();
    EXPECT_EQ(ShownPixel(shown, static_cast<int>(Drawn(loop)->RightX) - 1, y), clBlack);
    EXPECT_EQ(ShownPixel(shown, yes->GetBoxRect().Left + 111, y), clBlack);
    EXPECT_EQ(ShownPixel(shown, yes->GetBoxRect().Left + 100, y), clWhite);
}

// Print draws the whole chart on its own canvas, beyond what the page shows.
TEST_F(LargeChartTest, TheWholeChartStillDrawsOnACanvas)
{
    Build(200);
    Open(700, 300);
    QImage whole(Control->width(), Control->height(), QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        TCanvas canvas(&whole);
        Control->Draw(canvas);
    }
    for (const VDFlowNode* node : {Control->getFirstNode(), Named("a", 10), Drawn(End())}) {
        const TRect box = node->GetBoxRect();
        EXPECT_NE(FromQColor(whole.pixelColor(box.Left + 60, box.Bottom - 1)), clWhite) << node->GetName();
        EXPECT_EQ(FromQColor(whole.pixelColor(box.Left - 1, box.Top + 17)), clWhite) << node->GetName();
    }
}

// Each edit lays out only what it moved; the result is what a full layout
// gives, and the page shows the same pixels.
TEST_F(LargeChartTest, EditsLeaveTheLayoutOfAFullLayout)
{
    Build(400);
    Open(700, 500);
    struct TEdit {
        std::string Title;
        std::function<void()> Apply;
        bool Partial; // laid out again in part, not in full
    };
    auto select = [&](VDFlowNode* node) {
        ASSERT_NE(node, nullptr);
        Control->setSelected(node);
    };
    auto insert = [&] { Control->InsertMethodCall("x", "x = 9", "(@1=9)", veAssignment, 0); };
    const std::vector<TEdit> edits = {
        {"assignment before a top-level loop", [&] { select(Named("Repeat While...", 10)); insert(); }, true},
        {"assignment at a loop body's end", [&] { select(Named("End Repeat For Count.", 3)); insert(); }, true},
        {"loop into a narrower loop body", [&] {
             select(Named("a", 7));
             Control->InsertRepeat("w", "(@1<2)", veRepeatWhile, 0);
         }, false},
        {"if-else before a top-level match", [&] {
             select(Named("Find A Match For...", 6));
             Control->InsertIfElse("c", "(@1>1)");
         }, true},
        {"assignment into a yes-part", [&] { select(Named("yes", 5)); insert(); }, true},
        {"assignment at a no-part's end", [&] { select(Named("End No Decision", 6)); insert(); }, true},
        {"if-else into a for body widens it", [&] {
             select(Named("a", 2));
             Control->InsertIfElse("c", "(@1>1)");
         }, false},
        {"case into a match", [&] {
             select(Named("End Of Match", 4));
             Control->InsertMethodCall("", "3", "(3)", veCase, 0);
         }, true},
        {"insert after the model alone added a node", [&] {
             Chart->InsertElement("alone", "", Named("Find A Match For...", 2)->GetModel(), 0, veAssignment, "(@1=7)");
             select(Named("Repeat While...", 14));
             insert();
         }, false},
        {"delete a top-level assignment", [&] {
             select(Named("Put A Value Into x", 0));
             Control->DeleteElement();
         }, true},
        {"delete a no-part node", [&] { select(Named("no2", 8)); Control->DeleteElement(); }, true},
        {"delete a whole loop", [&] {
             Answer = mrYes;
             select(Named("Repeat While...", 12));
             Control->DeleteElement();
         }, true},
        {"paste a loop before a match", [&] {
             select(Named("Repeat While...", 3));
             Control->Copy();
             select(Named("Find A Match For...", 20));
             Control->Paste();
         }, true},
        {"cut the last top-level match", [&] {
             Answer = mrYes;
             select(Drawn(End()->GetPrevious())->GetBlockStart());
             Control->Cut();
         }, true},
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Title);
        const std::int64_t fullBefore = Control->FullLayouts;
        edit.Apply();
        if (edit.Partial) {
            EXPECT_EQ(Control->FullLayouts, fullBefore);
        }
        const auto incremental = Placements(Control);
        const std::vector<VDFlowNode*> order = Control->GetLaidOut();
        QApplication::processEvents();
        const QImage shown = Page->viewport()->grab().toImage();
        Control->DoLayout();
        EXPECT_EQ(incremental, Placements(Control));
        EXPECT_EQ(order, Control->GetLaidOut());
        Control->Draw();
        QApplication::processEvents();
        EXPECT_EQ(shown, Page->viewport()->grab().toImage());
    }
}

} // namespace
