// The class wizard's method and parameter dialogs: what they create, what
// they refuse, and the rounds of the parameter dialog.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ide/frmmethods.h"
#include "ide/frmparameter.h"
#include "ide/wizardtypes.h"
#include "model/identifiers.h"
#include "platform/ui/qtstring.h"
#include "tests/ide/classwizardtest.h"
#include "tests/javacverdict.h"

namespace {

class TMethodDialogsTest : public TClassWizardTest {
protected:
    // A round of the parameter dialog: name, type path (empty: none), array
    // flag, then the button.
    static TRound Parameter(const std::string& name, const std::string& type, bool isArray, const char* button)
    {
        return [name, type, isArray, button](QWidget& widget) {
            auto& form = dynamic_cast<TfrmParameter&>(widget);
            form.ParameterName->setText(ToQString(name));
            form.Array->setChecked(isArray);
            form.TypesList->SetSelected(type.empty() ? nullptr : Node(form.TypesList, type));
            (std::string(button) == "Next" ? form.Next : form.Ok)->click();
            return form.result();
        };
    }
    static TRound CancelParameters()
    {
        return [](QWidget& widget) {
            dynamic_cast<TfrmParameter&>(widget).CancelBtn->click();
            return static_cast<int>(mrCancel);
        };
    }
    // The method dialog run on Saw with OK pressed.
    TMosProcedure* Create(const std::string& name, const std::string& returnType = "", bool withParameters = false,
                          std::uint8_t access = acPublic)
    {
        TfrmMethods form(nullptr, Saw.get(), access, name);
        if (!returnType.empty()) {
            form.ReturnType->click();
            form.TypesList->SetSelected(Node(form.TypesList, returnType));
        }
        form.AddParameters->setChecked(withParameters);
        form.OKBtn->click();
        EXPECT_EQ(form.result(), mrOk);
        return form.CreatedProcedure();
    }
};

} // namespace

// ------------------------------------------------------------ TfrmMethods

TEST_F(TMethodDialogsTest, MethodDialogStartsShortWithTheNameAndAnUnselectedTypeTree)
{
    TfrmMethods form(nullptr, Saw.get(), acPublic, "Sharpen");
    EXPECT_EQ(FromQString(form.windowTitle()), "Create a new method");
    EXPECT_EQ(FromQString(form.MethodName->text()), "Sharpen");
    EXPECT_EQ(FromQString(form.AddParameters->text()), " Add  Parameters Now");
    EXPECT_EQ(form.height(), 111);
    EXPECT_TRUE(form.ReturnBox->isHidden());
    EXPECT_EQ(form.TypesList->GetSelected(), nullptr);
    // The registry's classes and the project's, without "Array".
    const std::vector<std::string> tops = TopTexts(form.TypesList);
    ASSERT_EQ(tops.size(), 9u);
    EXPECT_EQ(tops, (std::vector<std::string>{"Boolean", "Byte", "Character", "Short", "Integer", "Float", "String",
                                              "acme", "shop"}));
    EXPECT_EQ(form.TypesList->Items().Images, Registry->GetSmallImages());
    EXPECT_EQ(form.CreatedProcedure(), nullptr);
}

TEST_F(TMethodDialogsTest, HasReturnTypeTogglesTheTypeBoxAndTheHeight)
{
    TfrmMethods form(nullptr, Saw.get(), acPublic, "");
    form.show();
    for (const auto& [checked, height] : {std::pair{true, 280}, std::pair{false, 111}, std::pair{true, 280}}) {
        form.ReturnType->click();
        EXPECT_EQ(form.ReturnType->isChecked(), checked);
        EXPECT_EQ(form.height(), height);
        EXPECT_EQ(form.ReturnBox->isVisible(), checked);
        EXPECT_EQ(form.focusWidget(), form.MethodName);
    }
    // Checked by the program as well.
    form.ReturnType->setChecked(false);
    EXPECT_EQ(form.height(), 111);
}

