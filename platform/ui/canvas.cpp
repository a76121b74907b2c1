#include "platform/ui/canvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/ui/graphic.h"
#include "platform/ui/qtstring.h"

// ---- TFont

TFont::TFont()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        Font = QGuiApplication::font();
}

std::string TFont::GetName() const { return FromQString(Font.family()); }

void TFont::SetName(const std::string& name)
{
    if (GetName() == name)
        return;
    Font.setFamily(ToQString(name));
    Changed();
}

int TFont::GetSize() const { return Font.pointSize(); }

void TFont::SetSize(int points)
{
    if (points <= 0 || points == GetSize())
        return;
    Font.setPointSize(points);
    Changed();
}

TFontStyles TFont::GetStyle() const
{
    return (Font.bold() ? fsBold : 0u) | (Font.italic() ? fsItalic : 0u) | (Font.underline() ? fsUnderline : 0u) |
           (Font.strikeOut() ? fsStrikeOut : 0u);
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == GetStyle())
        return;
    Font.setBold((style & fsBold) != 0);
    Font.setItalic((style & fsItalic) != 0);
    Font.setUnderline((style & fsUnderline) != 0);
    Font.setStrikeOut((style & fsStrikeOut) != 0);
    Changed();
}

void TFont::SetColor(TColor color)
{
    if (color == Color)
        return;
    Color = color;
    Changed();
}

TFontPitch TFont::GetPitch() const { return Font.fixedPitch() ? fpFixed : fpDefault; }

void TFont::SetPitch(TFontPitch pitch)
{
    if ((pitch == fpFixed) == Font.fixedPitch())
        return;
    Font.setFixedPitch(pitch == fpFixed);
    Changed();
}

void TFont::SetEscapement(int tenths)
{
    if (tenths == Escapement)
        return;
    Escapement = tenths;
    Changed();
}

void TFont::SetQFont(const QFont& font)
{
    if (font == Font)
        return;
    Font = font;
    Changed();
}

void TFont::Assign(const TFont& source)
{
    if (source == *this)
        return;
    Font = source.Font;
    Color = source.Color;
    Escapement = source.Escapement;
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}

// ---- TCanvas

namespace {

Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    case psSolid: break;
    }
    return Qt::SolidLine;
}

int Sign(int v) { return (v > 0) - (v < 0); }

int QtTextFlags(unsigned format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement needs a single line, as in the class library.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

// The text as shown: "&&" is one ampersand, a single one marks the next
// character.
QString StripMnemonics(const QString& s)
{
    QString shown;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size())
            ++i;
        else if (s[i] == '&')
            continue;
        shown += s[i];
    }
    return shown;
}

} // namespace

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QPainter* painter) : Paint(painter)
{
    if (Paint)
        Paint->setRenderHint(QPainter::Antialiasing, false);
}

TCanvas::TCanvas(QPaintDevice* device) : OwnPainter(std::make_unique<QPainter>(device)), Paint(OwnPainter.get())
{
    Paint->setRenderHint(QPainter::Antialiasing, false);
}

TCanvas::~TCanvas() = default;

void TCanvas::SetPainter(QPainter* painter)
{
    OwnPainter.reset();
    Paint = painter;
    if (Paint)
        Paint->setRenderHint(QPainter::Antialiasing, false);
}

bool TCanvas::HandleReady()
{
    if (!Paint)
        CreateHandle();
    return Paint != nullptr;
}

bool TCanvas::RightToLeft() const
{
    const QWidget* widget = Control;
    if (!widget && Paint)
        widget = dynamic_cast<const QWidget*>(Paint->device());
    return widget && widget->layoutDirection() == Qt::RightToLeft;
}

QFontMetrics TCanvas::Metrics() const
{
    return QFontMetrics(Font.GetQFont(), Paint ? Paint->device() : nullptr);
}

void TCanvas::ApplyPen() const
{
    QPen pen(ToQColor(Pen.Color));
    pen.setWidth(Pen.Width <= 1 ? 0 : Pen.Width);
    pen.setStyle(QtPenStyle(Pen.Style));
    pen.setCapStyle(Qt::FlatCap);
    Paint->setPen(pen);
    Paint->setBrush(Qt::NoBrush);
}

