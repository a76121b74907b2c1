#pragma once
// Making the project's debugger after a Build, and the page an applet is
// debugged through.
#include <string>

class TMosApplication;
class VDCodeDebugMenu;

// Whether a Java version text selects the socket debugger: not less than
// "1.3", compared character by character.
bool UsesSocketDebugger(const std::string& javaVersion);

// Makes the project's new debugger (the old one and its run go first). The
// in-process debugger of old machines is not part of this build: the project
// then has none and the Messages lines (when given) say so.
void CreateCodeDebug(TMosApplication* project, const std::string& mainClassName, VDCodeDebugMenu* menu,
                     const std::string& javaVersion, class TStrings* messages = nullptr);
// The same with the embedded machine's version.
void CreateCodeDebug(TMosApplication* project, const std::string& mainClassName, VDCodeDebugMenu* menu,
                     class TStrings* messages = nullptr);

// Writes "<title>.html" into the project folder; a file that cannot be
// written raises EFCreateError.
void WriteAppletPage(const TMosApplication* project);

// Ends the project's debugging run completely (process, receive thread,
// connection), leaving the menu idle. Called before a Build replaces peers.
void EndDebugRun(TMosApplication* project);