TEST_F(TMethodDialogsTest, CreateWithoutAReturnTypeIsAConstructorNamedAfterTheClass)
{
    const struct {
        const char* Name;
        const char* ReturnType;
        std::string ProcedureName;
        bool Constructor;
        std::string ResultType; // type name:code, or empty for none
    } cases[] = {
        {"Create", "", "Saw", true, ""},
        {"Create", "Integer", "Create", false, "Integer:4"},
        {"Sharpen Blade", "", "Sharpen Blade", false, ""},
        {"Colour", "acme.Colors", "Colour", false, "acme.Colors:8"},
        {"Register", "shop.Till", "Register", false, "shop.Till:8"},
        {"Letter", "Character", "Letter", false, "Character:2"},
    };
    // Without the unit's own constructor, so that "Create" is free.
    ASSERT_TRUE(Saw->RemoveProcedure(Saw->GetProcedures().front()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name + std::string(" ") + c.ReturnType);
        const size_t before = Saw->GetProcedures().size();
        TMosProcedure* created = Create(c.Name, c.ReturnType, false, acPrivate);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(Saw->GetProcedures().size(), before + 1);
        EXPECT_EQ(Saw->GetProcedures().back(), created);
        EXPECT_EQ(created->GetUnit(), Saw.get());
        EXPECT_EQ(created->GetName(), c.ProcedureName);
        EXPECT_EQ(created->GetCaption(), c.Name);
        EXPECT_EQ(created->IsConstructor(), c.Constructor);
        EXPECT_EQ(created->GetAccess(), acPrivate);
        EXPECT_NE(created->GetId(), 0);
        const TSymbol* result = created->GetResult();
        EXPECT_EQ(result ? result->GetTypeName() + ":" + std::to_string(result->GetTypeCode()) : "", c.ResultType);
        if (result) {
            EXPECT_EQ(result->GetName(), "Result");
            EXPECT_EQ(result->GetCaption(), "Result");
            EXPECT_TRUE(result->IsWritable());
            EXPECT_FALSE(result->IsArray());
        }
        Saw->RemoveProcedure(created);
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMethodDialogsTest, AnArrayResultKeepsTheArrayFlag)
{
    TfrmMethods form(nullptr, Saw.get(), acPublic, "Widths");
    form.ReturnType->click();
    form.TypesList->SetSelected(Node(form.TypesList, "Integer"));
    form.Array->setChecked(true);
    form.OKBtn->click();
    ASSERT_NE(form.CreatedProcedure(), nullptr);
    EXPECT_TRUE(form.CreatedProcedure()->GetResult()->IsArray());
    EXPECT_EQ(form.CreatedProcedure()->GetSignature(), "I[]()");
}

TEST_F(TMethodDialogsTest, MethodDialogRefusesBadNamesAndMissingTypesAndStaysOpen)
{
    // A refused name is "Invalid Name." and why.
    const struct {
        const char* Name;
        const char* ReturnType; // "-": no return type; "": checked, nothing chosen
        const char* Error;      // the whole text, or the reason a name is refused
    } cases[] = {
        {"", "-", "a name is needed"},
        {"1st", "-", "it begins with a digit"},
        {" lead", "-", "it begins with a blank"},
        {"cut-wood", "-", "it holds \"-\""},
        {"name_x", "-", "it holds \"_\""},
        {"a/b", "-", "it holds \"/\""},
        {".", "-", "it holds \".\""},
        {"class", "-", "it is a Java word"},
        {"Sharpen", "", "Invalid Type."},
        {"Sharpen", "acme", "Invalid Type."}, // a package is no type
    };
    const size_t before = Saw->GetProcedures().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name + std::string(" ") + c.ReturnType);
        Boxes.clear();
        TfrmMethods form(nullptr, Saw.get(), acPublic, c.Name);
        form.show();
        if (std::string(c.ReturnType) != "-") {
            form.ReturnType->click();
            form.TypesList->SetSelected(*c.ReturnType ? Node(form.TypesList, c.ReturnType) : nullptr);
        }
        form.OKBtn->setFocus();
        form.OKBtn->click();
        ASSERT_EQ(Boxes.size(), 1u);
        if (std::string(c.Error).ends_with('.')) {
            EXPECT_EQ(Boxes[0].Text, c.Error);
        } else {
            EXPECT_EQ(Boxes[0].Text.rfind("Invalid Name. ", 0), 0u) << Boxes[0].Text;
            EXPECT_NE(Boxes[0].Text.find("cannot be used: " + std::string(c.Error) + "."), std::string::npos)
                << Boxes[0].Text;
        }
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_EQ(Boxes[0].Buttons, static_cast<TMsgDlgButtons>(mbOK));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), mrNone);
        EXPECT_EQ(form.focusWidget(), form.MethodName);
        EXPECT_EQ(form.CreatedProcedure(), nullptr);
    }
    EXPECT_EQ(Saw->GetProcedures().size(), before);
}

