#include "model/identifiers.h"
#include "model/terminalstatus.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/findfile.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

extern char** environ;

const char* const SUnrecoverableError =
    "An unrecoverable error occured.  If you see this message please contact Vardane Tech Support.";

void RaiseUnrecoverableError() { throw Exception(SUnrecoverableError); }

// ------------------------------------------------------------ stream strings

bool WriteStringToStream(const std::string& text, TStream* stream)
{
    const std::int32_t n = static_cast<std::int32_t>(text.size() + 1);
    unsigned char length[4];
    for (int i = 0; i < 4; ++i)
        length[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(n) >> (8 * i));
    stream->Write(length, 4);
    std::string bytes = text;
    bytes.push_back('\0');
    return stream->Write(bytes.data(), n) == n;
}

std::string ReadStringFromStream(TStream* stream)
{
    const std::int32_t n = stream->ReadInt32();
    if (n < 0 || n > stream->GetSize())
        RaiseUnrecoverableError();
    if (n == 0)
        return {};
    std::string bytes(static_cast<size_t>(n), '\0');
    stream->Read(bytes.data(), n);
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    return bytes;
}

// ------------------------------------------------------------ identifiers

namespace {

bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }
char UpperAscii(char c) { return IsLowerAscii(c) ? static_cast<char>(c - 32) : c; }

// First character upper-cased, the rest lower-cased.
std::string Capitalised(const std::string& word)
{
    if (word.empty())
        return word;
    return UpperAscii(word[0]) + LowerCase(word.substr(1));
}

std::vector<std::string> SplitWords(const std::string& text, char separator)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == separator) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    words.push_back(word);
    return words;
}

// The digit a replaced character adds to the suffix, -1 for a kept one.
int ReplacedDigit(signed char c)
{
    if (c <= 32)
        return 0;
    if (c <= 47)
        return c - 32;
    if (c >= 58 && c <= 64)
        return c - 42;
    if (c >= 91 && c <= 96)
        return c - 68;
    if (c >= 123 && c <= 126)
        return c - 94;
    return -1;
}

constexpr std::int32_t LimbBits = 18;
constexpr std::int32_t LimbMask = 0x3FFFF;

void AppendLimbDigits(std::string& text, std::int32_t limb, bool all)
{
    const int hi = (limb >> 12) & 63;
    const int mid = (limb >> 6) & 63;
    const int lo = limb & 63;
    if (all || hi != 0) {
        AppendBase64Digit(text, hi);
        AppendBase64Digit(text, mid);
        AppendBase64Digit(text, lo);
    } else if (mid != 0) {
        AppendBase64Digit(text, mid);
        AppendBase64Digit(text, lo);
    } else if (lo != 0) {
        AppendBase64Digit(text, lo);
    }
}

} // namespace

std::string SanitizeIdentifier(const std::string& text)
{
    static const char* const replaced = " ';:,<>/?\\[]{}=-+|~`!@#$%^&*()\"";
    std::string result = Trim(text);
    for (char& c : result) {
        if (c != '\0' && std::strchr(replaced, c) != nullptr)
            c = '_';
    }
    return result;
}

std::string CaptionToIdentifier(const std::string& caption)
{
    std::string result = "_";
    IdentifierDigits digits;
    for (const char c : Trim(caption)) {
        const int digit = ReplacedDigit(static_cast<signed char>(c));
        if (digit < 0) {
            result.push_back(c);
            continue;
        }
        result.push_back('_');
        digits.MultiplyAdd(digit, 64);
    }
    digits.AppendTo(result);
    return result;
}

std::string CaptionToOldIdentifier(const std::string& caption)
{
    const std::vector<std::string> words = SplitWords(caption, ' ');
    std::string result = Trim(LowerCase(words.front()));
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.empty())
            continue;
        result += Trim(IsLowerAscii(word[0]) ? Capitalised(word) : word);
    }
    return "_" + Trim(result);
}

