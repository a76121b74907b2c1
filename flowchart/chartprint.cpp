// Printing of the chart control: the laid-out chart is cut into bands of
// its columns and rows and each band is drawn by the nodes' own drawing code
// in print mode, onto any canvas.
#include <QFont>
#include <algorithm>
#include <string>

#include "flowchart/vdflowchart.h"
#include "platform/ui/printer.h"

namespace {

constexpr int ColumnWidth = 274;
constexpr int RowHeight = 44;
// What a band after the first repeats of the one before it: the arrows
// into its first column and the tail of the row above.
constexpr int ColumnOverlap = 52;
constexpr int RowOverlap = 10;
constexpr int Endless = 1000000;

// Print mode for the length of one page: the screen layout comes back even
// when drawing fails.
class TPrintMode {
public:
    TPrintMode(VDFlowChart& chart, float scale) : Chart(chart)
    {
        Chart.ScreenMode = false;
        Chart.Zoom = scale;
        Chart.DoLayout();
    }
    ~TPrintMode()
    {
        Chart.ScreenMode = true;
        Chart.Zoom = 1.0f;
        Chart.DoLayout();
    }
    TPrintMode(const TPrintMode&) = delete;
    TPrintMode& operator=(const TPrintMode&) = delete;

private:
    VDFlowChart& Chart;
};

// A job that did not end leaves no half-written output behind.
class TJobGuard {
public:
    explicit TJobGuard(TPrinter& printer) : Job(printer) {}
    ~TJobGuard()
    {
        if (!Ended)
            Job.Abort();
    }
    TJobGuard(const TJobGuard&) = delete;
    TJobGuard& operator=(const TJobGuard&) = delete;

    // Each page of the job: the first opens it.
    void Page()
    {
        if (!Job.GetPrinting()) {
            Job.Title = "Flowchart";
            Job.SetCopyCount(1);
            Job.BeginDoc();
            return;
        }
        Job.NewPage();
    }
    void End()
    {
        Ended = true;
        if (Job.GetPrinting())
            Job.EndDoc();
    }

private:
    TPrinter& Job;
    bool Ended = false;
};

} // namespace

void VDFlowChart::BeginPrint()
{
    TPrinter& printer = Printer();
    const int width = printer.GetPageWidth();
    const int height = printer.GetPageHeight();
    PageAspect = width > 0 && height > 0 ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
    PageUnits.X = PageAspect >= 1.0f ? 2 * 326 : 3 * 326;
    PageUnits.Y = static_cast<int>(static_cast<float>(PageUnits.X) * PageAspect);
    FirstPageColumns = PageUnits.X / ColumnWidth;
    FirstPageRows = PageUnits.Y / RowHeight;
    PageColumns = (PageUnits.X - ColumnOverlap) / ColumnWidth;
    PageRows = (PageUnits.Y - RowOverlap) / RowHeight;
    // A page that holds no whole row (none at all, or a strip) gives no
    // pages: the band would never move on.
    if (PageRows < 1 || PageColumns < 1) {
        PageUnits.Y = 0;
        FirstPageRows = PageRows = 0;
    }
}

namespace {

bool NodeIn(const VDFlowNodes& nodes, const TRect& band)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const VDFlowNode* node) {
        return node && node->Column >= band.Left && node->Column < band.Right && node->Row >= band.Top &&
               node->Row < band.Bottom;
    });
}

} // namespace

bool VDFlowChart::canPrint() const { return NodeIn(Ordered, PrintBand); }

bool VDFlowChart::canPrintBelow() const
{
    TRect below = PrintBand;
    below.Bottom = Endless;
    return NodeIn(Ordered, below);
}

bool VDFlowChart::canPrintToRight() const
{
    return NodeIn(Ordered, TRect{PrintBand.Left, 0, Endless, Endless});
}

bool VDFlowChart::firstPrintRect()
{
    PrintBand = TRect{0, 0, FirstPageColumns, FirstPageRows};
    if (FirstPageRows < 1)
        return false;
    return canPrint() || nextPrintRect();
}

