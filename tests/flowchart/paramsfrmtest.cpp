// The method-call parameters dialog: its rows, its results, re-editing a
// call, the picker and the class ellipsis, and the expression builder's
// method pick that opens it.
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <fstream>
#include <map>

#include "controls/tooledit.h"
#include "controls/vdspinedit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/simpleexpression.h"
#include "flowchart/variabledialogs.h"
#include "javatools/jmfconv.h"
#include "language/javaemit.h"
#include "language/javaliteral.h"
#include "language/ptoken.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/treeview.h"
#include "tests/flowchart/dialogtest.h"
#include "tests/flowchart/typedtext.h"
#include "tests/javacverdict.h"

namespace {

class ParamsFrmTest : public DialogTest {
protected:
    TfrmParams& Open(const std::string& className, const std::string& method, bool withLocals = true)
    {
        TMethodInfo* info = Method(className, method);
        EXPECT_NE(info, nullptr) << method;
        Form = std::make_unique<TfrmParams>(nullptr, &Globals, withLocals ? &Locals : nullptr, info);
        return *Form;
    }
    // Open, shown and active, as the user meets it.
    TfrmParams& OpenShown(const std::string& className, const std::string& method)
    {
        TfrmParams& form = Open(className, method);
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        return form;
    }
    void TearDown() override
    {
        Form.reset();
        Scale.reset();
        DialogTest::TearDown();
    }
    QLineEdit* Edit(int row) const { return qobject_cast<QLineEdit*>(Form->GetEditor(row)); }
    std::string Code(int row) const { return Form->GetParamInfo(row).ByteCode; }
    // A library class read from its description: acme.Scale, whose method
    // fit takes a double, a long, a float and an int.
    void RegisterScale()
    {
        const std::string description = Path("Scale.jmf");
        std::ofstream(description) << "acme.Scale:java.lang.Object\n0\n0\n1\nstatic void fit(double, long, float, int)\n";
        TJMFConv converter;
        converter.Read(description);
        Scale = converter.ReleaseUnit();
        ASSERT_NE(Scale, nullptr);
        ASSERT_TRUE(Registry->RegisterUnit(Scale.get(), true));
    }

    std::unique_ptr<TfrmParams> Form;
    std::unique_ptr<TMosUnit> Scale;
};

} // namespace

TEST_F(ParamsFrmTest, EachParameterTypeGetsItsEditorAndInitialTokenText)
{
    TfrmParams& form = Open("acme.Store", "mix");
    EXPECT_EQ(form.windowTitle().toStdString(), "Enter Parameters for mix");
    EXPECT_TRUE(form.windowFlags() & Qt::Tool);
    // Taller than designed for its twelve rows and Comment, as wide.
    EXPECT_EQ(form.width(), 384);
    EXPECT_GT(form.height(), 222);
    EXPECT_EQ(form.ParamWnd->geometry(), QRect(9, 8, 365, 170 + form.height() - 222));
    struct TCase {
        const char* Kind; // "edit", "spin", "combo"
        bool Enabled;
        std::string ByteCode;
    };
    const std::vector<TCase> cases{
        {"edit", false, ""},                     // Boolean: only through the picker
        {"spin", true, "\\(\\(byte\\) 0\\)"},    // Byte
        {"edit", true, ""},                      // Character
        {"spin", true, "\\(\\(short\\) 0\\)"},   // Short: cast, as Java takes no int for it
        {"spin", true, "0"},                     // Integer
        {"spin", true, "\\(\\(float\\) 0.00\\)"}, // Float: the spin edit's float text
        {"edit", true, "\"\""},                  // String: the empty string literal
        {"combo", true, ""},                     // class: through the ellipsis
        {"spin", false, "0"},                    // Integer array
        {"edit", true, "\"\""},                  // Character array
        {"edit", false, ""},                     // type code 7
        {"edit", false, ""},                     // type code 9
    };
    ASSERT_EQ(form.GetRowCount(), static_cast<int>(cases.size()));
    for (int i = 0; i < form.GetRowCount(); ++i) {
        SCOPED_TRACE(i);
        const TCase& c = cases[static_cast<size_t>(i)];
        QWidget* editor = form.GetEditor(i);
        const bool spin = dynamic_cast<TVDSpinEdit*>(editor) != nullptr;
        const bool combo = dynamic_cast<TComboEdit*>(editor) != nullptr;
        EXPECT_EQ(spin, std::string(c.Kind) == "spin");
        EXPECT_EQ(combo, std::string(c.Kind) == "combo");
        EXPECT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
        EXPECT_EQ(editor->isEnabled(), c.Enabled);
        EXPECT_EQ(Code(i), c.ByteCode);
        EXPECT_EQ(form.GetParamInfo(i).FromExpression, 0);
        EXPECT_EQ(form.GetParamInfo(i).IsComment, 0);
        EXPECT_EQ(form.GetParamInfo(i).Binding->Editor, editor);
        EXPECT_FALSE(form.GetButton(i)->isHidden());
        EXPECT_EQ(form.GetButton(i)->size(), QSize(editor->height(), editor->height()));
        EXPECT_EQ(form.GetButton(i)->y(), editor->y());
    }
    auto* byte = dynamic_cast<TVDSpinEdit*>(form.GetEditor(1));
    EXPECT_EQ(byte->GetMaxValue(), 127);
    EXPECT_EQ(byte->GetMinValue(), -128);
    EXPECT_FALSE(byte->GetAllowText());
    EXPECT_EQ(byte->GetButtonKind(), bkStandard);
    for (const int row : {3, 4, 5})
        EXPECT_TRUE(dynamic_cast<TVDSpinEdit*>(form.GetEditor(row))->GetAllowText()) << row;
    EXPECT_EQ(dynamic_cast<TVDSpinEdit*>(form.GetEditor(5))->GetValueType(), vtFloat);
    EXPECT_EQ(Edit(2)->maxLength(), 32767) << "the whole text typed stays, to be taken or refused";
    EXPECT_EQ(Edit(9)->maxLength(), 5);
    auto* combo = dynamic_cast<TComboEdit*>(form.GetEditor(7));
    EXPECT_FALSE(combo->GetDirectInput());
    EXPECT_EQ(combo->GetGlyphKind(), gkEllipsis);
    EXPECT_FALSE(form.OKBtn->isEnabled());
    // The Comment row closes the rows and never counts.
    EXPECT_EQ(form.CommentLabel->text().toStdString(), "Comment");
    EXPECT_TRUE(form.CommentButton->isHidden());
    EXPECT_FALSE(form.CommentButton->isEnabled());
    EXPECT_GT(form.CommentEdit->y(), form.GetEditor(11)->y());
    // The picker glyph is the image list's seventh picture.
    EXPECT_FALSE(form.IconList->GetImage(6).isNull());
}

