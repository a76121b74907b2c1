#pragma once
// What in a project uses a unit, a form's control, a procedure or a
// variable: the question every command that removes, renames or deletes
// one asks first, and the build before it compiles a program that names
// what the project no longer holds. A use is named as the user sees it:
// "the chart of Unit.Procedure", "the variable x of Unit.Procedure", "the
// inline Java of Unit.Procedure, line N", "the Java of Unit, line N" (a
// Java class unit or a loaded Java file). Java text is read through the
// project's finder (TMosApplication::GetJavaNameFinder).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TMosApplication;
class TMosProcedure;
class TMosUnit;
class TSymbol;

// The variables of the other units (their members and their procedures'
// locals) whose class is the unit's. The main unit's main form is not
// among them: see MainFormCreator.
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

// The Java names the unit's class goes by: its name as Java spells it, and
// the last part of its class name.
std::vector<std::string> UnitJavaNames(const TMosUnit& unit);

// The Java of the other units that names the unit's class: what a rename
// leaves behind (the variables of its class follow it).
std::vector<std::string> JavaUsersOfUnit(const TMosApplication& project, const TMosUnit& unit);

// Everything that uses the unit: the variables of its class and the Java
// that names it.
std::vector<std::string> AllUsersOfUnit(const TMosApplication& project, const TMosUnit& unit);

// What uses a member of the unit (a control, a member variable or a
// procedure) by its Java name: the charts that name its symbol (symbolId,
// 0 for none), its own or through an object, the unit's own Java, and the
// other units' Java through an object of the unit's class.
std::vector<std::string> UsersOfMember(const TMosApplication& project, const TMosUnit& unit,
                                       const std::string& javaName, std::int32_t symbolId);

// Whether the user may remove the procedure: neither one its class
// inherits nor one the program itself calls (the main unit's Run, a form's
// Initialize).
bool IsProcedureRemovable(const TMosProcedure& procedure);

// The other units' Java that reaches the member through an object of the
// unit's class: what a rename of the member, which its own unit follows,
// leaves behind.
std::vector<std::string> ForeignUsersOfMember(const TMosApplication& project, const TMosUnit& unit,
                                              const std::string& javaName);

// What calls the procedure: the chart elements of any unit and the Java
// that names it (UsersOfMember).
std::vector<std::string> UsersOfProcedure(const TMosApplication& project, const TMosProcedure& procedure);

// The Java that calls the procedure with as many arguments as it has
// parameters: its own unit's, and the other units' through an object of
// its class.
std::vector<std::string> JavaCallsOfProcedure(const TMosApplication& project, const TMosProcedure& procedure);

// The Java that sees the symbol and names it: its procedure's blocks for a
// local, for a member what UsersOfMember finds in Java, every unit's Java
// for one of the project's own.
std::vector<std::string> JavaUsersOfSymbol(const TMosApplication& project, const TSymbol& symbol);

// The charts of any unit whose elements reach the unit's member of that id
// through an object of the unit's class. They name it by its id: they
// follow a rename, and still name it once it is gone.
std::vector<std::string> ChartUsersThroughObjects(const TMosApplication& project, const TMosUnit& unit,
                                                  std::int32_t id);

// The charts that use the symbol (a member or a local), also through an
// object: what keeps it.
std::vector<std::string> ChartsUsingSymbol(const TMosApplication& project, const TSymbol& symbol);

// "a, b and c".
std::string UsersText(const std::vector<std::string>& users);
// "X is used by a, b and c".
std::string UsedByText(const std::string& name, const std::vector<std::string>& users);

// Why the program has no main form: the class the main unit's Run creates
// is no unit of the project. Empty when it has one, or needs none.
std::string MissingMainFormText(const TMosApplication& project);

// For each Java name of a class that the project no longer holds (its old
// files lie beside the project's), what uses it: the variables of that
// class and the Java that names it where Java itself has no class of that
// name (java.lang's, or one the unit imports), one text each, in the
// user's words. Empty when nothing does.
std::vector<std::string> UsesOfAbsentUnits(const TMosApplication& project,
                                           const std::vector<std::string>& absentJavaNames);

// For each member a command removed that the project's Java or a chart of
// its unit still names (and that its unit has not again), the refusal in
// the user's words: "The program uses Unit.Member, which is not in the
// project: ...".
std::vector<std::string> UsesOfRemovedMembers(const TMosApplication& project);
// Notes the symbol (a member or a local of one of the project's units) as
// removed, before it goes.
void NoteRemovedSymbol(TMosApplication& project, const TSymbol& symbol);

// Notes the parameter of the procedure as removed, before it goes: the
// Java of the procedure that names it, and the calls that still pass a
// value for it.
void NoteRemovedParameter(TMosApplication& project, const TMosProcedure& procedure, const TSymbol& parameter);

// Whether an element's token text uses the unit's own symbol of that id (a
// "#id" after a dot is a member of another class, "#12" is not "#1").
bool ByteCodeUsesSymbol(const std::string& byteCode, std::int32_t id);

// The same for a call of the unit's procedure of that id ("$id").
bool ByteCodeCallsProcedure(const std::string& byteCode, std::int32_t id);

// The unit's charts whose elements use its own symbol of that id.
std::vector<std::string> ChartUsersOfSymbol(const TMosUnit& unit, std::int32_t id);
