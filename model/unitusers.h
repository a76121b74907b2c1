#pragma once
// What in a project uses a unit, a control or a procedure: the questions a
// removal asks before it takes something away, and the build before it
// compiles a program that names what the project no longer holds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TMosApplication;
class TMosUnit;
class TSymbol;

// The lines (from 1) where a Java text names a name as its own (never in a
// string or a comment, never as another object's member); none when the
// text cannot be read. The IDE answers it with its Java lexer.
using TJavaNameLines =
    std::function<std::optional<std::vector<int>>(const std::string& text, const std::string& name)>;

// The finder of the main window (its code editor's Java lexer), installed
// when it is made and removed when it goes, for the questions asked below
// the IDE; empty before, when no Java text is read.
void SetJavaNameFinder(TJavaNameLines finder);
const TJavaNameLines& GetJavaNameFinder();

// The variables of the other units (their members and their procedures'
// locals) whose class is the unit's: the code that uses it. The main unit's
// main form is not among them: see MainFormCreator.
std::vector<std::string> UsersOfUnit(const TMosApplication& project, const TMosUnit& unit);

// The same for any class the test says is the one, in every unit but the
// one left out.
std::vector<std::string> UsersOfClass(const TMosApplication& project,
                                      const std::function<bool(const std::string&)>& isClass,
                                      const TMosUnit* leftOut = nullptr);

// The main unit whose Run creates the unit as the program's main form.
const TMosUnit* MainFormCreator(const TMosApplication& project, const TMosUnit& unit);

// The class the main unit's Run creates as the main form; empty for a
// program without one.
std::string MainFormClass(const TMosApplication& project);

// Each inline Java block of the unit that names the Java name as its own:
// "the inline Java of Unit.Procedure, line N".
std::vector<std::string> InlineJavaUsers(const TMosUnit& unit, const std::string& javaName,
                                         const TJavaNameLines& find);

// The same in every unit of the project but the one left out.
std::vector<std::string> InlineJavaUsersInProject(const TMosApplication& project, const std::string& javaName,
                                                  const TJavaNameLines& find, const TMosUnit* leftOut = nullptr);

// Everything that uses the unit: the variables of its class, the main unit's
// Run and the inline Java that names its class.
std::vector<std::string> AllUsersOfUnit(const TMosApplication& project, const TMosUnit& unit,
                                        const TJavaNameLines& find);

// "a, b and c".
std::string UsersText(const std::vector<std::string>& users);
// "X is used by a, b and c".
std::string UsedByText(const std::string& name, const std::vector<std::string>& users);

// Why the program has no main form: the class the main unit's Run creates
// is no unit of the project. Empty when it has one, or needs none.
std::string MissingMainFormText(const TMosApplication& project);

// For each Java name of a class that the project no longer holds (its old
// files lie beside the project's), what uses it: the variables of that
// class and the inline Java that names it, one text each, in the user's
// words. Empty when nothing does.
std::vector<std::string> UsesOfAbsentUnits(const TMosApplication& project,
                                           const std::vector<std::string>& absentJavaNames,
                                           const TJavaNameLines& find);

// Whether an element's token text uses the unit's own symbol of that id (a
// "#id" after a dot is a member of another class, "#12" is not "#1").
bool ByteCodeUsesSymbol(const std::string& byteCode, std::int32_t id);

// The inline Java that sees the symbol and names it: its procedure's blocks
// for a local, its unit's for a member, every unit's for one of the
// project's own.
std::vector<std::string> InlineJavaUsersOfSymbol(const TMosApplication& project, const TSymbol& symbol,
                                                 const TJavaNameLines& find);
