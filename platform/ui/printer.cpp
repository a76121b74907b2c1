#include "platform/ui/printer.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/ui/qtstring.h"

TPrinter::TPrinter() : JobCanvas(std::make_unique<TCanvas>()) {}

TPrinter::~TPrinter()
{
    if (Painter)
        Painter->end();
}

std::string TPrinter::DefaultPdfFileName()
{
    return PathFromQString(QDir::home().filePath(QStringLiteral("korvex-print.pdf")));
}

void TPrinter::Prepare()
{
    if (!Device_)
        Device_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    std::string file = OutputFileName;
    if (file.empty() && QPrinterInfo::availablePrinters().isEmpty())
        file = DefaultPdfFileName();
    if (file.empty()) {
        Device_->setOutputFormat(QPrinter::NativeFormat);
        Device_->setOutputFileName(QString());
    } else {
        Device_->setOutputFormat(QPrinter::PdfFormat);
        Device_->setOutputFileName(PathToQString(file));
    }
    Device_->setDocName(ToQString(Title));
    Device_->setFullPage(false);
}

void TPrinter::BeginDoc()
{
    if (Painter)
        throw EPrinter("Printing in progress");
    Prepare();
    PrintedFileName.clear();
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(Device_.get()))
        throw EPrinter("Cannot open the printer output '" + EscapedFromQString(Device_->outputFileName()) + "'");
    Painter = std::move(painter);
    JobCanvas->SetPainter(Painter.get());
    PageNumber = 1;
}

void TPrinter::NewPage()
{
    if (!Painter)
        throw EPrinter("Printer is not currently printing");
    if (!Device_->newPage())
        throw EPrinter("Printer is not currently printing");
    ++PageNumber;
}

void TPrinter::EndDoc()
{
    if (!Painter)
        throw EPrinter("Printer is not currently printing");
    JobCanvas->SetPainter(nullptr);
    std::unique_ptr<QPainter> painter = std::move(Painter);
    PageNumber = 0;
    if (!painter->end())
        throw EPrinter("Printer is not currently printing");
    if (Device_->outputFormat() == QPrinter::PdfFormat)
        PrintedFileName = PathFromQString(Device_->outputFileName());
}

void TPrinter::Abort()
{
    if (!Painter)
        return;
    Device_->abort();
    JobCanvas->SetPainter(nullptr);
    Painter->end();
    Painter.reset();
    PageNumber = 0;
}

void TPrinter::SetCopyCount(int copies)
{
    if (!Device_)
        Prepare();
    Device_->setCopyCount(copies);
}

int TPrinter::GetPageWidth()
{
    if (!Device_)
        Prepare();
    return Device_->pageLayout().paintRectPixels(Device_->resolution()).width();
}

int TPrinter::GetPageHeight()
{
    if (!Device_)
        Prepare();
    return Device_->pageLayout().paintRectPixels(Device_->resolution()).height();
}

QPaintDevice* TPrinter::Device()
{
    if (!Device_)
        Prepare();
    return Device_.get();
}

TPrinter& Printer()
{
    static TPrinter printer;
    return printer;
}
