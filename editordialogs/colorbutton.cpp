#include "editordialogs/colorbutton.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <algorithm>
#include <array>
#include <cstdint>

#include "editordialogs/dialogstrings.h"
#include "foundation/vclgraphics.h"
#include "platform/rtl/filer.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "resources/controlbitmaps.h"

// ---- TColorArrayClass ----

TColorArrayClass::TColorArrayClass(int xSize, int ySize) { Resize(xSize, ySize); }

void TColorArrayClass::IndexError() { throw EColorArrayIndexError(SMDialogStr(SM_ARRAY_INDEX)); }

void TColorArrayClass::Resize(int xSize, int ySize)
{
    if (xSize < 0 || ySize < 0 || static_cast<std::int64_t>(xSize) * ySize > MaxCells)
        IndexError();
    Cells.assign(static_cast<size_t>(xSize) * static_cast<size_t>(ySize), 0);
    XSize = xSize;
    YSize = ySize;
}

void TColorArrayClass::SetXSize(int value)
{
    if (value != XSize)
        Resize(value, YSize);
}

void TColorArrayClass::SetYSize(int value)
{
    if (value != YSize)
        Resize(XSize, value);
}

void TColorArrayClass::CheckXYVals(int x, int y) const
{
    if (x < 1 || x > XSize || y < 1 || y > YSize)
        IndexError();
}

TColor TColorArrayClass::GetColor(int x, int y) const
{
    CheckXYVals(x, y);
    return Cells[static_cast<size_t>((y - 1) * XSize + x - 1)];
}

void TColorArrayClass::SetColor(int x, int y, TColor color)
{
    CheckXYVals(x, y);
    Cells[static_cast<size_t>((y - 1) * XSize + x - 1)] = color;
}

TColor TColorArrayClass::GetSingleColor(int index) const
{
    if (index < 1 || index > static_cast<int>(Cells.size()))
        IndexError();
    return Cells[static_cast<size_t>(index - 1)];
}

void TColorArrayClass::SetSingleColor(int index, TColor color)
{
    if (index < 1 || index > static_cast<int>(Cells.size()))
        IndexError();
    Cells[static_cast<size_t>(index - 1)] = color;
}

void TColorArrayClass::Assign(const TPersistent* source)
{
    const auto* grid = dynamic_cast<const TColorArrayClass*>(source);
    if (!grid) {
        TPersistent::Assign(source);
        return;
    }
    if (grid == this)
        return;
    XSize = grid->XSize;
    YSize = grid->YSize;
    Cells = grid->Cells;
}

bool TColorArrayClass::IsEqualTo(const TColorArrayClass* other) const
{
    if (other == this)
        return true;
    return other && other->XSize == XSize && other->YSize == YSize && other->Cells == Cells;
}

void TColorArrayClass::ReadXSize(TReader& reader) { SetXSize(reader.ReadInteger()); }
void TColorArrayClass::WriteXSize(TWriter& writer) const { writer.WriteInteger(XSize); }
void TColorArrayClass::ReadYSize(TReader& reader) { SetYSize(reader.ReadInteger()); }
void TColorArrayClass::WriteYSize(TWriter& writer) const { writer.WriteInteger(YSize); }

void TColorArrayClass::ReadColors(TReader& reader)
{
    reader.ReadListBegin();
    const std::int64_t cells = static_cast<std::int64_t>(XSize) * YSize;
    for (std::int64_t n = 0; !reader.EndOfList(); ++n) {
        const TColor color = reader.ReadInteger();
        if (n < cells)
            SetColor(static_cast<int>(n / YSize) + 1, static_cast<int>(n % YSize) + 1, color);
    }
    reader.ReadListEnd();
}

void TColorArrayClass::WriteColors(TWriter& writer) const
{
    writer.WriteListBegin();
    for (int x = 1; x <= XSize; ++x)
        for (int y = 1; y <= YSize; ++y)
            writer.WriteInteger(GetColor(x, y));
    writer.WriteListEnd();
}

