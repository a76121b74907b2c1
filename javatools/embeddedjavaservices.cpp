#include "javatools/embeddedjavaservices.h"

#include <algorithm>

#include "javatools/jniframe.h"
#include "javatools/vdjavac.h"
#include "javatools/vdjavavm.h"

void TEmbeddedJavaServices::SetSystemProperty(const std::string& name, const std::string& value)
{
    GetSystem()->SetProperty(name, value);
}

int TEmbeddedJavaServices::CompileJava(const std::string& sourceFile, const std::string& classPathAddition,
                                       TStringList* messages)
{
    return ::CompileJava(sourceFile, classPathAddition, messages);
}

bool TEmbeddedJavaServices::HasJavaClass(const std::string& className)
{
    JNIEnv* env = GetJavaVM()->GetEnv();
    if (!env || className.empty())
        return false;
    std::string path = className;
    std::replace(path.begin(), path.end(), '.', '/');
    TJniLocalFrame frame(env);
    const bool found = env->FindClass(path.c_str()) != nullptr;
    ClearJavaException(env);
    return found;
}

void InstallJavaServices()
{
    static TEmbeddedJavaServices services;
    SetJavaServices(&services);
}

void RemoveJavaServices() { SetJavaServices(nullptr); }
