#include "ide/frmmethods.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "ide/frmparameter.h"
#include "ide/wizardtypes.h"
#include "model/classregistry.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

const char* const SDuplicateProcedure = "Duplicate procedure parameters are not allowed.";

namespace {

constexpr int FormWidth = 300;
constexpr int ShortHeight = 111;
constexpr int TallHeight = 280;

} // namespace

TfrmMethods::TfrmMethods(QWidget* owner, TMosUnit* unit, std::uint8_t access, const std::string& name)
    : QDialog(owner), NameBox(new QGroupBox("Enter name for the new method", this)),
      MethodName(new QLineEdit(NameBox)), ReturnType(new QCheckBox("Has Return Type", this)),
      AddParameters(new QCheckBox(" Add  Parameters Now", this)), ReturnBox(new QGroupBox("Return Type", this)),
      TypesList(new TTreeView(ReturnBox)), Array(new QCheckBox("An Array of", ReturnBox)),
      OKBtn(new QPushButton("OK", this)), CancelBtn(new QPushButton("Cancel", this)), Unit(unit), Access(access)
{
    setObjectName("frmMethods");
    setWindowTitle("Create a new method");
    MethodName->setObjectName("MethodName");
    ReturnType->setObjectName("ReturnType");
    AddParameters->setObjectName("AddParameters");
    ReturnBox->setObjectName("ReturnBox");
    TypesList->setObjectName("TypesList");
    Array->setObjectName("Array");
    OKBtn->setObjectName("OKBtn");
    CancelBtn->setObjectName("CancelBtn");
    // Enter in the name is OK; no button takes it besides.
    OKBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    QObject::connect(MethodName, &QLineEdit::returnPressed, this, [this] { OKBtnClick(); });
    QObject::connect(ReturnType, &QCheckBox::toggled, this, [this] { ReturnTypeClick(); });
    QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    PlaceControls();

    FillWizardTypes(TypesList, fmBoth);
    ReturnBox->hide();
    resize(FormWidth, ShortHeight);
    MethodName->setText(ToQString(name));
    MoveToScreenCenter(*this);
}

// The height shows or cuts off the return type, so the places are fixed.
void TfrmMethods::PlaceControls()
{
    NameBox->setGeometry(8, 4, 192, 50);
    PutInWizardBox(*NameBox, *MethodName);
    ReturnType->setGeometry(8, 58, 140, 20);
    AddParameters->setGeometry(8, 80, 170, 20);
    ReturnBox->setGeometry(8, 106, 284, 166);
    auto* types = new QVBoxLayout(ReturnBox);
    types->addWidget(TypesList, 1);
    types->addWidget(Array);
    OKBtn->setGeometry(208, 10, 84, 25);
    CancelBtn->setGeometry(208, 42, 84, 25);
}

void TfrmMethods::ReturnTypeClick()
{
    const bool shown = ReturnType->isChecked();
    ReturnBox->setVisible(shown);
    resize(width(), shown ? TallHeight : ShortHeight);
    MethodName->setFocus();
}

void TfrmMethods::OKBtnClick()
{
    const std::string name = FromQString(MethodName->text());
    std::string refusal = BeyondLatin1Refusal(MethodName->text());
    if (refusal.empty())
        refusal = MethodNameRefusal(name);
    if (!refusal.empty()) {
        ShowError(refusal);
        MethodName->setFocus();
        return;
    }
    if (ReturnType->isChecked() && !SelectedWizardType(TypesList)) {
        ShowError("Invalid Type.");
        MethodName->setFocus();
        return;
    }
    done(mrOk);
    CreateProcedure(name);
}

void TfrmMethods::CreateProcedure(const std::string& name)
{
    if (!Unit)
        return;
    std::unique_ptr<TSymbol> result;
    if (ReturnType->isChecked()) {
        const TWizardType type = WizardTypeOfNode(SelectedWizardType(TypesList));
        result = std::make_unique<TSymbol>("Result", true, false, Array->isChecked(), scLocal, type.Name, type.Code,
                                           "Result");
    }
    const bool constructor = name == "Create" && !result;
    auto procedure = std::make_unique<TMosProcedure>(nullptr, name, 0, Access, std::move(result), name);
    procedure->GetFlags().Assign(pfConstructor, constructor);
    // A Java constructor carries the class's own (unqualified) name, the
    // name the unit's other constructors carry.
    if (constructor)
        procedure->SetName(Unit->GetName());
    if (AddParameters->isChecked()) {
        TfrmParameter parameters(this, procedure.get());
        if (parameters.Execute() != mrOk)
            return;
    }
    // Checked under the name the procedure will carry: a second constructor
    // of the same parameter types would not compile.
    if (Unit->FindProcedureBySignature(procedure->GetName(), procedure->GetParameterTypes())) {
        ShowError(SDuplicateProcedure);
        return;
    }
    Created = Unit->AddProcedure(std::move(procedure));
}
