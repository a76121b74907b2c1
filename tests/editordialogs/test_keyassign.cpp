// The key-capture field and the two-step key-pair wizard.
#include <QPushButton>
#include <QTest>

#include "dialogstest.h"
#include "editor/engine/shortcuttext.h"
#include "editordialogs/aboutcomponent.h"
#include "editordialogs/keyassign.h"

namespace {

class TKeyAssignTest : public TDialogsTest {
protected:
    void SetUp() override
    {
        TDialogsTest::SetUp();
        Dialog = std::make_unique<TKeyAssignDialog>();
    }
    void TearDown() override
    {
        Dialog.reset();
        TDialogsTest::TearDown();
    }
    // Runs the wizard; during the modal run, step does what the user does.
    bool Run(TShortCut& key1, TShortCut& key2, TKeyPairStyle style, const std::function<int()>& step)
    {
        Answer = [&](QWidget&) { return step(); };
        return Dialog->Execute(key1, key2, "Cursor left", "first", "second", style);
    }
    void ShowDialog()
    {
        Dialog->show();
        Dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    }

    std::unique_ptr<TKeyAssignDialog> Dialog;
};

TEST_F(TKeyAssignTest, NextAndFinishNeedAFirstKey)
{
    Dialog->FormShow();
    EXPECT_EQ(Dialog->NextButton->text(), "Next >");
    EXPECT_FALSE(Dialog->NextButton->isEnabled());
    EXPECT_FALSE(Dialog->BackButton->isEnabled());
    Dialog->NextClick();
    EXPECT_EQ(Dialog->GetStep(), 1);
    Dialog->Key1->SetShortCut(ShortCut('K', ssCtrl));
    EXPECT_TRUE(Dialog->NextButton->isEnabled());
    EXPECT_TRUE(Dialog->ClearKey1Button->isEnabled());
    Dialog->NextClick();
    EXPECT_EQ(Dialog->GetStep(), 2);
    EXPECT_EQ(Dialog->NextButton->text(), "Finish");
    EXPECT_TRUE(Dialog->BackButton->isEnabled());
    EXPECT_FALSE(Dialog->ClearKey2Button->isEnabled());
    Dialog->ClearKey1Click();
    EXPECT_FALSE(Dialog->NextButton->isEnabled());
    Dialog->NextClick(); // Finish, disabled: nothing
    EXPECT_EQ(Dialog->result(), 0);
    Dialog->BackClick();
    EXPECT_EQ(Dialog->GetStep(), 1);
}

TEST_F(TKeyAssignTest, TabPressedInAKeyFieldIsTheKey)
{
    Dialog->FormShow();
    ShowDialog();
    Dialog->Key1->setFocus();
    QTest::keyClick(Dialog->Key1, Qt::Key_Tab);
    EXPECT_EQ(Dialog->Key1->text(), "Tab");
    EXPECT_EQ(Dialog->Key1->GetShortCut(), VK_TAB);
    EXPECT_TRUE(Dialog->Key1->hasFocus());
    QTest::keyClick(Dialog->Key1, Qt::Key_Escape);
    EXPECT_TRUE(Dialog->isVisible()) << "Escape closed the wizard";
    EXPECT_EQ(Dialog->Key1->text(), "Esc");
}

TEST_F(TKeyAssignTest, KeyPressesGiveShortcutsThatReadBack)
{
    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        TShortCut Value;
        const char* Text;
    };
    const TCase cases[] = {
        {Qt::Key_F3, Qt::ShiftModifier, static_cast<TShortCut>(scShift | VK_F3), "Shift+F3"},
        {Qt::Key_J, Qt::ControlModifier, static_cast<TShortCut>(scCtrl | 'J'), "Ctrl+J"},
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN, "Enter"},
        {Qt::Key_Left, Qt::AltModifier, static_cast<TShortCut>(scAlt | VK_LEFT), "Alt+Left"},
        {Qt::Key_Backtab, Qt::ShiftModifier, static_cast<TShortCut>(scShift | VK_TAB), "Shift+Tab"},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, static_cast<TShortCut>(scShift | scCtrl | VK_DELETE),
         "Shift+Ctrl+Del"},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT, "PgDn"},
        {Qt::Key_Space, Qt::ControlModifier, static_cast<TShortCut>(scCtrl | VK_SPACE), "Ctrl+Space"},
        {Qt::Key_Up, Qt::NoModifier, VK_UP, "Up"},
        {Qt::Key_Backspace, Qt::AltModifier, static_cast<TShortCut>(scAlt | VK_BACK), "Alt+BkSp"},
    };
    Dialog->FormShow();
    ShowDialog();
    Dialog->Key1->setFocus();
    for (const TCase& c : cases) {
        QTest::keyClick(Dialog->Key1, c.Key, c.Modifiers);
        EXPECT_EQ(Dialog->Key1->GetShortCut(), c.Value) << c.Text;
        EXPECT_EQ(Dialog->Key1->text().toStdString(), c.Text);
        EXPECT_EQ(TextToShortCut(c.Text), c.Value) << c.Text;
    }
    // A modifier alone names no key: the field keeps its key.
    QTest::keyClick(Dialog->Key1, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(Dialog->Key1->text(), "Alt+BkSp");
}

