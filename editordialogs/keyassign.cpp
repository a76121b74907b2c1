#include "editordialogs/keyassign.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "editor/engine/shortcuttext.h"
#include "editordialogs/dialogstrings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/qtstring.h"

// ---- TSM_HotKey ----

TSM_HotKey::TSM_HotKey(QWidget* owner) : TControl<QLineEdit>(owner)
{
    setReadOnly(true);
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            Guarded([this] { OnChange(this); });
    });
}

void TSM_HotKey::SetShortCut(TShortCut value)
{
    Value = value;
    UpdateDisplay();
}

void TSM_HotKey::UpdateDisplay() { setText(ToQString(ShortCutToText(Value))); }

bool TSM_HotKey::event(QEvent* e)
{
    // Before Qt turns the key into a focus change or a shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return TControl<QLineEdit>::event(e);
}

void TSM_HotKey::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    const std::uint16_t key = e->key() == Qt::Key_Backtab ? std::uint16_t(VK_TAB) : VirtualKeyOf(*e);
    TShiftState shift = ShiftStateFromQt(e->modifiers());
    if (e->key() == Qt::Key_Backtab)
        shift |= ssShift;
    const TShortCut value = ShortCut(key, shift);
    // A modifier alone names no key: the field keeps what it shows.
    if (ShortCutToText(value).empty())
        return;
    SetShortCut(value);
}

// ---- TKeyAssignDialog ----

namespace {

QLabel* InfoLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFixedWidth(225);
    return label;
}

} // namespace

TKeyAssignDialog::TKeyAssignDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("KeyAssignDialog");
    auto* layout = new QVBoxLayout(this);
    WizardPanel = new QStackedWidget(this);
    layout->addWidget(WizardPanel);
    const auto makeStep = [this](int tag, QLabel*& title, QLabel*& info, TSM_HotKey*& field, QPushButton*& clear) {
        auto* panel = new QWidget(WizardPanel);
        panel->setProperty("Tag", tag);
        auto* grid = new QGridLayout(panel);
        title = new QLabel(ToQString(SMDialogStr(SM_STEP) + " " + std::to_string(tag)), panel);
        info = InfoLabel(panel);
        field = new TSM_HotKey(panel);
        field->setMinimumWidth(121);
        field->OnChange = [this](TObject*) { UpdateButtons(); };
        clear = new QPushButton("Clear", panel);
        grid->addWidget(title, 0, 0);
        grid->addWidget(info, 1, 0, 2, 1, Qt::AlignTop);
        grid->addWidget(field, 1, 1, Qt::AlignTop);
        grid->addWidget(clear, 2, 1, Qt::AlignTop | Qt::AlignRight);
        WizardPanel->addWidget(panel);
    };
    makeStep(1, Step1Label, Step1InfoLabel, Key1, ClearKey1Button);
    makeStep(2, Step2Label, Step2InfoLabel, Key2, ClearKey2Button);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BackButton = new QPushButton("< Back", this);
    NextButton = new QPushButton("Next >", this);
    CancelButton = new QPushButton("Cancel", this);
    for (QPushButton* b : {BackButton, NextButton, CancelButton}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    QObject::connect(NextButton, &QPushButton::clicked, this, [this] { Guarded([this] { NextClick(); }); });
    QObject::connect(BackButton, &QPushButton::clicked, this, [this] { Guarded([this] { BackClick(); }); });
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    QObject::connect(ClearKey1Button, &QPushButton::clicked, this, [this] { ClearKey1Click(); });
    QObject::connect(ClearKey2Button, &QPushButton::clicked, this, [this] { ClearKey2Click(); });
    GoToStep(1);
}

bool TKeyAssignDialog::Execute(TShortCut& key1, TShortCut& key2, const std::string& commandName,
                               const std::string& step1Text, const std::string& step2Text, TKeyPairStyle style)
{
    Style = style;
    FirstKey = key1;
    SecondKey = key2;
    setWindowTitle(ToQString(std::string(style == kpeEDIT ? "Edit " : "Add new ") + "key pair for: " + commandName));
    Step1InfoLabel->setText(ToQString(step1Text));
    Step2InfoLabel->setText(ToQString(step2Text));
    FormShow();
    const bool finished = ShowModal(*this) == mrOk;
    key1 = TextToShortCut(FromQString(Key1->text()));
    key2 = TextToShortCut(FromQString(Key2->text()));
    return finished;
}

void TKeyAssignDialog::FormShow()
{
    Key1->SetShortCut(Style == kpeADD ? 0 : FirstKey);
    Key2->SetShortCut(Style == kpeADD ? 0 : SecondKey);
    GoToStep(1);
}

void TKeyAssignDialog::UpdateButtons()
{
    NextButton->setText(Step == 2 ? "Finish" : "Next >");
    NextButton->setEnabled(!Key1->text().isEmpty());
    BackButton->setEnabled(Step == 2);
    ClearKey1Button->setEnabled(NextButton->isEnabled());
    ClearKey2Button->setEnabled(!Key2->text().isEmpty());
}

void TKeyAssignDialog::GoToStep(int step)
{
    Step = step;
    WizardPanel->setCurrentIndex(step - 1);
    (step == 1 ? Key1 : Key2)->setFocus();
    UpdateButtons();
}

void TKeyAssignDialog::NextClick()
{
    if (!NextButton->isEnabled())
        return;
    if (Step == 2) {
        done(mrOk);
        return;
    }
    GoToStep(Step + 1);
}

void TKeyAssignDialog::BackClick()
{
    if (Step > 1)
        GoToStep(Step - 1);
}

void TKeyAssignDialog::ClearKey1Click()
{
    Key1->SetShortCut(0);
    Key1->setFocus();
}

void TKeyAssignDialog::ClearKey2Click()
{
    Key2->SetShortCut(0);
    Key2->setFocus();
}
