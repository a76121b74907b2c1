// Printing a chart: the printer page measured, the chart cut into bands of
// columns and rows, pages drawn in print mode and printed into a PDF file.
#include <QPainter>

#include "platform/ui/canvas.h"
#include "printtest.h"

namespace {

struct TPlacement {
    float Column, Row, X, Y, RightX;
    bool operator==(const TPlacement&) const = default;
};

std::map<std::int32_t, TPlacement> Placements(const VDFlowChart* control)
{
    std::map<std::int32_t, TPlacement> places;
    for (const VDFlowNode* n : control->GetFlowNodes())
        places[n->GetID()] = {n->Column, n->Row, n->X, n->Y, n->RightX};
    return places;
}

std::string Text(const TRect& r)
{
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + ")";
}

std::vector<std::string> Bands(VDFlowChart* control)
{
    std::vector<std::string> bands;
    control->BeginPrint();
    for (bool more = control->firstPrintRect(); more && bands.size() < 5000; more = control->nextPrintRect())
        bands.push_back(Text(control->PrintBand));
    return bands;
}

TEST_F(ChartPrintTest, BeginPrintMeasuresThePrinterPage)
{
    struct TCase {
        const char* Page;
        std::function<void()> Set;
        int UnitsX, UnitsY, FirstColumns, FirstRows, Columns, Rows;
    };
    const std::vector<TCase> cases = {
        {"A4 upright", [] { SetPage(QPageLayout::Portrait); }, 652, 950, 2, 21, 2, 21},
        {"A4 across", [] { SetPage(QPageLayout::Landscape); }, 978, 670, 3, 15, 3, 15},
        // 978 x 0.1: a band of two rows, stepping by one.
        {"a strip 100 mm high", [] { SetPage(1000, 100); }, 978, 97, 3, 2, 3, 1},
        // Less than a row after the overlap: no pages at all.
        {"a strip 5 mm high", [] { SetPage(1000, 5); }, 978, 0, 3, 0, 3, 0},
    };
    BuildColumn(3);
    Open();
    for (const TCase& c : cases) {
        c.Set();
        Control->BeginPrint();
        EXPECT_EQ(Control->PageUnits.X, c.UnitsX) << c.Page;
        EXPECT_EQ(Control->PageUnits.Y, c.UnitsY) << c.Page;
        EXPECT_EQ(Control->FirstPageColumns, c.FirstColumns) << c.Page;
        EXPECT_EQ(Control->FirstPageRows, c.FirstRows) << c.Page;
        EXPECT_EQ(Control->PageColumns, c.Columns) << c.Page;
        EXPECT_EQ(Control->PageRows, c.Rows) << c.Page;
        EXPECT_EQ(Control->firstPrintRect(), c.FirstRows > 0) << c.Page;
    }
    Control->Print(0, 5, 1, false);
    EXPECT_FALSE(std::filesystem::exists(Pdf())) << "a page without rows prints nothing";
}

TEST_F(ChartPrintTest, PagesRunDownEachColumnBandAndSkipEmptyBands)
{
    struct TCase {
        const char* Chart;
        std::function<void()> Build;
        std::vector<std::string> Bands;
    };
    const std::vector<TCase> cases = {
        {"a two-column chart that fits",
         [&] {
             VDFlowNodeModel* end = Chart->CreateStartAndEnd("")->GetNext();
             VDFlowNodeModel* decision = Chart->InsertDecision("d", "(@1>0)", end);
             Chart->InsertElement("no", "x = 1", decision->GetBranch()->GetNext(), 0, veAssignment, "(@1=1)");
         },
         {"(0,0,2,21)"}},
        {"a tall chart in column 0",
         [&] { BuildColumn(60); },
         {"(0,0,2,21)", "(0,21,2,42)", "(0,42,2,63)"}},
        {"nested if-else reaching column 2",
         [&] { InsertNestedIfElse(Chart->CreateStartAndEnd("")->GetNext()); },
         {"(0,0,2,21)", "(2,0,4,21)"}},
        {"column 2 used at the top and the bottom only",
         [&] {
             BuildColumn(45);
             InsertNestedIfElse(Chart->GetFirstNode()->GetNext());
             VDFlowNodeModel* end = Chart->GetFirstNode();
             while (end->GetNext())
                 end = end->GetNext();
             InsertNestedIfElse(end);
         },
         {"(0,0,2,21)", "(0,21,2,42)", "(0,42,2,63)", "(2,0,4,21)", "(2,42,4,63)"}},
    };
    for (const TCase& c : cases) {
        Chart->Clear();
        c.Build();
        Open();
        EXPECT_EQ(Bands(Control), c.Bands) << c.Chart;
    }
}

// A chart too long for the screen's widgets still prints to its End node.
TEST_F(ChartPrintTest, AChartOf2300ElementsPrintsEveryNode)
{
    BuildColumn(2300);
    InsertNestedIfElse(Chart->GetFirstNode()->GetNext());
    Open();
    const std::vector<std::string> bands = Bands(Control);
    ASSERT_GE(bands.size(), 2u);
    // Down to the End node's row, then the nested if-else's columns.
    const int lastTop = static_cast<int>(Drawn(End())->Row) / 21 * 21;
    EXPECT_EQ(bands[bands.size() - 2], Text(TRect{0, lastTop, 2, lastTop + 21}));
    EXPECT_EQ(bands.back(), "(2,0,4,21)");
    // Each node stands on one page.
    Control->BeginPrint();
    std::map<std::int32_t, int> pagesOf;
    for (bool more = Control->firstPrintRect(); more; more = Control->nextPrintRect())
        for (const VDFlowNode* node : Control->GetLaidOut()) {
            const TRect& band = Control->PrintBand;
            if (node->Column >= band.Left && node->Column < band.Right && node->Row >= band.Top &&
                node->Row < band.Bottom)
                ++pagesOf[node->GetID()];
        }
    EXPECT_EQ(pagesOf.size(), Control->GetLaidOut().size());
    for (const auto& [id, pages] : pagesOf)
        EXPECT_EQ(pages, 1) << id;
}

TEST_F(ChartPrintTest, PrintGivesTheRangeItsCopiesAndTheirOrder)
{
    struct TCase {
        int First, Last, Copies;
        bool Collate;
        std::vector<int> Numbers;
    };
    const std::vector<TCase> cases = {
        {0, 2, 1, false, {1, 2, 3}},
        {1, 1, 1, false, {2}},
        {0, 1, 2, true, {1, 2, 1, 2}},
        {0, 1, 2, false, {1, 1, 2, 2}},
        {0, 2, 0, false, {}},
        {0, 2, -1, true, {}},
        {2, 1, 1, false, {}},
        {1, 10, 1, false, {2, 3}},
    };
    BuildColumn(60);
    Open();
    for (const TCase& c : cases) {
        std::filesystem::remove(Pdf());
        Control->Print(c.First, c.Last, c.Copies, c.Collate);
        const std::string name = std::to_string(c.First) + "-" + std::to_string(c.Last) + " x" +
                                 std::to_string(c.Copies) + (c.Collate ? " collated" : "");
        EXPECT_EQ(PdfPages(), static_cast<int>(c.Numbers.size())) << name;
        EXPECT_EQ(PrintedNumbers(), c.Numbers) << name;
    }
    EXPECT_FALSE(Printer().GetPrinting());
    EXPECT_EQ(Device().copyCount(), 1);
    EXPECT_EQ(Device().docName(), "Flowchart");
}

class ChartPrintPixels : public ChartPrintTest {
protected:
    // A loop holding two steps, the first of them selected and the loop in
    // the selected interval: the screen marks both.
    void SetUp() override
    {
        ChartPrintTest::SetUp();
        VDFlowNodeModel* end = Chart->CreateStartAndEnd("")->GetNext();
        Loop = Chart->InsertBlock("w", "(@1<3)", end, 0, veRepeatWhile);
        Chart->InsertElement("one", "x = 1", Loop->GetNext(), 0, veAssignment, "(@1=1)");
        Chart->InsertElement("two", "x = 2", Loop->GetNext()->GetNext(), 0, veAssignment, "(@1=2)");
        Open();
        Control->setSelected(Drawn(Loop->GetNext()));
        Control->setSelectedInterval(Drawn(Loop)->OrderIndex, Drawn(Loop)->OrderIndex);
        QApplication::processEvents();
    }
    VDFlowNodeModel* Loop = nullptr;
};

// At scale 1 on a page 652 wide the first band lands where the screen has
// it: the same boxes, and beside the loop the block number, not its line.
TEST_F(ChartPrintPixels, APageDrawnInPrintModeShowsNoScreenMarks)
{
    const QImage screen = Control->grab().toImage();
    ASSERT_GT(MarkPixels(screen), 0) << "the screen shows the selection";
    const auto before = Placements(Control);
    const VDFlowNode* loop = Drawn(Loop);
    const VDFlowNode* two = Drawn(Loop->GetNext()->GetNext());
    const TRect loopBox = loop->GetBoxRect();
    const int twoMid = two->GetBoxRect().Top + 17;
    // The loop's line passes right of the boxes on the screen.
    EXPECT_GT(DarkPixels(screen, QRect(loopBox.Right + 1, twoMid, 40, 1)), 0);

    Control->BeginPrint();
    ASSERT_TRUE(Control->firstPrintRect());
    QImage page(652, 950, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        TCanvas canvas(&page);
        Control->PrintPage(canvas, 1.0f, 652, 950, 1);
    }
    EXPECT_EQ(Placements(Control), before) << "the screen layout comes back";
    EXPECT_EQ(MarkPixels(page), 0);
    EXPECT_GT(DarkPixels(page, QRect(loopBox.Left, loopBox.Top, 60, 1)), 40) << "the loop's box";
    EXPECT_EQ(DarkPixels(page, QRect(loopBox.Right + 1, twoMid, 40, 1)), 0) << "no loop line";
    EXPECT_GT(DarkPixels(page, QRect(loopBox.Right + 10, loopBox.Top, 12, loopBox.Height())), 0)
        << "the block number";
    // The page number in the bottom right corner, 11 pixels in from both edges.
    EXPECT_GT(DarkPixels(page, QRect(620, 928, 21, 11)), 0);
    EXPECT_EQ(DarkPixels(page, QRect(500, 850, 152, 77)), 0);
}

TEST_F(ChartPrintPixels, APrintedPageShowsTheNodesAndItsNumber)
{
    const auto before = Placements(Control);
    Control->Print(0, 0, 1, false);
    EXPECT_EQ(Placements(Control), before);
    ASSERT_EQ(PdfPages(), 1);
    const QImage page = RenderedPage(1);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), 595); // A4 at 72 dots per inch
    EXPECT_EQ(MarkPixels(page), 0);
    // 10 mm margins are 28 dots; the chart's 652 units span the 539 dots between them.
    const double unit = (595.0 - 2 * 28.35) / 652.0;
    const TRect box = Drawn(Loop)->GetBoxRect();
    const int left = static_cast<int>(28.35 + box.Left * unit);
    const int top = static_cast<int>(28.35 + box.Top * unit);
    EXPECT_GT(DarkPixels(page, QRect(left, top - 2, 40, 5)), 20) << "the loop's box";
    EXPECT_GT(DarkPixels(page, QRect(566 - 40, 813 - 30, 40, 30)), 0) << "the page number";
    EXPECT_EQ(DarkPixels(page, QRect(300, 500, 260, 250)), 0);
    EXPECT_EQ(PrintedNumbers(), std::vector<int>{1});
}

TEST_F(ChartPrintTest, AnOutputThatCannotBeWrittenAbortsTheJob)
{
    BuildColumn(30);
    Open();
    const auto before = Placements(Control);
    const std::string bad = Dir.filePath("missing/folder/chart.pdf").toStdString();
    Printer().SetOutputFileName(bad);
    try {
        Control->Print(0, 1, 1, false);
        ADD_FAILURE() << "printed into a missing folder";
    } catch (const EPrinter& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Printer().GetPrinting());
    EXPECT_TRUE(Control->ScreenMode);
    EXPECT_EQ(Control->Zoom, 1.0f);
    EXPECT_EQ(Placements(Control), before);
    Printer().SetOutputFileName(Pdf());
    Control->Print(0, 1, 1, false);
    EXPECT_EQ(PdfPages(), 2) << "the next job runs";
}

} // namespace
