#pragma once
// The class library's radio group: a captioned box of radio buttons, one
// item per text, of which ItemIndex is the checked one (-1: none).
#include <QGroupBox>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class TRadioGroup : public TControl<QGroupBox> {
public:
    explicit TRadioGroup(QWidget* owner);
    std::string ClassName() const override { return "TRadioGroup"; }

    std::string GetCaption() const;
    void SetCaption(const std::string& caption);
    // New items replace the old ones; none is checked afterwards.
    void SetItems(const std::vector<std::string>& items);
    int GetItemCount() const { return static_cast<int>(Buttons.size()); }
    std::string GetItem(int index) const;
    QRadioButton* Button(int index) const; // null outside the items

    int GetItemIndex() const { return ItemIndex; }
    // An index outside the items checks none.
    void SetItemIndex(int index);

private:
    void ButtonClicked(int index);

    QButtonGroup* Group;
    QVBoxLayout* Layout;
    std::vector<QRadioButton*> Buttons;
    int ItemIndex = -1;
};
