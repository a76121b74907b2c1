#include "controls/rxspeedbutton.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <chrono>
#include <thread>

#include "foundation/vclgraphics.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/button.h"
#include "platform/ui/qtstring.h"

namespace {

std::unique_ptr<TGlyphCache>& CacheInstance()
{
    static std::unique_ptr<TGlyphCache> cache;
    return cache;
}

int& ButtonCount()
{
    static int count = 0;
    return count;
}

// Gray of the same brightness; the transparent colour and the button face stay.
QImage MapToGray(const QImage& source, TColor transparentColor)
{
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    const QRgb keep1 = ToQColor(transparentColor).rgb() & 0xFFFFFF;
    const QRgb keep2 = ToQColor(clBtnFace).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x] & 0xFFFFFF;
            if (c == keep1 || c == keep2)
                continue;
            const int level = (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) / 256;
            line[x] = qRgb(level, level, level);
        }
    }
    return image;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

} // namespace

// ---- TGlyphList

int TGlyphList::AllocateIndex()
{
    for (size_t i = 0; i < Used.size(); ++i)
        if (!Used[i]) {
            Used[i] = true;
            return static_cast<int>(i);
        }
    Images.emplace_back();
    Used.push_back(true);
    return static_cast<int>(Used.size() - 1);
}

int TGlyphList::AddMasked(const QImage& image, TColor maskColor)
{
    const int index = AllocateIndex();
    Images[static_cast<size_t>(index)] = MaskedImage(image.copy(0, 0, Width, Height), maskColor & ~clPaletteRelative);
    ++Count;
    return index;
}

int TGlyphList::Add(const QImage& image)
{
    const int index = AllocateIndex();
    Images[static_cast<size_t>(index)] = image.copy(0, 0, Width, Height).convertToFormat(QImage::Format_ARGB32);
    ++Count;
    return index;
}

void TGlyphList::Delete(int index)
{
    if (index < 0 || index >= static_cast<int>(Used.size()) || !Used[static_cast<size_t>(index)])
        return;
    Used[static_cast<size_t>(index)] = false;
    --Count;
}

void TGlyphList::Draw(TCanvas& canvas, int x, int y, int index) const
{
    if (index >= 0 && index < static_cast<int>(Images.size()))
        canvas.Draw(x, y, Images[static_cast<size_t>(index)]);
}

// ---- TGlyphCache

TGlyphList* TGlyphCache::GetList(int width, int height)
{
    for (auto it = Lists.rbegin(); it != Lists.rend(); ++it)
        if ((*it)->GetWidth() == width && (*it)->GetHeight() == height)
            return it->get();
    Lists.push_back(std::make_unique<TGlyphList>(width, height));
    return Lists.back().get();
}

void TGlyphCache::ReturnList(TGlyphList* list)
{
    if (!list || list->GetCount() != 0)
        return;
    std::erase_if(Lists, [list](const auto& l) { return l.get() == list; });
}

TGlyphCache* GlyphCache() { return CacheInstance().get(); }

// ---- TRxButtonGlyph

TRxButtonGlyph::TRxButtonGlyph()
{
    if (!CacheInstance())
        CacheInstance() = std::make_unique<TGlyphCache>();
    Glyph.OnChange = [this] { GlyphChanged(); };
}

TRxButtonGlyph::~TRxButtonGlyph()
{
    Glyph.OnChange = nullptr;
    Invalidate();
    if (CacheInstance() && CacheInstance()->Empty())
        CacheInstance().reset();
}

void TRxButtonGlyph::SetGlyph(const TBitmap* value)
{
    Invalidate();
    Glyph.Assign(value);
}

void TRxButtonGlyph::SetNumGlyphs(int value)
{
    if (value <= 0 || value == NumGlyphs)
        return;
    Invalidate();
    NumGlyphs = value;
}

void TRxButtonGlyph::GlyphChanged()
{
    Invalidate();
    if (Glyph.Height() > 0) {
        TransparentColor = Glyph.GetTransparentColor() & ~clPaletteRelative;
        if (Glyph.Width() % Glyph.Height() == 0) {
            const int n = Glyph.Width() / Glyph.Height();
            NumGlyphs = n > 5 ? 1 : n;
        }
    }
    if (OnChange)
        OnChange();
}

