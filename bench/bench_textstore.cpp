// Inserting and deleting at random positions in documents of 1,000 and
// 100,000 lines, each edit recorded for undo, then undoing them all; prints
// the cost per operation. An edit should cost about the same at either size.
// The text after undoing everything must be the original text, line count
// included; a difference is printed and the bench fails.
//   bench_textstore [--smoke]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "benchfair.h"
#include "editor/engine/textstore.h"

namespace {

using Clock = std::chrono::steady_clock;

double MicrosPer(Clock::duration d, int n) { return std::chrono::duration<double, std::micro>(d).count() / n; }

void Fill(TTextStore& store, int lines)
{
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 41);
    for (int i = 0; i < lines; ++i)
        text += "    int value" + std::to_string(i) + " = compute(value, 42);\r";
    store.InsertText(0, text.data(), static_cast<std::int32_t>(text.size()));
    store.ClearUndoHistory();
}

// Where two texts first differ, with a little of each; empty when equal.
std::string Difference(const std::string& original, const std::string& restored)
{
    if (original == restored)
        return {};
    const auto at = std::mismatch(original.begin(), original.end(), restored.begin(), restored.end());
    const std::size_t offset = static_cast<std::size_t>(at.first - original.begin());
    return "they differ at character " + std::to_string(offset) + " (" + std::to_string(original.size()) +
           " characters before, " + std::to_string(restored.size()) + " after): \"" + original.substr(offset, 20) +
           "\" became \"" + restored.substr(offset, 20) + "\"";
}

// False when the text after undoing every edit is not the original.
bool Run(int lines, int operations)
{
    TTextStore store;
    Fill(store, lines);
    const std::string original = store.GetText(0, store.GetNumChars());
    const std::int32_t originalLines = store.GetNumLines();
    std::mt19937 rng(2024);
    const char* inserts[] = {"x", "foo(bar);", "\r", "if (a) {\r    b();\r}\r"};

    TChRange sel{0, 0};
    const auto start = Clock::now();
    Clock::duration insertTime{};
    Clock::duration deleteTime{};
    int insertCount = 0;
    int deleteCount = 0;
    for (int i = 0; i < operations; ++i) {
        const std::int32_t n = store.GetNumChars();
        const std::int32_t pos = static_cast<std::int32_t>(rng() % static_cast<unsigned>(n + 1));
        const auto t0 = Clock::now();
        if (i % 2 == 0) {
            sel = store.ReplaceText(TChRange{pos, pos}, inserts[rng() % 4]);
            insertTime += Clock::now() - t0;
            ++insertCount;
        } else {
            sel = store.ReplaceText(TChRange{pos, pos + static_cast<std::int32_t>(rng() % 60)}, "");
            deleteTime += Clock::now() - t0;
            ++deleteCount;
        }
    }
    const auto edited = Clock::now();
    int undone = 0;
    while (store.Undo(sel))
        ++undone;
    const auto end = Clock::now();

    std::printf("%7d lines: insert %6.2f us/op, delete %6.2f us/op, undo %6.2f us/op (%d edits, %d undone, %d lines after)\n",
                lines, MicrosPer(insertTime, insertCount), MicrosPer(deleteTime, deleteCount),
                MicrosPer(end - edited, undone), operations, undone, store.GetNumLines());
    (void)start;
    const std::string difference = Difference(original, store.GetText(0, store.GetNumChars()));
    if (!difference.empty()) {
        std::printf("FAILED: %d lines: the text after undoing every edit is not the original: %s\n", lines,
                    difference.c_str());
        return false;
    }
    if (store.GetNumLines() != originalLines) {
        std::printf("FAILED: %d lines: %d lines after undoing every edit\n", lines, store.GetNumLines());
        return false;
    }
    std::printf("%7d lines: the text after undoing every edit is the original\n", lines);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int operations = smoke ? 200 : 20000;
    const bool small = Run(smoke ? 100 : 1000, operations);
    const bool large = Run(smoke ? 1000 : 100000, operations);
    return small && large ? 0 : 1;
}
