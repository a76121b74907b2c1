#include "controls/secretpanel.h"

#include <QPainter>

#include "foundation/vclgraphics.h"
#include "platform/rtl/sysutils.h"

TSecretPanel::TSecretPanel(QWidget* owner) : TCustomPanel(owner), Timer(std::make_unique<TRxTimer>(nullptr))
{
    Timer->SetEnabled(false);
    Timer->SetInterval(30);
    Timer->SetSyncEvent(!AsyncDrawing);
    Timer->SetOnTimer([this](TObject*) { TimerTick(); });
    LineList.OnChange = [this](TStringList*) { Changed(true); };
    Glyph.OnChange = [this] { Changed(false); };
    SetBevelOuter(bvLowered);
}

TSecretPanel::~TSecretPanel()
{
    ComponentState |= csDestroying;
    SetActive(false);
    LineList.OnChange = nullptr;
    Glyph.OnChange = nullptr;
}

void TSecretPanel::SetActive(bool value)
{
    if (value == Active)
        return;
    Active = value;
    if (value) {
        Scrolled = 0;
        try {
            UpdateMemoryImage();
            StepPending = false;
            Timer->SetEnabled(true);
            StartPlay();
        } catch (...) {
            Active = false;
            Timer->SetEnabled(false);
            Memory = QImage();
            throw;
        }
        if (!IsDestroying())
            for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible()) {
                    Hidden.emplace_back(child);
                    if (!IsDesigning())
                        child->hide();
                }
    } else {
        Timer->SetEnabled(false);
        Memory = QImage();
        Scrolled = 0;
        StopPlay();
        if (!IsDestroying())
            for (const QPointer<QWidget>& child : Hidden)
                if (child) {
                    child->show();
                    child->update();
                }
        Hidden.clear();
    }
    if (!IsDestroying())
        Invalidate();
}

void TSecretPanel::SetAsyncDrawing(bool value)
{
    if (value == AsyncDrawing)
        return;
    AsyncDrawing = value;
    Timer->SetSyncEvent(!value);
}

void TSecretPanel::SetGlyphLayout(TGlyphLayout value)
{
    if (value == GlyphLayout)
        return;
    GlyphLayout = value;
    Changed(false);
}

void TSecretPanel::SetInterval(int value)
{
    if (value < 0)
        return;
    Timer->SetInterval(static_cast<std::uint32_t>(value));
}

void TSecretPanel::SetScrollDirection(TScrollDirection value)
{
    if (value == ScrollDirection)
        return;
    ScrollDirection = value;
    Changed(true);
}

void TSecretPanel::SetTextStyle(TBevelCut value)
{
    if (value == TextStyle)
        return;
    TextStyle = value;
    Changed(false);
}

void TSecretPanel::LookChanged()
{
    Changed(false);
    Invalidate();
}

void TSecretPanel::Changed(bool resetScroll)
{
    if (!Active)
        return;
    if (resetScroll)
        Scrolled = 0;
    UpdateMemoryImage();
    Invalidate();
}

void TSecretPanel::FontChanged()
{
    TCustomPanel::FontChanged();
    Changed(false);
}

void TSecretPanel::resizeEvent(QResizeEvent* e)
{
    TCustomPanel::resizeEvent(e);
    Changed(false);
}

void TSecretPanel::TimerTick()
{
    if (std::this_thread::get_id() == GuiThread) {
        TimerExpired();
        return;
    }
    // One request at a time: a slow GUI thread is not flooded.
    if (StepPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            StepPending = false;
            if (Active)
                TimerExpired();
        },
        Qt::QueuedConnection);
}

void TSecretPanel::TimerExpired()
{
    if (Scrolled < MaxScrolled) {
        ++Scrolled;
    } else if (Cycled) {
        Scrolled = 0;
    } else {
        Stop();
        return;
    }
    if (!Memory.isNull() && !TxtRect.IsEmpty())
        update(ToQRect(TxtRect));
}

void TSecretPanel::PaintClient(TCanvas& canvas, const TRect& rect)
{
    if (OnPaintClient) {
        OnPaintClient(this, canvas, rect);
        return;
    }
    canvas.FillRect(rect);
}

void TSecretPanel::StartPlay()
{
    if (OnStartPlay)
        OnStartPlay(this);
}

void TSecretPanel::StopPlay()
{
    if (OnStopPlay)
        OnStopPlay(this);
}