TEST_F(ParamsFrmTest, OkFollowsEveryChangeOfARow)
{
    TfrmParams& form = Open("acme.Store", "three");
    EXPECT_FALSE(form.OKBtn->isEnabled()); // the Character row is empty
    Edit(2)->setText("x");
    EXPECT_EQ(Code(2), "'x'");
    EXPECT_TRUE(form.OKBtn->isEnabled());
    Edit(0)->setText("");
    EXPECT_FALSE(form.OKBtn->isEnabled());
    Edit(0)->setText("12");
    EXPECT_TRUE(form.OKBtn->isEnabled());
    Edit(1)->setText("");
    EXPECT_EQ(Code(1), "\"\""); // an empty text is still a string
    EXPECT_TRUE(form.OKBtn->isEnabled());
    Edit(2)->setText("");
    EXPECT_FALSE(form.OKBtn->isEnabled());
    form.CommentEdit->setText("never part of the call");
    EXPECT_FALSE(form.OKBtn->isEnabled());
}

TEST_F(ParamsFrmTest, OkJoinsTheArgumentsIntoTheCallAndItsWords)
{
    TfrmParams& none = Open("acme.Money", "total");
    EXPECT_EQ(none.GetRowCount(), 0);
    EXPECT_TRUE(none.OKBtn->isEnabled());
    QTest::mouseClick(none.OKBtn, Qt::LeftButton);
    EXPECT_EQ(none.result(), mrOk);
    EXPECT_EQ(none.CallByteCode, "$4()");
    EXPECT_EQ(none.CallDisplayText, "total ()");

    TfrmParams& form = Open("acme.Store", "three");
    Edit(0)->setText("5");
    Edit(1)->setText("hi");
    Edit(2)->setText("x");
    form.CommentEdit->setText("comment");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(form.CallByteCode, "$6(5,\"hi\",'x')");
    EXPECT_EQ(form.CallDisplayText, "three (5, hi, x)");
}

TEST_F(ParamsFrmTest, ACallThatDoesNotParseKeepsTheDialogOpen)
{
    TfrmParams& form = Open("acme.Store", "three");
    form.show();
    Edit(2)->setText("x");
    for (const char* bad : {"abc", "1 +", "(", "1 2"}) {
        SCOPED_TRACE(bad);
        Edit(0)->setText(bad);
        ASSERT_TRUE(form.OKBtn->isEnabled());
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), mrNone);
        EXPECT_EQ(form.CallByteCode, "");
        EXPECT_EQ(form.CallDisplayText, "");
    }
    Edit(0)->setText("7");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrOk);
    // Text that is no number in any number row.
    TMosUnit* unit = Unit("Nums", "acme.Nums");
    Proc(unit, "n", false, nullptr,
         {{"s", tcShort, "Short"}, {"i", tcInteger, "Integer"}, {"f", tcFloat, "Float"}});
    ASSERT_TRUE(Registry->RegisterUnit(unit, true));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        TfrmParams& numbers = Open("acme.Nums", "n");
        Edit(row)->setText("twelve");
        EXPECT_TRUE(numbers.OKBtn->isEnabled());
        numbers.OKBtnClick();
        EXPECT_EQ(numbers.result(), mrNone);
        EXPECT_EQ(numbers.CallByteCode, "");
        Edit(row)->setText("12");
        numbers.OKBtnClick();
        EXPECT_EQ(numbers.result(), mrOk);
    }
    // No method record: nothing to call.
    TfrmParams none(nullptr, &Globals, &Locals, static_cast<TMethodInfo*>(nullptr));
    EXPECT_EQ(none.GetRowCount(), 0);
    none.OKBtnClick();
    EXPECT_EQ(none.result(), mrNone);
    EXPECT_EQ(none.CallByteCode, "");
    TfrmParams noProcedure(nullptr, &Globals, &Locals, static_cast<TMosProcedure*>(nullptr));
    EXPECT_EQ(noProcedure.GetRowCount(), 0);
    noProcedure.OKBtnClick();
    EXPECT_EQ(noProcedure.result(), mrNone);
}

