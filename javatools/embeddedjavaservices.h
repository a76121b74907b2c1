#pragma once
// The model's Java services (model/javaservices.h) served by the embedded
// machine: VDSystem for properties, CompileJava for the compiler.
#include "model/javaservices.h"

class TEmbeddedJavaServices : public TJavaServices {
public:
    void SetSystemProperty(const std::string& name, const std::string& value) override;
    int CompileJava(const std::string& sourceFile, const std::string& classPathAddition,
                    TStringList* messages) override;
    bool HasJavaClass(const std::string& className) override;
};

// The main routine installs them after making the machine and removes them
// before letting it go.
void InstallJavaServices();
void RemoveJavaServices();
