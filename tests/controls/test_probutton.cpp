#include <QDialog>

#include "controls/probutton.h"
#include "controlstest.h"
#include "foundation/browsefolder.h"
#include "platform/ui/form.h"
#include "platform/ui/panel.h"

namespace {

class TProButtonTest : public TControlsTest {
protected:
    void TearDown() override
    {
        SetHelpContextHandler({});
        TControlsTest::TearDown();
    }
};

struct TKindCase {
    TProButtonKind Kind;
    int Resource;
    const char* Caption; // UTF-8
    int ModalResult;
    bool Default;
    bool Cancel;
};

TEST_F(TProButtonTest, KindsGiveCaptionResultDefaultAndCancel)
{
    const TKindCase cases[] = {
        {pbkOk, 30100, "OK", 1, true, false},
        {pbkCancel, 30101, "Cancel", 2, false, true},
        {pbkCancelRus, 30130, "Отмена", 2, false, true},
        {pbkHelpUkr, 30161, "&Довідка", 0, false, false},
        {pbkYesFr, 30193, "&Oui", 6, true, false},
        {pbkNoPor, 30304, "&Não", 7, false, true},
        {pbkRetryFr, 30197, "&Réessayer", 4, false, false},
        {pbkPrevFr, 30201, "< &Précédent", 0, false, false},
        {pbkDone, 30110, "&Done", 9, true, false},
        {pbkNextRus, 30141, "&Далее >", 0, true, false},
        {pbkFinish, 30113, "&Finish", 10, true, false},
        {pbkFinishUkr, 30172, "&Завершити", 10, true, false},
        {pbkFinishPor, 30313, "&Concluir", 10, true, false},
    };
    for (const TKindCase& c : cases) {
        const TProButtonKindInfo& info = ProButtonKindInfo(c.Kind);
        EXPECT_EQ(info.CaptionResource, c.Resource) << c.Caption;
        TProButton button(Host.get());
        button.SetKind(c.Kind);
        EXPECT_EQ(button.GetKind(), c.Kind) << c.Caption;
        EXPECT_EQ(button.text(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(button.GetModalResult(), c.ModalResult) << c.Caption;
        EXPECT_EQ(button.GetDefault(), c.Default) << c.Caption;
        EXPECT_EQ(button.GetCancel(), c.Cancel) << c.Caption;
        EXPECT_FALSE(button.IsCaptionStored()) << c.Caption;
        EXPECT_FALSE(button.IsDefaultStored()) << c.Caption;
    }
    EXPECT_EQ(pbkFinishPor, 66);
}

TEST_F(TProButtonTest, LatinCaptionsKeepTheirAccentsInTheProgramsText)
{
    TProButton button(Host.get());
    button.SetKind(pbkRetryFr);
    EXPECT_EQ(button.GetCaption(), "&R\xe9" "essayer"); // Latin-1
    button.SetKind(pbkCancelRus);
    EXPECT_EQ(button.text(), QString::fromUtf8("Отмена")); // Cyrillic only in Qt's text
}

TEST_F(TProButtonTest, ChangedModalResultMakesTheKindCustom)
{
    TProButton button(Host.get());
    button.SetKind(pbkYesFr);
    button.SetModalResult(1);
    EXPECT_EQ(button.GetKind(), pbkCustom);
    EXPECT_TRUE(button.IsDefaultStored());
    EXPECT_TRUE(button.IsCaptionStored());
    button.SetKind(pbkNo);
    button.SetDefault(true);
    EXPECT_EQ(button.GetKind(), pbkCustom);
}

TEST_F(TProButtonTest, OwnCaptionIsKeptWhileLoading)
{
    TProButton button(Host.get());
    button.SetCaption("Mine");
    button.BeginLoading();
    button.SetKind(pbkAbort);
    button.Loaded();
    EXPECT_EQ(button.GetCaption(), "Mine");
    EXPECT_TRUE(button.IsCaptionStored());
    EXPECT_EQ(button.GetModalResult(), 3);
}

TEST_F(TProButtonTest, HelpKindShowsTheNearestHelpContextInsteadOfClicking)
{
    TCustomPanel panel(Host.get());
    panel.SetHelpContext(12);
    auto* button = new TProButton(&panel);
    button->SetKind(pbkHelpFr);
    int clicks = 0;
    int shown = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    SetHelpContextHandler([&](int context) { shown = context; });
    button->click();
    EXPECT_EQ(shown, 12);
    EXPECT_EQ(clicks, 0);
    button->SetHelpContext(7); // the button itself comes first
    button->click();
    EXPECT_EQ(shown, 7);
    panel.SetHelpContext(0);
    button->SetHelpContext(0);
    shown = 0;
    button->click(); // no context anywhere: the ordinary click
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TProButtonTest, CloseKindClosesTheParentForm)
{
    TForm<> form;
    auto* button = new TProButton(&form);
    button->SetKind(pbkCloseUkr);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    button->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(clicks, 0);
    // Not on a form: the ordinary click.
    TProButton loose(Host.get());
    loose.SetKind(pbkClose);
    loose.OnClick = [&](TObject*) { ++clicks; };
    ShowHost();
    loose.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Host->isVisible());
}

TEST_F(TProButtonTest, ModalResultAndCancelEndTheDialog)
{
    QDialog dialog;
    auto* yes = new TProButton(&dialog);
    yes->SetKind(pbkYes);
    auto* no = new TProButton(&dialog);
    no->SetKind(pbkNo);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    yes->click();
    EXPECT_EQ(dialog.result(), 6);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), 7); // the cancel button, not a plain rejection
}

class TProSpeedButtonTest : public TControlsTest {};

TEST_F(TProSpeedButtonTest, HeldButtonRepeatsItsClickUntilReleased)
{
    ShowHost();
    auto* b = new TProSpeedButton(Host.get());
    b->setGeometry(0, 0, 40, 30);
    b->show();
    b->SetRepeatEnabled(true);
    b->SetRepeatInitInterval(20);
    b->SetRepeatInterval(10);
    EXPECT_FALSE(b->GetAllowTimer());
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(WaitForEvent("two repeated clicks", [&] { return clicks >= 2; }));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    const int released = clicks;
    QTest::qWait(100);
    EXPECT_EQ(clicks, released);
}

TEST_F(TProSpeedButtonTest, WithoutRepeatAHeldButtonClicksOnceOnRelease)
{
    ShowHost();
    auto* b = new TProSpeedButton(Host.get());
    b->setGeometry(0, 0, 40, 30);
    b->show();
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(600);
    EXPECT_EQ(clicks, 0);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST_F(TProSpeedButtonTest, FailingClickStopsTheRepeat)
{
    ShowHost();
    auto* b = new TProSpeedButton(Host.get());
    b->setGeometry(0, 0, 40, 30);
    b->show();
    b->SetRepeatEnabled(true);
    b->SetRepeatInitInterval(10);
    b->SetRepeatInterval(10);
    int clicks = 0;
    int errors = 0;
    b->OnClick = [&](TObject*) {
        ++clicks;
        throw Exception("stop");
    };
    SetOnException([&](const std::exception&) { ++errors; });
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(WaitForEvent("the click's error", [&] { return errors == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(errors, 1);
    SetOnException({});
    b->OnClick = nullptr;
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace
