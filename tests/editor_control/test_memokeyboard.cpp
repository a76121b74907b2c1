// Typing: overwrite, auto-indent, tab to column; code templates and
// auto-replace expanded in place; the numbered bookmarks; the caret moved
// by rows through the caret control.
#include "editor/control/codetemplates.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QListWidget>

#include "lexhelp.h"
#include "memoinput.h"
#include "platform/rtl/unicodetext.h"

namespace {

class TMemoTyping : public TMemoInput {
protected:
    TCodeTemplates& Templates() const
    {
        return *dynamic_cast<TCodeTemplates*>(Memo->GetSettings().CodeTemplates.get());
    }
    TAutoReplace& AutoReplace() const { return *dynamic_cast<TAutoReplace*>(Memo->GetSettings().AutoReplace.get()); }
    void TabStops(std::initializer_list<std::int32_t> columns)
    {
        TTabStops stops;
        stops.fill(-1);
        std::copy(columns.begin(), columns.end(), stops.begin());
        Memo->GetSettings().SetTabStops(stops);
    }
};

} // namespace

TEST_F(TMemoTyping, OverwriteReplacesInTheMiddleAndInsertsAtALineEnd)
{
    Put("abc\rd");
    Key(Qt::Key_Insert);
    ASSERT_FALSE(Memo->GetInsMode());
    Select(3, 3);
    Type("x");
    EXPECT_EQ(Text(), "abcx\rd") << "the line break is never overwritten";
    Select(1, 1);
    Type("y");
    EXPECT_EQ(Text(), "aycx\rd");
    Memo->ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(Text(), "abcx\rd") << "the overwritten character comes back";
}

// A character beyond Latin-1 goes in as Java's unicode escape (a pair of
// them outside the basic plane), however it was entered: typed on a key,
// committed by an input method or pasted. The document stays 8-bit text
// and Java reads the characters entered.
TEST_F(TMemoTyping, EveryCharacterEnteredIsKeptAsJavaReadsIt)
{
    enum TWay { Keys, InputMethod, Paste };
    const auto enter = [this](TWay way, const QString& text) {
        if (way == Paste) {
            QGuiApplication::clipboard()->setText(text);
            Memo->PasteFromClipboard();
            return;
        }
        if (way == InputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(Memo, &commit);
            return;
        }
        // One key per character, as a keyboard of its script sends it.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            const QString character = text.mid(i, pair ? 2 : 1);
            const QChar first = character[0];
            const auto key = first.unicode() <= 0xFF || pair ? Qt::Key_unknown : static_cast<Qt::Key>(first.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Click, Memo, key, character, Qt::NoModifier);
            i += pair ? 1 : 0;
        }
    };
    const struct {
        const char* Entered; // UTF-8
        std::string Held;
        const char* JavaReads = nullptr; // the characters entered, unless this
    } cases[] = {
        {"\"\u20ac\"", "\"\\u20AC\""},
        {"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1", "\\u039A\\u03B1\\u03BB\\u03B7\\u03BC\\u03AD\\u03C1\\u03B1"},
        {"\u4f60\u597d", "\\u4F60\\u597D"},
        {"\u0645\u0631\u062d\u0628\u0627", "\\u0645\\u0631\\u062D\\u0628\\u0627"},
        {"a\U0001F600b", "a\\uD83D\\uDE00b"},
        {"caf\u00e9 \\u0022", "caf\xe9 \\u0022", "caf\u00e9 \""}, // Java's own escape, as typed
        {"\\\u20ac \\\\\u20ac", "\\u005C\\u20AC \\\\\\u20AC"},
    };
    for (const TWay way : {Keys, InputMethod, Paste}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(way) + ": " + c.Entered);
            Put("[]");
            Select(1, 1);
            enter(way, QString::fromUtf8(c.Entered));
            EXPECT_EQ(Text(), "[" + c.Held + "]");
            EXPECT_EQ(Selection(), (TChRange{1 + static_cast<std::int32_t>(c.Held.size()), 1 + static_cast<std::int32_t>(c.Held.size())}));
            const QString reads = QString::fromUtf8(c.JavaReads ? c.JavaReads : c.Entered);
            EXPECT_TRUE(EscapedToUtf16(Text()) == u"[" + reads.toStdU16String() + u"]");
        }
    }
}