TEST_F(TMethodDialogsTest, EnterInTheNameActsAsOK)
{
    TfrmMethods form(nullptr, Saw.get(), acPublic, "Hone");
    form.show();
    QTest::keyClick(form.MethodName, Qt::Key_Return);
    EXPECT_EQ(form.result(), mrOk);
    ASSERT_NE(form.CreatedProcedure(), nullptr);
    EXPECT_EQ(form.CreatedProcedure()->GetName(), "Hone");
}

TEST_F(TMethodDialogsTest, CancelledParametersAddNoMethod)
{
    const size_t before = Saw->GetProcedures().size();
    // One parameter taken, then the next round cancelled.
    AnswerRounds({Parameter("depth", "Integer", false, "Next"), CancelParameters()});
    EXPECT_EQ(Create("Drill", "", true), nullptr);
    EXPECT_EQ(Runs, 2);
    EXPECT_EQ(Saw->GetProcedures().size(), before);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMethodDialogsTest, ParametersNowGivesTheMethodItsParameters)
{
    AnswerRounds({Parameter("depth", "Integer", false, "Next"), Parameter("label", "String", false, "Finish")});
    TMosProcedure* created = Create("Drill", "", true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Runs, 2);
    EXPECT_EQ(Parameters(created), (std::vector<std::string>{"depth:Integer:4", "label:String:6"}));
}

// The unit has the constructor Saw() and cut(Integer).
TEST_F(TMethodDialogsTest, TheSameNameAndParameterTypesAreRefusedConstructorsIncluded)
{
    const struct {
        const char* Name;
        std::vector<TRound> Rounds;
        bool Added;
    } cases[] = {
        {"Create", {Parameter("", "", false, "Finish")}, false},                 // a second Saw()
        {"Create", {Parameter("size", "Integer", false, "Finish")}, true},       // Saw(Integer)
        {"cut", {Parameter("length", "Integer", false, "Finish")}, false},       // cut(Integer) again
        {"cut", {Parameter("length", "String", false, "Finish")}, true},         // cut(String)
        {"cut", {Parameter("length", "Integer", true, "Finish")}, true},         // cut(Integer[])
        {"cut", {Parameter("", "", false, "Finish")}, true},                     // cut()
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name + std::string(" ") + std::to_string(&c - cases));
        Boxes.clear();
        const size_t before = Saw->GetProcedures().size();
        AnswerRounds(c.Rounds);
        TMosProcedure* created = Create(c.Name, "", true);
        EXPECT_EQ(created != nullptr, c.Added);
        EXPECT_EQ(Saw->GetProcedures().size(), before + (c.Added ? 1 : 0));
        if (c.Added) {
            EXPECT_TRUE(Boxes.empty());
            Saw->RemoveProcedure(created);
            continue;
        }
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "Duplicate procedure parameters are not allowed.");
        EXPECT_EQ(Boxes[0].Type, mtError);
    }
}

