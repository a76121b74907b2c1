#include "javatools/embeddedjavaservices.h"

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

void InstallJavaServices()
{
    static TEmbeddedJavaServices services;
    SetJavaServices(&services);
}

void RemoveJavaServices() { SetJavaServices(nullptr); }
