#pragma once
// TExprGroup: one comparison row of the condition dialog, a left operand, a
// compare operator and a right operand. The operand fields only show the
// operands' words; a click on one asks the owner to build that operand.
#include <QComboBox>
#include <QFrame>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "model/symbol.h"
#include "platform/ui/control.h"

class QLineEdit;

enum TCmpOp : std::uint8_t {
    coEqual = 0,
    coNotEqual = 1,
    coLess = 2,
    coLessOrEqual = 3,
    coGreater = 4,
    coGreaterOrEqual = 5,
    coNone = 6, // shown as entry 0
};
using TCmpOpSet = std::bitset<7>;

// Which operand a click asks for.
enum TExprPoint : std::uint8_t { epLeft = 0, epRight = 1 };

// The list's caption and the token text of each compare operator.
const char* CompareOpCaption(TCmpOp op);
const char* CompareOpText(TCmpOp op);

// A drop-down list that tells its owner before it opens.
class TCompareBox : public QComboBox {
public:
    explicit TCompareBox(QWidget* parent) : QComboBox(parent) {}
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class TExprGroup : public TControl<QFrame> {
public:
    using TEditExpressionEvent = std::function<void(TObject* sender, TExprPoint reason)>;
    using TGetCompareOperatorsEvent = std::function<void(TObject* sender, TCmpOpSet& cmpOps)>;

    // The row's width in the condition dialog.
    static constexpr int RowWidth = 585;

    explicit TExprGroup(QWidget* owner);
    ~TExprGroup() override;
    std::string ClassName() const override { return "TExprGroup"; }

    void Initialise();
    void Show();
    TCmpOp GetCompareOp() const { return CompareOp; }
    void SetCompareOp(TCmpOp op);
    void UpdateCompareOperatorBox();
    void DoComboSelect();
    void DoDropDown();
    void DoExprClick(QObject* sender);
    void SetLeftCaption(const std::string& text);
    void SetRightCaption(const std::string& text);
    std::string GetLeftCaption() const;
    std::string GetRightCaption() const;
    void setSourceType(std::uint8_t typeCode, const std::string& className, bool isArray);
    const TMosType& GetSourceType() const { return SourceType; }
    // Splits a comparison at its first compare operator: text keeps the
    // left operand, right gets what follows; op "" when there is none.
    static void DecodeExpression(std::string& text, std::string& right, std::string& op);

    QLineEdit* GetLeftField() const { return LeftField; }
    QLineEdit* GetRightField() const { return RightField; }
    TCompareBox* GetCompareBox() const { return CompareBox; }

    TEditExpressionEvent OnEditExpression;
    TGetCompareOperatorsEvent OnGetCompareOperators;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectCompareEntry();

    QLineEdit* LeftField;
    QLineEdit* RightField;
    TCompareBox* CompareBox;
    TCmpOp CompareOp = coEqual;
    TMosType SourceType;
};
