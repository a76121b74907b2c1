#include "platform/ui/finddialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

constexpr TFindOptions ActionFlags = frFindNext | frReplace | frReplaceAll;

} // namespace

TFindDialog::TFindDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(tr("Find"));
    setModal(false);
    auto* outer = new QHBoxLayout(this); // the widgets belong to the dialog
    FGrid = new QGridLayout;
    outer->addLayout(FGrid, 1);
    FButtons = new QVBoxLayout;
    outer->addLayout(FButtons);

    FFindEdit = new QLineEdit(this);
    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    findLabel->setBuddy(FFindEdit);
    FGrid->addWidget(findLabel, 0, 0);
    FGrid->addWidget(FFindEdit, 0, 1);
    FMatchCase = new QCheckBox(tr("Match &case"), this);
    FWholeWord = new QCheckBox(tr("Match &whole word only"), this);
    FGrid->addWidget(FWholeWord, 2, 0, 1, 2);
    FGrid->addWidget(FMatchCase, 3, 0, 1, 2);
    auto* direction = new QGroupBox(tr("Direction"), this);
    auto* directionLayout = new QHBoxLayout(direction);
    FUp = new QRadioButton(tr("&Up"), direction);
    FDown = new QRadioButton(tr("&Down"), direction);
    FDown->setChecked(true);
    directionLayout->addWidget(FUp);
    directionLayout->addWidget(FDown);
    FGrid->addWidget(direction, 4, 0, 1, 2);

    FFindNext = new QPushButton(tr("&Find Next"), this);
    FFindNext->setDefault(true);
    FCancel = new QPushButton(tr("Cancel"), this);
    FButtons->addWidget(FFindNext);
    FButtons->addWidget(FCancel);
    FButtons->addStretch();
    connect(FFindNext, &QPushButton::clicked, this, [this]() { Press(frFindNext); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::close);
}

TFindOptions TFindDialog::GetOptions() const
{
    TFindOptions options = FActions;
    if (FDown->isChecked())
        options |= frDown;
    if (FMatchCase->isChecked())
        options |= frMatchCase;
    if (FWholeWord->isChecked())
        options |= frWholeWord;
    return options;
}

void TFindDialog::SetOptions(TFindOptions options)
{
    FActions = options & ActionFlags;
    FDown->setChecked((options & frDown) != 0);
    FUp->setChecked((options & frDown) == 0);
    FMatchCase->setChecked((options & frMatchCase) != 0);
    FWholeWord->setChecked((options & frWholeWord) != 0);
}

std::string TFindDialog::GetFindText() const { return FromQString(FFindEdit->text()); }

void TFindDialog::SetFindText(const std::string& text) { FFindEdit->setText(ToQString(text)); }

void TFindDialog::Execute()
{
    show();
    raise();
    activateWindow();
}

void TFindDialog::CloseDialog() { close(); }

TPoint TFindDialog::GetPosition() const { return TPoint{pos().x(), pos().y()}; }

void TFindDialog::Press(TFindOptions action)
{
    // The searched text is 8-bit: a text beyond it is refused, never sought
    // with '?' in place of what was typed.
    const QList<QLineEdit*> boxes = findChildren<QLineEdit*>();
    if (!TypedTextsFit({boxes.begin(), boxes.end()}))
        return;
    FActions = action;
    Fire(action);
}

void TFindDialog::Fire(TFindOptions)
{
    if (OnFind)
        OnFind(*this);
}

TReplaceDialog::TReplaceDialog(QWidget* owner) : TFindDialog(owner)
{
    setWindowTitle(tr("Replace"));
    FReplaceEdit = new QLineEdit(this);
    auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
    replaceLabel->setBuddy(FReplaceEdit);
    FGrid->addWidget(replaceLabel, 1, 0);
    FGrid->addWidget(FReplaceEdit, 1, 1);
    FReplace = new QPushButton(tr("&Replace"), this);
    FReplaceAll = new QPushButton(tr("Replace &All"), this);
    FButtons->insertWidget(1, FReplace);
    FButtons->insertWidget(2, FReplaceAll);
    connect(FReplace, &QPushButton::clicked, this, [this]() { Press(frReplace); });
    connect(FReplaceAll, &QPushButton::clicked, this, [this]() { Press(frReplaceAll); });
}

std::string TReplaceDialog::GetReplaceText() const { return FromQString(FReplaceEdit->text()); }

void TReplaceDialog::SetReplaceText(const std::string& text) { FReplaceEdit->setText(ToQString(text)); }

void TReplaceDialog::Fire(TFindOptions action)
{
    if (action == frFindNext) {
        TFindDialog::Fire(action);
        return;
    }
    if (OnReplace)
        OnReplace(*this);
}
