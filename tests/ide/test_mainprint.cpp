// The main window's chart printing: File > Print opens the print preview on
// a chart page, and "Print Flow Chart" prints the chart through the print
// dialog into a PDF file.
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QStatusBar>

#include <filesystem>
#include <memory>
#include <stdlib.h>

#include "flowchart/inlinecodecache.h"
#include "flowchart/printpreview.h"
#include "model/inlinecodestore.h"
#include "tests/flowchart/pdfpages.h"
#include "manualtext.h"
#include "tests/ide/mainpagestest.h"

namespace {

class TMainPrintTest : public TMainPagesFixture {
protected:
    void SetUp() override
    {
        TMainPagesFixture::SetUp();
        SetA4Page(QPageLayout::Portrait);
        Printer().SetOutputFileName(Pdf());
        Window->OpenProcedurePage(Calc);
        // 62 rows: three upright pages.
        VDFlowChart* chart = Chart();
        chart->setSelected(chart->GetChartEndNode());
        for (int i = 0; i < 60; ++i)
            chart->InsertMethodCall("step", "x = 1", "(@1=1)", veAssignment, 0);
        chart->Invalidate();
    }
    void TearDown() override
    {
        Printer().SetOutputFileName(std::string());
        TMainPagesFixture::TearDown();
    }
    std::string Pdf() const { return Path("chart.pdf"); }
};

TEST_F(TMainPrintTest, FilePrintOnAChartPageShowsThePreview)
{
    int pages = 0;
    QWidget* owner = nullptr;
    ModalAnswer = [&](QWidget& form) {
        if (auto* preview = dynamic_cast<TfrmPrintPreview*>(&form)) {
            pages = preview->GetPageCount();
            owner = preview->parentWidget();
        }
        return mrCancel;
    };
    ASSERT_TRUE(Enabled("Print1"));
    Window->Item("Print1")->trigger();
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(owner, Window.get());
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
}

// File > Print is greyed on an inline Java page, as the printing page
// says, and the page names where that code prints instead.
TEST_F(TMainPrintTest, FilePrintIsGreyedOnAnInlineJavaPageAsTheManualSays)
{
    InstallInlineCodeCache();
    TMosUnit* till = AddUnit("Till");
    SetInlineCodeStoreFactory({});
    TMosProcedure* open = till->CreateProcedure("open", "Open", false, false, acPublic, nullptr);
    Window->OpenProcedurePage(open);
    Chart()->setSelected(Chart()->GetChartEndNode());
    Window->Item("InlineJava")->trigger();
    ASSERT_EQ(Window->PageTag(Window->ActivePage()), 1) << "the inline Java page";
    EXPECT_FALSE(Enabled("Print1"));
    const auto path = [this](const char* menu, const char* item) {
        return Shown(Window->Menu(menu)->title()) + " > " + Shown(Window->Item(item)->text());
    };
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/printing.html", "",
                              {path("File1", "Print1"), Shown(Window->Item("GenerateJavaandEditSource1")->text()),
                               path("File1", "Print1")}));
}

// The dialog offers the chart's pages from 1; the chart prints the range
// chosen, or every page without one.
TEST_F(TMainPrintTest, PrintFlowChartPrintsTheRangeChosen)
{
    struct TCase {
        bool Range;
        int From, To;
        std::vector<int> Numbers;
    };
    ASSERT_TRUE(Enabled("tbPrint"));
    for (const TCase& c : {TCase{false, 0, 0, {1, 2, 3}}, TCase{true, 2, 3, {2, 3}}}) {
        std::pair<int, int> offered;
        ModalAnswer = [&](QWidget& form) {
            auto& dialog = dynamic_cast<QPrintDialog&>(form);
            offered = {dialog.minPage(), dialog.maxPage()};
            dialog.printer()->setPrintRange(c.Range ? QPrinter::PageRange : QPrinter::AllPages);
            if (c.Range)
                dialog.printer()->setFromTo(c.From, c.To);
            dialog.printer()->setCopyCount(1);
            return mrOk;
        };
        std::filesystem::remove(Pdf());
        Window->Item("tbPrint")->trigger();
        EXPECT_EQ(offered, std::make_pair(1, 3));
        EXPECT_EQ(PdfPageNumbers(Pdf()), c.Numbers) << (c.Range ? "range" : "all pages");
    }
}

TEST_F(TMainPrintTest, AnOutputThatCannotBeWrittenIsAnErrorBox)
{
    const std::string bad = Path("missing/folder/chart.pdf");
    ModalAnswer = [&](QWidget& form) {
        dynamic_cast<QPrintDialog&>(form).printer()->setOutputFileName(QString::fromStdString(bad));
        return mrOk;
    };
    std::vector<std::string> errors;
    SetDialogAnswerer([&](TDialogRequest& request) {
        if (request.Type == mtError)
            errors.push_back(request.Text);
        return mrOk;
    });
    Window->Item("tbPrint")->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(bad), std::string::npos) << errors[0];
    EXPECT_FALSE(Printer().GetPrinting());
}

