#pragma once
// Another running instance of the program. Qt cannot see other processes'
// windows, so a process with a main form listens on a local socket named
// from the main form's class name (lower case) in a directory of the user's
// own (mode 0700: $XDG_RUNTIME_DIR/korvex-instances, else
// /tmp/korvex-instances-<uid>) and answers two requests, one line each:
// "title" (its main form's title) and "activate" (restore or raise it).
// Anything else closes the connection; a peer that does not answer within a
// second counts as no instance when looked for, yet its socket is taken
// over only where connecting to it is refused (nobody listens there).
#include <string>

#include "platform/wintable/windowtable.h"

class QWidget;

// The socket a main form of that class listens on; empty when the user's
// socket directory cannot be had safely.
std::string InstanceSocketPath(const std::string& className);

// Starts answering for the form (stops for null or when the form goes).
void AnswerOtherInstances(QWidget* mainForm);

// The main form of a process (this one or another) whose main form class
// and title match, ignoring ASCII case; an empty one of the two is not
// compared. Another process's form is a handle of its own kind that only
// ActivateInstance understands. Null when none answers.
HWND FindInstance(const std::string& className, const std::string& title);
// Restores a minimised main form (true), or shows and raises it and then
// its active modal dialog (true); false when the instance does not answer.
bool ActivateInstance(HWND instance);

// The activation steps for a form of this process.
void ActivateMainForm(QWidget& form);
