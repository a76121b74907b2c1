#include "flowchart/exprgroup.h"

#include <QEvent>
#include <QLineEdit>
#include <array>

#include "platform/ui/application.h"
#include "platform/ui/qtstring.h"

namespace {

constexpr int RowHeight = 105;
constexpr int FieldWidth = 575;
constexpr int CompareCount = 6;

struct TCompareEntry {
    const char* Caption;
    const char* Text;
};

constexpr std::array<TCompareEntry, CompareCount> CompareTable{{
    {"Is Equal To", "=="},
    {"Is Not Equal To", "!="},
    {"Is Less Than", "<"},
    {"Is Less Than or Equal To", "<="},
    {"Is Greater Than", ">"},
    {"Is Greater Than or Equal To", ">="},
}};

// A two-character operator before the one it begins with.
constexpr std::array<const char*, CompareCount> DecodeOrder{"==", "!=", "<=", "<", ">=", ">"};

QLineEdit* MakeField(QWidget* parent, int top)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setText(QStringLiteral("This expression needs to be filled out"));
    field->setGeometry((TExprGroup::RowWidth - FieldWidth) / 2, top, FieldWidth, field->sizeHint().height());
    return field;
}

} // namespace

const char* CompareOpCaption(TCmpOp op) { return op < CompareCount ? CompareTable[op].Caption : ""; }

const char* CompareOpText(TCmpOp op) { return op < CompareCount ? CompareTable[op].Text : ""; }

void TCompareBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

TExprGroup::TExprGroup(QWidget* owner) : TControl<QFrame>(owner)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    resize(TExprGroup::RowWidth, RowHeight);
    LeftField = MakeField(this, 10);
    RightField = MakeField(this, 74);
    LeftField->installEventFilter(this);
    RightField->installEventFilter(this);
    CompareBox = new TCompareBox(this);
    CompareBox->setEditable(false);
    CompareBox->setMinimumContentsLength(24);
    CompareBox->adjustSize();
    CompareBox->move((TExprGroup::RowWidth - CompareBox->width()) / 2, (RowHeight - CompareBox->height()) / 2);
    CompareBox->OnDropDown = [this] { DoDropDown(); };
    QObject::connect(CompareBox, &QComboBox::activated, this, [this](int) { DoComboSelect(); });
}

TExprGroup::~TExprGroup() = default;

bool TExprGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == LeftField || watched == RightField)) {
        try {
            DoExprClick(watched);
        } catch (...) {
            HandleException();
        }
        return true;
    }
    return TControl<QFrame>::eventFilter(watched, event);
}

void TExprGroup::Initialise() { CompareBox->setFocus(); }

void TExprGroup::SelectCompareEntry()
{
    const int entry = CompareOp == coNone ? 0 : CompareOp;
    CompareBox->setCurrentIndex(entry < CompareBox->count() ? entry : 0);
}

void TExprGroup::Show()
{
    UpdateCompareOperatorBox();
    SelectCompareEntry();
    show();
}

void TExprGroup::SetCompareOp(TCmpOp op)
{
    CompareOp = op;
    if (IsDesigning())
        return;
    UpdateCompareOperatorBox();
    SelectCompareEntry();
}

void TExprGroup::UpdateCompareOperatorBox()
{
    TCmpOpSet allowed;
    allowed.set(coEqual).set(coNotEqual);
    if (OnGetCompareOperators) {
        allowed.reset();
        OnGetCompareOperators(this, allowed);
    }
    const QSignalBlocker quiet(CompareBox);
    CompareBox->setUpdatesEnabled(false);
    CompareBox->clear();
    for (int op = 0; op < CompareCount; ++op)
        if (allowed.test(static_cast<size_t>(op)))
            CompareBox->addItem(QString::fromLatin1(CompareTable[static_cast<size_t>(op)].Caption));
    CompareBox->setUpdatesEnabled(true);
}

void TExprGroup::DoComboSelect()
{
    const std::string chosen = FromQString(CompareBox->currentText());
    for (int op = 0; op < CompareCount; ++op)
        if (chosen == CompareTable[static_cast<size_t>(op)].Caption)
            CompareOp = static_cast<TCmpOp>(op);
}

void TExprGroup::DoDropDown()
{
    const int remembered = CompareBox->currentIndex() < 0 ? 0 : CompareBox->currentIndex();
    UpdateCompareOperatorBox();
    CompareBox->setCurrentIndex(remembered < CompareBox->count() ? remembered : 0);
}

void TExprGroup::DoExprClick(QObject* sender)
{
    if (OnEditExpression)
        OnEditExpression(this, sender == LeftField ? epLeft : epRight);
    CompareBox->setFocus();
}

void TExprGroup::SetLeftCaption(const std::string& text) { LeftField->setText(EscapedToQString(text)); }

void TExprGroup::SetRightCaption(const std::string& text) { RightField->setText(EscapedToQString(text)); }

std::string TExprGroup::GetLeftCaption() const { return EscapedFromQString(LeftField->text()); }

std::string TExprGroup::GetRightCaption() const { return EscapedFromQString(RightField->text()); }

void TExprGroup::setSourceType(std::uint8_t typeCode, const std::string& className, bool isArray)
{
    SourceType = TMosType(typeCode, className, isArray);
}

void TExprGroup::DecodeExpression(std::string& text, std::string& right, std::string& op)
{
    op.clear();
    right.clear();
    for (size_t at = 0; at < text.size(); ++at) {
        for (const char* candidate : DecodeOrder) {
            if (text.compare(at, std::char_traits<char>::length(candidate), candidate) != 0)
                continue;
            op = candidate;
            right = text.substr(at + op.size());
            text.resize(at);
            return;
        }
    }
}
