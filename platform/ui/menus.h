#pragma once
// The class library's popup menu over QMenu: whether it pops up by itself
// when its control is clicked, where it lines up with the point it pops up
// at, and the component that popped it up.
#include <QMenu>

#include "platform/rtl/persistent.h"

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public QMenu {
public:
    explicit TPopupMenu(QWidget* parent = nullptr) : QMenu(parent) {}

    bool GetAutoPopup() const { return AutoPopup; }
    void SetAutoPopup(bool value) { AutoPopup = value; }
    TPopupAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TPopupAlignment value) { Alignment = value; }
    TObject* GetPopupComponent() const { return PopupComponent; }
    void SetPopupComponent(TObject* component) { PopupComponent = component; }
    // Shows the menu (without waiting) lined up at the screen point.
    void Popup(int x, int y);

private:
    bool AutoPopup = true;
    TPopupAlignment Alignment = paLeft;
    TObject* PopupComponent = nullptr;
};
