// A name (or a text to find) typed into a dialog is the program's Latin-1
// text: one holding a character beyond it (Greek, Chinese, Arabic) is
// refused where it is typed, by a box that names it as typed, and nothing
// is made of it; a name of Latin-1 letters is taken whole.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "flowchart/variabledialogs.h"
#include "ide/frmmethods.h"
#include "ide/frmparameter.h"
#include "ide/newunit.h"
#include "ide/tdescription.h"
#include "model/newapplet.h"
#include "model/newapplication.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/finddialog.h"
#include "platform/ui/qtstring.h"
#include "tests/flowchart/typedtext.h"
#include "tests/ide/classwizardtest.h"

namespace {

// What a dialog did with the typed name: closed with OK or not, and what
// it made of the name ("" when nothing).
struct TTaken {
    bool ClosedWithOk = false;
    std::string Made;
};

// What a dialog closed with OK holds in the box; nothing when it stayed.
TTaken Closed(const QDialog& form, const QLineEdit* box)
{
    const bool ok = form.result() == mrOk;
    return TTaken{ok, ok ? FromQString(box->text()) : ""};
}

// The new application's dialog with one of its boxes typed and OK pressed.
TTaken NewApplication(QLineEdit* TfrmNewApplication::*box, const QString& typed)
{
    TfrmNewApplication form(nullptr);
    form.edApplicationName->setText("Lathe");
    TypeOrPaste(form.*box, typed, false);
    form.BitBtn1->click();
    const TTaken taken = Closed(form, form.*box);
    form.BitBtn2->click(); // a dialog that stayed closes only so
    return taken;
}

// A dialog with the name typed into its box and OK pressed.
struct TNameBox {
    const char* Dialog;
    std::function<TTaken(const QString& typed)> TypeAndPressOk;
    // False where a Java method's rule, or the program's class files' names,
    // take ASCII letters only.
    bool TakesAccentedLetters = true;
};

class TTypedNamesTest : public TClassWizardTest {
protected:
    void SetUp() override
    {
        TClassWizardTest::SetUp();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request.Text);
            return mrOk;
        });
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        TClassWizardTest::TearDown();
    }

    std::vector<TNameBox> NameBoxes()
    {
        return {
            {"new unit",
             [](const QString& typed) {
                 TNewUnit form(nullptr, false);
                 TypeOrPaste(form.UnitName, typed, false);
                 form.OKBtn->click();
                 return Closed(form, form.UnitName);
             }},
            {"new Java class's package",
             [](const QString& typed) {
                 TNewUnit form(nullptr, true);
                 form.UnitName->setText("Lathe");
                 TypeOrPaste(form.PackageName, typed, false);
                 form.OKBtn->click();
                 return Closed(form, form.PackageName);
             }},
            {"new method",
             [this](const QString& typed) {
                 TfrmMethods form(nullptr, Saw.get(), acPublic, "");
                 TypeOrPaste(form.MethodName, typed, false);
                 form.OKBtn->click();
                 const TMosProcedure* made = form.CreatedProcedure();
                 return TTaken{form.result() == mrOk, made ? made->GetCaption() : ""};
             },
             false},
            {"method parameter",
             [this](const QString& typed) {
                 TMosProcedure* procedure = Saw->CreateProcedure("plane", "plane", false, false, acPublic, nullptr);
                 TfrmParameter form(nullptr, procedure);
                 TypeOrPaste(form.ParameterName, typed, false);
                 form.TypesList->SetSelected(Node(form.TypesList, "Integer"));
                 form.Ok->click();
                 const std::vector<std::string> made = Parameters(procedure);
                 return TTaken{form.result() == mrOk, made.empty() ? "" : made.front()};
             },
             false},
            {"new applet",
             [](const QString& typed) {
                 TfrmNewApplet form(nullptr);
                 TypeOrPaste(form.edAppletName, typed, false);
                 form.OkBtn->click();
                 return Closed(form, form.edAppletName);
             },
             false},
            {"new application",
             [](const QString& typed) { return NewApplication(&TfrmNewApplication::edApplicationName, typed); },
             false},
            {"new application's window title",
             [](const QString& typed) { return NewApplication(&TfrmNewApplication::edTitle, typed); }},
            {"native type variable",
             [](const QString& typed) {
                 TfrmAddNative form(nullptr);
                 TypeOrPaste(form.edName, typed, false);
                 form.BitBtn1->click();
                 return Closed(form, form.edName);
             }},
            {"array variable",
             [](const QString& typed) {
                 TfrmAddArray form(nullptr);
                 form.show();
                 TypeOrPaste(form.edName, typed, false);
                 form.tvTypes->SetSelected(form.tvTypes->Items().GetFirstNode());
                 form.BitBtn1->click();
                 return Closed(form, form.edName);
             }},
            {"unit description",
             [](const QString& typed) {
                 TTDescription form(nullptr);
                 TypeOrPaste(form.Description, typed, false);
                 form.OKBtn->click();
                 return Closed(form, form.Description);
             }},
            {"text to find",
             [](const QString& typed) {
                 TFindDialog form(nullptr);
                 bool sought = false;
                 form.OnFind = [&sought](TFindDialog&) { sought = true; };
                 TypeOrPaste(form.findChild<QLineEdit*>(), typed, false);
                 for (QPushButton* button : form.findChildren<QPushButton*>())
                     if (button->text() == "&Find Next")
                         button->click();
                 return TTaken{sought, sought ? form.GetFindText() : ""};
             }},
        };
    }

    std::vector<std::string> Boxes;
};

} // namespace

TEST_F(TTypedNamesTest, ANameBeyondLatin1IsRefusedWhereTypedNamingItAsTyped)
{
    const std::vector<QString> names{
        QString::fromUtf8("\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1"),
        QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd"),
        QString::fromUtf8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"),
        QString::fromUtf8("caf\xc3\xa9\xce\xa9"),
    };
    for (const TNameBox& box : NameBoxes()) {
        for (const QString& typed : names) {
            SCOPED_TRACE(std::string(box.Dialog) + ": " + typed.toStdString());
            Boxes.clear();
            const TTaken taken = box.TypeAndPressOk(typed);
            EXPECT_FALSE(taken.ClosedWithOk);
            EXPECT_EQ(taken.Made, "");
            EXPECT_EQ(Boxes.size(), 1u);
            if (Boxes.size() != 1)
                continue;
            const QString shown = EscapedToQString(Boxes.front());
            EXPECT_TRUE(shown.contains("\"" + typed + "\" cannot be used")) << shown.toStdString();
            EXPECT_TRUE(shown.contains("Latin-1")) << shown.toStdString();
        }
    }
}

TEST_F(TTypedNamesTest, ANameOfLatin1LettersIsTakenWhole)
{
    for (const TNameBox& box : NameBoxes()) {
        SCOPED_TRACE(box.Dialog);
        Boxes.clear();
        const QString typed = box.TakesAccentedLetters ? QString::fromUtf8("Caf\xc3\xa9" "Cr\xc3\xa8me") : "CafeCreme";
        const TTaken taken = box.TypeAndPressOk(typed);
        EXPECT_EQ(taken.Made.find(FromQString(typed)), 0u) << taken.Made;
        EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    }
}
