#include "platform/ui/menus.h"

void TPopupMenu::Popup(int x, int y)
{
    const int width = sizeHint().width();
    if (Alignment == paRight)
        x -= width;
    else if (Alignment == paCenter)
        x -= width / 2;
    popup(QPoint(x, y));
}