TEST_F(TMethodDialogsTest, WithoutParametersADuplicateIsRefusedToo)
{
    ASSERT_NE(Create("Hone"), nullptr);
    EXPECT_EQ(Create("Hone"), nullptr);
    // The constructor Saw() is there from the start.
    EXPECT_EQ(Create("Create"), nullptr);
    EXPECT_EQ(Boxes.size(), 2u);
}

TEST_F(TMethodDialogsTest, CancelCreatesNothing)
{
    const size_t before = Saw->GetProcedures().size();
    TfrmMethods form(nullptr, Saw.get(), acPublic, "Hone");
    SetModalAnswerer([](QWidget& widget) {
        dynamic_cast<TfrmMethods&>(widget).CancelBtn->click();
        return dynamic_cast<TfrmMethods&>(widget).result();
    });
    EXPECT_EQ(ShowModal(form), mrCancel);
    EXPECT_EQ(form.CreatedProcedure(), nullptr);
    EXPECT_EQ(Saw->GetProcedures().size(), before);
}

// Without an answerer: the parameter rounds run their own modal loops
// inside the method dialog's OK.
TEST_F(TMethodDialogsTest, RealModalLoopsRunTheParameterRoundsInside)
{
    TfrmMethods form(nullptr, Saw.get(), acPublic, "Drill");
    form.AddParameters->setChecked(true);
    int rounds = 0;
    int waits = 0;
    std::function<void()> answer = [&] {
        auto* parameters = dynamic_cast<TfrmParameter*>(QApplication::activeModalWidget());
        if (!parameters || !parameters->isVisible()) {
            // Never wait for ever: give up the loops.
            if (++waits > 500) {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            QTimer::singleShot(5, answer);
            return;
        }
        ++rounds;
        parameters->ParameterName->setText(rounds == 1 ? "depth" : "");
        parameters->TypesList->SetSelected(Node(parameters->TypesList, "Integer"));
        (rounds == 1 ? parameters->Next : parameters->Ok)->click();
        if (rounds == 1)
            QTimer::singleShot(5, answer);
    };
    QTimer::singleShot(0, &form, [&] {
        QTimer::singleShot(5, answer);
        form.OKBtn->click();
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_EQ(rounds, 2);
    ASSERT_NE(form.CreatedProcedure(), nullptr);
    EXPECT_EQ(Parameters(form.CreatedProcedure()), (std::vector<std::string>{"depth:Integer:4"}));
}

// ------------------------------------------------------------ TfrmParameter

TEST_F(TMethodDialogsTest, NextTwiceThenFinishWithAnEmptyNameAddsTwoParameters)
{
    TMosProcedure* procedure = Saw->CreateProcedure("plane", "plane", false, false, acPublic, nullptr);
    TfrmParameter form(nullptr, procedure);
    EXPECT_EQ(FromQString(form.windowTitle()), "Create a new method parameter");
    EXPECT_EQ(FromQString(form.Ok->text()), "Finish");
    EXPECT_EQ(FromQString(form.Next->text()), "Next >>");
    EXPECT_EQ(form.TypesList->GetSelected(), nullptr);
    EXPECT_EQ(TopTexts(form.TypesList), (std::vector<std::string>{"Boolean", "Byte", "Character", "Short", "Integer",
                                                                  "Float", "String", "acme"}));
    std::vector<std::string> seenAtStart;
    const auto start = [&seenAtStart](TRound round) -> TRound {
        return [&seenAtStart, round](QWidget& widget) {
            auto& f = dynamic_cast<TfrmParameter&>(widget);
            seenAtStart.push_back(FromQString(f.ParameterName->text()) + (f.Array->isChecked() ? "[]" : ""));
            return round(widget);
        };
    };
    AnswerRounds({start(Parameter("depth", "Float", true, "Next")),
                  start(Parameter("kind", "acme.Colors", false, "Next")), start(Parameter("", "", false, "Finish"))});
    EXPECT_EQ(form.Execute(), mrOk);
    EXPECT_EQ(Runs, 3);
    // Each round after an added parameter starts cleared.
    EXPECT_EQ(seenAtStart, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(Parameters(procedure), (std::vector<std::string>{"depth:Float:5[]", "kind:acme.Colors:8"}));
    EXPECT_EQ(procedure->GetParameterTypes(), "F[] acme.Colors");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TMethodDialogsTest, ParameterDialogRefusesWithItsMessagesAndStaysOpen)
{
    const struct {
        const char* Name;
        const char* Type;
        const char* Button;
        const char* Error;
    } cases[] = {
        {"", "Integer", "Next", "Invalid Name. The name cannot be used: a name is needed."},
        {"9lives", "Integer", "Next", "Invalid Name. The name cannot be used: it begins with a digit."},
        {"9lives", "Integer", "Finish", "Invalid Name. The name cannot be used: it begins with a digit."},
        {"class", "Integer", "Next", "Invalid Name. The name cannot be used: it is a Java word."},
        {"new", "Integer", "Finish", "Invalid Name. The name cannot be used: it is a Java word."},
        {"depth", "", "Next", "Invalid type."},
        {"depth", "acme", "Next", "Invalid type."},
        {"depth", "", "Finish", "Invalid type."},
        {"depth", "acme", "Finish", "Invalid type."},
        {"length", "Integer", "Finish", "Duplicate variable names are not allowed"},
        {"length", "String", "Next", "Duplicate variable names are not allowed"},
    };
    TMosProcedure* cut = Saw->GetProcedures().back();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Type + " " + c.Button);
        Boxes.clear();
        TfrmParameter form(nullptr, cut);
        form.show();
        Parameter(c.Name, c.Type, false, c.Button)(form);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.Error);
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), mrNone);
        EXPECT_EQ(form.focusWidget(), form.ParameterName);
        EXPECT_EQ(FromQString(form.ParameterName->text()), c.Name);
    }
    EXPECT_EQ(Parameters(cut), (std::vector<std::string>{"length:Integer:4"}));
}