void TRxButtonGlyph::Invalidate()
{
    for (int& index : Indexes) {
        if (GlyphList && index != -1)
            GlyphList->Delete(index);
        index = -1;
    }
    if (GlyphList && CacheInstance())
        CacheInstance()->ReturnList(GlyphList);
    GlyphList = nullptr;
}

TPoint TRxButtonGlyph::GlyphSize() const
{
    if (Glyph.Empty())
        return {0, 0};
    return {Glyph.Width() / NumGlyphs, Glyph.Height()};
}

int TRxButtonGlyph::CreateButtonGlyph(TRxButtonState state)
{
    if (state == rbsDown && NumGlyphs < 3)
        state = rbsUp;
    int& slot = Indexes[static_cast<size_t>(state)];
    if (slot != -1)
        return slot;
    if (Glyph.Empty())
        return -1;
    const TPoint size = GlyphSize();
    ListOfSize(size.X, size.Y);
    const int cell = static_cast<int>(state) < NumGlyphs ? static_cast<int>(state) : 0;
    const QImage& sheet = Glyph.Image();
    const QImage cellImage = sheet.copy(cell * size.X, 0, size.X, size.Y);
    switch (state) {
    case rbsUp:
    case rbsDown:
    case rbsExclusive:
        slot = GlyphList->AddMasked(cellImage, TransparentColor);
        break;
    case rbsDisabled:
        if (NumGlyphs > 1) {
            slot = GlyphList->AddMasked(cellImage, TransparentColor);
        } else {
            const auto disabled = CreateDisabledBitmap(Glyph, clBlack);
            slot = GlyphList->AddMasked(disabled->Image(), ColorToRGB(clBtnFace));
        }
        break;
    case rbsInactive:
        if (NumGlyphs == 5)
            slot = GlyphList->AddMasked(cellImage, TransparentColor);
        else
            slot = GlyphList->AddMasked(MapToGray(sheet.copy(0, 0, size.X, size.Y), TransparentColor),
                                        TransparentColor);
        break;
    }
    return slot;
}

TGlyphList& TRxButtonGlyph::ListOfSize(int width, int height)
{
    if (!GlyphList) {
        if (!CacheInstance())
            CacheInstance() = std::make_unique<TGlyphCache>();
        GlyphList = CacheInstance()->GetList(width, height);
    }
    return *GlyphList;
}

int TRxButtonGlyph::CreateImageGlyph(TRxButtonState state, const TImageList& images, int index)
{
    if (state == rbsDown)
        state = rbsUp;
    int& slot = Indexes[static_cast<size_t>(state)];
    if (slot != -1)
        return slot;
    const int w = images.GetWidth();
    const int h = images.GetHeight();
    if (w <= 0 || h <= 0 || images.GetCount() == 0 || index < 0 || index >= images.GetCount())
        return -1;
    TGlyphList& list = ListOfSize(w, h);
    // Disabled and inactive forms are drawn on the button face, which is
    // then left out again.
    auto onFace = [&](auto&& paint) {
        QImage face(w, h, QImage::Format_RGB32);
        face.fill(ToQColor(clBtnFace));
        TCanvas canvas(&face);
        paint(canvas);
        canvas.SetPainter(nullptr);
        return face;
    };
    switch (state) {
    case rbsDisabled:
        slot = list.AddMasked(onFace([&](TCanvas& c) {
                                  ImageListDrawDisabled(&images, c, 0, 0, index, clBtnHighlight, clBtnShadow, true);
                              }),
                              ColorToRGB(clBtnFace));
        break;
    case rbsInactive:
        slot = list.AddMasked(MapToGray(onFace([&](TCanvas& c) { images.Draw(c, 0, 0, index); }), clBtnFace),
                              ColorToRGB(clBtnFace));
        break;
    default:
        slot = list.Add(images.GetImage(index));
        break;
    }
    return slot;
}

TPoint TRxButtonGlyph::DrawButtonImage(TCanvas& canvas, int x, int y, const TImageList& images, int index,
                                       TRxButtonState state)
{
    const int slot = CreateImageGlyph(state, images, index);
    if (slot < 0)
        return {0, 0};
    if (state == rbsDisabled)
        ImageListDrawDisabled(&images, canvas, x, y, index, clBtnHighlight, clBtnShadow, true);
    else if (state == rbsInactive)
        GlyphList->Draw(canvas, x, y, slot);
    else
        images.Draw(canvas, x, y, index);
    return {images.GetWidth(), images.GetHeight()};
}