// An escape typed stands for its one character: in overwrite mode it takes
// one character's place, and undo brings that character back. Typed right
// after a backslash, the backslash is kept as its escape so the character
// is still read.
TEST_F(TMemoTyping, ACharacterTypedAsItsEscapeIsOneCharacter)
{
    Put("a\\bc");
    Select(2, 2);
    QTest::sendKeyEvent(QTest::Click, Memo, static_cast<Qt::Key>(0x3A9), QString(QChar(0x3A9)), Qt::NoModifier);
    EXPECT_EQ(Text(), "a\\u005C\\u03A9bc");
    Memo->ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(Text(), "a\\bc");

    Key(Qt::Key_Insert);
    ASSERT_FALSE(Memo->GetInsMode());
    Select(3, 3);
    QTest::sendKeyEvent(QTest::Click, Memo, static_cast<Qt::Key>(0x3A9), QString(QChar(0x3A9)), Qt::NoModifier);
    EXPECT_EQ(Text(), "a\\b\\u03A9");
    Select(1, 1);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\u20ac"));
    QApplication::sendEvent(Memo, &commit);
    EXPECT_EQ(Text(), "a\\u20ACb\\u03A9");
    Memo->ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(Text(), "a\\b\\u03A9") << "the overwritten character comes back";

    Key(Qt::Key_Insert);
    Put("\\");
    Select(1, 1);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\u20ac\\"));
    Memo->PasteFromClipboard();
    EXPECT_EQ(Text(), "\\u005C\\u20AC\\");
    Memo->DoUndo();
    EXPECT_EQ(Text(), "\\");
}

TEST_F(TMemoTyping, AutoIndent)
{
    struct TCase {
        const char* Name;
        std::uint32_t Set;
        std::uint32_t Clear;
        const char* Text;
        std::int32_t Caret;
        const char* After;
        std::int32_t CaretAfter;
    };
    const TCase cases[] = {
        {"two spaces", 0, smoUseTAB, "  ab", 4, "  ab\r  ", 7},
        {"one TAB to the stop at column 2", smoUseTAB | smoSmartFill, 0, "  ab", 4, "  ab\r\t", 6},
        {"from the line above a blank line", 0, smoUseTAB, "    ab\r", 7, "    ab\r\r    ", 12},
        {"no indent without leading blanks", 0, 0, "ab", 2, "ab\r", 3},
        {"without auto-indent", 0, smoAutoIndent, "  ab", 4, "  ab\r", 5},
        {"the caret inside the blanks limits them", 0, smoUseTAB, "    ab", 2, "  \r    ab", 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Memo->SetOptions(DefaultSyntaxMemoOptions);
        Options(c.Set, c.Clear);
        TabStops({2});
        Put(c.Text);
        Select(c.Caret, c.Caret);
        Key(Qt::Key_Return);
        EXPECT_EQ(Text(), c.After);
        EXPECT_EQ(Selection(), (TChRange{c.CaretAfter, c.CaretAfter}));
    }
    TabStops({});
}

TEST_F(TMemoTyping, TabGoesToTheColumnOfTheWordAboveOrTheNextStop)
{
    struct TCase {
        const char* Name;
        std::uint32_t Set;
        std::uint32_t Clear;
        const char* Text;
        std::int32_t Caret;
        const char* After;
    };
    const TCase cases[] = {
        {"under the next word, spaces", 0, smoUseTAB, "int  x;\r", 8, "int  x;\r     "},
        {"under the next word, TAB and space", smoUseTAB | smoSmartFill, 0, "int  x;\r", 8, "int  x;\r\t "},
        {"past the words above: the next stop", 0, smoUseTAB, "ab\rxyz", 6, "ab\rxyz "},
        {"first line: the next stop", 0, smoUseTAB, "ab", 1, "a   b"},
        {"a TAB typed under smoUseTAB without tab to column", smoUseTAB, smoTabToColumn, "ab", 1, "a\tb"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Memo->SetOptions(DefaultSyntaxMemoOptions);
        Options(c.Set, c.Clear);
        Put(c.Text);
        Select(c.Caret, c.Caret);
        Key(Qt::Key_Tab);
        EXPECT_EQ(Text(), c.After);
    }
    Memo->SetOptions(DefaultSyntaxMemoOptions);
    Put("ab");
    Memo->ReadOnly = true;
    Select(1, 1);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), "ab") << "read-only: no tab, no line break";
}

