#include "ide/frmmembers.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/vdspinedit.h"
#include "ide/wizardtypes.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

namespace {

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

} // namespace

TfrmMembers::TfrmMembers(QWidget* owner, TImageList* images, const TTreeNodes& nodes, bool arrayFlag)
    : QDialog(owner), NameBox(new QGroupBox("Enter a name for the new member", this)),
      MemberName(new QLineEdit(NameBox)), CountBox(new QGroupBox("Element Count", this)),
      ArraySize(new TVDSpinEdit(CountBox)), TypeBox(new QGroupBox("Element Type", this)),
      TypesList(new TTreeView(TypeBox)), OKBtn(new QPushButton("Ok", this)),
      CancelBtn(new QPushButton("Cancel", this)), ArrayFlag(arrayFlag)
{
    setObjectName("frmMembers");
    setWindowTitle("Create a new member");
    MemberName->setObjectName("MemberName");
    ArraySize->SetName("ArraySize");
    TypesList->setObjectName("TypesList");
    OKBtn->setObjectName("OKBtn");
    CancelBtn->setObjectName("CancelBtn");
    // Enter in the name is OK; no button takes it besides.
    OKBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    QObject::connect(MemberName, &QLineEdit::returnPressed, this, [this] { OKBtnClick(); });
    QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    NameBox->setGeometry(8, 4, 180, 50);
    PutInWizardBox(*NameBox, *MemberName);
    CountBox->setGeometry(8, 58, 180, 50);
    PutInWizardBox(*CountBox, *ArraySize);
    TypeBox->setGeometry(8, 112, 280, 200);
    (new QVBoxLayout(TypeBox))->addWidget(TypesList);
    if (!arrayFlag) {
        CountBox->hide();
        TypeBox->hide();
        OKBtn->setGeometry(195, 10, ButtonWidth, ButtonHeight);
        CancelBtn->setGeometry(195, 42, ButtonWidth, ButtonHeight);
        resize(283, 95);
    } else {
        CopyWizardTypes(TypesList, nodes, images);
        OKBtn->setGeometry(300, 10, ButtonWidth, ButtonHeight);
        CancelBtn->setGeometry(300, 42, ButtonWidth, ButtonHeight);
        resize(383, 320);
    }
    MoveToScreenCenter(*this);
}

void TfrmMembers::Refuse(const std::string& text, QWidget* focus)
{
    ShowError(text);
    focus->setFocus();
}

void TfrmMembers::OKBtnClick()
{
    if (!TypedTextsFit({MemberName}, "name"))
        return;
    if (const std::string problem = MethodNameProblem(FromQString(MemberName->text())); !problem.empty()) {
        Refuse("Invalid name. The name cannot be used: " + problem + ".", MemberName);
        return;
    }
    if (ArrayFlag && ArraySize->GetValue() <= 0) {
        Refuse("Invalid element count.", ArraySize);
        return;
    }
    if (!ArrayFlag || SelectedWizardType(TypesList)) {
        done(mrOk);
        return;
    }
    ShowError("Invalid type selected.");
}