TPoint TRxButtonGlyph::DrawButtonGlyph(TCanvas& canvas, int x, int y, TRxButtonState state)
{
    const int index = CreateButtonGlyph(state);
    if (index < 0 || !GlyphList)
        return {0, 0};
    GlyphList->Draw(canvas, x, y, index);
    return {GlyphList->GetWidth(), GlyphList->GetHeight()};
}

void TRxButtonGlyph::DrawButtonText(TCanvas& canvas, const std::string& caption, TRect textBounds,
                                    TRxButtonState state, unsigned flags)
{
    canvas.Brush.Style = bsClear;
    const std::string text = caption.substr(0, 255);
    flags |= DT_VCENTER | (WordWrap ? DT_WORDBREAK : 0u);
    const TColor color = canvas.Font.GetColor();
    if (state == rbsDisabled) {
        TRect shifted = textBounds.Offset(1, 1);
        canvas.Font.SetColor(clBtnHighlight);
        canvas.DrawText(text, shifted, flags);
        canvas.Font.SetColor(clBtnShadow);
    }
    canvas.DrawText(text, textBounds, flags);
    canvas.Font.SetColor(color);
}

void TRxButtonGlyph::DrawPopupMark(TCanvas& canvas, int x, int y, TRxButtonState state)
{
    auto mark = [&](int ox, int oy, TColor color) {
        for (int row = 0; row < 4; ++row)
            for (int i = row; i < 7 - row; ++i)
                canvas.SetPixel(ox + i, oy - 1 + row, color);
    };
    if (state == rbsDisabled) {
        mark(x + 1, y + 1, clBtnHighlight);
        mark(x, y, clBtnShadow);
        return;
    }
    mark(x, y, clBtnText);
}

std::string TRxButtonGlyph::MinimizeCaption(const TCanvas& canvas, const std::string& caption, int width) const
{
    std::string text = caption.substr(0, 255);
    if (WordWrap)
        return text;
    std::string joined;
    const auto lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += MinimizeText(lines[i], canvas, width);
    }
    return TrimRight(joined);
}

void TRxButtonGlyph::CalcButtonLayout(const TCanvas& canvas, const TRect& client, std::string& caption,
                                      TButtonLayout layout, int margin, int spacing, bool popupMark,
                                      TPoint& glyphPos, TRect& textBounds, unsigned flags,
                                      const TImageList* images, int imageIndex)
{
    const TPoint clientSize{client.Width(), client.Height()};
    const bool fromList = images && images->GetWidth() > 0 && imageIndex >= 0 && imageIndex < images->GetCount();
    TPoint glyphSize = fromList ? TPoint{images->GetWidth(), images->GetHeight()} : GlyphSize();
    const bool vertical = layout == blGlyphTop || layout == blGlyphBottom;
    TPoint space;
    if (vertical)
        space = {clientSize.X, clientSize.Y - glyphSize.Y - (margin != -1 ? margin : 0) - (spacing != -1 ? spacing : 0)};
    else
        space = {clientSize.X - glyphSize.X - (margin != -1 ? margin : 0) - (spacing != -1 ? spacing : 0) -
                     (popupMark ? 9 : 0),
                 clientSize.Y};
    space.X = std::max(space.X, 0);
    space.Y = std::max(space.Y, 0);
    caption = MinimizeCaption(canvas, caption, space.X);
    TPoint textSize{0, 0};
    textBounds = {};
    if (!caption.empty()) {
        TCanvas measure;
        measure.Font.Assign(canvas.Font);
        textBounds = Rect(0, 0, space.X, 0);
        measure.DrawText(caption, textBounds, DT_CALCRECT | DT_CENTER | DT_VCENTER | (WordWrap ? DT_WORDBREAK : 0u) | flags);
        textBounds.Bottom = textBounds.Top + std::min(textBounds.Height(), space.Y);
        textBounds.Right = textBounds.Left + std::min(textBounds.Width(), space.X);
        textSize = {textBounds.Width(), textBounds.Height()};
    }
    if (popupMark) {
        if (glyphSize.X == 0 || glyphSize.Y == 0 || layout == blGlyphLeft)
            textSize.X += 9;
        else
            glyphSize.X += 6;
    }
    TPoint textPos;
    if (vertical) {
        glyphPos.X = clientSize.X / 2 - glyphSize.X / 2;
        textPos.X = clientSize.X / 2 - textSize.X / 2;
    } else {
        glyphPos.Y = clientSize.Y / 2 - glyphSize.Y / 2;
        textPos.Y = clientSize.Y / 2 - textSize.Y / 2;
    }
    if (textSize.X == 0 || glyphSize.X == 0)
        spacing = 0;
    const int extent = vertical ? clientSize.Y : clientSize.X;
    const int glyphExtent = vertical ? glyphSize.Y : glyphSize.X;
    const int textExtent = vertical ? textSize.Y : textSize.X;
    if (margin == -1) {
        if (spacing == -1) {
            margin = (extent - glyphExtent - textExtent) / 3;
            spacing = margin;
        } else {
            margin = extent / 2 - (glyphExtent + spacing + textExtent) / 2;
        }
    } else if (spacing == -1) {
        spacing = (extent - margin - glyphExtent) / 2 - textExtent / 2;
    }
    switch (layout) {
    case blGlyphLeft:
        glyphPos.X = margin;
        textPos.X = glyphPos.X + glyphSize.X + spacing;
        break;
    case blGlyphRight:
        glyphPos.X = clientSize.X - margin - glyphSize.X;
        textPos.X = glyphPos.X - spacing - textSize.X;
        break;
    case blGlyphTop:
        glyphPos.Y = margin;
        textPos.Y = glyphPos.Y + glyphSize.Y + spacing;
        break;
    case blGlyphBottom:
        glyphPos.Y = clientSize.Y - margin - glyphSize.Y;
        textPos.Y = glyphPos.Y - spacing - textSize.Y;
        break;
    }
    glyphPos = {glyphPos.X + client.Left, glyphPos.Y + client.Top};
    textBounds = textBounds.Offset(textPos.X + client.Left, textPos.Y + client.Top);
}

