#pragma once
// Opening a file or web address with the desktop's opener (xdg-open). The
// opener runs detached in a session of its own, so the viewer it starts
// stays open when the program ends.
#include <string>

// Starts the opener with the target as its one argument; false, with the
// reason, when it could not be started.
bool StartDesktopOpener(const std::string& target, std::string& reason);
// The same; a failed start is shown in an error box naming the target and
// the reason, and so is an opener that soon ends in failure (no viewer is
// registered for the file), once the event loop runs.
bool OpenWithDesktop(const std::string& target);
// Why the opener ended with the status, in the user's words.
std::string DesktopOpenerFailure(int status);
// The error box's text.
std::string DesktopOpenError(const std::string& target, const std::string& reason);
