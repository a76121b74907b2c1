#pragma once
// The printer's page set for a test, and a PDF file read back with
// poppler's pdfinfo, pdftotext and pdftoppm.
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/printer.h"
#include "tests/waitfor.h"

inline QPrinter& PrinterDevice() { return *static_cast<QPrinter*>(Printer().Device()); }

// A4 with 10 mm margins.
inline void SetA4Page(QPageLayout::Orientation orientation)
{
    PrinterDevice().setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

inline QString RunTool(const QString& program, const QStringList& arguments)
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

inline int PdfPageCount(const std::string& pdf)
{
    if (!std::filesystem::exists(pdf))
        return 0;
    const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The page numbers of the file's pages in order: the one line of each page
// that is a number alone (0 for a page without one).
inline std::vector<int> PdfPageNumbers(const std::string& pdf)
{
    std::vector<int> numbers;
    const int pages = PdfPageCount(pdf);
    for (int page = 1; page <= pages; ++page) {
        const QString text = RunTool(
            "pdftotext", {"-f", QString::number(page), "-l", QString::number(page), QString::fromStdString(pdf), "-"});
        int number = 0;
        for (const QString& line : text.split('\n'))
            if (QRegularExpression("^\\d+$").match(line.trimmed()).hasMatch())
                number = line.trimmed().toInt();
        numbers.push_back(number);
    }
    return numbers;
}

// A page of the file at 72 dots per inch, through a PNG beside it.
inline QImage RenderPdfPage(const std::string& pdf, int page)
{
    const QString base = QString::fromStdString(pdf) + "-page";
    RunTool("pdftoppm", {"-r", "72", "-f", QString::number(page), "-l", QString::number(page), "-png", "-singlefile",
                         QString::fromStdString(pdf), base});
    return QImage(base + ".png");
}
