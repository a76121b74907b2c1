#include "model/promptfrm.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/tooledit.h"
#include "platform/ui/dialogs.h"

TPromptFrm::TPromptFrm(QWidget* owner)
    : QDialog(owner), Message(new QLabel(this)), Filename(new TFilenameEdit(this)),
      OKBtn(new QPushButton("&OK", this)), CancelBtn(new QPushButton("&Cancel", this))
{
    setObjectName("PromptFrm");
    setWindowTitle("File not found");
    Message->setWordWrap(true);
    Filename->SetName("Filename");
    Filename->SetAcceptFiles(true);
    Filename->SetFilter("Mosker Class Files (*.jmh)|*.jmh|Mosker Units (*.kxc)|*.kxc|All files (*.*)|*.*");
    Filename->SetInitialDir("./");
    auto* buttons = OkCancelRow(*this, *OKBtn, *CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addWidget(Filename);
    layout->addLayout(buttons);
}
