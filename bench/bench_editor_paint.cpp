// The cost of one typed character in an editor with the Java tables, shown
// offscreen: a real key event to the editor, the replacement, the
// re-highlighting, the change notification and the repaint until the paint
// event has run. At 1,000 and 100,000 lines, in the middle of the view, on
// the longest line, inside a string, inside a text block, inside a block
// comment that spans the whole text, and typing "/*" where a comment's
// closer follows a few lines below and where none follows anywhere below.
// The two sizes alternate, a block of keys each, and each context's ratio
// of their medians is printed with its spread over the blocks. Before each
// timed typing both editors finish the re-highlighting they left for idle
// time, so that no key pays for the other editor's. After "/*" at 100,000
// lines, the whole re-highlighting the editor then does in idle time is
// timed apart: its total and its longest turn. Checks that each key left
// the text as typed (and undone), that the re-highlighting ends, and that
// the styles after an opened comment equal a full parse of the text.
//   bench_editor_paint [keystrokes [blocks]]   (default 200 keys in 10 blocks)
//   bench_editor_paint --smoke                  one block of a key, at 100 and 2,000 lines
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "benchfair.h"
#include "editor/javatables/javatables.h"
#include "editor/control/syntaxmemo.h"
#include "editor/engine/syntaxmemoparser.h"
#include "platform/win/messages.h"