TEST_F(ParamsFrmTest, TypedTextsBecomeLiteralsThatParseBack)
{
    const std::vector<std::string> texts{"say \"hi\"", "back\\slash", "caf\xe9 \xff\x80", "it's", "tab\there", ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        TfrmParams& form = Open("acme.Store", "three");
        Edit(1)->setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
        EXPECT_EQ(Code(1), QuoteJavaString(text));
        EXPECT_EQ(UnquoteJavaLiteral(Code(1)).size(), text.size() + (text.find('\t') != std::string::npos ? 1 : 0));
        Edit(2)->setText(QString(QChar::fromLatin1(text.empty() ? '\\' : text[0])));
        form.OKBtnClick();
        EXPECT_EQ(form.result(), mrOk);
        EXPECT_NE(P_ProcedureCall::Parse(form.CallByteCode), nullptr);
        // The chart reads what the program prints, quotes and all.
        if (text.find('\t') == std::string::npos) {
            EXPECT_NE(form.CallDisplayText.find("(0, " + text + ", "), std::string::npos) << form.CallDisplayText;
        }
    }
    for (const char c : {'\'', '\\', '"', '\xe9'}) {
        TfrmParams& form = Open("acme.Store", "three");
        Edit(2)->setText(QString(QChar::fromLatin1(c)));
        EXPECT_EQ(Code(2), QuoteJavaChar(c));
        form.OKBtnClick();
        EXPECT_EQ(form.result(), mrOk) << static_cast<int>(static_cast<unsigned char>(c));
    }
}

TEST_F(ParamsFrmTest, SetByteCodeFillsTheFirstRowsOnly)
{
    TfrmParams& form = Open("acme.Store", "three");
    Edit(2)->setText("z");
    form.SetByteCode("$6(@1 + 1,\"a\\\"b\")");
    EXPECT_EQ(Code(0), "@1 + 1");
    EXPECT_EQ(Code(1), "\"a\\\"b\"");
    EXPECT_EQ(Code(2), "'z'");
    EXPECT_EQ(form.GetParamInfo(0).FromExpression, 1);
    EXPECT_EQ(form.GetParamInfo(2).FromExpression, 0);
    EXPECT_EQ(Edit(0)->text().toStdString(), "count + 1");
    EXPECT_EQ(Edit(1)->text().toStdString(), "a\"b");
    EXPECT_EQ(Edit(2)->text().toStdString(), "z");
    EXPECT_TRUE(form.OKBtn->isEnabled());
    // Not a call, or an empty one: the rows stay; extra arguments are ignored.
    for (const char* other : {"@1 +", "$6(", "", "\x01\xff", "$6()"})
        form.SetByteCode(other);
    EXPECT_EQ(Code(0), "@1 + 1");
    form.SetByteCode("$6(1,2,3,4,5)");
    EXPECT_EQ(Code(2), "3");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.CallByteCode, "$6(1,2,3)");
}

TEST_F(ParamsFrmTest, PickerSetsTheRowFromTheBuilderAndTypingReplacesIt)
{
    std::vector<std::string> loaded;
    SetModalAnswerer([&](QWidget& widget) {
        auto& builder = dynamic_cast<TAssignFrm&>(widget);
        EXPECT_EQ(builder.GetMode(), amParameter);
        EXPECT_EQ(builder.TargetType, TMosType(tcInteger, "Integer", false));
        loaded.push_back(builder.ExprView->getByteCode());
        if (builder.ExprView->GetCount() == 0)
            builder.SetByteCode("@1 * #1");
        builder.OKBtn->click();
        return builder.result();
    });
    TfrmParams& form = Open("acme.Store", "three");
    QTest::mouseClick(form.GetButton(0), Qt::LeftButton);
    EXPECT_EQ(Code(0), "@1 * #1");
    EXPECT_EQ(form.GetParamInfo(0).FromExpression, 1);
    EXPECT_EQ(Edit(0)->text().toStdString(), "count * total");
    QTest::mouseClick(form.GetButton(0), Qt::LeftButton); // the builder starts from the row
    EXPECT_EQ(loaded, (std::vector<std::string>{"", "@1 * #1"}));
    Edit(0)->setText("9");
    EXPECT_EQ(Code(0), "9");
    EXPECT_EQ(form.GetParamInfo(0).FromExpression, 0);
    // Cancel leaves the row as it was.
    SetModalAnswerer([](QWidget&) { return static_cast<int>(mrCancel); });
    QTest::mouseClick(form.GetButton(0), Qt::LeftButton);
    EXPECT_EQ(Code(0), "9");
    // Without locals there are no pickers.
    TfrmParams& bare = Open("acme.Store", "three", false);
    for (int i = 0; i < bare.GetRowCount(); ++i)
        EXPECT_TRUE(bare.GetButton(i)->isHidden());
}

TEST_F(ParamsFrmTest, ClassEllipsisGivesTheNewVariable)
{
    for (const int scope : {0, 1}) {
        SCOPED_TRACE(scope);
        SetModalAnswerer([&](QWidget& widget) {
            if (auto* params = dynamic_cast<TfrmParams*>(&widget)) {
                params->OKBtn->click();
                return params->result();
            }
            auto& add = dynamic_cast<TAddClass&>(widget);
            EXPECT_EQ(add.VariableClass, "acme.Money");
            EXPECT_FALSE(add.ConstantMode);
            add.VarName->setText(scope ? "Purse" : "Wallet");
            if (scope)
                add.ScopeGroup->Button(1)->click();
            add.MethodListDblClick(0);
            add.OKBtn->click();
            return add.result();
        });
        TfrmParams& form = Open("acme.Store", "mix");
        dynamic_cast<TComboEdit*>(form.GetEditor(7))->DoClick();
        const TSymbol* made = scope ? Globals.FindByName("_Purse") : Locals.FindByName("_Wallet");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Code(7), (scope ? "#" : "@") + std::to_string(made->GetId()));
        EXPECT_EQ(form.GetParamInfo(7).FromExpression, 1);
        EXPECT_EQ(Edit(7)->text().toStdString(), scope ? "Purse" : "Wallet");
    }
}

