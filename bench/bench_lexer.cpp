// Lexing speed of the Java tables over a generated 10 MB Java file, beside
// the same file through pygmentize and source-highlight when installed.
//   bench_lexer [megabytes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "editor/edstream.h"
#include "editor/javatables/javatables.h"
#include "editor/syntaxmemoparser.h"
#include "editor/textstore.h"

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point since) { return std::chrono::duration<double>(TClock::now() - since).count(); }

std::string JavaSource(size_t bytes)
{
    std::string text;
    for (int n = 0; text.size() < bytes; ++n) {
        const std::string k = std::to_string(n);
        text += "/**\n * Account number " + k + ": keeps a balance and its history.\n */\n"
                "@SuppressWarnings(\"unchecked\")\n"
                "public final class Account" + k + " extends Base implements Comparable<Account" + k + "> {\n"
                "    private static final long LIMIT = 0x7FFF_FFFFL;\n"
                "    private final java.util.List<Double> history = new java.util.ArrayList<>();\n"
                "    private double balance = 1.5e3; // opening balance\n"
                "    private char code = '\\n';\n\n"
                "    public int compareTo(Account" + k + " other) {\n"
                "        if (other == null || balance >= other.balance && !history.isEmpty()) {\n"
                "            return balance > other.balance ? 1 : -1;\n"
                "        }\n"
                "        String text = \"balance \\\"" + k + "\\\" of \" + balance;\n"
                "        for (int i = 0; i < history.size(); i++) { balance += history.get(i) * 2 >>> 1; }\n"
                "        return text.length() % 7 == 0 ? 0 : (int) (LIMIT & 0b1010);\n"
                "    }\n}\n\n";
    }
    return text;
}

double LexMegabytesPerSecond(TSyntaxMemoParser& parser, const TTextStore& store, double megabytes, size_t& tokens)
{
    TEdStream stream(&store);
    stream.UseBuffer(store.GetBuffer(), 0, 0);
    parser.ParseInit(0);
    tokens = 0;
    const auto start = TClock::now();
    while (!stream.yyeof()) {
        std::int32_t kl = 0;
        parser.ParseStream(nullptr, stream, kl);
        ++tokens;
    }
    return megabytes / Seconds(start);
}

bool Installed(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The tool's speed over the file, or 0 when it failed.
double ToolMegabytesPerSecond(const std::string& command, double megabytes)
{
    const auto start = TClock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return megabytes / Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    const double wanted = argc > 1 ? std::atof(argv[1]) : 10.0;
    const std::string text = JavaSource(static_cast<size_t>(wanted * 1024 * 1024));
    const double megabytes = static_cast<double>(text.size()) / (1024 * 1024);

    RegisterJavaParserResource();
    TSyntaxMemoParser parser(nullptr);
    parser.SetName("JavaParser");
    parser.LoadFromResource(JavaParserResource);
    TTextStore store;
    store.InsertText(0, text.c_str(), static_cast<std::int32_t>(text.size()));

    size_t tokens = 0;
    double ours = 0;
    for (int run = 0; run < 3; ++run)
        ours = std::max(ours, LexMegabytesPerSecond(parser, store, megabytes, tokens));
    std::printf("Java file: %.1f MB, %d lines, %zu tokens\n", megabytes, store.GetNumLines(), tokens);
    std::printf("%-18s %8.1f MB/s\n", "Java tables", ours);

    const auto file = std::filesystem::temp_directory_path() / ("korvex_bench_" + std::to_string(::getpid()) + ".java");
    std::ofstream(file, std::ios::binary) << text;
    struct TTool {
        const char* Name;
        std::string Command;
    } const tools[] = {
        {"pygmentize", "pygmentize -l java -f null -o /dev/null '" + file.string() + "'"},
        {"source-highlight", "source-highlight -s java -f esc -i '" + file.string() + "' -o /dev/null"},
    };
    for (const TTool& tool : tools) {
        if (!Installed(tool.Name)) {
            std::printf("%-18s not installed\n", tool.Name);
            continue;
        }
        const double speed = ToolMegabytesPerSecond(tool.Command, megabytes);
        if (speed <= 0) {
            std::printf("%-18s failed\n", tool.Name);
            continue;
        }
        std::printf("%-18s %8.2f MB/s   Java tables are %.0f times as fast\n", tool.Name, speed, ours / speed);
    }
    std::filesystem::remove(file);
    return 0;
}
