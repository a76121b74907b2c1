#include "ide/newunit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"

const char* const SUnitNameInUse =
    "Error! The unit name selected is already in use in this application.  Please choose a new unit name.";

TNewUnit::TNewUnit(QWidget* owner, bool packageFlag)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      UnitNameLbl(new QLabel("Select new Unit Name:", this)), UnitName(new QLineEdit(this)),
      PackageLbl(new QLabel("Package Name:", this)), PackageName(new QLineEdit(this)),
      OKBtn(new QPushButton("OK", this)), CancelBtn(new QPushButton("Cancel", this))
{
    SetFormBorder(*this, TFormBorder::ToolWindow, false);
    setObjectName("NewUnit");
    setWindowTitle("NewUnit");
    UnitName->setObjectName("UnitName");
    PackageLbl->setObjectName("PackageLbl");
    PackageName->setObjectName("PackageName");
    PackageLbl->setEnabled(packageFlag);
    PackageName->setEnabled(packageFlag);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn->setObjectName("CancelBtn");

    auto* fields = new QGridLayout;
    fields->addWidget(UnitNameLbl, 0, 0);
    fields->addWidget(UnitName, 0, 1);
    fields->addWidget(PackageLbl, 1, 0);
    fields->addWidget(PackageName, 1, 1);
    auto* buttons = OkCancelRow(*this, *OKBtn, *CancelBtn, [this] { OKBtnClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(323, 115);
    MoveToScreenCenter(*this);
}

void TNewUnit::OKBtnClick()
{
    const std::string name = FromQString(UnitName->text());
    const std::string package = FromQString(PackageName->text());
    // Its files would be named after it: a name no project can be saved
    // under is refused here, before anything is made.
    if (const std::string refusal = UnitNameRefusal("unit", name); !refusal.empty()) {
        ShowErrorAbort(refusal);
        UnitName->setFocus();
        return;
    }
    const TMosApplication* project = GetCurrentApp();
    const TMosUnit* unit = project ? project->FindUnit(name) : nullptr;
    if (!unit) {
        done(mrOk);
        return;
    }
    // The same short name in another package is another class.
    if (!package.empty() && unit->GetClassName() != package + "." + name) {
        done(mrOk);
        return;
    }
    ShowErrorAbort(SUnitNameInUse);
    UnitName->setFocus();
}