TRect TRxButtonGlyph::Draw(TCanvas& canvas, const TRect& client, const std::string& caption, TButtonLayout layout,
                           int margin, int spacing, bool popupMark, TRxButtonState state, unsigned flags)
{
    return DrawEx(canvas, client, caption, layout, margin, spacing, popupMark, nullptr, -1, state, flags);
}

TRect TRxButtonGlyph::DrawEx(TCanvas& canvas, const TRect& client, const std::string& caption,
                             TButtonLayout layout, int margin, int spacing, bool popupMark,
                             const TImageList* images, int imageIndex, TRxButtonState state, unsigned flags)
{
    std::string text = caption;
    TPoint glyphPos;
    TRect textBounds;
    CalcButtonLayout(canvas, client, text, layout, margin, spacing, popupMark, glyphPos, textBounds, flags, images,
                     imageIndex);
    const bool fromList = images && images->GetWidth() > 0 && imageIndex >= 0 && imageIndex < images->GetCount();
    const TPoint drawn = fromList ? DrawButtonImage(canvas, glyphPos.X, glyphPos.Y, *images, imageIndex, state)
                                  : DrawButtonGlyph(canvas, glyphPos.X, glyphPos.Y, state);
    DrawButtonText(canvas, text, textBounds, state, flags);
    if (popupMark) {
        if (layout != blGlyphLeft && drawn.X > 0 && drawn.Y > 0) {
            DrawPopupMark(canvas, glyphPos.X + drawn.X + 1, glyphPos.Y + drawn.Y / 2, state);
        } else if (!text.empty()) {
            DrawPopupMark(canvas, textBounds.Right + 3, textBounds.Top + textBounds.Height() / 2, state);
        } else {
            DrawPopupMark(canvas, (client.Left + client.Right - 7) / 2, textBounds.Top + textBounds.Height() / 2,
                          state);
        }
    }
    return textBounds;
}

// ---- TRxSpeedButton

TRxSpeedButton::TRxSpeedButton(QWidget* owner) : TCustomControl(owner)
{
    setGeometry(0, 0, 25, 25);
    setAttribute(Qt::WA_NoMouseReplay);
    ButtonGlyph.OnChange = [this] { Invalidate(); };
    ++ButtonCount();
}

TRxSpeedButton::~TRxSpeedButton()
{
    ComponentState |= csDestroying;
    if (Action)
        Action->RemoveClient(this);
    ButtonGlyph.OnChange = nullptr;
    --ButtonCount();
}

int TRxSpeedButton::InstanceCount() { return ButtonCount(); }