namespace {

constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// By column X, then row Y.
constexpr std::array<std::array<TColor, 5>, 4> DefaultColors = {{
    {Rgb(255, 255, 255), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(191, 215, 191)},
    {Rgb(0, 0, 0), Rgb(127, 0, 0), Rgb(0, 127, 0), Rgb(0, 0, 127), Rgb(159, 191, 239)},
    {Rgb(191, 191, 191), Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(255, 247, 239)},
    {Rgb(127, 127, 127), Rgb(127, 127, 0), Rgb(0, 127, 127), Rgb(127, 0, 127), Rgb(159, 159, 159)},
}};

// The palette's geometry.
constexpr int PaletteClientWidth = 72;
constexpr int OtherButtonTop = 98;
constexpr int OtherButtonHeight = 21;
constexpr int PaletteClientHeight = OtherButtonTop + OtherButtonHeight + 2;
constexpr int RaiseAbove = 121;

void FrameIn(TCanvas& canvas, const TRect& r, TColor color)
{
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.FrameRect(r);
}

// Black diagonal lines over the picture: the bits of rows 0x11, 0x22, 0x44
// and 0x88, leftmost pixel in the high bit; clear bits leave the picture.
std::shared_ptr<const QImage> HatchPattern()
{
    static const auto pattern = [] {
        auto image = std::make_shared<QImage>(8, 8, QImage::Format_ARGB32);
        image->fill(Qt::transparent);
        constexpr std::array<std::uint8_t, 4> rows = {0x11, 0x22, 0x44, 0x88};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[static_cast<size_t>(y % 4)] & (0x80 >> x))
                    image->setPixel(x, y, qRgb(0, 0, 0));
        return std::shared_ptr<const QImage>(image);
    }();
    return pattern;
}

} // namespace

void SetDefaultPaletteColors(TColorArrayClass& grid)
{
    grid.SetXSize(4);
    grid.SetYSize(5);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 5; ++y)
            grid.SetColor(x, y, DefaultColors[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)]);
}

// ---- TTSM_KAVColorButtonPalette ----

TTSM_KAVColorButtonPalette::TTSM_KAVColorButtonPalette(QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), btnOther(new QPushButton(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    SetDefaultPaletteColors(PaletteColors);
    QPalette face = palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(face);
    setAutoFillBackground(true);
    btnOther->setFocusPolicy(Qt::NoFocus);
    btnOther->setGeometry(1, OtherButtonTop, PaletteClientWidth - 22, OtherButtonHeight);
    btnOther->setText(ToQString(SMDialogStr(SM_OTHER)));
    QObject::connect(btnOther, &QPushButton::clicked, this, [this] { Guarded([this] { OtherClick(); }); });
    setFixedSize(PaletteClientWidth, PaletteClientHeight);
    // The application going to the background closes the palette, as the
    // loss of activation does, unless the colour dialog is open.
    AppState = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive && !OtherDialogOpen)
            close();
    });
}

TTSM_KAVColorButtonPalette::~TTSM_KAVColorButtonPalette()
{
    QObject::disconnect(AppState);
    Closed();
}

bool TTSM_KAVColorButtonPalette::ValidColorIndex(int x, int y)
{
    return (x >= 1 && x <= 4 && y >= 1 && y <= 5) || (x == 0 && y == 0);
}

QRect TTSM_KAVColorButtonPalette::SquareRect(int x, int y) const
{
    if (x == 0 && y == 0)
        return QRect(PaletteClientWidth - 18, OtherButtonTop + (OtherButtonHeight - 16) / 2, 16, 16);
    return QRect(18 * x - 17, 18 * y - 17, 16, 16);
}

QPoint TTSM_KAVColorButtonPalette::SquareAt(QPoint p) const
{
    if (p.x() >= PaletteClientWidth - 19 && p.x() <= PaletteClientWidth - 1 && p.y() >= 96 && p.y() <= 113)
        return {0, 0};
    if (p.x() < 0 || p.y() < 0)
        return {-1, -1};
    const QPoint square(p.x() / 18 + 1, p.y() / 18 + 1);
    return ValidColorIndex(square.x(), square.y()) ? square : QPoint(-1, -1);
}

QPoint TTSM_KAVColorButtonPalette::GetCurrentSquare() const { return SquareAt(mapFromGlobal(QCursor::pos())); }

TColor TTSM_KAVColorButtonPalette::SquareColor(int x, int y) const
{
    return x == 0 && y == 0 ? OtherColor : PaletteColors.GetColor(x, y);
}

void TTSM_KAVColorButtonPalette::DrawSquare(TCanvas& canvas, int x, int y, bool selected, TColor color) const
{
    if (!ValidColorIndex(x, y))
        return;
    TRect r = FromQRect(SquareRect(x, y).adjusted(-1, -1, 1, 1));
    if (selected) {
        canvas.Frame3D(r, cl3DDkShadow, cl3DDkShadow, 1);
        canvas.Frame3D(r, clBtnHighlight, clBtnHighlight, 1);
        canvas.Frame3D(r, cl3DDkShadow, cl3DDkShadow, 1);
    } else {
        canvas.Frame3D(r, clBtnFace, clBtnFace, 1);
        canvas.Frame3D(r, clBtnShadow, clBtnHighlight, 1);
        canvas.Frame3D(r, cl3DDkShadow, cl3DLight, 1);
    }
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(r);
}

