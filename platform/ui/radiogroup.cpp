#include "platform/ui/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/qtstring.h"

TRadioGroup::TRadioGroup(QWidget* owner)
    : TControl<QGroupBox>(owner), Group(new QButtonGroup(this)), Layout(new QVBoxLayout(this))
{
    Group->setExclusive(true);
    QObject::connect(Group, &QButtonGroup::idClicked, this, [this](int id) { ButtonClicked(id); });
}

std::string TRadioGroup::GetCaption() const
{
    return FromQString(title());
}

void TRadioGroup::SetCaption(const std::string& caption)
{
    setTitle(ToQString(caption));
}

void TRadioGroup::SetItems(const std::vector<std::string>& items)
{
    for (QRadioButton* b : Buttons)
        delete b;
    Buttons.clear();
    ItemIndex = -1;
    for (const std::string& text : items) {
        auto* button = new QRadioButton(ToQString(text), this);
        Group->addButton(button, static_cast<int>(Buttons.size()));
        Layout->addWidget(button);
        Buttons.push_back(button);
    }
}

std::string TRadioGroup::GetItem(int index) const
{
    const QRadioButton* b = Button(index);
    return b ? FromQString(b->text()) : std::string();
}

QRadioButton* TRadioGroup::Button(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return Buttons[static_cast<size_t>(index)];
}

void TRadioGroup::SetItemIndex(int index)
{
    QRadioButton* b = Button(index);
    ItemIndex = b ? index : -1;
    if (b) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: let go of it first.
    Group->setExclusive(false);
    for (QRadioButton* each : Buttons)
        each->setChecked(false);
    Group->setExclusive(true);
}

void TRadioGroup::ButtonClicked(int index)
{
    if (index == ItemIndex)
        return;
    ItemIndex = index;
    Click();
}