void TRxSpeedButton::SetCaption(const std::string& caption)
{
    if (caption == Caption)
        return;
    Caption = caption;
    UpdateAccelerator();
    Invalidate();
}

void TRxSpeedButton::SetAlignment(TAlignment value)
{
    if (value == GetAlignment())
        return;
    ButtonGlyph.SetAlignment(value);
    Invalidate();
}

void TRxSpeedButton::SetAllowAllUp(bool value)
{
    if (value == AllowAllUp)
        return;
    AllowAllUp = value;
    UpdateExclusive();
}

void TRxSpeedButton::SetAllowTimer(bool value)
{
    AllowTimer = value;
    if (!value)
        RepeatTimer.reset();
}

void TRxSpeedButton::SetGroupIndex(int value)
{
    if (value == GroupIndex)
        return;
    GroupIndex = value;
    UpdateExclusive();
}

void TRxSpeedButton::SetDown(bool value)
{
    if (GroupIndex == 0)
        value = false;
    if (value == Down)
        return;
    if (Down && !AllowAllUp)
        return;
    Down = value;
    if (value) {
        if (State == rbsUp)
            Invalidate();
        State = rbsExclusive;
    } else {
        State = rbsUp;
    }
    Repaint();
    if (value)
        UpdateExclusive();
    Invalidate();
}

void TRxSpeedButton::SetDropDownMenu(TPopupMenu* menu)
{
    DropDownMenu = menu;
    if (MarkDropDown)
        Invalidate();
}

void TRxSpeedButton::SetFlat(bool value)
{
    if (value == Flat)
        return;
    Flat = value;
    Invalidate();
}

void TRxSpeedButton::SetGlyph(const TBitmap* value)
{
    ButtonGlyph.SetGlyph(value);
    Invalidate();
}

void TRxSpeedButton::SetGrayedInactive(bool value)
{
    if (value == GrayedInactive)
        return;
    GrayedInactive = value;
    Invalidate();
}

void TRxSpeedButton::SetLayout(TButtonLayout value)
{
    if (value == Layout)
        return;
    Layout = value;
    Invalidate();
}

void TRxSpeedButton::SetMargin(int value)
{
    if (value == Margin || value < -1)
        return;
    Margin = value;
    Invalidate();
}

void TRxSpeedButton::SetMarkDropDown(bool value)
{
    if (value == MarkDropDown)
        return;
    MarkDropDown = value;
    Invalidate();
}

void TRxSpeedButton::SetNumGlyphs(int value)
{
    value = std::min(value, 5);
    if (value == GetNumGlyphs())
        return;
    ButtonGlyph.SetNumGlyphs(value);
    Invalidate();
}

void TRxSpeedButton::SetSpacing(int value)
{
    if (value == Spacing)
        return;
    Spacing = value;
    Invalidate();
}

void TRxSpeedButton::SetStyle(TButtonStyle value)
{
    if (value == Style)
        return;
    Style = value;
    Invalidate();
}

void TRxSpeedButton::SetTransparent(bool value)
{
    if (value == Transparent)
        return;
    Transparent = value;
    Invalidate();
}

void TRxSpeedButton::SetWordWrap(bool value)
{
    if (value == GetWordWrap())
        return;
    ButtonGlyph.SetWordWrap(value);
    Invalidate();
}

void TRxSpeedButton::UpdateExclusive()
{
    if (!parentWidget())
        return;
    for (auto* sibling : parentWidget()->findChildren<TRxSpeedButton*>(Qt::FindDirectChildrenOnly))
        sibling->ButtonPressed(GroupIndex, this);
}

void TRxSpeedButton::ButtonPressed(int groupIndex, TRxSpeedButton* sender)
{
    if (groupIndex != GroupIndex || sender == this || !sender)
        return;
    if (sender->Down && Down) {
        Down = false;
        State = rbsUp;
        Invalidate();
    }
    AllowAllUp = sender->AllowAllUp;
}

