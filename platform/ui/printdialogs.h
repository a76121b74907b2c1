#pragma once
// The print dialog and the page-setup dialog of the program's printer
// (printer.h). Both run through the modal runner, so tests answer them; the
// printer keeps what the user chose.
class QWidget;

#include <string>

// True when the user chose to print. Without a printer the dialog offers a
// PDF file named after the document, which the user may rename; with one
// it offers the printers and printing to a file.
bool ExecutePrintDialog(QWidget* parent, const std::string& documentName = {});

// The page-range choice of a print dialog: pages MinPage to MaxPage, all
// of them offered at first.
struct TPrintDialogOptions {
    int MinPage = 1;
    int MaxPage = 1;
    std::string DocumentName;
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