void TTSM_KAVColorButtonPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 5; ++y)
            DrawSquare(canvas, x, y, false, PaletteColors.GetColor(x, y));
    canvas.Pen.Color = clBtnShadow;
    canvas.MoveTo(2, 93);
    canvas.LineTo(PaletteClientWidth - 2, 93);
    canvas.Pen.Color = clBtnHighlight;
    canvas.MoveTo(2, 94);
    canvas.LineTo(PaletteClientWidth - 2, 94);
    DrawSquare(canvas, 0, 0, false, OtherColor);
    if (ValidColorIndex(Current.x(), Current.y()))
        DrawSquare(canvas, Current.x(), Current.y(), true, SquareColor(Current.x(), Current.y()));
}

void TTSM_KAVColorButtonPalette::FrameSquare(QPoint square)
{
    if (square == Current || !ValidColorIndex(square.x(), square.y()))
        return;
    Current = square;
    update();
}

void TTSM_KAVColorButtonPalette::SetStartColor(TColor color)
{
    StartColor = color;
    const TColor rgb = ColorToRGB(color);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 5; ++y)
            if (ColorToRGB(PaletteColors.GetColor(x, y)) == rgb) {
                Current = QPoint(x, y);
                update();
                return;
            }
    OtherColor = color;
    update();
}

void TTSM_KAVColorButtonPalette::mouseMoveEvent(QMouseEvent* e) { FrameSquare(SquareAt(e->position().toPoint())); }

void TTSM_KAVColorButtonPalette::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint point = e->position().toPoint();
    Guarded([&] { ClickAt(point); });
}

void TTSM_KAVColorButtonPalette::ClickAt(QPoint point)
{
    const QPoint square = SquareAt(point);
    if (OnColorChosen && ValidColorIndex(square.x(), square.y()))
        OnColorChosen(this, SquareColor(square.x(), square.y()));
    close();
}

void TTSM_KAVColorButtonPalette::OtherClick()
{
    // The dialog's custom colour n (0-15) is the cell with letter number
    // n + 1 = i + 8 (j - 1).
    QColorDialog dialog(this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(ToQColor(OtherColor));
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 8; ++i)
            QColorDialog::setCustomColor(i + 8 * (j - 1) - 1, ToQColor(CustomColors.GetColor(i, j)));
    struct TOpen {
        bool& Flag;
        explicit TOpen(bool& flag) : Flag(flag) { Flag = true; }
        ~TOpen() { Flag = false; }
    };
    bool accepted = false;
    {
        const TOpen open(OtherDialogOpen);
        accepted = ShowModal(dialog) == mrOk;
    }
    if (!accepted)
        return;
    OtherColor = FromQColor(dialog.currentColor());
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 8; ++i)
            CustomColors.SetColor(i, j, FromQColor(QColorDialog::customColor(i + 8 * (j - 1) - 1)));
    if (OnColorChosen)
        OnColorChosen(this, OtherColor);
    close();
}

void TTSM_KAVColorButtonPalette::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TTSM_KAVColorButtonPalette::closeEvent(QCloseEvent* e)
{
    if (OtherDialogOpen) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
    Closed();
}

void TTSM_KAVColorButtonPalette::Closed()
{
    if (ClosedOnce)
        return;
    ClosedOnce = true;
    if (const TPaletteClosedEvent closed = OnPaletteClosed)
        closed(this);
}

// ---- TKAVColorButton ----

TKAVColorButton::TKAVColorButton(QWidget* owner) : TControl<QPushButton>(owner), OtherBtnCaption(SMDialogStr(SM_OTHER))
{
    RegisterControlBitmaps();
    ArrowBitmap.LoadFromResourceName(HInstance(), "TSM_KAV_ARROW_BMP");
    DisabledArrowBitmap.LoadFromResourceName(HInstance(), "TSM_KAV_ARROW_DISABLED_BMP");
    SetDefaultColors();
    resize(45, 22);
    QObject::connect(this, &QPushButton::clicked, this, [this] { Guarded([this] { Click(); }); });
}

TKAVColorButton::~TKAVColorButton()
{
    if (Palette) {
        Palette->OnPaletteClosed = {};
        Palette->OnColorChosen = {};
    }
}

void TKAVColorButton::SetDefaultColors()
{
    SetDefaultPaletteColors(PaletteColors);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 8; ++i)
            CustomColors.SetColor(i, j, clWhite);
    OtherColor = clBtnFace;
}

std::string TKAVColorButton::GetQualifiedName() const
{
    const auto* parent = dynamic_cast<const TWidgetComponent*>(parentWidget());
    return parent ? parent->GetName() + "." + GetName() : GetName();
}

