#pragma once
// The embedded Java machine as the layers below the Java tools reach it:
// the project publishes its resource file as a system property, a unit's
// peer compiles its Java file. The Java tools install the real services at
// start-up and remove them at shut-down; until then there is no machine:
// properties go nowhere and the compiler is missing.
#include <string>

class TStringList;

class TJavaServices {
public:
    virtual ~TJavaServices() = default;

    // A Java system property; every '\' of the value becomes '/'.
    virtual void SetSystemProperty(const std::string& name, const std::string& value);
    // Compiles one source file: 0 when the compiler ran (its message lines
    // appended, none when it compiled cleanly), 1 when there is no compiler.
    virtual int CompileJava(const std::string& sourceFile, const std::string& classPathAddition,
                            TStringList* messages);
    // Whether the Java platform has the class of that dotted name
    // ("java.lang.Math"); false without a machine.
    virtual bool HasJavaClass(const std::string& className);
};

// Null removes the services.
void SetJavaServices(TJavaServices* services);
// The installed services, or the default ones.
TJavaServices& GetJavaServices();
