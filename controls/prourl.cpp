#include "controls/prourl.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/ui/qtstring.h"

bool OpenUrlAddress(const std::string& address)
{
    const QString text = ToQString(address);
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        url = QUrl::fromUserInput(text);
    return QDesktopServices::openUrl(url);
}

TProUrlLabel::TProUrlLabel(QWidget* owner) : TProLabel(owner)
{
    RegisterProCursors();
    TFont& font = GetFont();
    font.SetColor(UnvisitedColor);
    font.SetStyle(font.GetStyle() | fsUnderline);
    SetCursor(crProHandPoint);
}

void TProUrlLabel::SetUnvisitedColor(TColor value)
{
    if (Visited)
        UnvisitedColor = value;
    else
        GetFont().SetColor(value); // stored through the font change
}

void TProUrlLabel::SetVisitedColor(TColor value)
{
    if (Visited)
        GetFont().SetColor(value);
    else
        VisitedColor = value;
}

void TProUrlLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TProLabel::MouseDown(button, shift, x, y);
    Pressed = true;
    GetFont().SetColor(ActivatedColor);
}

void TProUrlLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TProLabel::MouseUp(button, shift, x, y);
    const bool inside = x >= 0 && x <= width() && y >= 0 && y <= height();
    const bool wasPressed = Pressed;
    Pressed = false;
    if (inside && wasPressed) {
        Visited = true;
        GetFont().SetColor(VisitedColor);
        OpenUrlAddress(URL.empty() ? GetCaption() : URL);
        return;
    }
    GetFont().SetColor(RestingColor());
}

void TProUrlLabel::MouseEnter()
{
    TProLabel::MouseEnter();
    if (Pressed)
        GetFont().SetColor(ActivatedColor);
}

void TProUrlLabel::MouseLeave()
{
    TProLabel::MouseLeave();
    if (Pressed)
        GetFont().SetColor(RestingColor());
}

void TProUrlLabel::LabelFontChanged()
{
    TProLabel::LabelFontChanged();
    if (Pressed)
        return;
    (Visited ? VisitedColor : UnvisitedColor) = GetFont().GetColor();
}

TProUrlImage::TProUrlImage(QWidget* owner) : TImage(owner)
{
    RegisterProCursors();
    SetCursor(crProHandPoint);
}

void TProUrlImage::Click()
{
    TImage::Click();
    if (!URL.empty())
        OpenUrlAddress(URL);
}
