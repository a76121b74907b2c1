#include "ide/tdescription.h"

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
    auto* buttons = OkCancelRow(*this, *OKBtn, *CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Description);
    layout->addLayout(buttons);
    resize(400, 80);
    MoveToScreenCenter(*this);
}
