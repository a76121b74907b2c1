// The cost of one typed character in an editor with the Java tables, shown
// offscreen: the replacement, the re-highlighting, the change notification
// and the repaint until the paint event has run. At 1,000 and 100,000
// lines, in the middle of the view, on the longest line, inside a block
// comment that spans the whole text, and (for information) a keystroke that
// opens a block comment.
//   bench_editor_paint [keystrokes]
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editor/javatables/javatables.h"
#include "editor/control/syntaxmemo.h"
#include "editor/engine/syntaxmemoparser.h"
#include "platform/win/messages.h"

namespace {

using TClock = std::chrono::steady_clock;

std::string JavaText(int lines)
{
    std::string text;
    for (int n = 0; lines > 0; ++n) {
        const std::string block[] = {
            "/** Account keeps a balance. */\r",
            "public final class Account" + std::to_string(n) + " extends Base {\r",
            "    private double balance = 1.5e3; // opening balance\r",
            "    public int compare(Account other) {\r",
            "        String text = \"balance \" + balance;\r",
            "        return text.length() % 7 == 0 ? 0 : 1;\r",
            "    }\r",
            "}\r",
        };
        for (const std::string& line : block) {
            text += line;
            if (--lines == 0)
                break;
        }
    }
    return text;
}

// One block comment over the whole text.
std::string CommentText(int lines)
{
    std::string text = "/* The whole file is one comment.\r";
    for (int n = 1; n < lines - 1; ++n)
        text += "   Account " + std::to_string(n) + " keeps a balance and compares it with another one.\r";
    return text + "*/\r";
}

struct TFigure {
    double Micros = 0;
    double Relexed = 0;
    double Rows = 0;
};

class TBench {
public:
    TBench(TSyntaxMemoParser& parser, const std::string& text) : Parent(std::make_unique<QWidget>())
    {
        Parent->resize(800, 600);
        Memo = new TSyntaxMemo(Parent.get());
        Memo->setGeometry(0, 0, 800, 600);
        Memo->SetParser1(&parser);
        Parent->show();
        TChRange all{-1, 0};
        Memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&all));
        Memo->Perform(SMM_REPLACESEL, SMM_QUIET, reinterpret_cast<LPARAM>(text.c_str()));
        Memo->ParseAllRequired();
        Settle();
    }
    ~TBench() { Memo->SetParser1(nullptr); }

    // Puts the caret at a line and column with that line in the middle of
    // the view, and draws the view once.
    void PlaceCaret(int line, int column)
    {
        Memo->Perform(SMM_TOPLINE, SMM_SET, std::max(0, line - Memo->GetVisibleRows() / 2));
        const auto index = static_cast<std::int32_t>(Memo->Perform(EM_LINEINDEX, static_cast<WPARAM>(line), 0)) + column;
        TChRange at{index, index};
        Memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&at));
        Memo->Invalidate();
        Settle();
    }

    // Types keys, undoing each so the text stays the same. The timed pass
    // touches nothing else; a second pass counts the re-lexed records.
    TFigure Type(const char* key, int keys)
    {
        TFigure figure;
        const TChRange home = Memo->GetSelectionRange();
        double micros = 0;
        long rows = 0;
        for (int i = 0; i < keys; ++i) {
            const std::int64_t drawnBefore = Memo->GetRowsDrawn();
            const auto start = TClock::now();
            Key(key);
            micros += std::chrono::duration<double, std::micro>(TClock::now() - start).count();
            rows += Memo->GetRowsDrawn() - drawnBefore;
            Undo(home);
        }
        long relexed = 0;
        const int counted = std::min(keys, 5);
        for (int i = 0; i < counted; ++i) {
            const std::vector<const void*> before = Formats();
            Key(key);
            const std::vector<const void*> after = Formats();
            for (size_t j = 0; j < std::min(before.size(), after.size()); ++j)
                relexed += before[j] != after[j];
            Undo(home);
        }
        figure.Micros = micros / keys;
        figure.Relexed = static_cast<double>(relexed) / counted;
        figure.Rows = static_cast<double>(rows) / keys;
        return figure;
    }

    // The style byte at a line and column: the check that the comment
    // stayed one comment.
    int StyleAt(int line, int column) const
    {
        const TLine* record = Memo->GetTextBuffer()->LineFromIndex(line);
        return record && record->Format && column < record->Len ? record->Format[column] : -1;
    }

    int LongestLine() const
    {
        int best = 0;
        int number = 0;
        std::uint16_t length = 0;
        for (const TLine* line = Memo->GetTextBuffer()->GetBuffer(); line; line = line->Next, ++number)
            if (line->Len > length) {
                length = line->Len;
                best = number;
            }
        return best;
    }

