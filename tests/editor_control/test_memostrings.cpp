// The Lines adapter driving the editor control by its messages.
#include "editor/control/syntaxmemostrings.h"
#include "memohelp.h"
#include "storecheck.h"

namespace {

class TMemoLines : public TMemoTest {
protected:
    TSyntaxMemoStrings& Lines() const { return Memo->Lines(); }
    std::string Text() const { return StoreText(*Memo->GetTextBuffer()); }
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
    }
};

TEST_F(TMemoLines, AnEmptyEditorHasNoLines)
{
    EXPECT_EQ(Memo->Perform(EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(Lines().GetCount(), 0);
    Put("a\rb");
    EXPECT_EQ(Lines().GetCount(), 2);
    EXPECT_EQ(Lines().Get(0), "a");
    EXPECT_EQ(Lines().Get(1), "b");
    EXPECT_EQ(Lines().Get(5), "");
}

TEST_F(TMemoLines, InsertAtTheEndContinuesOrFillsTheLastLine)
{
    struct TCase {
        std::string Text;
        int Index;
        std::string Inserted;
        std::string Result;
    };
    const TCase cases[] = {
        {"x", 1, "S", "x\rS"},
        {"a\r\r", 2, "S", "a\rS\r"},
        {"a\r\r", 2, "", "a\r\r\r"},
        {"x", 0, "S", "S\rx"},
        {"", 0, "S", "S\r"},
        {"x", -1, "S", "x"},
        {"x", 3, "S", "x"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text + " at " + std::to_string(c.Index));
        Put(c.Text);
        Lines().Insert(c.Index, c.Inserted);
        EXPECT_EQ(Text(), c.Result);
    }
}

TEST_F(TMemoLines, DeleteAndPut)
{
    Put("one\rtwo\rthree");
    Lines().Delete(2);
    EXPECT_EQ(Text(), "one\rtwo\r");
    Lines().Delete(0);
    EXPECT_EQ(Text(), "two\r");
    Lines().Put(0, "2");
    EXPECT_EQ(Text(), "2\r");
    Lines().Put(4, "none");
    Lines().Delete(4);
    EXPECT_EQ(Text(), "2\r");
    Lines().Add("more");
    EXPECT_EQ(Text(), "2\rmore\r");
}

TEST_F(TMemoLines, SettingTheSameTextChangesNothing)
{
    Put("a\rb");
    EXPECT_EQ(Lines().GetText(), "a\r\nb");
    int changes = 0;
    Memo->OnTextChange = [&changes](TObject*, std::int32_t, std::int32_t) { ++changes; };
    Memo->GetTextBuffer()->GetBuffer()->Flags &= ~lfReformat;
    Lines().SetText("a\nb");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Text(), "a\rb");
    EXPECT_EQ(Memo->GetTextBuffer()->GetBuffer()->Flags & lfReformat, 0u);
}

TEST_F(TMemoLines, UpdatesSwitchRedrawOffAndOnAgain)
{
    Lines().BeginUpdate();
    EXPECT_FALSE(Memo->GetRedrawOn());
    Lines().BeginUpdate();
    Lines().EndUpdate();
    EXPECT_FALSE(Memo->GetRedrawOn());
    Lines().EndUpdate();
    EXPECT_TRUE(Memo->GetRedrawOn());
}

TEST_F(TMemoLines, ClearEmptiesTextAndHistory)
{
    Put("text");
    Lines().Clear();
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(Memo->GetModified());
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
}

} // namespace