void TRxSpeedButton::DrawFrame(TCanvas& canvas, TRect& rect, TRxButtonState drawState) const
{
    const bool newStyle = Style == bsNew || Style == bsAutoDetect;
    const bool pressed = drawState == rbsDown || drawState == rbsExclusive;
    if (pressed && newStyle) {
        canvas.Frame3D(rect, clWindowFrame, clBtnHighlight, 1);
        if (!Flat)
            canvas.Frame3D(rect, clBtnShadow, clBtnFace, 1);
    } else if (pressed) {
        if (Flat) {
            canvas.Frame3D(rect, clWindowFrame, clBtnHighlight, 1);
        } else {
            canvas.Frame3D(rect, clWindowFrame, clWindowFrame, 1);
            canvas.Pen.Color = clBtnShadow;
            canvas.Polyline({{rect.Left, rect.Bottom - 1}, {rect.Left, rect.Top}, {rect.Right, rect.Top}});
        }
    } else if (newStyle) {
        if (Flat) {
            canvas.Frame3D(rect, clBtnHighlight, clBtnShadow, 1);
        } else {
            canvas.Frame3D(rect, clBtnHighlight, clWindowFrame, 1);
            canvas.Frame3D(rect, clBtnFace, clBtnShadow, 1);
        }
    } else if (Flat) {
        canvas.Frame3D(rect, clBtnHighlight, clWindowFrame, 1);
    } else {
        canvas.Frame3D(rect, clWindowFrame, clWindowFrame, 1);
        canvas.Frame3D(rect, clBtnHighlight, clBtnShadow, 1);
    }
    rect = rect.Inflated(-1, -1);
}

void TRxSpeedButton::PaintGlyph(TCanvas& canvas, const TRect& rect, TRxButtonState state, bool drawMark)
{
    unsigned flags = GetAlignment() == taLeftJustify ? DT_LEFT : GetAlignment() == taRightJustify ? DT_RIGHT : DT_CENTER;
    if (layoutDirection() == Qt::RightToLeft && GetAlignment() != taCenter)
        flags = GetAlignment() == taLeftJustify ? DT_RIGHT : DT_LEFT;
    ButtonGlyph.Draw(canvas, rect, Caption, Layout, Margin, Spacing, drawMark, state, flags);
}

void TRxSpeedButton::Paint(TCanvas& canvas)
{
    if (!isEnabled()) {
        State = rbsDisabled;
        Dragging = false;
    } else if (State == rbsDisabled) {
        State = Down && GroupIndex != 0 ? rbsExclusive : rbsUp;
    }
    TRxButtonState drawState = State;
    if (Flat && !MouseInside && !IsDesigning())
        drawState = rbsInactive;
    // The face is composed off-screen; a transparent one lets the parent
    // show through where nothing is drawn.
    QImage face(width(), height(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Transparent ? QColor(Qt::transparent) : ToQColor(clBtnFace));
    {
        TCanvas fc(&face);
        fc.SetControl(this);
        fc.Font.SetQFont(font());
        fc.Font.SetColor(clBtnText);
        TRect paintRect = ClientRect();
        if (drawState != rbsInactive || State == rbsExclusive)
            DrawFrame(fc, paintRect, drawState);
        else
            paintRect = paintRect.Inflated(-2, -2);
        if (State == rbsExclusive && !Transparent && (!Flat || drawState == rbsInactive)) {
            fc.Brush.Bitmap = std::make_shared<const QImage>(CreateTwoColorsBrushPattern(clBtnFace, clBtnHighlight)->Image());
            fc.FillRect(paintRect.Inflated(1, 1));
            fc.Brush.Bitmap.reset();
        }
        if (drawState == rbsDown || drawState == rbsExclusive)
            paintRect = paintRect.Offset(1, 1);
        TRxButtonState glyphState = drawState;
        if (State == rbsDisabled || !GrayedInactive)
            glyphState = State;
        PaintGlyph(fc, paintRect, glyphState, MarkDropDown && DropDownMenu);
    }
    canvas.Draw(0, 0, face);
}

bool TRxSpeedButton::CheckMenuDropDown(TPoint pos, bool manual)
{
    if (IsDesigning() || !DropDownMenu)
        return false;
    if (!manual && !DropDownMenu->GetAutoPopup())
        return false;
    DropDownMenu->SetPopupComponent(this);
    const QPoint at = mapToGlobal(QPoint(pos.X, pos.Y));
    DropDownMenu->Popup(at.x(), at.y());
    return true;
}

bool TRxSpeedButton::CheckBtnMenuDropDown() { return CheckMenuDropDown(GetDropDownMenuPos(), true); }

TPoint TRxSpeedButton::GetDropDownMenuPos() const
{
    if (!DropDownMenu)
        return {0, 0};
    const TPopupAlignment align = DropDownMenu->GetAlignment();
    if (MenuPosition == dmpBottom) {
        const int x = align == paLeft ? -1 : align == paRight ? width() + 1 : width() / 2;
        return {x, height()};
    }
    if (align == paLeft)
        return {width(), -1};
    if (align == paRight)
        return {-1, -1};
    return {width() / 2, height()};
}

void TRxSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (MenuTracking)
        return;
    TCustomControl::MouseDown(button, shift, x, y);
    if (!isEnabled())
        return;
    if (!MouseInside) {
        MouseInside = true;
        Repaint();
    }
    if (button != mbLeft)
        return;
    if (!Down) {
        State = rbsDown;
        Repaint();
    }
    Dragging = true;
    MenuTracking = true;
    try {
        if (CheckMenuDropDown(GetDropDownMenuPos(), false))
            DoMouseUp(button, x, y);
    } catch (...) {
        MenuTracking = false;
        throw;
    }
    MenuTracking = false;
    if (AllowTimer) {
        if (!RepeatTimer) {
            RepeatTimer = std::make_unique<QTimer>();
            QObject::connect(RepeatTimer.get(), &QTimer::timeout, this, [this] { TimerExpired(); });
        }
        RepeatTimer->setInterval(InitPause);
        RepeatTimer->start();
    }
}

