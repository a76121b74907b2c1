// Printing the editor's text into PDF files read back with poppler's
// pdfinfo and pdftotext, and preview pages drawn into images.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "memohelp.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/printer.h"
#include "tests/waitfor.h"

namespace {

class TMemoPrint : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        UseTestFont(); // the words pdftotext reads back, on the pages counted
        Parent->show();
        ASSERT_TRUE(Dir.isValid());
        Printer().SetOutputFileName(Pdf());
        Memo->SetOptions(Memo->GetOptions() & ~(smoPrintFilename | smoPrintDate | smoPrintPageNos | smoPrintLineNos |
                                                 smoPrintWrap));
    }
    void TearDown() override
    {
        Printer().SetOutputFileName(std::string());
        TMemoTest::TearDown();
    }
    std::string Pdf() const { return Dir.filePath("out.pdf").toStdString(); }
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
    }
    void SetOption(std::uint32_t option, bool on)
    {
        const std::uint32_t options = Memo->GetOptions();
        Memo->SetOptions(on ? options | option : options & ~option);
    }
    static QString Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        // A tool of the system: in the sanitizer build the leak check preloaded
        // into it would end it before its output is flushed.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("LD_PRELOAD");
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(EventWaitMilliseconds());
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    int Pages() const
    {
        const QString info = Run("pdfinfo", {QString::fromStdString(Pdf())});
        const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QString PageText(int page = 0, bool layout = false) const
    {
        QStringList args;
        if (layout)
            args << "-layout";
        if (page > 0)
            args << "-f" << QString::number(page) << "-l" << QString::number(page);
        args << QString::fromStdString(Pdf()) << "-";
        return Run("pdftotext", args);
    }
    static std::string Numbered(int from, int to)
    {
        std::string text;
        for (int i = from; i <= to; ++i)
            text += "row" + std::to_string(i) + "\r";
        return text;
    }
    // How many rows of a numbered text fit on one page.
    int RowsPerPage()
    {
        Put(Numbered(1, 400));
        Memo->Print();
        return static_cast<int>(PageText(1).count(QRegularExpression("row\\d+")));
    }

    QTemporaryDir Dir;
};

TEST_F(TMemoPrint, AThreePageTextWithHeaderAndFooter)
{
    SetOption(smoPrintPageNos, true);
    SetOption(smoPrintFilename, true);
    SetOption(smoPrintDate, true);
    const int perPage = RowsPerPage();
    ASSERT_GT(perPage, 10);
    Put(Numbered(1, perPage * 2 + perPage / 2));
    Memo->SetPrintTitle("Shapes.java");
    Memo->Print();
    EXPECT_EQ(Pages(), 3);
    const QString first = PageText(1);
    EXPECT_TRUE(first.contains("Shapes.java"));
    EXPECT_TRUE(first.contains(QString::fromStdString(FormatDateTime("ddddd", Now()))));
    EXPECT_TRUE(first.contains("- 1 -"));
    const QString third = PageText(3);
    EXPECT_TRUE(third.contains("- 3 -"));
    EXPECT_TRUE(third.contains(QString("row%1\n").arg(perPage * 2 + perPage / 2)));
    EXPECT_FALSE(third.contains(QString("row%1\n").arg(perPage)));
    EXPECT_FALSE(Memo->GetPrinting());
}

TEST_F(TMemoPrint, LineNumbersOnlyOnTheFirstRowOfAWrappedLine)
{
    SetOption(smoPrintLineNos, true);
    SetOption(smoPrintWrap, true);
    std::string longLine;
    for (int i = 0; i < 120; ++i)
        longLine += "w" + std::to_string(i) + " ";
    Put("first\r" + longLine + "\rthird\r");
    Memo->Print();
    const QString text = PageText(1, true);
    EXPECT_EQ(text.count(QRegularExpression("^\\s*1:", QRegularExpression::MultilineOption)), 1);
    EXPECT_EQ(text.count(QRegularExpression("^\\s*2:\\s*w0 ", QRegularExpression::MultilineOption)), 1);
    EXPECT_EQ(text.count(QRegularExpression("^\\s*3:\\s*third", QRegularExpression::MultilineOption)), 1);
    EXPECT_EQ(text.count(QRegularExpression("^\\s*\\d+:", QRegularExpression::MultilineOption)), 3);
    // The wrapped line's rows carry all its words, in order, on rows of their own.
    EXPECT_TRUE(text.contains("w119"));
    EXPECT_GE(text.count(QRegularExpression("^\\s+w\\d+ ", QRegularExpression::MultilineOption)), 2);
}

TEST_F(TMemoPrint, ASelectionEndingAtALineStartLeavesThatLineOut)
{
    Put("alpha\rbeta\rgamma\r");
    Select(1, 6);
    Memo->PrintSelection();
    QString text = PageText();
    EXPECT_TRUE(text.contains("alpha"));
    EXPECT_FALSE(text.contains("beta"));
    Select(7, 12);
    Memo->PrintSelection();
    text = PageText();
    EXPECT_FALSE(text.contains("alpha"));
    EXPECT_TRUE(text.contains("beta"));
    EXPECT_TRUE(text.contains("gamma"));
}

