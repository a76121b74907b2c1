#pragma once
// The program's entry routine and its process-wide objects.
#include <functional>
#include <string>
#include <vector>

// Makes the process-wide objects in the system's start-up order (debug log,
// options, embedded Java machine, chart clipboard, object manager, the
// machine's System handle) and installs the services that pieces below the
// IDE call upward; the destructor releases them in reverse order (the
// machine let go without being destroyed, the options written back). A
// step that raises undoes the steps before it and passes the error on.
class TProcessObjects {
public:
    TProcessObjects();
    ~TProcessObjects();
    TProcessObjects(const TProcessObjects&) = delete;
    TProcessObjects& operator=(const TProcessObjects&) = delete;

private:
    void ReleaseAll();
    void Step(const std::function<void()>& make, std::function<void()> release);

    std::vector<std::function<void()>> Releases;
};

// The options written back and freed at the end of the run; a store that
// cannot be written is said as every failed setting is (once, in plain
// words).
void WriteBackOptions();

// The remote console: the Java launcher of the runtime folder, and its
// arguments as one command-line text.
std::string RemoteConsoleProgram(const std::string& jreFolder);
std::string RemoteConsoleArguments(const std::string& classPath);

// The program: the application object, the process-wide objects, the
// splash screen, the main window and the message loop. Returns 0 also when
// start-up fails (the failure is shown).
int KorvexMain(int argc, char** argv);