void TCanvas::FillWithBrush(const QRect& r) const
{
    if (!Paint || Brush.Style == bsClear || r.isEmpty())
        return;
    if (Brush.Bitmap && !Brush.Bitmap->isNull()) {
        Paint->fillRect(r, QBrush(*Brush.Bitmap));
        return;
    }
    Paint->fillRect(r, ToQColor(Brush.Color));
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = PenPos;
    PenPos = {x, y};
    if (!HandleReady() || Pen.Style == psClear)
        return;
    const TChanging changing{*this};
    const int dx = x - from.X;
    const int dy = y - from.Y;
    const int major = std::max(std::abs(dx), std::abs(dy));
    if (major == 0)
        return;
    // The end point itself is not drawn.
    const int endX = x - static_cast<int>(std::lround(static_cast<double>(dx) / major));
    const int endY = y - static_cast<int>(std::lround(static_cast<double>(dy) / major));
    ApplyPen();
    if (Pen.Width <= 1 && Pen.Style == psSolid && (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy))) {
        for (int i = 0; i < major; ++i)
            Paint->fillRect(from.X + i * Sign(dx), from.Y + i * Sign(dy), 1, 1, ToQColor(Pen.Color));
        return;
    }
    Paint->drawLine(from.X, from.Y, endX, endY);
}

void TCanvas::Polyline(std::initializer_list<TPoint> points)
{
    bool first = true;
    for (const TPoint& p : points) {
        if (first)
            MoveTo(p.X, p.Y);
        else
            LineTo(p.X, p.Y);
        first = false;
    }
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    if (!HandleReady())
        return;
    const TChanging changing{*this};
    Paint->fillRect(x, y, 1, 1, ToQColor(color));
}

