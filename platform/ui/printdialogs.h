#pragma once
// The print dialog and the page-setup dialog of the program's printer
// (printer.h). Both run through the modal runner, so tests answer them; the
// printer keeps what the user chose.
class QWidget;

// True when the user chose to print.
bool ExecutePrintDialog(QWidget* parent);
// True when the user confirmed the page setup.
bool ExecutePrinterSetupDialog(QWidget* parent);