TEST_F(TMemoTyping, TemplateWithABarLeavesTheCaretThere)
{
    Templates().Define("fi", "if statement", "if (|) {\r}");
    std::string fired;
    Memo->OnTemplateEvent = [&](TObject*, const std::string& name, std::string&) { fired = name; };
    Put("  ");
    Select(2, 2);
    Type("fi");
    Key(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(fired, "fi");
    EXPECT_EQ(Text(), "  if () {\r  }") << "the continuation line indented to the template's column";
    EXPECT_EQ(Selection(), (TChRange{6, 6}));
    Memo->ExecuteCommand(caUNDO, 0, false);
    EXPECT_EQ(Text(), "  fi") << "the expansion is one undo step";
}

// The templates belong to the parser's settings and outlive the editor, as
// in the program; the popup has the focus when the editor goes.
TEST_F(TMemoTyping, DestroyingTheEditorWithItsTemplatePopupOpen)
{
    TSyntaxMemoParser parser(nullptr);
    LoadJava(parser);
    Memo->SetParser1(&parser);
    Memo->setFocus();
    Templates().Define("for", "for loop", "for (;;) {}");
    Templates().Define("fork", "", "fork();");
    Put("int fo");
    Select(6, 6);
    Key(Qt::Key_J, Qt::ControlModifier);
    QListWidget* box = Templates().GetPopupBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    box->setFocus();
    QApplication::processEvents();
    TCodeTemplates& templates = Templates();
    delete Memo;
    Memo = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(templates.GetPopupBox(), nullptr);
    // The templates serve the next editor of the parser.
    Memo = new TSyntaxMemo(Parent.get()); // owned by the parent
    Memo->SetParser1(&parser);
    Memo->show();
    Memo->setFocus();
    Put("fo");
    Select(2, 2);
    Key(Qt::Key_J, Qt::ControlModifier);
    ASSERT_NE(templates.GetPopupBox(), nullptr);
    EXPECT_EQ(templates.GetPopupBox()->parentWidget(), Memo->GetWidget());
    Key(Qt::Key_Escape);
    Memo->SetParser1(nullptr);
}

TEST_F(TMemoTyping, TemplateWithoutIndentBodyOrBar)
{
    Templates().Define("pr", "", "print(|);\rdone");
    Templates().IndentBody = 0;
    Templates().CaretAtBar = 0;
    Put("  ");
    Select(2, 2);
    Type("pr");
    Key(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(Text(), "  print(|);\rdone");
    EXPECT_EQ(Selection(), (TChRange{16, 16}));
}

TEST_F(TMemoTyping, AutoReplaceLeavesWordsInsideLongerWordsAlone)
{
    AutoReplace().AddEntry("teh", "the");
    struct TCase {
        const char* Name;
        const char* Text;
        std::int32_t Caret;
        const char* After;
    };
    const TCase cases[] = {
        {"a word of its own", "teh", 3, "the "},
        {"the end of a longer word", "xteh", 4, "xteh "},
        {"the start of a longer word", "tehx", 3, "teh x"},
        {"after punctuation", "(teh", 4, "(the "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(c.Text);
        Select(c.Caret, c.Caret);
        Key(Qt::Key_Space);
        EXPECT_EQ(Text(), c.After);
    }
    bool asked = false;
    Memo->OnAutoReplace = [&](TObject*, TEdStream&, const std::string& item, std::string&, bool& canReplace) {
        asked = item == "teh";
        canReplace = false;
    };
    Put("teh");
    Select(3, 3);
    Key(Qt::Key_Space);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Text(), "teh ") << "the handler refused";
}

TEST_F(TMemoTyping, NumberedBookmarks)
{
    Put("1\r2\r3\r4\r5\r6\r7\r8\r");
    std::vector<int> set;
    std::vector<int> cleared;
    Memo->OnBookmarkSet = [&](TObject*, int index) { set.push_back(index); };
    Memo->OnBookmarkClear = [&](TObject*, int index) { cleared.push_back(index); };
    std::int32_t line = 0;
    std::int32_t col = 0;

    Memo->SetBookmark(3, 5, 1);
    EXPECT_TRUE(Memo->IsBookmarkSet(3, line, col));
    EXPECT_EQ(line, 5);
    Memo->SetBookmark(3, 5, 1);
    EXPECT_FALSE(Memo->IsBookmarkSet(3, line, col)) << "set again on its own line: removed";

    Memo->SetBookmark(2, 7, 1);
    Memo->SetBookmark(4, 7, 1);
    EXPECT_FALSE(Memo->IsBookmarkSet(2, line, col)) << "a line holds one bookmark";
    EXPECT_TRUE(Memo->IsBookmarkSet(4, line, col));
    EXPECT_EQ(Store().LineFromIndex(6)->Marks & 0x3FF, 1 << 4);

    Memo->SetBookmark(1, 2, 2);
    Memo->SetBookmark(1, 4, 2);
    EXPECT_TRUE(Memo->IsBookmarkSet(1, line, col));
    EXPECT_EQ(line, 4) << "moved";
    EXPECT_EQ(col, 2);
    EXPECT_EQ(Store().LineFromIndex(1)->Marks & 0x3FF, 0);

    Memo->JumpToBookmark(1);
    EXPECT_EQ(Selection(), (TChRange{7, 7}));
    Memo->ClearBookmark(1);
    EXPECT_FALSE(Memo->IsBookmarkSet(1, line, col));
    EXPECT_EQ(cleared, std::vector<int>{1});
    Memo->JumpToBookmark(1);
    EXPECT_EQ(Selection(), (TChRange{7, 7})) << "a cleared bookmark jumps nowhere";
    EXPECT_EQ(set, (std::vector<int>{3, 2, 4, 1, 1}));

    for (const auto& call : std::vector<std::function<void()>>{
             [&] { Memo->JumpToBookmark(10); }, [&] { Memo->SetBookmark(10, 1, 1); },
             [&] { Memo->ClearBookmark(12); }, [&] { Memo->IsBookmarkSet(255, line, col); }}) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const ESyntaxMemo& e) {
            EXPECT_EQ(e.GetMessage(), "Bookmark index range error");
        }
    }
}

