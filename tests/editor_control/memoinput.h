#pragma once
// The editor as a user works it: a shown editor driven with QTest keys and
// mouse events, its text put in through the control.
#include <QTest>

#include "memohelp.h"
#include "storecheck.h"

class TMemoInput : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        Parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Parent.get()));
        SetClientSize(600, 300);
        Memo->setFocus();
    }
    TTextStore& Store() const { return *Memo->GetTextBuffer(); }
    std::string Text() const { return StoreText(Store()); }
    // The whole text replaced through the control, caret at 0, no history.
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
        Memo->Perform(EM_EMPTYUNDOBUFFER, 0, 0);
        Select(0, 0);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(Memo, key, modifiers); }
    void Type(const char* text) { QTest::keyClicks(Memo, QString::fromLatin1(text)); }
    void Options(std::uint32_t set, std::uint32_t clear = 0)
    {
        Memo->SetOptions((Memo->GetOptions() | set) & ~clear);
    }
    QWidget* View() const { return Memo->viewport(); }
    // The pixel point of a character index in the viewport, a little right
    // of its left edge, mid-row.
    QPoint PointOf(std::int32_t index) const
    {
        TPoint at;
        Memo->PosFromIndex(index, at);
        return QPoint(at.X + 1, at.Y + Memo->GetLineHeight() / 2);
    }
};
