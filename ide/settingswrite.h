#pragma once
// What the user reads when Korvex cannot keep or read its settings (the
// options, the recent-files list): the hive file and why, found by trying
// what the write needs or told by the store, said once in a run.
#include <string>

// "Korvex could not keep its settings in "<file>": <why>." Empty when the
// file's folder takes a write now.
std::string SettingsWriteFailureText();
// Shows that text in an error box, the first time only; a later failure in
// the same run is written to the debug log. The store's own error is the
// reason where trying finds none.
void ReportSettingsWriteFailure(const std::string& storeError);
// "Korvex could not read its settings: <why>. ..." where the store's file
// cannot be read: said as a write's failure is, once in a run (a write
// failing after it is not said again), the settings left as they are.
void ReportSettingsReadFailure(const std::string& why);
// A write that worked: the next failure is said again.
void SettingsWritten();
