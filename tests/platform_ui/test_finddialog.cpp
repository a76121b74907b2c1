// The modeless Find and Replace dialogs: the fields and boxes give the
// option flags, and each button calls its handler with its own flag.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/finddialog.h"
#include "uitest.h"

TEST_F(TUiTest, FindDialogOptionsFollowItsBoxes)
{
    TFindDialog d(nullptr);
    d.SetOptions(frMatchCase);
    EXPECT_TRUE(d.UpButton()->isChecked());
    EXPECT_EQ(d.GetOptions(), unsigned{frMatchCase});
    d.DownButton()->setChecked(true);
    d.WholeWordBox()->setChecked(true);
    d.MatchCaseBox()->setChecked(false);
    EXPECT_EQ(d.GetOptions(), unsigned{frDown | frWholeWord});
    d.SetFindText("needle");
    EXPECT_EQ(d.FindEdit()->text(), "needle");
    d.Execute();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());
    d.CancelButton()->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(TUiTest, EachButtonCallsItsHandlerWithItsFlag)
{
    TReplaceDialog d(nullptr);
    d.SetOptions(frDown);
    std::vector<std::string> calls;
    d.OnFind = [&](TFindDialog& s) { calls.push_back("find " + std::to_string(s.GetOptions())); };
    d.OnReplace = [&](TReplaceDialog& s) {
        calls.push_back("replace " + std::to_string(s.GetOptions()) + " " + s.GetReplaceText());
    };
    d.ReplaceEdit()->setText("with");
    d.FindNextButton()->click();
    d.ReplaceButton()->click();
    d.ReplaceAllButton()->click();
    const std::vector<std::string> expected{
        "find " + std::to_string(frDown | frFindNext),
        "replace " + std::to_string(frDown | frReplace) + " with",
        "replace " + std::to_string(frDown | frReplaceAll) + " with",
    };
    EXPECT_EQ(calls, expected);
}
