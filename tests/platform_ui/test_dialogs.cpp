#include <QDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/formposition.h"
#include "uitest.h"

namespace {

// Acts on the modal window once its loop runs, as a user would.
class TWhenModal {
public:
    explicit TWhenModal(std::function<void(QWidget&)> act) : Act(std::move(act))
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                Timer.stop();
                Act(*modal);
            }
        });
        Timer.start(5);
    }

private:
    std::function<void(QWidget&)> Act;
    QTimer Timer;
};

struct TBoxCase {
    const char* Name;
    std::function<int()> Call;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    std::string Caption;
};

} // namespace

TEST_F(TUiTest, EachPurposeShowsItsBoxAndReturnsTheAnswer)
{
    SetApplicationTitle("Korvex");
    const TBoxCase cases[] = {
        {"confirm", [] { return ConfirmDialog("Save changes?"); }, mtConfirmation, mbYes | mbNo | mbCancel, "Confirm"},
        {"yes/no", [] { return AskYesNo("Save changes?"); }, mtConfirmation, mbYes | mbNo, "Confirm"},
        {"error", [] { ShowError("Save changes?"); return int(mrNo); }, mtError, mbOK, "Error"},
        {"abort", [] { ShowErrorAbort("Save changes?"); return int(mrNo); }, mtError, mbAbort, "Error"},
        {"information", [] { ShowInformation("Save changes?"); return int(mrNo); }, mtInformation, mbOK,
         "Information"},
        {"message", [] { ShowMessage("Save changes?"); return int(mrNo); }, mtCustom, mbOK, "Korvex"},
        {"warning", [] { return MessageDlg("Save changes?", mtWarning, mbYes | mbNo); }, mtWarning,
         mbYes | mbNo, "Warning"},
        {"custom", [] { return MessageDlg("Save changes?", mtCustom, mbOK); }, mtCustom, mbOK, "Korvex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Requests.clear();
        AnswerWith(mrNo);
        EXPECT_EQ(c.Call(), mrNo);
        ASSERT_EQ(Requests.size(), 1u);
        EXPECT_EQ(Requests[0].Type, c.Type);
        EXPECT_EQ(Requests[0].Buttons, c.Buttons);
        EXPECT_EQ(Requests[0].Caption, c.Caption);
        EXPECT_EQ(Requests[0].Text, "Save changes?");
        EXPECT_FALSE(Requests[0].IsInput);
    }
}

TEST_F(TUiTest, InputQueryTakesTheValueOnlyOnOk)
{
    SetDialogAnswerer([this](TDialogRequest& request) {
        Requests.push_back(request);
        request.Value = "secret";
        return int(mrOk);
    });
    std::string value = "old";
    EXPECT_TRUE(InputQuery("Password", "Enter Password", value));
    EXPECT_EQ(value, "secret");
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_TRUE(Requests[0].IsInput);
    EXPECT_EQ(Requests[0].Caption, "Password");
    EXPECT_EQ(Requests[0].Text, "Enter Password");
    EXPECT_EQ(Requests[0].Value, "old");

    SetDialogAnswerer([](TDialogRequest& request) {
        request.Value = "typed, then cancelled";
        return int(mrCancel);
    });
    value = "old";
    EXPECT_FALSE(InputQuery("Password", "Enter Password", value));
    EXPECT_EQ(value, "old");
    EXPECT_EQ(InputBox("Password", "Enter Password", "default"), "default");
}

TEST_F(TUiTest, RealMessageBoxShowsTypeCaptionAndButtonsAndReturnsTheClick)
{
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    TWhenModal user([&](QWidget& modal) {
        auto& box = dynamic_cast<QMessageBox&>(modal);
        caption = box.windowTitle();
        text = box.text();
        icon = box.icon();
        buttons = box.standardButtons();
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ConfirmDialog("Save changes to unit: Main?"), mrNo);
    EXPECT_EQ(caption, "Confirm");
    EXPECT_EQ(text, "Save changes to unit: Main?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST_F(TUiTest, RealMessageBoxButtonWithoutQtCounterpart)
{
    TWhenModal user([](QWidget& modal) {
        for (auto* button : modal.findChildren<QPushButton*>()) {
            if (button->text() == "&All")
                button->click();
        }
    });
    EXPECT_EQ(MessageDlg("Replace?", mtConfirmation, mbYes | mbAll), mrAll);
}

TEST_F(TUiTest, RealInputBoxGivesTheTypedLatin1Text)
{
    TWhenModal user([](QWidget& modal) {
        auto& dialog = dynamic_cast<QInputDialog&>(modal);
        dialog.setTextValue(dialog.textValue() + QString::fromUtf8("\u00e9"));
        dialog.accept();
    });
    std::string value = "caf";
    EXPECT_TRUE(InputQuery("Name", "Enter a name", value));
    EXPECT_EQ(value, "caf\xE9");
}

// The window manager cuts a title wider than its window ("New C... cation"),
// and gives a window it may resize a grip strip below the buttons.
TEST_F(TUiTest, RealInputBoxIsWideEnoughForItsTitleAndOfFixedSize)
{
    int width = 0;
    QSize least, most;
    TWhenModal user([&](QWidget& modal) {
        width = modal.width();
        least = modal.minimumSize();
        most = modal.maximumSize();
        dynamic_cast<QDialog&>(modal).reject();
    });
    std::string value;
    EXPECT_FALSE(InputQuery("New Console Application", "Application Name", value));
    EXPECT_GE(width, TitleWidth("New Console Application"));
    EXPECT_EQ(least, most);
    EXPECT_EQ(least.width(), width);
}

// A form of fixed size grows to its title's width only, keeping its height.
TEST_F(TUiTest, AFixedFormWidensForItsTitleAndKeepsItsHeight)
{
    const struct {
        const char* Title;
        int Width;
    } cases[] = {{"Create a new method parameter of a long name", 200}, {"Ok", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        QDialog form;
        form.setWindowTitle(c.Title);
        form.setFixedSize(c.Width, 100);
        QSize shown;
        SetModalAnswerer([&](QWidget& widget) {
            shown = widget.size();
            return int(mrCancel);
        });
        ShowModal(form);
        EXPECT_EQ(shown.width(), std::max(c.Width, TitleWidth(c.Title)));
        EXPECT_EQ(shown.height(), 100);
    }
    SetModalAnswerer({});
}

TEST_F(TUiTest, ModalAnswererFillsTheFormInsteadOfALoop)
{
    QDialog form;
    auto* name = new QLineEdit(&form);
    name->setObjectName("edName");
    QWidget* seen = nullptr;
    SetModalAnswerer([&](QWidget& shown) {
        seen = &shown;
        shown.findChild<QLineEdit*>("edName")->setText("Main");
        return int(mrOk);
    });
    EXPECT_EQ(ShowModal(form), mrOk);
    EXPECT_EQ(seen, &form);
    EXPECT_EQ(name->text(), "Main");
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TUiTest, RealModalLoopGivesTheFormsResultAndCancelOnClose)
{
    QDialog form;
    {
        TWhenModal user([&](QWidget&) { form.done(mrYes); });
        EXPECT_EQ(ShowModal(form), mrYes);
    }
    {
        TWhenModal user([&](QWidget&) { form.reject(); }); // the close box
        EXPECT_EQ(ShowModal(form), mrCancel);
    }
}

TEST_F(TUiTest, OkCancelRowClosesWithItsButtonsOrRunsTheOwnOkCheck)
{
    struct TCase {
        bool OwnCheck;
        bool CheckPasses;
        int Expected; // -1: still open after OK
    };
    for (const TCase c : {TCase{false, false, mrOk}, TCase{true, true, mrOk}, TCase{true, false, -1}}) {
        QDialog form;
        auto* ok = new QPushButton("OK", &form);
        auto* cancel = new QPushButton("Cancel", &form);
        int checks = 0;
        std::function<void()> check;
        if (c.OwnCheck)
            check = [&] {
                ++checks;
                if (c.CheckPasses)
                    form.done(mrOk);
            };
        QHBoxLayout* row = OkCancelRow(form, *ok, *cancel, check);
        (new QVBoxLayout(&form))->addLayout(row);
        ASSERT_EQ(row->count(), 3);
        EXPECT_NE(row->itemAt(0)->spacerItem(), nullptr); // right-aligned
        EXPECT_EQ(row->itemAt(1)->widget(), ok);
        EXPECT_EQ(row->itemAt(2)->widget(), cancel);
        {
            TWhenModal user([&](QWidget&) {
                ok->click();
                if (form.isVisible())
                    cancel->click();
            });
            const int result = ShowModal(form);
            EXPECT_EQ(result, c.Expected == -1 ? int(mrCancel) : c.Expected) << c.OwnCheck << c.CheckPasses;
        }
        EXPECT_EQ(checks, c.OwnCheck ? 1 : 0);
    }
}

TEST_F(TUiTest, ProcessMessagesWithoutInputRunsPostedWork)
{
    bool ran = false;
    QMetaObject::invokeMethod(App.get(), [&] { ran = true; }, Qt::QueuedConnection);
    ProcessMessagesWithoutInput();
    EXPECT_TRUE(ran);
}
