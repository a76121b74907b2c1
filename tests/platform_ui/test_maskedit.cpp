#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "platform/ui/maskedit.h"
#include "uitest.h"

namespace {

TEST(QtInputMask, TranslatesTheLibrarysMask)
{
    struct TCase {
        const char* EditMask;
        const char* Qt;
    };
    const TCase cases[] = {
        {"", ""},
        {"!99/99/9999;1;_", "00/00/0000;_"},
        {"!9999/99/99;1; ", "0000/00/00; "},
        {"00:00;0;*", "99:99;*"},
        {"LlAaCc#", "AaNnXx#;_"},
        {">LL<ll<>c", ">AA<aa!x;_"},
        {"\\9\\L-N!", "\\9L-\\N;_"},   // escaped and literal characters Qt would read
        {"d_h", "\\d \\h;_"},           // '_' is a blank in the text
    };
    for (const TCase& c : cases)
        EXPECT_EQ(QtInputMask(c.EditMask).toStdString(), c.Qt) << c.EditMask;
    EXPECT_TRUE(MaskSavesLiterals("!99/99/9999;1;_"));
    EXPECT_TRUE(MaskSavesLiterals("99"));
    EXPECT_FALSE(MaskSavesLiterals("99/99;0;_"));
}

class TMaskEditTest : public TUiTest {};

TEST_F(TMaskEditTest, TypedDatesKeepOrDropTheLiterals)
{
    struct TCase {
        const char* EditMask;
        const char* Typed;
        const char* Text;
    };
    const TCase cases[] = {
        {"!99/99/9999;1;_", "12252024", "12/25/2024"},
        {"99/99;0;_", "1225", "1225"},
        {"99/99;0;_", "1", "1   "},
        {"", "plain", "plain"},
    };
    for (const TCase& c : cases) {
        TCustomMaskEdit edit(nullptr);
        edit.SetEditMask(c.EditMask);
        edit.setFocus();
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, c.Typed);
        EXPECT_EQ(edit.GetText(), c.Text) << c.EditMask << " " << c.Typed;
    }
}

TEST_F(TMaskEditTest, NothingIsTypedWhenTheEditCannotBeModified)
{
    class TLocked : public TCustomMaskEdit {
    public:
        using TCustomMaskEdit::TCustomMaskEdit;
        bool EditCanModify() const override { return false; }
    } edit(nullptr);
    int changes = 0;
    edit.OnChange = [&](TObject*) { ++changes; };
    QTest::keyClicks(&edit, "ab");
    EXPECT_EQ(edit.GetText(), "");
    EXPECT_EQ(changes, 0);
    edit.SetText("set in code");
    EXPECT_EQ(changes, 1);
}

TEST_F(TMaskEditTest, AutoSelectDecidesTheSelectionOnEntering)
{
    QWidget host;
    auto* first = new QLineEdit(&host);
    auto* edit = new TCustomMaskEdit(&host);
    edit->move(0, 40);
    edit->SetText("all of it");
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    for (const bool autoSelect : {true, false}) {
        edit->SetAutoSelect(autoSelect);
        first->setFocus();
        edit->deselect();
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->hasSelectedText(), autoSelect) << autoSelect;
    }
}

TEST_F(TMaskEditTest, CharCase)
{
    TCustomMaskEdit edit(nullptr);
    edit.SetCharCase(ecUpperCase);
    QTest::keyClicks(&edit, "aB1");
    edit.SetCharCase(ecLowerCase);
    QTest::keyClicks(&edit, "Cd");
    EXPECT_EQ(edit.GetText(), "AB1cd");
}

} // namespace
