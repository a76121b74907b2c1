#include "platform/ui/celltext.h"

#include <algorithm>

void DrawCellTextEx(TCanvas& canvas, int, int, const std::string& text, const TRect& rect, TAlignment align,
                    TVertAlignment vertAlign, bool wordWrap, bool rightToLeft)
{
    const int lineHeight = canvas.TextHeight("W");
    int dy = 2;
    if (vertAlign == vaCenter)
        dy = std::max(1, (rect.Height() - lineHeight) / 2);
    else if (vertAlign == vaBottomJustify)
        dy = std::max(2, rect.Height() - lineHeight);
    constexpr int dx = 2;
    if (!wordWrap && text.find('\r') == std::string::npos) {
        int x = rect.Left + dx;
        if (align == taRightJustify)
            x = rect.Right - canvas.TextWidth(text) - 3;
        else if (align == taCenter)
            x = rect.Left + rect.Width() / 2 - canvas.TextWidth(text) / 2;
        canvas.TextRect(rect, x, rect.Top + dy, text);
        return;
    }
    unsigned format = DT_EXPANDTABS | DT_NOPREFIX;
    format |= align == taRightJustify ? DT_RIGHT : align == taCenter ? DT_CENTER : DT_LEFT;
    if (wordWrap)
        format |= DT_WORDBREAK;
    if (rightToLeft)
        format |= DT_RTLREADING;
    canvas.FillRect(rect);
    canvas.Save();
    canvas.SetClipRect(rect);
    const TBrushStyle style = canvas.Brush.Style;
    canvas.Brush.Style = bsClear;
    TRect inner = Rect(rect.Left + dx, rect.Top + dy, rect.Right - 1, rect.Bottom - 1);
    canvas.DrawText(text, inner, format);
    canvas.Brush.Style = style;
    canvas.Restore();
}

std::string MinimizeText(const std::string& text, const TCanvas& canvas, int maxWidth)
{
    std::string result = text;
    const int length = static_cast<int>(text.size());
    for (int i = 1; i <= length && canvas.TextWidth(result) > maxWidth;) {
        ++i;
        result = text.substr(0, static_cast<size_t>(std::max(0, length - i))) + "...";
    }
    return result;
}
