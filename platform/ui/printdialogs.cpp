#include "platform/ui/printdialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/ui/dialogs.h"
#include "platform/ui/printer.h"
#include "platform/ui/qtstring.h"

namespace {

QPrinter& ProgramPrinter()
{
    // The printer's device is its QPrinter.
    return *static_cast<QPrinter*>(Printer().Device());
}

} // namespace

bool ExecutePrintDialog(QWidget* parent)
{
    QPrinter& printer = ProgramPrinter();
    QPrintDialog dialog(&printer, parent);
    if (ShowModal(dialog) != mrOk)
        return false;
    // A job prepares its output from the printer's file name: a file chosen
    // in the dialog (or none, for a printer) must reach it.
    Printer().SetOutputFileName(FromQString(printer.outputFileName()));
    return true;
}

bool ExecutePrinterSetupDialog(QWidget* parent)
{
    QPageSetupDialog dialog(&ProgramPrinter(), parent);
    return ShowModal(dialog) == mrOk;
}