TEST_F(ParamsFrmTest, LabelsFollowLabelGroupAndPushTheirEditors)
{
    TfrmParams& form = Open("acme.Store", "three");
    EXPECT_EQ(form.LabelGroup->GetCaption(), "Label By:");
    EXPECT_EQ(form.LabelGroup->GetItemIndex(), lbType);
    const std::vector<std::string> expected[] = {
        {"Integer", "String", "Character"},
        {"first", "second", "third"},
        {"Integer (first)", "String (second)", "Character (third)"},
    };
    for (const int mode : {lbName, lbBoth, lbType, lbBoth}) {
        SCOPED_TRACE(mode);
        form.LabelGroup->Button(mode)->click();
        for (int i = 0; i < form.GetRowCount(); ++i) {
            QLabel* label = form.GetLabel(i);
            QWidget* editor = form.GetEditor(i);
            EXPECT_EQ(label->text().toStdString(), expected[mode][static_cast<size_t>(i)]);
            EXPECT_EQ(editor->x(), label->x() + label->width() + 8);
            EXPECT_EQ(editor->width(), form.ParamWnd->width() - editor->x() - 65);
            EXPECT_EQ(form.GetButton(i)->x(), editor->x() + editor->width() + 5);
            EXPECT_NEAR(label->y() + label->height() / 2, editor->y() + editor->height() / 2, 2);
        }
        // A longer label makes its own row's editor narrower, no other row's.
        EXPECT_LT(form.GetEditor(2)->width(), form.GetEditor(0)->width());
    }
}

TEST_F(ParamsFrmTest, FortyParametersAreAllReachable)
{
    TMosUnit* big = Unit("Big", "acme.Big");
    std::vector<TParam> params;
    for (int i = 0; i < 40; ++i)
        params.push_back({"p" + std::to_string(i), tcInteger, "Integer"});
    Proc(big, "many", false, nullptr, params);
    ASSERT_TRUE(Registry->RegisterUnit(big, true));
    TfrmParams& form = Open("acme.Big", "many");
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.GetRowCount(), 40);
    EXPECT_GT(form.ParamWnd->verticalScrollBar()->maximum(), 0);
    for (QWidget* target : {form.GetEditor(39), static_cast<QWidget*>(form.CommentEdit)}) {
        form.ParamWnd->ensureWidgetVisible(target);
        const QRect shown = QRect(target->mapTo(form.ParamWnd->viewport(), QPoint(0, 0)), target->size());
        EXPECT_TRUE(form.ParamWnd->viewport()->rect().contains(shown));
    }
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.CallByteCode.substr(0, 8), "$1(0,0,0");
}

TEST_F(ParamsFrmTest, AProcedureGivesItsOwnMethodRecord)
{
    TMosUnit* unit = Unit("Calc", "acme.Calc");
    TMosProcedure* proc = Proc(unit, "add", false, Result(tcInteger, "Integer"),
                               {{"left", tcInteger, "Integer"}, {"right", tcInteger, "Integer"}});
    proc->SetCaption("Add Numbers");
    Add(*proc->GetLocals(), "scratch", tcInteger, "Integer");
    TfrmParams form(nullptr, &Globals, &Locals, proc);
    EXPECT_EQ(form.windowTitle().toStdString(), "Enter Parameters for Add Numbers");
    ASSERT_EQ(form.GetRowCount(), 2); // the local is no parameter
    form.LabelGroup->Button(lbName)->click();
    EXPECT_EQ(form.GetLabel(1)->text().toStdString(), "right");
    qobject_cast<QLineEdit*>(form.GetEditor(1))->setText("3");
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.CallByteCode, proc->GetReference() + "(0,3)");
    EXPECT_EQ(form.CallDisplayText, "Add Numbers (0, 3)");
}

// ------------------------------------------------------------ the builder's method pick

namespace {

class MethodPickTest : public DialogTest {
protected:
    void TearDown() override
    {
        Builder.reset();
        DialogTest::TearDown();
    }
    TAssignFrm& Open(std::uint8_t code, const std::string& className = "", bool isArray = false)
    {
        Builder = std::make_unique<TAssignFrm>(nullptr, &Globals, &Locals, amAssign, code, className, isArray);
        Builder->show();
        return *Builder;
    }
    TTreeNode* Find(const std::vector<std::string>& path) { return FindNode(Builder->FuncTree, path); }
    std::unique_ptr<TAssignFrm> Builder;
};

} // namespace

