// Parse cost of typical element texts and of long and deep bad input.
// Checks that each good text gives a tree and each bad one none.
//   bench_parse [--smoke]
#include <chrono>
#include <cstdio>
#include <string>

#include "benchfair.h"
#include "language/displaytext.h"
#include "language/parsebytecode.h"
#include "language/pstatement.h"
#include "language/scanner.h"

namespace {

template <class F>
double MicrosecondsPerRun(int runs, F run)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        run();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / runs;
}

std::string Repeat(const std::string& head, const std::string& piece, int n)
{
    std::string text = head;
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    struct TText {
        const char* Name;
        int Mode;
        std::string Text;
        bool Tree;
    };
    const TText texts[] = {
        {"condition", pmBooleanExpression, "(@1<10)&&(#2.@5==0)||(@3$4(@1,\"a\")!=@6[@1 + 1])", true},
        {"counted loop", pmForStatement, "@1=0;@1<10;@1=@1 + 1", true},
        {"assignment", pmAssignmentStatement, "(@2[@1]=\\(\\(int\\) #3$5(@4)\\) * 2 + 1)", true},
        {"200-term sum", pmSimpleExpression, Repeat("1", " + @1", 199), true},
        {"100,000-token sum (rejected)", pmSimpleExpression, Repeat("1", "+1", 50000), false},
        {"100,000 open brackets (rejected)", pmSimpleExpression, std::string(100000, '('), false},
        {"100,000 references (rejected)", pmSimpleExpression, Repeat("", "@1 ", 100000), false},
    };
    bench::TChecks checks;
    for (const TText& t : texts) {
        const int runs = smoke ? 1 : t.Text.size() > 10000 ? 20 : 20000;
        bool parsed = false;
        const double us = MicrosecondsPerRun(runs, [&] { parsed = ParseByteCode(t.Mode, t.Text.c_str()) != nullptr; });
        std::printf("%-34s %8zu bytes  %s  %10.2f us per parse\n", t.Name, t.Text.size(), parsed ? "tree" : "null",
                    us);
        checks.Check(parsed == t.Tree, std::string(t.Name) + (t.Tree ? " gave no tree" : " gave a tree"));
    }
    auto sum = P_SimpleExpression::Parse(texts[3].Text);
    if (!checks.Check(sum != nullptr, "the 200-term sum did not parse as an expression"))
        return checks.ExitCode();
    const double listUs = MicrosecondsPerRun(smoke ? 1 : 2000, [&] {
        auto again = P_SimpleExpression::Parse(texts[3].Text);
        TokenListToDisplayText(again.get(), nullptr, nullptr);
    });
    std::printf("%-34s %8zu tokens %10.2f us per parse and display\n", "200-term sum listed", sum->GetTokens().size(),
                listUs);
    return checks.ExitCode();
}