private:
    // One key the way typing does it, up to the end of its paint event.
    void Key(const char* key)
    {
        Memo->Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>(key));
        Memo->DoChange();
        QApplication::processEvents();
    }
    void Undo(const TChRange& caret)
    {
        Memo->Perform(EM_UNDO, 0, 0);
        TChRange back = caret;
        Memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&back));
        Settle();
    }
    std::vector<const void*> Formats() const
    {
        std::vector<const void*> out;
        for (const TLine* line = Memo->GetTextBuffer()->GetBuffer(); line; line = line->Next)
            out.push_back(line->Format.get());
        return out;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<QWidget> Parent;
    TSyntaxMemo* Memo = nullptr;
};

void Print(const char* what, int lines, const TFigure& f)
{
    std::printf("%-22s %7d lines: %8.1f us per key, %5.1f records re-lexed, %5.1f rows drawn\n", what, lines,
                f.Micros, f.Relexed, f.Rows);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    RegisterJavaParserResource();
    TSyntaxMemoParser parser(nullptr);
    parser.SetName("JavaParser");
    if (!parser.LoadFromResource(JavaParserResource)) {
        std::fprintf(stderr, "no Java tables\n");
        return 1;
    }
    std::printf("One keystroke (replacement, re-highlighting, notification, repaint), %d keys each\n", keys);
    TFigure middle[2];
    TFigure longest[2];
    TFigure comment[2];
    TFigure inside[2];
    const int sizes[2] = {1000, 100000};
    bool whole = true;
    for (int i = 0; i < 2; ++i) {
        TBench bench(parser, JavaText(sizes[i]));
        const int line = sizes[i] / 2 / 8 * 8 + 2; // a field declaration
        bench.PlaceCaret(line, 12);
        middle[i] = bench.Type("x", keys);
        Print("in the middle", sizes[i], middle[i]);
        bench.PlaceCaret(bench.LongestLine(), 8);
        longest[i] = bench.Type("x", keys);
        Print("on the longest line", sizes[i], longest[i]);
        bench.PlaceCaret(line, 4);
        comment[i] = bench.Type("/*", std::max(1, keys / 20));
        Print("opening a comment", sizes[i], comment[i]);
    }
    for (int i = 0; i < 2; ++i) {
        TBench bench(parser, CommentText(sizes[i]));
        const int line = sizes[i] / 2;
        bench.PlaceCaret(line, 4);
        inside[i] = bench.Type("x", keys);
        Print("inside a block comment", sizes[i], inside[i]);
        whole = whole && bench.StyleAt(line, 4) == 3 && bench.StyleAt(sizes[i] - 1, 1) == 3;
    }
    std::printf("ratio 100,000 / 1,000 lines: middle %.2f, longest line %.2f (goal: at most 2)\n",
                middle[1].Micros / middle[0].Micros, longest[1].Micros / longest[0].Micros);
    std::printf("ratio 100,000 / 1,000 lines inside a block comment: %.2f (goal: at most 2)\n",
                inside[1].Micros / inside[0].Micros);
    std::printf("ratio for opening a comment (information only): %.2f\n", comment[1].Micros / comment[0].Micros);
    if (!whole) {
        std::fprintf(stderr, "the block comment lost its style\n");
        return 1;
    }
    return 0;
}
