// The print preview over a real chart control and the Goto Line dialog,
// both run through real modal loops or the modal answerer.
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QPushButton>
#include <QPrintDialog>
#include <QTimer>

#include "controls/rxspinedit.h"
#include "flowchart/printpreview.h"
#include "platform/ui/dialogs.h"
#include "printtest.h"

namespace {

class PrintPreviewTest : public ChartPrintTest {
protected:
    void TearDown() override
    {
        SetModalAnswerer({});
        SetDialogAnswerer({});
        ChartPrintTest::TearDown();
    }
    // The preview's image, as its label shows it.
    QImage Shown(const TfrmPrintPreview& preview) const { return preview.Image1->pixmap().toImage(); }
};

TEST_F(PrintPreviewTest, ZoomStaysWithinOneAndFive)
{
    BuildColumn(5);
    Open();
    TfrmPrintPreview preview(nullptr, Control);
    preview.show();
    EXPECT_EQ(preview.windowTitle(), "Print Preview");
    EXPECT_EQ(preview.GetZoomFactor(), 1);
    preview.ToolButton2Click();
    EXPECT_EQ(preview.GetZoomFactor(), 1);
    for (int i = 0; i < 6; ++i)
        preview.ToolButton1Click();
    EXPECT_EQ(preview.GetZoomFactor(), 5);
    EXPECT_EQ(preview.Image1->width(), 5 * 210);
    EXPECT_EQ(preview.Image1->height(), 5 * preview.GetBaseHeight());
    preview.ToolButton2Click();
    EXPECT_EQ(preview.GetZoomFactor(), 4);
    EXPECT_EQ(preview.Image1->width(), 4 * 210);
    const std::vector<std::string> hints = {"Zoom In", "Zoom Out", "Previous Page", "Next Page",
                                            "Print this flowchart"};
    std::vector<std::string> shown;
    for (QAction* action : {preview.ToolButton1, preview.ToolButton2, preview.ToolButton3, preview.ToolButton4,
                            preview.tbPrint})
        shown.push_back(action->toolTip().toStdString());
    EXPECT_EQ(shown, hints);
}

TEST_F(PrintPreviewTest, PagesWrapAroundBothWays)
{
    BuildColumn(60);
    Open();
    TfrmPrintPreview preview(nullptr, Control);
    preview.show();
    ASSERT_EQ(preview.GetPageCount(), 3);
    preview.ToolButton3Click();
    EXPECT_EQ(preview.GetCurrentPage(), 2) << "Previous on the first page shows the last";
    preview.ToolButton4Click();
    EXPECT_EQ(preview.GetCurrentPage(), 0) << "Next on the last page shows the first";
    preview.ToolButton4Click();
    EXPECT_EQ(preview.GetCurrentPage(), 1);
}

// The page picture: white, framed, the chart's boxes, and the number.
TEST_F(PrintPreviewTest, ThePicturesFitThePageUprightAndAcross)
{
    BuildColumn(60);
    Open();
    TfrmPrintPreview upright(nullptr, Control);
    upright.show();
    EXPECT_EQ(upright.GetBaseHeight(), 306); // 210 x 13087 / 8976
    QImage image = Shown(upright);
    ASSERT_EQ(image.size(), QSize(210, 306));
    EXPECT_EQ(image.pixelColor(0, 100), QColor(Qt::black)) << "the frame";
    EXPECT_EQ(image.pixelColor(209, 305), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    // The first box starts 52 units in, a third of a unit to a pixel.
    const int boxLeft = static_cast<int>(52 * 210.0 / 652);
    EXPECT_GT(DarkPixels(image, QRect(boxLeft, 2, 40, 10)), 5);
    upright.ToolButton4Click();
    const QImage second = Shown(upright);
    EXPECT_NE(second, image) << "another page";

    SetPage(QPageLayout::Landscape);
    TfrmPrintPreview across(nullptr, Control);
    across.show();
    EXPECT_LT(across.GetBaseHeight(), 210);
    EXPECT_EQ(across.GetPageCount(), 5); // 62 rows at 15 a page
    EXPECT_EQ(Shown(across).size(), QSize(210, across.GetBaseHeight()));
}

TEST_F(PrintPreviewTest, TheImageStaysInTheMiddleOfItsBox)
{
    BuildColumn(5);
    Open();
    TfrmPrintPreview preview(nullptr, Control);
    preview.resize(700, 600);
    preview.show();
    QApplication::processEvents();
    const QWidget* box = preview.ScrollBox1->viewport();
    EXPECT_EQ(preview.Image1->x(), box->width() / 2 - 105);
    EXPECT_EQ(preview.Image1->y(), box->height() / 2 - preview.GetBaseHeight() / 2);
    for (int i = 0; i < 4; ++i)
        preview.ToolButton1Click();
    EXPECT_LE(preview.Image1->x(), 0) << "wider than its box: from the left edge";
}

TEST_F(PrintPreviewTest, ACancelledPrintDialogPrintsNothingAndCountsThePagesAgain)
{
    BuildColumn(10);
    Open();
    TfrmPrintPreview preview(nullptr, Control);
    preview.show();
    ASSERT_EQ(preview.GetPageCount(), 1);
    std::vector<std::pair<int, int>> offered;
    SetModalAnswerer([&](QWidget& form) {
        auto& dialog = dynamic_cast<QPrintDialog&>(form);
        offered.emplace_back(dialog.minPage(), dialog.maxPage());
        return mrCancel;
    });
    VDFlowNodeModel* end = End();
    for (int i = 0; i < 30; ++i)
        Chart->InsertElement("more", "x = 1", end, 0, veAssignment, "(@1=1)");
    Control->Invalidate();
    preview.tbPrintClick();
    EXPECT_EQ(offered, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
    EXPECT_EQ(preview.GetPageCount(), 2);
}

TEST_F(PrintPreviewTest, AnAnsweredPrintDialogPrintsTheChosenPages)
{
    BuildColumn(60);
    Open();
    TfrmPrintPreview preview(nullptr, Control);
    preview.show();
    struct TCase {
        bool Range;
        int From, To, Copies;
        bool Collate;
        std::vector<int> Numbers;
    };
    const std::vector<TCase> cases = {
        {false, 0, 0, 1, false, {1, 2, 3}},
        {true, 2, 3, 1, false, {2, 3}},
        {true, 1, 2, 2, true, {1, 2, 1, 2}},
        {true, 3, 3, 2, false, {3, 3}},
    };
    for (const TCase& c : cases) {
        SetModalAnswerer([&](QWidget& form) {
            QPrinter& printer = *dynamic_cast<QPrintDialog&>(form).printer();
            printer.setPrintRange(c.Range ? QPrinter::PageRange : QPrinter::AllPages);
            if (c.Range)
                printer.setFromTo(c.From, c.To);
            printer.setCopyCount(c.Copies);
            printer.setCollateCopies(c.Collate);
            return mrOk;
        });
        std::filesystem::remove(Pdf());
        preview.tbPrintClick();
        EXPECT_EQ(PrintedNumbers(), c.Numbers) << c.From << "-" << c.To << " x" << c.Copies;
    }
    EXPECT_EQ(preview.GetPageCount(), 3);
}

TEST_F(PrintPreviewTest, AFailedJobIsAnErrorBox)
{
    BuildColumn(5);
    Open();
    TfrmPrintPreview preview(nullptr, Control);
    const std::string bad = Dir.filePath("missing/chart.pdf").toStdString();
    SetModalAnswerer([&](QWidget& form) {
        dynamic_cast<QPrintDialog&>(form).printer()->setOutputFileName(QString::fromStdString(bad));
        return mrOk;
    });
    std::vector<TDialogRequest> boxes;
    SetDialogAnswerer([&](TDialogRequest& request) {
        boxes.push_back(request);
        return mrOk;
    });
    preview.tbPrintClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Type, mtError);
    EXPECT_NE(boxes[0].Text.find(bad), std::string::npos) << boxes[0].Text;
    EXPECT_FALSE(Printer().GetPrinting());
    EXPECT_TRUE(Control->ScreenMode);
}

// A page a row high: every row is a page, and only the first 1000 count.
TEST_F(PrintPreviewTest, OnlyTheFirstThousandPagesAreOffered)
{
    SetPage(1000, 70); // 978 x 0.07: 68 units, one row a page
    BuildColumn(1100);
    Open();
    TfrmPrintPreview preview(nullptr, Control);
    preview.show();
    EXPECT_EQ(preview.GetPageCount(), TfrmPrintPreview::MaxPages);
    preview.ToolButton3Click();
    EXPECT_EQ(preview.GetCurrentPage(), 999);
    EXPECT_GT(DarkPixels(Shown(preview), QRect(0, 0, 210, preview.GetBaseHeight())), 10);
}

TEST_F(PrintPreviewTest, ANoRowPageHasNoPages)
{
    SetPage(1000, 5);
    BuildColumn(5);
    Open();
    TfrmPrintPreview preview(nullptr, Control);
    preview.show();
    EXPECT_EQ(preview.GetPageCount(), 0);
    preview.ToolButton4Click();
    preview.ToolButton3Click();
    EXPECT_EQ(preview.GetCurrentPage(), 0);
}

// ------------------------------------------------------------ Goto Line

class GotoLineTest : public ChartControlTest {};

// Enter presses OK and Escape Cancel in a real modal loop.
TEST_F(GotoLineTest, EnterGivesOneAndEscapeTwo)
{
    for (const auto& [key, result] : {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Escape, 2}}) {
        TgotoFrm dialog(nullptr);
        QTimer::singleShot(0, &dialog, [&dialog, key = key] {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &dialog, key);
        });
        EXPECT_EQ(ShowModal(dialog), result) << key;
    }
}

TEST_F(GotoLineTest, TheLineIsAWholeNumberTypedRightAligned)
{
    TgotoFrm dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Goto Line");
    EXPECT_EQ(dialog.LineNo->GetAlignment(), taRightJustify);
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), dialog.LineNo);
    struct TCase {
        const char* Typed;
        int Line;
    };
    for (const TCase& c : {TCase{"12", 12}, TCase{"-3", -3}, TCase{"0", 0}}) {
        dialog.LineNo->setText(c.Typed);
        EXPECT_EQ(dialog.Line(), c.Line) << c.Typed;
    }
}

} // namespace