TEST_F(TMemoPrint, TwoInlinePrintsShareAPage)
{
    TSyntaxMemo other(Parent.get());
    other.Font().SetName(TestFontFamily());
    other.SetOptions(Memo->GetOptions());
    Put("from the first editor\r");
    other.SetTextBuf("from the second editor\r");
    Printer().BeginDoc();
    std::int32_t y = 0;
    Memo->PrintInline(y);
    const std::int32_t afterFirst = y;
    other.PrintInline(y);
    EXPECT_GT(afterFirst, 0);
    EXPECT_GT(y, afterFirst);
    std::int32_t fresh = -1;
    Memo->PrintInline(fresh); // a negative position starts a page
    Printer().EndDoc();
    EXPECT_EQ(Pages(), 2);
    const QString page = PageText(1);
    EXPECT_LT(page.indexOf("first editor"), page.indexOf("second editor"));
    EXPECT_GE(page.indexOf("first editor"), 0);
    EXPECT_TRUE(PageText(2).contains("first editor"));
    EXPECT_THROW(Memo->PrintInline(y), EPrinter); // no job running
}

TEST_F(TMemoPrint, ThePrintRectIsUsedOnEveryPage)
{
    const int perPage = RowsPerPage();
    Put(Numbered(1, perPage * 2));
    const int left = Printer().GetPageWidth() / 2;
    Memo->SetPrintRect(TRect{left, 0, Printer().GetPageWidth(), Printer().GetPageHeight() / 2});
    Memo->Print();
    const int pages = Pages();
    EXPECT_GE(pages, 4); // half a page high
    const QString boxes = Run("pdftotext", {"-bbox", QString::fromStdString(Pdf()), "-"});
    const QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"");
    const QRegularExpression page("<page width=\"([\\d.]+)\"");
    double width = 0;
    int words = 0;
    for (const QString& line : boxes.split('\n')) {
        const auto p = page.match(line);
        if (p.hasMatch())
            width = p.captured(1).toDouble();
        const auto w = word.match(line);
        if (!w.hasMatch())
            continue;
        ++words;
        EXPECT_GT(w.captured(1).toDouble(), width * 0.45) << line.toStdString();
    }
    EXPECT_EQ(words, perPage * 2);
}

TEST_F(TMemoPrint, TheHeaderHandlerBoundsEveryPageAndTabsAreShown)
{
    int calls = 0;
    Memo->OnPrintHeaderFooter = [&calls](TObject*, TCanvas& canvas, TRect& rect, bool&) {
        ++calls;
        canvas.TextOut(rect.Left, rect.Top, "OWN HEADER");
        rect.Top += 400;
        rect.Left += 200;
    };
    SetOption(smoShowAllChars, true);
    Put("a\tb\r");
    Memo->Print();
    EXPECT_EQ(calls, 1);
    const QString text = PageText(1);
    EXPECT_TRUE(text.contains("OWN HEADER"));
    EXPECT_TRUE(text.contains(QChar(0x2192))); // the TAB's mark, drawn as a character on paper
    EXPECT_LT(text.indexOf("OWN HEADER"), text.indexOf("a"));
}

TEST_F(TMemoPrint, RenderPageAnswersWhetherMoreTextFollows)
{
    Put(Numbered(1, 100));
    QImage image(600, 800, QImage::Format_RGB32);
    image.fill(Qt::black);
    const TRect rect{0, 0, 600, 800};
    const auto render = [&](int page) {
        image.fill(Qt::black);
        QPainter painter(&image);
        TCanvas canvas(&painter);
        return Memo->RenderPage(canvas, rect, page);
    };
    const auto blank = [&]() {
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    };
    int pages = 1;
    while (render(pages) && pages < 50)
        ++pages;
    ASSERT_GT(pages, 1);
    EXPECT_FALSE(blank()); // the last page has text
    EXPECT_TRUE(render(1));
    EXPECT_FALSE(blank());
    EXPECT_FALSE(render(pages + 1));
    EXPECT_TRUE(blank());
    EXPECT_FALSE(render(0));
    EXPECT_TRUE(blank());
    Put("");
    EXPECT_FALSE(render(1));
}

TEST_F(TMemoPrint, TheScreenPaintsAsBeforeAfterPrintsPreviewsAndFailures)
{
    Put("int a = 1;\rint b = 2;\r");
    const QImage before = Memo->viewport()->grab().toImage();
    Memo->Print();
    EXPECT_EQ(Memo->viewport()->grab().toImage(), before);

    QImage image(300, 300, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        TCanvas canvas(&painter);
        Memo->RenderPage(canvas, TRect{0, 0, 300, 300}, 1);
    }
    EXPECT_EQ(Memo->viewport()->grab().toImage(), before);

    Printer().SetOutputFileName(Dir.filePath("missing/dir/out.pdf").toStdString());
    EXPECT_THROW(Memo->Print(), EPrinter);
    EXPECT_FALSE(Memo->GetPrinting());
    EXPECT_FALSE(Printer().GetPrinting());
    EXPECT_EQ(Memo->viewport()->grab().toImage(), before);
}

} // namespace
