#include "editor/control/smfont.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>

#include "platform/ui/dialogs.h"


namespace {

QPaintDevice* PrintDevice = nullptr;
QPaintDevice* PrinterDevice = nullptr;

int ScreenDpiY()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return qRound(screen->logicalDotsPerInchY());
    return 96;
}

int DeviceDpiY(bool forPrinter)
{
    if (PrintDevice)
        return PrintDevice->logicalDpiY();
    if (forPrinter && PrinterDevice)
        return PrinterDevice->logicalDpiY();
    return ScreenDpiY();
}

bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::int32_t ToTColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QRgb ToQRgb(std::int32_t color)
{
    if (color < 0)
        color = TSM_GetSysColor(color & 0xFF);
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TSM_Bitmap MakeGlyph(const QFont& font, QChar ch)
{
    const QFontMetrics metrics(font);
    const int width = std::max(1, metrics.horizontalAdvance(QString(4, ch)) / 4);
    const int height = metrics.height() + metrics.leading() + 11;
    auto image = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    image->fill(Qt::white);
    {
        QPainter painter(image.get());
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(0, metrics.ascent(), QString(ch));
    }
    image->invertPixels();
    return image;
}

TSM_FontHandle QtMakeFont(const std::string& name, int size, std::uint8_t style, std::uint8_t /*charSet*/,
                          bool forPrinter)
{
    auto font = std::make_shared<QFont>(QString::fromLatin1(name.substr(0, 31)));
    font->setPixelSize(std::max(1, qRound(size * DeviceDpiY(forPrinter) / 72.0)));
    font->setBold((style & fsBold) != 0);
    font->setItalic((style & fsItalic) != 0);
    font->setUnderline((style & fsUnderline) != 0);
    font->setStrikeOut((style & fsStrikeOut) != 0);
    return font;
}

} // namespace

void TSM_SetPrintDevice(QPaintDevice* device) { PrintDevice = device; }
void TSM_SetPrinterDevice(QPaintDevice* device) { PrinterDevice = device; }

int TSM_FontPixelHeight(int size, bool forPrinter) { return qRound(size * DeviceDpiY(forPrinter) / 72.0); }

namespace {

std::int32_t QtSysColor(int index)
{
    if (!HaveGuiApplication())
        return TSM_ClassicSysColor(index);
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: return ToTColor(palette.color(QPalette::Base));
    case 8: return ToTColor(palette.color(QPalette::Text));
    case 13: return ToTColor(palette.color(QPalette::Highlight));
    case 14: return ToTColor(palette.color(QPalette::HighlightedText));
    case 15: return ToTColor(palette.color(QPalette::Button));
    case 16: return ToTColor(palette.color(QPalette::Dark));
    case 20: return ToTColor(palette.color(QPalette::Light));
    default: return TSM_ClassicSysColor(index);
    }
}

TSM_Glyphs QtMakeGlyphs(int size, bool forPrinter)
{
    TSM_Glyphs glyphs;
    if (!HaveGuiApplication())
        return glyphs; // nothing to draw text with
    QFont text(QStringLiteral("Sans Serif"));
    text.setStyleHint(QFont::SansSerif);
    text.setPixelSize(std::max(1, TSM_FontPixelHeight(size, forPrinter)));
    glyphs.EolGlyph = MakeGlyph(text, QChar(0x00B6));
    // The symbol face's arrows, by their Unicode code points.
    glyphs.TabGlyph = MakeGlyph(text, QChar(0x2192));
    glyphs.WrapGlyph = MakeGlyph(text, QChar(0x21B5));
    return glyphs;
}

void QtShowMessage(const std::string& text) { MessageDlg(text, mtInformation, mbOK); }

// Static initialisation: any program with the control has its window system.
const bool WindowSystemInstalled = [] {
    TSM_InstallWindowSystem({QtMakeFont, QtMakeGlyphs, QtSysColor, QtShowMessage});
    return true;
}();

} // namespace

void TSM_InitFlatSB() {}
bool TSM_FlatSBAvailable() { return false; }

void TSM_SetScrollInfo(QScrollBar* bar, const TScrollInfo& info, bool /*redraw*/, bool /*flat*/)
{
    if (!bar)
        return;
    if (info.Mask & SIF_PAGE)
        bar->setPageStep(static_cast<int>(info.Page));
    if (info.Mask & SIF_RANGE) {
        // The Windows range counts the page in; Qt's maximum is the last top.
        const int page = static_cast<int>(info.Page);
        bar->setRange(info.Min, std::max(info.Min, info.Max - std::max(page - 1, 0)));
    }
    if (info.Mask & SIF_POS)
        bar->setValue(info.Pos);
}

int TSM_GetScrollPos(const QScrollBar* bar, bool /*flat*/) { return bar ? bar->value() : 0; }

bool TSM_IsScrollBarVisible(const QAbstractScrollArea* area, bool vertical, bool /*flat*/)
{
    if (!area)
        return false;
    const QScrollBar* bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    const Qt::ScrollBarPolicy policy = vertical ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy();
    return policy != Qt::ScrollBarAlwaysOff && bar && !bar->isHidden();
}

int TSM_WheelScrollLines() { return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::wheelScrollLines() : 3; }

void TSM_DrawTransparentBitmap(QPainter& painter, int x, int y, const QImage& bitmap, std::int32_t transparentColor)
{
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQRgb(transparentColor) & 0xFFFFFF;
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < image.width(); ++col)
            if ((line[col] & 0xFFFFFF) == key)
                line[col] = 0;
    }
    painter.drawImage(x, y, image);
}
