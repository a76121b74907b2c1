// The mouse: clicks, shift-clicks, double and triple clicks, the gutter
// and margin, dragging the margin line, hyperlinks; drops into the editor
// and what follows a drag of its own selection.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "memoinput.h"
#include "platform/rtl/unicodetext.h"

namespace {

class TMemoMouse : public TMemoInput {
protected:
    void SetUp() override
    {
        EnsureMemoApplication();
        SavedInterval = QApplication::doubleClickInterval();
        QApplication::setDoubleClickInterval(DoubleClickTime());
        TMemoInput::SetUp();
    }
    void TearDown() override
    {
        TMemoInput::TearDown();
        QApplication::setDoubleClickInterval(SavedInterval);
    }
    int SavedInterval = 400;
    virtual int DoubleClickTime() const { return 5000; }

    void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(type, at, to->mapToGlobal(at), button, buttons, mods);
        QApplication::sendEvent(to, &e);
    }
    void Press(QPoint at, Qt::KeyboardModifiers mods = {})
    {
        Send(View(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void Release(QPoint at) { Send(View(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        Send(View(), QEvent::MouseMove, at, Qt::NoButton, buttons);
    }
    void Click(QPoint at, Qt::KeyboardModifiers mods = {})
    {
        Press(at, mods);
        Release(at);
    }
    // The second click of a double click as Qt delivers it: the press, then
    // the double-click event.
    void SecondClick(QPoint at)
    {
        Press(at);
        Send(View(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Release(at);
    }
    int ColumnX(int column) const { return Memo->LeftRefPoint() + column * Memo->GetCharWidth(); }
};

class TMemoSlowClicks : public TMemoMouse {
protected:
    int DoubleClickTime() const override { return 1; }
};

} // namespace

TEST_F(TMemoMouse, SingleDoubleTripleAndFourthClicks)
{
    Put("alpha beta\rgamma delta\r");
    const QPoint beta = PointOf(8);
    Click(beta);
    EXPECT_EQ(Selection(), (TChRange{8, 8}));
    SecondClick(beta);
    EXPECT_EQ(Selection(), (TChRange{6, 10})) << "the word";
    Click(beta);
    EXPECT_EQ(Selection(), (TChRange{0, 11})) << "the row with its line break";
    Click(beta);
    EXPECT_EQ(Selection(), (TChRange{8, 8})) << "a fourth click is a single click";
    EXPECT_EQ(Memo->GetClickState(), 4);
}

TEST_F(TMemoMouse, AThirdClickOnAnotherRowIsASingleClick)
{
    Put("alpha beta\rgamma delta\r");
    Click(PointOf(8));
    SecondClick(PointOf(8));
    Click(PointOf(14));
    EXPECT_EQ(Selection(), (TChRange{14, 14}));
}

TEST_F(TMemoSlowClicks, SlowClicksStaySingle)
{
    Put("alpha beta\rgamma delta\r");
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(20);
        Click(PointOf(8));
        EXPECT_EQ(Selection(), (TChRange{8, 8})) << i;
        EXPECT_EQ(Memo->GetClickState(), 1);
    }
}

TEST_F(TMemoMouse, ShiftClickExtendsEitherEnd)
{
    Put("alpha beta gamma");
    Click(PointOf(6));
    Click(PointOf(12), Qt::ShiftModifier);
    EXPECT_EQ(Selection(), (TChRange{6, 12}));
    Click(PointOf(2), Qt::ShiftModifier);
    EXPECT_EQ(Selection(), (TChRange{2, 12}));
}

TEST_F(TMemoMouse, PressingInsideASelectionAndReleasingPlacesTheCaret)
{
    Put("alpha beta gamma");
    Select(6, 10);
    Press(PointOf(8));
    EXPECT_EQ(Selection(), (TChRange{6, 10})) << "a drag may follow";
    Release(PointOf(8));
    EXPECT_EQ(Selection(), (TChRange{8, 8}));
}

TEST_F(TMemoMouse, DraggingSelectsAndScrollsWhileOutside)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line\r";
    Put(text);
    const int height = Memo->GetClientHeightPx();
    Press(PointOf(1));
    Move(QPoint(PointOf(3).x(), PointOf(3).y() + Memo->GetLineHeight()), Qt::LeftButton);
    EXPECT_EQ(Selection(), (TChRange{1, 8}));
    Move(QPoint(40, height + 20), Qt::LeftButton);
    EXPECT_GT(Memo->GetTopLineNo(), 0) << "one step at once";
    EXPECT_TRUE(Memo->GetDragScrolling());
    const std::int32_t top = Memo->GetTopLineNo();
    QTest::qWait(300);
    EXPECT_GT(Memo->GetTopLineNo(), top) << "and more while the button is held";
    Release(QPoint(40, height + 20));
    EXPECT_FALSE(Memo->GetDragScrolling());
    const std::int32_t stopped = Memo->GetTopLineNo();
    QTest::qWait(150);
    EXPECT_EQ(Memo->GetTopLineNo(), stopped) << "stopped on release";
    EXPECT_EQ(Selection().Start, 1);
    EXPECT_GT(Selection().End, 8);
}

TEST_F(TMemoMouse, GutterClickReportsTheLogicalLineAndTheMarginSelectsTheRow)
{
    Memo->SetWrapAtColumn(10);
    Options(smoWordWrap);
    Put("short\rone two three four five six seven\rlast");
    ASSERT_GE(Store().GetNumLines(), 4);
    std::int32_t reported = -1;
    Memo->OnGutterClick = [&](TObject*, std::int32_t line) { reported = line; };
    const int rowY = 2 * Memo->GetLineHeight() + 2; // a continuation row of line 2
    ASSERT_TRUE(Store().LineFromIndex(2)->Marks & LineContinuationMark);
    Click(QPoint(5, rowY));
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(Selection(), (TChRange{0, 0})) << "a gutter click does not move the caret";

    Memo->SetWordWrap(false);
    Put("first\rsecond\r");
    Click(QPoint(Memo->LeftRefPoint() - 1, Memo->GetLineHeight() + 2));
    EXPECT_EQ(Selection(), (TChRange{6, 13}));
}

TEST_F(TMemoMouse, DraggingTheRightMarginLineSetsRightMargin)
{
    Put("ab\rcd");
    Memo->SetRightMargin(20);
    ASSERT_TRUE(Memo->GetOptions() & smoShowRMargin);
    const int y = Memo->GetLineHeight() / 2;
    Move(QPoint(ColumnX(20), y));
    EXPECT_EQ(Memo->GetViewCursor(), crHSplit);
    Press(QPoint(ColumnX(20), y));
    Move(QPoint(ColumnX(30), y), Qt::LeftButton);
    EXPECT_EQ(Memo->GetRightMargin(), 20) << "set on release";
    Release(QPoint(ColumnX(30), y));
    EXPECT_EQ(Memo->GetRightMargin(), 30);
    EXPECT_EQ(Text(), "ab\rcd");
    Move(QPoint(ColumnX(1), y));
    EXPECT_EQ(Memo->GetViewCursor(), crIBeam);
}

TEST_F(TMemoMouse, HyperlinkHoverAndClick)
{
    Put("see http://x here");
    TSM_Settings& settings = Memo->GetSettings();
    TFormatEntry link = settings.GetFormatEntry(9);
    link.InUse = 1;
    link.ActiveSite = 1;
    settings.SetFormatEntry(9, link);
    settings.SetMapEntry(77, 9);
    settings.SitesStale = 1;
    std::vector<std::uint8_t> styles(17, 0);
    std::fill(styles.begin() + 4, styles.begin() + 12, 77);
    Memo->Perform(SMM_SETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(styles.data()));
    Memo->HyperCursor = crHandPoint;
    int hovers = 0;
    std::string clicked;
    int clickedStyle = -1;
    Memo->OnHyperlinkHover = [&](TObject*) { ++hovers; };
    Memo->OnHyperlinkClick = [&](TObject*, const std::string& text, int style) {
        clicked = text;
        clickedStyle = style;
    };
    Move(PointOf(1));
    EXPECT_EQ(Memo->GetViewCursor(), crIBeam);
    Move(PointOf(6));
    EXPECT_EQ(Memo->GetViewCursor(), crHandPoint);
    EXPECT_EQ(hovers, 1);
    EXPECT_EQ(Memo->GetTokenTextAtCursorPos(), "http://x");
    EXPECT_EQ(Memo->GetTokenAtCursorPos(), 77);
    Click(PointOf(6));
    EXPECT_EQ(clicked, "http://x");
    EXPECT_EQ(clickedStyle, 77);
    EXPECT_EQ(Selection(), (TChRange{6, 6}));
}

TEST(MemoWords, WordCharactersAndStarts)
{
    EnsureMemoApplication();
    QWidget parent;
    auto* memo = new TSyntaxMemo(&parent);
    EXPECT_TRUE(memo->IsWordChar('\''));
    EXPECT_TRUE(memo->IsWordChar('-'));
    EXPECT_TRUE(memo->IsWordChar('7'));
    EXPECT_FALSE(memo->IsWordStart('1'));
    EXPECT_TRUE(memo->IsWordStart('_'));
    EXPECT_FALSE(memo->IsWordChar(' '));
    memo->fn_CharIsInWord = [](char c) { return c == '.'; };
    EXPECT_TRUE(memo->IsWordChar('.'));
    EXPECT_FALSE(memo->IsWordChar('a'));
}

// ---- drops ----

namespace {

class TMemoDrop : public TMemoMouse {
protected:
    // Qt's drag events over the viewport at the character index; the drop
    // action the editor chose, or IgnoreAction.
    Qt::DropAction DropAt(QWidget* view, const QMimeData& data, QPoint at, Qt::KeyboardModifiers mods = {})
    {
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(view, &move);
        QDropEvent drop(at, offered, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(view, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction DropText(const std::string& text, std::int32_t index, Qt::KeyboardModifiers mods = {})
    {
        QMimeData data;
        data.setText(QString::fromLatin1(text.c_str()));
        return DropAt(View(), data, PointOf(index), mods);
    }
};

// An editor whose drag of its selection drops at a chosen character of
// itself, as QDrag's own loop would deliver it.
class TDraggingMemo : public TSyntaxMemo {
public:
    explicit TDraggingMemo(QWidget* owner) : TSyntaxMemo(owner) {}
    std::int32_t Target = 0;
    Qt::KeyboardModifiers Mods;
    int Effect = DROPEFFECT_NONE;

protected:
    int StartOLEDrag() override
    {
        TSynMemoDataObject data(this);
        FOwnDataObject = &data;
        TPoint at;
        PosFromIndex(Target, at);
        const QPoint point(at.X + 1, at.Y + GetLineHeight() / 2);
        const Qt::DropActions offered = ReadOnly ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Mods);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(point, offered, &data, Qt::LeftButton, Mods);
        QApplication::sendEvent(viewport(), &move);
        QDropEvent drop(point, offered, &data, Qt::LeftButton, Mods);
        QApplication::sendEvent(viewport(), &drop);
        FOwnDataObject = nullptr;
        Effect = drop.isAccepted() ? static_cast<int>(drop.dropAction()) : DROPEFFECT_NONE;
        return Effect;
    }
};

} // namespace

TEST_F(TMemoDrop, TextDroppedWithCopyAndWithMove)
{
    Put("one two");
    EXPECT_EQ(DropText("NEW ", 4), Qt::MoveAction);
    EXPECT_EQ(Text(), "one NEW two");
    EXPECT_EQ(DropText("X", 0, Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(Text(), "Xone NEW two");
    Memo->ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(Text(), "one NEW two") << "a drop is one undo step";
}

TEST_F(TMemoDrop, DropsThatInsertNothing)
{
    Put("one two");
    QMimeData image;
    image.setData("image/png", QByteArray("\x89PNG", 4));
    EXPECT_EQ(DropAt(View(), image, PointOf(2)), Qt::IgnoreAction);
    EXPECT_EQ(DropText("", 2), Qt::IgnoreAction);
    QMimeData remote;
    remote.setUrls({QUrl("http://example.org/a.txt")});
    Options(0, smoProcessDroppedFiles);
    EXPECT_EQ(DropAt(View(), remote, PointOf(2)), Qt::IgnoreAction);
    Memo->ReadOnly = true;
    EXPECT_EQ(DropText("zz", 2), Qt::IgnoreAction);
    EXPECT_EQ(Text(), "one two");
    EXPECT_FALSE(Memo->GetModified());
}

TEST_F(TMemoDrop, FileDropReportsTheNamesAndThePoint)
{
    Put("one two");
    std::vector<std::string> names;
    TPoint point{-5, -5};
    Memo->OnFilesDropped = [&](TObject*, TStrings* list, const TPoint& at) {
        for (int i = 0; i < list->GetCount(); ++i)
            names.push_back(list->Get(i));
        point = at;
    };
    // Files only: the editor's handler takes the names off as text.
    Memo->OnDataDrop = [](TObject*, TSourceTypes& types) { types &= static_cast<TSourceTypes>(~SourceBit(stAsText)); };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/c.java")});
    const QPoint at = PointOf(3);
    DropAt(View(), files, at);
    EXPECT_EQ(names, (std::vector<std::string>{"/tmp/a b.txt", "/tmp/c.java"}));
    EXPECT_EQ(point, (TPoint{at.x(), at.y()}));
    EXPECT_EQ(Text(), "one two");

    names.clear();
    TCustomSyntaxMemo::TDropFiles dropped;
    dropped.Names.Add("/x/y.txt");
    dropped.Point = TPoint{-1, -1};
    Memo->Perform(WM_DROPFILES, reinterpret_cast<WPARAM>(&dropped), 0);
    EXPECT_EQ(names, std::vector<std::string>{"/x/y.txt"});
    EXPECT_EQ(point, (TPoint{-1, -1}));
}

TEST_F(TMemoDrop, OwnSelectionMovedCopiedOrRefused)
{
    struct TCase {
        const char* Name;
        TChRange Selection;
        std::int32_t Target;
        Qt::KeyboardModifiers Mods;
        bool ReadOnly;
        const char* After;
        TChRange Selected;
    };
    const TCase cases[] = {
        {"move past the selection", {0, 4}, 8, {}, false, "two one three", {4, 8}},
        {"move before the selection", {4, 8}, 0, {}, false, "two one three", {0, 4}},
        {"copy", {0, 4}, 8, Qt::ControlModifier, false, "one two one three", {8, 12}},
        {"onto itself", {0, 4}, 2, {}, false, "one two three", {0, 4}},
        {"read-only", {0, 4}, 8, Qt::ControlModifier, true, "one two three", {0, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* memo = new TDraggingMemo(Parent.get());
        memo->setGeometry(0, 0, 400, 200);
        memo->show();
        memo->ensurePolished();
        memo->SelectAll();
        memo->DoReplaceSel("one two three");
        memo->Perform(EM_EMPTYUNDOBUFFER, 0, 0);
        memo->ReadOnly = c.ReadOnly;
        TChRange select = c.Selection;
        memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&select));
        memo->Target = c.Target;
        memo->Mods = c.Mods;
        TPoint at;
        memo->PosFromIndex(select.Start + 1, at);
        const QPoint inside(at.X + 1, at.Y + memo->GetLineHeight() / 2);
        Send(memo->viewport(), QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
        Send(memo->viewport(), QEvent::MouseMove, inside + QPoint(5, 0), Qt::NoButton, Qt::LeftButton);
        Send(memo->viewport(), QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(StoreText(*memo->GetTextBuffer()), c.After);
        EXPECT_EQ(memo->GetSelectionRange(), c.Selected);
        if (std::string(c.After) != "one two three") {
            memo->ExecuteCommand(caUNDO, 0, false);
            EXPECT_EQ(StoreText(*memo->GetTextBuffer()), "one two three") << "one undo step";
        }
        delete memo;
    }
}

// Text entered right after backslashes in the document is read together
// with them, whether typed, pasted or dropped, as typing reads it: Java
// reads the document's characters and then those entered (a drop of the
// euro after "\ was a backslash and the letters u20AC).
TEST_F(TMemoDrop, TextEnteredAfterBackslashesIsReadTogetherWithThemHoweverItCame)
{
    enum TWay { Keys, Paste, DropCopied, DropMoved };
    const auto enter = [this](TWay way, const QString& characters, std::int32_t at) {
        if (way == Keys) {
            // Latin-1 on keys, the rest committed by an input method.
            Select(at, at);
            for (qsizetype i = 0; i < characters.size(); ++i) {
                if (characters[i].unicode() <= 0xFF) {
                    QTest::sendKeyEvent(QTest::Click, Memo, Qt::Key_unknown, QString(characters[i]), Qt::NoModifier);
                    continue;
                }
                const bool pair = characters[i].isHighSurrogate();
                QInputMethodEvent commit;
                commit.setCommitString(characters.mid(i, pair ? 2 : 1));
                QApplication::sendEvent(Memo, &commit);
                i += pair ? 1 : 0;
            }
        } else if (way == Paste) {
            Select(at, at);
            QGuiApplication::clipboard()->setText(characters);
            Memo->PasteFromClipboard();
        } else {
            QMimeData data;
            data.setText(characters);
            DropAt(View(), data, PointOf(at), way == DropCopied ? Qt::ControlModifier : Qt::NoModifier);
        }
    };
    const std::vector<std::string> before{"\\", "\\\\\\", "\\\\", "x"};
    // The last one is Java's own escape written out, read by Java's rule.
    const std::vector<const char*> entered{"\u20ac", "\\\u20ac", "\\\\\u20ac", "\u00e9\u20ac", "\u20ac\\",
                                           "\U0001F600", "a", "\\u0041"};
    for (const std::string& document : before) {
        for (const char* text : entered) {
            const QString characters = QString::fromUtf8(text);
            const auto at = static_cast<std::int32_t>(document.size() + 1);
            Put("\"" + document + "|");
            enter(Keys, characters, at);
            const std::u16string typed = EscapedToUtf16(Text());
            if (std::string(text) != "\\u0041") {
                EXPECT_TRUE(typed == u"\"" + EscapedToUtf16(document) + characters.toStdU16String() + u"|")
                    << document << " then " << text << " typed: " << Text();
            }
            for (const TWay way : {Paste, DropCopied, DropMoved}) {
                SCOPED_TRACE(std::to_string(way) + ": " + document + " then " + text);
                Put("\"" + document + "|");
                enter(way, characters, at);
                EXPECT_TRUE(EscapedToUtf16(Text()) == typed) << Text();
            }
        }
    }
}
