#pragma once
// Unsaved work kept where nobody can be asked about it (a termination signal,
// a desktop session that ends without questions): the project as the window
// holds it is written into a folder of the program's own, never over the
// project or beside it, and the next start offers it.
#include <string>
#include <vector>

class TMosApplication;

// One kept project: where its copy is, what it was, when it was kept.
struct TRecoveredProject {
    std::string Folder;      // the copy's own folder
    std::string CopyFile;    // the copy's project file, in Folder
    std::string ProjectPath; // the project's own file; empty for one never saved
    std::string Title;
    std::string When;        // local time, "2026-12-17 03:30:00"
};

// $XDG_DATA_HOME/korvex/recovery (by default ~/.local/share/korvex/recovery).
std::string RecoveryFolder();

// Writes a copy of the project into a new folder below RecoveryFolder(),
// then its record: a copy without a record is never offered. Nothing of the
// project's own files changes, nor its name or unsaved marks. Raises when
// the copy cannot be written.
TRecoveredProject KeepUnsavedProject(TMosApplication& project);

// The kept projects not offered yet, oldest first.
std::vector<TRecoveredProject> UnofferedRecoveries();
// Offered once: the copy stays where it is, and is not offered again.
void MarkOffered(const TRecoveredProject& recovered);

// What the next start says of a kept project.
std::string RecoveryQuestion(const TRecoveredProject& recovered);
