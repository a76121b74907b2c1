#pragma once
// The user's own folders beside the installation's: what a user installs
// through the wizards (packages of components and blackboxes, class
// records) goes there, since an installation's folders are only read.
#include <string>

// "classes" in the user's data folder: the user's class records and
// component packages, on the class path beside the installation's.
std::string UserClassesFolder();
// "Redist" in the user's data folder: the user's archives a distributed
// program needs beside it.
std::string UserRedistFolder();
