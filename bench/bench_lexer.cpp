// Lexing speed of the Java tables over real Java, beside pygmentize (and
// source-highlight when installed) on the same file.
//   bench_lexer [megabytes [source [runs]]]   the bench (10 MB, 5 runs by default)
//   bench_lexer --smoke [source]                 once, on 64 KB
//   bench_lexer --count file                   lexes a file, prints its token count
//   bench_lexer --classes file                 prints each token's class and text
//
// The text is the JDK's own sources: the source given (a src.zip or a Java
// file), else the src.zip of the openjdk-17-source package, else any JDK's
// src.zip under /usr/lib/jvm, else a generated file. The package is not part
// of the set-up (47 MB to fetch, 50 MB installed); to bench on it:
//   sudo apt-get install openjdk-17-source
// which puts the sources at /usr/lib/jvm/openjdk-17/src.zip.
//
// Times are CPU seconds of the process or of the tool's processes. Ours and
// the tool alternate, the same number of runs each, and the medians are
// compared; pygmentize is called through its own interpreter and script,
// past any version manager's wrapper, which would add its own start-up to
// every call. Run it under taskset to keep everything on one core. The bench
// checks that the tokens cover the text without gaps or overlaps and that
// each token of a sample has the class a fixture gives it, and exits 1 with
// the reason when not.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor/engine/edstream.h"
#include "editor/javatables/javatables.h"
#include "editor/engine/syntaxmemoparser.h"
#include "editor/engine/textstore.h"
#include "benchfair.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* PackageSources = "/usr/lib/jvm/openjdk-17/src.zip";

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::optional<std::string> ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    std::string text(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

bool Installed(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The CPU seconds a shell command and its children took, or nothing when it failed.
std::optional<double> CommandCpuSeconds(const std::string& command, std::string* output = nullptr)
{
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    char buffer[4096];
    std::string text;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    if (::pclose(pipe) != 0)
        return std::nullopt;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    if (output)
        *output = text;
    return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

std::string GeneratedJava(size_t bytes)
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

// The first bytes of the Java files of a src.zip, cut after a line.
std::string JavaFromZip(const std::string& zip, size_t bytes)
{
    std::string text;
    if (!CommandCpuSeconds("unzip -p " + Quoted(zip) + " 'java.base/*.java' 2>/dev/null | head -c " +
                               std::to_string(bytes),
                           &text))
        return {};
    return text.substr(0, text.rfind('\n') + 1);
}

struct TSource {
    std::string Name;
    std::string Text;
};

TSource ChooseSource(const std::string& given, size_t bytes)
{
    std::vector<std::string> zips;
    if (!given.empty() && given.ends_with(".zip"))
        zips.push_back(given);
    else if (!given.empty())
        return {given, ReadFile(given).value_or("")};
    zips.push_back(PackageSources);
    std::error_code error;
    for (const auto& jdk : fs::directory_iterator("/usr/lib/jvm", error))
        zips.push_back((jdk.path() / "lib" / "src.zip").string());
    for (const std::string& zip : zips)
        if (fs::exists(zip, error) && Installed("unzip"))
            if (std::string text = JavaFromZip(zip, bytes); !text.empty())
                return {zip, std::move(text)};
    return {"generated (no JDK sources: sudo apt-get install openjdk-17-source)", GeneratedJava(bytes)};
}

struct TLexRun {
    size_t Tokens = 0;
    std::string Fault; // empty when the tokens covered the text
};

// Lexes the whole store once. Every token must start where the one before
// it ended and be as long as the stream moved, and together they must cover
// every character (an empty text never reports its end, so the count of
// characters bounds the loop).
TLexRun LexStore(TSyntaxMemoParser& parser, const TTextStore& store)
{
    TEdStream stream(&store);
    stream.UseBuffer(store.GetBuffer(), 0, 0);
    parser.ParseInit(0);
    TLexRun run;
    std::int32_t end = 0;
    while (end < store.GetNumChars()) {
        std::int32_t kl = 0;
        parser.ParseStream(nullptr, stream, kl);
        ++run.Tokens;
        const std::int32_t pos = stream.GetYYpos();
        if (kl <= 0 || pos - end != kl) {
            std::ostringstream why;
            why << "token " << run.Tokens << " at " << end << " is " << kl << " characters long but the stream moved "
                << pos - end;
            run.Fault = why.str();
            return run;
        }
        end = pos;
    }
    return run;
}

void LoadJavaTables(TSyntaxMemoParser& parser)
{
    RegisterJavaParserResource();
    parser.SetName("JavaParser");
    parser.LoadFromResource(JavaParserResource);
}

// A file's bytes mapped read-only, as a command reads its input.
class TMappedFile {
public:
    explicit TMappedFile(const char* name)
    {
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        Size = static_cast<size_t>(info.st_size);
        Ok = true;
        if (Size > 0) {
            Bytes = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, fd, 0);
            Ok = Bytes != MAP_FAILED;
        }
        ::close(fd);
    }
    ~TMappedFile()
    {
        if (Ok && Size > 0)
            ::munmap(Bytes, Size);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    bool Ok = false;
    void* Bytes = nullptr;
    size_t Size = 0;
};

int CountTokens(const char* file)
{
    const TMappedFile text(file);
    if (!text.Ok || text.Size > static_cast<size_t>(INT32_MAX)) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return 1;
    }
    TSyntaxMemoParser parser(nullptr);
    LoadJavaTables(parser);
    TTextStore store;
    store.InsertText(0, static_cast<const char*>(text.Bytes), static_cast<std::int32_t>(text.Size));
    std::printf("%zu\n", LexStore(parser, store).Tokens);
    return 0;
}

// ------------------------------------------------------------ the anchors

// An interpreter and its script, as the kernel would run them; empty when
// the tool is not there.
struct TResolved {
    std::string Interpreter;
    std::string Script;
    std::string Through; // the wrapper found on the path, when there was one
};

std::string FirstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string Trimmed(std::string text)
{
    text.erase(text.find_last_not_of(" \r\n\t") + 1);
    return text;
}

std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (!CommandCpuSeconds(command + " 2>/dev/null", &output))
        return {};
    return Trimmed(output);
}

// A Python script's interpreter from its first line; empty when the line
// does not name a Python interpreter by its path.
std::string PythonOf(const std::string& script)
{
    const std::string line = FirstLine(script);
    if (!line.starts_with("#!") || line.find("python") == std::string::npos)
        return {};
    std::string interpreter = Trimmed(line.substr(2));
    if (interpreter.find("/env ") != std::string::npos) {
        // "#!/usr/bin/env python3": the name found on the path, which may
        // be a wrapper itself.
        const std::string name = interpreter.substr(interpreter.rfind(' ') + 1);
        interpreter = CommandOutput("command -v " + name);
        if (!interpreter.empty() && PythonOf(interpreter).empty() && FirstLine(interpreter).starts_with("#!"))
            interpreter = CommandOutput("pyenv which " + name);
    }
    return interpreter;
}

// pygmentize as found on the path, and, when that is a version manager's
// shell wrapper, the real script it would run in the end.
TResolved ResolvePygmentize()
{
    TResolved resolved;
    std::string script = CommandOutput("command -v pygmentize");
    if (script.empty())
        return resolved;
    if (PythonOf(script).empty()) {
        resolved.Through = script;
        script.clear();
        for (const char* manager : {"pyenv which pygmentize", "asdf which pygmentize"})
            if (std::string real = CommandOutput(manager); !real.empty() && !PythonOf(real).empty()) {
                script = real;
                break;
            }
    }
    if (script.empty())
        return resolved;
    resolved.Script = fs::canonical(script).string();
    resolved.Interpreter = PythonOf(resolved.Script);
    return resolved;
}

// Lexing alone inside pygments: the CPU seconds of the tokens of the file.
std::optional<double> PygmentsLexSeconds(const TResolved& pygments, const std::string& file)
{
    const std::string script = "import sys, time\n"
                               "from pygments.lexers import JavaLexer\n"
                               "text = open(sys.argv[1], encoding=\"latin-1\").read()\n"
                               "start = time.process_time()\n"
                               "for _ in JavaLexer().get_tokens(text): pass\n"
                               "print(time.process_time() - start)\n";
    std::string seconds;
    if (!CommandCpuSeconds(Quoted(pygments.Interpreter) + " -c " + Quoted(script) + " " + Quoted(file), &seconds))
        return std::nullopt;
    return std::atof(seconds.c_str());
}

// ------------------------------------------------------------ the sample

// The class of a token value of the Java tables.
std::string ClassOf(std::uint8_t value)
{
    if (value == 0)
        return "space";
    if (value == 3 || value == 4)
        return "comment";
    if (value == 5 || value == 6 || value == 9)
        return "string";
    if (value == 7)
        return "identifier";
    if (value == 8 || (value >= 10 && value <= 12))
        return "number";
    if (value >= 20 && value <= 89)
        return "keyword";
    if (value >= 90 && value <= 141)
        return "operator";
    return "value " + std::to_string(value);
}

// The fixture's line for a token: its class and its text, with line breaks
// and tabs written as \n and \t.
std::string FixtureLine(const std::string& kind, const std::string& text)
{
    std::string line = kind + " ";
    for (const char c : text)
        line += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
    return line;
}

// Each token of the sample against the fixture's list, white space left
// out; empty when all agree, else the first difference. Without a fixture,
// the tokens' lines are printed (to review and keep as one).
std::string CheckSample(TSyntaxMemoParser& parser, const fs::path& sample, const fs::path& fixture)
{
    const std::optional<std::string> text = ReadFile(sample.string());
    const std::optional<std::string> expected = fixture.empty() ? std::optional<std::string>("") : ReadFile(fixture.string());
    if (!text || !expected)
        return "cannot read " + sample.string() + " or " + fixture.string();
    TTextStore store;
    store.InsertText(0, text->c_str(), static_cast<std::int32_t>(text->size()));
    TEdStream stream(&store);
    stream.UseBuffer(store.GetBuffer(), 0, 0);
    parser.ParseInit(0);
    std::istringstream lines(*expected);
    std::string wanted;
    int number = 0;
    // The store keeps line breaks as its own; positions count them as one.
    const std::string& chars = *text;
    for (std::int32_t end = 0; end < store.GetNumChars();) {
        std::int32_t kl = 0;
        const std::uint8_t value = parser.ParseStream(nullptr, stream, kl);
        const std::int32_t pos = stream.GetYYpos();
        if (kl <= 0)
            return "a token of no length at " + std::to_string(end);
        const std::string token = chars.substr(static_cast<std::size_t>(end), static_cast<std::size_t>(pos - end));
        end = pos;
        if (value == 0 && token.find_first_not_of(" \t\n") == std::string::npos)
            continue;
        const std::string found = FixtureLine(ClassOf(value), token);
        ++number;
        if (fixture.empty()) {
            std::printf("%s\n", found.c_str());
            continue;
        }
        if (!std::getline(lines, wanted))
            return "token " + std::to_string(number) + " \"" + found + "\" is past the fixture's end";
        if (found != wanted)
            return "token " + std::to_string(number) + " is \"" + found + "\", the fixture says \"" + wanted + "\"";
    }
    if (std::getline(lines, wanted) && !wanted.empty())
        return "the sample ended before the fixture's \"" + wanted + "\"";
    return {};
}

// ------------------------------------------------------------ the runs

double LexSeconds(TSyntaxMemoParser& parser, const TTextStore& store)
{
    const double start = CpuSeconds();
    LexStore(parser, store);
    return CpuSeconds() - start;
}

double LoadSeconds(const std::string& text)
{
    const double start = CpuSeconds();
    TTextStore store;
    store.InsertText(0, text.c_str(), static_cast<std::int32_t>(text.size()));
    return CpuSeconds() - start;
}

void PrintPairs(const char* what, const bench::TPairs& pairs, double megabytes, const char* anchor)
{
    std::printf("%-26s ours %8.1f MB/s, %s %7.2f MB/s; ours / theirs: %s\n", what,
                megabytes / pairs.OursMedian(), anchor, megabytes / pairs.AnchorMedian(),
                bench::Format(pairs.Speedup()).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--count")
        return CountTokens(argv[2]);
    if (argc > 2 && std::string(argv[1]) == "--classes") {
        TSyntaxMemoParser parser(nullptr);
        LoadJavaTables(parser);
        return CheckSample(parser, argv[2], {}).empty() ? 0 : 1;
    }
    const bool smoke = bench::TakeSmoke(argc, argv);
    const double wanted = smoke ? 1.0 / 16 : argc > 1 ? std::atof(argv[1]) : 10.0;
    const int sourceAt = smoke ? 1 : 2;
    const TSource source =
        ChooseSource(argc > sourceAt ? argv[sourceAt] : "", static_cast<size_t>(wanted * 1024 * 1024));
    const int runs = smoke ? 1 : argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const double megabytes = static_cast<double>(source.Text.size()) / (1024 * 1024);
    bench::TChecks checks;

    TSyntaxMemoParser parser(nullptr);
    LoadJavaTables(parser);
    const std::string sampleCheck =
        CheckSample(parser, fs::path(KORVEX_BENCH_FIXTURES) / "lexer_sample.java",
                    fs::path(KORVEX_BENCH_FIXTURES) / "lexer_sample.classes");
    checks.Check(sampleCheck.empty(), "the sample's token classes: " + sampleCheck);
    TTextStore store;
    store.InsertText(0, source.Text.c_str(), static_cast<std::int32_t>(source.Text.size()));
    const TLexRun checked = LexStore(parser, store);
    if (!checks.Check(checked.Fault.empty(), checked.Fault))
        return checks.ExitCode();
    std::printf("Java: %s\n%.1f MB, %d lines, %zu tokens, covered without gaps or overlaps; the sample's token "
                "classes %s the fixture\n",
                source.Name.c_str(), megabytes, store.GetNumLines(), checked.Tokens,
                sampleCheck.empty() ? "equal" : "DIFFER FROM");
    bench::PrintMachine(runs);

    const fs::path file = fs::temp_directory_path() / ("korvex_bench_" + std::to_string(::getpid()) + ".java");
    std::ofstream(file, std::ios::binary) << source.Text;
    const std::string self = Quoted(fs::canonical("/proc/self/exe").string()) + " --count " + Quoted(file.string());
    const auto oursWhole = [&]() -> double {
        std::string counted;
        const std::optional<double> seconds = CommandCpuSeconds(self, &counted);
        if (!seconds || std::strtoull(counted.c_str(), nullptr, 10) != checked.Tokens) {
            checks.Fail("bench_lexer --count gave \"" + Trimmed(counted) + "\" instead of " +
                        std::to_string(checked.Tokens) + " tokens");
            return -1;
        }
        return *seconds;
    };
    const auto oursLex = [&] { return LexSeconds(parser, store); };

    // Our text load, alone: what the whole process adds to the lexing.
    std::vector<double> loads;
    for (int run = 0; run < runs; ++run)
        loads.push_back(LoadSeconds(source.Text));
    std::printf("text load (TTextStore::InsertText) %.1f ms, median of %d\n", bench::Median(loads) * 1000, runs);

    bool lexGoal = false;
    bool wholeGoal = false;
    const TResolved pygments = ResolvePygmentize();
    if (pygments.Interpreter.empty()) {
        std::printf("pygmentize: not installed\n");
        // Ours alone still has its figure.
        bench::TPairs alone;
        alone.Alternate(runs, oursLex, oursLex);
        std::printf("lexing: ours %.1f MB/s\n", megabytes / alone.OursMedian());
        lexGoal = megabytes / alone.OursMedian() >= 300;
    } else {
        std::printf("pygmentize: %s %s, called directly%s\n", pygments.Interpreter.c_str(), pygments.Script.c_str(),
                    pygments.Through.empty() ? "" : (" (past the wrapper " + pygments.Through + ")").c_str());
        bench::TPairs lexing;
        const bool lexed = lexing.Alternate(runs, oursLex, [&]() -> double {
            const std::optional<double> seconds = PygmentsLexSeconds(pygments, file.string());
            if (!seconds || *seconds <= 0)
                checks.Fail("pygments' JavaLexer did not run");
            return seconds && *seconds > 0 ? *seconds : -1;
        });
        bench::TPairs whole;
        const std::string theirs = Quoted(pygments.Interpreter) + " " + Quoted(pygments.Script) +
                                   " -l java -f null -o /dev/null " + Quoted(file.string());
        const bool ran = whole.Alternate(runs, oursWhole, [&]() -> double {
            const std::optional<double> seconds = CommandCpuSeconds(theirs);
            if (!seconds)
                checks.Fail("pygmentize failed");
            return seconds ? *seconds : -1;
        });
        if (lexed)
            PrintPairs("lexing alone:", lexing, megabytes, "pygments");
        if (ran)
            PrintPairs("whole processes:", whole, megabytes, "pygmentize");
        lexGoal = lexed && megabytes / lexing.OursMedian() >= 300;
        wholeGoal = ran && whole.AnchorMedian() >= 30 * whole.OursMedian();
    }
    if (Installed("source-highlight")) {
        bench::TPairs whole;
        const std::string theirs =
            "source-highlight -s java -f esc -i " + Quoted(file.string()) + " -o /dev/null";
        if (whole.Alternate(runs, oursWhole, [&] { return CommandCpuSeconds(theirs).value_or(-1); }))
            PrintPairs("source-highlight, whole:", whole, megabytes, "source-highlight");
    }
    bench::Goal("lexing at least 300 MB/s on one core (median)", lexGoal);
    if (!pygments.Interpreter.empty())
        bench::Goal("whole process at least 30x pygmentize called directly (median)", wholeGoal);
    fs::remove(file);
    return checks.ExitCode();
}