TEST_F(MethodPickTest, AMethodOfAMemberObjectAddsItsCall)
{
    std::vector<std::string> asked;
    SetModalAnswerer([&](QWidget& widget) {
        if (auto* params = dynamic_cast<TfrmParams*>(&widget)) {
            asked.push_back(params->windowTitle().toStdString());
            if (params->GetRowCount() > 0)
                params->SetByteCode("$2(@1)");
            params->OKBtn->click();
            return params->result();
        }
        auto& prompt = dynamic_cast<TAssignFrm&>(widget);
        asked.push_back(prompt.windowTitle().toStdString());
        prompt.SetByteCode("0");
        prompt.OKBtn->click();
        return prompt.result();
    });
    struct TCase {
        std::uint8_t Code;
        std::string Class;
        std::vector<std::string> Path;
        std::string Expected;
    };
    const std::vector<TCase> cases{
        {tcInteger, "", {"shop", "store", "plus"}, "@4.#1$2(@1)"},
        {tcInteger, "", {"store", "plus"}, "@3$2(@1)"},
        {tcInteger, "", {"store", "items"}, "@3$3()[0]"},
        {tcString, "", {"store", "any"}, "\\(\\(java.lang.String\\) @3$4()\\)"},
        {tcNone, "", {"store", "any"}, "@3$4()"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        TAssignFrm& form = Open(c.Code, c.Class);
        TTreeNode* node = Find(c.Path);
        ASSERT_NE(node, nullptr);
        form.FuncTreeDblClick(node);
        EXPECT_EQ(form.ExprView->getByteCode(), c.Expected);
        EXPECT_EQ(form.OKBtn->text().toStdString(), "Finished");
    }
    EXPECT_EQ(asked[0], "Enter Parameters for plus");
    EXPECT_EQ(asked[3], "Enter element index for array.");
}

TEST_F(MethodPickTest, ObjectsAndCancelAddNothing)
{
    int opened = 0;
    SetModalAnswerer([&](QWidget&) {
        ++opened;
        return static_cast<int>(mrCancel);
    });
    TAssignFrm& form = Open(tcInteger);
    form.FuncTreeDblClick(Find({"store"})); // an object: only the beep
    EXPECT_EQ(opened, 0);
    form.FuncTreeDblClick(Find({"store", "plus"}));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(form.ExprView->GetCount(), 0);
    EXPECT_TRUE(Boxes.empty());
}

// A number typed into a row that its parameter's type cannot hold is
// refused as the row is left, and by OK when Enter pressed it without
// leaving the row: the error names the range, the row goes back to what it
// held, and the dialog stays open.
TEST_F(ParamsFrmTest, ANumberOutsideItsTypeIsRefusedInItsRow)
{
    TfrmParams& form = OpenShown("acme.Store", "mix");
    struct TCase {
        int Row;
        std::string Before;
        std::string BeforeCode;
        std::string Typed;
        std::string Refusal;
    };
    const std::vector<TCase> cases{
        {4, "7", "7", "99999999999",
         "99999999999 is out of range for an Integer: it takes whole numbers from -2147483648 to 2147483647."},
        {4, "-2147483648", "-2147483648", "2147483648",
         "2147483648 is out of range for an Integer: it takes whole numbers from -2147483648 to 2147483647."},
        {3, "-32768", "\\(\\(short\\) -32768\\)", "40000",
         "40000 is out of range for a Short: it takes whole numbers from -32768 to 32767."},
        {1, "127", "\\(\\(byte\\) 127\\)", "128",
         "128 is out of range for a Byte: it takes whole numbers from -128 to 127."},
        {1, "-128", "\\(\\(byte\\) -128\\)", "-129",
         "-129 is out of range for a Byte: it takes whole numbers from -128 to 127."},
        {5, "1.5", "\\(\\(float\\) 1.5\\)", "1e39",
         "1e39 is out of range for a Decimal Number: it takes numbers from -3.4028235E38 to 3.4028235E38, and "
         "none nearer 0 than 1.4E-45 but 0 itself."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Boxes.clear();
        QLineEdit* edit = Edit(c.Row);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(QString::fromStdString(c.Before));
        form.CommentEdit->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(Boxes.empty()) << "the edge of the range is taken";
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(QString::fromStdString(c.Typed));
        form.CommentEdit->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.Refusal});
        EXPECT_EQ(Boxes.front().Type, mtError);
        EXPECT_EQ(edit->text().toStdString(), c.Before);
        EXPECT_EQ(Code(c.Row), c.BeforeCode);
    }

    TfrmParams& three = OpenShown("acme.Store", "three");
    Edit(2)->setText("x");
    Edit(0)->setFocus(Qt::TabFocusReason);
    Edit(0)->setText("99999999999");
    Boxes.clear();
    QTest::keyClick(Edit(0), Qt::Key_Return); // the default button, the row not left
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(three.isVisible());
    EXPECT_EQ(three.result(), mrNone);
    EXPECT_EQ(three.CallByteCode, "");
    EXPECT_EQ(Code(0), "0");
    EXPECT_TRUE(Edit(0)->hasFocus());
    // A value built in the builder is no typed number, whatever it reads.
    SetModalAnswerer([](QWidget& widget) {
        auto& builder = dynamic_cast<TAssignFrm&>(widget);
        builder.SetByteCode("@1 * 99");
        builder.OKBtn->click();
        return builder.result();
    });
    QTest::mouseClick(three.GetButton(0), Qt::LeftButton);
    Boxes.clear();
    three.OKBtnClick();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(three.result(), mrOk);
    EXPECT_EQ(three.CallByteCode, "$6(@1 * 99,\"\",'x')");
}

