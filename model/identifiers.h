#pragma once
// The stored string form of every binary record, the rules that turn
// captions into Java identifiers and back, and small shared utilities.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TStream;
class TStringList;
struct TSearchRec;

// Program string 1: what every loader raises for a damaged string or length.
extern const char* const SUnrecoverableError;
[[noreturn]] void RaiseUnrecoverableError();

// The highest symbol or procedure id a stored file may hold: the ids given
// after the highest read still fit.
constexpr std::int32_t MaxStoredId = INT32_MAX - 2;

// Signed 32-bit length counting the NUL, the bytes, the NUL. True when the
// text and its NUL were written whole.
bool WriteStringToStream(const std::string& text, TStream* stream);
// The text up to the first NUL of the stored bytes. A negative length or one
// above the stream's size raises SUnrecoverableError before allocating; a
// length within the size but past the data reads what is there.
std::string ReadStringFromStream(TStream* stream);

std::string SanitizeIdentifier(const std::string& text);
std::string CaptionToIdentifier(const std::string& caption);
std::string CaptionToOldIdentifier(const std::string& caption);
std::string IdentifierToCaption(const std::string& identifier);
std::string MethodNameToCaption(const std::string& name);
std::string CaptionToMethodName(const std::string& caption);
bool IsUpperCaseText(const std::string& text);
// A word Java reserves (its keywords and the literals true, false, null):
// no name of a program's member may be one.
bool IsJavaReservedWord(const std::string& word);
// Whether the text is a name in Java's grammar: a letter, '_' or '$', then
// those and digits. Latin-1's letters count, and a character beyond it as
// the text holds it (a "\uXXXX" escape).
bool IsJavaIdentifier(const std::string& text);
// Why Java cannot take the text as a name of the program's own, in the
// user's words ("it is a Java word", "it is not a Java name"); empty when
// it can.
std::string JavaNameProblem(const std::string& javaName);

// Names that name files in the project folder: a project's title and its
// units' names ("<name>.kxc", ".kxm", ".ilc", ".java", the title's ".res"
// and "<title> Constants.kxc").
//
// The longest such name: "<name> Constants" and the files and classes made
// from it stay well within a file name's 255 bytes.
constexpr std::size_t MaxUnitNameLength = 200;
// Why a name cannot name a project's files ("it holds \"/\""...); empty
// when it can. One rule for a name typed, loaded and saved: not empty, not
// only blanks, no path separator, no "..", no drive, no control character
// (a NUL cuts the name the file system is given), not "." (its files would
// be hidden: ".res", "..kxc"), at most MaxUnitNameLength.
std::string UnitNameProblem(const std::string& name);
// Whether UnitNameProblem finds none.
bool IsSafeUnitName(const std::string& name);
// The name as a message box can show it: control characters as '?', a long
// one cut.
std::string ShownUnitName(const std::string& name);
// The error shown for such a name, or empty: "The <kind> name "<name>"
// cannot be used: <problem>. ..."
std::string UnitNameRefusal(const std::string& kind, const std::string& name);

// Why the Java class made of a name (SanitizeIdentifier) cannot be: "it is
// a Java word", a first digit, a letter beyond ASCII or another sign a Java
// name cannot hold ("."); empty when it can.
std::string JavaClassNameProblem(const std::string& name);
// UnitNameRefusal, else the refusal for JavaClassNameProblem: for a name
// typed for a new program, whose main class and files are named after it.
std::string ProgramNameRefusal(const std::string& kind, const std::string& name);

// The number a caption's replaced characters make, in 18-bit limbs, least
// significant first. Each accumulator has its own limbs.
class IdentifierDigits {
public:
    IdentifierDigits() { Reset(); }
    void Reset();
    void MultiplyAdd(std::int32_t digit, std::int32_t base);
    void Multiply(std::int32_t factor);
    void Add(std::int32_t value);
    void Normalize();
    void AppendTo(std::string& text) const;
    int GetLimbCount() const { return static_cast<int>(Limbs.size()); }
    bool IsEmpty() const { return Empty; }

private:
    std::vector<std::int32_t> Limbs;
    bool Empty = true;
};

void AppendBase64Digit(std::string& text, int digit);

// The terminal emulator a console program gets when there is a display
// (x-terminal-emulator, else xterm, from PATH); empty when there is none.
std::string TerminalEmulator();

// The argument array that runs the program in a terminal of its own when
// there is a display and a terminal emulator; else the array unchanged (the
// program gets this program's standard streams). The terminal stays open
// after the program ends, its last line giving the exit status and how to
// close the window (ConsoleEndLine), until Enter is pressed or the window is
// closed. A title names the terminal's window (the program's name); without
// one the terminal names it.
std::vector<std::string> InConsoleWindow(std::vector<std::string> program, const std::string& title = {});
// The terminal's last line for a program that ended with that status.
std::string ConsoleEndLine(int status);

// Waits for the child on a thread of its own, so that a child nobody waits
// for does not linger as a zombie.
void ReapWhenEnded(int pid);

// Starts the program with the arguments (split as a Windows command line
// splits them) as InConsoleWindow runs it. False when the program (or its
// terminal) cannot be started. The child is not waited for.
bool LaunchProgram(const std::string& programPath, const std::string& arguments);

// There are no short names: an existing path is its own short form; the
// empty text when the path does not exist.
std::string GetShortPath(const std::string& path);

using TFolderFileFilter = std::function<bool(const TSearchRec& entry)>;
// Adds the names of the entries of the path's folder (the part up to its
// last separator) that the filter accepts. With recurse, the entries of sub
// folders come first, named "sub/name".
void ListFolderFiles(const std::string& path, TStringList* names, bool recurse, const TFolderFileFilter& filter);
