#include "ide/vdconstructorform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/stream.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"

namespace {

constexpr int ClientWidth = 400;
constexpr int ClientHeight = 75;
constexpr int ButtonTop = 43;
constexpr int ButtonHeight = 25;
constexpr int FormTop = 211;
constexpr int ParameterRowHeight = 28;
constexpr int Gap = 7;

} // namespace

std::string ConstructorText(const TMethodInfo& method)
{
    std::string parameters;
    if (const TSymbolTable* table = method.GetParameters()) {
        for (const auto& [id, symbol] : table->GetSymbolList()) {
            if (!parameters.empty())
                parameters += ", ";
            parameters += symbol->GetTypeName() + " " + symbol->GetName();
        }
    }
    return method.GetCaption() + " (" + parameters + ")";
}

TTVDConstructorForm::TTVDConstructorForm(QWidget* owner, const std::string& className)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ConstructorLbl(new QLabel("Constructor", this)), Constructor(new QComboBox(this)),
      GroupBox1(new QGroupBox("Parameters", this)), OKBtn(new QPushButton("&OK", this)),
      CancelBtn(new QPushButton("&Cancel", this)), Registry(GetClassRegistry()),
      Result(std::make_unique<TMemoryStream>())
{
    SetFormBorder(*this, TFormBorder::ToolWindow, false);
    setObjectName("TVDConstructorForm");
    setWindowTitle(ToQString(className));
    Constructor->setObjectName("Constructor");
    Constructor->setEditable(false);
    GroupBox1->setObjectName("GroupBox1");
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn->setObjectName("CancelBtn");
    QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ConstructorLbl->setGeometry(8, 12, 64, 16);
    Constructor->setGeometry(80, 8, 312, 24);
    GroupBox1->setGeometry(8, 40, 384, 0);
    GroupBox1->hide();
    OKBtn->setGeometry(236, ButtonTop, 75, ButtonHeight);
    CancelBtn->setGeometry(317, ButtonTop, 75, ButtonHeight);
    resize(ClientWidth, ClientHeight);
    MoveToScreenCenter(*this);

    Info = Registry ? Registry->FindClass(className) : nullptr;
    FillConstructors();
    QObject::connect(Constructor, &QComboBox::currentIndexChanged, this, [this](int index) {
        ConstructorChange(index);
    });
    if (Constructor->count() > 0)
        Constructor->setCurrentIndex(0);
}

TTVDConstructorForm::~TTVDConstructorForm() = default;

void TTVDConstructorForm::FillConstructors()
{
    if (!Info)
        return;
    for (const auto& method : Info->GetMethods()) {
        if (method->GetCaption() != "Create")
            continue;
        Constructors.push_back(method.get());
        Constructor->addItem(ToQString(ConstructorText(*method)));
    }
}

void TTVDConstructorForm::ConstructorChange(int index)
{
    GroupBox1->hide();
    move(x(), FormTop);
    resize(width(), ClientHeight);
    OKBtn->move(OKBtn->x(), ButtonTop);
    CancelBtn->move(CancelBtn->x(), ButtonTop);
    // No item chosen (an empty list) sizes nothing.
    if (index < 0 || index >= static_cast<int>(Constructors.size()))
        return;
    const TSymbolTable* parameters = Constructors[static_cast<size_t>(index)]->GetParameters();
    const int count = parameters ? parameters->GetCount() : 0;
    if (count == 0)
        return;
    GroupBox1->resize(GroupBox1->width(), ParameterRowHeight * count + Gap);
    const int buttonTop = GroupBox1->geometry().bottom() + 1 + Gap;
    OKBtn->move(OKBtn->x(), buttonTop);
    CancelBtn->move(CancelBtn->x(), buttonTop);
    resize(width(), buttonTop + ButtonHeight + Gap);
    GroupBox1->show();
}