// A library method's double and long parameters share the type codes of
// float and int; their class description names them, and their rows take
// the numbers Java's double and long hold. The call writes them so.
TEST_F(ParamsFrmTest, DoubleAndLongRowsOfALibraryMethodTakeWhatJavaHolds)
{
    ASSERT_NO_FATAL_FAILURE(RegisterScale());
    TfrmParams& form = Open("acme.Scale", "fit");
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    const std::string decimal = "it takes numbers from -3.4028235E38 to 3.4028235E38, and none nearer 0 than 1.4E-45 "
                                "but 0 itself.";
    struct TCase {
        int Row; // 0 double, 1 long, 2 float, 3 int
        std::string Typed;
        std::string Refusal; // "" when taken
        std::string Code = {}; // the row's token text when taken
    };
    const std::vector<TCase> cases{
        {0, "1e300", "", "\\(\\(double\\) 1E300\\)"},
        {0, "4.9E-324", "", "\\(\\(double\\) 4.9E-324\\)"},
        {0, "1e309",
         "1e309 is out of range for a Decimal Number (double): it takes numbers from -1.7976931348623157E308 to "
         "1.7976931348623157E308, and none nearer 0 than 4.9E-324 but 0 itself."},
        {1, "9223372036854775807", "", "\\(\\(long\\) 9223372036854775807\\)"},
        {1, "9223372036854775808",
         "9223372036854775808 is out of range for an Integer (long): it takes whole numbers from "
         "-9223372036854775808 to 9223372036854775807."},
        {1, "0177", "0177 starts with 0, so Java would read it as an octal number: write it without its leading zeros."},
        {2, "1e300", "1e300 is out of range for a Decimal Number: " + decimal},
        {2, "1.4E-45", "", "\\(\\(float\\) 1.4E-45\\)"},
        {3, "3000000000",
         "3000000000 is out of range for an Integer: it takes whole numbers from -2147483648 to 2147483647."},
        {3, "7", "", "7"},
    };
    std::map<int, std::pair<std::string, std::string>> held; // text and token text taken last
    for (int row = 0; row < 4; ++row)
        held[row] = {Edit(row)->text().toStdString(), Code(row)};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Boxes.clear();
        QLineEdit* edit = Edit(c.Row);
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(c.Typed));
        EXPECT_EQ(edit->text().toStdString(), c.Typed) << "the row takes every key of the number";
        form.CommentEdit->setFocus(Qt::TabFocusReason);
        if (c.Refusal.empty()) {
            EXPECT_TRUE(Boxes.empty()) << BoxTexts().front();
            EXPECT_EQ(Code(c.Row), c.Code);
            held[c.Row] = {c.Typed, c.Code};
            continue;
        }
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.Refusal});
        EXPECT_EQ(edit->text().toStdString(), held[c.Row].first);
        EXPECT_EQ(Code(c.Row), held[c.Row].second);
    }
    // The builder opened from the double row takes the double's range too.
    std::string builderType;
    SetModalAnswerer([&](QWidget& widget) {
        builderType = dynamic_cast<TAssignFrm&>(widget).TargetJavaType;
        return static_cast<int>(mrCancel);
    });
    QTest::mouseClick(form.GetButton(0), Qt::LeftButton);
    EXPECT_EQ(builderType, "double");

    Boxes.clear();
    form.OKBtnClick();
    EXPECT_TRUE(Boxes.empty());
    ASSERT_EQ(form.result(), mrOk);
    const std::unique_ptr<P_ProcedureCall> call = P_ProcedureCall::Parse(form.CallByteCode);
    ASSERT_NE(call, nullptr) << form.CallByteCode;
    EXPECT_EQ(ParametersToJava(call->GetArguments(), nullptr, nullptr),
              "((double) 4.9E-324D),((long) 9223372036854775807L),((float) 1.4E-45F),7");
}

// A String row says what typing into it gives: the text exactly as typed,
// and where the picker is, how to join text and variables.
TEST_F(ParamsFrmTest, AStringRowTellsThatTypedTextIsPrintedAsTyped)
{
    TfrmParams& form = Open("acme.Store", "three");
    const std::string hint = form.GetEditor(1)->toolTip().toStdString();
    EXPECT_NE(hint.find("printed exactly as typed, quotes included"), std::string::npos) << hint;
    EXPECT_NE(hint.find("press the button on the right"), std::string::npos) << hint;
    EXPECT_EQ(form.GetEditor(0)->toolTip().toStdString(), "") << "a number row needs no such hint";
    TfrmParams& bare = Open("acme.Store", "three", false);
    EXPECT_EQ(bare.GetEditor(1)->toolTip().toStdString(),
              "What you type here is printed exactly as typed, quotes included.");
}

// A number typed with a decimal comma, or a separator of thousands, is no
// number Java reads: the row keeps every key typed and refuses the text with
// the reason when it is left, and at OK, instead of dropping the comma and
// calling with another number (15 for 1,5).
TEST_F(ParamsFrmTest, ANumberRowRefusesATextItCannotReadWithTheReason)
{
    TfrmParams& form = OpenShown("acme.Store", "mix");
    struct TCase {
        int Row;
        std::string Typed;
        std::string Reason;
    };
    const std::string decimal = " is not a number: a decimal number is written with a point, such as 1.5, and a whole "
                                "number without separators.";
    const std::string whole = " is not a whole number: ";
    const std::vector<TCase> cases{
        {5, "1,5", "1,5" + decimal},
        {4, "1,000", "1,000" + whole + "an Integer takes digits only, with a minus in front for a negative number, "
                                      "from -2147483648 to 2147483647."},
        {3, "7,5", "7,5" + whole + "a Short takes digits only, with a minus in front for a negative number, from "
                                  "-32768 to 32767."},
        {1, "1,2", "1,2" + whole + "a Byte takes digits only, with a minus in front for a negative number, from -128 "
                                  "to 127."}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Boxes.clear();
        QLineEdit* edit = Edit(c.Row);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText("8");
        form.CommentEdit->setFocus(Qt::TabFocusReason);
        const std::string before = Code(c.Row);
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(c.Typed));
        EXPECT_EQ(edit->text().toStdString(), c.Typed) << "no key is dropped unseen";
        form.CommentEdit->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.Reason});
        EXPECT_EQ(edit->text().toStdString(), "8");
        EXPECT_EQ(Code(c.Row), before);
    }
    // Enter presses OK without leaving the row: refused there too.
    TfrmParams& three = OpenShown("acme.Store", "three");
    Edit(2)->setText("x");
    Edit(0)->setFocus(Qt::TabFocusReason);
    Edit(0)->selectAll();
    QTest::keyClicks(Edit(0), "1,000");
    Boxes.clear();
    QTest::keyClick(Edit(0), Qt::Key_Return);
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(three.isVisible());
    EXPECT_EQ(three.result(), mrNone);
    EXPECT_EQ(three.CallByteCode, "");
}

