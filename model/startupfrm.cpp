#include "model/startupfrm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/radiogroup.h"

TStartupFrm::TStartupFrm(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      StartupOptions(new TRadioGroup(this)), ShowChk(new QCheckBox("Show this form on startup", this)),
      OKBtn(new QPushButton("OK", this)), CancelBtn(new QPushButton("Cancel", this))
{
    SetFormBorder(*this, TFormBorder::ToolWindow, false);
    setObjectName("StartupFrm");
    setWindowTitle("Vardane Korvex");
    StartupOptions->SetName("StartupOptions");
    StartupOptions->SetItems({"Start a New Window Application", "Start a New Console Application",
                              "Start a New Java Applet", "Load an Existing Project"});
    StartupOptions->SetItemIndex(0);
    ShowChk->setObjectName("ShowChk");
    ShowChk->setChecked(true);
    OKBtn->setDefault(true);

    auto* buttons = OkCancelRow(*this, *OKBtn, *CancelBtn);
    buttons->insertWidget(0, ShowChk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StartupOptions);
    layout->addLayout(buttons);
    resize(366, 195);
    MoveToScreenCenter(*this);
}