// Without a printer the dialog offers a PDF file named after the chart in
// the home folder; the user names another, and the status line says where
// the chart went. The next print proposes the file the user named.
class TMainPrintWithoutPrinterTest : public TMainPrintTest {
protected:
    void SetUp() override
    {
        TMainPrintTest::SetUp();
        SetEnv("HOME", Path("home"));
        std::filesystem::create_directories(Path("home"));
        Printer().SetOutputFileName(std::string());
    }
    // Records what the dialog offers and prints to the file given.
    void AnswerWith(const std::string& file)
    {
        ModalAnswer = [this, file](QWidget& form) {
            auto* dialog = dynamic_cast<QPrintDialog*>(&form);
            if (auto* preview = dynamic_cast<TfrmPrintPreview*>(&form)) {
                preview->tbPrint->trigger();
                PreviewStatus = FromQString(preview->StatusBar1->currentMessage());
                return int(mrCancel);
            }
            if (!dialog)
                return int(mrCancel);
            OffersFile = dialog->testOption(QAbstractPrintDialog::PrintToFile);
            OfferedFormat = dialog->printer()->outputFormat();
            Offered = FromQString(dialog->printer()->outputFileName());
            dialog->printer()->setOutputFileName(QString::fromStdString(file));
            dialog->printer()->setPrintRange(QPrinter::AllPages);
            dialog->printer()->setCopyCount(1);
            return int(mrOk);
        };
    }
    bool OffersFile = false;
    QPrinter::OutputFormat OfferedFormat = QPrinter::NativeFormat;
    std::string Offered;
    std::string PreviewStatus;
};

TEST_F(TMainPrintWithoutPrinterTest, PrintFlowChartOffersANamedPdfAndSaysWhereItWent)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    const std::string chosen = Path("out/Shopping calc.pdf");
    std::filesystem::create_directories(Path("out"));
    AnswerWith(chosen);
    Window->Item("tbPrint")->trigger();
    EXPECT_TRUE(OffersFile);
    EXPECT_EQ(OfferedFormat, QPrinter::PdfFormat);
    EXPECT_EQ(Offered, Path("home") + "/Calc.pdf");
    EXPECT_EQ(PdfPageNumbers(chosen), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(FromQString(Window->StatusBar1->currentMessage()), "Printed to " + chosen);
    EXPECT_FALSE(std::filesystem::exists(Path("home") + "/korvex-print.pdf"));

    AnswerWith(Path("out/again.pdf"));
    Window->Item("tbPrint")->trigger();
    EXPECT_EQ(Offered, chosen) << "the file the user named";
    EXPECT_EQ(FromQString(Window->StatusBar1->currentMessage()), "Printed to " + Path("out/again.pdf"));
}

TEST_F(TMainPrintWithoutPrinterTest, ThePreviewsPrintSaysWhereItWentOnItsStatusBar)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    AnswerWith(Path("preview.pdf"));
    Window->Item("Print1")->trigger();
    EXPECT_TRUE(OffersFile);
    EXPECT_EQ(Offered, Path("home") + "/Calc.pdf");
    EXPECT_EQ(PreviewStatus, "Printed to " + Path("preview.pdf"));
    EXPECT_EQ(PdfPageNumbers(Path("preview.pdf")), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(FromQString(Window->StatusBar1->currentMessage()), "Printed to " + Path("preview.pdf"))
        << "the main window says it too once the preview is gone";
}

// Each print from the open preview names its file on the main window's
// status line at once, as a handler's print does.
TEST_F(TMainPrintWithoutPrinterTest, EveryPrintFromThePreviewIsNamedOnTheMainStatusLine)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    const std::vector<std::string> files{Path("first.pdf"), Path("second.pdf")};
    std::size_t next = 0;
    std::vector<std::string> mainStatus;
    ModalAnswer = [&](QWidget& form) {
        if (auto* preview = dynamic_cast<TfrmPrintPreview*>(&form)) {
            for (std::size_t i = 0; i < files.size(); ++i) {
                preview->tbPrint->trigger();
                mainStatus.push_back(FromQString(Window->StatusBar1->currentMessage()));
            }
            return int(mrCancel);
        }
        auto* dialog = dynamic_cast<QPrintDialog*>(&form);
        if (!dialog || next >= files.size())
            return int(mrCancel);
        dialog->printer()->setOutputFileName(QString::fromStdString(files[next++]));
        dialog->printer()->setPrintRange(QPrinter::AllPages);
        dialog->printer()->setCopyCount(1);
        return int(mrOk);
    };
    Window->Item("Print1")->trigger();
    EXPECT_EQ(mainStatus, (std::vector<std::string>{"Printed to " + files[0], "Printed to " + files[1]}));
    for (const std::string& file : files)
        EXPECT_EQ(PdfPageNumbers(file), (std::vector<int>{1, 2, 3})) << file;
    EXPECT_EQ(FromQString(Window->StatusBar1->currentMessage()), "Printed to " + files[1]);
}

// The output field shows the whole proposed path, from its start.
TEST_F(TMainPrintWithoutPrinterTest, TheDialogsFileFieldShowsTheWholePath)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    // Under a short root of its own: the build folder's depth is not the
    // user's, and a path wider than most of the screen is cut on purpose.
    char root[] = "/tmp/kxprintXXXXXX";
    ASSERT_NE(::mkdtemp(root), nullptr);
    const std::unique_ptr<char, void (*)(char*)> removed(
        root, [](char* made) { std::filesystem::remove_all(made); });
    const std::string deep = std::string(root) + "/home/a longer folder name/projects";
    std::filesystem::create_directories(deep);
    SetEnv("HOME", deep);
    std::string shown;
    int room = 0;
    int needed = 0;
    ModalAnswer = [&](QWidget& form) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&form);
        if (!dialog)
            return int(mrCancel);
        dialog->show();
        Settle();
        auto* field = dialog->findChild<QLineEdit*>("filename");
        if (field && field->isVisible()) {
            shown = FromQString(field->text());
            room = field->width();
            needed = field->fontMetrics().horizontalAdvance(field->text());
        }
        dialog->hide();
        return int(mrCancel);
    };
    Window->Item("tbPrint")->trigger();
    EXPECT_EQ(shown, deep + "/Calc.pdf");
    EXPECT_GT(room, needed) << "the field is " << room << " pixels for a path of " << needed;
}

} // namespace
