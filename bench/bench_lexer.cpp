// Lexing speed of the Java tables over real Java, beside pygmentize and
// source-highlight on the same file when they are installed.
//   bench_lexer [megabytes] [source]   the bench (10 MB by default)
//   bench_lexer --count file           lexes a file, prints its token count
//
// The text is the JDK's own sources: the source given (a src.zip or a Java
// file), else the src.zip of the openjdk-17-source package, else any JDK's
// src.zip under /usr/lib/jvm, else a generated file. The package is not part
// of the set-up (47 MB to fetch, 50 MB installed); to bench on it:
//   sudo apt-get install openjdk-17-source
// which puts the sources at /usr/lib/jvm/openjdk-17/src.zip.
//
// Times are CPU seconds of the process or of the tool's processes, the best
// of a few runs, so the figures hold on a machine that other work keeps busy;
// the bench and the tools all run on the core the bench started on, and our
// lexing is timed before the tools and again after them. The bench checks
// that the tokens cover the text without gaps or overlaps, and exits 1
// with the reason when they do not.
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

// Every process is timed as the best of a few runs, ours and the tools'
// alike, so that a moment of other work on the machine does not decide.
constexpr int ProcessRuns = 3;

std::optional<double> BestCommandCpuSeconds(const std::string& command, std::string* output = nullptr)
{
    std::optional<double> best;
    for (int run = 0; run < ProcessRuns; ++run) {
        const std::optional<double> seconds = CommandCpuSeconds(command, output);
        if (!seconds)
            return std::nullopt;
        best = std::min(best.value_or(*seconds), *seconds);
    }
    return best;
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

// Lexing alone inside pygments: the CPU seconds of the tokens of the file.
std::optional<double> PygmentsLexSeconds(const std::string& file)
{
    const std::string script = "import sys, time\n"
                               "from pygments.lexers import JavaLexer\n"
                               "text = open(sys.argv[1], encoding=\"latin-1\").read()\n"
                               "start = time.process_time()\n"
                               "for _ in JavaLexer().get_tokens(text): pass\n"
                               "print(time.process_time() - start)\n";
    // The interpreter pygmentize runs on.
    std::string python;
    if (!CommandCpuSeconds("head -1 \"$(command -v pygmentize)\" | sed 's/^#!//'", &python))
        return std::nullopt;
    python.erase(python.find_last_not_of(" \n") + 1);
    if (python.find("env ") != std::string::npos || python.empty())
        python = "python3";
    double best = 0;
    for (int run = 0; run < ProcessRuns; ++run) {
        std::string seconds;
        if (!CommandCpuSeconds(python + " -c " + Quoted(script) + " " + Quoted(file), &seconds))
            return std::nullopt;
        const double lexing = std::atof(seconds.c_str());
        best = run == 0 ? lexing : std::min(best, lexing);
    }
    return best;
}

struct TTool {
    const char* Name;
    std::string Command;                                      // the whole process
    std::optional<double> (*LexSeconds)(const std::string&);  // lexing alone, when it can be measured
};

struct TToolFigures {
    const TTool* Tool;
    bool Present = false;
    std::optional<double> Whole;
    std::optional<double> Lex;
};

// The tools run first; then ours lexes again (ourBest), so that both are
// the best of runs spread over the same stretch of time.
void CompareTools(const std::string& file, double megabytes, const std::function<double()>& ourBest,
                  double oursWhole, const std::string& self)
{
    const TTool tools[] = {
        {"pygmentize", "pygmentize -l java -f null -o /dev/null " + Quoted(file), PygmentsLexSeconds},
        {"source-highlight", "source-highlight -s java -f esc -i " + Quoted(file) + " -o /dev/null", nullptr},
    };
    std::vector<TToolFigures> figures;
    for (const TTool& tool : tools) {
        TToolFigures f{&tool, false, std::nullopt, std::nullopt};
        f.Present = Installed(tool.Name);
        if (f.Present) {
            f.Whole = BestCommandCpuSeconds(tool.Command);
            f.Lex = tool.LexSeconds ? tool.LexSeconds(file) : std::nullopt;
        }
        figures.push_back(f);
    }
    const double ours = ourBest();
    std::printf("%-18s %10s %7s %14s %7s\n", "", "lexing", "ratio", "whole process", "ratio");
    std::printf("%-18s %6.1f MB/s %7s %9.1f MB/s\n", self.c_str(), ours, "", oursWhole);
    for (const TToolFigures& f : figures) {
        const char* name = f.Tool->Name;
        if (!f.Present) {
            std::printf("%-18s not installed\n", name);
            continue;
        }
        std::string lexing = "      -           ";
        if (const double seconds = f.Lex.value_or(0); seconds > 0) {
            char cell[64];
            std::snprintf(cell, sizeof cell, "%6.2f MB/s %6.0fx", megabytes / seconds, ours * seconds / megabytes);
            lexing = cell;
        }
        if (!f.Whole || *f.Whole <= 0) {
            std::printf("%-18s %s  failed\n", name, lexing.c_str());
            continue;
        }
        std::printf("%-18s %s %9.2f MB/s %6.0fx\n", name, lexing.c_str(), megabytes / *f.Whole,
                    oursWhole * *f.Whole / megabytes);
    }
}

// Binds the bench, and every process it starts, to the core it runs on:
// where cores differ in speed from moment to moment (virtual ones sharing
// their host), ours and the tools are then measured on the same one.
int StayOnThisCore()
{
    const int core = ::sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    if (core < 0)
        return -1;
    CPU_SET(core, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0 ? core : -1;
}

double BestLexSeconds(TSyntaxMemoParser& parser, const TTextStore& store)
{
    double best = 1e30;
    for (int run = 0; run < 15; ++run) {
        const double start = CpuSeconds();
        LexStore(parser, store);
        best = std::min(best, CpuSeconds() - start);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--count")
        return CountTokens(argv[2]);
    const int core = StayOnThisCore();
    const double wanted = argc > 1 ? std::atof(argv[1]) : 10.0;
    const TSource source = ChooseSource(argc > 2 ? argv[2] : "", static_cast<size_t>(wanted * 1024 * 1024));
    const double megabytes = static_cast<double>(source.Text.size()) / (1024 * 1024);

    TSyntaxMemoParser parser(nullptr);
    LoadJavaTables(parser);
    TTextStore store;
    store.InsertText(0, source.Text.c_str(), static_cast<std::int32_t>(source.Text.size()));

    const TLexRun checked = LexStore(parser, store);
    if (!checked.Fault.empty()) {
        std::printf("FAILED: %s\n", checked.Fault.c_str());
        return 1;
    }
    double best = BestLexSeconds(parser, store);
    std::printf("Java: %s\n%.1f MB, %d lines, %zu tokens, covered without gaps or overlaps\n", source.Name.c_str(),
                megabytes, store.GetNumLines(), checked.Tokens);
    if (core >= 0)
        std::printf("CPU time on core %d, the tools' too; this machine has %ld cores\n", core,
                    ::sysconf(_SC_NPROCESSORS_ONLN));
    else
        std::printf("CPU time on one core; this machine has %ld cores\n", ::sysconf(_SC_NPROCESSORS_ONLN));

    const fs::path file = fs::temp_directory_path() / ("korvex_bench_" + std::to_string(::getpid()) + ".java");
    std::ofstream(file, std::ios::binary) << source.Text;
    std::string counted;
    const std::optional<double> whole =
        BestCommandCpuSeconds(Quoted(fs::canonical("/proc/self/exe").string()) + " --count " + Quoted(file.string()),
                          &counted);
    if (!whole || std::strtoull(counted.c_str(), nullptr, 10) != checked.Tokens) {
        std::printf("FAILED: bench_lexer --count gave \"%s\" instead of %zu tokens\n", counted.c_str(),
                    checked.Tokens);
        fs::remove(file);
        return 1;
    }
    const auto ourBest = [&] {
        best = std::min(best, BestLexSeconds(parser, store));
        return megabytes / best;
    };
    CompareTools(file.string(), megabytes, ourBest, megabytes / *whole, "Java tables");
    std::printf("aims: lexing at least 200 MB/s, at least 80x pygmentize lexing and 30x as whole processes\n");
    fs::remove(file);
    return 0;
}
