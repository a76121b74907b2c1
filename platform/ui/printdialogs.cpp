#include "platform/ui/printdialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/ui/dialogs.h"
#include "platform/ui/printer.h"

namespace {

QPrinter& ProgramPrinter()
{
    // The printer's device is its QPrinter.
    return *static_cast<QPrinter*>(Printer().Device());
}

} // namespace

bool ExecutePrintDialog(QWidget* parent)
{
    QPrintDialog dialog(&ProgramPrinter(), parent);
    return ShowModal(dialog) == mrOk;
}

bool ExecutePrinterSetupDialog(QWidget* parent)
{
    QPageSetupDialog dialog(&ProgramPrinter(), parent);
    return ShowModal(dialog) == mrOk;
}
