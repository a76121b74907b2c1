#pragma once
// A chart control whose printer writes a PDF file in a temporary directory,
// on an A4 page with 10 mm margins, upright or across, or on a page of the
// test's own size.
#include <QTemporaryDir>

#include "controltest.h"
#include "pdfpages.h"

class ChartPrintTest : public ChartControlTest {
protected:
    void SetUp() override
    {
        ChartControlTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        Printer().SetOutputFileName(Pdf());
        SetPage(QPageLayout::Portrait);
    }
    void TearDown() override
    {
        SetPage(QPageLayout::Portrait);
        Printer().SetOutputFileName(std::string());
        ChartControlTest::TearDown();
    }

    static QPrinter& Device() { return PrinterDevice(); }
    static void SetPage(QPageLayout::Orientation orientation) { SetA4Page(orientation); }
    // A page of that size in millimetres without margins.
    static void SetPage(double width, double height)
    {
        const QPageSize size(QSizeF(width, height), QPageSize::Millimeter);
        Device().setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    }

    std::string Pdf() const { return Dir.filePath("chart.pdf").toStdString(); }
    int PdfPages() const { return PdfPageCount(Pdf()); }
    std::vector<int> PrintedNumbers() const { return PdfPageNumbers(Pdf()); }
    QImage RenderedPage(int page) const { return RenderPdfPage(Pdf(), page); }

    // Start, End and `count` assignments between them, in column 0.
    void BuildColumn(int count)
    {
        VDFlowNodeModel* end = Chart->CreateStartAndEnd("")->GetNext();
        for (int i = 0; i < count; ++i)
            Chart->InsertElement("step", "x = 1", end, 0, veAssignment, "(@1=1)");
    }
    // An if-else before `before` whose no side holds another if-else: its
    // nodes reach column 2.
    VDFlowNodeModel* InsertNestedIfElse(VDFlowNodeModel* before)
    {
        VDFlowNodeModel* decision = Chart->InsertDecision("d", "(@1>0)", before);
        Chart->InsertElement("yes", "x = 2", decision->GetNext(), 0, veAssignment, "(@1=2)");
        VDFlowNodeModel* inner = Chart->InsertDecision("e", "(@1>1)", decision->GetBranch()->GetNext());
        Chart->InsertElement("inner", "x = 3", inner->GetBranch()->GetNext(), 0, veAssignment, "(@1=3)");
        return decision;
    }

    QTemporaryDir Dir;
};

// Only pure red or yellow: the screen's selection marks.
inline int MarkPixels(const QImage& image)
{
    int marks = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.blue() < 60 && (c.green() < 60 || c.green() > 200))
                ++marks;
        }
    return marks;
}

inline int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}
