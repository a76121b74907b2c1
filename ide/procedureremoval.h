#pragma once
// Removing a procedure, by the project tree's "Remove Procedure" or the
// class wizard's "Remove Method": what calls it is said first (any unit's
// charts and Java), and the removal is noted so that the next build names
// what still calls it.
#include <string>

class TMosApplication;
class TMosProcedure;

// The question, when something calls the procedure, ends with the
// command's caption; false when the user keeps the procedure.
bool RemoveProcedureAsked(TMosApplication& project, TMosProcedure& procedure, const std::string& command);
