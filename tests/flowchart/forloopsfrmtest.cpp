// The counted-loop dialog: the loop variables it offers, the loop it writes
// from the builder's start and step and the condition dialog's terminator,
// and re-editing a loop.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "controls/tooledit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/simpleexpression.h"
#include "platform/ui/qtstring.h"
#include "tests/flowchart/dialogtest.h"
#include "tests/flowchart/typedtext.h"

namespace {

class ForLoopsFrmTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Add(Locals, "small", tcByte, "Byte");
        Add(Locals, "letter", tcCharacter, "Character");
        Add(Locals, "real", tcFloat, "Float");
        Add(Locals, "flag", tcBoolean, "Boolean");
        Add(Locals, "tiny", tcShort, "Short");
        Add(Locals, "things", tcArray, "Array");
        Add(Locals, "fixed", tcInteger, "Integer", scLocal, false);
        TSymbol* nums = Add(Locals, "nums", tcInteger, "Integer");
        nums->SetArray(true);
    }
    void TearDown() override
    {
        Form.reset();
        DialogTest::TearDown();
    }
    TfrmForLoops& Open()
    {
        Form = std::make_unique<TfrmForLoops>(nullptr, &Globals, &Locals);
        return *Form;
    }
    static std::vector<std::string> Items(const QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
    QListWidgetItem* Item(QListWidget* list, const std::string& text) const
    {
        const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Builders and condition dialogs take the next answer in turn ("" cancels,
    // "=" finishes a builder as it opened); each records what it was opened with.
    void AnswerAll(std::vector<std::string> answers)
    {
        SetModalAnswerer([this, answers](QWidget& shown) mutable {
            const std::string answer = answers.empty() ? "" : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            if (auto* condition = dynamic_cast<TIfExprFrm*>(&shown)) {
                Opened.push_back("condition " + std::to_string(condition->GetMode()) + " " +
                                 condition->GetRow(0).LeftByteCode);
                if (answer.empty())
                    return int(mrCancel);
                condition->SetByteCode(answer);
                condition->OKBtn->click();
                return condition->result();
            }
            auto& builder = dynamic_cast<TAssignFrm&>(shown);
            Opened.push_back("builder " + std::to_string(builder.GetMode()) + " " +
                             std::to_string(builder.TargetType.TypeCode) + " " + builder.ExprView->getByteCode());
            if (answer.empty())
                return int(mrCancel);
            if (answer == "=") {
                builder.OKBtn->click();
                return builder.result();
            }
            if (answer.front() == '!') { // an answer no user could build
                builder.ResultByteCode = builder.ResultCaption = answer.substr(1);
                return int(mrOk);
            }
            builder.SetByteCode(answer);
            builder.OKBtn->click();
            return builder.result();
        });
    }

    std::unique_ptr<TfrmForLoops> Form;
    std::vector<std::string> Opened;
};

} // namespace

TEST_F(ForLoopsFrmTest, LoopVariablesAreListedByType)
{
    TfrmForLoops& form = Open();
    EXPECT_EQ(form.windowTitle().toStdString(), "Enter For Loop Expression");
    std::vector<std::string> pages;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        pages.push_back(form.PageControl1->tabText(i).toStdString());
    EXPECT_EQ(pages, (std::vector<std::string>{"Byte", "Character", "Integer", "Decimal Numbers", "String", "Classes"}));
    EXPECT_EQ(Items(form.ByteList), std::vector<std::string>{"small"});
    EXPECT_EQ(Items(form.CharList), std::vector<std::string>{"letter"});
    // Sorted; an Integer array counts as Integer; constants, read-only and
    // built-in symbols are never offered.
    EXPECT_EQ(Items(form.IntList), (std::vector<std::string>{"count", "nums", "total"}));
    EXPECT_EQ(Items(form.FloatList), std::vector<std::string>{"real"});
    EXPECT_EQ(Items(form.StringList), std::vector<std::string>{"name"});
    EXPECT_EQ(Items(form.ClassList), (std::vector<std::string>{"shop", "store"}));
    // Only the terminator and the lists are usable without a variable.
    EXPECT_FALSE(form.StartExpr->isEnabled());
    EXPECT_FALSE(form.StepExpr->isEnabled());
    EXPECT_TRUE(form.EndExpr->isEnabled());
    EXPECT_FALSE(form.OKBtn->isEnabled());
    for (TComboEdit* field : {form.StartExpr, form.EndExpr, form.StepExpr}) {
        EXPECT_FALSE(field->GetDirectInput());
        EXPECT_EQ(field->GetGlyphKind(), gkEllipsis);
        EXPECT_EQ(field->GetButtonHint(), "Press here to edit the expression");
    }
}

TEST_F(ForLoopsFrmTest, ALoopIsBuiltFromVariableStartTerminatorAndStep)
{
    TfrmForLoops& form = Open();
    AnswerAll({"0", "@1<10", "="});
    emit form.IntList->itemDoubleClicked(Item(form.IntList, "count"));
    EXPECT_EQ(form.GetLoopVariable(), Locals.FindByName("count"));
    EXPECT_TRUE(form.StartExpr->isEnabled());
    EXPECT_TRUE(form.StepExpr->isEnabled());
    EXPECT_EQ(form.StartExpr->GetText(), "count = 0");
    EXPECT_FALSE(form.OKBtn->isEnabled());
    form.EndExpr->DoClick();
    EXPECT_EQ(form.EndExpr->GetText(), "count Is Less Than 10");
    EXPECT_FALSE(form.OKBtn->isEnabled());
    form.StepExpr->DoClick();
    EXPECT_EQ(form.StepExpr->GetText(), "count = count + 1");
    // The step's builder opened with count + 1 built: one click made it.
    EXPECT_EQ(Opened, (std::vector<std::string>{"builder 4 4 ", "condition 1 ", "builder 4 4 @1 + 1"}));
    ASSERT_TRUE(form.OKBtn->isEnabled());
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(form.LoopByteCode, "@1=0;@1<10;@1=@1 + 1");
    EXPECT_EQ(form.GetCaption(), "count = 0 To count Is Less Than 10 By count = count + 1");
}

TEST_F(ForLoopsFrmTest, ReEditingRestoresTheThreePartsAndReopensThem)
{
    TfrmForLoops& form = Open();
    form.SetByteCode("@1=0;(@1<10)&&(#1!=2);@1=@1 + 2");
    EXPECT_EQ(form.GetLoopVariable(), Locals.FindByName("count"));
    EXPECT_EQ(form.StartByteCode, "0");
    EXPECT_EQ(form.EndByteCode, "(@1<10)&&(#1!=2)");
    EXPECT_EQ(form.StepByteCode, "@1 + 2");
    EXPECT_EQ(form.StartExpr->GetText(), "count = 0");
    EXPECT_EQ(form.EndExpr->GetText(), "( count Is Less Than 10 ) AND ( total Is Not Equal To 2 )");
    EXPECT_EQ(form.StepExpr->GetText(), "count = count + 2");
    EXPECT_TRUE(form.StartExpr->isEnabled());
    EXPECT_TRUE(form.OKBtn->isEnabled());
    // Each field's dialog starts from its part; cancelled, nothing changes.
    AnswerAll({"", "", ""});
    form.StartExpr->DoClick();
    form.EndExpr->DoClick();
    form.StepExpr->DoClick();
    EXPECT_EQ(Opened, (std::vector<std::string>{"builder 4 4 0", "condition 1 @1", "builder 4 4 @1 + 2"}));
    EXPECT_EQ(form.StartExpr->GetText(), "count = 0");
    form.OKBtnClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(form.LoopByteCode, "@1=0;(@1<10)&&(#1!=2);@1=@1 + 2");
    // Choosing another variable keeps the parts already built.
    Opened.clear();
    AnswerAll({""});
    emit form.IntList->itemDoubleClicked(Item(form.IntList, "total"));
    EXPECT_EQ(Opened, std::vector<std::string>{"builder 4 4 0"});
    form.OKBtnClick();
    EXPECT_EQ(form.LoopByteCode, "#1=0;(@1<10)&&(#1!=2);#1=@1 + 2");
}

TEST_F(ForLoopsFrmTest, TextsThatAreNoLoopLeaveTheDialogAsItWas)
{
    const std::vector<std::string> texts{"", "@1<10", "(@1=1)", "@1=0;@1<10", "@1=0;@1;@1=1", "$2(1)",
                                         std::string("\x02\xfe;;", 4)};
    for (const std::string& bad : texts) {
        SCOPED_TRACE(bad);
        TfrmForLoops& form = Open();
        form.SetByteCode(bad);
        EXPECT_EQ(form.GetLoopVariable(), nullptr);
        EXPECT_FALSE(form.StartExpr->isEnabled());
        EXPECT_EQ(form.StartExpr->GetText() + form.EndExpr->GetText() + form.StepExpr->GetText(), "");
        EXPECT_EQ(form.StartByteCode + form.EndByteCode + form.StepByteCode, "");
    }
}

TEST_F(ForLoopsFrmTest, StartAndStepNeedALoopVariableFirst)
{
    TfrmForLoops& form = Open();
    AnswerAll({"0"});
    form.DoAssign(form.StartExpr);
    form.DoAssign(form.StepExpr);
    EXPECT_TRUE(Opened.empty());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(2, "Error: you must enter a valid loop control variable first.")));
    EXPECT_EQ(form.StartByteCode, "");
}

