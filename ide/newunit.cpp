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
    if (!TypedTextsFit({UnitName, PackageName}, "name"))
        return;
    const std::string name = FromQString(UnitName->text());
    const std::string package = FromQString(PackageName->text());
    // Its files would be named after it: a name no project can be saved
    // under is refused here, before anything is made.
    if (const std::string refusal = UnitNameRefusal("unit", name); !refusal.empty()) {
        ShowErrorAbort(refusal);
        UnitName->setFocus();
        return;
    }
    // Its files are named after the short name: a class of another package
    // would still be saved over the unit of that name.
    const TMosApplication* project = GetCurrentApp();
    if (project && project->FindUnit(name)) {
        ShowErrorAbort(SUnitNameInUse);
        UnitName->setFocus();
        return;
    }
    if (const std::string refusal = project ? project->UnitFilesRefusal(name) : std::string(); !refusal.empty()) {
        ShowErrorAbort("The unit \"" + name + "\" cannot be made: " + refusal + ".");
        UnitName->setFocus();
        return;
    }
    done(mrOk);
}
