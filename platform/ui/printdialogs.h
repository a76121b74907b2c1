#pragma once
// The print dialog and the page-setup dialog of the program's printer
// (printer.h). Both run through the modal runner, so tests answer them; the
// printer keeps what the user chose.
class QWidget;

// True when the user chose to print.
bool ExecutePrintDialog(QWidget* parent);

// The page-range choice of a print dialog: pages MinPage to MaxPage, all
// of them offered at first.
struct TPrintDialogOptions {
    int MinPage = 1;
    int MaxPage = 1;
};

// What the user chose, read from the dialog's printer.
struct TPrintDialogAnswer {
    bool Accepted = false;
    bool PageRange = false; // false: all pages
    int FromPage = 0;
    int ToPage = 0;
    int Copies = 1;
    bool Collate = false;
};

TPrintDialogAnswer ExecutePrintDialog(QWidget* parent, const TPrintDialogOptions& options);
// True when the user confirmed the page setup.
bool ExecutePrinterSetupDialog(QWidget* parent);
