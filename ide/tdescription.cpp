#include "ide/tdescription.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"

TTDescription::TTDescription(QWidget* owner)
    : QDialog(owner), Description(new QLineEdit(this)), OKBtn(new QPushButton("OK", this)),
      CancelBtn(new QPushButton("Cancel", this))
{
    setObjectName("TDescription");
    setWindowTitle("Enter Unit Description");
    Description->setObjectName("Description");
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn->setObjectName("CancelBtn");
    QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Description);
    layout->addLayout(buttons);
    resize(400, 80);
    MoveToScreenCenter(*this);
}