TEST_F(TMemoTyping, BookmarkKeysSetAndJumpAtTheCaret)
{
    Put("one\rtwo\rthree\r");
    Select(9, 9); // "three", column 2
    Key(Qt::Key_K, Qt::ControlModifier);
    Key(Qt::Key_5);
    Select(0, 0);
    Key(Qt::Key_Q, Qt::ControlModifier);
    Key(Qt::Key_5);
    EXPECT_EQ(Selection(), (TChRange{9, 9}));
    EXPECT_EQ(Text(), "one\rtwo\rthree\r");
    Select(1, 1);
    Store().DeleteText(8, 14); // the line goes, and its bookmark with it
    std::int32_t line = 0;
    std::int32_t col = 0;
    EXPECT_FALSE(Memo->IsBookmarkSet(5, line, col));
}

TEST_F(TMemoTyping, CaretControlMovesByRowsKeepingTheVisibleColumn)
{
    Put("first line\rsecond line\rab\rfourth line\rfifth line\rsixth");
    TSM_CaretControl& caret = Memo->GetCaretControl();
    Select(15, 15); // row 2, column 5
    ASSERT_EQ(caret.GetVisibleColumn(), 5);
    caret.SetVisibleRow(5);
    EXPECT_EQ(caret.GetVisibleRow(), 5);
    EXPECT_EQ(caret.GetVisibleColumn(), 5);
    caret.SetVisibleRow(3);
    EXPECT_EQ(caret.GetVisibleRow(), 3);
    EXPECT_EQ(Selection().End, 25) << "the shorter row's last character";
    Select(0, 0);
    caret.SetVisibleRow(4);
    caret.SetVisibleRow(1);
    EXPECT_EQ(Selection(), (TChRange{0, 0}));
    caret.SetVisibleRow(100);
    EXPECT_EQ(Selection().End, Store().StartOfLine(Store().GetLastLine())) << "no final break: the last line's start";
    Put("a\rb\r");
    caret.SetVisibleRow(100);
    EXPECT_EQ(Selection().End, 4) << "after the final break";
}
