#pragma once
// What in a project uses a unit: the question a removal asks before it
// takes the unit away.
#include <string>
#include <vector>

class TMosApplication;
class TMosUnit;

// The variables of the other units (their members and their procedures'
// locals) whose class is the unit's: the code that uses it.
std::vector<std::string> UsersOfUnit(const TMosApplication& project, const TMosUnit& unit);
