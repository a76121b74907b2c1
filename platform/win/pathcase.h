#pragma once
// Windows names differ only in case across the system ("Classes" for the
// installation's classes/): the file a path means on a case-sensitive disk.
#include <string>

// The path as spelled when it exists; otherwise each part that is missing as
// spelled is replaced by an existing entry of its directory that matches it
// but for case (Latin-1), when there is one.
std::string FindPathIgnoringCase(const std::string& path);
