#include "platform/ui/printdialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "platform/ui/dialogs.h"
#include "platform/ui/printer.h"
#include "platform/ui/qtstring.h"

namespace {

QPrinter& ProgramPrinter()
{
    // The printer's device is its QPrinter. Its dialogs show the file the
    // program prints into, not the one of an earlier job.
    auto& printer = *static_cast<QPrinter*>(Printer().Device());
    if (const std::string target = Printer().GetOutputFileName(); !target.empty())
        printer.setOutputFileName(ToQString(target));
    return printer;
}

bool Confirmed(QPrintDialog& dialog, QPrinter& printer)
{
    if (ShowModal(dialog) != mrOk)
        return false;
    // A job prepares its output from the printer's file name: a file chosen
    // in the dialog (or none, for a printer) must reach it.
    Printer().SetOutputFileName(FromQString(printer.outputFileName()));
    return true;
}

} // namespace

bool ExecutePrintDialog(QWidget* parent)
{
    QPrinter& printer = ProgramPrinter();
    QPrintDialog dialog(&printer, parent);
    return Confirmed(dialog, printer);
}

TPrintDialogAnswer ExecutePrintDialog(QWidget* parent, const TPrintDialogOptions& options)
{
    QPrinter& printer = ProgramPrinter();
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange);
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
    QPageSetupDialog dialog(&ProgramPrinter(), parent);
    return ShowModal(dialog) == mrOk;
}
