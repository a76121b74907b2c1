// The condition dialog: its column of rows and their joiners, the operands
// built in the expression builder, the condition it writes and re-editing
// a condition.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "flowchart/assignfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/simpleexpression.h"
#include "tests/flowchart/dialogtest.h"

namespace {

class IfExprFrmTest : public DialogTest {
protected:
    void TearDown() override
    {
        Form.reset();
        DialogTest::TearDown();
    }
    TIfExprFrm& Open(int mode = amDecision)
    {
        Form = std::make_unique<TIfExprFrm>(nullptr, &Globals, &Locals, mode);
        return *Form;
    }
    TExprGroup* Row(int i) const { return Form->GetRow(i).Group; }

    // The column as text: each row's left caption (the selected one starred)
    // and its joiner; checks the geometry and frames on the way.
    std::string Column() const
    {
        std::string text;
        for (int i = 0; i < Form->GetRowCount(); ++i) {
            const TExprGroupData& row = Form->GetRow(i);
            const int top = TIfExprFrm::FirstRowTop + i * (TIfExprFrm::RowHeight + TIfExprFrm::RowGap);
            EXPECT_EQ(row.Group->geometry(), QRect(8, top, 585, 105)) << i;
            const bool selected = row.Group == Form->GetSelected();
            EXPECT_EQ(row.Group->frameShape(), selected ? QFrame::Panel : QFrame::Box) << i;
            EXPECT_EQ(row.Group->frameShadow(), selected ? QFrame::Sunken : QFrame::Plain) << i;
            text += (selected ? "*" : "") + row.Group->GetLeftCaption();
            EXPECT_EQ(row.JoinerList != nullptr, row.Connector != cnNone) << i;
            if (!row.JoinerList)
                continue;
            const QRect list = row.JoinerList->geometry();
            EXPECT_LE(std::abs(list.center().y() - (top + 105 + 15)), 1) << i;
            EXPECT_LE(std::abs(list.center().x() - (8 + 585 / 2)), 1) << i;
            EXPECT_EQ(row.JoinerList->currentIndex(), row.Connector) << i;
            EXPECT_FALSE(row.JoinerList->isEditable());
            text += row.Connector == cnAnd ? " -AND- " : " -OR- ";
        }
        return text;
    }
    // Names the selected row (new rows are named so the column reads).
    void Name(const std::string& name) const { Form->GetSelected()->SetLeftCaption(name); }
    void Select(int i) const { Form->SelectGroup(Row(i)); }

    // Each builder opened is answered with the next value ("" cancels).
    void AnswerBuilders(std::vector<std::string> values)
    {
        SetModalAnswerer([this, values](QWidget& shown) mutable {
            auto& builder = dynamic_cast<TAssignFrm&>(shown);
            Opened.push_back(builder.ExprView->getByteCode());
            Modes.push_back(builder.GetMode());
            Targets.push_back(builder.TargetType);
            if (values.empty() || values.front().empty()) {
                if (!values.empty())
                    values.erase(values.begin());
                return int(mrCancel);
            }
            builder.ExprView->SetPos(0);
            while (builder.ExprView->GetCount() > 0)
                builder.DeleteToken();
            builder.SetByteCode(values.front());
            values.erase(values.begin());
            builder.OKBtn->click();
            return builder.result();
        });
    }
    void ClickOperand(int row, TExprPoint side)
    {
        QLineEdit* field = side == epLeft ? Row(row)->GetLeftField() : Row(row)->GetRightField();
        QTest::mouseClick(field, Qt::LeftButton);
    }
    void ChooseOperator(int row, TCmpOp op)
    {
        // The list is refilled for the row's type as it drops down.
        Row(row)->DoDropDown();
        TCompareBox* box = Row(row)->GetCompareBox();
        box->setCurrentIndex(op);
        emit box->activated(op);
    }

    std::unique_ptr<TIfExprFrm> Form;
    std::vector<std::string> Opened;
    std::vector<int> Modes;
    std::vector<TMosType> Targets;
};

} // namespace

TEST_F(IfExprFrmTest, TheWindowStartsWithOneSelectedEmptyRow)
{
    TIfExprFrm& form = Open();
    EXPECT_EQ(form.windowTitle().toStdString(), "Please Enter Expression");
    EXPECT_EQ(form.GetRowCount(), 1);
    EXPECT_EQ(form.GetRow(0).Connector, cnNone);
    EXPECT_EQ(form.GetSelected(), Row(0));
    EXPECT_EQ(form.ExprWindow->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.OKBtn->text().toStdString(), "Finished");
    EXPECT_FALSE(form.OKBtn->isEnabled());
    EXPECT_TRUE(form.OKBtn->isDefault());
    EXPECT_EQ(form.CancelBtn->text().toStdString(), "Cancel");
    EXPECT_EQ(form.AndBtn->text().toStdString(), "&And");
    EXPECT_EQ(form.OrBtn->text().toStdString(), "&Or");
    EXPECT_EQ(form.DeleteGroup->text().toStdString(), "Delete");
    const auto captions = [](QMenu* menu) {
        std::vector<std::string> texts;
        for (QAction* a : menu->actions())
            texts.push_back(a->text().toStdString());
        return texts;
    };
    EXPECT_EQ(captions(form.AndMenu), (std::vector<std::string>{"&Insert And", "&Append And"}));
    EXPECT_EQ(captions(form.OrMenu), (std::vector<std::string>{"&Insert Or", "&Append Or"}));
}

