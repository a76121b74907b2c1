#pragma once
// Set in the environment of a terminal that InConsoleWindow starts, it names
// the file where the terminal writes the program's exit status (in decimal)
// when the program ends.
inline constexpr const char* ExitStatusFileVariable = "KORVEX_EXIT_STATUS_FILE";
