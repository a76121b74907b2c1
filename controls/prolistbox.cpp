#include "controls/prolistbox.h"

#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "platform/ui/qtstring.h"

TProCustomListBox::TProCustomListBox(QWidget* owner) : TRxCustomListBox(owner)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    Canvas().Font.SetQFont(font());
}

void TProCustomListBox::SetAutoHorzScroll(bool value)
{
    if (value == AutoHorzScroll)
        return;
    AutoHorzScroll = value;
    ResetHorizontalExtent();
}

void TProCustomListBox::SetHorzScrollExtent(unsigned value)
{
    if (value == HorzScrollExtent)
        return;
    HorzScrollExtent = value;
    ResetHorizontalExtent();
}

std::uint16_t TProCustomListBox::ItemWidth(const std::string& text)
{
    const int width = Canvas().TextWidth(text + "I");
    return static_cast<std::uint16_t>(std::clamp(width, 0, int{std::numeric_limits<std::uint16_t>::max()}));
}

void TProCustomListBox::Widen(const std::string& text) { MaxItemWidth = std::max(MaxItemWidth, ItemWidth(text)); }

void TProCustomListBox::ResetHorizontalExtent()
{
    MaxItemWidth = 0;
    for (int i = 0; i < count(); ++i)
        Widen(FromQString(item(i)->text()));
    ApplyExtent();
}

void TProCustomListBox::ApplyExtent()
{
    const long long extent = HorzScrollExtent + (AutoHorzScroll ? MaxItemWidth : 0LL);
    Extent = static_cast<int>(std::min<long long>(extent, std::numeric_limits<int>::max()));
    updateGeometries();
}

void TProCustomListBox::updateGeometries()
{
    TRxCustomListBox::updateGeometries();
    const int page = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, Extent - page));
    horizontalScrollBar()->setPageStep(page);
}

void TProCustomListBox::ResetContent()
{
    MaxItemWidth = 0;
    ApplyExtent();
    TRxCustomListBox::ResetContent();
}

void TProCustomListBox::DeleteString(int index)
{
    CheckIndex(index);
    const bool widest = ItemWidth(FromQString(item(index)->text())) == MaxItemWidth;
    TRxCustomListBox::DeleteString(index);
    if (widest)
        ResetHorizontalExtent();
}

int TProCustomListBox::AddString(const std::string& s)
{
    Widen(s);
    ApplyExtent();
    return TRxCustomListBox::AddString(s);
}

void TProCustomListBox::InsertString(int index, const std::string& s)
{
    Widen(s);
    ApplyExtent();
    TRxCustomListBox::InsertString(index, s);
}

void TProCustomListBox::FontChanged()
{
    TRxCustomListBox::FontChanged();
    Canvas().Font.SetQFont(font());
    ResetHorizontalExtent();
}