void TRxSpeedButton::TimerExpired()
{
    RepeatTimer->setInterval(RepeatInterval);
    if (State != rbsDown || !MouseCaptured())
        return;
    try {
        Click();
    } catch (...) {
        RepeatTimer->stop();
        throw;
    }
}

void TRxSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (!Dragging)
        return;
    const TRxButtonState state = Down ? rbsExclusive : IsInside(x, y) ? rbsDown : rbsUp;
    if (state != State) {
        State = state;
        Repaint();
    }
}

void TRxSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    DoMouseUp(button, x, y);
    if (RepeatTimer)
        RepeatTimer->stop();
}

void TRxSpeedButton::DoMouseUp(TMouseButton button, int x, int y)
{
    if (button == mbLeft && Dragging) {
        Dragging = false;
        const bool doClick = IsInside(x, y);
        if (GroupIndex == 0) {
            State = rbsUp;
            MouseInside = false;
            if (doClick)
                Repaint();
            else
                Invalidate();
        } else if (doClick) {
            SetDown(!Down);
            if (Down)
                Repaint();
        } else if (Down) {
            State = rbsExclusive;
            Repaint();
        }
        if (doClick && !MenuTracking)
            Click();
    }
    UpdateTracking();
}

void TRxSpeedButton::Click()
{
    SetDialogResult(*this, ModalResult);
    // An OnClick of its own overrides the action.
    if (Action && !OnClick && !IsDesigning()) {
        Action->Execute();
        return;
    }
    TCustomControl::Click();
}

void TRxSpeedButton::SetAction(TCustomAction* action)
{
    if (action == Action)
        return;
    if (Action)
        Action->RemoveClient(this);
    Action = action;
    if (!action)
        return;
    action->AddClient(this, [this] {
        if (Action)
            ActionChange(Action, false);
    });
    ActionChange(action, true);
}

void TRxSpeedButton::ActionChange(TCustomAction* sender, bool checkDefaults)
{
    if (!sender)
        return;
    if (!checkDefaults || Caption.empty())
        SetCaption(sender->GetCaption());
    if (!checkDefaults || isEnabled())
        setEnabled(sender->GetEnabled());
    if (!checkDefaults || toolTip().isEmpty())
        setToolTip(ToQString(sender->GetHint()));
    // A button not hidden by hand is at its default, visible.
    const bool hiddenByHand = testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden();
    if ((!checkDefaults || !hiddenByHand) && sender->GetVisible() == hiddenByHand)
        setVisible(sender->GetVisible());
    if ((!checkDefaults || !Down) && GroupIndex != 0)
        SetDown(sender->GetChecked());
    const TActionList* list = sender->GetActionList();
    const TImageList* images = list ? list->GetImages() : nullptr;
    const int index = sender->GetImageIndex();
    if (GetGlyph().Empty() && images && index >= 0 && index < images->GetCount()) {
        // The action's picture on fuchsia, which is then left out.
        TBitmap glyph(images->GetWidth(), images->GetHeight());
        QImage face(images->GetWidth(), images->GetHeight(), QImage::Format_RGB32);
        face.fill(ToQColor(clFuchsia));
        {
            TCanvas canvas(&face);
            images->Draw(canvas, 0, 0, index);
        }
        glyph.SetImage(face);
        glyph.SetTransparentColor(clFuchsia);
        SetGlyph(&glyph);
    }
}