bool IsJavaReservedWord(const std::string& word)
{
    static const std::set<std::string> reserved{
        "_",         "abstract",   "assert",       "boolean",   "break",      "byte",     "case",
        "catch",     "char",       "class",        "const",     "continue",   "default",  "do",
        "double",    "else",       "enum",         "extends",   "false",      "final",    "finally",
        "float",     "for",        "goto",         "if",        "implements", "import",   "instanceof",
        "int",       "interface",  "long",         "native",    "new",        "null",     "package",
        "private",   "protected",  "public",       "return",    "short",      "static",   "strictfp",
        "super",     "switch",     "synchronized", "this",      "throw",      "throws",   "transient",
        "true",      "try",        "void",         "volatile",  "while"};
    return reserved.count(word) > 0;
}

namespace {

bool IsLatin1Letter(unsigned char c)
{
    if (c < 0x80)
        return std::isalpha(c) != 0;
    return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// The length of a "\uXXXX" escape at the place, 0 for none.
std::size_t EscapeAt(const std::string& text, std::size_t at)
{
    if (text.compare(at, 2, "\\u") != 0 || at + 6 > text.size())
        return 0;
    for (std::size_t i = at + 2; i < at + 6; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return 0;
    return 6;
}

} // namespace

bool IsJavaIdentifier(const std::string& text)
{
    if (text.empty())
        return false;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t escape = EscapeAt(text, at)) {
            at += escape;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[at]);
        const bool digit = std::isdigit(c) != 0;
        if (!(IsLatin1Letter(c) || c == '_' || c == '$' || (digit && at > 0)))
            return false;
        ++at;
    }
    return true;
}

std::string JavaNameProblem(const std::string& javaName)
{
    if (IsJavaReservedWord(javaName))
        return "it is a Java word";
    if (!IsJavaIdentifier(javaName))
        return "it is not a Java name";
    return {};
}

namespace {

bool IsControlCharacter(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

} // namespace

std::string ShownUnitName(const std::string& name)
{
    constexpr std::size_t Shown = 60;
    std::string shown = name.substr(0, Shown);
    std::replace_if(shown.begin(), shown.end(), IsControlCharacter, '?');
    return name.size() > Shown ? shown + "..." : shown;
}

std::string UnitNameProblem(const std::string& name)
{
    if (name.empty())
        return "a name is needed";
    if (std::any_of(name.begin(), name.end(), IsControlCharacter))
        return "it holds a control character";
    for (const char* part : {"/", "\\", ":", ".."}) {
        if (name.find(part) != std::string::npos)
            return std::string("it holds \"") + part + "\"";
    }
    if (name == ".")
        return "\".\" would hide its files";
    if (name.find_first_not_of(' ') == std::string::npos)
        return "it is only blanks";
    if (name.size() > MaxUnitNameLength)
        return "it is too long (" + std::to_string(name.size()) + " characters); the longest is " +
               std::to_string(MaxUnitNameLength) + " characters";
    return {};
}

bool IsSafeUnitName(const std::string& name) { return UnitNameProblem(name).empty(); }

std::string UnitNameRefusal(const std::string& kind, const std::string& name)
{
    const std::string problem = UnitNameProblem(name);
    if (problem.empty())
        return {};
    return "The " + kind + " name \"" + ShownUnitName(name) + "\" cannot be used: " + problem +
           ". Its files are named after it in the project folder.";
}

std::string JavaClassNameProblem(const std::string& name)
{
    const std::string identifier = SanitizeIdentifier(name);
    if (IsJavaReservedWord(identifier))
        return "it is a Java word";
    if (!identifier.empty() && identifier[0] >= '0' && identifier[0] <= '9')
        return "a Java name cannot begin with a digit";
    const auto odd = std::find_if(identifier.begin(), identifier.end(), [](char c) {
        return !(std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) <= 0x7F) && c != '_';
    });
    if (odd == identifier.end())
        return {};
    if (static_cast<unsigned char>(*odd) > 0x7F)
        return std::string("it holds \"") + *odd +
               "\", a letter beyond ASCII, which the names of the program's class files cannot hold";
    return std::string("it holds \"") + *odd + "\", which a Java name cannot hold";
}