void TKAVColorButton::ColorChanged()
{
    if (OnColorChange)
        OnColorChange(this);
}

void TKAVColorButton::SetColor(TColor value)
{
    if (value == Color)
        return;
    Color = value;
    update();
    ColorChanged();
}

void TKAVColorButton::SetStyle(TButtonStyle value)
{
    if (value == Style)
        return;
    Style = value;
    update();
}

void TKAVColorButton::SetFlat(bool value)
{
    if (value == Flat)
        return;
    Flat = value;
    update();
}

void TKAVColorButton::Click()
{
    TControl<QPushButton>::Click();
    auto* palette = new TTSM_KAVColorButtonPalette(this); // frees itself on close
    QPoint p = mapToGlobal(QPoint(0, height()));
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const int areaBottom = area.top() + area.height();
    const int areaRight = area.left() + area.width();
    if (areaBottom < p.y() + palette->height())
        p = mapToGlobal(QPoint(0, 0)) - QPoint(0, RaiseAbove);
    if (p.x() < area.left())
        p.setX(area.left());
    else if (areaRight < p.x() + palette->width())
        p.setX(areaRight - 78);
    palette->move(p);
    palette->OtherButton().setText(ToQString(OtherBtnCaption));
    palette->SetOtherColor(OtherColor);
    palette->SetPaletteColors(PaletteColors);
    palette->SetCustomColors(CustomColors);
    palette->SetStartColor(Color);
    palette->OnColorChosen = [this](TTSM_KAVColorButtonPalette*, TColor color) { SetColor(color); };
    palette->OnPaletteClosed = [this](TTSM_KAVColorButtonPalette* closed) { PaletteClosed(closed); };
    Palette = palette;
    PaletteOpen = true;
    update();
    palette->show();
}

void TKAVColorButton::PaletteClosed(TTSM_KAVColorButtonPalette* palette)
{
    CustomColors.Assign(&palette->GetCustomColors());
    OtherColor = palette->GetOtherColor();
    PaletteOpen = false;
    Palette = nullptr;
    update();
}

void TKAVColorButton::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange)
        update();
    TControl<QPushButton>::changeEvent(e);
}

void TKAVColorButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A second click, not a double click.
    mousePressEvent(e);
}

void TKAVColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    const bool down = isDown() || PaletteOpen;
    const bool focused = hasFocus();
    const bool mouseOver = rect().contains(mapFromGlobal(QCursor::pos()));
    const bool flat = Flat && !mouseOver && !focused;
    TRect r = ClientRect();
    if (down) {
        FrameIn(canvas, r, clWindowFrame);
        r = r.Inflated(-1, -1);
        canvas.Pen.Color = clBtnShadow;
        canvas.Brush.Color = clBtnFace;
        canvas.Rectangle(r);
    } else {
        if (Style == bsWin31 && !flat) {
            canvas.Pen.Color = clBtnShadow;
            canvas.Brush.Color = clBtnFace;
            canvas.Rectangle(r);
        }
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = ToQRect(r);
        option.state |= QStyle::State_Raised;
        if (flat)
            option.features |= QStyleOptionButton::Flat;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
        if (flat)
            FrameIn(canvas, r, clBtnFace);
    }
    r = ClientRect();
    if (down)
        r = r.Offset(1, 1);
    r = r.Inflated(-3, -3);
    if (focused)
        canvas.DrawFocusRect(r);
    r = r.Inflated(-1, -1);
    r = r.Inflated(-2, -1);
    r.Right -= 10;
    if (!isEnabled()) {
        FrameIn(canvas, r, clWindowFrame);
        r = r.Inflated(-1, -1);
        canvas.Brush.Bitmap = HatchPattern();
        canvas.FillRect(r);
        canvas.Brush.Bitmap.reset();
        r = r.Inflated(1, 1);
    } else {
        canvas.Pen.Color = clWindowFrame;
        canvas.Brush.Color = Color;
        canvas.Brush.Style = bsSolid;
        canvas.Rectangle(r);
    }
    canvas.Pen.Color = clBtnShadow;
    canvas.MoveTo(r.Right + 3, r.Top);
    canvas.LineTo(r.Right + 3, r.Bottom);
    canvas.Pen.Color = clBtnHighlight;
    canvas.MoveTo(r.Right + 4, r.Top);
    canvas.LineTo(r.Right + 4, r.Bottom);
    const TBitmap& arrow = isEnabled() ? ArrowBitmap : DisabledArrowBitmap;
    DrawBitmapTransparent(canvas, r.Right + 5, r.Top + (r.Bottom - r.Top - arrow.Height()) / 2, arrow, clDefault);
}
