#include "model/userfolders.h"

#include "platform/win/fixedpath.h"

std::string UserClassesFolder() { return UserDataFolder() + "/classes"; }

std::string UserRedistFolder() { return UserDataFolder() + "/Redist"; }
