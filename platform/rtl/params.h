#pragma once
// The program's arguments (ParamStr(0) is the program). Read from the
// process itself unless the program or a test sets them.
#include <string>
#include <vector>

int ParamCount();
std::string ParamStr(int index); // empty beyond the last argument
void SetProgramArguments(std::vector<std::string> arguments);
