#pragma once
// The class library's Printer over QPrinter. A print job is a QPainter
// begun on the printer; without a print system the job goes to a PDF file.
#include <memory>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/ui/canvas.h"

class QPaintDevice;
class QPainter;
class QPrinter;

KORVEX_EXCEPTION_CLASS(EPrinter, Exception)

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The document name of the next job.
    std::string Title;

    // A PDF file to print into; empty: the system's default printer, or
    // DefaultPdfFileName() when there is none.
    void SetOutputFileName(const std::string& fileName) { OutputFileName = fileName; }
    const std::string& GetOutputFileName() const { return OutputFileName; }
    static std::string DefaultPdfFileName();
    // The PDF file the last finished job went into; empty when it went to
    // a printer (or no job has finished).
    const std::string& GetPrintedFileName() const { return PrintedFileName; }

    // EPrinter "Printing in progress" while a job runs; EPrinter naming the
    // output when it cannot be opened.
    void BeginDoc();
    // EPrinter "Printer is not currently printing" outside a job.
    void NewPage();
    void EndDoc();
    void Abort();
    bool GetPrinting() const { return static_cast<bool>(Painter); }
    // 1 on the first page of a job.
    int GetPageNumber() const { return PageNumber; }
    // Copies the printer itself makes of each job (1 when the program makes
    // them).
    void SetCopyCount(int copies);
    // The page rectangle in device pixels.
    int GetPageWidth();
    int GetPageHeight();
    // Draws on the running job (measures only outside one).
    TCanvas& Canvas() { return *JobCanvas; }
    QPaintDevice* Device();

private:
    void Prepare();

    std::string OutputFileName;
    std::string PrintedFileName;
    std::unique_ptr<QPrinter> Device_;
    std::unique_ptr<QPainter> Painter;
    std::unique_ptr<TCanvas> JobCanvas;
    int PageNumber = 0;
};

// The program's one printer.
TPrinter& Printer();
