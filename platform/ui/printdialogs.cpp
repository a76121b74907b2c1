#include "platform/ui/printdialogs.h"

#include <QDir>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>

#include "platform/ui/dialogs.h"
#include "platform/ui/printer.h"
#include "platform/ui/qtstring.h"

namespace {

// Without a printer the one choice is a file: until the user has named
// one, the document's name in the home folder is proposed.
QString ProposedPdfFile(const std::string& documentName)
{
    QString name = ToQString(documentName).trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("Korvex");
    return QDir::home().filePath(name + QStringLiteral(".pdf"));
}

QPrinter& ProgramPrinter(const std::string& documentName)
{
    // The printer's device is its QPrinter. Its dialogs show the file the
    // program prints into, not the one of an earlier job.
    auto& printer = *static_cast<QPrinter*>(Printer().Device());
    if (const std::string target = Printer().GetOutputFileName(); !target.empty()) {
        printer.setOutputFileName(PathToQString(target));
    } else if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ProposedPdfFile(documentName));
    }
    return printer;
}

// Qt's output-file field is narrower than a path under a home folder and
// shows its end: it is made wide enough for the whole path (up to most of
// the screen), read from its start.
void ShowWholeFileName(QPrintDialog& dialog)
{
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!field)
        return;
    const auto fit = [field] {
        constexpr int FrameAndCursor = 16;
        int wanted = field->fontMetrics().horizontalAdvance(field->text()) + FrameAndCursor;
        if (const QScreen* screen = field->screen())
            wanted = std::min(wanted, screen->availableGeometry().width() * 3 / 4);
        field->setMinimumWidth(std::max(wanted, field->minimumSizeHint().width()));
        if (!field->hasFocus())
            field->setCursorPosition(0);
    };
    fit();
    QObject::connect(field, &QLineEdit::textChanged, field, fit);
}

void OfferFiles(QPrintDialog& dialog)
{
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    ShowWholeFileName(dialog);
}

bool Confirmed(QPrintDialog& dialog, QPrinter& printer)
{
    if (ShowModal(dialog) != mrOk)
        return false;
    // A job prepares its output from the printer's file name: a file chosen
    // in the dialog (or none, for a printer) must reach it.
    Printer().SetOutputFileName(PathFromQString(printer.outputFileName()));
    return true;
}

} // namespace

bool ExecutePrintDialog(QWidget* parent, const std::string& documentName)
{
    QPrinter& printer = ProgramPrinter(documentName);
    QPrintDialog dialog(&printer, parent);
    OfferFiles(dialog);
    return Confirmed(dialog, printer);
}

TPrintDialogAnswer ExecutePrintDialog(QWidget* parent, const TPrintDialogOptions& options)
{
    QPrinter& printer = ProgramPrinter(options.DocumentName);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange);
    OfferFiles(dialog);
    const int maxPage = std::max(options.MinPage, options.MaxPage);
    dialog.setMinMax(options.MinPage, maxPage);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(options.MinPage, maxPage);
    TPrintDialogAnswer answer;
    if (!Confirmed(dialog, printer))
        return answer;
    answer.Accepted = true;
    answer.PageRange = printer.printRange() == QPrinter::PageRange;
    answer.FromPage = answer.PageRange ? printer.fromPage() : options.MinPage;
    answer.ToPage = answer.PageRange ? printer.toPage() : options.MaxPage;
    answer.Copies = printer.copyCount();
    answer.Collate = printer.collateCopies();
    return answer;
}

bool ExecutePrinterSetupDialog(QWidget* parent)
{
    QPageSetupDialog dialog(static_cast<QPrinter*>(Printer().Device()), parent);
    return ShowModal(dialog) == mrOk;
}