namespace {

using TClock = std::chrono::steady_clock;

// The lines of one repeated class; the contexts name their line in it.
constexpr int BlockLines = 11;
constexpr int FieldLine = 2;      // "    private double balance ..."
constexpr int StringLine = 4;     // "        String text = \"balance \" ..."
constexpr int TextBlockLine = 6;  // inside the text block

// Java text of the given lines; with doc comments, every class opens with
// one (so a "/*" typed above finds its closer a few lines below), else with
// a line comment (so nothing below closes it).
std::string JavaText(int lines, bool docComments)
{
    std::string text;
    for (int n = 0; lines > 0; ++n) {
        const std::string block[BlockLines] = {
            docComments ? "/** Account keeps a balance. */\r" : "// Account keeps a balance.\r",
            "public final class Account" + std::to_string(n) + " extends Base {\r",
            "    private double balance = 1.5e3; // opening balance\r",
            "    public int compare(Account other) {\r",
            "        String text = \"balance of the account \" + balance;\r",
            "        String note = \"\"\"\r",
            "            a text block about the balance\r",
            "            \"\"\";\r",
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

// The idle re-highlighting after a typing, until the editor has caught up.
struct TCatchUp {
    double TotalMs = 0;
    double LongestTurnMs = 0;
    int Turns = 0;
    bool Done = false;
};

class TBench {
public:
    TBench(TSyntaxMemoParser& parser, const std::string& text) : Parent(std::make_unique<QWidget>())
    {
        Live().push_back(this);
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
        Chars = Memo->GetNumChars();
    }
    ~TBench()
    {
        std::erase(Live(), this);
        Memo->SetParser1(nullptr);
    }
    TBench(const TBench&) = delete;
    TBench& operator=(const TBench&) = delete;

    int Lines() const { return Memo->GetTextBuffer()->GetNumLines(); }

    // Puts the caret at a line and column with that line in the middle of
    // the view, and draws the view once.
    void PlaceCaret(int line, int column)
    {
        Memo->Perform(SMM_TOPLINE, SMM_SET, std::max(0, line - Memo->GetVisibleRows() / 2));
        const auto index = static_cast<std::int32_t>(Memo->Perform(EM_LINEINDEX, static_cast<WPARAM>(line), 0)) + column;
        Home = TChRange{index, index};
        Memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&Home));
        Memo->Invalidate();
        Settle();
    }

    // Types the keys, count times, each time undone so the text stays the
    // same; the microseconds per typing, or -1 when a key did not land.
    double Type(const std::string& keys, int count)
    {
        double micros = 0;
        for (int i = 0; i < count; ++i) {
            if (!DrainAll())
                return -1;
            const auto start = TClock::now();
            for (const char key : keys)
                Key(key);
            micros += std::chrono::duration<double, std::micro>(TClock::now() - start).count();
            if (Memo->GetNumChars() != Chars + static_cast<std::int32_t>(keys.size()))
                return -1;
            if (!Undo())
                return -1;
        }
        return micros / count;
    }

    // The records re-lexed by one typing, counted apart from the timing.
    int Relexed(const std::string& keys)
    {
        const std::vector<const void*> before = Formats();
        for (const char key : keys)
            Key(key);
        const std::vector<const void*> after = Formats();
        int relexed = 0;
        for (size_t j = 0; j < std::min(before.size(), after.size()); ++j)
            relexed += before[j] != after[j];
        Undo();
        return relexed;
    }

    // Types the keys and leaves them, then lets the editor finish what it
    // leaves for idle time, one turn of the event loop at a time.
    TCatchUp TypeAndKeep(const std::string& keys)
    {
        if (!DrainAll())
            return {};
        for (const char key : keys)
            Key(key);
        TCatchUp catchUp = CatchUp();
        Settle();
        return catchUp;
    }

    std::string Text() const
    {
        // The text as a program reads it, line breaks as CR LF.
        std::string text(static_cast<std::size_t>(Memo->GetTextLen()) + 1, '\0');
        text.resize(static_cast<std::size_t>(Memo->GetTextBuf(text.data(), static_cast<std::int32_t>(text.size()))));
        return text;
    }

    // Each line's style bytes ("-" for a line without any).
    std::vector<std::string> Styles() const
    {
        std::vector<std::string> styles;
        for (const TLine* line = Memo->GetTextBuffer()->GetBuffer(); line; line = line->Next)
            styles.push_back(line->Format ? std::string(reinterpret_cast<const char*>(line->Format.get()), line->Len)
                                          : std::string("-"));
        return styles;
    }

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
    static std::vector<TBench*>& Live()
    {
        static std::vector<TBench*> live;
        return live;
    }

    TCatchUp CatchUp()
    {
        TCatchUp catchUp;
        const auto start = TClock::now();
        const auto until = start + std::chrono::duration<double>(bench::HangSeconds);
        while (!Memo->ParseDone() && TClock::now() < until) {
            const auto turn = TClock::now();
            QApplication::processEvents();
            catchUp.LongestTurnMs = std::max(
                catchUp.LongestTurnMs, std::chrono::duration<double, std::milli>(TClock::now() - turn).count());
            ++catchUp.Turns;
        }
        catchUp.TotalMs = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        catchUp.Done = Memo->ParseDone();
        return catchUp;
    }

    // Every editor's idle work finished; false when one never catches up.
    static bool DrainAll()
    {
        for (TBench* bench : Live())
            if (!bench->CatchUp().Done)
                return false;
        return true;
    }

    // One key as the keyboard sends it, up to the end of its paint event.
    void Key(char key)
    {
        const QString text(QChar::fromLatin1(key));
        const int code = key >= 'a' && key <= 'z' ? Qt::Key_A + (key - 'a') : key == '/' ? Qt::Key_Slash
                         : key == '*'                   ? Qt::Key_Asterisk
                                                        : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(Memo, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(Memo, &release);
        // The repaint is a posted event, and so is the first turn of what the
        // editor leaves for idle time: a key is timed with both, as a user
        // waits for both before the next key is taken.
        QApplication::sendPostedEvents();
    }
    bool Undo()
    {
        for (int i = 0; i < 4 && Memo->GetNumChars() != Chars; ++i)
            Memo->Perform(EM_UNDO, 0, 0);
        TChRange back = Home;
        Memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&back));
        Settle();
        return Memo->GetNumChars() == Chars;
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
    TChRange Home{0, 0};
    std::int32_t Chars = 0;
};

struct TContext {
    const char* Name;
    bool DocComments;    // the text's kind: doc comments or line comments
    bool WholeComment;   // the text is one comment
    int Line;            // in the block; -1: the longest line
    int Column;
    const char* Keys;
    int Divisor;         // fewer typings for the costly cases
};

// Where the two editors differ first, empty when they agree.
std::string Difference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) {
            std::string shown;
            for (const std::string* styles : {&a[i], &b[i]}) {
                shown += " [";
                for (const char c : *styles)
                    shown += std::to_string(static_cast<unsigned char>(c)) + " ";
                shown += "]";
            }
            return "line " + std::to_string(i) + " is styled otherwise:" + shown;
        }
    if (a.size() != b.size())
        return std::to_string(a.size()) + " lines against " + std::to_string(b.size());
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keys = smoke ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int blocks = smoke ? 1 : argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    RegisterJavaParserResource();
    TSyntaxMemoParser parser(nullptr);
    parser.SetName("JavaParser");
    bench::TChecks checks;
    if (!checks.Check(parser.LoadFromResource(JavaParserResource), "no Java tables"))
        return checks.ExitCode();
    const TContext contexts[] = {
        {"in the middle", true, false, FieldLine, 12, "x", 1},
        {"on the longest line", true, false, -1, 8, "x", 1},
        {"inside a string", true, false, StringLine, 24, "x", 1},
        {"inside a text block", true, false, TextBlockLine, 16, "x", 1},
        {"inside a block comment", false, true, 0, 4, "x", 1},
        {"opening a comment", true, false, FieldLine, 4, "/*", 10},
        {"opening a comment, no closer below", false, false, FieldLine, 4, "/*", 10},
    };
    const int small = smoke ? 100 : 1000;
    const int large = smoke ? 2000 : 100000;
    std::printf("One keystroke (key event, replacement, re-highlighting, notification, repaint), %d keys each\n",
                keys);
    bench::PrintMachine(blocks);
    std::printf("%-36s %6d lines %12d  ratio %d / %d lines\n", "", small, large, large, small);
    bool allMet = true;
    for (const TContext& context : contexts) {
        const auto text = [&](int lines) {
            return context.WholeComment ? CommentText(lines) : JavaText(lines, context.DocComments);
        };
        TBench few(parser, text(small));
        TBench many(parser, text(large));
        const auto place = [&](TBench& bench) {
            const int middle = bench.Lines() / 2 / BlockLines * BlockLines;
            const int line = context.WholeComment ? bench.Lines() / 2
                             : context.Line < 0   ? bench.LongestLine()
                                                  : middle + context.Line;
            bench.PlaceCaret(line, context.Column);
        };
        place(few);
        place(many);
        const int perBlock = std::max(1, keys / context.Divisor / blocks);
        bench::TPairs pairs;
        const bool typed = pairs.Alternate(blocks, [&] { return many.Type(context.Keys, perBlock); },
                                           [&] { return few.Type(context.Keys, perBlock); });
        if (!checks.Check(typed, std::string(context.Name) + ": a key did not land or was not undone"))
            continue;
        const int relexed = many.Relexed(context.Keys);
        const bench::TSpread ratio = pairs.Ratio();
        std::printf("%-36s %9.1f us %9.1f us  %s; %d records re-lexed at %d\n", context.Name,
                    pairs.AnchorMedian(), pairs.OursMedian(), bench::Format(ratio).c_str(), relexed, large);
        allMet = allMet && pairs.OursMedian() <= 2 * pairs.AnchorMedian();
        if (context.WholeComment)
            checks.Check(many.StyleAt(many.Lines() / 2, 4) == 3 && many.StyleAt(many.Lines() - 1, 1) == 3,
                         "the block comment lost its style");
        if (std::string(context.Keys) == "/*") {
            // Once the editor has caught up, its styles are a full parse's.
            const TCatchUp catchUp = many.TypeAndKeep(context.Keys);
            if (!checks.Check(catchUp.Done, std::string(context.Name) + ": the re-highlighting did not end"))
                continue;
            std::printf("%-36s full re-highlighting at %d lines: %.1f ms in %d idle turns, longest turn %.1f ms\n",
                        "", large, catchUp.TotalMs, catchUp.Turns, catchUp.LongestTurnMs);
            TBench fresh(parser, many.Text());
            const std::string difference = Difference(many.Styles(), fresh.Styles());
            checks.Check(difference.empty(),
                         std::string(context.Name) + ": the styles differ from a full parse: " + difference);
        }
    }
    bench::Goal("every context at most 2x at 100,000 lines against 1,000 (medians)", allMet);
    return checks.ExitCode();
}
