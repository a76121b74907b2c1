#include "platform/ui/screen.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/win/resource.h"
#include "resources/cursors.h"

namespace {

// The indexes of the program's hand cursors (crPointingHand, crDraggingHand).
constexpr int PointingHandIndex = 14000;
constexpr int DraggingHandIndex = 14001;

const char* const CursorProperty = "korvexCursor";

struct TStandardCursor {
    TCursor Index;
    Qt::CursorShape Shape;
};

constexpr TStandardCursor StandardCursors[] = {
    {crDefault, Qt::ArrowCursor},       {crNone, Qt::BlankCursor},         {crArrow, Qt::ArrowCursor},
    {crCross, Qt::CrossCursor},         {crIBeam, Qt::IBeamCursor},        {-5, Qt::SizeAllCursor},
    {crSizeNESW, Qt::SizeBDiagCursor},  {crSizeNS, Qt::SizeVerCursor},     {crSizeNWSE, Qt::SizeFDiagCursor},
    {crSizeWE, Qt::SizeHorCursor},      {crUpArrow, Qt::UpArrowCursor},    {crHourGlass, Qt::WaitCursor},
    {crDrag, Qt::DragMoveCursor},       {crNoDrop, Qt::ForbiddenCursor},   {crHSplit, Qt::SplitHCursor},
    {crVSplit, Qt::SplitVCursor},       {crMultiDrag, Qt::DragCopyCursor}, {crSQLWait, Qt::WaitCursor},
    {crNo, Qt::ForbiddenCursor},        {crAppStart, Qt::BusyCursor},      {crHelp, Qt::WhatsThisCursor},
    {crHandPoint, Qt::PointingHandCursor}, {crSizeAll, Qt::SizeAllCursor},
};

QGuiApplication* GuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

QScreen* ScreenOf(const QWidget* widget)
{
    if (!GuiApp())
        return nullptr;
    if (widget && widget->screen())
        return widget->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

TScreen::TScreen()
{
    for (const auto& standard : StandardCursors)
        Cursors[standard.Index] = standard.Shape;
    RegisterCursorResources();
    const std::pair<int, const char*> hands[] = {{PointingHandIndex, "RX_HANDCUR"}, {DraggingHandIndex, "RX_DRAGCUR"}};
    for (const auto& [index, name] : hands) {
        if (const auto* data = FindResourceData(HInstance(), name, RT_CURSOR)) {
            if (auto image = ReadCursorResource(*data))
                Cursors[index] = *image;
        }
    }
}

const TScreen::TEntry& TScreen::Entry(int index) const
{
    const auto it = Cursors.find(index);
    return it != Cursors.end() ? it->second : Cursors.at(crDefault);
}

QCursor TScreen::GetCursors(int index) const
{
    const TEntry& entry = Entry(index);
    if (const auto* shape = std::get_if<Qt::CursorShape>(&entry))
        return QCursor(*shape);
    return std::get<TCursorImage>(entry).ToQCursor();
}

TCursorImage TScreen::GetCursorImage(int index) const
{
    const TEntry& entry = Entry(index);
    if (const auto* image = std::get_if<TCursorImage>(&entry))
        return *image;
    return {};
}

bool TScreen::IsCursorAssigned(int index) const { return Cursors.count(index) != 0; }

void TScreen::SetCursors(int index, const TCursorImage& image) { Cursors[index] = image; }

void TScreen::SetCursors(int index, Qt::CursorShape shape) { Cursors[index] = shape; }

void TScreen::SetCursors(int index, const QCursor& cursor)
{
    if (cursor.shape() != Qt::BitmapCursor) {
        Cursors[index] = cursor.shape();
        return;
    }
    const QPixmap pixmap = cursor.pixmap();
    if (!pixmap.isNull()) {
        Cursors[index] = TCursorImage::Color(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), cursor.hotSpot());
        return;
    }
    Cursors[index] = TCursorImage::Monochrome(cursor.bitmap().toImage(), cursor.mask().toImage(), cursor.hotSpot());
}

void TScreen::RemoveCursor(int index)
{
    if (index != crDefault)
        Cursors.erase(index);
}

void TScreen::SetCursor(TCursor cursor)
{
    QGuiApplication* app = GuiApp();
    Cursor = cursor;
    if (!app)
        return;
    if (cursor == crDefault) {
        if (OverriddenIn)
            QGuiApplication::restoreOverrideCursor();
        OverriddenIn = nullptr;
        return;
    }
    if (OverriddenIn) {
        QGuiApplication::changeOverrideCursor(GetCursors(cursor));
        return;
    }
    QGuiApplication::setOverrideCursor(GetCursors(cursor));
    OverriddenIn = app;
}

int TScreen::Width() const { return ScreenRectOf(nullptr).Width(); }

int TScreen::Height() const { return ScreenRectOf(nullptr).Height(); }

int TScreen::GetPixelsPerInch() const
{
    if (PixelsPerInch > 0)
        return PixelsPerInch;
    const QScreen* screen = GuiApp() ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}

void SetWidgetCursor(QWidget& widget, TCursor cursor)
{
    widget.setProperty(CursorProperty, static_cast<int>(cursor));
    if (cursor == crDefault)
        widget.unsetCursor();
    else
        widget.setCursor(Screen().GetCursors(cursor));
}

TCursor GetWidgetCursor(const QWidget& widget)
{
    const QVariant value = widget.property(CursorProperty);
    return value.isValid() ? static_cast<TCursor>(value.toInt()) : crDefault;
}

TRect ScreenRectOf(const QWidget* widget)
{
    const QScreen* screen = ScreenOf(widget);
    return screen ? FromQRect(screen->geometry()) : TRect{};
}

TRect WorkAreaOf(const QWidget* widget)
{
    const QScreen* screen = ScreenOf(widget);
    return screen ? FromQRect(screen->availableGeometry()) : TRect{};
}
