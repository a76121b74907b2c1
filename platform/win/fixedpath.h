#pragma once
// Fixed Windows locations ("c:\DebugLog.log") mapped to this machine, and
// the program's own directories.
#include <string>

// "x:\a\b" -> <drive x directory>/a/b. Drive c is KORVEX_DRIVE_C, by default
// $XDG_DATA_HOME/korvex/c; another drive letter is a sibling directory named
// by its letter. The drive directory is created on first use. A path without
// a drive only has its '\' turned into '/'.
std::string MapFixedLocation(const std::string& windowsPath);
// The path with every '\\' turned into '/'.
std::string ForwardSlashes(std::string path);
// The environment variable's value; empty when it is not set.
std::string EnvironmentValue(const char* name);
std::string DriveDirectory(char driveLetter);

// The directory that holds the running program (bin/ of the installation).
std::string ProgramDirectory();
// The installation directory: the parent of bin/ (or of lib/ for a library).
std::string InstallationDirectory();

// The folder that proposes where a user's projects go: "Korvex Projects" in
// the user's documents folder (XDG_DOCUMENTS_DIR, from the environment or
// the desktop's user-dirs.dirs) when that folder exists and is not the home
// folder itself, else in the home folder. It is not created here.
std::string UserProjectsFolder();

// The user's data folder of the program: $XDG_DATA_HOME/korvex, by default
// ~/.local/share/korvex. It is not created here.
std::string UserDataFolder();
// The user's cache folder of the program: $XDG_CACHE_HOME/korvex, by default
// ~/.cache/korvex. It is not created here.
std::string UserCacheFolder();
// The user's state folder of the program: $XDG_STATE_HOME/korvex, by default
// ~/.local/state/korvex. It is not created here.
std::string UserStateFolder();
