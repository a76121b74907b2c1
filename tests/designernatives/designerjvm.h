#pragma once
// One embedded virtual machine per test process with the installation's
// designer jar, and a stand-in main window that records what the natives
// send and post.
#include <jni.h>

#include <QCoreApplication>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ide/messages/korvexmessages.h"
#include "tests/waitfor.h"

JavaVM* TestJvm();
JNIEnv* TestEnv(); // the calling thread's, attached when needed
QCoreApplication& TestApp();
// The designer class and one headless designer object (global references).
jclass DesignerClass();
jobject NewDesigner();

// Runs the event loop until the condition holds (what names it).
template <class Condition>
::testing::AssertionResult PumpUntil(std::string_view what, Condition done)
{
    return WaitUntil(what, done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

struct TRecorded {
    UINT Msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string Text;  // the text lParam points to (or the pair's name)
    std::string Type;  // the pair's type or class name
    std::string WText; // the text wParam points to (4032)
    bool GlobalRef = false; // lParam (4030) or wParam (4029, 4036) was a valid reference
    std::thread::id Thread;
};

// Window of class "TfrmMain" behaving as the main window's handlers do.
class TStandInMain {
public:
    TStandInMain();
    std::vector<TRecorded> Messages() const;
    void Clear();
    std::set<std::string> UsedNames;   // what 4029 with wParam 0 answers true for
    std::set<std::string> KeptControls; // what 4039 answers true for: the user said No
    const char* EventAnswer = nullptr; // what 4033 answers

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    mutable std::mutex Lock;
    std::vector<TRecorded> Recorded;
    TWindowRegistration Window;
};
