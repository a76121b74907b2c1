#include "ide/frmparameter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ide/wizardtypes.h"
#include "model/classregistry.h"
#include "model/mosprocedure.h"
#include "model/symbol.h"
#include "model/symbolutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

TfrmParameter::TfrmParameter(QWidget* owner, TMosProcedure* procedure)
    : QDialog(owner), NameBox(new QGroupBox("Enter name for the new parameter", this)),
      ParameterName(new QLineEdit(NameBox)), TypeBox(new QGroupBox("Parameter type", this)),
      Array(new QCheckBox("An Array of", TypeBox)), TypesList(new TTreeView(TypeBox)),
      Ok(new QPushButton("Finish", this)), Next(new QPushButton("Next >>", this)),
      CancelBtn(new QPushButton("Cancel", this)), Procedure(procedure)
{
    setObjectName("frmParameter");
    setWindowTitle("Create a new method parameter");
    ParameterName->setObjectName("ParameterName");
    Array->setObjectName("Array");
    TypesList->setObjectName("TypesList");
    Ok->setObjectName("Ok");
    Next->setObjectName("Next");
    CancelBtn->setObjectName("Cancel");
    for (QPushButton* button : {Ok, Next, CancelBtn})
        button->setAutoDefault(false);
    QObject::connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    QObject::connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    (new QVBoxLayout(NameBox))->addWidget(ParameterName);
    auto* types = new QVBoxLayout(TypeBox);
    types->addWidget(Array);
    types->addWidget(TypesList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Next);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NameBox);
    layout->addWidget(TypeBox, 1);
    layout->addLayout(buttons);
    resize(300, 330);
    MoveToScreenCenter(*this);
    FillWizardTypes(TypesList, fmRegistry);
}

int TfrmParameter::Execute()
{
    int result = mrCancel;
    do
        result = ShowModal(*this);
    while (result == mrNextParameter);
    return result;
}

void TfrmParameter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ParameterName->setFocus();
}

void TfrmParameter::Refuse(const std::string& text)
{
    ShowError(text);
    ParameterName->setFocus();
}

// A name Java cannot take is refused, saying why.
bool TfrmParameter::NameUsable()
{
    const std::string problem = MethodNameProblem(FromQString(ParameterName->text()));
    if (problem.empty())
        return true;
    Refuse("Invalid Name. The name cannot be used: " + problem + ".");
    return false;
}

bool TfrmParameter::CheckType()
{
    if (SelectedWizardType(TypesList))
        return true;
    Refuse("Invalid type.");
    return false;
}

void TfrmParameter::OkClick()
{
    const std::string name = FromQString(ParameterName->text());
    if (name.empty()) {
        done(mrOk);
        return;
    }
    if (!TypedTextsFit({ParameterName}, "name") || !NameUsable())
        return;
    if (CheckType() && AddParameter())
        done(mrOk);
}

void TfrmParameter::NextClick()
{
    if (!TypedTextsFit({ParameterName}, "name") || !NameUsable())
        return;
    if (CheckType() && AddParameter())
        done(mrNextParameter);
}

// A refused duplicate keeps the dialog open on its name, so the user may
// rename it instead of losing it.
bool TfrmParameter::AddParameter()
{
    const std::string name = FromQString(ParameterName->text());
    const TWizardType type = WizardTypeOfNode(SelectedWizardType(TypesList));
    auto symbol = std::make_unique<TSymbol>(name, true, false, Array->isChecked(), scParameter, type.Name, type.Code,
                                            name);
    if (!AddSymbolChecked(Procedure->GetLocals(), std::move(symbol))) {
        ParameterName->setFocus();
        return false;
    }
    ParameterName->clear();
    Array->setChecked(false);
    return true;
}