void TCanvas::Rectangle(const TRect& r)
{
    if (!HandleReady() || r.IsEmpty())
        return;
    const TChanging changing{*this};
    FillWithBrush(ToQRect(r.Inflated(-1, -1)));
    if (Pen.Style == psClear)
        return;
    ApplyPen();
    Paint->drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

void TCanvas::FillRect(const TRect& r)
{
    if (!HandleReady())
        return;
    const TChanging changing{*this};
    FillWithBrush(ToQRect(r));
}

void TCanvas::FrameRect(const TRect& r)
{
    if (!HandleReady() || r.IsEmpty())
        return;
    const TChanging changing{*this};
    const QColor c = ToQColor(Brush.Color);
    Paint->fillRect(r.Left, r.Top, r.Width(), 1, c);
    Paint->fillRect(r.Left, r.Bottom - 1, r.Width(), 1, c);
    Paint->fillRect(r.Left, r.Top, 1, r.Height(), c);
    Paint->fillRect(r.Right - 1, r.Top, 1, r.Height(), c);
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    if (!HandleReady() || r.IsEmpty())
        return;
    const TChanging changing{*this};
    // Every other pixel inverted, so that drawing it twice removes it.
    Paint->save();
    const bool rasterOps = Paint->paintEngine() && Paint->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    if (rasterOps)
        Paint->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor c = rasterOps ? QColor(Qt::white) : QColor(Qt::black);
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            Paint->fillRect(x, y, 1, 1, c);
    };
    for (int x = r.Left; x < r.Right; ++x) {
        dot(x, r.Top);
        if (r.Bottom - 1 > r.Top)
            dot(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        dot(r.Left, y);
        if (r.Right - 1 > r.Left)
            dot(r.Right - 1, y);
    }
    Paint->restore();
}

namespace {

void EdgeRing(QPainter& p, const TRect& r, const QColor& topLeft, const QColor& bottomRight, unsigned sides)
{
    if (sides & BF_LEFT)
        p.fillRect(r.Left, r.Top, 1, r.Height(), topLeft);
    if (sides & BF_TOP)
        p.fillRect(r.Left, r.Top, r.Width(), 1, topLeft);
    if (sides & BF_RIGHT)
        p.fillRect(r.Right - 1, r.Top, 1, r.Height(), bottomRight);
    if (sides & BF_BOTTOM)
        p.fillRect(r.Left, r.Bottom - 1, r.Width(), 1, bottomRight);
}

} // namespace

void TCanvas::DrawEdge(const TRect& r, unsigned edge, unsigned sides)
{
    if (!HandleReady() || r.IsEmpty())
        return;
    const TChanging changing{*this};
    TRect ring = r;
    auto shrink = [&] {
        if (sides & BF_LEFT)
            ++ring.Left;
        if (sides & BF_TOP)
            ++ring.Top;
        if (sides & BF_RIGHT)
            --ring.Right;
        if (sides & BF_BOTTOM)
            --ring.Bottom;
    };
    if (edge & BDR_RAISEDOUTER) {
        EdgeRing(*Paint, ring, ToQColor(cl3DLight), ToQColor(cl3DDkShadow), sides);
        shrink();
    } else if (edge & BDR_SUNKENOUTER) {
        EdgeRing(*Paint, ring, ToQColor(clBtnShadow), ToQColor(clBtnHighlight), sides);
        shrink();
    }
    if (ring.IsEmpty())
        return;
    if (edge & BDR_RAISEDINNER)
        EdgeRing(*Paint, ring, ToQColor(clBtnHighlight), ToQColor(clBtnShadow), sides);
    else if (edge & BDR_SUNKENINNER)
        EdgeRing(*Paint, ring, ToQColor(cl3DDkShadow), ToQColor(cl3DLight), sides);
}

void TCanvas::Frame3D(TRect& r, TColor topLeft, TColor bottomRight, int width)
{
    HandleReady();
    const TChanging changing{*this};
    for (int i = 0; i < width && !r.IsEmpty(); ++i) {
        if (Paint) {
            const QColor tl = ToQColor(topLeft);
            const QColor br = ToQColor(bottomRight);
            Paint->fillRect(r.Left, r.Top, r.Width() - 1, 1, tl);
            Paint->fillRect(r.Left, r.Top, 1, r.Height() - 1, tl);
            Paint->fillRect(r.Right - 1, r.Top, 1, r.Height(), br);
            Paint->fillRect(r.Left, r.Bottom - 1, r.Width(), 1, br);
        }
        r = r.Inflated(-1, -1);
    }
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    if (!HandleReady())
        return;
    const TChanging changing{*this};
    const QFontMetrics fm = Metrics();
    const QString s = Shown(text);
    const int width = fm.horizontalAdvance(s);
    Paint->save();
    // A rotated font turns the line, background and all, about (x, y).
    Paint->translate(x, y);
    if (Font.GetEscapement() != 0)
        Paint->rotate(-Font.GetEscapement() / 10.0);
    FillWithBrush(QRect(0, 0, width, fm.height()));
    Paint->setFont(Font.GetQFont());
    Paint->setPen(ToQColor(Font.GetColor()));
    Paint->drawText(QRect(0, 0, width + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
    Paint->restore();
    PenPos = {x + width, y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text)
{
    if (!HandleReady())
        return;
    const TChanging changing{*this};
    FillWithBrush(ToQRect(r));
    Paint->save();
    Paint->setClipRect(ToQRect(r), Qt::IntersectClip);
    const TBrushStyle style = Brush.Style;
    Brush.Style = bsClear;
    TextOut(x, y, text);
    Brush.Style = style;
    Paint->restore();
}

int TCanvas::TextWidth(const std::string& text) const { return Metrics().horizontalAdvance(Shown(text)); }

QString TCanvas::Shown(const std::string& text) const
{
    return ShowsEscapes ? EscapedToQString(text) : ToQString(text);
}

int TCanvas::TextHeight(const std::string&) const { return Metrics().height(); }

int TCanvas::DrawText(const std::string& text, TRect& r, unsigned format)
{
    const QString s = Shown(text);
    const int flags = QtTextFlags(format);
    const QFontMetrics fm = Metrics();
    if (format & DT_CALCRECT) {
        if (s.isEmpty()) {
            r.Right = r.Left;
            r.Bottom = r.Top;
            return 0;
        }
        const bool wraps = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
        if (!wraps && ((format & DT_SINGLELINE) || !s.contains('\n'))) {
            // One line: as wide as TextWidth, as high as TextHeight.
            r.Right = r.Left + fm.horizontalAdvance((format & DT_NOPREFIX) ? s : StripMnemonics(s));
            r.Bottom = r.Top + fm.height();
            return fm.height();
        }
        const int width = wraps ? std::max(r.Width(), 1) : INT_MAX / 4;
        const QRect box = fm.boundingRect(QRect(0, 0, width, INT_MAX / 4), flags & ~Qt::AlignHorizontal_Mask, s);
        r.Right = r.Left + box.width();
        r.Bottom = r.Top + box.height();
        return box.height();
    }
    if (!HandleReady() || s.isEmpty())
        return s.isEmpty() ? 0 : fm.height();
    const TChanging changing{*this};
    QRect drawn = fm.boundingRect(ToQRect(r), flags, s);
    if (!(format & DT_NOCLIP))
        drawn = drawn.intersected(ToQRect(r));
    FillWithBrush(drawn);
    Paint->setFont(Font.GetQFont());
    Paint->setPen(ToQColor(Font.GetColor()));
    Paint->drawText(ToQRect(r), flags, s);
    return drawn.height();
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    if (!HandleReady() || image.isNull())
        return;
    const TChanging changing{*this};
    Paint->drawImage(x, y, image);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) { graphic.Draw(*this, x, y); }

void TCanvas::CopyRect(const TRect& dest, const QImage& source, const TRect& sourceRect)
{
    if (!HandleReady() || source.isNull())
        return;
    const TChanging changing{*this};
    Paint->drawImage(ToQRect(dest), source, ToQRect(sourceRect));
}

void TCanvas::SetClipRect(const TRect& r)
{
    if (HandleReady())
        Paint->setClipRect(ToQRect(r), Qt::IntersectClip);
}

void TCanvas::Save()
{
    if (HandleReady())
        Paint->save();
}

void TCanvas::Restore()
{
    if (Paint)
        Paint->restore();
}
