// How a process with the machine ends: the machine's window toolkit goes on
// using the X library while the process exits, and the process must still
// end with its own status and its written output.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "tests/virtualdisplay.h"

namespace {

// Starts the machine's toolkit, which loads the X library and connects.
bool StartToolkit(JNIEnv* env)
{
    const jclass toolkit = env->FindClass("java/awt/Toolkit");
    const jmethodID start = toolkit ? env->GetStaticMethodID(toolkit, "getDefaultToolkit", "()Ljava/awt/Toolkit;") : nullptr;
    const bool started = start && env->CallStaticObjectMethod(toolkit, start) && !env->ExceptionCheck();
    env->ExceptionClear();
    return started;
}

// Takes the X library's locale lock over and over, as the toolkit's event
// thread does when it opens an input method.
using TSupportsLocale = int (*)();
[[noreturn]] void TakeTheXLocksForever(TSupportsLocale supportsLocale)
{
    for (;;)
        supportsLocale();
}

void EndWhileTheToolkitWorks()
{
    static char held[256];
    std::setvbuf(stderr, held, _IOFBF, sizeof held); // kept until the end
    JNIEnv* env = EmbeddedMachine().GetEnv();
    if (!env || !StartToolkit(env))
        std::_Exit(1);
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    const auto supportsLocale = library ? reinterpret_cast<TSupportsLocale>(::dlsym(library, "XSupportsLocale")) : nullptr;
    if (!supportsLocale)
        std::_Exit(2);
    std::thread(TakeTheXLocksForever, supportsLocale).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::fputs("written before the end", stderr);
    std::exit(3);
}

TEST(ProcessEndTest, ExitWhileTheToolkitUsesTheXLibraryKeepsTheStatusAndTheOutput)
{
    TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    // Forked from here, so that the children share this one server and each
    // makes its machine afresh: the test runs in a process of its own (as
    // ctest runs every test), which has no machine and no thread yet.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int round = 0; round < 4; ++round)
        EXPECT_EXIT(EndWhileTheToolkitWorks(), ::testing::ExitedWithCode(3), "^written before the end$");
}

} // namespace