TEST_F(ForLoopsFrmTest, TheTerminatorTakesNoTypingAndFinishedNeedsEveryPart)
{
    TfrmForLoops& form = Open();
    form.show();
    form.EndExpr->setFocus();
    QTest::keyClicks(form.EndExpr, "@1<10");
    EXPECT_EQ(form.EndExpr->GetText(), "");
    AnswerAll({"0", "="});
    emit form.IntList->itemDoubleClicked(Item(form.IntList, "count"));
    form.StepExpr->DoClick();
    // Three captions but no terminator behind the third: a loop without a
    // condition is no loop.
    form.EndExpr->SetText("count Is Less Than 10");
    EXPECT_FALSE(form.OKBtn->isEnabled());
    form.OKBtnClick();
    EXPECT_EQ(form.result(), mrNone);
    EXPECT_EQ(form.LoopByteCode, "");
}

TEST_F(ForLoopsFrmTest, ALoopThatDoesNotParseKeepsTheDialogOpen)
{
    TfrmForLoops& form = Open();
    form.show();
    AnswerAll({"!1;2", "@1<10", "="});
    emit form.IntList->itemDoubleClicked(Item(form.IntList, "count"));
    form.EndExpr->DoClick();
    form.StepExpr->DoClick();
    ASSERT_TRUE(form.OKBtn->isEnabled());
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.result(), mrNone);
    EXPECT_EQ(form.LoopByteCode, "");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ForLoopsFrmTest, TheLoopVariableKeepsItsOwnReference)
{
    // A local that shares its name with a unit-level symbol.
    TSymbol* local = Add(Locals, "total", tcInteger, "Integer");
    ASSERT_NE(local, nullptr);
    const std::string ref = "@" + std::to_string(local->GetId());
    const std::string global = "#" + std::to_string(Globals.FindByName("total")->GetId());
    const std::vector<std::string> loops{ref + "=0;" + ref + "<10;" + ref + "=" + ref + " + 1",
                                         global + "=0;" + global + "<10;" + global + "=" + global + " + 1"};
    for (const std::string& loop : loops) {
        SCOPED_TRACE(loop);
        TfrmForLoops& form = Open();
        form.SetByteCode(loop);
        form.OKBtnClick();
        EXPECT_EQ(form.result(), mrOk);
        EXPECT_EQ(form.LoopByteCode, loop);
    }
    // Picked from the list, each "total" is written with its own reference.
    TfrmForLoops& form = Open();
    AnswerAll({"", ""});
    std::vector<std::string> refs;
    for (QListWidgetItem* item : form.IntList->findItems("total", Qt::MatchExactly)) {
        form.ListSelect(item);
        refs.push_back(form.GetLoopVariable()->GetReference());
    }
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(refs, (std::vector<std::string>{global, ref}));
}

