#pragma once
// Projects that share a folder: which of the folder's files another project
// file there lists as its own, so that no save, new unit or recovery of one
// project replaces a file of another.
#include <map>
#include <string>

#include "model/save/savejournal.h"

// File name (a unit's ".kxc", ".kxm", ".ilc" or ".java", a title's ".res",
// a project file's own name) to the name of the other project file in the
// folder that lists it. The own project file, and any other name for it (a
// link), lists nothing here; a file at a ".mpj" name that is no project file
// claims only its own name.
using TFolderClaims = std::map<std::string, std::string>;
TFolderClaims OtherProjectsClaims(const std::string& folder, const std::string& ownProjectFile,
                                  const TProjectNamesReader& namesOf);

// The names of the project file's bytes (empty for bytes that are none).
TProjectNames ProjectNamesOf(const std::string& projectFileBytes);

// The names a project file gives its units and title, read only as far as
// its unit list (a large file is not read whole).
TProjectNames ProjectNamesAt(const std::string& projectFile, const TProjectNamesReader& namesOf);