TEST_F(TKeyAssignTest, FinishingWithAnEmptySecondFieldGivesNoSecondKey)
{
    TShortCut key1 = 0;
    TShortCut key2 = 77;
    const bool done = Run(key1, key2, kpeADD, [&] {
        Dialog->Key1->SetShortCut(ShortCut('Q', ssCtrl));
        Dialog->NextClick();
        Dialog->NextClick();
        return Dialog->result();
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(key1, ShortCut('Q', ssCtrl));
    EXPECT_EQ(key2, 0);
    EXPECT_EQ(Dialog->windowTitle(), "Add new key pair for: Cursor left");
    EXPECT_EQ(Dialog->Step1InfoLabel->text(), "first");
    EXPECT_EQ(Dialog->Step2Label->text(), "Step 2");
}

TEST_F(TKeyAssignTest, TheEditStyleStartsWithThePairAndTheAddStyleEmpty)
{
    TShortCut key1 = ShortCut('K', ssCtrl);
    TShortCut key2 = 'B';
    QString first;
    QString second;
    const auto look = [&] {
        first = Dialog->Key1->text();
        second = Dialog->Key2->text();
        return mrCancel;
    };
    EXPECT_FALSE(Run(key1, key2, kpeEDIT, look));
    EXPECT_EQ(first, "Ctrl+K");
    EXPECT_EQ(second, "B");
    EXPECT_EQ(Dialog->windowTitle(), "Edit key pair for: Cursor left");
    // Cancelled: the keys written back are what the fields showed.
    EXPECT_EQ(key1, ShortCut('K', ssCtrl));
    EXPECT_EQ(key2, 'B');
    EXPECT_FALSE(Run(key1, key2, kpeADD, look));
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
    EXPECT_EQ(key1, 0);
}

TEST_F(TKeyAssignTest, CancelReturnsFalse)
{
    TShortCut key1 = 0;
    TShortCut key2 = 0;
    EXPECT_FALSE(Run(key1, key2, kpeADD, [&] {
        Dialog->Key1->SetShortCut(ShortCut('Q', ssCtrl));
        Dialog->CancelButton->click();
        return Dialog->result();
    }));
    EXPECT_EQ(key1, ShortCut('Q', ssCtrl));
}

TEST_F(TDialogsTest, TheAboutBoxShowsTheVersionGiven)
{
    TAboutComponent box;
    box.FormShow();
    EXPECT_EQ(box.VersionLabel->text(), "Version: ");
    box.Version = SyntaxMemoVersion;
    EXPECT_EQ(box.Execute(), mrCancel);
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(box.VersionLabel->text(), "Version: 3.00.39");
    EXPECT_EQ(box.Label1->text(), "TSyntaxMemo");
    EXPECT_EQ(box.Label3->text(), "For details contact:");
    EXPECT_EQ(box.windowTitle(), "About...");
    for (const QLabel* label : {box.Label2, box.Label4}) {
        EXPECT_FALSE(label->text().contains('@'));
        EXPECT_FALSE(label->text().contains("http"));
        EXPECT_FALSE(label->text().contains("www"));
    }
}

} // namespace