// Step Size holds the value the variable takes after each pass. While no
// step is built, the step's builder opens with the variable + 1 for a number
// variable, and with nothing for any other; a step built before is kept.
TEST_F(ForLoopsFrmTest, TheStepStartsAsTheLoopVariablePlusOne)
{
    struct TCase {
        std::string Variable;
        std::string Opened; // "" for nothing proposed
        std::string Shown;
    };
    const auto ref = [this](const std::string& name) { return Locals.FindByName(name)->GetReference(); };
    const std::vector<TCase> cases{
        {"count", ref("count") + " + 1", "count = count + 1"},
        {"small", ref("small") + " + 1", "small = small + 1"},
        {"real", ref("real") + " + 1", "real = real + 1"},
        {"name", "", ""},
        {"nums", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Variable);
        TfrmForLoops& form = Open();
        TSymbol* symbol = Locals.FindByName(c.Variable);
        ASSERT_NE(symbol, nullptr);
        QListWidget* list = form.ListOfType(symbol->GetTypeCode());
        ASSERT_NE(list, nullptr);
        Opened.clear();
        AnswerAll({"", "="});
        form.ListSelect(Item(list, c.Variable));
        form.StepExpr->DoClick();
        ASSERT_EQ(Opened.size(), 2u);
        EXPECT_EQ(Opened[1], "builder 4 " + std::to_string(symbol->GetTypeCode()) + " " + c.Opened);
        EXPECT_EQ(form.StepByteCode, c.Opened);
        EXPECT_EQ(form.StepExpr->GetText(), c.Shown);
    }
    // A step built before opens as it is, also after the variable changed.
    TfrmForLoops& form = Open();
    form.SetByteCode(ref("count") + "=0;" + ref("count") + "<10;" + ref("count") + "=" + ref("count") + " + 3");
    Opened.clear();
    AnswerAll({"", ""});
    form.ListSelect(Item(form.IntList, "total"));
    form.StepExpr->DoClick();
    EXPECT_EQ(Opened.back(), "builder 4 4 " + ref("count") + " + 3");
}