// A decimal typed into a whole-number row (a point, an exponent, a number
// Java's double does not hold) is refused with its reason when the row is
// left, as for Byte, Short, Integer and a library method's int and long,
// instead of being kept and cut to its whole part by a cast. javac gives
// each verdict: the row takes a text exactly when Java takes it as a
// literal of the row's type.
TEST_F(ParamsFrmTest, AWholeNumberRowTakesNoDecimal)
{
    ASSERT_NO_FATAL_FAILURE(RegisterScale());
    struct TRow {
        std::string Method;
        int Row;
        std::string Java;
    };
    const std::vector<TRow> rows{
        {"mix", 1, "byte"}, {"mix", 3, "short"}, {"mix", 4, "int"}, {"fit", 1, "long"}, {"fit", 3, "int"}};
    const std::vector<std::string> texts{"1.5", "-0.5", "2.0", "1E3", "1e400", "7", "-12"};
    std::vector<std::string> declarations;
    for (const TRow& row : rows)
        for (const std::string& text : texts)
            declarations.push_back(row.Java + " v = " + text + ";");
    const std::vector<bool> javacTakes = JavacTakesEach(declarations);
    std::size_t i = 0;
    for (const TRow& row : rows) {
        TfrmParams& form = OpenShown(row.Method == "mix" ? "acme.Store" : "acme.Scale", row.Method);
        for (const std::string& text : texts) {
            SCOPED_TRACE(row.Java + " " + text);
            Boxes.clear();
            const std::string before = Code(row.Row);
            QLineEdit* edit = Edit(row.Row);
            edit->setFocus(Qt::TabFocusReason);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(text));
            EXPECT_EQ(edit->text().toStdString(), text) << "no key is dropped unseen";
            form.CommentEdit->setFocus(Qt::TabFocusReason);
            const bool taken = javacTakes[i++];
            EXPECT_EQ(Boxes.empty(), taken) << (Boxes.empty() ? Code(row.Row) : BoxTexts().front());
            if (taken) {
                EXPECT_NE(Code(row.Row).find(text), std::string::npos) << Code(row.Row);
                continue;
            }
            EXPECT_EQ(BoxTexts().size(), 1u);
            if (!Boxes.empty()) {
                EXPECT_EQ(BoxTexts().front().rfind(text + " is ", 0), 0u) << BoxTexts().front();
            }
            EXPECT_EQ(Code(row.Row), before) << "the row keeps what it held";
        }
    }
}


// A Character row keeps the whole text typed or pasted: it takes one
// character, of any script, or the escape a char constant is shown with,
// and refuses anything else as it is left, and at OK, with a message naming
// the text; nothing is cut to its first character. Java holds the
// character taken, and the call's words show it as typed.
TEST_F(ParamsFrmTest, ACharacterRowTakesOneCharacterOrRefusesTheTextNamingIt)
{
    const std::vector<TCharacterCase>& cases = CharacterCases();
    std::vector<std::string> taken;
    std::vector<std::u16string> held;
    for (const TCharacterCase& c : cases) {
        ForEachWayOfEntering(c.Typed, [&](const bool pasted) {
            Boxes.clear();
            TfrmParams& form = OpenShown("acme.Store", "three");
            TypeOrPaste(Edit(2), c.Typed, pasted);
            EXPECT_EQ(Edit(2)->text(), c.Typed) << "nothing is cut";
            form.CommentEdit->setFocus(Qt::TabFocusReason);
            if (c.Held.empty()) {
                ASSERT_EQ(Boxes.size(), 1u) << Code(2);
                EXPECT_EQ(Boxes[0].Type, mtError);
                EXPECT_TRUE(EscapedToQString(Boxes[0].Text).startsWith(c.Typed + " is "))
                    << EscapedToQString(Boxes[0].Text).toStdString();
                EXPECT_EQ(Edit(2)->text(), "") << "the row goes back to what it held";
                EXPECT_EQ(Code(2), "");
                // Typed again, the row holds no character: no call is made of it.
                TypeOrPaste(Edit(2), c.Typed, true);
                EXPECT_FALSE(form.OKBtn->isEnabled());
                return;
            }
            EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
            form.OKBtnClick();
            EXPECT_EQ(form.result(), mrOk);
            EXPECT_TRUE(EscapedToQString(form.CallDisplayText).endsWith(", " + c.Typed + ")"))
                << EscapedToQString(form.CallDisplayText).toStdString();
            taken.push_back(JavaOfTokenText(Code(2)));
            held.push_back(c.Held);
        });
    }
    EXPECT_EQ(JavaTextsOf("char", taken), held);
}

