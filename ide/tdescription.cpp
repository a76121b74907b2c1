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
    // The description stays the unit file's 8-bit text: refused here when it cannot.
    auto* buttons = OkCancelRow(*this, *OKBtn, *CancelBtn, [this] {
        if (TypedTextsFit({Description}, "description"))
            done(mrOk);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Description);
    layout->addLayout(buttons);
    resize(400, 80);
    MoveToScreenCenter(*this);
}