std::string ProgramNameRefusal(const std::string& kind, const std::string& name)
{
    if (std::string refusal = UnitNameRefusal(kind, name); !refusal.empty())
        return refusal;
    const std::string problem = JavaClassNameProblem(name);
    if (problem.empty())
        return {};
    return "The " + kind + " name \"" + ShownUnitName(name) + "\" cannot be used: " + problem +
           ". Its Java class is named after it.";
}

bool IsUpperCaseText(const std::string& text)
{
    for (const char c : text) {
        if (IsLowerAscii(c))
            return false;
    }
    return true;
}

std::string IdentifierToCaption(const std::string& identifier)
{
    std::string result;
    if (identifier.find('_') != std::string::npos) {
        for (const std::string& word : SplitWords(identifier, '_')) {
            if (!word.empty())
                result += Capitalised(word) + " ";
        }
    } else if (IsUpperCaseText(identifier)) {
        result = Capitalised(identifier);
    } else if (!identifier.empty()) {
        result.push_back(UpperAscii(identifier[0]));
        for (size_t i = 1; i < identifier.size(); ++i) {
            if (IsUpperAscii(identifier[i]))
                result.push_back(' ');
            result.push_back(identifier[i]);
        }
    }
    return Trim(result);
}

std::string MethodNameToCaption(const std::string& name) { return IdentifierToCaption(name); }

std::string CaptionToMethodName(const std::string& caption)
{
    std::string result;
    for (const std::string& word : SplitWords(caption, ' ')) {
        if (word.empty())
            continue;
        result += Trim(IsLowerAscii(word[0]) ? Capitalised(word) : word);
    }
    return Trim(result);
}

// ------------------------------------------------------------ IdentifierDigits

void IdentifierDigits::Reset()
{
    Limbs.assign(1, 0);
    Empty = true;
}

void IdentifierDigits::MultiplyAdd(std::int32_t digit, std::int32_t base)
{
    Empty = false;
    Multiply(base);
    Add(digit);
}

void IdentifierDigits::Multiply(std::int32_t factor)
{
    for (std::int32_t& limb : Limbs)
        limb *= factor;
    Normalize();
}

void IdentifierDigits::Add(std::int32_t value)
{
    Limbs[0] += value;
    Normalize();
}

void IdentifierDigits::Normalize()
{
    for (size_t i = 0; i + 1 < Limbs.size(); ++i) {
        const std::int32_t carry = Limbs[i] >> LimbBits;
        if (carry > 0) {
            Limbs[i + 1] += carry;
            Limbs[i] &= LimbMask;
        }
    }
    const std::int32_t carry = Limbs.back() >> LimbBits;
    if (carry > 0) {
        Limbs.back() &= LimbMask;
        Limbs.push_back(carry);
    }
}

void IdentifierDigits::AppendTo(std::string& text) const
{
    if (Empty)
        return;
    text.push_back('_');
    AppendLimbDigits(text, Limbs.back(), false);
    for (size_t i = Limbs.size() - 1; i-- > 0;)
        AppendLimbDigits(text, Limbs[i], true);
}

void AppendBase64Digit(std::string& text, int digit)
{
    if (digit < 10) {
        text.push_back(static_cast<char>('0' + digit));
    } else if (digit < 36) {
        text.push_back(static_cast<char>('A' + digit - 10));
    } else if (digit < 61) {
        text.push_back(static_cast<char>('a' + digit - 36));
    } else {
        text.push_back('z');
        text.push_back(static_cast<char>('0' + digit - 61));
    }
}

// ------------------------------------------------------------ processes

namespace {

// The Windows rules: blanks separate, quotes group, 2n backslashes before a
// quote give n and the quote groups, 2n+1 give n and a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            size_t n = 0;
            while (i < line.size() && line[i] == '\\') {
                ++n;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                current.append(n / 2, '\\');
                if (n % 2 == 1)
                    current.push_back('"');
                else
                    quoted = !quoted;
            } else {
                current.append(n, '\\');
                --i;
            }
            inArg = true;
        } else if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current.push_back(c);
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(current);
    return args;
}

