#include "model/newapplet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/rxspinedit.h"
#include "model/identifiers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"

TfrmNewApplet::TfrmNewApplet(QWidget* owner)
    : QDialog(owner), edAppletName(new QLineEdit(this)), edWidth(NewSizeEdit(this, "edWidth", 320)),
      edHeight(NewSizeEdit(this, "edHeight", 250)), OkBtn(new QPushButton("Ok", this)),
      CancelBtn(new QPushButton("Cancel", this))
{
    SetFormBorder(*this, TFormBorder::Sizeable, true);
    setObjectName("frmNewApplet");
    setWindowTitle("New Applet");
    edAppletName->setObjectName("edAppletName");
    OkBtn->setDefault(true);

    auto* nameBox = new QGroupBox("Applet Name", this);
    (new QVBoxLayout(nameBox))->addWidget(edAppletName);
    auto* htmlBox = new QGroupBox("HTML Settings", this);
    auto* sizes = new QGridLayout(htmlBox);
    sizes->addWidget(new QLabel("Width", this), 0, 0);
    sizes->addWidget(edWidth, 0, 1);
    sizes->addWidget(new QLabel("Height", this), 1, 0);
    sizes->addWidget(edHeight, 1, 1);

    auto* buttons = OkCancelRow(*this, *OkBtn, *CancelBtn, [this] { OkBtnClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameBox);
    layout->addWidget(htmlBox);
    layout->addLayout(buttons);
    adjustSize();
    MoveToScreenCenter(*this);
}

void TfrmNewApplet::OkBtnClick()
{
    // The applet's class and files are named after it: an empty name, or
    // one Java cannot take, is refused here, saying why.
    const std::string name = FromQString(edAppletName->text());
    std::string refusal = BeyondLatin1Refusal(edAppletName->text());
    if (refusal.empty() && NameIsNew)
        refusal = ProgramNameRefusal("applet", name);
    if (!refusal.empty()) {
        ShowError(refusal);
        edAppletName->setFocus();
        return;
    }
    done(mrOk);
}