TEST_F(TMethodDialogsTest, ParameterDialogCancelAddsNothing)
{
    TMosProcedure* cut = Saw->GetProcedures().back();
    TfrmParameter form(nullptr, cut);
    AnswerRounds({CancelParameters()});
    EXPECT_EQ(form.Execute(), mrCancel);
    EXPECT_EQ(Parameters(cut).size(), 1u);
}

// The method dialog refuses a name exactly when javac refuses the method
// it becomes (blanks made "_"): every Java word, and names that only look
// like one are taken.
TEST_F(TMethodDialogsTest, AMethodNameIsRefusedExactlyWhenJavaCannotTakeIt)
{
    const std::vector<std::string> names = {
        "abstract", "assert",  "boolean",   "break",     "byte",      "case",       "catch",     "char",
        "class",    "const",   "continue",  "default",   "do",        "double",     "else",      "enum",
        "extends",  "false",   "final",     "finally",   "float",     "for",        "goto",      "if",
        "implements", "import", "instanceof", "int",     "interface", "long",       "native",    "new",
        "null",     "package", "private",   "protected", "public",    "return",     "short",     "static",
        "strictfp", "super",   "switch",    "synchronized", "this",   "throw",      "throws",    "transient",
        "true",     "try",     "void",      "volatile",  "while",     "Class",      "klass",     "classes",
        "my class", "New",     "var",       "record",    "a class"};
    std::vector<std::string> declarations;
    for (const std::string& name : names)
        declarations.push_back("void " + SanitizeIdentifier(name) + "() {}");
    const std::vector<bool> taken = JavacTakesEach(declarations);
    ASSERT_EQ(taken.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(MethodNameProblem(names[i]).empty(), taken[i]) << MethodNameProblem(names[i]);
        if (!taken[i]) {
            EXPECT_EQ(MethodNameProblem(names[i]), "it is a Java word");
        }
    }
}