void TRxSpeedButton::DblClick()
{
    if (!MenuTracking && Down)
        TCustomControl::DblClick();
}

void TRxSpeedButton::ButtonClick()
{
    if (MenuTracking || !isEnabled() || (DropDownMenu && DropDownMenu->GetAutoPopup()))
        return;
    if (!Down) {
        State = rbsDown;
        Repaint();
    }
    try {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (GroupIndex == 0)
            Click();
    } catch (...) {
        State = rbsUp;
        Repaint();
        throw;
    }
    State = rbsUp;
    if (GroupIndex == 0) {
        Repaint();
        return;
    }
    SetDown(!Down);
    Click();
}

void TRxSpeedButton::UpdateTracking()
{
    const bool inside = isEnabled() && isVisible() && rect().contains(mapFromGlobal(QCursor::pos())) &&
                        QApplication::widgetAt(QCursor::pos()) == this && QApplication::activeWindow() != nullptr;
    if (inside == MouseInside)
        return;
    if (inside)
        MouseEnter();
    else
        MouseLeave();
}

void TRxSpeedButton::MouseEnter()
{
    if (MouseInside || !isEnabled() || QApplication::activeWindow() == nullptr)
        return;
    MouseInside = true;
    if (Flat)
        Repaint();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TRxSpeedButton::MouseLeave()
{
    if (!MouseInside || !isEnabled() || Dragging)
        return;
    MouseInside = false;
    if (Flat)
        Invalidate();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TRxSpeedButton::RenderGlyphForState()
{
    if (!isEnabled())
        ButtonGlyph.CreateButtonGlyph(rbsDisabled);
    else
        ButtonGlyph.CreateButtonGlyph(Flat ? rbsInactive : rbsUp);
}

void TRxSpeedButton::EnabledChanged()
{
    RenderGlyphForState();
    UpdateTracking();
    Repaint();
}

void TRxSpeedButton::showEvent(QShowEvent* e)
{
    TCustomControl::showEvent(e);
    UpdateTracking();
}

void TRxSpeedButton::UpdateAccelerator()
{
    const QKeySequence key = QKeySequence::mnemonic(ToQString(Caption));
    if (key.isEmpty()) {
        delete Accelerator;
        Accelerator = nullptr;
        return;
    }
    if (!Accelerator) {
        Accelerator = new QShortcut(this);
        Accelerator->setContext(Qt::WindowShortcut);
        QObject::connect(Accelerator, &QShortcut::activated, this, [this] {
            if (isEnabled())
                Click();
        });
    }
    Accelerator->setKey(key);
}

// ---- TButtonImage

TButtonImage::TButtonImage() { ButtonGlyph.SetNumGlyphs(1); }

void TButtonImage::Draw(TCanvas& canvas, int x, int y, int margin, int spacing, TButtonLayout layout,
                        const TFont* font, unsigned flags)
{
    DrawEx(canvas, x, y, margin, spacing, layout, font, nullptr, -1, flags);
}

void TButtonImage::DrawEx(TCanvas& canvas, int x, int y, int margin, int spacing, TButtonLayout layout,
                          const TFont* font, const TImageList* images, int imageIndex, unsigned flags)
{
    const TColor brush = canvas.Brush.Color;
    TFont saved;
    saved.Assign(canvas.Font);
    struct TRestore {
        TCanvas& Canvas;
        TColor Brush;
        const TFont& Font;
        ~TRestore()
        {
            Canvas.Brush.Color = Brush;
            Canvas.Font.Assign(Font);
        }
    } restore{canvas, brush, saved};
    TRect r = Bounds(x, y, ButtonSize.X, ButtonSize.Y);
    canvas.Brush.Color = clBtnFace;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(r);
    canvas.Frame3D(r, clBtnShadow, clWindowFrame, 1);
    canvas.Frame3D(r, clBtnHighlight, clBtnShadow, 1);
    if (font)
        canvas.Font.Assign(*font);
    ButtonGlyph.DrawEx(canvas, r, Caption, layout, margin, spacing, false, images, imageIndex, rbsUp, flags);
}
