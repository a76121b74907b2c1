#include "ide/tutselect.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "controls/rxchecklistbox.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"

TfrmTutSelect::TfrmTutSelect(QWidget* owner)
    : QDialog(owner, Qt::Tool), TutorialList(new TRxCustomListBox(this)), OKBtn(new QPushButton("OK", this)),
      CancelBtn(new QPushButton("Cancel", this))
{
    SetFormBorder(*this, TFormBorder::ToolWindow, true);
    setObjectName("frmTutSelect");
    setWindowTitle("Select a tutorial to view");
    TutorialList->SetName("TutorialList");
    TutorialList->SetSorted(true);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn->setObjectName("CancelBtn");
    TutorialList->OnDblClick = [this](TObject*) { TutorialListDblClick(); };

    auto* buttons = OkCancelRow(*this, *OKBtn, *CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TutorialList);
    layout->addLayout(buttons);
    resize(359, 216);
    FormCreate();
}

void TfrmTutSelect::FormCreate() { TutorialList->SetItemIndex(0); }

void TfrmTutSelect::TutorialListDblClick() { done(mrOk); }