// A String row typed in any script, backslashes and all, reaches the Java
// with every character it has, and the call's words show it as typed,
// also when the call is edited again.
TEST_F(ParamsFrmTest, AStringRowInAnyScriptReachesJavaAndShowsAsTyped)
{
    const std::vector<QString>& texts = AnyScriptTexts();
    std::vector<std::string> written;
    std::vector<std::u16string> typed;
    for (const QString& text : texts) {
        ForEachWayOfEntering(text, [&](const bool pasted) {
            TfrmParams& form = OpenShown("acme.Store", "three");
            TypeOrPaste(Edit(1), text, pasted);
            Edit(2)->setText("x");
            form.OKBtnClick();
            ASSERT_EQ(form.result(), mrOk);
            EXPECT_EQ(EscapedToQString(form.CallDisplayText), "three (0, " + text + ", x)");
            written.push_back(JavaOfTokenText(Code(1)));
            typed.push_back(text.toStdU16String());
            const std::string call = form.CallByteCode;
            TfrmParams& again = Open("acme.Store", "three");
            again.SetByteCode(call);
            EXPECT_EQ(Edit(1)->text(), text) << "edited again, the row shows it as typed";
        });
    }
    EXPECT_EQ(JavaTextsOf("String", written), typed);
}

// A number row refuses digits of another script, which javac does not take
// as a number either, with a message that shows the text as typed.
TEST_F(ParamsFrmTest, ANumberRowRefusesDigitsOfAnotherScriptNamingThemAsTyped)
{
    struct TCase {
        int Row;
        QString Typed;
        std::string Declaration; // as Java reads the same characters
    };
    const std::vector<TCase> cases{
        {4, QString::fromUtf8("\xd9\xa1\xd9\xa2\xd9\xa3"), "int v = \\u0661\\u0662\\u0663;"},
        {3, QString::fromUtf8("\xdb\xb4\xdb\xb2"), "short v = \\u06f4\\u06f2;"},
        {5, QString::fromUtf8("\xd9\xa1.\xd9\xa5"), "float v = \\u0661.\\u0665F;"},
        {4, QString::fromUtf8("\xef\xbc\x97"), "int v = \\uff17;"},
    };
    std::vector<std::string> declarations;
    for (const TCase& c : cases)
        declarations.push_back(c.Declaration);
    const std::vector<bool> javacTakes = JavacTakesEach(declarations);
    TfrmParams& form = OpenShown("acme.Store", "mix");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.Declaration);
        EXPECT_FALSE(javacTakes[i]);
        const std::string before = Code(c.Row);
        Boxes.clear();
        TypeOrPaste(Edit(c.Row), c.Typed, false);
        EXPECT_EQ(Edit(c.Row)->text(), c.Typed) << "no key is dropped unseen";
        form.CommentEdit->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(Boxes.size(), 1u) << Code(c.Row);
        EXPECT_TRUE(EscapedToQString(Boxes[0].Text).startsWith(c.Typed + " is not a"))
            << EscapedToQString(Boxes[0].Text).toStdString();
        EXPECT_EQ(Code(c.Row), before) << "the row keeps what it held";
    }
}

// Every row of a call with more rows than the designed height shows is in
// view at the size the dialog opens with, and after a refusal in a row
// what is typed next goes into that row, not into the one tabbed to.
TEST_F(ParamsFrmTest, EveryRowIsShownAndWhatIsTypedAfterARefusalStaysInItsRow)
{
    TMosUnit* seven = Unit("Seven", "acme.Seven");
    Proc(seven, "put", false, nullptr,
         {{"small", tcByte, "Byte"},
          {"short", tcShort, "Short"},
          {"count", tcInteger, "Integer"},
          {"real", tcFloat, "Float"},
          {"letter", tcCharacter, "Character"},
          {"text", tcString, "String"},
          {"more", tcInteger, "Integer"}});
    ASSERT_TRUE(Registry->RegisterUnit(seven, true));
    TfrmParams& form = OpenShown("acme.Seven", "put");
    ASSERT_EQ(form.GetRowCount(), 7);
    std::vector<QWidget*> rows;
    for (int row = 0; row < form.GetRowCount(); ++row)
        rows.push_back(form.GetEditor(row));
    rows.push_back(form.CommentEdit);
    for (QWidget* editor : rows) {
        const QRect shown(editor->mapTo(form.ParamWnd->viewport(), QPoint(0, 0)), editor->size());
        EXPECT_TRUE(form.ParamWnd->viewport()->rect().contains(shown)) << editor->y();
    }
    for (QWidget* control : {static_cast<QWidget*>(form.OKBtn), static_cast<QWidget*>(form.CancelBtn)})
        EXPECT_TRUE(form.rect().contains(control->geometry()));
    EXPECT_LE(form.ParamWnd->geometry().bottom(), form.OKBtn->y());

    QLineEdit* real = Edit(3);
    real->setFocus(Qt::TabFocusReason);
    real->setText("1e39");
    Boxes.clear();
    QTest::keyClick(real, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(real->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "25");
    EXPECT_NE(real->text().indexOf(QStringLiteral("25")), -1) << real->text().toStdString();
    for (int row = 4; row < form.GetRowCount(); ++row) {
        if (QLineEdit* edit = Edit(row)) {
            EXPECT_EQ(edit->text().indexOf(QStringLiteral("25")), -1) << row;
        }
    }
    EXPECT_EQ(form.CommentEdit->text().toStdString(), "");
}