void TSecretPanel::RecalcDrawRect()
{
    const int inflate = FrameWidth();
    const TRect client = ClientRect();
    PaintRect = client.Inflated(-inflate, -inflate);
    TxtRect = client.Inflated(-(inflate + 3), -(inflate + 3));
    const int d = inflate + 3;
    const int gw = Glyph.Empty() ? 0 : Glyph.Width();
    const int gh = Glyph.Empty() ? 0 : Glyph.Height();
    switch (GlyphLayout) {
    case glGlyphLeft:
    case glGlyphRight:
        GlyphPos.Y = std::max((TxtRect.Top + TxtRect.Bottom - gh) / 2, TxtRect.Top);
        if (GlyphLayout == glGlyphLeft) {
            GlyphPos.X = TxtRect.Left + 3;
            if (gw > 0)
                TxtRect.Left = GlyphPos.X + gw + d;
        } else {
            GlyphPos.X = std::max(TxtRect.Right - gw - 3, TxtRect.Left);
            if (gw > 0)
                TxtRect.Right = GlyphPos.X - d;
        }
        break;
    case glGlyphTop:
    case glGlyphBottom:
        GlyphPos.X = std::max((TxtRect.Left + TxtRect.Right - gw) / 2, TxtRect.Left);
        if (GlyphLayout == glGlyphTop) {
            GlyphPos.Y = TxtRect.Top + 3;
            if (gh > 0)
                TxtRect.Top = GlyphPos.Y + gh + d + 3;
        } else {
            GlyphPos.Y = std::max(TxtRect.Bottom - gh - 3, TxtRect.Top);
            if (gh > 0)
                TxtRect.Bottom = GlyphPos.Y - d - 3;
        }
        break;
    }
    if (ScrollDirection == sdHorizontal) {
        int last = LineList.GetCount() - 1;
        while (last >= First && Trim(LineList.Get(last)).empty())
            --last;
        const int spare = TxtRect.Height() - (last - First + 1) * LineH;
        if (spare > 0) {
            TxtRect.Top += spare / 2;
            TxtRect.Bottom -= spare / 2;
        }
    }
    if (TxtRect.IsEmpty())
        TxtRect = {};
}

void TSecretPanel::UpdateMemoryImage()
{
    First = 0;
    while (First < LineList.GetCount() && Trim(LineList.Get(First)).empty())
        ++First;
    const QFontMetrics fm = fontMetrics();
    LineH = std::clamp(fm.height() + fm.leading() + (TextStyle != bvNone ? 1 : 0), 1, 255);
    RecalcDrawRect();
    if (ScrollDirection == sdHorizontal) {
        TCanvas measure;
        measure.Font.SetQFont(font());
        int widest = 0;
        for (int i = First; i < LineList.GetCount(); ++i)
            widest = std::max(widest, measure.TextWidth(LineList.Get(i).substr(0, 255)));
        MaxScrolled = widest + TxtRect.Width();
    } else {
        MaxScrolled = TxtRect.Height() + (LineList.GetCount() - First) * LineH;
    }
    Memory = TxtRect.IsEmpty() ? QImage() : QImage(TxtRect.Width(), TxtRect.Height(), QImage::Format_RGB32);
}

void TSecretPanel::PaintText()
{
    if (LineList.GetCount() == 0 || TxtRect.IsEmpty() || Memory.isNull())
        return;
    TCanvas canvas(&Memory);
    canvas.Font.SetQFont(font());
    canvas.Brush.Color = GetColor();
    PaintClient(canvas, PaintRect.Offset(-TxtRect.Left, -TxtRect.Top));
    canvas.Brush.Style = bsClear;
    const int width = TxtRect.Width();
    TRect line;
    if (ScrollDirection == sdVertical) {
        line = Rect(0, TxtRect.Height() - Scrolled, width, 0);
    } else {
        const int span = MaxScrolled - width;
        const int left = layoutDirection() == Qt::RightToLeft ? Scrolled - span : width - Scrolled;
        line = Rect(left, 0, left + span, 0);
    }
    line.Bottom = line.Top + LineH;
    unsigned format = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_EXPANDTABS;
    format |= GetAlignment() == taRightJustify ? DT_RIGHT : GetAlignment() == taCenter ? DT_CENTER : DT_LEFT;
    const TColor textColor = canvas.Font.GetColor();
    for (int i = First; i <= LineList.GetCount(); ++i) {
        if (line.Top >= Memory.height())
            break;
        if (line.Bottom > 0) {
            const std::string text = i < LineList.GetCount() ? LineList.Get(i).substr(0, 255) : std::string(" ");
            if (TextStyle == bvLowered || TextStyle == bvRaised) {
                const int shift = TextStyle == bvLowered ? 1 : -1;
                TRect emboss = line.Offset(shift, shift);
                canvas.Font.SetColor(clBtnHighlight);
                canvas.DrawText(text, emboss, format);
                canvas.Font.SetColor(textColor);
            }
            TRect r = line;
            canvas.DrawText(text, r, format);
        }
        line = line.Offset(0, LineH);
    }
}

void TSecretPanel::Paint(TCanvas& canvas)
{
    TRect r = ClientRect();
    PaintFrame(canvas, r);
    canvas.Save();
    canvas.SetClipRect(r);
    canvas.Brush.Color = GetColor();
    canvas.Brush.Style = bsSolid;
    PaintClient(canvas, r);
    canvas.Restore();
    if (!Active)
        return;
    if (!Glyph.Empty())
        DrawBitmapTransparent(canvas, GlyphPos.X, GlyphPos.Y, Glyph, Glyph.GetTransparentColor() & ~clPaletteRelative);
    PaintText();
    if (!Memory.isNull())
        canvas.Draw(TxtRect.Left, TxtRect.Top, Memory);
}