std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    for (const std::string& dir : SplitWords(path, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

} // namespace

std::string TerminalEmulator()
{
    if (!HasDisplay())
        return {};
    std::string found = FindOnPath("x-terminal-emulator");
    return found.empty() ? FindOnPath("xterm") : found;
}

namespace {

// Its single "%d" is the status; no quote, so that it goes into the script as is.
constexpr const char* ConsoleEndFormat = "The program ended with exit status %d. Press Enter to close this window.";

// Run by the terminal's shell, whose own name comes first, then the
// program's words: the program, its status to the file named by the
// variable when set, an empty line, the end line, a wait for Enter.
std::string ConsoleScript()
{
    std::string script = "\"$@\"; status=$?; if [ -n \"$";
    script.append(ExitStatusFileVariable);
    script.append("\" ]; then echo \"$status\" > \"$");
    script.append(ExitStatusFileVariable);
    script.append("\"; fi; printf '\\n");
    script.append(ConsoleEndFormat);
    script.append("\\n' \"$status\"; read line");
    return script;
}

} // namespace

std::string ConsoleEndLine(int status)
{
    std::string line = ConsoleEndFormat;
    line.replace(line.find("%d"), 2, std::to_string(status));
    return line;
}

std::vector<std::string> InConsoleWindow(std::vector<std::string> program, const std::string& title)
{
    const std::string terminal = TerminalEmulator();
    if (terminal.empty())
        return program;
    static const std::string script = ConsoleScript();
    std::vector<std::string> wrapped;
    wrapped.reserve(8 + program.size());
    wrapped.push_back(terminal);
    // Every x-terminal-emulator takes -T; it comes after what a wrapper
    // (uxterm) puts in front, so the program's name wins over the wrapper's.
    if (!title.empty()) {
        wrapped.emplace_back("-T");
        wrapped.push_back(title);
    }
    for (const char* word : {"-e", "/bin/sh", "-c"})
        wrapped.emplace_back(word);
    wrapped.push_back(script);
    wrapped.emplace_back("korvex-console");
    wrapped.insert(wrapped.end(), std::make_move_iterator(program.begin()), std::make_move_iterator(program.end()));
    return wrapped;
}

void ReapWhenEnded(int pid)
{
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool LaunchProgram(const std::string& programPath, const std::string& arguments)
{
    // In a terminal the program starts later, inside it: tell now that it cannot.
    if (::access(programPath.c_str(), X_OK) != 0)
        return false;
    std::vector<std::string> program = {programPath};
    for (std::string& a : SplitCommandLine(arguments))
        program.push_back(std::move(a));
    std::vector<std::string> args = InConsoleWindow(std::move(program));
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    ReapWhenEnded(pid);
    return true;
}

// ------------------------------------------------------------ files

std::string GetShortPath(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? path : std::string();
}

namespace {

std::string FolderPart(const std::string& path)
{
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

void ListFolder(const std::string& folder, const std::string& prefix, TStringList* names, bool recurse,
                const TFolderFileFilter& filter)
{
    TSearchRec entry;
    const std::string pattern = (folder.empty() ? std::string("./") : folder) + "*.*";
    if (FindFirst(pattern, faAnyFile, entry) != 0)
        return;
    do {
        const bool dots = entry.Name == "." || entry.Name == "..";
        if (recurse && entry.Attr == faDirectory && !dots)
            ListFolder(folder + entry.Name + "/", prefix + entry.Name + "/", names, recurse, filter);
        if (filter && filter(entry))
            names->Add(prefix + entry.Name);
    } while (FindNext(entry) == 0);
    FindClose(entry);
}

} // namespace

void ListFolderFiles(const std::string& path, TStringList* names, bool recurse, const TFolderFileFilter& filter)
{
    ListFolder(FolderPart(path), std::string(), names, recurse, filter);
}