TEST_F(IfExprFrmTest, RowOperationsKeepConnectorsJoinerListsAndPlaces)
{
    enum TOp { AppendAnd, AppendOr, InsertAnd, InsertOr, Delete };
    struct TStep {
        int Select;
        TOp Op;
    };
    struct TCase {
        const char* Title;
        std::vector<TStep> Steps;
        std::string Column;
    };
    // A is the first row; every new row is named by the next letter.
    const std::vector<TCase> cases{
        {"append after the only row", {{0, AppendAnd}}, "A -AND- *B"},
        {"append or after the last", {{0, AppendAnd}, {1, AppendOr}}, "A -AND- B -OR- *C"},
        {"append after the middle row", {{0, AppendAnd}, {1, AppendOr}, {1, AppendAnd}}, "A -AND- B -AND- *D -OR- C"},
        {"append after the first of two", {{0, AppendOr}, {0, AppendAnd}}, "A -AND- *C -OR- B"},
        {"insert before the first row", {{0, InsertOr}}, "*B -OR- A"},
        {"insert between two rows", {{0, AppendOr}, {1, InsertAnd}}, "A -OR- *C -AND- B"},
        {"insert before the last of three", {{0, AppendAnd}, {1, AppendOr}, {2, InsertAnd}}, "A -AND- B -OR- *D -AND- C"},
        {"delete the middle row", {{0, AppendAnd}, {1, AppendOr}, {1, Delete}}, "*A -OR- C"},
        {"delete the last row", {{0, AppendAnd}, {1, AppendOr}, {2, Delete}}, "A -AND- *B"},
        {"delete the second of two", {{0, AppendOr}, {1, Delete}}, "*A"},
        {"delete the first row", {{0, AppendAnd}, {0, Delete}}, "*A -AND- B"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Open();
        Name("A");
        char next = 'B';
        for (const TStep& step : c.Steps) {
            Select(step.Select);
            switch (step.Op) {
            case AppendAnd:
            case AppendOr:
                Form->AppendGroup(step.Op == AppendAnd ? cnAnd : cnOr);
                Name(std::string(1, next++));
                break;
            case InsertAnd:
            case InsertOr:
                Form->InsertGroup(step.Op == InsertAnd ? cnAnd : cnOr);
                Name(std::string(1, next++));
                break;
            case Delete:
                Form->DeleteSelectedGroup();
                break;
            }
        }
        EXPECT_EQ(Column(), c.Column);
        const int rows = Form->GetRowCount();
        EXPECT_GE(Form->ExprWindow->widget()->height(), 8 + rows * 135 - 30 + 8);
    }
}

TEST_F(IfExprFrmTest, ButtonsMenusAndTheDeleteKeyReachTheRowOperations)
{
    TIfExprFrm& form = Open();
    Name("A");
    form.AndBtn->click();
    Name("B");
    form.OrMenu->actions()[1]->trigger(); // Append Or
    Name("C");
    Select(0);
    form.AndMenu->actions()[0]->trigger(); // Insert And
    Name("D");
    EXPECT_EQ(Column(), "*D -AND- A -AND- B -OR- C");
    // A press on a row selects it.
    QTest::mousePress(Row(2), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(form.GetSelected(), Row(2));
    // The Delete key from the row's operator list deletes the selected row.
    QTest::keyClick(Row(2)->GetCompareBox(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(Column(), "D -AND- *A -OR- C");
    form.DeleteGroup->click();
    EXPECT_EQ(Column(), "*D -OR- C");
    // A joiner list's choice is the row's connector.
    QComboBox* joiner = form.GetRow(0).JoinerList;
    joiner->setCurrentIndex(0);
    emit joiner->activated(0);
    EXPECT_EQ(form.GetRow(0).Connector, cnAnd);
}

TEST_F(IfExprFrmTest, TheFirstRowCannotBeDeleted)
{
    TIfExprFrm& form = Open();
    Name("A");
    form.AppendGroup(cnOr);
    Name("B");
    Select(0);
    Answer = mrAbort;
    form.DeleteGroup->click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Error! You cannot delete the default expression.");
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Boxes[0].Buttons, static_cast<TMsgDlgButtons>(mbAbort));
    EXPECT_EQ(Column(), "*A -OR- B");
}

TEST_F(IfExprFrmTest, OperandsComeFromTheBuilderAndFinishedFollowsThem)
{
    TIfExprFrm& form = Open(amRepeatUntil);
    AnswerBuilders({"@1", "10", "", "#1"});
    ClickOperand(0, epLeft);
    EXPECT_FALSE(form.OKBtn->isEnabled());
    EXPECT_EQ(Row(0)->GetLeftCaption(), "count");
    EXPECT_EQ(Row(0)->GetSourceType(), TMosType(tcInteger, "Integer", false));
    ClickOperand(0, epRight);
    EXPECT_TRUE(form.OKBtn->isEnabled());
    // A cancelled builder leaves the operand as it was.
    ClickOperand(0, epRight);
    EXPECT_EQ(Row(0)->GetRightCaption(), "10");
    EXPECT_TRUE(form.OKBtn->isEnabled());
    // Every builder has the dialog's mode, the row's type and its operand.
    EXPECT_EQ(Modes, (std::vector<int>{amRepeatUntil, amRepeatUntil, amRepeatUntil}));
    EXPECT_EQ(Opened, (std::vector<std::string>{"", "", "10"}));
    EXPECT_EQ(Targets[0], TMosType());
    EXPECT_EQ(Targets[1], TMosType(tcInteger, "Integer", false));
    // A new row is empty: Finished waits for it; deleting it brings it back.
    form.AppendGroup(cnAnd);
    EXPECT_FALSE(form.OKBtn->isEnabled());
    ClickOperand(1, epLeft);
    EXPECT_FALSE(form.OKBtn->isEnabled());
    form.DeleteSelectedGroup();
    EXPECT_TRUE(form.OKBtn->isEnabled());
    form.InsertGroup(cnOr);
    EXPECT_FALSE(form.OKBtn->isEnabled());
}

TEST_F(IfExprFrmTest, FinishedWritesTheCondition)
{
    struct TRowSpec {
        std::string Left;
        TCmpOp Op;
        std::string Right;
        std::uint8_t Joiner; // to the next row
    };
    struct TCase {
        std::vector<TRowSpec> Rows;
        std::string ByteCode;
        std::string Caption;
    };
    const std::vector<TCase> cases{
        {{{"@1", coLess, "10", cnNone}}, "@1<10", "count Is Less Than 10"},
        {{{"@1", coLess, "10", cnOr}, {"#1", coEqual, "0", cnNone}}, "(@1<10)||(#1==0)",
         "( count Is Less Than 10 ) OR ( total Is Equal To 0 )"},
        {{{"@1", coLess, "10", cnAnd}, {"@2", coEqual, "0", cnOr}, {"@3", coNotEqual, "1", cnNone}},
         "(@1<10)&&(@2==0)||(@3!=1)", ""},
        {{{"@1", coGreaterOrEqual, "#1 + 1", cnNone}}, "@1>=#1 + 1", "count Is Greater Than or Equal To total + 1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ByteCode);
        TIfExprFrm& form = Open();
        std::vector<std::string> values;
        for (const TRowSpec& r : c.Rows) {
            values.push_back(r.Left);
            values.push_back(r.Right);
        }
        AnswerBuilders(values);
        for (size_t i = 0; i < c.Rows.size(); ++i) {
            if (i > 0)
                form.AppendGroup(c.Rows[i - 1].Joiner);
            ClickOperand(static_cast<int>(i), epLeft);
            ClickOperand(static_cast<int>(i), epRight);
            ChooseOperator(static_cast<int>(i), c.Rows[i].Op);
        }
        ASSERT_TRUE(form.OKBtn->isEnabled());
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        EXPECT_EQ(form.result(), mrOk);
        EXPECT_EQ(form.ResultByteCode, c.ByteCode);
        if (!c.Caption.empty()) {
            EXPECT_EQ(form.ResultCaption, c.Caption);
        }
    }
}

TEST_F(IfExprFrmTest, OperatorsOfferedFollowTheRowsType)
{
    struct TCase {
        TMosType Type;
        int Count;
    };
    const std::vector<TCase> cases{
        {TMosType(tcByte, "Byte", false), 6},
        {TMosType(tcCharacter, "Character", false), 6},
        {TMosType(tcInteger, "Integer", false), 6},
        {TMosType(tcFloat, "Float", false), 6},
        {TMosType(tcString, "String", false), 6},
        {TMosType(tcClass, "java.lang.String", false), 2},
        {TMosType(tcInteger, "Integer", true), 2},
        {TMosType(tcBoolean, "Boolean", false), 2},
        {TMosType(tcShort, "Short", false), 2},
        {TMosType(tcClass, "acme.Store", false), 2},
        {TMosType(), 2},
    };
    TIfExprFrm& form = Open();
    EXPECT_EQ(Row(0)->GetCompareBox()->count(), 2);
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type.TypeCode) + c.Type.ClassName + (c.Type.IsArray ? "[]" : ""));
        Row(0)->setSourceType(c.Type.TypeCode, c.Type.ClassName, c.Type.IsArray);
        Row(0)->DoDropDown();
        EXPECT_EQ(Row(0)->GetCompareBox()->count(), c.Count);
    }
    (void)form;
}

TEST_F(IfExprFrmTest, ReEditingGivesAFlatColumnOfFilledRows)
{
    struct TCase {
        std::string Given;
        std::string Column; // left captions and joiners
        std::vector<TCmpOp> Ops;
        std::string Rebuilt;
    };
    const std::vector<TCase> cases{
        {"@1<10", "*count", {coLess}, "@1<10"},
        {"(@1<10)&&(@2==0)", "count -AND- *name", {coLess, coEqual}, "(@1<10)&&(@2==0)"},
        {"((@1<10)||(#1==0))&&(@3!=1)", "count -OR- total -AND- *store", {coLess, coEqual, coNotEqual},
         "(@1<10)||(#1==0)&&(@3!=1)"},
        {"@1 >= #1 + 1 || @1 <= 2", "count -OR- *count", {coGreaterOrEqual, coLessOrEqual}, "(@1>=#1 + 1)||(@1<=2)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Given);
        TIfExprFrm& form = Open();
        form.SetByteCode(c.Given);
        EXPECT_EQ(Column(), c.Column);
        ASSERT_EQ(form.GetRowCount(), static_cast<int>(c.Ops.size()));
        for (int i = 0; i < form.GetRowCount(); ++i) {
            EXPECT_EQ(Row(i)->GetCompareOp(), c.Ops[static_cast<size_t>(i)]) << i;
        }
        EXPECT_TRUE(form.OKBtn->isEnabled());
        form.OKBtnClick();
        EXPECT_EQ(form.result(), mrOk);
        EXPECT_EQ(form.ResultByteCode, c.Rebuilt);
    }
    // The row takes the left operand's type, and with it the operator list.
    TIfExprFrm& form = Open();
    form.SetByteCode("(@1<10)&&(@2==0)");
    EXPECT_EQ(Row(0)->GetSourceType(), TMosType(tcInteger, "Integer", false));
    EXPECT_EQ(Row(0)->GetCompareBox()->count(), 6);
    EXPECT_EQ(Row(0)->GetCompareBox()->currentText().toStdString(), "Is Less Than");
    EXPECT_EQ(Row(1)->GetCompareBox()->currentText().toStdString(), "Is Equal To");
    EXPECT_EQ(Row(0)->GetRightCaption(), "10");
    EXPECT_EQ(form.GetRow(0).LeftByteCode, "@1");
    EXPECT_EQ(form.GetRow(1).RightByteCode, "0");
    // The builder reopens on the row's operand.
    AnswerBuilders({""});
    ClickOperand(1, epLeft);
    EXPECT_EQ(Opened, std::vector<std::string>{"@2"});
}

TEST_F(IfExprFrmTest, TextsThatAreNoConditionLeaveTheDialogAsItWas)
{
    const std::vector<std::string> texts{"", "@1", "garbage ((", "(@1=1)", "@1<", "@1<10&&", std::string("\x01\xff@", 3)};
    for (const std::string& bad : texts) {
        SCOPED_TRACE(bad);
        TIfExprFrm& form = Open();
        Name("A");
        form.SetByteCode(bad);
        EXPECT_EQ(Column(), "*A");
        EXPECT_TRUE(form.GetRow(0).LeftByteCode.empty());
        EXPECT_FALSE(form.OKBtn->isEnabled());
        form.OKBtnClick();
        EXPECT_EQ(form.result(), mrNone);
    }
}

TEST_F(IfExprFrmTest, HundredsOfComparisonsGiveHundredsOfRows)
{
    std::string condition;
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            condition += i % 2 ? "&&" : "||";
        condition += "(@1<" + std::to_string(i) + ")";
    }
    TIfExprFrm& form = Open();
    form.SetByteCode(condition);
    ASSERT_EQ(form.GetRowCount(), count);
    EXPECT_EQ(form.GetRow(count - 1).Group->y(), 8 + (count - 1) * 135);
    EXPECT_EQ(form.GetRow(count - 1).RightByteCode, std::to_string(count - 1));
    form.OKBtnClick();
    EXPECT_EQ(form.ResultByteCode, condition);
}