// A text in any script typed into the builder for a String loop's start
// shows in the field as typed, and the loop's caption keeps every
// character of it.
TEST_F(ForLoopsFrmTest, AStartTypedInAnyScriptShowsAsTypedAndKeepsEveryCharacter)
{
    for (const QString& text : AnyScriptTexts()) {
        if (HasSurrogateUnits(text))
            continue; // no key types it
        SCOPED_TRACE(text.toStdString());
        TfrmForLoops& form = Open();
        SetModalAnswerer([&text](QWidget& shown) {
            auto& builder = dynamic_cast<TAssignFrm&>(shown);
            builder.show();
            QApplication::setActiveWindow(&builder);
            QApplication::processEvents();
            TypeOrPaste(builder.ConstEdit, text, false);
            builder.ScrollBar1->setFocus(Qt::TabFocusReason);
            builder.OKBtn->click();
            builder.hide();
            return builder.result();
        });
        emit form.StringList->itemDoubleClicked(Item(form.StringList, "name"));
        const QString shown = form.StartExpr->text();
        EXPECT_TRUE(shown.startsWith("name = ") && shown.contains(text)) << shown.toStdString();
        // What the dialog gives back as its caption means the same characters.
        EXPECT_EQ(EscapedToQString(form.StartExpr->GetText()), shown);
        EXPECT_TRUE(EscapedToQString(form.GetCaption()).startsWith(shown + " To "));
    }
}
