#pragma once
// What every bridge call needs around JNI: a local frame that releases the
// call's references (the main thread never returns to Java, so nothing else
// would), text in both directions, and the pending exception cleared.
#include <jni.h>

#include <string>
#include <vector>

class TJniLocalFrame {
public:
    // Room for the references a call makes; more are still allowed.
    explicit TJniLocalFrame(JNIEnv* env, jint capacity = 16);
    ~TJniLocalFrame();
    TJniLocalFrame(const TJniLocalFrame&) = delete;
    TJniLocalFrame& operator=(const TJniLocalFrame&) = delete;

private:
    JNIEnv* Env;
    bool Pushed;
};

// True when a Java exception was pending; it is cleared either way.
bool ClearJavaException(JNIEnv* env);

// The program's 8-bit (Latin-1) text as a Java string; null when Java could
// not make it.
jstring TextToJString(JNIEnv* env, const std::string& text);

// A Java string as the program's text: characters beyond Latin-1 become
// '?'; a null reference is the empty text.
std::string JStringToText(JNIEnv* env, jstring string);

// A String[] of the texts, in order; null when Java could not make it.
jobjectArray TextsToJStringArray(JNIEnv* env, const std::vector<std::string>& texts);

// A path (the file system's own bytes, UTF-8 here) as a Java string of its
// characters, and a String[] of paths and ASCII words (a command line).
jstring PathToJString(JNIEnv* env, const std::string& path);
jobjectArray PathsToJStringArray(JNIEnv* env, const std::vector<std::string>& paths);