bool VDFlowChart::nextPrintRect()
{
    if (FirstPageRows < 1)
        return false;
    for (;;) {
        const int down = PrintBand.Top == 0 ? FirstPageRows : PageRows;
        PrintBand.Top += down;
        PrintBand.Bottom += down;
        if (canPrint())
            return true;
        if (canPrintBelow())
            continue;
        const int right = PrintBand.Left == 0 ? FirstPageColumns : PageColumns;
        PrintBand = TRect{PrintBand.Left + right, 0, PrintBand.Right + right, FirstPageRows};
        if (canPrint())
            return true;
        if (!canPrintToRight())
            return false;
    }
}

void VDFlowChart::PrintPage(TCanvas& canvas, float scale, int pageWidth, int /*pageHeight*/)
{
    const TPrintMode printMode(*this, scale);
    const bool afterFirstColumn = PrintBand.Left > 0;
    const int u = PrintBand.Left * ColumnWidth - (afterFirstColumn ? ColumnOverlap : 0);
    const int w = (PrintBand.Right - PrintBand.Left) * ColumnWidth + (afterFirstColumn ? ColumnOverlap : 0);
    const int shiftX = static_cast<int>(static_cast<float>(static_cast<int>(static_cast<float>(u) * scale)) -
                                        (static_cast<float>(pageWidth) - static_cast<float>(w) * scale) * 0.5f);
    const int v = PrintBand.Top * RowHeight - (PrintBand.Top > 0 ? RowOverlap : 0);
    const int shiftY = static_cast<int>(static_cast<float>(v) * scale);
    for (VDFlowNode* node : Ordered) {
        if (!node)
            continue;
        node->X -= static_cast<float>(shiftX);
        node->RightX -= static_cast<float>(shiftX);
        node->Y -= static_cast<float>(shiftY);
    }
    for (VDFlowNode* node : Ordered)
        if (node)
            node->DrawWithConnectors(canvas);
}

void VDFlowChart::PrintPage(TCanvas& canvas, float scale, int pageWidth, int pageHeight, int pageNumber)
{
    PrintPage(canvas, scale, pageWidth, pageHeight);
    const int size = static_cast<int>(11 * std::max(scale, 1.0f));
    QFont font = canvas.Font.GetQFont();
    font.setPixelSize(std::max(1, size));
    font.setBold(true);
    font.setItalic(false);
    canvas.Font.SetQFont(font);
    canvas.Font.SetColor(clBlack);
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    const std::string text = std::to_string(pageNumber);
    const int textWidth = canvas.TextWidth(text);
    const TRect place{pageWidth - size - textWidth, pageHeight - 2 * size, pageWidth - size, pageHeight - size};
    canvas.TextRect(place, place.Left, place.Top, text);
}

void VDFlowChart::Print(int firstPage, int lastPage, int copies, bool collate)
{
    if (copies < 1 || lastPage < firstPage || lastPage < 0)
        return;
    BeginPrint();
    TPrinter& printer = Printer();
    const int pageWidth = printer.GetPageWidth();
    const int pageHeight = printer.GetPageHeight();
    const float scale = PageUnits.X > 0 ? static_cast<float>(pageWidth) / static_cast<float>(PageUnits.X) : 0.0f;
    // Collated sets: the range again and again; otherwise each page again.
    const int rounds = collate ? copies : 1;
    const int repeats = collate ? 1 : copies;
    TJobGuard job(printer);
    for (int round = 0; round < rounds; ++round) {
        if (!firstPrintRect())
            break;
        for (int index = 0; index <= lastPage; ++index) {
            for (int i = 0; index >= firstPage && i < repeats; ++i) {
                job.Page();
                PrintPage(printer.Canvas(), scale, pageWidth, pageHeight, index + 1);
            }
            if (!nextPrintRect())
                break;
        }
    }
    job.End();
}
