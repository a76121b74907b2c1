#pragma once
// What the user reads when Korvex cannot keep its settings (the options, the
// recent-files list): the hive file and why it cannot be written, found by
// trying what the write needs, in plain words, said once in a run.
#include <string>

// "Korvex could not keep its settings in "<file>": <why>." Empty when the
// file's folder takes a write now.
std::string SettingsWriteFailureText();
// Shows that text in an error box, the first time only; a later failure in
// the same run is written to the debug log. The store's own error is the
// reason where trying finds none.
void ReportSettingsWriteFailure(const std::string& storeError);
// A write that worked: the next failure is said again.
void SettingsWritten();
