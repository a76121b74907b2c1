#pragma once
// Making the project's debugger after a Build, and the page an applet is
// debugged through.
#include <string>

class TMosApplication;
class VDCodeDebugMenu;

// Whether a Java version text selects the socket debugger: not less than
// "1.3", compared character by character.
bool UsesSocketDebugger(const std::string& javaVersion);

// Makes the project's new debugger (the old one and its run go first): the
// socket debugger from "1.3" on, else the in-process one, whose construction
// may raise (the project then has none).
void CreateCodeDebug(TMosApplication* project, const std::string& mainClassName, VDCodeDebugMenu* menu,
                     const std::string& javaVersion, class TStrings* messages = nullptr);
// The same with the embedded machine's version.
void CreateCodeDebug(TMosApplication* project, const std::string& mainClassName, VDCodeDebugMenu* menu,
                     class TStrings* messages = nullptr);

// The APPLET tag of the project's main class at the project's applet size;
// with an archive (a URL relative to the page), the class comes from it.
std::string AppletTag(const TMosApplication* project, const std::string& archive);

// Writes "<title>.html" into the project folder; a file that cannot be
// written raises EFCreateError.
void WriteAppletPage(const TMosApplication* project);

// Ends the project's debugging run completely (process, receive thread,
// connection), leaving the menu idle. Called before a Build replaces peers.
void EndDebugRun(TMosApplication* project);
