#include "ide/vdunitselect.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "controls/rxchecklistbox.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"

TVDUnitSelect::TVDUnitSelect(QWidget* owner)
    : QDialog(owner), UnitList(new TRxCustomListBox(this)), OKBtn(new QPushButton("&OK", this)),
      CancelBtn(new QPushButton("&Cancel", this))
{
    SetFormBorder(*this, TFormBorder::Sizeable, true);
    setObjectName("VDUnitSelect");
    setWindowTitle("Select a Unit to Remove");
    UnitList->SetName("UnitList");
    UnitList->SetSorted(true);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = OkCancelRow(*this, *OKBtn, *CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(UnitList);
    layout->addLayout(buttons);
    resize(334, 186);
    MoveToScreenCenter(*this);
    FormCreate();
}

void TVDUnitSelect::FormCreate()
{
    // The caller takes the selected text as a unit name of the open
    // project, so those names are what the list offers.
    if (const TMosApplication* project = GetCurrentApp()) {
        const std::unique_ptr<TStringList> names = project->GetUnitNames();
        UnitList->Items().AddStrings(*names);
    }
    UnitList->SetItemIndex(0);
}
